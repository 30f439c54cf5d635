#include "places/great_circle.h"

#include <cmath>

#include "geometry/angles.h"

namespace quillon {

namespace {

// Bearing from atan2's (-180, 180] to [0, 360).
double CompassBearing(double degrees) noexcept {
    const double b = degrees < 0 ? degrees + 360 : degrees;
    return b >= 360 ? b - 360 : b;  // -1e-20 + 360 rounds to 360
}

}  // namespace

LatLon Antipode(LatLon p) noexcept { return {-p.lat, WrapLongitude(p.lon + 180)}; }

GreatCircle Solve(LatLon a, LatLon b) noexcept {
    const double phi1 = a.lat * Degree, phi2 = b.lat * Degree;
    const double dLambda = (b.lon - a.lon) * Degree;
    const double sphi1 = std::sin(phi1), cphi1 = std::cos(phi1);
    const double sphi2 = std::sin(phi2), cphi2 = std::cos(phi2);
    const double sdl = std::sin(dLambda), cdl = std::cos(dLambda);

    // Components of B in a frame at A: east (y), north (x), up (z).
    const double y = cphi2 * sdl;
    const double x = cphi1 * sphi2 - sphi1 * cphi2 * cdl;
    const double z = sphi1 * sphi2 + cphi1 * cphi2 * cdl;

    GreatCircle gc;
    gc.sigma = std::atan2(std::hypot(x, y), z);
    const bool coincident = gc.sigma <= CoincidentAngle;
    const bool antipodal = ExactPi - gc.sigma <= CoincidentAngle;
    if (!coincident && !antipodal) {
        const double theta = std::atan2(y, x) / Degree;
        gc.shortBearing = CompassBearing(theta);
        gc.longBearing = CompassBearing(theta + 180);
    }
    if (!antipodal) {
        // Midpoint: the normalised sum of the two unit vectors, in a frame
        // whose x axis is A's meridian.
        const double bx = cphi2 * cdl, by = cphi2 * sdl;
        const double lat = std::atan2(sphi1 + sphi2, std::hypot(cphi1 + bx, by));
        const double lon = a.lon * Degree + std::atan2(by, cphi1 + bx);
        gc.midpoint = LatLon{lat / Degree, WrapLongitude(lon / Degree)};
    }
    return gc;
}

LatLon Destination(LatLon a, double bearing, double sigma) noexcept {
    const double phi1 = a.lat * Degree, theta = bearing * Degree;
    const double sphi1 = std::sin(phi1), cphi1 = std::cos(phi1);
    const double ss = std::sin(sigma), cs = std::cos(sigma);
    const double sphi2 = sphi1 * cs + cphi1 * ss * std::cos(theta);
    // The end point in a frame whose x axis is a's meridian: x towards the
    // equator below it, y towards 90° east of it, z the polar axis. atan2
    // with the equatorial part keeps the latitude accurate near a pole.
    const double px = cphi1 * cs - sphi1 * ss * std::cos(theta);
    const double py = ss * std::sin(theta);
    const double phi2 = std::atan2(sphi2, std::hypot(px, py));
    const double dLambda = std::atan2(py, px);
    return {phi2 / Degree, WrapLongitude(a.lon + dLambda / Degree)};
}

double ArcLength(double sigma, Units units) noexcept { return sigma * EarthRadiusKm / KmPerUnit(units); }

}  // namespace quillon
