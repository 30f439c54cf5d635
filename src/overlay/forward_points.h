#pragma once

// The overlay's forward direction (RotatedView::BearingOf and Position with
// the top point's frame worked out once, through QuickAtan2): globe point to
// pixel. Following the atlas's lines, it is most of the work, so the points
// a line keeps are turned to pixels in one go, four at a time with AVX2
// where the processor has it, each lane with the same steps as Forward (so
// the same bits).

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "geometry/rotated_view.h"
#include "geometry/sphere.h"
#include "overlay/atlas.h"
#include "overlay/quick_atan2.h"

namespace quillon {

// The view as the forward direction uses it: the top point's axis (along)
// and the directions east and north there, the longitude offset and the
// map's size in pixels.
struct ForwardFrame {
    GlobeVector along, east, north;
    double offset;
    double width, height;
};

// The pixel of globe point v, x not yet taken into [0, SW): δ, α from
// v's components along, east and north, then ((α - offset) / 2π + 0.5) ·
// SW and δ · SH / π.
[[gnu::always_inline]] inline PixelPosition Forward(const ForwardFrame &f, const GlobeVector &v) noexcept {
    const double east = v.x * f.east.x + v.y * f.east.y + v.z * f.east.z;
    const double north = v.x * f.north.x + v.y * f.north.y + v.z * f.north.z;
    const double along = v.x * f.along.x + v.y * f.along.y + v.z * f.along.z;
    const double delta = QuickAtan2(std::sqrt(east * east + north * north), along);
    const double alpha = QuickAtan2(-east, north);
    return {((alpha - f.offset) / TwoPi + 0.5) * f.width, delta * f.height / Pi};
}

// Forward(f, points[index[i]]) into out[i] for i < count.
void ForwardPoints(const ForwardFrame &f, const GlobeVector *points, const std::uint32_t *index,
                   std::size_t count, PixelPosition *out) noexcept;

}  // namespace quillon
