#include "overlay/readout.h"

#include <cmath>
#include <cstdint>

#include "geometry/rounding.h"
#include "geometry/sphere.h"
#include "overlay/number_text.h"

namespace quillon {

namespace {

constexpr double RadToDeg = 180 / 3.14159265358979323846;

std::string JsonNumber(double value) {
    return (NegativeText(value, 6) ? "-" : "") + FixedText(value, 6, false, true);
}

double WrapLongitude(double lon) {
    double l = std::fmod(lon, 360.0);
    if (l <= -180) l += 360;
    if (l > 180) l -= 360;
    return l;
}

}  // namespace

PixelReading ReadPixel(const RotatedView &view, std::int32_t x, std::int32_t y,
                       std::int32_t width, std::int32_t height) noexcept {
    const double delta = view.Distance(y, height);
    // The compass bearing is the negated direction (which counts westwards).
    const double beta = -view.Direction(x, width);
    // The destination point on the sphere, from T's geographic latitude.
    const double lat1 = -view.topLat;
    const double sinLat2 =
        std::sin(lat1) * std::cos(delta) + std::cos(lat1) * std::sin(delta) * std::cos(beta);
    const double lat2 = std::asin(std::fmax(-1.0, std::fmin(1.0, sinLat2)));
    const double lon2 = view.topLon + std::atan2(std::sin(beta) * std::sin(delta) * std::cos(lat1),
                                                 std::cos(delta) - std::sin(lat1) * sinLat2);
    double bearing = std::fmod(beta * RadToDeg, 360.0);
    if (bearing < 0) bearing += 360;
    if (bearing >= 360) bearing -= 360;
    return {lat2 * RadToDeg, WrapLongitude(lon2 * RadToDeg), delta * EarthRadiusKm, bearing};
}

std::string DescribePoint(double latDeg, double lonDeg) {
    const double lon = WrapLongitude(lonDeg);
    return FixedText(latDeg, 2, false, false) + "\u00B0 " + (NegativeText(latDeg, 2) ? "S" : "N") + " " +
           FixedText(lon, 2, false, false) + "\u00B0 " + (NegativeText(lon, 2) ? "W" : "E");
}

std::string DescribeReading(const PixelReading &reading, Units units) {
    std::string bearing = FixedText(reading.bearing, 0, false, false);
    if (bearing == "360") bearing = "0";
    return DescribePoint(reading.lat, reading.lon) + " \u00B7 " +
           FixedText(reading.distanceKm / KmPerUnit(units), 0, true, false) + " " + UnitName(units) +
           " \u00B7 " + bearing + "\u00B0";
}

std::string DescribePixel(const RotatedView &view, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, Units units) {
    return DescribeReading(ReadPixel(view, x, y, width, height), units);
}

std::string ReadingJson(std::int32_t x, std::int32_t y, const PixelReading &reading,
                        Units units) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"latitude\":" + JsonNumber(reading.lat) + ",\"longitude\":" +
           JsonNumber(reading.lon) + ",\"distance\":" +
           JsonNumber(reading.distanceKm / KmPerUnit(units)) + ",\"units\":\"" +
           UnitName(units) + "\",\"bearing\":" + JsonNumber(reading.bearing) + "}";
}

}  // namespace quillon
