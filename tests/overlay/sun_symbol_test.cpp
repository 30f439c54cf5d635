// The sun's symbol: centred on the subsolar point's place on each map, a
// disc and eight rays of fixed size, drawn again across the side edges of
// the rectangle and the plain map, never across the disc's.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "overlay/sun_symbol.h"
#include "overlay/target_overlay.h"

namespace quillon {
namespace {

constexpr double pi = std::numbers::pi;

// The centres of the symbols in overlay: the middle of each disc's outline
// (the lines of kind Sun with more than two points, the outline first).
std::vector<PixelPosition> Centres(const Overlay &overlay) {
    std::vector<PixelPosition> centres;
    for (std::size_t i = 0; i < overlay.lines.size(); ++i) {
        const OverlayLine &line = overlay.lines[i];
        EXPECT_EQ(line.kind, LineKind::Sun);
        if (line.points.size() <= 2 || i % 10 != 0) continue;  // 2 rings and 8 rays a symbol
        double x = 0, y = 0;
        for (std::size_t k = 0; k + 1 < line.points.size(); ++k) {
            x += line.points[k].x;
            y += line.points[k].y;
        }
        const double n = double(line.points.size() - 1);
        centres.push_back({x / n, y / n});
    }
    return centres;
}

TEST(SunSymbol, ADiscAndEightRaysAroundThePoint) {
    Overlay overlay;
    overlay.width = 400;
    overlay.height = 200;
    AddSunSymbol({100.5, 50.5}, true, overlay);
    ASSERT_EQ(overlay.lines.size(), 10u);
    const std::vector<PixelPosition> centres = Centres(overlay);
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_NEAR(centres[0].x, 100.5, 1e-12);
    EXPECT_NEAR(centres[0].y, 50.5, 1e-12);
    for (std::size_t i = 2; i < overlay.lines.size(); ++i) {
        const OverlayLine &ray = overlay.lines[i];
        ASSERT_EQ(ray.points.size(), 2u);
        EXPECT_NEAR(std::hypot(ray.points[0].x - 100.5, ray.points[0].y - 50.5), SunRayInner, 1e-12);
        EXPECT_NEAR(std::hypot(ray.points[1].x - 100.5, ray.points[1].y - 50.5), SunRayOuter, 1e-12);
    }
    // The first ray points straight up.
    EXPECT_NEAR(overlay.lines[2].points[1].x, 100.5, 1e-12);
    EXPECT_NEAR(overlay.lines[2].points[1].y, 50.5 - SunRayOuter, 1e-12);
}

TEST(SunSymbol, DrawnAgainAcrossTheSideEdgesOnly) {
    struct Case {
        double x;
        bool wrap;
        std::vector<double> centres;
    };
    const Case cases[] = {
        {3.5, true, {3.5, 403.5}}, {396.5, true, {396.5, -3.5}},
        {200.5, true, {200.5}},    {9.5, true, {9.5, 409.5}},  // the rays end at the edge, their halo beyond
        {11.5, true, {11.5}},      {3.5, false, {3.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        Overlay overlay;
        overlay.width = 400;
        overlay.height = 200;
        AddSunSymbol({c.x, 100.5}, c.wrap, overlay);
        const std::vector<PixelPosition> centres = Centres(overlay);
        ASSERT_EQ(centres.size(), c.centres.size());
        for (std::size_t i = 0; i < centres.size(); ++i) EXPECT_NEAR(centres[i].x, c.centres[i], 1e-9);
    }
}

// On each map the symbol lies where that map draws the subsolar point.
TEST(SunSymbol, AtTheSubsolarPointOnEveryMap) {
    const SubsolarPoint sun{-23.4, 120.3};
    const GeoPoint p{-sun.latDeg * pi / 180, sun.lonDeg * pi / 180};
    const RotatedView view{-51.5 * pi / 180, -0.13 * pi / 180, 0.5};
    Overlay rotated;
    rotated.width = 500;
    rotated.height = 250;
    AddSunToRotated(view, sun, rotated);
    const PixelPosition onRotated = PicturePosition(view, p, 500, 250);
    ASSERT_FALSE(Centres(rotated).empty());
    EXPECT_NEAR(Centres(rotated)[0].x, onRotated.x, 1e-9);
    EXPECT_NEAR(Centres(rotated)[0].y, onRotated.y, 1e-9);

    const RoundView round{-51.5 * pi / 180, -0.13 * pi / 180, 0};
    Overlay disc;
    disc.width = disc.height = 301;
    AddSunToRound(round, sun, disc);
    const PixelPosition onDisc = round.Position(p, 301);
    ASSERT_EQ(Centres(disc).size(), 1u);
    EXPECT_NEAR(Centres(disc)[0].x, onDisc.x, 1e-9);
    EXPECT_NEAR(Centres(disc)[0].y, onDisc.y, 1e-9);

    Overlay plain;
    plain.width = 500;
    plain.height = 250;
    AddSunToPlain(sun, plain);
    const PixelPosition onPlain = PlainPosition({sun.latDeg, sun.lonDeg}, 500, 250);
    ASSERT_EQ(Centres(plain).size(), 1u);
    EXPECT_NEAR(Centres(plain)[0].x, onPlain.x, 1e-9);
    EXPECT_NEAR(Centres(plain)[0].y, onPlain.y, 1e-9);
    // On the plain map: longitude 120.3° E, latitude 23.4° S.
    EXPECT_NEAR(onPlain.x, (120.3 + 180) * 500 / 360 + 0.5, 1e-9);
    EXPECT_NEAR(onPlain.y, (90 + 23.4) * 250 / 180 + 0.5, 1e-9);
}

}  // namespace
}  // namespace quillon
