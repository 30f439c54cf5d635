#include "overlay/sun_text.h"

#include <cmath>
#include <cstdio>

#include "geometry/rounding.h"

namespace quillon {

namespace {

// Year, month and day of the civil date days after 1970-01-01 (Howard
// Hinnant's civil-from-days).
void CivilDate(std::int64_t days, int &year, int &month, int &day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

double UtcDayStart(double t) noexcept { return std::floor(t / DaySeconds) * DaySeconds; }

std::string SunClockText(double t, double utcDayStart) {
    const std::int64_t minutes = std::int64_t(RoundHalfEven(t / 60));
    const std::int64_t days = (minutes >= 0 ? minutes : minutes - 1439) / 1440;
    const std::int64_t ofDay = minutes - days * 1440;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", int(ofDay / 60), int(ofDay % 60));
    if (double(days) * DaySeconds == utcDayStart) return text;
    int year = 0, month = 0, day = 0;
    CivilDate(days, year, month, day);
    char dated[48];
    std::snprintf(dated, sizeof dated, "%04d-%02d-%02d %s", year, month, day, text);
    return dated;
}

namespace {

// The day in words, each time written by clock; dawn is "civil dawn", or
// just "dawn" where room is short (dusk is civil dusk either way).
template <typename Clock>
std::string DayText(const SunDay &day, const Clock &clock, const std::string &dawn) {
    std::string text;
    const SunCrossings &sun = day.sun;
    if (sun.rise || sun.set) {
        text = (sun.rise ? "Sunrise " + clock(*sun.rise) : std::string("No sunrise")) + ", " +
               (sun.set ? "sunset " + clock(*sun.set) : std::string("no sunset"));
    } else {
        text = sun.alwaysAbove ? "Sun up all day (polar day)" : "Sun down all day (polar night)";
    }
    const SunCrossings &civil = day.civil;
    if (civil.rise || civil.set) {
        return text + ", " + (civil.rise ? dawn + " " + clock(*civil.rise) : "no " + dawn) + ", " +
               (civil.set ? "dusk " + clock(*civil.set) : std::string("no dusk"));
    }
    // With the sun up all day the twilight says nothing more.
    if (sun.alwaysAbove && !sun.rise && !sun.set) return text;
    return text + (civil.alwaysAbove ? ", civil twilight all night" : ", no civil twilight");
}

}  // namespace

std::string SunDayText(const SunDay &day, double utcDayStart) {
    return DayText(
        day, [&](double t) { return SunClockText(t, utcDayStart) + " UTC"; }, "civil dawn");
}

std::string SunDayShortText(const SunDay &day, double utcDayStart) {
    const auto clock = [&](double t) {
        // The time of day, and how many days off the date it lies.
        const double minute = RoundHalfEven(t / 60) * 60;
        const double dayStart = UtcDayStart(minute);
        std::string text = SunClockText(minute, dayStart);
        const auto days = std::int64_t((dayStart - utcDayStart) / DaySeconds);
        if (days != 0) {
            text += (days < 0 ? " \u2212" : " +") + std::to_string(days < 0 ? -days : days) + "d";
        }
        return text;
    };
    const bool anyTime = day.sun.rise || day.sun.set || day.civil.rise || day.civil.set;
    return DayText(day, clock, "dawn") + (anyTime ? " UTC" : "");
}

}  // namespace quillon
