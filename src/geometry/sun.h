#pragma once

// Where the sun stands: the subsolar point (the place where the sun is in the
// zenith) at a moment in UTC, and the sun's elevation seen from a place.
//
// The sun's apparent position follows the low-precision formulae of the
// NOAA solar calculator, after Meeus (Astronomical Algorithms, ch. 25): mean
// longitude and anomaly, equation of the centre, the main term of nutation
// and aberration, the obliquity of the ecliptic; its right ascension against
// the Greenwich apparent sidereal time (IAU 1982 mean sidereal time plus the
// equation of the equinoxes) gives the subsolar longitude. Good to about
// 0.01° for years 1900 … 2100; UTC is taken for UT1 (at most 0.9 s, 0.004°)
// and for TT in the slow terms (69 s: 0.00003° of the sun's longitude).
//
// Units: degrees, geographic latitude (north positive), longitude east
// positive. Moments are POSIX seconds (UTC, leap seconds not counted).

namespace quillon {

struct SubsolarPoint {
    double latDeg = 0;  // the sun's declination, -23.45 … 23.45
    double lonDeg = 0;  // -180 <= lon < 180
};

// The sun's apparent place at a moment, also right ascension (0 … 360) and
// the Greenwich apparent sidereal time (0 … 360), for tests and readouts.
struct SunPlace {
    double declinationDeg = 0;
    double rightAscensionDeg = 0;
    double siderealTimeDeg = 0;
    double equationOfTimeMin = 0;  // apparent minus mean solar time, minutes
};

// The sun at POSIX time t (seconds since 1970-01-01T00:00:00Z).
SunPlace SunPlaceAt(double t) noexcept;

// The subsolar point at POSIX time t.
SubsolarPoint SubsolarPointAt(double t) noexcept;

// Sine of the sun's elevation above the horizon (the geometric elevation of
// the sun's centre, no refraction) at geographic latitude latDeg and
// longitude lonDeg: sin φ·sin δ + cos φ·cos δ·cos(λ - λs). 1 at the subsolar
// point, -1 at its antipode.
double SinSunElevation(SubsolarPoint sun, double latDeg, double lonDeg) noexcept;

}  // namespace quillon
