// The round map: the reference against hand-checkable pixels and against the
// rotated map it samples, and RenderRound against the reference pixel for
// pixel over top points, headings, sizes, grids and thread counts.

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_map.h"
#include "render/render_round.h"
#include "render/render_shortcut.h"
#include "render_test_support.h"

namespace quillon {
namespace {

using test::CodedGrid;
using test::CodedPixel;
using test::EmptyGrid;
using test::Image;
using test::SameImage;
using test::Untouched;

constexpr std::uint32_t Background = 0x00000000u;  // transparent
constexpr std::uint32_t Grey = 0xFF808080u;

RoundView ViewOf(double latDeg, double lonDeg, double heading) {
    return RoundView{DegToRad(latDeg), DegToRad(lonDeg), heading};
}

// Every disc pixel (ring < 2N) is the rotated map's pixel (step, ring) of an
// 8N × 2N render with the heading as offset; every other pixel is background.
// (North of 88° N the rectangle is drawn from 88° N and the disc is not: see
// render_true_place_test for the disc there.)
TEST(RoundReference, SamplesTheRotatedMap) {
    const WorldGrid grid = CodedGrid(72, 36);
    for (const RoundView view :
         {ViewOf(-51.5, 0, 0), ViewOf(20, -100, Pi), ViewOf(-88, 0, 1), ViewOf(89, 170, -2.5)}) {
        for (const std::int32_t n : {1, 2, 7, 16, 33}) {
            SCOPED_TRACE(::testing::Message() << "N " << n << ", heading " << view.heading);
            Image disc(n, n);
            RenderRoundReference(grid, view, disc.Target(), Background);
            Image rect(8 * n, 2 * n);
            RenderMapReference(grid, view.Rotated(), rect.Target());
            for (std::int32_t y = 0; y < n; ++y) {
                for (std::int32_t x = 0; x < n; ++x) {
                    RoundPixel p{};
                    if (!RoundView::PixelOf(x, y, n, p)) {
                        ASSERT_EQ(disc.At(x, y), Background) << x << ", " << y;
                    } else if (p.ring < 2 * n) {
                        ASSERT_EQ(disc.At(x, y), rect.At(p.step, p.ring)) << x << ", " << y;
                    }
                }
            }
        }
    }
}

// A 1°-cell grid, the top point on the equator at a cell centre: the centre
// pixel shows the cell under it, the pixel straight above a cell due north,
// the one to the right a cell due east, and a pixel on the rim the antipode.
TEST(RoundReference, HandCheckedCells) {
    const WorldGrid grid = CodedGrid(360, 180);
    constexpr std::int32_t n = 91;  // centre (45, 45); 45.5 pixels to the rim
    Image disc(n, n);
    // Top point at 10° N (screen latitude -10°), 20° E: grid row 80, column 200.
    RenderRoundReference(grid, ViewOf(-10, 20, 0), disc.Target(), Background);
    EXPECT_EQ(disc.At(45, 45), CodedPixel(200, 80));
    // 10 pixels up: 10/45.5·180° = 39.56° north along the meridian: 49.56° N.
    EXPECT_EQ(disc.At(45, 35), CodedPixel(200, 40));
    // 10 pixels down: 29.56° S.
    EXPECT_EQ(disc.At(45, 55), CodedPixel(200, 120));
    // The top row's middle pixel, ring 180 of 182: 178.02° north, over the
    // pole and down the far meridian to 8.02° S, 160° W.
    EXPECT_EQ(disc.At(45, 0), CodedPixel(20, 98));
    // Corners are outside.
    EXPECT_EQ(disc.At(0, 0), Background);
    EXPECT_EQ(disc.At(90, 90), Background);
    // Padding untouched.
    EXPECT_EQ(disc.pixels[static_cast<std::size_t>(disc.stride) - 1], Untouched);
}

// A top longitude beyond -90.4 radians: no source point has a cell (below
// -5000° east of 180° W), so every disc pixel is black; a little nearer, part
// of each direction has cells and the rest repeats the nearest distance with
// one.
TEST(RoundReference, PixelsWithoutCellRepeatInwards) {
    const WorldGrid grid = CodedGrid(36, 18);
    constexpr std::int32_t n = 21;
    Image disc(n, n);
    RenderRoundReference(grid, RoundView{0.2, -100.0, 0}, disc.Target(), Grey);
    for (std::int32_t y = 0; y < n; ++y) {
        for (std::int32_t x = 0; x < n; ++x) {
            RoundPixel p{};
            EXPECT_EQ(disc.At(x, y), RoundView::PixelOf(x, y, n, p) ? PixelOf(0) : Grey);
        }
    }
    // -5180° east: 180° W of that is exactly -5000°.
    const RoundView edge{0.2, DegToRad(-5180) + 0.3, 0};
    RenderRoundReference(grid, edge, disc.Target(), Grey);
    int repeated = 0;
    for (std::int32_t y = 0; y < n; ++y) {
        for (std::int32_t x = 0; x < n; ++x) {
            RoundPixel p{};
            if (!RoundView::PixelOf(x, y, n, p)) continue;
            std::uint32_t cell = 0;
            if (SourceCell(grid, edge.SourcePoint(p, n), cell)) {
                EXPECT_EQ(disc.At(x, y), PixelOf(cell));
                continue;
            }
            ++repeated;
            std::uint32_t expected = PixelOf(0);
            for (std::int32_t ring = p.ring - 1; ring >= 0; --ring) {
                if (SourceCell(grid, edge.SourcePoint({ring, p.step}, n), cell)) {
                    expected = PixelOf(cell);
                    break;
                }
            }
            EXPECT_EQ(disc.At(x, y), expected) << x << ", " << y;
        }
    }
    EXPECT_GT(repeated, 0);
}

// ---------------------------------------------------------------------------
// RenderRound against the reference.
// ---------------------------------------------------------------------------

::testing::AssertionResult MatchesReference(const WorldGrid &grid, RoundView view, std::int32_t w,
                                            std::int32_t h, std::vector<int> threadCounts = {1, 3}) {
    Image expected(w, h);
    RenderRoundReference(grid, view, expected.Target(), Grey);
    threadCounts.push_back(0);  // RenderRound itself
    for (const int threads : threadCounts) {
        Image actual(w, h);
        if (threads == 0)
            RenderRound(grid, view, actual.Target(), Grey);
        else
            RenderRoundThreads(grid, view, actual.Target(), Grey, {}, threads);
        const auto same = SameImage(expected, actual);
        if (!same) {
            std::ostringstream out;
            out.precision(17);
            out << "grid " << grid.lMapWidth << "x" << grid.lMapHeight << ", top (" << view.topLat << ", "
                << view.topLon << "), heading " << view.heading << ", target " << w << "x" << h
                << ", threads " << threads << ": ";
            return ::testing::AssertionFailure() << out.str() << same.message();
        }
    }
    return ::testing::AssertionSuccess();
}

const RoundView SpecialViews[] = {
    ViewOf(-90, 0, 0),        // north pole, raised to -88°
    ViewOf(90, 0, 0),         // south pole
    ViewOf(-88, 180, 0),      // the limit on the date line
    ViewOf(89.99, -45, 0),    // just short of the south pole
    ViewOf(0, 180, 0),        // the date line from both sides
    ViewOf(0, -180, 0),       //
    ViewOf(10, 179.9999, 0),  //
    ViewOf(-51.5, 0, 0),      // London
    ViewOf(33.9, 151.2, 0),   // Sydney
    ViewOf(45, 360, 0),       // beyond the usual range
    ViewOf(0.5, 0.5, 0),      // on cell edges of a 1° grid
};

const double Headings[] = {0, Pi, -Pi, 0.6544984694978736, -2.5, 9.0};

class RoundExact : public test::AtVectorLevel {};

TEST_P(RoundExact, SmallDiscsAroundSpecialTopPoints) {
    const std::vector<WorldGrid> grids = {EmptyGrid(), CodedGrid(1, 1), CodedGrid(7, 3), CodedGrid(360, 180),
                                          CodedGrid(2160, 1080)};
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1},   {2, 2},   {3, 3},   {4, 4}, {5, 5},
                                                           {16, 16}, {17, 17}, {20, 13}, {9, 30}};
    for (const WorldGrid &grid : grids) {
        for (RoundView v : SpecialViews) {
            for (const double heading : Headings) {
                v.heading = heading;
                for (const auto &[w, h] : sizes) EXPECT_TRUE(MatchesReference(grid, v, w, h));
            }
        }
    }
}

