// The renderer's documented behaviour, checked on grids whose cells name
// their own place, and its progress reports.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_map.h"
#include "render/render_threads.h"
#include "render_test_support.h"

namespace quillon {
namespace {

using test::CodedGrid;
using test::CodedPixel;
using test::EmptyGrid;
using test::Image;
using test::SameImage;
using test::Untouched;

// Renders with RenderMap; the top point in degrees (screen latitude).
Image Render(const WorldGrid &grid, double latDeg, double lonDeg, double offset, std::int32_t sw,
             std::int32_t sh) {
    Image image(sw, sh);
    RenderMap(grid, {DegToRad(latDeg), DegToRad(lonDeg), offset}, image.Target());
    return image;
}

// The owner raises its top point with RaiseTopLatitude; the renderer draws
// for the raised point whatever it is given.
TEST(RenderMap, RaisesTheTopPointToTheLimit) {
    const WorldGrid grid = CodedGrid(360, 180);
    Image atPole(64, 32), atLimit(64, 32);
    const double lat = RaiseTopLatitude(DegToRad(-90));
    EXPECT_EQ(lat, DegToRad(-88));
    EXPECT_EQ(lat, TopLatitudeLimit());
    RenderMap(grid, {DegToRad(-90), 0.5, 0}, atPole.Target());
    EXPECT_EQ(RaiseTopLatitude(DegToRad(-88)), DegToRad(-88));
    RenderMap(grid, {DegToRad(-88), 0.5, 0}, atLimit.Target());
    EXPECT_TRUE(SameImage(atLimit, atPole));

    for (const double keep : {DegToRad(-87.9), DegToRad(90), DegToRad(120)}) {
        EXPECT_EQ(RaiseTopLatitude(keep), keep);
    }
}

// 1° cells: the cell of screen latitude L and longitude M (away from cell
// edges) is column M + 180, row L + 90.
TEST(RenderMap, RowZeroShowsTheCellUnderTheTopPoint) {
    const WorldGrid grid = CodedGrid(360, 180);
    for (const double offset : {0.0, Pi, 1.0}) {
        const Image image = Render(grid, -40.3, 20.2, offset, 37, 11);
        for (std::int32_t x = 0; x < image.width; ++x) {
            EXPECT_EQ(image.At(x, 0), CodedPixel(200, 50)) << "column " << x;
        }
    }
}

// Top point 20° S, 30° E on 1° cells, one row per degree of distance. The
// middle column (direction 0) runs north along 30° E, over the north pole
// and south again along 150° W; column 0 (direction -Pi) runs south along
// 30° E, over the south pole and north along 150° W.
TEST(RenderMap, MiddleColumnRunsNorthAndColumnZeroSouth) {
    const WorldGrid grid = CodedGrid(360, 180);
    const Image image = Render(grid, 20, 30, 0, 360, 180);
    const std::int32_t middle = 180;
    for (std::int32_t y = 0; y < 180; ++y) {
        SCOPED_TRACE(::testing::Message() << "row " << y);
        // Away from the poles, where the direction folds.
        if (y <= 105) {
            EXPECT_EQ(image.At(middle, y), CodedPixel(210, 110 - y));
        } else if (y >= 115) {
            EXPECT_EQ(image.At(middle, y), CodedPixel(30, y - 110));
        }
        if (y <= 65) {
            EXPECT_EQ(image.At(0, y), CodedPixel(210, 110 + y));
        } else if (y >= 75) {
            EXPECT_EQ(image.At(0, y), CodedPixel(30, 250 - y));
        }
    }
}

// With the start-up heading Pi as offset, the middle column has direction Pi,
// taken to -Pi: it is column 0 of the render without offset.
TEST(RenderMap, OffsetPiTurnsTheMiddleColumnSouth) {
    const WorldGrid grid = CodedGrid(2160, 1080);
    const Image plain = Render(grid, -51.5, 0, 0, 200, 100);
    const Image turned = Render(grid, -51.5, 0, Pi, 200, 100);
    for (std::int32_t y = 0; y < 100; ++y) {
        EXPECT_EQ(turned.At(100, y), plain.At(0, y)) << "row " << y;
    }
}

TEST(RenderMap, LongitudesOfPlusAndMinus180LandInColumnZero) {
    const WorldGrid grid = CodedGrid(360, 180);
    for (const double lon : {Pi, -Pi}) {
        std::uint32_t cell = 0;
        ASSERT_TRUE(SourceCell(grid, GeoPoint{0.1, lon}, cell));
        EXPECT_EQ(cell & 0xFFF000u, test::CodedCell(0, 0) & 0xFFF000u) << "longitude " << lon;
    }
    for (const double lonDeg : {180.0, -180.0}) {
        const Image image = Render(grid, 10.3, lonDeg, 0, 16, 4);
        EXPECT_EQ(image.At(5, 0), CodedPixel(0, 100)) << "longitude " << lonDeg;
    }
}

// Searches the doubles next to guess for one that f maps exactly onto target.
template <class F>
double ExactPreimage(double guess, double target, F f) {
    double lo = guess, hi = guess;
    for (int i = 0; i < 1000; ++i) {
        if (f(lo) == target) return lo;
        if (f(hi) == target) return hi;
        lo = std::nextafter(lo, -INFINITY);
        hi = std::nextafter(hi, INFINITY);
    }
    ADD_FAILURE() << "no input gives exactly " << target;
    return guess;
}

TEST(RenderMap, SourceCellsOnATieTakeTheEvenIndex) {
    // 8 columns of 45° and 4 rows of 45°: degrees 22.5, 67.5 and 112.5 fall
    // exactly halfway between two cells.
    const WorldGrid grid = CodedGrid(8, 4);
    const auto lambda = [](double lon) { return (lon * 180) / Pi + 180; };
    const auto phi = [](double lat) { return (lat * 90) / HalfPi + 90; };
    struct Case {
        double degrees;
        std::int32_t even;  // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
    };
    for (const Case c : {Case{22.5, 0}, Case{67.5, 2}, Case{112.5, 2}}) {
        const double lon = ExactPreimage((c.degrees - 180) * Pi / 180, c.degrees, lambda);
        const double lat = ExactPreimage((c.degrees - 90) * HalfPi / 90, c.degrees, phi);
        std::uint32_t cell = 0;
        ASSERT_TRUE(SourceCell(grid, GeoPoint{lat, lon}, cell));
        EXPECT_EQ(PixelOf(cell), CodedPixel(c.even, c.even)) << c.degrees;
    }
}

// Row H of the nearest-row rounding is the south pole; it is taken back to
// row 0, the north pole's row.
// A point within half a row of the south pole is the south pole's: it shows
// the pole's own row, the margin row H below the map (which repeats the last
// row), never the north pole's row 0.
TEST(RenderMap, PointsNearTheSouthPoleTakeItsOwnRow) {
    const WorldGrid grid = CodedGrid(360, 180);
    std::uint32_t cell = 0;
    ASSERT_TRUE(SourceCell(grid, GeoPoint{DegToRad(89.6), 0.5}, cell));  // within half a row
    EXPECT_EQ(PixelOf(cell), CodedPixel(209, 180));
    ASSERT_TRUE(SourceCell(grid, GeoPoint{DegToRad(89.4), 0.5}, cell));
    EXPECT_EQ(PixelOf(cell), CodedPixel(209, 179));

    // A top point on the south pole shows it in row 0 of every column.
    const Image image = Render(grid, 90, 45.2, 0, 24, 12);
    for (std::int32_t x = 0; x < image.width; ++x) {
        EXPECT_EQ(image.At(x, 0), CodedPixel(225, 180)) << "column " << x;
    }
}

TEST(RenderMap, EmptyGridDrawsBlack) {
    const Image image = Render(EmptyGrid(), -51.5, 0, Pi, 40, 20);
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) ASSERT_EQ(image.At(x, y), PixelOf(0));
    }
}

