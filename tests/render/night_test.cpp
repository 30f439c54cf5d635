// Day and night: the twilight bands, the blend of a cell with the city
// lights, and the shaded grid, whose every cell depends only on the sun's
// elevation at its place.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "geometry/sun.h"
#include "render/night.h"
#include "render_test_support.h"

namespace quillon {
namespace {

using test::CodedCell;
using test::CodedGrid;

TEST(Night, BandsOfTheSunsElevation) {
    struct Case {
        double elevationDeg;
        Twilight band;
    };
    const Case cases[] = {
        {90, Twilight::Day},
        {0, Twilight::Day},
        {-1e-9, Twilight::Civil},
        {-6, Twilight::Civil},
        {-6.0001, Twilight::Nautical},
        {-12, Twilight::Nautical},
        {-12.0001, Twilight::Astronomical},
        {-18, Twilight::Astronomical},
        {-18.0001, Twilight::Night},
        {-90, Twilight::Night},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TwilightOf(std::sin(c.elevationDeg * Degree)), c.band) << c.elevationDeg;
    }
    EXPECT_EQ(TwilightOf(std::numeric_limits<double>::quiet_NaN()), Twilight::Night);
}

// Red 0x40, green 0x80, blue 0xFF by day; lights red 0xFF, green 0xFF, blue 0.
TEST(Night, CellBlendsDayAndLightsByBand) {
    const ColorRef day = 0x12FF8040u;
    const ColorRef light = 0x0000FFFFu;
    struct Case {
        Twilight band;
        ColorRef expected;
    };
    const Case cases[] = {
        {Twilight::Day, day},  // untouched, top byte too
        // (64·180 + 255·64 + 128) >> 8 = 109, (128·180 + 255·64 + 128) >> 8 = 154,
        // (255·180 + 0 + 128) >> 8 = 179
        {Twilight::Civil, 0x12B39A6Du},
        // (64·128 + 255·128 + 128) >> 8 = 160, (128 + 255)·128 → 192, 255·128 → 128
        {Twilight::Nautical, 0x1280C0A0u},
        // (64·90 + 255·192 + 128) >> 8 = 214, (128·90 + 255·192 + 128) >> 8 = 236, 255·90 → 90
        {Twilight::Astronomical, 0x125AECD6u},
        // (64·64 + 255·256 + 128) >> 8 = 271 → 255; 255, 255·64 → 64
        {Twilight::Night, 0x1240FFFFu},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShadeCell(day, light, c.band), c.expected) << static_cast<int>(c.band);
    }
}

WorldGrid UniformGrid(std::int32_t w, std::int32_t h, ColorRef colour) {
    WorldGrid grid;
    grid.lMapWidth = w;
    grid.lMapHeight = h;
    grid.cells.assign(static_cast<std::size_t>(w + 4) * static_cast<std::size_t>(h + 4), colour);
    return grid;
}

