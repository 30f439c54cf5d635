/*
 * Turns a map pixel into the point on the globe it shows and writes that reading as text or JSON.
 * Rotated maps are solved directly on the sphere; a round map's pixel is first translated to a
 * ring and step, then takes the same path. Readings hold degrees and kilometres, and the chosen
 * unit is applied only when text is written. No state is kept between calls.
 */
#include "overlay/readout.h"

#include <cmath>
#include <cstdint>

#include "geometry/rounding.h"
#include "geometry/sphere.h"
#include "overlay/number_text.h"

namespace quillon {

namespace {

// The sign is decided at the same six decimals as the digits; change both precisions together.
std::string JsonNumber(double value) {
    return (NegativeText(value, 6) ? "-" : "") + FixedText(value, 6, false, true);
}

double WrapLongitude(double lon) {
    double l = std::fmod(lon, 360.0);
    // With <= here and > below, the seam has one value: -180 becomes 180, while 190 becomes -170.
    if (l <= -180) l += 360;
    if (l > 180) l -= 360;
    return l;
}

}  // namespace

PixelReading ReadPixel(const RotatedView &view, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height) noexcept {
    const double delta = view.Distance(y, height);
    // The compass bearing is the negated direction (which counts westwards).
    const double beta = -view.Direction(x, width);
    // The point δ from T towards β, in the frame of T that BearingOf uses
    // (T, north and east at T), so that BearingOf gives back δ and β even
    // with T on a pole.
    const double sinLat1 = -std::sin(view.topLat), cosLat1 = std::cos(view.topLat);
    const double sinLon1 = std::sin(view.topLon), cosLon1 = std::cos(view.topLon);
    const double along = std::cos(delta);
    const double north = std::sin(delta) * std::cos(beta);
    const double east = std::sin(delta) * std::sin(beta);
    // Sum of the unit vectors towards T, north and east, weighted by along, north and east. East
    // at T has no z part, so pz lacks that term.
    const double px = along * cosLat1 * cosLon1 - north * sinLat1 * cosLon1 - east * sinLon1;
    const double py = along * cosLat1 * sinLon1 - north * sinLat1 * sinLon1 + east * cosLon1;
    const double pz = along * sinLat1 + north * cosLat1;
    // Unlike asin(pz), atan2 tolerates rounding that pushes pz just past 1, and stays accurate
    // near the poles.
    const double lat2 = std::atan2(pz, std::sqrt(px * px + py * py));
    const double lon2 = std::atan2(py, px);
    // fmod keeps the sign of beta, so -30 becomes 330. A tiny negative remainder plus 360 can
    // round to exactly 360, which the last test turns into 0.
    double bearing = std::fmod(beta * DegreesPerRadian, 360.0);
    if (bearing < 0) bearing += 360;
    if (bearing >= 360) bearing -= 360;
    return {lat2 * DegreesPerRadian, WrapLongitude(lon2 * DegreesPerRadian), delta * EarthRadiusKm, bearing};
}

std::optional<PixelReading> ReadRoundPixel(const RoundView &view, std::int32_t x, std::int32_t y,
                                           std::int32_t n) noexcept {
    RoundPixel pixel{};
    // The size is checked first, so PixelOf and the counts below only see n from 1 to
    // MaxRoundSize.
    if (n < 1 || n > MaxRoundSize || !RoundView::PixelOf(x, y, n, pixel)) return std::nullopt;
    return ReadPixel(view.Rotated(), pixel.step, pixel.ring, RoundView::DirectionCount(n),
                     RoundView::RingCount(n));
}

std::string RaisedTopNote() {
    // Latitudes in the view count southwards in radians, hence the minus sign.
    return "drawn from " + FixedText(-TopLatitudeLimit() * 180 / Pi, 1, false, false) + "\u00B0 N";
}

std::string DescribePoint(double latDeg, double lonDeg) {
    // Wrapped before formatting so that digits and letter agree: 190 gives 170.00° W.
    const double lon = WrapLongitude(lonDeg);
    return FixedText(latDeg, 2, false, false) + "\u00B0 " + (NegativeText(latDeg, 2) ? "S" : "N") + " " +
           FixedText(lon, 2, false, false) + "\u00B0 " + (NegativeText(lon, 2) ? "W" : "E");
}

std::string DescribeReading(const PixelReading &reading, Units units) {
    std::string bearing = FixedText(reading.bearing, 0, false, false);
    // The reading stays below 360, but 359.7 rounds up to "360" as text.
    if (bearing == "360") bearing = "0";
    return DescribePoint(reading.lat, reading.lon) + " \u00B7 " +
           FixedText(reading.distanceKm / KmPerUnit(units), 0, true, false) + " " + UnitName(units) +
           " \u00B7 " + bearing + "\u00B0";
}

std::string DescribePixel(const RotatedView &view, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, Units units) {
    return DescribeReading(ReadPixel(view, x, y, width, height), units);
}

// The unit name is inserted unescaped, so it must contain no quotes or backslashes.
std::string ReadingJson(std::int32_t x, std::int32_t y, const PixelReading &reading, Units units) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"latitude\":" + JsonNumber(reading.lat) + ",\"longitude\":" + JsonNumber(reading.lon) +
           ",\"distance\":" + JsonNumber(reading.distanceKm / KmPerUnit(units)) + ",\"units\":\"" +
           UnitName(units) + "\",\"bearing\":" + JsonNumber(reading.bearing) + "}";
}

}  // namespace quillon
