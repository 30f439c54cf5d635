// RenderMap against RenderMapReference, pixel for pixel: poles, the date line,
// the -88° limit, heading offsets, tiny, odd and full sizes, empty and coded
// grids, random top points, and every thread count.

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_map.h"
#include "render/render_threads.h"
#include "render_test_support.h"

namespace quillon {
namespace {

using test::CodedGrid;
using test::EmptyGrid;
using test::Image;
using test::SameImage;

// A top point as the user gives it: screen latitude and longitude in degrees,
// and the longitude offset (the heading) in radians.
struct View {
    double latDeg;
    double lonDeg;
    double offset;
};

std::string Describe(const WorldGrid &grid, View v, std::int32_t sw, std::int32_t sh) {
    std::ostringstream out;
    out.precision(17);
    out << "grid " << grid.lMapWidth << "x" << grid.lMapHeight << ", top point (" << v.latDeg << "°, "
        << v.lonDeg << "°), offset " << v.offset << ", target " << sw << "x" << sh;
    return out.str();
}

// The reference's pixels against RenderMap's and those of the threaded entry
// with the given thread counts.
::testing::AssertionResult MatchesReference(const WorldGrid &grid, View v, std::int32_t sw, std::int32_t sh,
                                            std::vector<int> threadCounts = {1, 3}) {
    const double lat = DegToRad(v.latDeg);
    const double lon = DegToRad(v.lonDeg);
    const RotatedView view{lat, lon, v.offset};
    Image expected(sw, sh);
    RenderMapReference(grid, view, expected.Target());

    threadCounts.push_back(0);  // 0: RenderMap itself
    for (const int threads : threadCounts) {
        Image actual(sw, sh);
        if (threads == 0)
            RenderMap(grid, view, actual.Target());
        else
            RenderMapThreads(grid, view, actual.Target(), {}, threads);
        const auto same = SameImage(expected, actual);
        if (!same) {
            return ::testing::AssertionFailure()
                   << Describe(grid, v, sw, sh) << ", threads " << threads << ": " << same.message();
        }
    }
    return ::testing::AssertionSuccess();
}

const View SpecialViews[] = {
    {-90, 0, 0},          // north pole, raised to -88°
    {90, 0, 0},           // south pole, kept
    {-88, 0, 0},          // exactly the limit
    {-88, 180, 0},        // the limit on the date line
    {-89.99, 45, 0},      // just beyond the limit
    {89.99, -45, 0},      // just short of the south pole
    {0, 180, 0},          // the date line from both sides
    {0, -180, 0},         //
    {10, 179.9999, 0},    //
    {-20, -179.9999, 0},  //
    {-51.5, 0, 0},        // London
    {33.9, 151.2, 0},     // Sydney
    {45, 360, 0},         // a longitude beyond the usual range
    {0, 0, 0},            //
};

const double Offsets[] = {0, Pi, 0.6544984694978736, -2.5, 9.0};

class RenderExact : public test::AtVectorLevel {};

TEST_P(RenderExact, SmallTargetsAroundSpecialTopPoints) {
    const std::vector<WorldGrid> grids = {EmptyGrid(),          CodedGrid(0, 0),      CodedGrid(1, 1),
                                          CodedGrid(3, 2),      CodedGrid(7, 3),      CodedGrid(360, 180),
                                          CodedGrid(1001, 499), CodedGrid(2160, 1080)};
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1}, {2, 1}, {3, 2}, {7, 5}, {16, 9}, {61, 29}};
    for (const WorldGrid &grid : grids) {
        for (View v : SpecialViews) {
            for (const double offset : Offsets) {
                v.offset = offset;
                for (const auto &[sw, sh] : sizes) EXPECT_TRUE(MatchesReference(grid, v, sw, sh));
            }
        }
    }
}

TEST_P(RenderExact, PreviewAndOddSizes) {
    const WorldGrid grid = CodedGrid(2160, 1080);
    for (const View v :
         {View{-90, 0, 0}, View{90, 0, 0}, View{-51.5, 0, 0}, View{0, 180, Pi}, View{-88, -180, Pi}}) {
        EXPECT_TRUE(MatchesReference(grid, v, 500, 250, {2}));
    }
    EXPECT_TRUE(MatchesReference(CodedGrid(1001, 499), View{12.3, -45.6, 1.0}, 333, 111));
    EXPECT_TRUE(MatchesReference(CodedGrid(360, 180), View{-60, 100, 2.0}, 501, 249));
}

TEST_P(RenderExact, FullSizeExports) {
    const WorldGrid grid = CodedGrid(2160, 1080);
    EXPECT_TRUE(MatchesReference(grid, View{-51.5, 0, Pi}, 1600, 800, {2}));
    EXPECT_TRUE(MatchesReference(grid, View{90, 0, DegToRad(123.4)}, 1600, 800, {}));
    EXPECT_TRUE(MatchesReference(grid, View{-88, 180, Pi}, 1000, 500, {}));
}

