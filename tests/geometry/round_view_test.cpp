// The round map's pixels: which ring and direction a pixel centre takes, the
// symmetry of the disc, its orientation under a heading, and the forward
// position against the inverse.

#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include "geometry/round_view.h"
#include "geometry/sphere.h"

namespace quillon {
namespace {

// Pixels whose ring and step are worked out by hand (M = 8N directions,
// rings 2N apart from centre to rim; see round_view.h).
TEST(RoundView, HandCheckedPixels) {
    struct Case {
        std::int32_t n, x, y;
        bool inside;
        std::int32_t ring, step;
        const char *why;
    };
    const Case cases[] = {
        {1, 0, 0, true, 0, 4, "the one pixel is the centre: north, M/2"},
        {2, 0, 0, true, 3, 10, "offsets (-1, -1)/2: round(sqrt 8) = 3, north-west"},
        {3, 1, 1, true, 0, 12, "the centre of an odd disc"},
        {3, 1, 0, true, 4, 12, "straight up, 1 pixel out: ring 4, north"},
        {3, 2, 1, true, 4, 6, "to the right: step M/4, east"},
        {3, 1, 2, true, 4, 0, "straight down: step 0, south"},
        {3, 0, 0, true, 6, 15, "the corner of a 3-pixel disc reaches the rim, north-west"},
        {4, 0, 0, false, 0, 0, "the corner of a 4-pixel disc lies outside"},
        {4, 1, 0, true, 6, 18, "(-1, -3): round(sqrt 40) = 6; atan2(1, 3) = 1.64 steps -> 2"},
        {4, 2, 1, true, 3, 12, "(1, -1): north-east, step M/2 - M/8"},
        {4, 2, 2, true, 3, 4, "(1, 1): south-east"},
        {4, 1, 2, true, 3, 28, "(-1, 1): south-west"},
        {4, 2, 0, true, 6, 14, "(1, -3), the mirror of (1, 0): 2 steps east of north"},
        {4, 4, 0, false, 0, 0, "beyond the picture"},
        {4, -1, 2, false, 0, 0, "before the picture"},
        {1600, 800, 0, true, 3198, 6399, "top row: one step east of north, ring 3198 of 3200"},
        {1600, 799, 0, true, 3198, 6401, "its mirror, one step west"},
        {1600, 0, 799, true, 3198, 9599, "left edge: one step north of west"},
        {1600, 0, 0, false, 0, 0, "the corner"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "N " << c.n << ", pixel (" << c.x << ", " << c.y << "): " << c.why);
        RoundPixel p{-1, -1};
        ASSERT_EQ(RoundView::PixelOf(c.x, c.y, c.n, p), c.inside);
        if (!c.inside) {
            EXPECT_EQ(p.ring, -1);
            continue;
        }
        EXPECT_EQ(p.ring, c.ring);
        EXPECT_EQ(p.step, c.step);
    }
}

// Steps and rings name the rotated map's own directions and distances.
TEST(RoundView, DirectionsAndDistancesAreTheRotatedMaps) {
    const RoundView view{DegToRad(-40), DegToRad(20), 0.7};
    for (const std::int32_t n : {1, 3, 4, 1600}) {
        const RotatedView rotated{view.topLat, view.topLon, view.heading};
        for (const std::int32_t step : {0, 1, 4 * n, 8 * n - 1}) {
            EXPECT_EQ(view.Direction(step, n), rotated.Direction(step, 8 * n));
        }
        for (const std::int32_t ring : {0, 1, n, 2 * n - 1}) {
            EXPECT_EQ(view.Distance(ring, n), rotated.Distance(ring, 2 * n));
        }
        EXPECT_EQ(view.Distance(2 * n, n), Pi);  // the rim is the antipode
    }
    // Heading 0: straight up is north (α = 0), to the right east.
    const RoundView north{0, 0, 0};
    EXPECT_EQ(north.Direction(4 * 10, 10), 0.0);
    EXPECT_EQ(north.Direction(2 * 10, 10), DegToRad(-90));
}

// Exact symmetry about both axes and (for the rings) both diagonals, and the
// ring as the nearest integer to 4 × the radius, over whole small discs.
TEST(RoundView, DiscIsSymmetricAndRingsFollowTheRadius) {
    for (const std::int32_t n : {1, 2, 3, 4, 7, 8, 63, 64, 101, 128}) {
        SCOPED_TRACE(::testing::Message() << "N " << n);
        const std::int32_t m = RoundView::DirectionCount(n);
        std::int32_t inside = 0, rimRing = 0;
        for (std::int32_t y = 0; y < n; ++y) {
            for (std::int32_t x = 0; x < n; ++x) {
                RoundPixel p{}, lr{}, ud{}, tr{};
                const bool in = RoundView::PixelOf(x, y, n, p);
                ASSERT_EQ(RoundView::PixelOf(n - 1 - x, y, n, lr), in);
                ASSERT_EQ(RoundView::PixelOf(x, n - 1 - y, n, ud), in);
                ASSERT_EQ(RoundView::PixelOf(y, x, n, tr), in);
                if (!in) continue;
                ++inside;
                if (p.ring == 0) continue;  // the centre: any direction is right
                rimRing = std::max(rimRing, p.ring);
                EXPECT_EQ(lr.ring, p.ring);
                EXPECT_EQ(ud.ring, p.ring);
                EXPECT_EQ(tr.ring, p.ring);
                ASSERT_GE(p.step, 0);
                ASSERT_LT(p.step, m);
                // Left-right mirrors α, up-down mirrors it about east-west.
                EXPECT_EQ((p.step + lr.step) % m, 0) << x << ", " << y;
                EXPECT_EQ((p.step + ud.step) % m, m / 2) << x << ", " << y;
                // The ring is round(4·r) for the radius r of the pixel centre.
                const long double dx = x + 0.5L - n / 2.0L;
                const long double dy = y + 0.5L - n / 2.0L;
                EXPECT_EQ(p.ring, std::lround(4 * std::sqrt(dx * dx + dy * dy)));
                EXPECT_LE(dx * dx + dy * dy, n * n / 4.0L);
            }
        }
        EXPECT_GT(inside, 0);
        EXPECT_LE(rimRing, 2 * n);
        EXPECT_GE(rimRing, 2 * n - 4);  // some pixel reaches within a pixel of the rim
    }
}

// The nearest ring by integers against large values, where a double square
// root alone would be off.
TEST(RoundView, RingOfLargeOffsets) {
    EXPECT_EQ(RingOf(0, 0), 0);
    EXPECT_EQ(RingOf(1, 0), 2);
    EXPECT_EQ(RingOf(1, 1), 3);  // sqrt 8 = 2.83
    // 4·(dx² + dy²) just below and above (k + 1/2)² for a large k.
    const std::int64_t k = 199999;
    // dx = k, dy = 0: √(4k²) = 2k exactly.
    EXPECT_EQ(RingOf(k, 0), 2 * k);
    EXPECT_EQ(RingOf(199999, 632), std::lround(2 * std::sqrt(199999.0L * 199999 + 632 * 632)));
}

// Heading and orientation: which way a pixel right of, or above, the
// centre looks from a top point on the equator at 0°.
TEST(RoundView, HeadingTurnsTheDisc) {
    constexpr std::int32_t n = 101;  // the centre is pixel (50, 50)
    struct Case {
        double headingDeg;
        std::int32_t dx, dy;          // pixel offset from the centre
        double expectLat, expectLon;  // signs of screen latitude and longitude
    };
    const Case cases[] = {
        {0, 0, -20, -1, 0},   // up: north (negative screen latitude)
        {0, 20, 0, 0, 1},     // right: east
        {0, 0, 20, 1, 0},     // down: south
        {0, -20, 0, 0, -1},   // left: west
        {90, 0, -20, 0, -1},  // turned a quarter counter-clockwise: west is up
        {90, 20, 0, -1, 0},   // and north to the right
        {180, 0, -20, 1, 0},  // south up
        {-90, 0, -20, 0, 1},  // east up
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "heading " << c.headingDeg << ", offset (" << c.dx << ", " << c.dy << ")");
        const RoundView view{0, 0, DegToRad(c.headingDeg)};
        RoundPixel p{};
        ASSERT_TRUE(RoundView::PixelOf(50 + c.dx, 50 + c.dy, n, p));
        const GeoPoint g = view.SourcePoint(p, n);
        const auto sign = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : (v < 0 ? -1.0 : 1.0); };
        EXPECT_EQ(sign(g.dLat), c.expectLat) << g.dLat;
        EXPECT_EQ(sign(g.dLon), c.expectLon) << g.dLon;
        // 20 pixels of 50.5 to the rim: 20/50.5 of 180°.
        EXPECT_NEAR(std::fabs(g.dLat) + std::fabs(g.dLon), 20 / 50.5 * std::numbers::pi, 1e-9);
    }
}