// Longitudes below -5000° east of 180° west have no cell (only NoLongitude is
// meant to get there, but a top longitude beyond -90.4 radians does too).
// Such a pixel repeats the pixel above it, and is black in row 0.
TEST(RenderMap, PixelWithoutACellRepeatsThePixelAbove) {
    const WorldGrid grid = CodedGrid(360, 180);
    const double lat = DegToRad(-30);
    const double lon = -89.0;  // radians: the far side of some rows has no cell
    Image image(120, 60);
    const RotatedView view{lat, lon, 0.3};
    RenderMap(grid, view, image.Target());
    int without = 0;
    for (std::int32_t x = 0; x < image.width; ++x) {
        for (std::int32_t y = 0; y < image.height; ++y) {
            const GeoPoint p = view.SourcePoint(x, y, image.width, image.height);
            std::uint32_t cell = 0;
            if (SourceCell(grid, p, cell)) continue;
            ++without;
            ASSERT_GT(y, 0);
            EXPECT_EQ(image.At(x, y), image.At(x, y - 1)) << "pixel " << x << ", " << y;
        }
    }
    EXPECT_GT(without, 100);

    // Further west no pixel has a cell: all black.
    const Image black = Render(grid, -30, -100 * 180 / Pi, 0.3, 50, 20);
    for (std::int32_t y = 0; y < black.height; ++y) {
        for (std::int32_t x = 0; x < black.width; ++x) ASSERT_EQ(black.At(x, y), PixelOf(0));
    }
}

