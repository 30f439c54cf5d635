#pragma once

// Paints an overlay (overlay/overlay.h): antialiased light lines and labels,
// each over a thin dark halo, so that they read on dark sea and light land
// alike. The lines are drawn by the painter's own rasterizer (QPainter's
// stroker is far too slow for the coastlines), in bands of rows shared among
// the processor's cores when the picture has more than 128 rows; the labels
// are QPainter's, each drawn once and kept.

#include <QPainter>

#include "overlay/label_placer.h"
#include "overlay/overlay.h"

namespace quillon {

// Paints overlay onto painter's device, whose row 0 is row bandTop of the
// map the overlay was built for: a whole map with bandTop 0, or a horizontal
// band of it. Painting a map band by band gives exactly the picture painted
// whole (every line and label is drawn into every band it touches, at whole-
// pixel offsets). The painter's state is saved and restored.
void PaintOverlay(QPainter &painter, const Overlay &overlay, int bandTop = 0);

// Paints overlay over image (a map image of the overlay's size, or a band of
// it starting at row bandTop). Images in MapImageFormat, RGB32 or
// ARGB32_Premultiplied get the lines straight into their pixels (the quick
// way); others go through the QPainter overload. Does nothing for an empty
// overlay, so that the pixels stay exactly as they are.
void PaintOverlay(QImage &image, const Overlay &overlay, int bandTop = 0);

// Measures labels as PaintOverlay draws them (its fonts, QFontMetricsF), for
// the label placer: a label's box is exactly where its lettering and halo
// are drawn. Measures on the calling thread's caches.
class PaintedLabels final : public LabelMeasure {
public:
    LabelLettering Measure(const std::string &text, LabelKind kind, int pixelSize) const override;
};

}  // namespace quillon
