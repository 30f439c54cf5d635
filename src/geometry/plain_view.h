#pragma once

// The plain map: the whole globe in plate carrée layout on a picture of
// W × H pixels (500 × 250 in the main window and in the tools' thumbnail),
// longitude -180° … 180° across, screen latitude -90° (north pole) … 90° (south
// pole) down.
//
// Pixel column x stands for longitude x·360/W - 180 and pixel row y for screen
// latitude y·180/H - 90: the left and top edges of the pixel, not its centre.
// Picture coordinates are pixels, origin top left, x to the right, y down.
// Angles are degrees here unless a name says radians.
//
// Every formula is written once, in the order and grouping the program has
// always used; the windows, DrawThumbnail and the tools call these, so their
// results agree to the bit. Exact-path code is out of line (plain_view.cpp).

#include <cstdint>

namespace quillon {

// The size of the main window's plain map and of the tools' thumbnail.
inline constexpr std::int32_t PlainMapWidth = 500;
inline constexpr std::int32_t PlainMapHeight = 250;

// A point of a picture in single precision, as the windows draw it.
struct PicturePoint {
    float x;
    float y;
};

class PlainView {
public:
    // A plain map of width × height pixels, both >= 1.
    constexpr PlainView(std::int32_t width, std::int32_t height) noexcept
        : m_width(width), m_height(height) {}

    constexpr std::int32_t Width() const noexcept { return m_width; }
    constexpr std::int32_t Height() const noexcept { return m_height; }

    // Screen latitude, degrees, of the top edge of row y: (y·180)/H - 90.
    // y in [0, H] gives [-90, 90]; y is not limited.
    double Latitude(double y) const noexcept;

    // Longitude, degrees, of the left edge of column x: (x·360)/W - 180.
    // x in [0, W] gives [-180, 180]; x is not limited.
    double Longitude(double x) const noexcept;

    // The antipode of the point under pixel (x, y), 0 <= x, 0 <= y <= H:
    // screen latitude ((H - y)·180)/H - 90, the negated Latitude(y) (within
    // rounding), and the longitude of column (round(W/2 + x) mod W), rounded
    // ties to even, as (m·360, an int32 product)/W - 180, in [-180, 180).
    // So the antipode of column W/2 is -180, never +180.
    double AntipodeLatitude(double y) const noexcept;
    double AntipodeLongitude(double x) const noexcept;

    // Where the top point (screen latitude and longitude, radians) sits on
    // the picture: x = W·lon/TwoPi + W/2, y = H·lat/Pi + H/2, each rounded to
    // single precision. Longitudes beyond ±Pi fall off the picture (no wrap).
    PicturePoint Marker(double latRadians, double lonRadians) const noexcept;

    // The sideways scroll, in pixels, of a strip of width W showing the
    // rotated map turned by heading (radians, counter-clockwise from straight
    // up): the heading in whole degrees, w = round(heading·180/Pi + 720), made
    // 0 … 359 by m = w mod 360, then round((W·m)/360), ties to even; 0 … W - 1
    // for every heading in (-720°, ∞). (W·m is an int32 product.)
    std::int32_t StripScroll(double heading) const noexcept;

    // The grid column and row that pixel column x and row y of a thumbnail of
    // this size show, for a grid of gridWidth × gridHeight cells:
    // round((gridWidth·x)/W) and round((gridHeight·y)/H), ties to even, the
    // products as int32 (CheckThumbnail keeps them in range). x in [0, W)
    // gives 0 … gridWidth; the margin column gridWidth is reached only by
    // grids of at most W/2 columns (the same for rows).
    std::int32_t GridColumn(std::int32_t gridWidth, std::int32_t x) const noexcept;
    std::int32_t GridRow(std::int32_t gridHeight, std::int32_t y) const noexcept;

private:
    std::int32_t m_width;
    std::int32_t m_height;
};

// The plain map of the main window and the tools.
inline constexpr PlainView MainPlainView{PlainMapWidth, PlainMapHeight};

}  // namespace quillon
