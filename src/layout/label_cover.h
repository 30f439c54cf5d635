#pragma once

// The parts of a map that the windows cover, for the label placer
// (overlay/label_placer.h): the export window's buttons over its preview,
// and the main window's preview, a strip that wraps, whose frame cuts it at
// one column.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/window_layout.h"
#include "overlay/label_placer.h"

namespace quillon::layout {

// The boxes of a width × height export that the export window's Save image
// and Round map buttons cover where its 1000 × 500 preview shows it, with a
// pixel to spare round them: the rectangle scaled to fill the preview, the
// disc (round, width = height) as high as the preview at its middle.
inline std::vector<LabelBox> ExportButtonCover(std::int32_t width, std::int32_t height, bool round = false) {
    const int side = std::min(LargePreview.height(), height);
    const double left = round ? (LargePreview.width() - side) / 2 : 0;
    const double scale =
        round ? double(height) / side
              : std::max(double(width) / LargePreview.width(), double(height) / LargePreview.height());
    std::vector<LabelBox> boxes;
    for (const QRect &button : {SaveButton, RoundButton}) {
        const QRect r = button.translated(-LargePreview.topLeft());
        boxes.push_back({(r.left() - 1 - left) * scale, (r.top() - 1) * scale,
                         (r.left() + r.width() + 1 - left) * scale, (r.top() + r.height() + 1) * scale});
    }
    return boxes;
}

// How the main window's preview covers its width × height rotated map: it
// wraps, and the frame's edges cut it at column scroll (the strip's scroll,
// PlainView::StripScroll), where a label would be cut in half.
inline PlacerOptions PreviewCover(std::int32_t scroll, std::int32_t height) {
    PlacerOptions options;
    options.wraps = true;
    options.covered.push_back({double(scroll) - 1, 0, double(scroll) + 1, double(height)});
    return options;
}

}  // namespace quillon::layout
