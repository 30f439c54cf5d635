#pragma once

// A quick arc tangent for the overlay's forward direction, where two of them
// per point are much of the cost of following a line on the map.

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"

namespace quillon {

// atan(t) for t in [0, 1], within 1.4e-8: the odd polynomial of Abramowitz
// and Stegun's 4.4.49, in three parts (u = t², from u⁰, u⁴ and u⁶ on) that
// the processor works out side by side. One set of steps for a double and
// for a vector of doubles (GCC's vector extensions), so every lane of a
// vector gives the bits of the double.
template <typename T>
[[gnu::always_inline]] inline T AtanOfRatio(T t) noexcept {
    const T u = t * t, u2 = u * u, u4 = u2 * u2;
    const T low = ((-0.1420889944 * u + 0.1999355085) * u - 0.3333314528) * u + 1.0;
    const T mid = (-0.0752896400 * u + 0.1065626393) * u4;
    const T high = ((0.0028662257 * u - 0.0161657367) * u + 0.0429096138) * (u4 * u2);
    return t * (low + (mid + high));
}

// The arc tangent of y/x in (-π, π], as std::atan2 (the sign of a zero y
// included) within 1.4e-8 radians: 0.00005 px on a map 20000 px wide, at a
// fraction of the library's cost.
[[gnu::always_inline]] inline double QuickAtan2(double y, double x) noexcept {
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double big = std::max(ax, ay), small = std::min(ax, ay);
    if (!(big > 0)) return std::atan2(y, x);  // zeros (and NaN) as the library has them
    double r = AtanOfRatio(small / big);
    if (ay > ax) r = ExactHalfPi - r;
    if (x < 0) r = ExactPi - r;
    return std::signbit(y) ? -r : r;
}

}  // namespace quillon
