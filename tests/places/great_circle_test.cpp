// Great-circle paths: cases whose answers can be seen at a glance, the
// undefined bearings, and two published examples.

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "places/great_circle.h"

namespace quillon {
namespace {

constexpr double Tight = 1e-9;  // degrees

// Longitudes compared round the circle: 180 and -180 are one meridian.
::testing::AssertionResult SameLongitude(double got, double want) {
    const double d = std::fmod(std::fabs(got - want), 360);
    if (std::fmin(d, 360 - d) <= Tight) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "longitude " << got << " is not " << want;
}

TEST(GreatCircle, HandCheckableCases) {
    struct Case {
        const char *what;
        LatLon a, b;
        double sigmaDeg;
        std::optional<double> bearing;  // short path; the long one is 180° more
        std::optional<LatLon> midpoint;
    };
    const Case cases[] = {
        {"east along the equator", {0, 0}, {0, 90}, 90, 90, LatLon{0, 45}},
        {"west along the equator", {0, 0}, {0, -90}, 90, 270, LatLon{0, -45}},
        {"north along a meridian", {0, 0}, {45, 0}, 45, 0, LatLon{22.5, 0}},
        {"south along a meridian", {10, 20}, {-30, 20}, 40, 180, LatLon{-10, 20}},
        {"east across the date line", {0, 170}, {0, -170}, 20, 90, LatLon{0, -180}},
        {"west across the date line", {0, -170}, {0, 170}, 20, 270, LatLon{0, -180}},
        {"over the north pole", {80, 0}, {80, 180}, 20, 0, LatLon{90, 0}},
        {"from the equator to the pole", {0, 45}, {90, 0}, 90, 0, LatLon{45, 45}},
        {"a quarter turn to the south-east", {0, 0}, {-45, 90}, 90, 135, std::nullopt},
        {"one point twice", {51.5, -0.12}, {51.5, -0.12}, 0, std::nullopt, LatLon{51.5, -0.12}},
        {"pole to pole", {90, 0}, {-90, 0}, 180, std::nullopt, std::nullopt},
        {"typed antipodes", {51.5, -0.12}, {-51.5, 179.88}, 180, std::nullopt, std::nullopt},
        {"antipodes on the equator", {0, 0}, {0, 180}, 180, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GreatCircle gc = Solve(c.a, c.b);
        EXPECT_NEAR(gc.sigma * 180 / ExactPi, c.sigmaDeg, Tight);
        ASSERT_EQ(gc.shortBearing.has_value(), c.bearing.has_value());
        ASSERT_EQ(gc.longBearing.has_value(), c.bearing.has_value());
        if (c.bearing) {
            EXPECT_NEAR(*gc.shortBearing, *c.bearing, Tight);
            EXPECT_NEAR(*gc.longBearing, std::fmod(*c.bearing + 180, 360), Tight);
            EXPECT_GE(*gc.shortBearing, 0);
            EXPECT_LT(*gc.shortBearing, 360);
        }
        const bool antipodes = c.sigmaDeg == 180;
        ASSERT_EQ(gc.midpoint.has_value(), !antipodes);
        if (gc.midpoint && c.midpoint) {
            EXPECT_NEAR(gc.midpoint->lat, c.midpoint->lat, Tight);
            if (std::fabs(c.midpoint->lat) < 90) {
                EXPECT_TRUE(SameLongitude(gc.midpoint->lon, c.midpoint->lon));
            }
        }
    }
}

TEST(GreatCircle, DistancesInEachUnit) {
    // A quarter of a great circle: π/2 × 6371.0088 km.
    const double sigma = Solve({0, 0}, {0, 90}).sigma;
    EXPECT_NEAR(ArcLength(sigma, Units::Km), 10007.557221017486, 1e-9);
    EXPECT_NEAR(ArcLength(sigma, Units::Mi), 10007.557221017486 / 1.609344, 1e-9);
    EXPECT_NEAR(ArcLength(sigma, Units::Nmi), 10007.557221017486 / 1.852, 1e-9);
    // One minute of arc along a meridian is close to a nautical mile.
    EXPECT_NEAR(ArcLength(Solve({0, 0}, {1.0 / 60, 0}).sigma, Units::Nmi), 1.0006, 1e-4);
    // The long path is the rest of the circle.
    EXPECT_NEAR(ArcLength(2 * ExactPi - sigma, Units::Km), 3 * 10007.557221017486, 1e-8);
}

// Published great-circle figures.
TEST(GreatCircle, PublishedCityPairs) {
    // Valparaíso to Shanghai, the worked example of great-circle navigation:
    // σ12 = 168.56°, α1 = -94.41° (265.59° on the compass).
    const GreatCircle vs = Solve({-33, -71.6}, {31.4, 121.8});
    EXPECT_NEAR(vs.sigma * 180 / ExactPi, 168.56, 0.005);
    ASSERT_TRUE(vs.shortBearing);
    EXPECT_NEAR(*vs.shortBearing, 360 - 94.41, 0.005);
    EXPECT_NEAR(ArcLength(vs.sigma, Units::Km), 18743, 0.5);
    // Nashville (BNA) to Los Angeles (LAX), the haversine example:
    // 2887.2599506071106 km on a sphere of 6372.8 km, so the same angle on ours.
    const GreatCircle bl = Solve({36.12, -86.67}, {33.94, -118.40});
    EXPECT_NEAR(ArcLength(bl.sigma, Units::Km), 2887.2599506071106 / 6372.8 * 6371.0088, 1e-9);
}

// Near-antipodes keep their digits: the law of cosines would give σ = π for
// points a few metres from exact antipodes; the atan2 form tells them apart
// and gives them a bearing.
TEST(GreatCircle, NearAntipodesKeepABearing) {
    const GreatCircle gc = Solve({0, 0}, {0.0001, 180});  // about 11 m off
    EXPECT_NEAR(ExactPi - gc.sigma, 0.0001 * ExactPi / 180, 1e-15);
    ASSERT_TRUE(gc.shortBearing);
    EXPECT_NEAR(*gc.shortBearing, 0, 1e-6);  // ill-conditioned so near
    ASSERT_TRUE(gc.midpoint);
    EXPECT_NEAR(gc.midpoint->lat, 90, 1e-3);
}

TEST(GreatCircle, DestinationFollowsThePath) {
    struct Case {
        LatLon from;
        double bearing, sigmaDeg;
        LatLon to;
    };
    const Case cases[] = {
        {{0, 0}, 90, 90, {0, 90}},     {{0, 0}, 90, 180, {0, 180}},
        {{0, 0}, 90, 270, {0, -90}},   // past the antipode, round the back
        {{0, 0}, 0, 120, {60, -180}},  // over the pole and down the far meridian
        {{0, 170}, 90, 20, {0, -170}}, {{-45, 0}, 180, 45, {-90, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.lat << ", " << c.from.lon << " bearing " << c.bearing
                                          << " for " << c.sigmaDeg << "°");
        const LatLon p = Destination(c.from, c.bearing, c.sigmaDeg * ExactPi / 180);
        EXPECT_NEAR(p.lat, c.to.lat, Tight);
        if (std::fabs(c.to.lat) < 90) {
            EXPECT_TRUE(SameLongitude(p.lon, c.to.lon));
        }
    }
    // Along the short path of a real pair, the end is reached.
    const LatLon a{-33, -71.6}, b{31.4, 121.8};
    const GreatCircle gc = Solve(a, b);
    const LatLon end = Destination(a, *gc.shortBearing, gc.sigma);
    EXPECT_NEAR(end.lat, b.lat, Tight);
    EXPECT_NEAR(end.lon, b.lon, Tight);
    // So is the midpoint, halfway.
    const LatLon half = Destination(a, *gc.shortBearing, gc.sigma / 2);
    EXPECT_NEAR(half.lat, gc.midpoint->lat, Tight);
    EXPECT_NEAR(half.lon, gc.midpoint->lon, Tight);
    // And along the long path, in the other direction, too.
    const LatLon back = Destination(a, *gc.longBearing, 2 * ExactPi - gc.sigma);
    EXPECT_NEAR(back.lat, b.lat, Tight);
    EXPECT_NEAR(back.lon, b.lon, Tight);
}

TEST(GreatCircle, AntipodeAndWrap) {
    struct Case {
        double lon, wrapped;
    };
    const Case wraps[] = {{0, 0},      {180, -180},  {-180, -180},  {190, -170}, {-190, 170},
                          {540, -180}, {-0.5, -0.5}, {359.5, -0.5}, {720, 0},    {179.9, 179.9}};
    for (const Case &c : wraps) EXPECT_EQ(WrapLongitude(c.lon), c.wrapped) << c.lon;

    EXPECT_EQ(Antipode({51.5, -0.12}).lat, -51.5);
    EXPECT_NEAR(Antipode({51.5, -0.12}).lon, 179.88, 1e-12);
    EXPECT_EQ(Antipode({-41, 174}).lon, -6);
    EXPECT_EQ(Antipode({0, 0}).lon, -180);
    EXPECT_EQ(Antipode({90, 10}).lat, -90);
}

}  // namespace
}  // namespace quillon
