#pragma once

// Great-circle paths between two places on the sphere that the map draws:
// distance, the initial bearings of the short and the long path, the
// midpoint and the antipode.
//
// Notation:
//   φ1, λ1   latitude and longitude of the start A (phi, lambda)
//   φ2, λ2   the same for the end B
//   Δλ       λ2 - λ1
//   σ        the angle A-centre-B, radians, 0 … π (sigma)
//   θ        initial bearing at A, clockwise from north (theta)
//
// Positions are geographic: latitude in degrees, north positive, -90 … 90;
// longitude in degrees, east positive, any finite value on input, -180 … 180
// on output (see each function). Bearings are degrees clockwise from north,
// in [0, 360). The formulas use the exact π and atan2 forms, which stay
// accurate for near and nearly antipodal points, where the law of cosines
// loses half its digits. Nothing here throws.

#include <optional>

#include "geometry/distance_units.h"
#include "geometry/longitude.h"

namespace quillon {

struct LatLon {
    double lat = 0;  // degrees, north positive
    double lon = 0;  // degrees, east positive
};

// The point on the other side of the globe: (-lat, lon ± 180), the
// longitude in [-180, 180) (lon + 180 rounded once, then wrapped exactly).
LatLon Antipode(LatLon p) noexcept;

// Everything about the great circle from a to b.
struct GreatCircle {
    double sigma = 0;  // central angle, radians, 0 … π
    // Initial bearing of the short path at a, degrees in [0, 360); none when
    // a and b coincide or are antipodes (every direction, or none, is the
    // way). At a pole the bearing is measured from the meridian of the
    // pole's given longitude, as the formula gives it.
    std::optional<double> shortBearing;
    // Initial bearing of the long path, the short one turned by 180°.
    std::optional<double> longBearing;
    // The point halfway along the short path; none for antipodes (every
    // great circle through them has its own midpoint).
    std::optional<LatLon> midpoint;
};

// Central angle below which two points count as one, and within which of π
// they count as antipodes: 1e-9 radians, about 6 mm on the ground. Typed
// antipodes ("51.5, -0.12" and "-51.5, 179.88") differ from an exact π by
// rounding of a few units in the last place, far inside it.
inline constexpr double CoincidentAngle = 1e-9;

// The great circle from a to b (latitudes within ±90).
GreatCircle Solve(LatLon a, LatLon b) noexcept;

// The point reached from a by going the angle sigma (radians, any value ≥ 0;
// past π it goes on round the globe) in the initial direction bearing
// (degrees clockwise from north). The longitude is in [-180, 180).
LatLon Destination(LatLon a, double bearing, double sigma) noexcept;

// The central angle sigma (radians) on the sphere of EarthRadiusKm, in units.
double ArcLength(double sigma, Units units) noexcept;

}  // namespace quillon
