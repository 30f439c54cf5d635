// The sun's position against published moments: the equinoxes and solstices
// of 2024 to 2026 (USNO, to the minute), where the sun's apparent longitude
// and so its declination and right ascension are known exactly, and a moment
// from the USNO's Multiyear Interactive Computer Almanac.

#include <cmath>
#include <cstdint>
#include <ctime>

#include <gtest/gtest.h>

#include "geometry/sun.h"

namespace quillon {
namespace {

// POSIX seconds of a UTC date and time, by the days-from-civil algorithm.
double Utc(int year, int month, int day, int hour, int minute) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
    return double(days * 86400 + hour * 3600 + minute * 60);
}

// Greenwich mean sidereal time, degrees (IAU 1982), written out here as the
// almanacs state it, to turn a right ascension into a subsolar longitude.
double Gmst(double t) {
    const double d = (t - 946728000.0) / 86400;
    const double g = std::fmod(280.46061837 + 360.98564736629 * d, 360);
    return g < 0 ? g + 360 : g;
}

double LonDifference(double a, double b) { return std::remainder(a - b, 360); }

TEST(Sun, UtcHelperMatchesKnownSeconds) {
    EXPECT_EQ(Utc(1970, 1, 1, 0, 0), 0);
    EXPECT_EQ(Utc(2000, 1, 1, 12, 0), 946728000);
    EXPECT_EQ(Utc(2016, 10, 26, 21, 0), 1477515600);
}

// At an equinox the sun's apparent longitude is 0° or 180°, at a solstice 90°
// or 270°: declination 0 or ±ε (23.436° … 23.440° in these years), right
// ascension the same multiple of 90°, and the subsolar point lies where that
// right ascension culminates. The published times are rounded to the minute,
// which moves the sun by at most 0.0004° along its path.
TEST(Sun, EquinoxesAndSolstices) {
    struct Case {
        int year, month, day, hour, minute;
        double raDeg;  // 0 March equinox, 90 June solstice, 180 September, 270 December
    };
    const Case cases[] = {
        {2024, 3, 20, 3, 6, 0},     {2024, 6, 20, 20, 51, 90},  {2024, 9, 22, 12, 44, 180},
        {2024, 12, 21, 9, 20, 270}, {2025, 3, 20, 9, 1, 0},     {2025, 6, 21, 2, 42, 90},
        {2025, 9, 22, 18, 19, 180}, {2025, 12, 21, 15, 3, 270}, {2026, 3, 20, 14, 46, 0},
        {2026, 6, 21, 8, 24, 90},   {2026, 9, 23, 0, 5, 180},   {2026, 12, 21, 20, 50, 270},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute);
        const double t = Utc(c.year, c.month, c.day, c.hour, c.minute);
        const SunPlace place = SunPlaceAt(t);
        const SubsolarPoint sun = SubsolarPointAt(t);
        const double expectedLat = c.raDeg == 90 ? 23.438 : (c.raDeg == 270 ? -23.438 : 0);
        const double latTolerance = c.raDeg == 0 || c.raDeg == 180 ? 0.01 : 0.01 + 0.002;
        EXPECT_NEAR(sun.latDeg, expectedLat, latTolerance);
        EXPECT_NEAR(LonDifference(place.rightAscensionDeg, c.raDeg), 0, 0.01);
        // The equation of the equinoxes (at most 0.0048°) is inside the tolerance.
        EXPECT_NEAR(LonDifference(sun.lonDeg, c.raDeg - Gmst(t)), 0, 0.01);
        EXPECT_GE(sun.lonDeg, -180);
        EXPECT_LT(sun.lonDeg, 180);
    }
}

// MICA for 2016-10-26 21:00 UT: declination -12.807°, right ascension
// 211.63°, equation of time 16.123 minutes, so the sun culminates 9 h plus
// 16.123 min of rotation west of Greenwich: 139.031° W.
TEST(Sun, AlmanacMoment) {
    const double t = Utc(2016, 10, 26, 21, 0);
    const SunPlace place = SunPlaceAt(t);
    EXPECT_NEAR(place.declinationDeg, -12.807, 0.01);
    EXPECT_NEAR(place.rightAscensionDeg, 211.63, 0.01);
    EXPECT_NEAR(place.equationOfTimeMin, 16.123, 0.04);  // 0.01° of rotation
    const SubsolarPoint sun = SubsolarPointAt(t);
    EXPECT_NEAR(sun.latDeg, -12.807, 0.01);
    EXPECT_NEAR(sun.lonDeg, -(9 * 15 + 16.123 / 4), 0.01);
}

// Over a day the subsolar point runs west by 360°, about 15° an hour; at
// 12:00 UTC it is near Greenwich (within the equation of time, ±4.1°).
TEST(Sun, TurnsWestwardWithTheDay) {
    const double noon = Utc(2026, 6, 21, 12, 0);
    EXPECT_NEAR(SubsolarPointAt(noon).lonDeg, 0, 4.5);
    for (int hour = 1; hour <= 24; ++hour) {
        const double before = SubsolarPointAt(noon + (hour - 1) * 3600.0).lonDeg;
        const double after = SubsolarPointAt(noon + hour * 3600.0).lonDeg;
        EXPECT_NEAR(LonDifference(before, after), 15.0, 0.01) << hour;
    }
}

TEST(Sun, ElevationAtTheSubsolarPointAndItsAntipode) {
    const SubsolarPoint sun{12.5, -40};
    EXPECT_NEAR(SinSunElevation(sun, 12.5, -40), 1, 1e-15);
    EXPECT_NEAR(SinSunElevation(sun, -12.5, 140), -1, 1e-15);
    EXPECT_NEAR(SinSunElevation(sun, 12.5 - 90, -40), 0, 1e-15);  // 90° away: the terminator
    EXPECT_NEAR(SinSunElevation(sun, 0, 50), 0, 1e-15);           // the pole of a meridian 90° off
}

}  // namespace
}  // namespace quillon