// The forward position of a pixel's source point lies within a quarter pixel
// of the pixel's centre (1/8 radially, 0.2 along the rim), away from the
// antipode, where every direction meets. As for the rectangle, the inverse is
// only as good as its candidate test (0.001 radians) where its arc sine is ill
// conditioned and near the poles: there only the radius is checked, with that
// tolerance.
TEST(RoundView, PositionInvertsSourcePoint) {
    struct Case {
        RoundView view;
        bool wellConditioned;
    };
    const Case cases[] = {
        {{DegToRad(-51.5), DegToRad(-0.1), 0}, true},         {{0, 0, Pi}, true},
        {{DegToRad(30), DegToRad(150), DegToRad(-75)}, true}, {{1.2, -3.0, -2.2}, false},
        {{RaiseTopLatitude(-HalfPi), 1, 0.3}, false},
    };
    for (const Case &c : cases) {
        const RoundView &view = c.view;
        for (const std::int32_t n : {9, 64, 400}) {
            const double centre = n / 2.0;
            for (std::int32_t y = 0; y < n; y += 3) {
                for (std::int32_t x = 0; x < n; x += 3) {
                    RoundPixel p{};
                    if (!RoundView::PixelOf(x, y, n, p) || p.ring > 2 * n - 4) continue;
                    const GeoPoint g = view.SourcePoint(p, n);
                    if (g.dLon == NoLongitude) continue;
                    SCOPED_TRACE(::testing::Message() << "top (" << view.topLat << ", " << view.topLon
                                                      << "), N " << n << ", pixel " << x << ", " << y);
                    const PixelPosition at = view.Position(g, n);
                    const double radius = std::hypot(at.x - centre, at.y - centre);
                    const double pixelRadius = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
                    ASSERT_NEAR(radius, pixelRadius, 0.125 + (CandidateTolerance + 1e-7) * centre / Pi);
                    if (!c.wellConditioned || std::fabs(g.dLat) > HalfPi - 0.05) continue;
                    ASSERT_LT(std::hypot(at.x - (x + 0.5), at.y - (y + 0.5)), 0.25);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quillon
