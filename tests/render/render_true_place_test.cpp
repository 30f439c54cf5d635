// Every pixel shows its own place, checked against the readout's independent
// inverse (the point at the pixel's distance and direction, worked out in the
// top point's frame): on a grid whose cells name themselves, the cell a pixel
// shows must be the one nearest the pixel's true point. Near the poles the
// two candidates of the inverse rotation lie closer together than its
// tolerance, which is where a mirror image would show.

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "overlay/readout.h"
#include "render/render_map.h"
#include "render/render_round.h"
#include "render_test_support.h"

namespace quillon {
namespace {

using test::CodedGrid;
using test::Image;
using test::SameImage;

constexpr std::int32_t GridW = 360, GridH = 180;
// The cell (x, y) that a pixel drawn from a CodedGrid shows.
struct Cell {
    std::int32_t x, y;
};
Cell CellOf(std::uint32_t pixel) {
    const std::uint32_t v = pixel & 0xFFFFFFu;
    return {static_cast<std::int32_t>(v >> 12) - 3, static_cast<std::int32_t>(v & 0xFFFu) - 3};
}

// Angle between cell c's point (column x: longitude x·360/W - 180; row y:
// latitude 90 - y·180/H, row H the south pole) and the point (lat, lon),
// degrees.
double DegreesApart(Cell c, double latDeg, double lonDeg) {
    const double lat1 = (90 - c.y * 180.0 / GridH) * Degree;
    const double lon1 = (c.x * 360.0 / GridW - 180) * Degree;
    const double lat2 = latDeg * Degree, lon2 = lonDeg * Degree;
    const double h = std::pow(std::sin((lat2 - lat1) / 2), 2) +
                     std::cos(lat1) * std::cos(lat2) * std::pow(std::sin((lon2 - lon1) / 2), 2);
    return 2 * std::asin(std::sqrt(std::min(h, 1.0))) / Degree;
}

// Top points, geographic degrees, within 2° of both poles and on them.
struct Top {
    double latDeg, lonDeg;
};
const Top NearPoles[] = {
    {90, 0},     {90, -100},    {89.99, -100}, {89.5, 37},     {88.5, -100},  {88, 10},    {-88, -100},
    {-88.5, 60}, {-89.5, -100}, {-89.9, -100}, {-89.99, -100}, {-89.9999, 5}, {-90, -100}, {-90, 0},
};

std::string Describe(const char *shape, Top t, std::int32_t x, std::int32_t y, Cell c) {
    std::ostringstream out;
    out << shape << " of (" << t.latDeg << ", " << t.lonDeg << "), pixel (" << x << ", " << y
        << ") shows cell (" << c.x << ", " << c.y << ")";
    return out.str();
}

// One grid cell at most: the nearest cell's point lies within 0.71 cells.
constexpr double OneCell = 180.0 / GridH;

TEST(TruePlace, RectangleNearThePoles) {
    const WorldGrid grid = CodedGrid(GridW, GridH);
    constexpr std::int32_t sw = 240, sh = 120;
    for (const Top &t : NearPoles) {
        const RotatedView view{RaiseTopLatitude(DegToRad(-t.latDeg)), DegToRad(t.lonDeg), 0.3};
        Image fast(sw, sh), reference(sw, sh);
        RenderMap(grid, view, fast.Target());
        RenderMapReference(grid, view, reference.Target());
        ASSERT_TRUE(SameImage(reference, fast)) << t.latDeg << ", " << t.lonDeg;
        int wrong = 0;
        for (std::int32_t y = 0; y < sh; ++y) {
            for (std::int32_t x = 0; x < sw; ++x) {
                const Cell c = CellOf(fast.At(x, y));
                const PixelReading r = ReadPixel(view, x, y, sw, sh);
                if (DegreesApart(c, r.lat, r.lon) > OneCell && wrong++ < 3) {
                    ADD_FAILURE() << Describe("rectangle", t, x, y, c) << ", its point is (" << r.lat << ", "
                                  << r.lon << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << t.latDeg << ", " << t.lonDeg;
    }
}

TEST(TruePlace, RoundMapNearThePolesAtTheTopPointGiven) {
    const WorldGrid grid = CodedGrid(GridW, GridH);
    constexpr std::int32_t n = 121;
    for (const Top &t : NearPoles) {
        const RoundView view{DegToRad(-t.latDeg), DegToRad(t.lonDeg), 0.7};
        Image fast(n, n), reference(n, n);
        RenderRound(grid, view, fast.Target(), 0);
        RenderRoundReference(grid, view, reference.Target(), 0);
        ASSERT_TRUE(SameImage(reference, fast)) << t.latDeg << ", " << t.lonDeg;
        int wrong = 0;
        for (std::int32_t y = 0; y < n; ++y) {
            for (std::int32_t x = 0; x < n; ++x) {
                const std::optional<PixelReading> r = ReadRoundPixel(view, x, y, n);
                if (!r) continue;
                const Cell c = CellOf(fast.At(x, y));
                if (DegreesApart(c, r->lat, r->lon) > OneCell && wrong++ < 3) {
                    ADD_FAILURE() << Describe("disc", t, x, y, c) << ", its point is (" << r->lat << ", "
                                  << r->lon << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << t.latDeg << ", " << t.lonDeg;
    }
}

// A point on a pole reads the pole's own row: the south pole the margin row
// H below the map (which repeats the last row), the north pole row 0.
TEST(TruePlace, APoleShowsItsOwnRow) {
    const WorldGrid grid = CodedGrid(GridW, GridH);
    {
        const RotatedView south{DegToRad(90), 0, 0};
        Image map(64, 32);
        RenderMap(grid, south, map.Target());
        for (std::int32_t x = 0; x < 64; ++x) EXPECT_EQ(CellOf(map.At(x, 0)).y, GridH) << x;
    }
    for (const double lat : {90.0, -90.0}) {
        const RoundView view{DegToRad(-lat), 0, 0};
        Image disc(41, 41);
        RenderRound(grid, view, disc.Target(), 0);
        EXPECT_EQ(CellOf(disc.At(20, 20)).y, lat > 0 ? 0 : GridH) << lat;
    }
}

}  // namespace
}  // namespace quillon
