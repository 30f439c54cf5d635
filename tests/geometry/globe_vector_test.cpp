/*
 * Pins the angle constants, the turning of latitude and longitude into vectors, the vector
 * arithmetic and the distance from a pixel to a segment. The tests share no state. Constants and
 * plain arithmetic are compared exactly, while trigonometric results get a small tolerance.
 */
#include "geometry/globe_vector.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "geometry/pixel_position.h"

namespace quillon {
namespace {

TEST(Angles, ExactPiIsTheLibrarysAndTheDegreeItsHundredEightiethPart) {
    EXPECT_EQ(ExactPi, std::numbers::pi);
    EXPECT_EQ(ExactHalfPi, std::numbers::pi / 2);
    EXPECT_EQ(90 * Degree, 1.5707963267948966);
    EXPECT_EQ(DegreesPerRadian, 180 / std::numbers::pi);
}

TEST(GlobeVector, UnitVectorsPointAtTheirPlaces) {
    struct Case {
        double lat, lon;
        GlobeVector expected;
    };
    const Case cases[] = {
        {0, 0, {1, 0, 0}},     {0, 90, {0, 1, 0}},   {90, 0, {0, 0, 1}},
        {-90, 45, {0, 0, -1}}, {0, 180, {-1, 0, 0}}, {0, -90, {0, -1, 0}},
    };
    for (const Case &c : cases) {
        const GlobeVector v = UnitVector(c.lat, c.lon);
        // In doubles the cosine of a right angle comes out near 6e-17 instead of 0, so the
        // components cannot be compared exactly.
        EXPECT_NEAR(v.x, c.expected.x, 1e-15) << c.lat << " " << c.lon;
        EXPECT_NEAR(v.y, c.expected.y, 1e-15) << c.lat << " " << c.lon;
        EXPECT_NEAR(v.z, c.expected.z, 1e-15) << c.lat << " " << c.lon;
    }
}

TEST(GlobeVector, CrossIsRightHandedAndNormalizedKeepsTheZeroVector) {
    const GlobeVector z = Cross({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, 1);
    const GlobeVector back = Cross({0, 1, 0}, {1, 0, 0});
    EXPECT_EQ(back.z, -1);
    EXPECT_EQ(Dot({1, 2, 3}, {4, -5, 6}), 12);
    const GlobeVector n = Normalized({3, 0, 4});
    EXPECT_EQ(n.x, 0.6);
    EXPECT_EQ(n.z, 0.8);
    // Dividing by a length of 0 would give NaN, which equals nothing, so these checks pass only if
    // the zero vector comes back as zeros.
    const GlobeVector zero = Normalized({0, 0, 0});
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    EXPECT_EQ(zero.z, 0);
}

TEST(SegmentDistance, MeasuresToTheNearestPointOfTheSegment) {
    struct Case {
        PixelPosition p, a, b;
        double expected;
    };
    // Past either end the offsets are 3 and 4, which gives 5; the endless line through the segment
    // would give 4.
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3},    // above the middle
        {{-3, 4}, {0, 0}, {10, 0}, 5},   // beyond the first end
        {{13, -4}, {0, 0}, {10, 0}, 5},  // beyond the second end
        {{3, 4}, {0, 0}, {0, 0}, 5},     // a segment of one point
        {{1, 1}, {0, 0}, {2, 2}, 0},     // on it
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(SegmentDistance(c.p, c.a, c.b), c.expected) << c.p.x << "," << c.p.y;
    }
}

}  // namespace
}  // namespace quillon