TEST_P(RoundExact, LargerDiscs) {
    const WorldGrid grid = CodedGrid(2160, 1080);
    for (const RoundView v :
         {ViewOf(-51.5, 0, 0), ViewOf(-90, 0, Pi), ViewOf(12.3, -45.6, 1.0), ViewOf(0.25, 0.25, -Pi)}) {
        EXPECT_TRUE(MatchesReference(grid, v, 250, 250, {2}));
        EXPECT_TRUE(MatchesReference(grid, v, 251, 251, {}));
    }
    EXPECT_TRUE(MatchesReference(CodedGrid(360, 180), ViewOf(0.5, 10.5, 0), 360, 360, {}));
}

TEST_P(RoundExact, FullSize) {
    EXPECT_TRUE(MatchesReference(CodedGrid(2160, 1080), ViewOf(-51.5, -0.1, DegToRad(30)), 1600, 1600, {}));
}

TEST_P(RoundExact, RandomTopPoints) {
    const std::vector<WorldGrid> grids = {CodedGrid(1, 1), CodedGrid(7, 3), CodedGrid(360, 180),
                                          CodedGrid(999, 500), CodedGrid(2160, 1080)};
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> lat(-95, 95);
    std::uniform_real_distribution<double> lon(-720, 720);
    std::uniform_real_distribution<double> heading(-7, 7);
    std::uniform_int_distribution<std::int32_t> size(1, 70);
    std::uniform_int_distribution<std::size_t> pick(0, grids.size() - 1);
    for (int i = 0; i < 200; ++i) {
        const RoundView v = ViewOf(lat(random), lon(random), heading(random));
        const std::int32_t w = size(random);
        const std::int32_t h = size(random);
        EXPECT_TRUE(MatchesReference(grids[pick(random)], v, w, h, {2}));
    }
}

