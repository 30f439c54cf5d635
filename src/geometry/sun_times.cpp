#include "geometry/sun_times.h"

#include <cmath>
#include <numbers>

#include "geometry/sun.h"

namespace quillon {

namespace {

// Seconds of mean solar time a degree of longitude: 86400 / 360.
constexpr double SecondsPerDegree = 240;
// The sampling step: 288 samples a day.
constexpr double StepSeconds = 300;

// Sine of the sun's elevation at t, less the sine of the elevation sought:
// positive while the sun is above it.
double Above(double latDeg, double lonDeg, double sinElevation, double t) noexcept {
    return SinSunElevation(SubsolarPointAt(t), latDeg, lonDeg) - sinElevation;
}

// The crossing between a and b (Above of opposite signs there), to a second.
double Refine(double latDeg, double lonDeg, double sinElevation, double a, double b) noexcept {
    const bool belowAtA = Above(latDeg, lonDeg, sinElevation, a) < 0;
    while (b - a > 0.5) {
        const double m = (a + b) / 2;
        if ((Above(latDeg, lonDeg, sinElevation, m) < 0) == belowAtA) {
            a = m;
        } else {
            b = m;
        }
    }
    return std::nearbyint((a + b) / 2);
}

}  // namespace

double SolarDayStart(double t, double lonDeg) noexcept {
    const double offset = lonDeg * SecondsPerDegree;
    return std::floor((t + offset) / DaySeconds) * DaySeconds - offset;
}

SunCrossings SunCrossingsBetween(double latDeg, double lonDeg, double elevationDeg, double start,
                                 double end) noexcept {
    const double sinElevation = std::sin(elevationDeg * (std::numbers::pi / 180));
    SunCrossings crossings;
    double t0 = start;
    double above0 = Above(latDeg, lonDeg, sinElevation, t0);
    bool anyAbove = above0 >= 0;
    while (t0 < end) {
        const double t1 = std::fmin(t0 + StepSeconds, end);
        const double above1 = Above(latDeg, lonDeg, sinElevation, t1);
        anyAbove = anyAbove || above1 >= 0;
        if (above0 < 0 && above1 >= 0) {
            if (!crossings.rise) crossings.rise = Refine(latDeg, lonDeg, sinElevation, t0, t1);
        } else if (above0 >= 0 && above1 < 0) {
            crossings.set = Refine(latDeg, lonDeg, sinElevation, t0, t1);
        }
        t0 = t1;
        above0 = above1;
    }
    crossings.alwaysAbove = !crossings.rise && !crossings.set && anyAbove;
    return crossings;
}

SunDay SunDayAt(double latDeg, double lonDeg, double t) noexcept {
    SunDay day;
    day.start = SolarDayStart(t, lonDeg);
    day.end = day.start + DaySeconds;
    day.sun = SunCrossingsBetween(latDeg, lonDeg, SunriseElevationDeg, day.start, day.end);
    day.civil = SunCrossingsBetween(latDeg, lonDeg, CivilTwilightElevationDeg, day.start, day.end);
    return day;
}

}  // namespace quillon
