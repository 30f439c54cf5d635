#pragma once

// Sphere geometry of the rotated map.
//
// Notation:
//   a, b   screen latitude and longitude of the top point T
//   δ      great-circle distance from T (delta)
//   α      azimuth at T: 0 towards the north pole, +HalfPi west, -HalfPi east
//   θ      angle of T from the north pole (theta)
//   X      angle of the source point P from the north pole
//
// All angles are radians in double precision. Screen latitude runs from
// -pi/2 (north pole) to +pi/2 (south pole); longitudes grow eastwards and are
// never reduced to a fixed range.
//
// Pi, HalfPi and TwoPi (angles.h) are decimal literals, not the exact pi:
// every map pixel and every heading is computed through them. The exact-path code lives out of line in
// sphere.cpp so that it is always compiled with the core's floating-point flags.

#include "geometry/angles.h"

namespace quillon {

inline constexpr double NoLongitude = -10000;  // no source longitude fits

// Tolerance of the candidate test of FindSourcePoint, radians.
inline constexpr double CandidateTolerance = 0.001;

struct GeoPoint {
    double dLat;  // screen latitude, radians
    double dLon;  // longitude, radians, or NoLongitude
};

// Degrees to radians as (v * Pi) / 180, the product first.
// DegToRad(180) == Pi exactly; DegToRad(90) is 1.570796326794895, not HalfPi.
double DegToRad(double v) noexcept;

// Arc cosine guarded at and beyond the ends of its domain.
// Exactly 0 for x == 1 and Pi for x == -1; otherwise HalfPi - atan(x / sqrt(1 - x*x)),
// which exceeds the exact arc cosine by about 3.4e-15 (HalfPi's excess).
// For x > 1 the result is 0, for x < -1 it is Pi. NaN stays NaN.
double ArcCos(double x) noexcept;

// Arc sine as atan(x / sqrt(1 - x*x)), in [-HalfPi, HalfPi].
// Where that cannot be evaluated (|x| >= 1) the result is sign(x) * HalfPi,
// so ArcSin(1) is exactly HalfPi and ArcSin(2) too. NaN stays NaN.
double ArcSin(double x) noexcept;

// Great-circle angle between two points by the spherical law of cosines on the
// colatitudes HalfPi - lat. Both latitudes first, then both longitudes.
// A point with itself gives 0 where the sum rounds to 1 or more, and otherwise
// at most about 2e-8.
double AngularDistance(double lat1, double lat2, double lon1, double lon2) noexcept;

// Inverse rotation: the globe point P at distance delta from the top point
// (a, b) in the direction alpha. Always returns P's screen latitude; the
// longitude is the first candidate within ~HalfPi of b, the second within Pi of
// b, or NoLongitude when neither passes the distance check.
GeoPoint FindSourcePoint(double a, double b, double delta, double alpha) noexcept;

// The globe point that a map pixel shows: FindSourcePoint's point, except
// where FindSourcePoint takes the mirror image of the true point, and the
// mirror lies more than CandidateTolerance from it: there the second
// candidate, which is the true point.
//
// Why FindSourcePoint can go wrong, and only where this looks: its two
// candidates, λ1 = b + φ and λ2 = b ± π - φ at the same latitude, are the
// true point and its mirror image across the great circle through T at right
// angles to T's meridian. The true candidate's distance from T is δ to
// within about 1e-7 (the law of cosines near 0 and π, the arc sine near ±1),
// so it always passes its test; FindSourcePoint is therefore wrong only where
// the first candidate is the mirror and passes all the same, and then both
// pass. Their distances from T differ by about 2·sin θ·sin X·|cos φ| in
// cosine: near a pole (sin θ small) that is below the tolerance almost
// everywhere, elsewhere only in a narrow band about the directions ±90°. So
// only where both candidates pass is it asked which is true: the one on the
// side of T's meridian where the true point lies, told by the sign of
// sin θ·cos δ - cos θ·sin δ·cos u (cos Δλ of the true point, times sin X and
// divided by sin θ: so it holds on the poles themselves, where direction u
// leads down the meridian b + u from the south pole and b + π - u from the
// north pole, the limits along the meridian b).
GeoPoint ShownSourcePoint(double a, double b, double delta, double alpha) noexcept;

}  // namespace quillon
