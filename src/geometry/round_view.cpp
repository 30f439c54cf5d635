#include "geometry/round_view.h"

#include <cmath>

#include "geometry/angles.h"
#include "geometry/rounding.h"

namespace quillon {

std::int32_t OctantSteps(std::int32_t m, std::int32_t n, std::int32_t directions) noexcept {
    return RoundToInt32((std::atan2(double(m), double(n)) * directions) / TwoPi);
}

std::int32_t RingOf(std::int64_t dx, std::int64_t dy) noexcept {
    const std::int64_t q = 4 * (dx * dx + dy * dy);
    // The square root of a double is correctly rounded, so its floor is the
    // integer square root or one more than it (q below 2^63, not exact in a
    // double above 2^53); the loops set it right.
    auto k = static_cast<std::int64_t>(std::sqrt(static_cast<double>(q)));
    while (k * k > q) --k;
    while ((k + 1) * (k + 1) <= q) ++k;
    // k = ⌊√q⌋; the nearest integer is k + 1 when √q >= k + 1/2, that is
    // q >= k² + k + 1/4, i.e. q > k·(k + 1) for integers.
    return static_cast<std::int32_t>(q > k * (k + 1) ? k + 1 : k);
}

std::int32_t AxisSteps(std::int32_t ax, std::int32_t ay, std::int32_t directions) noexcept {
    return ax <= ay ? OctantSteps(ax, ay, directions) : directions / 4 - OctantSteps(ay, ax, directions);
}

bool RoundView::PixelOf(std::int32_t x, std::int32_t y, std::int32_t n, RoundPixel &pixel) noexcept {
    if (x < 0 || y < 0 || x >= n || y >= n) return false;
    const std::int64_t dx = 2 * std::int64_t{x} + 1 - n;
    const std::int64_t dy = 2 * std::int64_t{y} + 1 - n;
    if (dx * dx + dy * dy > std::int64_t{n} * n) return false;
    const std::int32_t m = DirectionCount(n);
    const std::int32_t c0 = AxisSteps(static_cast<std::int32_t>(dx < 0 ? -dx : dx),
                                      static_cast<std::int32_t>(dy < 0 ? -dy : dy), m);
    std::int32_t c = 0;
    if (dy <= 0)
        c = dx >= 0 ? c0 : m - c0;
    else
        c = dx >= 0 ? m / 2 - c0 : m / 2 + c0;
    pixel = RoundPixel{RingOf(dx, dy), StepClockwise(c, m)};
    return true;
}

double RoundView::Direction(std::int32_t step, std::int32_t n) const noexcept {
    return Rotated().Direction(step, DirectionCount(n));
}

double RoundView::Distance(std::int32_t ring, std::int32_t n) const noexcept {
    return Rotated().Distance(ring, RingCount(n));
}

GeoPoint RoundView::SourcePoint(RoundPixel pixel, std::int32_t n) const noexcept {
    return ShownSourcePoint(topLat, topLon, Distance(pixel.ring, n), Direction(pixel.step, n));
}

PixelPosition RoundView::Position(GeoPoint p, std::int32_t n) const noexcept {
    const Bearing b = Rotated().BearingOf(p);
    const double radius = b.delta / ExactPi * (n / 2.0);
    const double psi = heading - b.alpha;  // clockwise from straight up
    return {n / 2.0 + radius * std::sin(psi), n / 2.0 - radius * std::cos(psi)};
}

}  // namespace quillon
