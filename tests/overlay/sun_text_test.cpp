// Sunrise, sunset and civil twilight in words: each shape of day (both
// crossings, one, none either way) and times to the nearest minute, dated
// when they fall on another UTC date.
#include <string>

#include <gtest/gtest.h>

#include "overlay/sun_text.h"

namespace quillon {
namespace {

// 2026-12-21T00:00:00Z.
constexpr double Day = 1797811200;

double At(int hour, int minute, int second = 0) { return Day + hour * 3600 + minute * 60 + second; }

TEST(SunText, ClockToTheNearestMinuteDatedOffTheDay) {
    struct Case {
        double t;
        const char *text;
    };
    const Case cases[] = {
        {At(7, 58), "07:58"},
        {At(7, 58, 29), "07:58"},
        {At(7, 58, 30), "07:58"},  // 478.5 minutes: ties to even
        {At(7, 59, 30), "08:00"},  // 479.5 minutes: ties to even
        {At(23, 59, 31), "2026-12-22 00:00"},
        {At(0, 0) - 3 * 3600, "2026-12-20 21:00"},
        {At(0, 0), "00:00"},
    };
    for (const Case &c : cases) EXPECT_EQ(SunClockText(c.t, Day), c.text) << c.t;
}

TEST(SunText, EveryShapeOfDay) {
    const auto crossings = [](std::optional<double> rise, std::optional<double> set, bool above) {
        SunCrossings c;
        c.rise = rise;
        c.set = set;
        c.alwaysAbove = above;
        return c;
    };
    struct Case {
        SunCrossings sun, civil;
        const char *text;
    };
    const Case cases[] = {
        {crossings(At(7, 58), At(15, 51), false), crossings(At(7, 18), At(16, 31), false),
         "Sunrise 07:58 UTC, sunset 15:51 UTC, civil dawn 07:18 UTC, dusk 16:31 UTC"},
        {crossings({}, At(21, 2), false), crossings({}, {}, true),
         "No sunrise, sunset 21:02 UTC, civil twilight all night"},
        {crossings(At(1, 10), {}, false), crossings(At(0, 5), {}, false),
         "Sunrise 01:10 UTC, no sunset, civil dawn 00:05 UTC, no dusk"},
        {crossings({}, {}, true), crossings({}, {}, true), "Sun up all day (polar day)"},
        {crossings({}, {}, false), crossings(At(10, 12), At(13, 39), false),
         "Sun down all day (polar night), civil dawn 10:12 UTC, dusk 13:39 UTC"},
        {crossings({}, {}, false), crossings({}, {}, false),
         "Sun down all day (polar night), no civil twilight"},
        {crossings(At(-6, 0), At(6, 30), false), crossings(At(-7, 35), At(6, 55), false),
         "Sunrise 2026-12-20 18:00 UTC, sunset 06:30 UTC, civil dawn 2026-12-20 17:35 UTC, "
         "dusk 06:55 UTC"},
    };
    for (const Case &c : cases) {
        SunDay day;
        day.sun = c.sun;
        day.civil = c.civil;
        EXPECT_EQ(SunDayText(day, Day), c.text);
        // The short form: "UTC" once at the end, where there is a time, and
        // "dawn" for "civil dawn".
        std::string shortText = c.text;
        for (std::size_t at; (at = shortText.find("civil dawn")) != std::string::npos;) {
            shortText.erase(at, 6);
        }
        for (std::size_t at; (at = shortText.find(" UTC")) != std::string::npos;) {
            shortText.erase(at, 4);
        }
        if (shortText != c.text) shortText += " UTC";
        if (shortText.find("2026-12-20 ") == std::string::npos) {
            EXPECT_EQ(SunDayShortText(day, Day), shortText);
        }
    }
}

// The short form marks a time on another UTC date by the days it lies off.
TEST(SunText, ShortFormCountsTheDaysOff) {
    SunDay day;
    day.sun.rise = At(-6, 0);
    day.sun.set = At(24, 30, 29);
    day.civil.rise = At(-7, 35);
    day.civil.set = At(23, 59, 31);  // 00:00 of the next day, to the minute
    EXPECT_EQ(SunDayShortText(day, Day),
              "Sunrise 18:00 \u2212"
              "1d, sunset 00:30 +1d, dawn 17:35 \u2212"
              "1d, "
              "dusk 00:00 +1d UTC");
}

TEST(SunText, UtcDayStart) {
    EXPECT_EQ(UtcDayStart(Day), Day);
    EXPECT_EQ(UtcDayStart(Day + 86399.5), Day);
    EXPECT_EQ(UtcDayStart(Day - 0.5), Day - 86400);
    EXPECT_EQ(UtcDayStart(-1), -86400);
}

}  // namespace
}  // namespace quillon