TEST(RenderMap, EmptyTargetsDrawNothing) {
    const WorldGrid grid = CodedGrid(36, 18);
    int calls = 0;
    const RenderProgress count = [&](std::int32_t) { ++calls; };
    Image none(0, 5);
    RenderMap(grid, {0, 0, 0}, none.Target(), count);
    EXPECT_EQ(calls, 0);

    // No rows: every column is complete at once.
    Image flat(10, 0);
    std::int32_t last = -1;
    RenderMap(grid, {0, 0, 0}, flat.Target(), [&](std::int32_t x) { last = x; });
    EXPECT_EQ(last, 9);
}

// Progress: on the calling thread, increasing, ending with SW - 1, and
// columns 0 … x really drawn when x is reported.
void CheckProgress(std::int32_t sw, std::int32_t sh, int threads) {
    SCOPED_TRACE(::testing::Message() << sw << "x" << sh << ", threads " << threads);
    const WorldGrid grid = CodedGrid(360, 180);
    Image image(sw, sh);
    std::vector<std::int32_t> calls;
    const auto caller = std::this_thread::get_id();
    const RenderProgress progress = [&](std::int32_t x) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        for (std::int32_t y = 0; y < sh; ++y) {
            for (std::int32_t c = 0; c <= x; ++c) {
                if (image.At(c, y) == Untouched) {
                    ADD_FAILURE() << "column " << c << " reported before it was drawn";
                    return;
                }
            }
        }
        calls.push_back(x);
    };
    RenderMapThreads(grid, {DegToRad(-20), 0.2, Pi}, image.Target(), progress, threads);
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
    EXPECT_EQ(std::adjacent_find(calls.begin(), calls.end()), calls.end()) << "a repeated call";
    EXPECT_GE(calls.front(), 0);
    EXPECT_EQ(calls.back(), sw - 1);
    // On one thread a call follows every chunk of at most 16 columns; with
    // more, how often the completed prefix grows depends on the scheduler.
    if (threads == 1) {
        EXPECT_GE(calls.size(), static_cast<std::size_t>(std::min(sw, 64)));
    }
}

TEST(RenderMap, ProgressIncreasesToTheLastColumn) {
    CheckProgress(1, 1, 1);
    CheckProgress(7, 5, 1);
    CheckProgress(500, 250, 0);  // RenderMap's own choice
    CheckProgress(500, 250, 1);
    CheckProgress(300, 20, 2);
    CheckProgress(1001, 10, 3);
    CheckProgress(5, 3, 4);  // more threads than columns
}

TEST(RenderMap, ProgressMayThrowWhileWorkersRun) {
    const WorldGrid grid = CodedGrid(360, 180);
    Image image(400, 200);
    const RenderProgress stop = [](std::int32_t) { throw std::runtime_error("stop"); };
    EXPECT_THROW(RenderMapThreads(grid, {0, 0, 0}, image.Target(), stop, 2), std::runtime_error);
}

}  // namespace
}  // namespace quillon
