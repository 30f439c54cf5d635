#pragma once

// Sunrise, sunset and civil twilight at a place, for the solar day around a
// moment: the times at which the sun's centre crosses a given elevation,
// found on the sun's position of sun.h.
//
// Sunrise and sunset are the moments the sun's centre stands 50′ below the
// horizon (34′ of refraction at the horizon and 16′ of semidiameter, the
// almanacs' convention); civil twilight begins and ends with the centre 6°
// below it (no refraction). The day searched is the place's mean solar day:
// from mean local midnight to the next, local time taken as UTC plus the
// longitude at 4 minutes a degree, so that a place near the date line gets
// its morning and its evening of one day, not the evening of one and the
// morning of the next.
//
// The elevation is sampled every 5 minutes and each crossing refined to a
// second by bisection; a sun that stays beyond the elevation for less than 5
// minutes (at high latitudes, on the day it first or last shows) may be
// missed. Units: degrees (latitude north positive, longitude east positive),
// POSIX seconds (UTC).

#include <optional>

namespace quillon {

// Lengths of time in POSIX seconds (which have no leap seconds).
inline constexpr double MinuteSeconds = 60;
inline constexpr double HourSeconds = 3600;
inline constexpr double DaySeconds = 86400;

// The sun's centre 50′ below the horizon: sunrise and sunset.
inline constexpr double SunriseElevationDeg = -50.0 / 60;
// 6° below: the limit of civil twilight.
inline constexpr double CivilTwilightElevationDeg = -6;

// When, in one day, the sun's centre crosses one elevation.
struct SunCrossings {
    // The first upward and the last downward crossing in the day; none when
    // the sun does not cross that way that day.
    std::optional<double> rise;
    std::optional<double> set;
    // Without either crossing: whether the sun stays above the elevation all
    // day (polar day, for sunrise) or below it (polar night).
    bool alwaysAbove = false;
};

// The sun's day at a place: the day's span and its crossings.
struct SunDay {
    double start = 0;    // mean local midnight, POSIX seconds
    double end = 0;      // the next one, start + 86400
    SunCrossings sun;    // sunrise and sunset (SunriseElevationDeg)
    SunCrossings civil;  // dawn and dusk (CivilTwilightElevationDeg)
};

// The start of the mean solar day at longitude lonDeg that holds the moment
// t: the latest mean local midnight at or before t.
double SolarDayStart(double t, double lonDeg) noexcept;

// The crossings of elevationDeg by the sun's centre, seen from latDeg,
// lonDeg, between start and end (end - start at most a few days).
SunCrossings SunCrossingsBetween(double latDeg, double lonDeg, double elevationDeg, double start,
                                 double end) noexcept;

// Sunrise, sunset and civil twilight at latDeg, lonDeg on the mean solar day
// that holds the moment t.
SunDay SunDayAt(double latDeg, double lonDeg, double t) noexcept;

}  // namespace quillon
