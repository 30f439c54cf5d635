#include "geometry/sphere.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "geometry/rounding.h"

namespace quillon {
namespace {

TEST(Constants, AreTheDecimalLiteralsNotTheExactPi) {
    EXPECT_EQ(Pi, 3.14159265358979);
    EXPECT_NE(Pi, std::numbers::pi);
    EXPECT_EQ(HalfPi, 1.5707963267949);
    EXPECT_NE(HalfPi, Pi / 2);
    EXPECT_EQ(Pi / 2, 1.570796326794895);
    EXPECT_EQ(TwoPi, 2 * Pi);
    EXPECT_EQ(NoLongitude, -10000.0);
}

TEST(DegToRad, MultipliesBeforeDividing) {
    EXPECT_EQ(DegToRad(180), Pi);
    EXPECT_EQ(DegToRad(90), 1.570796326794895);
    EXPECT_NE(DegToRad(90), HalfPi);
    const double v = -88;
    EXPECT_EQ(DegToRad(-88), (v * Pi) / 180);
    EXPECT_EQ(DegToRad(0), 0.0);
    // Where the grouping shows: v * (Pi / 180) ends one unit lower here.
    EXPECT_EQ(DegToRad(-175), -0x1.86f4291ecf2eep+1);
}

TEST(ArcCos, EndsAndBeyond) {
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {1, 0},
        {-1, Pi},
        {0, HalfPi},
        {1.0000000000000002, 0},
        {-1.0000000000000002, Pi},
        {2, 0},
        {-3, Pi},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), Pi},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ArcCos(c.x), c.expected) << "x = " << c.x;
    }
}

TEST(ArcCos, ExceedsTheExactArcCosineByHalfPisExcess) {
    for (double x : {-0.999, -0.5, -0.1, 0.25, 0.5, 0.9}) {
        const double excess = ArcCos(x) - std::acos(x);
        EXPECT_NEAR(excess, 3.4e-15, 0.6e-15) << "x = " << x;
    }
}

TEST(ArcSin, EndsAndBeyond) {
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {1, HalfPi}, {-1, -HalfPi}, {2, HalfPi}, {-3, -HalfPi}, {0, 0},
        {1.0000000000000002, HalfPi}, {-1.0000000000000002, -HalfPi},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ArcSin(c.x), c.expected) << "x = " << c.x;
    }
    EXPECT_NEAR(ArcSin(0.5), std::asin(0.5), 1e-15);
}

TEST(AngularDistance, OfAPointWithItselfIsZeroOrTiny) {
    for (double lat : {-HalfPi, -1.2, -0.3, 0.0, 0.7, 1.5, HalfPi}) {
        for (double lon : {-Pi, -1.0, 0.0, 2.5, 7.0}) {
            const double d = AngularDistance(lat, lat, lon, lon);
            EXPECT_GE(d, 0.0);
            EXPECT_LE(d, 2e-8) << lat << ", " << lon;
        }
    }
    EXPECT_EQ(AngularDistance(0, 0, 0, 0), 0.0);
}

TEST(AngularDistance, QuarterAndHalfCircles) {
    EXPECT_NEAR(AngularDistance(0, 0, 0, HalfPi), std::numbers::pi / 2, 1e-14);
    EXPECT_NEAR(AngularDistance(-HalfPi, 0, 0, 1.0), std::numbers::pi / 2, 1e-14);
    EXPECT_EQ(AngularDistance(-HalfPi, HalfPi, 0, 0), Pi);  // rounds just past -1
}

TEST(FindSourcePoint, DistanceZeroGivesTheTopPoint) {
    // The poles included: there sin X is exactly 0 and the unguarded
    // division would give no longitude at all.
    for (double a : {-HalfPi, -1.5, -0.4, 0.0, 0.9, 1.5, HalfPi}) {
        for (double alpha : {-Pi, -2.0, -HalfPi, 0.0, 0.3, HalfPi, 3.0}) {
            const GeoPoint p = FindSourcePoint(a, 0.75, 0, alpha);
            EXPECT_EQ(p.dLon, 0.75) << a << ", " << alpha;
            EXPECT_NEAR(p.dLat, a, 1e-11) << a << ", " << alpha;
        }
    }
}

TEST(FindSourcePoint, FourDirectionsFromTheEquator) {
    struct Case {
        double alpha, lat, lon;
    };
    const Case cases[] = {
        {0, -0.1, 0},        // north
        {HalfPi, 0, -0.1},   // west
        {-HalfPi, 0, 0.1},   // east
        {Pi, 0.1, 0},        // south
    };
    for (const Case &c : cases) {
        const GeoPoint p = FindSourcePoint(0, 0, 0.1, c.alpha);
        EXPECT_NEAR(p.dLat, c.lat, 1e-14) << c.alpha;
        EXPECT_NEAR(p.dLon, c.lon, 1e-14) << c.alpha;
    }
}

TEST(FindSourcePoint, AtTheNorthPoleDirectionsBeyondAQuarterFoldBack) {
    const double folded = -(std::numbers::pi - 2);
    EXPECT_NEAR(FindSourcePoint(-HalfPi, 0, 0.5, 2).dLon, folded, 1e-12);
    EXPECT_NEAR(FindSourcePoint(-HalfPi, 0, 0.5, Pi - 2).dLon, folded, 1e-12);
}

TEST(FindSourcePoint, SecondCandidateReachesTheFarSide) {
    // From (0, 0) straight north by 2 radians passes the pole and lands on
    // the meridian Pi, which only the second candidate can reach.
    const GeoPoint p = FindSourcePoint(0, 0, 2.0, 0);
    EXPECT_NEAR(p.dLat, -(std::numbers::pi - 2), 1e-12);
    EXPECT_NEAR(std::fabs(p.dLon), Pi, 1e-12);
}

TEST(RoundHalfEven, TiesGoToEven) {
    struct Case {
        double v;
        std::int32_t expected;
    };
    const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {12.5, 12},
                          {37.5, 38}, {498.6, 499}, {-0.4, 0}, {2.4999999, 2}};
    for (const Case &c : cases) EXPECT_EQ(RoundToInt32(c.v), c.expected) << c.v;
}

}  // namespace
}  // namespace quillon
