#pragma once

// The round map: the azimuthal equidistant disc around the top point T on an
// N × N picture. The centre of the picture is T, the distance from the centre
// is proportional to the great-circle distance from T (the rim, radius N/2, is
// T's antipode), and the direction from the centre is the direction at T, true
// north straight up and east to the right, the whole disc turned by the
// heading as the dial turns the rotated map (heading h: straight up shows the
// direction α = h).
//
// Every pixel shows exactly one pixel of a rotated map (rotated_view.h) of
// DirectionCount(N) = 8N columns and RingCount(N) = 2N rows, with the heading
// as its longitude offset: the disc asks ShownSourcePoint and GridCell exactly
// as that rectangle does for a row and a column, so both maps share every
// formula. The pixel centre (x + 1/2, y + 1/2) is taken to the nearest ring
// (a quarter of a pixel apart: at most 1/8 pixel off radially) and to the
// nearest of the 8N directions (at most 0.2 pixel off along the rim).
//
// Pixel centre → (ring, step), exactly, with integers where possible:
//   dx = 2x + 1 - N, dy = 2y + 1 - N       (twice the offset from the centre)
//   Q  = 4·(dx² + dy²)                      (16 × the squared radius)
//   inside the disc  ⇔ dx² + dy² <= N²     (the centre within radius N/2)
//   ring = the integer nearest to √Q        (= 4 × radius; never a tie)
//        = the largest k with k·(k - 1) < Q; 0 at the centre, 2N on the rim
//   with M = 8N: J(m, n) = RoundHalfEven((atan2(m, n)·M) / TwoPi) for
//   0 <= m <= n, the steps between the vertical and a ray of slope m/n;
//   c0 = J(|dx|, |dy|) if |dx| <= |dy|, else M/4 - J(|dy|, |dx|)
//        (steps from the vertical axis; the disc is exactly symmetric about
//        both axes and both diagonals)
//   c  = steps clockwise from straight up: c0 up and to the right (dy <= 0,
//        dx >= 0), M - c0 up-left, M/2 - c0 down-right, M/2 + c0 down-left
//   step = (M/2 - c) mod M
// Distance(ring) = DegToRad((ring·180)/(2N)), Direction(step) =
// DegToRad((step·360)/(8N) - 180) + heading, less TwoPi once when >= Pi: the
// rotated map's Distance and Direction. With heading 0 straight up is step
// M/2, α = 0, north; to the right step M/4, α = DegToRad(-90), east.
//
// N runs from 1 to MaxRoundSize, which keeps step·360 inside int32.

#include <cstdint>

#include "geometry/rotated_view.h"
#include "geometry/sphere.h"

namespace quillon {

// The largest disc: 8N·360 stays below 2^31.
inline constexpr std::int32_t MaxRoundSize = 100000;

// Where a pixel of the disc lies in polar terms.
struct RoundPixel {
    std::int32_t ring;  // 0 … 2N: distance index, 4 × the radius in pixels
    std::int32_t step;  // 0 … 8N - 1: direction index (a column of the rectangle)
};

// Steps of 2π/M between straight up and the ray through (m, n) in the first
// octant: RoundHalfEven((atan2(m, n)·M) / TwoPi), 0 <= m <= n, M >= 1. 0 for
// (0, 0); M/8 on the diagonal when M is a multiple of 8.
std::int32_t OctantSteps(std::int32_t m, std::int32_t n, std::int32_t directions) noexcept;

// Steps of 2π/M from the vertical axis to a pixel whose twice-offsets from
// the centre have the absolute values ax and ay: OctantSteps(ax, ay, M) when
// ax <= ay, else M/4 - OctantSteps(ay, ax, M). 0 <= result <= M/4 for M a
// multiple of 4.
std::int32_t AxisSteps(std::int32_t ax, std::int32_t ay, std::int32_t directions) noexcept;

// The step (direction index) of a pixel c steps clockwise from straight up:
// (M/2 - c) mod M, for -M < M/2 - c < 2M. A pixel with AxisSteps c0 is
// c = c0 up-right, M - c0 up-left, M/2 - c0 down-right, M/2 + c0 down-left
// (dy <= 0 counting as up, dx >= 0 as right; on the axes, where c0 is 0 or
// M/4, both sides give the same step).
constexpr std::int32_t StepClockwise(std::int32_t c, std::int32_t directions) noexcept {
    std::int32_t step = directions / 2 - c;
    if (step < 0) step += directions;
    if (step >= directions) step -= directions;
    return step;
}

// Ring of a pixel whose twice-offsets from the centre are dx, dy: the integer
// nearest to √(4·(dx² + dy²)), by integers alone. |dx|, |dy| < 2^30.
std::int32_t RingOf(std::int64_t dx, std::int64_t dy) noexcept;

struct RoundView {
    double topLat = 0;   // a: screen latitude of T, radians
    double topLon = 0;   // b: longitude of T, radians, east positive
    double heading = 0;  // radians, counter-clockwise: the direction shown straight up

    // 8N, the directions of the disc; 2N, the ring of the rim.
    static constexpr std::int32_t DirectionCount(std::int32_t n) noexcept { return 8 * n; }
    static constexpr std::int32_t RingCount(std::int32_t n) noexcept { return 2 * n; }

    // Ring and step of pixel (x, y) of an N × N disc (see the header comment);
    // false, pixel untouched, when its centre lies outside the disc or (x, y)
    // outside the picture. 1 <= N <= MaxRoundSize.
    static bool PixelOf(std::int32_t x, std::int32_t y, std::int32_t n, RoundPixel &pixel) noexcept;

    // The rotated map whose pixel (step, ring) each disc pixel shows:
    // T and the heading as its longitude offset, 8N × 2N.
    RotatedView Rotated() const noexcept { return RotatedView{topLat, topLon, heading}; }

    // α of a step and δ of a ring of an N-pixel disc: the rotated map's
    // Direction(step, 8N) and Distance(ring, 2N), bit for bit. Ring 2N, the
    // rim, is DegToRad(180) = Pi.
    double Direction(std::int32_t step, std::int32_t n) const noexcept;
    double Distance(std::int32_t ring, std::int32_t n) const noexcept;

    // The globe point shown at ring and step: ShownSourcePoint(a, b, δ, α).
    GeoPoint SourcePoint(RoundPixel pixel, std::int32_t n) const noexcept;

    // Forward: where the globe point p lies on an N × N disc, in picture
    // coordinates whose pixel (x, y) covers [x, x+1) × [y, y+1): the radius
    // δ·(N/2)/π from the centre (N/2, N/2), in the direction ψ = heading - α
    // clockwise from straight up; exact π and atan2 forms (BearingOf), not
    // rounded to rings or steps. A pixel shows the point whose position is
    // within 1/4 pixel of its centre. T itself is the centre; the antipode
    // lies on the rim in direction heading (any direction being right).
    PixelPosition Position(GeoPoint p, std::int32_t n) const noexcept;
};

}  // namespace quillon