TEST_P(RenderExact, RandomTopPoints) {
    const std::vector<WorldGrid> grids = {CodedGrid(1, 1), CodedGrid(7, 3), CodedGrid(360, 180),
                                          CodedGrid(999, 500), CodedGrid(2160, 1080)};
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> lat(-95, 95);  // a little beyond the south pole too
    std::uniform_real_distribution<double> lon(-720, 720);
    std::uniform_real_distribution<double> offset(-7, 7);
    std::uniform_int_distribution<std::int32_t> width(1, 90);
    std::uniform_int_distribution<std::int32_t> height(1, 45);
    std::uniform_int_distribution<std::size_t> pick(0, grids.size() - 1);
    for (int i = 0; i < 300; ++i) {
        const View v{lat(random), lon(random), offset(random)};
        const std::int32_t sw = width(random);
        const std::int32_t sh = height(random);
        EXPECT_TRUE(MatchesReference(grids[pick(random)], v, sw, sh, {2}));
    }
}

// Top points on half degrees over 1° cells with one row per degree: the
// middle column and column 0 run along a meridian through cell edges, and
// every row lies on a row edge, where only the exact rounding (ties to even)
// can tell the cell.
TEST_P(RenderExact, PointsOnCellEdges) {
    const WorldGrid grid = CodedGrid(360, 180);
    for (const View v :
         {View{0.5, 0.5, 0}, View{-44.5, 10.5, 0}, View{30.5, -179.5, Pi}, View{-0.5, 179.5, 0}}) {
        EXPECT_TRUE(MatchesReference(grid, v, 360, 180, {}));
        EXPECT_TRUE(MatchesReference(grid, v, 720, 90, {}));
    }
}

// Top longitudes far outside -180° … 180°: near and beyond the range where
// the shortcuts are used, and below -5000° east of 180° west, where the grid
// has no cell for some pixels and they repeat the pixel above.
TEST_P(RenderExact, FarLongitudes) {
    const WorldGrid grid = CodedGrid(360, 180);
    const double radiansToDegrees = 180 / Pi;
    for (const double lonRad : {63.9, 64.0, 64.1, 100.0, -63.9, -89.0, -90.41, -100.0}) {
        const View v{-30, lonRad * radiansToDegrees, 0.3};
        EXPECT_TRUE(MatchesReference(grid, v, 64, 32));
        EXPECT_TRUE(MatchesReference(grid, v, 200, 100, {2}));
    }
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// BandRenderer against the reference: bands of every height from one row to
// more than the map, each drawn into a target of its own (with spare columns
// that must stay untouched), and the NoLongitude rule carried across the
// band edges (the far longitudes, where whole runs of pixels repeat the one
// above).
TEST_P(RenderExact, BandsMatchTheWholeMap) {
    struct Case {
        test::Image::Size size;
        View view;
        std::int32_t bandRows;
        int threads;
    };
    const double radiansToDegrees = 180 / Pi;
    const Case cases[] = {
        {{61, 29}, {-51.5, 0, Pi}, 1, 1},
        {{61, 29}, {-51.5, 0, Pi}, 7, 2},
        {{61, 29}, {33.9, 151.2, 0.3}, 29, 1},
        {{61, 29}, {33.9, 151.2, 0.3}, 100, 0},
        {{200, 100}, {-30, -100.0 * radiansToDegrees, 0.3}, 3, 2},
        // Columns 100 … 199 are drawn down to a row between 3 and 63, then
        // repeat the last drawn pixel: band edges at rows 3, 4, 6, 9, …
        {{200, 100}, {-30, -90.3 * radiansToDegrees, 0.3}, 3, 2},
        {{200, 100}, {-30, -90.3 * radiansToDegrees, 0.3}, 4, 1},
        {{200, 100}, {-30, -90.41 * radiansToDegrees, 0.3}, 16, 0},
        {{200, 100}, {-30, 100.0 * radiansToDegrees, 0.3}, 33, 1},
        {{500, 250}, {-88, 180, Pi}, 64, 0},
    };
    const WorldGrid grid = CodedGrid(360, 180);
    for (const Case &c : cases) {
        const auto [sw, sh] = c.size;
        const RotatedView view{DegToRad(c.view.latDeg), DegToRad(c.view.lonDeg), c.view.offset};
        Image expected(sw, sh);
        RenderMapReference(grid, view, expected.Target());

        BandRenderer bands(grid, view, sw, sh);
        Image actual(sw, sh);
        while (bands.NextRow() < sh) {
            const std::int32_t first = bands.NextRow();
            Image band(sw, c.bandRows, 5);
            bands.RenderNext(band.Target(), c.threads);
            ASSERT_GT(bands.NextRow(), first);
            for (std::int32_t y = 0; y < bands.NextRow() - first; ++y) {
                for (std::int32_t x = 0; x < band.stride; ++x) {
                    const std::uint32_t pixel = band.pixels[y * band.stride + x];
                    if (x < sw)
                        actual.pixels[(first + y) * actual.stride + x] = pixel;
                    else
                        ASSERT_EQ(pixel, test::Untouched) << "spare column " << x;
                }
            }
        }
        EXPECT_EQ(bands.NextRow(), sh);
        EXPECT_TRUE(SameImage(expected, actual))
            << Describe(grid, c.view, sw, sh) << ", bands of " << c.bandRows << " rows";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderExact, test::VectorLevels, test::VectorLevelName);

}  // namespace
}  // namespace quillon
