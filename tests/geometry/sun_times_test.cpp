// Sunrise, sunset, civil twilight and the subsolar point against PyEphem:
// the tables below are the output of sun_reference.py (beside this file),
// which asks PyEphem for the same crossings over the same days; the core's
// times must agree within a minute, its subsolar point within 0.01°.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "geometry/sun.h"
#include "geometry/sun_times.h"

namespace quillon {
namespace {

struct ReferenceDay {
    const char *place;
    double lat, lon;
    const char *date;
    std::int64_t start;                        // mean local midnight
    std::int64_t sunrise, sunset, dawn, dusk;  // -1: none
    char sunKind, civilKind;                   // 'U' above all day, 'D' below, 'C' crossed
};

const ReferenceDay ReferenceDays[] = {
    {"London", 51.5074, -0.1278, "2026-01-15", 1768435231, 1768463967, 1768494047, 1768461658, 1768496357,
     'C', 'C'},
    {"London", 51.5074, -0.1278, "2026-03-20", 1773964831, 1773986604, 1774030410, 1773984609, 1774032412,
     'C', 'C'},
    {"London", 51.5074, -0.1278, "2026-04-15", 1776211231, 1776229501, 1776279428, 1776227377, 1776281563,
     'C', 'C'},
    {"London", 51.5074, -0.1278, "2026-06-21", 1782000031, 1782013386, 1782073293, 1782010520, 1782076159,
     'C', 'C'},
    {"London", 51.5074, -0.1278, "2026-08-10", 1786320031, 1786336680, 1786390362, 1786334363, 1786392666,
     'C', 'C'},
    {"London", 51.5074, -0.1278, "2026-09-23", 1790121631, 1790142486, 1790186201, 1790140485, 1790188195,
     'C', 'C'},
    {"London", 51.5074, -0.1278, "2026-12-21", 1797811231, 1797840225, 1797868404, 1797837805, 1797870824,
     'C', 'C'},
    {"Sydney", -33.8688, 151.2093, "2026-01-15", 1768398910, 1768417169, 1768468139, 1768415469, 1768469835,
     'C', 'C'},
    {"Sydney", -33.8688, 151.2093, "2026-03-20", 1773928510, 1773950278, 1773994017, 1773948782, 1773995510,
     'C', 'C'},
    {"Sydney", -33.8688, 151.2093, "2026-04-15", 1776174910, 1776197845, 1776238359, 1776196331, 1776239873,
     'C', 'C'},
    {"Sydney", -33.8688, 151.2093, "2026-06-21", 1781963710, 1781989198, 1782024829, 1781987534, 1782026493,
     'C', 'C'},
    {"Sydney", -33.8688, 151.2093, "2026-08-10", 1786283710, 1786307987, 1786346508, 1786306429, 1786348067,
     'C', 'C'},
    {"Sydney", -33.8688, 151.2093, "2026-09-23", 1790085310, 1790106238, 1790149916, 1790104744, 1790151412,
     'C', 'C'},
    {"Sydney", -33.8688, 151.2093, "2026-12-21", 1797774910, 1797792039, 1797843924, 1797790289, 1797845674,
     'C', 'C'},
    {"Tromso", 69.6492, 18.9553, "2026-01-15", 1768430651, 1768472975, 1768475895, 1768463829, 1768485044,
     'C', 'C'},
    {"Tromso", 69.6492, 18.9553, "2026-03-20", 1773960251, 1773981836, 1774026091, 1773978230, 1774029725,
     'C', 'C'},
    {"Tromso", 69.6492, 18.9553, "2026-04-15", 1776206651, 1776220981, 1776278908, 1776216252, 1776283750,
     'C', 'C'},
    {"Tromso", 69.6492, 18.9553, "2026-06-21", 1781995451, -1, -1, -1, -1, 'U', 'U'},
    {"Tromso", 69.6492, 18.9553, "2026-08-10", 1786315451, 1786324717, 1786392966, -1, -1, 'C', 'U'},
    {"Tromso", 69.6492, 18.9553, "2026-09-23", 1790117051, 1790137672, 1790181788, 1790134041, 1790185391,
     'C', 'C'},
    {"Tromso", 69.6492, 18.9553, "2026-12-21", 1797806651, -1, -1, 1797841875, 1797857590, 'D', 'C'},
    {"Equator", 0.0, 32.58, "2026-01-15", 1768427381, 1768449323, 1768492962, 1768447993, 1768494291, 'C',
     'C'},
    {"Equator", 0.0, 32.58, "2026-03-20", 1773956981, 1773978834, 1774022423, 1773977594, 1774023663, 'C',
     'C'},
    {"Equator", 0.0, 32.58, "2026-04-15", 1776203381, 1776224784, 1776268381, 1776223526, 1776269640, 'C',
     'C'},
    {"Equator", 0.0, 32.58, "2026-06-21", 1781992181, 1782013668, 1782057309, 1782012316, 1782058662, 'C',
     'C'},
    {"Equator", 0.0, 32.58, "2026-08-10", 1786312181, 1786333900, 1786377509, 1786332612, 1786378795, 'C',
     'C'},
    {"Equator", 0.0, 32.58, "2026-09-23", 1790113781, 1790134731, 1790178319, 1790133491, 1790179559, 'C',
     'C'},
    {"Equator", 0.0, 32.58, "2026-12-21", 1797803381, 1797824637, 1797868287, 1797823285, 1797869639, 'C',
     'C'},
    {"Suva", -18.1416, 178.4419, "2026-01-15", 1768392374, 1768412541, 1768459704, 1768411116, 1768461127,
     'C', 'C'},
    {"Suva", -18.1416, 178.4419, "2026-03-20", 1773921974, 1773943797, 1773987445, 1773942491, 1773988750,
     'C', 'C'},
    {"Suva", -18.1416, 178.4419, "2026-04-15", 1776168374, 1776190535, 1776232614, 1776189214, 1776233935,
     'C', 'C'},
    {"Suva", -18.1416, 178.4419, "2026-06-21", 1781957174, 1781980602, 1782020350, 1781979179, 1782021774,
     'C', 'C'},
    {"Suva", -18.1416, 178.4419, "2026-08-10", 1786277174, 1786300151, 1786341263, 1786298798, 1786342615,
     'C', 'C'},
    {"Suva", -18.1416, 178.4419, "2026-09-23", 1790078774, 1790099730, 1790143339, 1790098426, 1790144644,
     'C', 'C'},
    {"Suva", -18.1416, 178.4419, "2026-12-21", 1797768374, 1797787644, 1797835242, 1797786191, 1797836695,
     'C', 'C'},
    {"Apia", -13.8333, -171.7667, "2026-01-15", 1768476424, 1768497067, 1768543321, 1768495683, 1768544704,
     'C', 'C'},
    {"Apia", -13.8333, -171.7667, "2026-03-20", 1774006024, 1774027863, 1774071448, 1774026586, 1774072725,
     'C', 'C'},
    {"Apia", -13.8333, -171.7667, "2026-04-15", 1776252424, 1776274407, 1776316818, 1776273112, 1776318112,
     'C', 'C'},
    {"Apia", -13.8333, -171.7667, "2026-06-21", 1782041224, 1782064182, 1782104897, 1782062791, 1782106288,
     'C', 'C'},
    {"Apia", -13.8333, -171.7667, "2026-08-10", 1786361224, 1786383865, 1786425629, 1786382543, 1786426951,
     'C', 'C'},
    {"Apia", -13.8333, -171.7667, "2026-09-23", 1790162824, 1790183740, 1790227385, 1790182463, 1790228662,
     'C', 'C'},
    {"Apia", -13.8333, -171.7667, "2026-12-21", 1797852424, 1797872218, 1797918826, 1797870807, 1797920238,
     'C', 'C'},
};

struct ReferenceSun {
    std::int64_t t;
    double lat, lon;
};

const ReferenceSun ReferenceSuns[] = {
    {1710903960, 0.00003, 135.35480},     // 2024-03-20 03:06
    {1750473720, 23.43834, 139.94312},    // 2025-06-21 02:42
    {1768435200, -21.16055, -177.69591},  // 2026-01-15 00:00
    {1782043200, 23.43785, 0.45429},      // 2026-06-21 12:00
    {1793048400, -12.66798, -139.01757},  // 2026-10-26 21:00
    {1797564240, -23.38313, 128.10215},   // 2026-12-18 03:24
};

void ExpectCrossings(const SunCrossings &got, std::int64_t rise, std::int64_t set, char kind,
                     const char *what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(got.rise.has_value(), rise >= 0);
    if (got.rise && rise >= 0) {
        EXPECT_NEAR(*got.rise, double(rise), 60);
    }
    EXPECT_EQ(got.set.has_value(), set >= 0);
    if (got.set && set >= 0) {
        EXPECT_NEAR(*got.set, double(set), 60);
    }
    // Without a crossing, which side the sun stays on.
    EXPECT_EQ(got.alwaysAbove, kind == 'U');
}

// London, Sydney, Tromsø (its midnight sun, its polar night with a civil
// twilight at noon, its twilight that lasts all night in August), the
// equator and both sides of the date line, at the equinoxes, the solstices
// and between.
TEST(SunTimes, AgreeWithPyEphemWithinAMinute) {
    for (const ReferenceDay &r : ReferenceDays) {
        SCOPED_TRACE(::testing::Message() << r.place << " " << r.date);
        // Mean local noon of the date: its solar day.
        const double noon = double(r.start) + 43200;
        const SunDay day = SunDayAt(r.lat, r.lon, noon);
        EXPECT_NEAR(day.start, double(r.start), 1);
        EXPECT_EQ(day.end - day.start, 86400);
        ExpectCrossings(day.sun, r.sunrise, r.sunset, r.sunKind, "sunrise and sunset");
        ExpectCrossings(day.civil, r.dawn, r.dusk, r.civilKind, "civil twilight");
    }
}

// Any moment of a solar day gives that day: from its first second to its
// last, and the day before and after just outside it.
TEST(SunTimes, TheSolarDayHoldsTheMoment) {
    struct Case {
        double t, lonDeg, start;
    };
    const Case cases[] = {
        {1797811200, 0, 1797811200},           // 2026-12-21T00:00Z at Greenwich
        {1797811199, 0, 1797724800},           // a second earlier: the day before
        {1797811200, 15, 1797807600},          // 15° E: midnight at 23:00Z
        {1797811200, -15, 1797728400},         // 15° W: midnight at 01:00Z, the day before
        {1797811200 + 3600, -15, 1797814800},  // at 01:00Z its day begins
        {1797811200, 180, 1797768000},         // the date line: noon UTC is midnight
        {1797811200, -180, 1797768000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.t << " at " << c.lonDeg);
        EXPECT_EQ(SolarDayStart(c.t, c.lonDeg), c.start);
        EXPECT_EQ(SunDayAt(0, c.lonDeg, c.t).start, c.start);
    }
}

TEST(SunTimes, SubsolarPointAgreesWithPyEphem) {
    for (const ReferenceSun &r : ReferenceSuns) {
        SCOPED_TRACE(r.t);
        const SubsolarPoint sun = SubsolarPointAt(double(r.t));
        EXPECT_NEAR(sun.latDeg, r.lat, 0.01);
        EXPECT_NEAR(std::remainder(sun.lonDeg - r.lon, 360), 0, 0.01);
    }
}

}  // namespace
}  // namespace quillon
