#pragma once

// Positions on a picture, in pixels, the lines and label places made of
// them, and the distance the curve followers measure a curve's bend with.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quillon {

// A position on a picture in pixels, not rounded.
struct PixelPosition {
    double x;
    double y;
};

// A line on a picture: the positions it joins, in order.
using PictureLine = std::vector<PixelPosition>;

// Where a label's anchor lies on the label's box.
enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

// Where a label may stand: its anchor and how the text lies on it.
struct LabelSpot {
    PixelPosition anchor;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
};

// Where a label goes on a picture: its anchor and where that lies on its
// box, the spots a label placer may move it to, in order, where that one is
// taken, and its importance among the labels of its kind (a placer takes
// the more important first).
struct LabelPlace {
    PixelPosition anchor;
    HAlign hAlign;
    VAlign vAlign;
    std::vector<LabelSpot> others = {};
    double importance = 0;
};

// The distance of p from the segment a-b, pixels (from a when a and b are
// one point).
inline double SegmentDistance(PixelPosition p, PixelPosition a, PixelPosition b) noexcept {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace quillon
