#pragma once

// The angle constants of Quillon, each named for what it is.
//
// Two values of π live side by side, and a formula keeps the one it was
// written with:
//  - Pi, HalfPi and TwoPi are the decimal literals that the rotated map's
//    inverse rotation, its rows and columns and the renderers are defined
//    through. Every map pixel and every heading is computed with them, so
//    they stay exactly as written (HalfPi is not Pi / 2).
//  - ExactPi is the double nearest to π (std::numbers::pi). The layers drawn
//    over the maps, the places, the sun and the night take the true angle.

#include <numbers>

namespace quillon {

inline constexpr double Pi = 3.14159265358979;
inline constexpr double HalfPi = 1.5707963267949;  // not Pi / 2
inline constexpr double TwoPi = 6.28318530717958;  // exactly 2 * Pi

inline constexpr double ExactPi = std::numbers::pi;
inline constexpr double ExactHalfPi = ExactPi / 2;

// One degree in radians (ExactPi / 180): an angle in degrees times Degree is
// the angle in radians, an angle in radians divided by it the degrees.
inline constexpr double Degree = ExactPi / 180;

// One radian in degrees (180 / ExactPi), for the formulas that multiply by it.
inline constexpr double DegreesPerRadian = 180 / ExactPi;

}  // namespace quillon
