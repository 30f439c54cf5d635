// The top point: raised once, on construction, for the rotated map; kept as
// given for the round map and for what the user typed.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/rotated_view.h"
#include "geometry/sphere.h"
#include "geometry/top_point.h"

namespace quillon {
namespace {

TEST(TopPoint, RaisesOnlyWhatLiesNorthOfTheLimit) {
    struct Case {
        double lat, lon;
        double raised;  // degrees the rotated map is drawn for
        bool isRaised;
    };
    const Case cases[] = {
        {-90, 0, -88, true},                                // the north pole, the start-up top point
        {-89.9, 12.5, -88, true},                           // just beyond the limit
        {-88.0001, -170, -88, true}, {-88, 0, -88, false},  // the limit itself stays
        {-87.9, 0, -87.9, false},    {0, 180, 0, false},
        {90, -180, 90, false},  // no limit towards the south pole
        {95, 400, 95, false},   // taken as it comes: no range test
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "top point " << c.lat << ", " << c.lon);
        const TopPoint top(c.lat, c.lon);
        EXPECT_EQ(top.LatitudeDegrees(), c.lat);
        EXPECT_EQ(top.LongitudeDegrees(), c.lon);
        EXPECT_EQ(top.GivenLatitude(), DegToRad(c.lat));
        EXPECT_EQ(top.Longitude(), DegToRad(c.lon));
        // Bit for bit the limit's radians, not a conversion of -88 done again.
        EXPECT_EQ(top.RaisedLatitude(), c.isRaised ? TopLatitudeLimit() : DegToRad(c.raised));
        EXPECT_EQ(top.Raised(), c.isRaised);
    }
}

// The rotated map is drawn for the raised point, the round map for the one
// given: north of 88° N the two differ in their latitude only.
TEST(TopPoint, RotatedMapIsRaisedAndRoundMapIsAsGiven) {
    const TopPoint top(-89.5, 30);
    const RotatedView rotated = top.Rotated(0.25);
    EXPECT_EQ(rotated.topLat, DegToRad(-88));
    EXPECT_EQ(rotated.topLon, DegToRad(30));
    EXPECT_EQ(rotated.lonOffset, 0.25);
    const RoundView round = top.Round(-0.5);
    EXPECT_EQ(round.topLat, DegToRad(-89.5));
    EXPECT_EQ(round.topLon, DegToRad(30));
    EXPECT_EQ(round.heading, -0.5);
    // Raising what was raised changes nothing: a renderer that raises again
    // draws the same map.
    EXPECT_EQ(RaiseTopLatitude(rotated.topLat), rotated.topLat);
}

TEST(TopPoint, BeforeOneIsSetItIsTheRaisedNorthPole) {
    const TopPoint top;
    EXPECT_EQ(top, TopPoint(-90, 0));
    EXPECT_EQ(top.RaisedLatitude(), DegToRad(-88));
    EXPECT_EQ(top.GivenLatitude(), DegToRad(-90));
}

TEST(TopPoint, NotANumberStaysNotANumber) {
    const TopPoint top(std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_TRUE(std::isnan(top.RaisedLatitude()));
    EXPECT_FALSE(top.Raised());
}

}  // namespace
}  // namespace quillon