// Every size up to 40: the ring path's tables at their smallest, where a
// ring holds a pixel or two, the centre pixel (odd N) or four (even N), and
// the pixels on the axes (odd N) and on the diagonals are their own mirrors.
TEST_P(RoundExact, EverySmallSize) {
    const WorldGrid grid = CodedGrid(360, 180);
    for (const RoundView v : {ViewOf(-51.5, 0, 0.3), ViewOf(0.5, 0.5, Pi), ViewOf(-90, 0, -2.5)}) {
        for (std::int32_t n = 1; n <= 40; ++n) {
            EXPECT_TRUE(MatchesReference(grid, v, n, n, {2}));
            EXPECT_TRUE(MatchesReference(grid, v, n + 3, n, {}));
        }
    }
}

// Keeps RenderRound's tabled size lowered while it lives.
class TabledSizeLimit {
public:
    explicit TabledSizeLimit(std::int32_t n) : m_before(UseRoundTableLimit(n)) {}
    ~TabledSizeLimit() { UseRoundTableLimit(m_before); }
    TabledSizeLimit(const TabledSizeLimit &) = delete;
    TabledSizeLimit &operator=(const TabledSizeLimit &) = delete;

private:
    std::int32_t m_before;
};

// Discs beyond the tabled size are drawn by tiles: with the limit lowered to
// 24, sizes up to it take the ring path and larger ones the tiles, both
// exactly the reference.
TEST_P(RoundExact, TilesBeyondTheTabledSize) {
    const TabledSizeLimit limit(24);
    const WorldGrid grid = CodedGrid(360, 180);
    for (RoundView v : SpecialViews) {
        for (const double heading : {0.0, Pi, -2.5}) {
            v.heading = heading;
            for (const std::int32_t n : {1, 2, 3, 23, 24, 25, 26, 64, 65}) {
                EXPECT_TRUE(MatchesReference(grid, v, n, n, {2}));
            }
        }
    }
    const WorldGrid full = CodedGrid(2160, 1080);
    EXPECT_TRUE(MatchesReference(full, ViewOf(-51.5, 0, 0.3), 251, 251, {2}));
    EXPECT_TRUE(MatchesReference(full, ViewOf(12.3, -45.6, 1.0), 130, 97, {}));
    for (const double lonRad : {64.1, DegToRad(-5180) + 0.3, -100.0}) {
        EXPECT_TRUE(MatchesReference(grid, RoundView{-0.5, lonRad, 0.3}, 64, 64, {}));
    }
}

