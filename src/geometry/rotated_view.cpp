#include "geometry/rotated_view.h"

#include <cmath>

#include "geometry/rounding.h"

namespace quillon {

double TopLatitudeLimit() noexcept { return DegToRad(-88); }

double RaiseTopLatitude(double topLat) noexcept {
    const double limit = TopLatitudeLimit();
    return topLat < limit ? limit : topLat;
}

double RotatedView::Direction(std::int32_t x, std::int32_t sw) const noexcept {
    double alpha = DegToRad(double(x * 360) / sw - 180) + lonOffset;
    if (alpha >= Pi) alpha -= TwoPi;
    return alpha;
}

double RotatedView::Distance(std::int32_t y, std::int32_t sh) const noexcept {
    return DegToRad(double(y * 180) / sh);
}

GeoPoint RotatedView::SourcePoint(std::int32_t x, std::int32_t y, std::int32_t sw,
                                  std::int32_t sh) const noexcept {
    return ShownSourcePoint(topLat, topLon, Distance(y, sh), Direction(x, sw));
}

Bearing RotatedView::BearingOf(GeoPoint p) const noexcept {
    // Geographic latitudes (north positive) are the negated screen latitudes:
    // sin φ = -sin(screen latitude), cos φ = cos(screen latitude).
    const double sinLat1 = -std::sin(topLat);
    const double cosLat1 = std::cos(topLat);
    const double sinLat2 = -std::sin(p.dLat);
    const double cosLat2 = std::cos(p.dLat);
    const double dLon = p.dLon - topLon;
    const double cosDLon = std::cos(dLon);
    // Components of P in T's local frame: east, north and along T.
    const double east = std::sin(dLon) * cosLat2;
    const double north = cosLat1 * sinLat2 - sinLat1 * cosLat2 * cosDLon;
    const double along = sinLat1 * sinLat2 + cosLat1 * cosLat2 * cosDLon;
    // α counts towards the west: the negated compass bearing.
    return {std::atan2(std::hypot(east, north), along), std::atan2(-east, north)};
}

PixelPosition RotatedView::Position(GeoPoint p, std::int32_t sw, std::int32_t sh) const noexcept {
    const Bearing b = BearingOf(p);
    double turns = (b.alpha - lonOffset) / TwoPi;  // α - offset in whole turns
    turns -= std::floor(turns + 0.5);              // into [-1/2, 1/2)
    double x = (turns + 0.5) * sw;
    if (x >= sw) x -= sw;  // a hair below 1/2 may round up to SW
    return {x, b.delta * sh / Pi};
}

bool GridCell(GeoPoint p, std::int32_t w, std::int32_t h, std::int32_t &ix, std::int32_t &iy) noexcept {
    const double phi = (p.dLat * 90) / HalfPi + 90;  // degrees from the north pole
    double lambda = (p.dLon * 180) / Pi + 180;       // degrees east of 180° west
    if (lambda < -5000) return false;                // only NoLongitude gets here
    while (lambda < 0) lambda += 360;
    while (lambda >= 360) lambda -= 360;

    std::int32_t column = RoundToInt32((w * lambda) / 360);
    std::int32_t row = RoundToInt32((h * phi) / 180);
    if (column >= w) column -= w;
    // Row h is the south pole's own row, the margin row below the map (which
    // repeats the map's last row), not the north pole's row 0.
    if (row > h) row -= h;
    ix = column;
    iy = row;
    return true;
}

}  // namespace quillon
