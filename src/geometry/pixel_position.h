#pragma once

// Positions on a picture, in pixels, and the distance the curve followers
// measure a curve's bend with.

#include <algorithm>
#include <cmath>

namespace quillon {

// A position on a picture in pixels, not rounded.
struct PixelPosition {
    double x;
    double y;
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
