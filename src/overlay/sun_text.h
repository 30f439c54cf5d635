#pragma once

// Sunrise, sunset and civil twilight (geometry/sun_times.h) as the readout
// and quillon-path write them, in UTC to the minute:
// "Sunrise 07:58 UTC, sunset 15:51 UTC, civil dawn 07:18 UTC, dusk 16:31 UTC"
// (civil dawn and dusk: the sun's centre 6° below the horizon).

#include <cstdint>
#include <string>

#include "geometry/sun_times.h"

namespace quillon {

// "07:58": the moment t (POSIX seconds) rounded to the nearest minute (ties
// to even) in UTC; "2026-12-17 18:05" when that minute falls on another UTC
// date than the day that begins at POSIX second utcDayStart (a whole day).
std::string SunClockText(double t, double utcDayStart);

// The day's sunrise, sunset and civil twilight in one line, each time as
// SunClockText gives it against the UTC date of utcDayStart:
//   "Sunrise 07:58 UTC, sunset 15:51 UTC, civil dawn 07:18 UTC, dusk 16:31 UTC"
//   "No sunrise, sunset 21:02 UTC, civil twilight all night"
//   "Sun up all day (polar day)"
//   "Sun down all day (polar night), civil dawn 10:12 UTC, dusk 13:39 UTC"
//   "Sun down all day (polar night), no civil twilight"
std::string SunDayText(const SunDay &day, double utcDayStart);

// The same with "UTC" once, at the end, where there is a time, and a time on
// another UTC date marked by how many days off it lies: for the window's
// readout groove.
//   "Sunrise 07:58, sunset 15:51, dawn 07:18, dusk 16:31 UTC"
//   "Sunrise 18:41 −1d, sunset 09:05, dawn 18:11 −1d, dusk 09:35 UTC"
std::string SunDayShortText(const SunDay &day, double utcDayStart);

// The start of the UTC date that holds t: t taken down to a whole day.
double UtcDayStart(double t) noexcept;

}  // namespace quillon
