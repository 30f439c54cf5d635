// Reading places from text: one table of texts that are understood, with
// their exact positions, and one of texts that are refused, with the message
// that says what was not understood.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "places/great_circle.h"
#include "places/place_text.h"

namespace quillon {
namespace {

// A few countries, two of them with accents in their names.
const std::vector<NamedPlace> Countries = {
    {"New Zealand", {-41.8, 172.8}},       {"Niger", {17.4, 9.4}}, {"Nigeria", {9.6, 8.1}},
    {"C\xC3\xB4te d'Ivoire", {7.6, -5.6}},  // Côte d'Ivoire
    {"\xC3\x85land", {60.2, 20.0}},         // Åland
    {"Bosnia and Herz.", {44.2, 17.8}},
};

// The centre of a locator square, written out pair by pair.
constexpr double IO91wmLat = -90 + 14 * 10 + 1 + 12.0 / 24 + 1.0 / 48;
constexpr double IO91wmLon = -180 + 8 * 20 + 9 * 2 + 22 * (2.0 / 24) + 1.0 / 24;

// Each row goes through ReadPlace with the same list of countries, so a row also shows that its
// text is not taken for one of the other kinds: IO91 is a locator and not an unknown name.
TEST(PlaceText, AcceptedTexts) {
    struct Case {
        const char *text;
        // Degrees, north and east positive. They are compared without a tolerance, so a row must
        // write its value as an expression that rounds to the same double as the reader's own
        // arithmetic.
        double lat, lon;
        PlaceKind kind;
        // The name as the list spells it, not as it was typed: "Cote d'Ivoire" comes back with its
        // accent. Empty for degrees and locators.
        const char *name;
    };
    // 51 + 0.5 + 0.00722 = 51.50722. The divisors are written 60.0 and 3600.0 because 30 / 60 in
    // integers would be 0.
    const double lat5130 = 51 + 30 / 60.0 + 26 / 3600.0;   // 51°30'26"
    // The minus stands before the whole sum, giving -0.1275. With zero degrees a sign on the
    // degrees alone would be lost and the result would lie east; the row with "-0°7'39"" checks
    // that the reader keeps that sign too.
    const double lon0739 = -(0 + 7 / 60.0 + 39 / 3600.0);  // 0°7'39" W
    // Literals are split after a byte such as \xB0 when a digit follows, because a hex escape
    // takes in every hex digit after it: "\xB030" would be one escape too large for a char. Join
    // the pieces only where the next character is not a hex digit, such as a blank.
    const Case cases[] = {
        // decimal degrees
        {"51.5, -0.12", 51.5, -0.12, PlaceKind::Degrees, ""},
        {"51.5 -0.12", 51.5, -0.12, PlaceKind::Degrees, ""},
        {"51.5N 0.12W", 51.5, -0.12, PlaceKind::Degrees, ""},
        {"51.5 n 0.12 w", 51.5, -0.12, PlaceKind::Degrees, ""},
        {"N51.5 W0.12", 51.5, -0.12, PlaceKind::Degrees, ""},
        {"0.12W 51.5N", 51.5, -0.12, PlaceKind::Degrees, ""},  // letters decide the order
        {"-33.87 151.21", -33.87, 151.21, PlaceKind::Degrees, ""},
        {"\xE2\x88\x92"
         "33.87 +151.21",
         -33.87, 151.21, PlaceKind::Degrees, ""},  // − sign
        {"  51.5 ;-0.12\t", 51.5, -0.12, PlaceKind::Degrees, ""},
        {"33.87S, 151.21E", -33.87, 151.21, PlaceKind::Degrees, ""},
        {".5 5.", 0.5, 5, PlaceKind::Degrees, ""},
        {"90 180", 90, 180, PlaceKind::Degrees, ""},
        {"90S 180W", -90, -180, PlaceKind::Degrees, ""},
        // degrees, minutes and seconds
        {"51\xC2\xB0"
         "30'26\"N 0\xC2\xB0"
         "7'39\"W",
         lat5130, lon0739, PlaceKind::Degrees, ""},
        {"51 30 26 N 0 7 39 W", lat5130, lon0739, PlaceKind::Degrees, ""},
        {"51\xC2\xB0"
         "30\xE2\x80\xB2"
         "26\xE2\x80\xB3N 0\xC2\xB0"
         "7\xE2\x80\xB2"
         "39\xE2\x80\xB3W",
         lat5130, lon0739, PlaceKind::Degrees, ""},  // ′ ″
        {"51\xC2\xB0 30\xE2\x80\xB2 26\xE2\x80\xB3 N, 0\xC2\xB0 7\xE2\x80\xB2 39\xE2\x80\xB3 W", lat5130,
         lon0739, PlaceKind::Degrees, ""},
        {"51\xC2\xBA"
         "30'26''N 0\xC2\xBA"
         "7'39''W",
         lat5130, lon0739, PlaceKind::Degrees, ""},
        {"51\xC2\xB0"
         "30'26\" -0\xC2\xB0"
         "7'39\"",
         lat5130, lon0739, PlaceKind::Degrees, ""},
        {"40\xC2\xB0"
         "42'N 74\xC2\xB0"
         "0'W",
         40 + 42 / 60.0, -74, PlaceKind::Degrees, ""},
        {"40\xC2\xB0"
         "42.5'N 74\xC2\xB0W",
         40 + 42.5 / 60.0, -74, PlaceKind::Degrees, ""},
        // locators: the centre of the square
        {"IO", -90 + 14 * 10 + 5, -180 + 8 * 20 + 10, PlaceKind::Locator, ""},
        {"IO91", 51.5, -1, PlaceKind::Locator, ""},
        {"IO91wm", IO91wmLat, IO91wmLon, PlaceKind::Locator, ""},
        {"io91WM", IO91wmLat, IO91wmLon, PlaceKind::Locator, ""},
        {" IO91wm ", IO91wmLat, IO91wmLon, PlaceKind::Locator, ""},
        {"IO91wm42", -90 + 14 * 10 + 1 + 12.0 / 24 + 2.0 / 240 + 1.0 / 480,
         -180 + 8 * 20 + 9 * 2 + 22 * (2.0 / 24) + 4 * (2.0 / 240) + 1.0 / 240, PlaceKind::Locator, ""},
        {"AA00aa00", -90 + 1.0 / 480, -180 + 1.0 / 240, PlaceKind::Locator, ""},
        // 10 and 12 characters: a 24 × 24 and then a 10 × 10 division more
        {"IO91wm42ab",
         -90 + 14 * 10 + 1 * 1 + 12 * (1.0 / 24) + 2 * (1.0 / 240) + 1 * (1.0 / 5760) + (1.0 / 5760) / 2,
         -180 + 8 * 20 + 9 * 2 + 22 * (2.0 / 24) + 4 * (2.0 / 240) + 0 * (2.0 / 5760) + (2.0 / 5760) / 2,
         PlaceKind::Locator, ""},
        {"io91WM42AB37",
         -90 + 14 * 10 + 1 * 1 + 12 * (1.0 / 24) + 2 * (1.0 / 240) + 1 * (1.0 / 5760) + 7 * (1.0 / 57600) +
             (1.0 / 57600) / 2,
         -180 + 8 * 20 + 9 * 2 + 22 * (2.0 / 24) + 4 * (2.0 / 240) + 0 * (2.0 / 5760) + 3 * (2.0 / 57600) +
             (2.0 / 57600) / 2,
         PlaceKind::Locator, ""},
        {"RR99xx99", -90 + 17 * 10 + 9 + 23.0 / 24 + 9.0 / 240 + 1.0 / 480,
         -180 + 17 * 20 + 9 * 2 + 23 * (2.0 / 24) + 9 * (2.0 / 240) + 1.0 / 240, PlaceKind::Locator, ""},
        // country names: case, blanks and accents do not matter
        {"New Zealand", -41.8, 172.8, PlaceKind::Country, "New Zealand"},
        {"  new   ZEALAND ", -41.8, 172.8, PlaceKind::Country, "New Zealand"},
        {"Cote d'Ivoire", 7.6, -5.6, PlaceKind::Country, "C\xC3\xB4te d'Ivoire"},
        {"\xC3\xA5LAND", 60.2, 20.0, PlaceKind::Country, "\xC3\x85land"},
        {"niger", 17.4, 9.4, PlaceKind::Country, "Niger"},  // not Nigeria
    };
    for (const Case &c : cases) {
        // Names the text in every failure below, as the checks themselves would show only the
        // differing values.
        SCOPED_TRACE(c.text);
        const PlaceReading r = ReadPlace(c.text, Countries);
        // An assertion and not an expectation, since the position is dereferenced below and a
        // refused text may have none. It leaves the whole test, so the rows after the first
        // refused one are not tried.
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(r.error, "");
        // Exact equality: a reader that is off by one rounding step fails here.
        EXPECT_EQ(r.position->lat, c.lat);
        EXPECT_EQ(r.position->lon, c.lon);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.name, c.name);
    }
}

// The messages are compared whole, so rewording one in the reader means changing its rows here.
// What a message quotes is part of the check: sometimes the entire text, sometimes only the
// coordinate at fault, as '91N' out of "0W 91N".
TEST(PlaceText, RejectedTexts) {
    struct Case {
        const char *text;
        const char *message;
    };
    // Several rows fix which complaint wins when more than one would fit. "91N" lacks a longitude,
    // yet its range is reported first, while "51N" is told what is missing. "IS91" is refused as a
    // locator for its S, but "UK", also with a letter past R, is an unknown country. "N51.5 0.12W"
    // is refused for mixing a leading and a trailing letter, though "N51.5 W0.12" is accepted
    // above.
    const Case cases[] = {
        {"", "no place was given"},
        {"   ", "no place was given"},
        {"91N", "the latitude '91N' is beyond 90 degrees"},
        {"91, 0", "the latitude '91' is beyond 90 degrees"},
        {"0W 91N", "the latitude '91N' is beyond 90 degrees"},
        {"0, 180.5", "the longitude '180.5' is beyond 180 degrees"},
        {"IO9", "'IO9' is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters"},
        {"IO91w", "'IO91w' is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters"},
        {"IO91wm4", "'IO91wm4' is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters"},
        {"IS91", "'IS91' is not a locator: field letters run from A to R"},
        {"IO91wy", "'IO91wy' is not a locator: subsquare letters run from A to X"},
        {"IO91wmx2", "'IO91wmx2' is not a locator: extended square digits run from 0 to 9"},
        {"IO91wm42ay", "'IO91wm42ay' is not a locator: extended subsquare letters run from A to X"},
        {"IO91wm42ab3x",
         "'IO91wm42ab3x' is not a locator: the eleventh and twelfth characters run from 0 to 9"},
        {"IO91wm42ab37a", "'IO91wm42ab37a' is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters"},
        {"51\xC2\xB0"
         "70'",
         "the minutes '70' in '51\xC2\xB0"
         "70'' are not below 60"},
        {"51\xC2\xB0"
         "30'60\"N 0W",
         "the seconds '60' in '51\xC2\xB0"
         "30'60\"N' are not below 60"},
        {"51N", "'51N' is only one coordinate; the longitude is missing"},
        {"0.12W", "'0.12W' is only one coordinate; the latitude is missing"},
        {"51.5", "'51.5' is only one coordinate; give latitude and longitude"},
        {"51 30 26 0 7 39",
         "in '51 30 26 0 7 39' it is not clear where the latitude ends; put a comma between the "
         "two, or N/S and E/W after them"},
        {"51.5 -0.12 7",
         "in '51.5 -0.12 7' it is not clear where the latitude ends; put a comma between the "
         "two, or N/S and E/W after them"},
        {"51.5N -0.12", "in '51.5N -0.12' it is not clear which hemisphere letter belongs to which number"},
        {"N51.5 0.12W", "in 'N51.5 0.12W' it is not clear which hemisphere letter belongs to which number"},
        {"1e5 0", "in '1e5 0' it is not clear which hemisphere letter belongs to which number"},
        {"51.5, -0.12, 3", "'51.5, -0.12, 3' has more than one comma"},
        {", 51.5", "the comma in ', 51.5' separates nothing from one coordinate"},
        {"-51.5N 0.12W", "'-51.5N' has both a sign and a hemisphere letter"},
        {"51.5.3 0", "'51.5.' has two decimal points"},
        {"51.5\xC2\xB0"
         "30'N 0W",
         "only the last number of '51.5\xC2\xB0"
         "30'N' may have a fraction"},
        {"51\xC2\xB0-30'N 0W", "the minutes '-30' in '51\xC2\xB0-30'N' have a sign"},
        {"51 30'' N 0 W", "'51 30'' N' has seconds where minutes belong"},
        {"30' 0", "'30' 0' has minutes where degrees belong"},
        {"51 30 26 1 N 0 W", "'51 30 26 1 N' has more than degrees, minutes and seconds"},
        {"51N 0N", "'51N 0N' has two latitudes"},
        {"0E 10W", "'0E 10W' has two longitudes"},
        {"51 N S", "'S' has no number"},
        {"S 33 52 N", "in 'S 33 52 N' it is not clear which hemisphere letter belongs to which number"},
        {"\xC2\xB0 51 0", "the mark '\xC2\xB0' in '\xC2\xB0 51 0' follows no number"},
        {"51 x 0", "'x' is not understood"},
        {"51 North 0 West", "'North' is not understood"},
        {"51# 0", "'#' is not understood"},
        {"51\xC3\xA9 0", "'\xC3\xA9' is not understood"},  // é
        {"- 51 0", "'-' is not a number"},
        {"N", "'N' has no number"},
        {"Atlantis", "no country called 'Atlantis' was found"},
        {"New Zeland", "no country called 'New Zeland' was found; nearest names: New Zealand"},
        {"Nigr", "no country called 'Nigr' was found; nearest names: Niger"},
        {"Bosnia", "no country called 'Bosnia' was found; nearest names: Bosnia and Herz."},
        {"UK", "no country called 'UK' was found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const PlaceReading r = ReadPlace(c.text, Countries);
        // An expectation is enough here: no position is read, and if a text is wrongly accepted
        // the next check still shows which message was absent.
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, c.message);
    }
}

// Without a list of names every name is unknown, and a known one is refused
// rather than matched to something else.
TEST(PlaceText, NamesNeedAList) {
    // The same text is accepted above when the list is passed, so the refusal comes from leaving
    // out the second argument alone.
    const PlaceReading r = ReadPlace("New Zealand");
    EXPECT_FALSE(r);
    // The message stops after "was found": with no names to compare there are no nearest names to
    // offer.
    EXPECT_EQ(r.error, "no country called 'New Zealand' was found");
}

// The opposite direction to reading: from a position to the letters and digits of the square that
// holds it, then back again through LocatorCentre.
TEST(PlaceText, LocatorOfAPosition) {
    struct Case {
        LatLon p;
        // Characters asked for. The row with 5 expects a locator of 6, so the result can be longer
        // than the request.
        int length;
        const char *locator;
    };
    // For 40.71, -74.01 the longitude from the corner is 105.99: 5 fields (F), then 2 squares,
    // then 1.99 · 12 = 23.88, so x. The latitude is 130.71: 13 fields (N), then 0, then 0.71 · 24
    // = 17.04, so r. Together they give FN20xr. At latitude 90 the same count would start a
    // nineteenth field, S, so the pole is kept in the last row of R instead, while longitude 180
    // wraps round to A.
    const Case cases[] = {
        {{IO91wmLat, IO91wmLon}, 6, "IO91wm"},
        {{IO91wmLat, IO91wmLon}, 2, "IO"},
        {{IO91wmLat, IO91wmLon}, 4, "IO91"},
        {{IO91wmLat, IO91wmLon}, 5, "IO91wm"},  // other lengths give 6
        {{40.71, -74.01}, 6, "FN20xr"},
        {{-41.8, 172.8}, 6, "RE68je"},
        {{-90, -180}, 8, "AA00aa00"},
        {{90, 180}, 8, "AR09ax09"},    // top row; 180 is -180
        {{90.5, 0}, 4, "JR09"},        // clamped
        {{0, 0}, 6, "JJ00aa"},         // corners belong to the square north-east of them
        {{40.7, -74}, 8, "FN30aq08"},  // 40°42' exactly, though 40.7 is a hair below it
        {{-0.000001, -0.000001}, 6, "II99xx"},
    };
    for (const Case &c : cases) {
        // The position is printed because several rows share one position or one length, and the
        // locator alone would not tell which failed.
        EXPECT_EQ(Locator(c.p, c.length), c.locator) << c.p.lat << ", " << c.p.lon;
    }
    // One coordinate that is not a number is enough to give an empty string. NaN compares false
    // with every limit, so it needs an answer of its own beside the clamping that handles 90.5.
    EXPECT_EQ(Locator({std::nan(""), 0}), "");
    // Every square's centre names the square again.
    for (const char *locator : {"AA00aa00", "RR99xx99", "IO91wm42", "FN20xr55", "RE68je09", "JJ00aa00"}) {
        // The centre is the point to test because it lies half a square from each edge, 1/480° in
        // latitude and 1/240° in longitude at 8 characters, so rounding cannot push it into a
        // neighbour.
        const std::optional<LatLon> centre = LocatorCentre(locator);
        // Guards the dereference on the next line, which would be undefined for an empty optional.
        ASSERT_TRUE(centre) << locator;
        // The length must match that of the texts in the list. The comparison minds case: the
        // first pair comes back in capitals and the third in small letters, as they were given.
        EXPECT_EQ(Locator(*centre, 8), locator);
    }
}

TEST(PlaceText, FormatDegrees) {
    // Without a second argument six decimals are written, latitude first.
    EXPECT_EQ(FormatDegrees({51.5, -0.12}), "51.500000, -0.120000");
    // A tiny negative value that rounds to zero loses its minus; plain printf formatting would
    // give "-0.000000".
    EXPECT_EQ(FormatDegrees({-0.0000001, 0}, 6), "0.000000, 0.000000");
    // 51.520833 is cut to four decimals, and -0.125 is filled up with a zero to the same number.
    EXPECT_EQ(FormatDegrees({IO91wmLat, IO91wmLon}, 4), "51.5208, -0.1250");
}

}  // namespace
}  // namespace quillon
