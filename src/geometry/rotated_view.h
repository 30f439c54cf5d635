#pragma once

// The rotated map: the globe redrawn so that the top point T lies along the
// top edge of an SW × SH picture. Row y shows the points at great-circle
// distance δ = y·180°/SH from T (0 at the top edge, 180° at the bottom edge),
// column x the points in direction α = x·360°/SW - 180° around T, plus a
// longitude offset (the heading of a large export).
//
// Notation (as in sphere.h):
//   a, b   screen latitude and longitude of T, radians
//   δ      great-circle distance from T, radians, 0 … π
//   α      direction at T, radians: 0 towards the north pole, +HalfPi towards
//          the west (decreasing longitude), -HalfPi towards the east, ±Pi
//          towards the south pole
//   SW, SH the size of the picture in pixels
//
// Inverse (pixel → globe): Direction, Distance and SourcePoint, bit for bit
// what every renderer computes. Forward (globe → pixel): Bearing and Position,
// for marks drawn over a rendered map. The grid lookup that turns a source
// point into a cell of a W × H plate carrée grid is GridCell.

#include <cstdint>

#include "geometry/pixel_position.h"
#include "geometry/sphere.h"

namespace quillon {

// The northernmost top point that is drawn: screen latitude -88°, DegToRad(-88).
// At the pole itself the directions of the rotated map fold over.
double TopLatitudeLimit() noexcept;

// The top latitude (screen latitude, radians) that a rotated map is drawn for:
// topLat raised to TopLatitudeLimit() when it lies further north (strictly
// less), otherwise unchanged (the limit itself, +HalfPi and beyond stay). NaN
// stays NaN. The owner of a top point calls this and keeps the result, so that
// everything it draws agrees with the map; the renderers apply it as well.
double RaiseTopLatitude(double topLat) noexcept;

// Distance and direction of a globe point seen from the top point.
struct Bearing {
    double delta;  // great-circle distance, radians, 0 … π
    double alpha;  // direction at T, radians, -π … π (see the notation)
};

// What turns the globe for one rotated map: the top point and the longitude
// offset. Values, passed by value; the picture size is the caller's.
struct RotatedView {
    double topLat = 0;     // a: screen latitude of T, radians
    double topLon = 0;     // b: longitude of T, radians, east positive, any value
    double lonOffset = 0;  // added to the direction of every column, radians

    // α of column x of an SW-wide picture: DegToRad((x·360)/SW - 180) +
    // lonOffset (x·360 an int32 product), less TwoPi once when it is >= Pi.
    // No correction at the lower end: with an offset below 0 the result can be
    // below -Pi. 0 <= x < SW, SW >= 1.
    double Direction(std::int32_t x, std::int32_t sw) const noexcept;

    // δ of row y of an SH-high picture: DegToRad((y·180)/SH), y·180 an int32
    // product; 0 for row 0, below Pi for y < SH. SH >= 1.
    double Distance(std::int32_t y, std::int32_t sh) const noexcept;

    // The globe point that pixel (x, y) shows: ShownSourcePoint(a, b, δ, α).
    // Its longitude may be NoLongitude (see FindSourcePoint).
    GeoPoint SourcePoint(std::int32_t x, std::int32_t y, std::int32_t sw, std::int32_t sh) const noexcept;

    // Forward: distance and direction of the globe point p (screen latitude
    // and longitude, radians, any longitude) from T, on the sphere with the
    // exact π (atan2 forms, accurate near 0 and π). At T itself δ = 0 and at
    // its antipode δ = π; there α is 0 or ±π, any direction being right.
    Bearing BearingOf(GeoPoint p) const noexcept;

    // Forward: where p lies on an SW × SH picture. y = δ·SH/Pi, in [0, SH]
    // within rounding (SH at the antipode, the row just below the last; π is
    // a hair above Pi), x the column
    // whose Direction is α, x = ((α - lonOffset)/TwoPi + 1/2)·SW taken into
    // [0, SW) by whole turns. Pixel (x, y) of the inverse shows the point
    // whose Position is (x, y) within rounding, for every pixel whose source
    // point has a longitude and lies away from T and its antipode; a position
    // just left of x = 0 comes out near SW.
    PixelPosition Position(GeoPoint p, std::int32_t sw, std::int32_t sh) const noexcept;
};

// The cell of a W × H plate carrée grid (column i is longitude
// i·360°/W - 180°, row j screen latitude j·180°/H - 90°) that shows p: the
// degrees from the north pole φ = (dLat·90)/HalfPi + 90 and east of 180° west
// λ = (dLon·180)/Pi + 180; λ wrapped into [0, 360) by whole turns unless it is
// below -5000; ix = round((W·λ)/360), iy = round((H·φ)/180), ties to even;
// a column index equal to W (or above) reduced by W once. ix in 0 … W-1 and
// iy in 0 … H for every dLat in [-HalfPi, HalfPi] and finite dLon (the
// wrap takes one step per turn, so keep dLon within a few turns): row H, for
// a point within half a row of the south pole, is the south pole's own row,
// the grid's margin row below the map (a row beyond H, which no latitude in
// range gives, is reduced by H once). W = H = 0,
// the empty grid, gives cell (0, 0). False, ix and iy untouched, when λ is
// below -5000: NoLongitude, or a longitude below about -90.4 radians.
bool GridCell(GeoPoint p, std::int32_t w, std::int32_t h, std::int32_t &ix, std::int32_t &iy) noexcept;

}  // namespace quillon
