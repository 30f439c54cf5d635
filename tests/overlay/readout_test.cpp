// The readout line: what a pixel of the rotated map shows, written for people
// and for scripts.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "geometry/sphere.h"
#include "overlay/readout.h"

namespace quillon {
namespace {

struct PointCase {
    double lat, lon;
    const char *text;
};

TEST(Readout, PointsWithHemispheresAndTwoDecimals) {
    const PointCase cases[] = {
        {51.5074, -0.1278, "51.51\u00B0 N 0.13\u00B0 W"},
        {-33.8688, 151.2093, "33.87\u00B0 S 151.21\u00B0 E"},
        {0, 0, "0.00\u00B0 N 0.00\u00B0 E"},
        {-0.004, -0.001, "0.00\u00B0 N 0.00\u00B0 E"},  // rounds to 0: no sign
        {-0.005001, -0.005001, "0.01\u00B0 S 0.01\u00B0 W"},
        {10, 190, "10.00\u00B0 N 170.00\u00B0 W"},  // taken into (-180, 180]
        {0, -180, "0.00\u00B0 N 180.00\u00B0 E"},
        {-90, 540, "90.00\u00B0 S 180.00\u00B0 E"},
        {45.125, 45.375, "45.12\u00B0 N 45.38\u00B0 E"},  // exact halves: ties to even
    };
    for (const PointCase &c : cases) EXPECT_EQ(DescribePoint(c.lat, c.lon), c.text) << c.lat << " " << c.lon;
}

TEST(Readout, DistanceInEachUnitAndBearingInWholeDegrees) {
    const PixelReading reading{51.5074, -0.1278, 5570.4, 293.4};
    EXPECT_EQ(DescribeReading(reading, Units::Km),
              "51.51\u00B0 N 0.13\u00B0 W \u00B7 5,570 km \u00B7 293\u00B0");
    EXPECT_EQ(DescribeReading(reading, Units::Mi),
              "51.51\u00B0 N 0.13\u00B0 W \u00B7 3,461 mi \u00B7 293\u00B0");
    EXPECT_EQ(DescribeReading(reading, Units::Nmi),
              "51.51\u00B0 N 0.13\u00B0 W \u00B7 3,008 nmi \u00B7 293\u00B0");
    EXPECT_EQ(DescribeReading({0, 0, 20015.1, 359.6}, Units::Km),
              "0.00\u00B0 N 0.00\u00B0 E \u00B7 20,015 km \u00B7 0\u00B0");
    EXPECT_EQ(DescribeReading({0, 0, 0.4, 0}, Units::Km),
              "0.00\u00B0 N 0.00\u00B0 E \u00B7 0 km \u00B7 0\u00B0");
}

struct PixelCase {
    const char *name;
    RotatedView view;
    std::int32_t x, y;
    const char *text;
};

// On a 360 × 180 map a pixel is a degree each way.
TEST(Readout, PixelsAtHandCheckedPlaces) {
    const PixelCase cases[] = {
        // From (0, 0): a quarter across looks east, 45° away.
        {"equator east", {0, 0, 0}, 90, 45, "0.00\u00B0 N 45.00\u00B0 E \u00B7 5,004 km \u00B7 90\u00B0"},
        {"equator north", {0, 0, 0}, 180, 30, "30.00\u00B0 N 0.00\u00B0 E \u00B7 3,336 km \u00B7 0\u00B0"},
        {"equator south", {0, 0, 0}, 0, 60, "60.00\u00B0 S 0.00\u00B0 E \u00B7 6,672 km \u00B7 180\u00B0"},
        // A heading of 180° puts south in the middle.
        {"heading 180", {0, 0, Pi}, 180, 45, "45.00\u00B0 S 0.00\u00B0 E \u00B7 5,004 km \u00B7 180\u00B0"},
        // From the north pole every way is south; bearing 0 carries on over
        // the pole, down the meridian opposite the top longitude.
        {"north pole",
         {-HalfPi, 0, 0},
         180,
         30,
         "60.00\u00B0 N 180.00\u00B0 E \u00B7 3,336 km \u00B7 0\u00B0"},
        {"north pole east",
         {-HalfPi, 0, 0},
         90,
         30,
         "60.00\u00B0 N 90.00\u00B0 E \u00B7 3,336 km \u00B7 90\u00B0"},
        // From the south pole, north runs up meridian 0° and east to the right.
        {"south pole", {HalfPi, 0, 0}, 90, 60, "30.00\u00B0 S 90.00\u00B0 E \u00B7 6,672 km \u00B7 90\u00B0"},
        // Row 0 is the top point itself in every column.
        {"top row",
         {DegToRad(-51.5074), DegToRad(-0.1278), 0},
         17,
         0,
         "51.51\u00B0 N 0.13\u00B0 W \u00B7 0 km \u00B7 163\u00B0"},
    };
    for (const PixelCase &c : cases) {
        EXPECT_EQ(DescribePixel(c.view, c.x, c.y, 360, 180, Units::Km), c.text) << c.name;
    }
}

TEST(Readout, JsonForScripts) {
    const PixelReading reading = ReadPixel(RotatedView{0, 0, 0}, 90, 45, 360, 180);
    EXPECT_EQ(ReadingJson(90, 45, reading, Units::Km),
              "{\"x\":90,\"y\":45,\"latitude\":0,\"longitude\":45,\"distance\":5003.778611,"
              "\"units\":\"km\",\"bearing\":90}");
    EXPECT_EQ(ReadingJson(1, 2, {-12.5, -0.0000001, 1.852, 359.25}, Units::Nmi),
              "{\"x\":1,\"y\":2,\"latitude\":-12.5,\"longitude\":0,\"distance\":1,"
              "\"units\":\"nmi\",\"bearing\":359.25}");
}

}  // namespace
}  // namespace quillon
