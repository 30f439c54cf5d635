// The sphere routines exactly on their own decision boundaries: the first
// candidate test of FindSourcePoint at an exact tie with its tolerance, and
// ArcCos and ArcSin a few units in the last place inside ±1.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "geometry/sphere.h"

namespace quillon {
namespace {

// Inputs at which the first candidate's distance from the top point differs
// from δ by exactly the tolerance, to the last bit: |AngularDistance(a, dLat,
// b, λ1) - δ| == 0.001. The candidate test accepts that (<=), so the first
// candidate is the result, although the second (the true source point) would
// pass too.
//
// How they were found (glibc's libm on x86-64): top points 0.003 and 0.0025
// from a pole, δ near 0.005, so that the path runs past the pole and the
// first candidate is the mirror image of the source point beyond it. The
// direction was bisected to where that mirror image comes 0.001 closer to the
// top point than δ; then δ was replaced by the mirror image's distance + 0.001
// (exact here: both are multiples of 2^-60 below 2^-7) until it no longer
// changed. A libm that rounds sine, cosine or arc tangent differently may
// need the search again.
TEST(FindSourcePoint, FirstCandidateTakesAnExactTieWithItsTolerance) {
    struct Tie {
        double a, b, delta, alpha;
        double lon1;  // the first candidate
    };
    const Tie ties[] = {
        {-0x1.915b199e5f7e9p+0, 0x1p-2, 0x1.47ae147ae1a7fp-8, 0x1.720aa824a0cfcp-1, -0x1.1908c1e54ee77p+0},
        {-0x1.915b199e5f7e9p+0, -0x1p+1, 0x1.47ae147ae1a7fp-8, 0x1.720aa824a0cfcp-1, -0x1.ac8460f2a773cp+1},
        {0x1.917bde3a0561ep+0, 0x1p-2, 0x1.47ae147ae1a7fp-8, 0x1.28c6709ff6294p+1, -0x1.147ef5d0e8a96p+0},
        {0x1.917bde3a0561ep+0, -0x1p+1, 0x1.47ae147ae1a7fp-8, 0x1.28c6709ff6295p+1, -0x1.aa3f7ae874546p+1},
    };
    for (const Tie &t : ties) {
        SCOPED_TRACE(::testing::Message() << std::hexfloat << "a " << t.a << ", b " << t.b << ", delta "
                                          << t.delta << ", alpha " << t.alpha);
        const GeoPoint p = FindSourcePoint(t.a, t.b, t.delta, t.alpha);
        EXPECT_EQ(p.dLon, t.lon1);
        // The tie itself, as FindSourcePoint's own test computes it.
        EXPECT_EQ(std::fabs(AngularDistance(t.a, p.dLat, t.b, p.dLon) - t.delta), CandidateTolerance);
    }
}

// A few units in the last place inside ±1, where 1 - x·x is exact (2·(1 - |x|))
// and the arc cosine is √(2·(1 - x)) to far below rounding: ArcCos and
// ArcSin follow the formula there, with ArcCos's constant excess of HalfPi
// over π/2, and take no shortcut to the ends 0, ±HalfPi and Pi.
TEST(ArcCosArcSin, AFewUnitsInsideTheEndsFollowTheFormula) {
    const double excess = HalfPi - std::numbers::pi / 2;  // 3.4e-15
    const double halfPi = std::numbers::pi / 2;
    for (const double x : {0x1.fffffffffffffp-1, 0x1.ffffffffffffep-1, 0x1.ffffffffffffdp-1,
                           0x1.ffffffffffffcp-1, 0x1.ffffffffffff8p-1}) {
        SCOPED_TRACE(::testing::Message() << std::hexfloat << "x " << x);
        const double angle = std::sqrt(2 * (1 - x));  // arc cosine of x, 1.5e-8 … 3e-8
        EXPECT_NEAR(ArcCos(x), angle + excess, 4e-16);
        EXPECT_NEAR(ArcCos(-x), (std::numbers::pi - angle) + excess, 8e-16);
        EXPECT_NEAR(ArcSin(x), halfPi - angle, 4e-16);
        EXPECT_NEAR(ArcSin(-x), angle - halfPi, 4e-16);
        EXPECT_GT(ArcCos(x), 0.0);
        EXPECT_LT(ArcCos(-x), Pi);
        EXPECT_LT(ArcSin(x), HalfPi);
    }
}

}  // namespace
}  // namespace quillon
