#pragma once

#include <cmath>
#include <cstdint>

namespace quillon {

// Round to the nearest integer, an exact half to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -0.5 -> -0). Every float-to-integer conversion of
// Quillon goes through this, under the default rounding mode.
inline double RoundHalfEven(double v) noexcept { return std::nearbyint(v); }

// RoundHalfEven as a signed 32-bit integer. The caller keeps v inside the
// int32 range.
inline std::int32_t RoundToInt32(double v) noexcept { return static_cast<std::int32_t>(std::nearbyint(v)); }

}  // namespace quillon
