#include "geometry/sun.h"

#include <cmath>

#include "geometry/angles.h"

namespace quillon {
namespace {

double SinDeg(double v) { return std::sin(v * Degree); }
double CosDeg(double v) { return std::cos(v * Degree); }

// v reduced to [0, 360).
double Turn(double v) {
    v = std::fmod(v, 360);
    return v < 0 ? v + 360 : v;
}

}  // namespace

SunPlace SunPlaceAt(double t) noexcept {
    // Days and Julian centuries since J2000.0, 2000-01-01T12:00:00Z (POSIX
    // 946728000), counted from there rather than from the Julian day number
    // so that no precision is lost to a large offset.
    const double d = (t - 946728000.0) / 86400;
    const double c = d / 36525;

    const double meanLongitude = Turn(280.46646 + c * (36000.76983 + c * 0.0003032));
    const double meanAnomaly = 357.52911 + c * (35999.05029 - 0.0001537 * c);
    const double centre = SinDeg(meanAnomaly) * (1.914602 - c * (0.004817 + 0.000014 * c)) +
                          SinDeg(2 * meanAnomaly) * (0.019993 - 0.000101 * c) +
                          SinDeg(3 * meanAnomaly) * 0.000289;
    const double trueLongitude = meanLongitude + centre;
    // The moon's ascending node; -0.00478·sin Ω is the main term of the
    // nutation in longitude, -0.00569 the aberration.
    const double node = 125.04 - 1934.136 * c;
    const double nutation = -0.00478 * SinDeg(node);
    const double apparentLongitude = trueLongitude - 0.00569 + nutation;
    const double meanObliquity = 23 + (26 + (21.448 - c * (46.815 + c * (0.00059 - c * 0.001813))) / 60) / 60;
    const double obliquity = meanObliquity + 0.00256 * CosDeg(node);

    SunPlace place;
    place.declinationDeg = std::asin(SinDeg(obliquity) * SinDeg(apparentLongitude)) / Degree;
    place.rightAscensionDeg =
        Turn(std::atan2(CosDeg(obliquity) * SinDeg(apparentLongitude), CosDeg(apparentLongitude)) / Degree);
    // Greenwich mean sidereal time (IAU 1982, in degrees) and the equation of
    // the equinoxes.
    const double meanSidereal = 280.46061837 + 360.98564736629 * d + c * c * (0.000387933 - c / 38710000);
    place.siderealTimeDeg = Turn(meanSidereal + nutation * CosDeg(obliquity));
    // Equation of time: the apparent sun ahead of the mean sun, 4 minutes a
    // degree, the mean sun's right ascension being the mean longitude less
    // the aberration (Meeus 28.1, low precision).
    double e = meanLongitude - 0.0057183 - place.rightAscensionDeg + nutation * CosDeg(obliquity);
    e = std::remainder(e, 360);
    place.equationOfTimeMin = 4 * e;
    return place;
}

SubsolarPoint SubsolarPointAt(double t) noexcept {
    const SunPlace place = SunPlaceAt(t);
    double lon = std::remainder(place.rightAscensionDeg - place.siderealTimeDeg, 360);
    if (lon >= 180) lon -= 360;
    return SubsolarPoint{place.declinationDeg, lon};
}

double SinSunElevation(SubsolarPoint sun, double latDeg, double lonDeg) noexcept {
    return SinDeg(latDeg) * SinDeg(sun.latDeg) +
           CosDeg(latDeg) * CosDeg(sun.latDeg) * CosDeg(lonDeg - sun.lonDeg);
}

}  // namespace quillon