// On a uniform map under uniform lights, a cell's colour is a function of the
// sun's elevation at its place alone: sorted by elevation, the colours fall
// into the five bands in order, each band one colour, whatever the cell's
// place.
TEST(Night, ShadingDependsOnlyOnTheSunsElevation) {
    const ColorRef dayColour = 0x00A0C0E0u;
    const ColorRef lightColour = 0x0040E0FFu;
    const WorldGrid day = UniformGrid(90, 45, dayColour);
    const WorldGrid lights = UniformGrid(36, 18, lightColour);
    for (const SubsolarPoint sun : {SubsolarPoint{0, 0}, SubsolarPoint{23.44, -120.5},
                                    SubsolarPoint{-17.2, 179.9}, SubsolarPoint{5, -180}}) {
        const WorldGrid shaded = ShadeGrid(day, lights, sun);
        std::map<Twilight, ColorRef> colourOf;
        std::vector<std::pair<double, ColorRef>> byElevation;
        for (std::int32_t j = -2; j < day.lMapHeight + 2; ++j) {
            for (std::int32_t i = -2; i < day.lMapWidth + 2; ++i) {
                const double lat = -((j * 180.0) / day.lMapHeight - 90);
                const double lon = (i * 360.0) / day.lMapWidth - 180;
                const double s = SinSunElevation(sun, lat, lon);
                const ColorRef c = shaded.lMap(i, j);
                // Away from the band edges (rounding of the elevation).
                const double e = std::asin(std::clamp(s, -1.0, 1.0)) / Degree;
                bool nearEdge = false;
                for (const double edge : {0.0, -6.0, -12.0, -18.0}) {
                    nearEdge = nearEdge || std::fabs(e - edge) < 1e-9;
                }
                if (nearEdge) continue;
                const auto [it, fresh] = colourOf.emplace(TwilightOf(s), c);
                EXPECT_EQ(it->second, c) << "cell " << i << ", " << j;
                byElevation.emplace_back(s, c);
            }
        }
        ASSERT_EQ(colourOf.size(), 5u);
        EXPECT_EQ(colourOf[Twilight::Day], dayColour);
        EXPECT_EQ(colourOf[Twilight::Night], ShadeCell(dayColour, lightColour, Twilight::Night));
        std::sort(byElevation.begin(), byElevation.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        int changes = 0;
        for (std::size_t k = 1; k < byElevation.size(); ++k) {
            changes += byElevation[k].second != byElevation[k - 1].second;
        }
        EXPECT_EQ(changes, 4);
    }
}

// Day cells keep their colour; a night cell takes the lights of the nearest
// lights cell, whatever the two grids' sizes.
TEST(Night, DaySideUnchangedAndLightsFromTheNearestCell) {
    const WorldGrid day = CodedGrid(16, 8);
    const WorldGrid lights = CodedGrid(8, 4);
    const SubsolarPoint sun{0, 0};
    const WorldGrid shaded = ShadeGrid(day, lights, sun);
    ASSERT_EQ(shaded.lMapWidth, 16);
    ASSERT_EQ(shaded.lMapHeight, 8);
    // Column 8 is 0° E, row 4 the equator: the subsolar cell, day.
    EXPECT_EQ(shaded.lMap(8, 4), day.lMap(8, 4));
    // Column 0 is 180° W on the equator, the antisolar cell: night, lit by the
    // lights cell at 180° W on the equator, (0, 2).
    EXPECT_EQ(shaded.lMap(0, 4), ShadeCell(CodedCell(0, 4), CodedCell(0, 2), Twilight::Night));
    // Column 2, 135° W, row 2, 45° N: cos e = cos 45°·cos 135° = -1/2, e = -30°.
    EXPECT_EQ(shaded.lMap(2, 2), ShadeCell(CodedCell(2, 2), CodedCell(1, 1), Twilight::Night));
    // Column 4, 90° W: the terminator, day (e = 0 exactly only in exact
    // arithmetic: either side of it is the day or civil twilight).
    const ColorRef edge = shaded.lMap(4, 4);
    EXPECT_TRUE(edge == day.lMap(4, 4) ||
                edge == ShadeCell(CodedCell(4, 4), CodedCell(2, 2), Twilight::Civil));
    // Without lights the night side is only darkened.
    const WorldGrid dark = ShadeGrid(day, WorldGrid{}, sun);
    EXPECT_EQ(dark.lMap(0, 4), ShadeCell(CodedCell(0, 4), 0, Twilight::Night));
}

TEST(Night, EmptyGridStaysEmpty) {
    WorldGrid empty;
    empty.cells.assign(16, 7);
    const WorldGrid shaded = ShadeGrid(empty, CodedGrid(4, 2), SubsolarPoint{10, 10});
    EXPECT_EQ(shaded.lMapWidth, 0);
    EXPECT_TRUE(shaded.cells == empty.cells);
}

}  // namespace
}  // namespace quillon
