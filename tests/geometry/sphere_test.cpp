#include "geometry/sphere.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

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
        {1, HalfPi},
        {-1, -HalfPi},
        {2, HalfPi},
        {-3, -HalfPi},
        {0, 0},
        {1.0000000000000002, HalfPi},
        {-1.0000000000000002, -HalfPi},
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
        {0, -0.1, 0},       // north
        {HalfPi, 0, -0.1},  // west
        {-HalfPi, 0, 0.1},  // east
        {Pi, 0.1, 0},       // south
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

// The true longitude of the point at distance delta from (a, b) in the
// direction alpha (the direction formula with sin θ divided out, so that it
// holds on the poles: from the south pole direction u leads down the meridian
// b + u, from the north pole down b + π - u).
double TrueLongitude(double a, double b, double delta, double alpha) {
    const double u = -alpha, theta = a + std::numbers::pi / 2;
    return b + std::atan2(std::sin(u) * std::sin(delta), std::sin(theta) * std::cos(delta) -
                                                             std::cos(theta) * std::sin(delta) * std::cos(u));
}

// The point a map pixel shows. Where FindSourcePoint takes the mirror image
// of the true point (the two candidates' distances closer than its
// tolerance: near a pole, or near the directions ±90°), the true point;
// everywhere else FindSourcePoint's own bits.
TEST(ShownSourcePoint, TakesTheTruePointWhereTheCandidatesCannotBeToldApart) {
    const double pi = std::numbers::pi;
    struct Case {
        const char *what;
        double a, b, delta, alpha;
        double lon;  // the true longitude, less whole turns
    };
    // u = -alpha is the compass direction at T; from the south pole the
    // meridian b + u leads that way, from the north pole b + π - u.
    const Case cases[] = {
        {"south pole, towards 150°", DegToRad(90), 0.3, 0.5, -2.6, 0.3 + 2.6},
        {"south pole, towards -120°", DegToRad(90), -1.0, 1.2, DegToRad(120), -1.0 - 2.0944},
        {"north pole, towards 30°", DegToRad(-90), 0.3, 0.5, -0.5236, 0.3 + pi - 0.5236},
        {"north pole, towards 0°", DegToRad(-90), 0.0, 2.0, 0.0, pi},
        {"0.01° from the south pole, towards 180°", DegToRad(89.99), -1.745, 0.8, Pi, -1.745 + pi},
        {"0.01° from the north pole, towards 0°", DegToRad(-89.99), 0.5, 0.3, 0.0, 0.5 + pi},
    };
    for (const Case &c : cases) {
        const GeoPoint p = ShownSourcePoint(c.a, c.b, c.delta, c.alpha);
        const double off = std::remainder(p.dLon - c.lon, 2 * pi);
        EXPECT_NEAR(off, 0.0, 1e-4) << c.what;
        EXPECT_EQ(p.dLat, FindSourcePoint(c.a, c.b, c.delta, c.alpha).dLat) << c.what;
        EXPECT_NEAR(std::remainder(TrueLongitude(c.a, c.b, c.delta, c.alpha) - c.lon, 2 * pi), 0.0, 1e-4)
            << c.what;
        // FindSourcePoint itself takes the mirror here.
        const double part = std::remainder(FindSourcePoint(c.a, c.b, c.delta, c.alpha).dLon - c.lon, 2 * pi);
        EXPECT_GT(std::fabs(part), 0.1) << c.what;
    }
}

TEST(ShownSourcePoint, KeepsFindSourcePointWhereItIsRight) {
    // Random top points, distances and directions, the poles' neighbourhoods
    // included: either FindSourcePoint's bits, or FindSourcePoint lies more
    // than its tolerance from the true point and the true point is taken.
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> lat(-HalfPi, HalfPi), lon(-Pi, Pi), delta(0, Pi), alpha(-Pi, Pi),
        nearPole(HalfPi - 0.05, HalfPi);
    int mended = 0;
    for (int i = 0; i < 200000; ++i) {
        const double a = i % 4 == 0 ? nearPole(random) * (i % 8 == 0 ? 1 : -1) : lat(random);
        const double b = lon(random), d = delta(random), u = alpha(random);
        const GeoPoint part = FindSourcePoint(a, b, d, u);
        const GeoPoint shown = ShownSourcePoint(a, b, d, u);
        EXPECT_EQ(shown.dLat, part.dLat);
        const double truth = TrueLongitude(a, b, d, u);
        const auto fromTruth = [&](double lon) {
            const double chord = std::cos(part.dLat) * std::fabs(std::sin((lon - truth) / 2));
            return 2 * std::asin(std::min(chord, 1.0));
        };
        if (shown.dLon == part.dLon) {
            // Kept: within the tolerance of the truth (the law of cosines'
            // own error aside).
            ASSERT_LE(fromTruth(part.dLon), CandidateTolerance + 1e-7)
                << a << " " << b << " " << d << " " << u;
        } else {
            ++mended;
            ASSERT_LT(fromTruth(shown.dLon), 1e-7) << a << " " << b << " " << d << " " << u;
            ASSERT_GT(fromTruth(part.dLon), CandidateTolerance - 1e-7);
        }
    }
    EXPECT_GT(mended, 1000);  // the near-pole quarter is mostly mended
}

TEST(RoundHalfEven, TiesGoToEven) {
    struct Case {
        double v;
        std::int32_t expected;
    };
    const Case cases[] = {{0.5, 0},   {1.5, 2},     {2.5, 2},  {-2.5, -2},    {12.5, 12},
                          {37.5, 38}, {498.6, 499}, {-0.4, 0}, {2.4999999, 2}};
    for (const Case &c : cases) EXPECT_EQ(RoundToInt32(c.v), c.expected) << c.v;
}

}  // namespace
}  // namespace quillon
