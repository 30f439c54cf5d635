#pragma once

// What lies under a pixel, as one line of text for the readout of the windows
// and quillon-render --describe, e.g. "51.51° N 0.13° W · 5,570 km · 293°".
// The decimal point is always "." and the thousands separator ",".

#include <cstdint>
#include <optional>
#include <string>

#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "overlay/overlay.h"

namespace quillon {

// What pixel (x, y) of an SW × SH rotated map shows: the point at distance
// view.Distance(y, SH) from the top point in direction view.Direction(x, SW),
// worked out directly on the sphere (so it always has a longitude) in the
// frame of RotatedView::BearingOf, which gives back that distance and
// direction for every top point, the poles included.
struct PixelReading {
    double lat;         // geographic latitude, degrees, north positive
    double lon;         // longitude, degrees, (-180, 180]
    double distanceKm;  // great-circle distance from the top point
    double bearing;     // compass bearing from the top point, degrees [0, 360)
};

PixelReading ReadPixel(const RotatedView &view, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height) noexcept;

// What pixel (x, y) of an N × N round map shows: the reading of the disc
// pixel's ring and step, ReadPixel of view.Rotated() at (step, ring) on the
// 8N × 2N rotated map it is drawn from. Nothing for a pixel whose centre
// lies outside the disc.
std::optional<PixelReading> ReadRoundPixel(const RoundView &view, std::int32_t x, std::int32_t y,
                                           std::int32_t n) noexcept;

// "drawn from 88.0° N": what the readout and the tools say of a rotated map
// whose top point lies further north than TopLatitudeLimit(), which the map
// is drawn from instead.
std::string RaisedTopNote();

// "51.51° N 0.13° W": two decimals, N/S and E/W (N and E for 0); a value that
// rounds to 0 has no sign. Longitude taken into (-180, 180].
std::string DescribePoint(double latDeg, double lonDeg);

// "51.51° N 0.13° W · 5,570 km · 293°": the point, the distance in whole
// units and the bearing in whole degrees (360 shown as 0).
std::string DescribeReading(const PixelReading &reading, Units units);

// DescribeReading(ReadPixel(...), units).
std::string DescribePixel(const RotatedView &view, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, Units units);

// The reading as one line of JSON: {"x":…,"y":…,"latitude":…,"longitude":…,
// "distance":…,"units":"km","bearing":…}, numbers with up to 6 decimals.
std::string ReadingJson(std::int32_t x, std::int32_t y, const PixelReading &reading, Units units);

}  // namespace quillon
