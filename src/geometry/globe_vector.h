#pragma once

// Globe points as unit vectors from the globe's centre, and the small
// vector maths the layers over the maps follow their curves with.

#include <cmath>

#include "geometry/angles.h"

namespace quillon {

// x towards 0° N 0° E, y towards 0° N 90° E, z towards the north pole.
struct GlobeVector {
    double x, y, z;
};

inline GlobeVector operator+(GlobeVector a, GlobeVector b) noexcept {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline double Dot(GlobeVector a, GlobeVector b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline GlobeVector Cross(GlobeVector a, GlobeVector b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v divided by its length; the zero vector stays as it is.
inline GlobeVector Normalized(GlobeVector v) noexcept {
    const double n = std::sqrt(Dot(v, v));
    return n > 0 ? GlobeVector{v.x / n, v.y / n, v.z / n} : v;
}

// The globe point at geographic latitude and longitude (degrees, north and
// east positive) as a unit vector.
inline GlobeVector UnitVector(double latDeg, double lonDeg) noexcept {
    const double lat = latDeg * Degree, lon = lonDeg * Degree;
    const double c = std::cos(lat);
    return {c * std::cos(lon), c * std::sin(lon), std::sin(lat)};
}

}  // namespace quillon