// Renders of different sizes at once share the table of the last size
// asked for: each keeps its own while it draws.
TEST_P(RoundExact, RendersOfTwoSizesAtOnce) {
    const WorldGrid grid = CodedGrid(360, 180);
    const RoundView view = ViewOf(20, -100, 1.0);
    std::vector<Image> expected;
    for (const std::int32_t n : {40, 41}) {
        expected.emplace_back(n, n);
        RenderRoundReference(grid, view, expected.back().Target(), Grey);
    }
    bool same[2] = {true, true};
    {
        std::vector<std::jthread> renders;
        for (std::size_t i = 0; i < 2; ++i) {
            renders.emplace_back([&, i] {
                for (int repeat = 0; repeat < 20; ++repeat) {
                    Image actual(expected[i].width, expected[i].height);
                    RenderRoundThreads(grid, view, actual.Target(), Grey, {}, 1);
                    if (!SameImage(expected[i], actual)) same[i] = false;
                }
            });
        }
    }
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

// Top longitudes where the shortcut stops (|b| > 64 radians) and where the
// grid has no cell for some or all pixels.
TEST_P(RoundExact, FarLongitudes) {
    const WorldGrid grid = CodedGrid(360, 180);
    for (const double lonRad : {63.9, 64.1, 100.0, -89.0, DegToRad(-5180) + 0.3, -100.0}) {
        EXPECT_TRUE(MatchesReference(grid, RoundView{-0.5, lonRad, 0.3}, 64, 64));
    }
}

// The picture drawn band by band, each band into a picture of its own, copied
// into place: exactly RenderRound's, whatever the band height (rows of tiles
// cut anywhere, a band beyond the square, one band for all), the shape of the
// target or the number of threads; the rows of a short last band beyond the
// picture, and every band's padding, are left alone. Progress names picture
// rows, rising, the last call each band's last row.
TEST_P(RoundExact, BandsMakeTheWholePicture) {
    const WorldGrid grid = CodedGrid(360, 180);
    struct Case {
        RoundView view;
        std::int32_t width, height;
    };
    const Case cases[] = {
        {ViewOf(-51.5, 0, 0), 130, 130},   {ViewOf(-90, 0, 0), 129, 129},
        {ViewOf(89, 170, -2.5), 200, 150}, {ViewOf(12.3, -45.6, 1.0), 97, 160},
        {ViewOf(0, 180, Pi), 65, 65},      {RoundView{-0.5, 64.1, 0.3}, 64, 64},
    };
    for (const Case &c : cases) {
        Image expected(c.width, c.height);
        RenderRound(grid, c.view, expected.Target(), Grey);
        for (const std::int32_t rows : {1, 7, 64, 100, c.height}) {
            for (const int threads : {1, 2}) {
                SCOPED_TRACE(::testing::Message()
                             << c.width << "x" << c.height << ", heading " << c.view.heading << ", bands of "
                             << rows << ", threads " << threads);
                RoundBandRenderer renderer(grid, c.view, c.width, c.height, Grey, threads);
                Image whole(c.width, c.height);
                while (renderer.NextRow() < c.height) {
                    const std::int32_t top = renderer.NextRow();
                    Image band(c.width, rows);
                    std::vector<std::int32_t> calls;
                    renderer.RenderNext(band.Target(), [&](std::int32_t y) { calls.push_back(y); });
                    const std::int32_t used = std::min(rows, c.height - top);
                    ASSERT_EQ(renderer.NextRow(), top + used);
                    ASSERT_FALSE(calls.empty());
                    EXPECT_GE(calls.front(), top);
                    EXPECT_EQ(calls.back(), top + used - 1);
                    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_LT(calls[i - 1], calls[i]);
                    const auto stride = static_cast<std::size_t>(band.stride);
                    std::copy_n(band.pixels.begin(), stride * used,
                                whole.pixels.begin() + static_cast<std::ptrdiff_t>(stride * top));
                    for (std::size_t i = stride * used; i < band.pixels.size(); ++i) {
                        ASSERT_EQ(band.pixels[i], Untouched) << "beyond the picture";
                    }
                }
                EXPECT_TRUE(SameImage(expected, whole));
            }
        }
    }
}

// Progress: rising, the last call naming the last row, on one thread and on
// several, by rings and by tiles; an exception from it ends the render and
// leaves it.
TEST(RoundRender, ProgressAndItsExceptions) {
    const WorldGrid grid = CodedGrid(72, 36);
    for (const std::int32_t tabled : {4096, 0}) {
        const TabledSizeLimit limit(tabled);
        SCOPED_TRACE(::testing::Message() << "tabled size " << tabled);
        for (const int threads : {1, 2, 4}) {
            for (const auto &[w, h] : {std::pair{300, 300}, std::pair{301, 320}, std::pair{1, 1}}) {
                Image image(w, h);
                std::vector<std::int32_t> calls;
                RenderRoundThreads(
                    grid, ViewOf(-30, 40, 0), image.Target(), Grey,
                    [&](std::int32_t y) { calls.push_back(y); }, threads);
                ASSERT_FALSE(calls.empty());
                EXPECT_EQ(calls.back(), h - 1);
                for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_LT(calls[i - 1], calls[i]);
            }
            Image image(200, 200);
            EXPECT_THROW(RenderRoundThreads(
                             grid, ViewOf(-30, 40, 0), image.Target(), Grey,
                             [](std::int32_t) { throw std::runtime_error("stop"); }, threads),
                         std::runtime_error);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RoundExact, test::VectorLevels, test::VectorLevelName);

}  // namespace
}  // namespace quillon
