// Names of places: the country file cty.dat on a small fixture (longest
// prefix, "=" calls, zone and position overrides, "*" entities, portable
// forms, damaged files), the city file's damaged lines, and a table of the
// names people type, read through the bundled city file, iso-codes and
// Debian's cty.dat; beam-heading rows agree with the path to each row.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "places/beam_table.h"
#include "places/cty.h"
#include "places/gazetteer.h"
#include "places/place_book.h"

namespace quillon {
namespace {

// Longitudes positive to the west, as the file writes them.
constexpr const char *FixtureCty =
    "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    "    JA,JE,7J,=JA1ZZZ/MM;\n"
    "United States:            05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
    "    K,N,W,AA,K0(4)[7],KL7(1)[1]<61.40/148.87>{NA},=K1XYZ(3)[6]<40.00/70.00>;\n"
    "Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n"
    "    KH6,KH7,=K1HI;\n"
    "Christmas Island:         29:  54:  OC:  -10.48:  -105.63:    -7.0:  VK9X:\n"
    "    VK9X,=VK9XX;\n"
    "Australia:                30:  59:  OC:  -23.70:  -132.33:   -10.0:  VK:\n"
    "    VK;\n"
    "Norfolk Island:           32:  60:  OC:  -29.03:  -167.93:   -11.0:  VK9N:\n"
    "    VK9N,VK9ABC;\n"
    "France:                   14:  27:  EU:   46.00:    -2.00:    -1.0:  F:\n"
    "    F;\n"
    "England:                  14:  27:  EU:   52.77:     1.47:     0.0:  G:\n"
    "    G,M;\n"
    "Vienna Intl Ctr:          15:  28:  EU:   48.20:   -16.30:    -1.0:  *4U1V:\n"
    "    =4U1VIC,=4U2U;\n";

// Each row looks one call up in the fixture and compares the entity, the entry that matched, both
// zones and the position. Expected longitudes are positive to the east, the reverse of the
// fixture: Japan's -138.38 becomes 138.38.
TEST(Cty, PrefixRules) {
    CtyFile cty;
    // ReadCty answers with an error text, empty on success. Both checks here are fatal because the
    // rows and the fixed indexes 0, 7 and 8 further down depend on all nine records being present
    // in file order.
    ASSERT_EQ(ReadCty(FixtureCty, cty), "");
    ASSERT_EQ(cty.entities.size(), 9u);
    struct Case {
        const char *call;
        const char *entity;  // nullptr: not found
        // The entry as it stands in the file, without its overrides but with the "=" of an exact
        // call. For VK9XX it is the only column that tells the exact entry from the prefix VK9X,
        // as both belong to Christmas Island.
        const char *matched;
        int cq, itu;
        double lat, lon;
    };
    // Overrides replace just what they name: K0(4)[7] changes the zones and leaves the United
    // States position, while KL7(1)[1]<61.40/148.87> changes both. JA1ZZZ/MM is listed whole,
    // slash included, and matches as such. In VK2ABC/9 the 9 takes the place of the 2, giving
    // VK9ABC, which is Norfolk Island's; without that step VK would win and the answer would be
    // Australia.
    const Case cases[] = {
        {"JA1ABC", "Japan", "JA", 25, 45, 36.40, 138.38},
        {"ja1abc", "Japan", "JA", 25, 45, 36.40, 138.38},
        {"7J3AAA", "Japan", "7J", 25, 45, 36.40, 138.38},
        {"K1ABC", "United States", "K", 5, 8, 37.60, -91.87},
        {"W1AW", "United States", "W", 5, 8, 37.60, -91.87},
        // the longest prefix wins: KH6 over K, VK9X over VK
        {"KH6XX", "Hawaii", "KH6", 31, 61, 21.12, -157.48},
        {"VK9X", "Christmas Island", "VK9X", 29, 54, -10.48, 105.63},
        {"VK9XA", "Christmas Island", "VK9X", 29, 54, -10.48, 105.63},
        {"VK2ABC", "Australia", "VK", 30, 59, -23.70, 132.33},
        // an exact call, and one that only begins like it
        {"VK9XX", "Christmas Island", "=VK9XX", 29, 54, -10.48, 105.63},
        {"K1HI", "Hawaii", "=K1HI", 31, 61, 21.12, -157.48},
        {"K1HIA", "United States", "K", 5, 8, 37.60, -91.87},
        // zone, position and continent overrides, on a prefix and a call
        {"K0ABC", "United States", "K0", 4, 7, 37.60, -91.87},
        {"KL7AB", "United States", "KL7", 1, 1, 61.40, -148.87},
        {"K1XYZ", "United States", "=K1XYZ", 3, 6, 40.00, -70.00},
        // an entity not on the DXCC list is still an entity
        {"4U1VIC", "Vienna Intl Ctr", "=4U1VIC", 15, 28, 48.20, 16.30},
        // portable forms: the prefix part decides, /P and /M say nothing
        {"F/G4ABC", "France", "F", 14, 27, 46.00, 2.00},
        {"G4ABC/F", "France", "F", 14, 27, 46.00, 2.00},
        {"G4ABC/P", "England", "G", 14, 27, 52.77, -1.47},
        {"G4ABC/M", "England", "G", 14, 27, 52.77, -1.47},
        {"KH6/K1ABC", "Hawaii", "KH6", 31, 61, 21.12, -157.48},
        {"JA1ZZZ/MM", "Japan", "=JA1ZZZ/MM", 25, 45, 36.40, 138.38},
        // a call area digit replaces the call's own
        {"VK2ABC/9", "Norfolk Island", "VK9ABC", 32, 60, -29.03, 167.93},
        // nothing
        {"QQ1ABC", nullptr, "", 0, 0, 0, 0},
        {"JA1 ABC", nullptr, "", 0, 0, 0, 0},
        {"A/B/C", nullptr, "", 0, 0, 0, 0},
        {"", nullptr, "", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const std::optional<CallMatch> m = LookUpCall(cty, c.call);
        // For a call that must not be found, the remaining columns are fillers and are not
        // compared.
        if (!c.entity) {
            EXPECT_FALSE(m) << c.call;
            continue;
        }
        // Fatal, because the lines below dereference the optional, which is undefined when it is
        // empty.
        ASSERT_TRUE(m) << c.call;
        EXPECT_EQ(m->entity->name, c.entity) << c.call;
        EXPECT_EQ(m->matched, c.matched) << c.call;
        EXPECT_EQ(m->cqZone, c.cq) << c.call;
        EXPECT_EQ(m->ituZone, c.itu) << c.call;
        // Exact comparison of doubles works here: the file's decimals and the literals name the
        // same numbers, and turning the sign of a longitude loses no bits.
        EXPECT_EQ(m->position.lat, c.lat) << c.call;
        EXPECT_EQ(m->position.lon, c.lon) << c.call;
    }
    // England stands for the ordinary record, whose flag is set. The star in "*4U1V" clears the
    // flag for the Vienna record and is not kept in its primary prefix.
    EXPECT_FALSE(cty.entities[7].dxcc == false);
    EXPECT_FALSE(cty.entities[8].dxcc);
    EXPECT_EQ(cty.entities[8].primaryPrefix, "4U1V");
    // The time offset changes sign on reading as the longitude does: Japan's -9.0 in the file
    // becomes 9.0, hours ahead of UTC.
    EXPECT_EQ(cty.entities[0].utcOffset, 9.0);
}

// A damaged file is refused as a whole: ReadCty returns one message about the damage and leaves
// entities, prefixes and calls empty, even when good records came before the bad one.
TEST(Cty, DamagedFilesAreRefusedWithTheLine) {
    struct Case {
        std::string text;
        const char *message;
    };
    const std::string good = FixtureCty;
    const Case cases[] = {
        {good.substr(0, good.size() - 10),
         "line 17: the record is not ended by ';' (is the file cut short?)"},
        {"", "it holds no country records"},
        {"  \n\n", "it holds no country records"},
        {"<html><body>Not found</body></html>;",
         "line 1: the record '<html><body>Not found</body></html>' does not have the eight fields of a "
         "country record"},
        {"Japan: 25: 45: AS: 36.40: -138.38: -9.0: JA:\n    JA;\nX: 99: 45: AS: 1: 1: 1: X:\n X;",
         "line 3: the zones of 'X' are not zone numbers"},
        {"Japan: 25: 45: AS: 96.40: -138.38: -9.0: JA: JA;",
         "line 1: the position of 'Japan' is not latitude and longitude"},
        {"Japan: 25: 45: AS: 36.40: abc: -9.0: JA: JA;",
         "line 1: the position of 'Japan' is not latitude and longitude"},
        {"Japan: 25: 45: ASIA: 36.40: 1: -9.0: JA: JA;",
         "line 1: the continent of 'Japan' is not two letters"},
        {"Japan: 25: 45: AS: 36.40: 1: -9.0: JA: JA(4;", "line 1: the prefix 'JA(4' has an unclosed ("},
        {"Japan: 25: 45: AS: 36.40: 1: -9.0: JA: JA<1/x>;",
         "line 1: the position in 'JA<1/x>' is not latitude/longitude"},
        {"Japan: 25: 45: AS: 36.40: 1: -9.0: JA: J A;", "line 1: the prefix 'J A' is not letters and digits"},
        // a missing comma between two lines: the second line is no override
        {"Japan: 25: 45: AS: 36.40: 1: -9.0: JA: JA(25)\n    JE;",
         "line 1: the prefix 'JA(25)?    JE' has text after its overrides"},
        {std::string("Japan: 25: 45: AS: 36.40: 1: -9.0: JA: J\0A;", 44),
         "line 1: the prefix 'J?A' is not letters and digits"},
    };
    for (const Case &c : cases) {
        CtyFile cty;
        EXPECT_EQ(ReadCty(c.text, cty), c.message);
        // In the cut fixture eight complete records come before the damage, so this fails if the
        // reader stores records as it goes and does not clear them on an error.
        EXPECT_TRUE(cty.entities.empty() && cty.prefixes.empty() && cty.calls.empty());
    }
}

// The city reader keeps the same contract as the country reader: an empty string for success,
// otherwise a message with the line and no cities at all, including those read before the bad
// line.
TEST(Cities, DamagedLinesAreRefusedWithTheLine) {
    const std::string header = "geonameid\tname\tcountry\tadmin1\tfeature\tpopulation\tlatitude\tlongitude\n";
    const std::string good = "1\tA\tGB\tENG\tPPLC\t10\t51.5\t-0.1\n";
    struct Case {
        std::string text;
        const char *message;
    };
    const Case cases[] = {
        {header + good + "2\tB\tGB\tENG\tPPL\t10\t51.5\n", "line 3 does not have the eight fields of a city"},
        {header + "2\tB\tGB\tENG\tPPL\t10\t51.5\t1\t9\n", "line 2 does not have the eight fields of a city"},
        {header + "2\tB\tgb\tENG\tPPL\t10\t51.5\t1\n", "line 2 has no two-letter country code"},
        {header + "2\t\tGB\tENG\tPPL\t10\t51.5\t1\n", "line 2 has no usable name"},
        {header + "2\tB\tGB\tENG\tPPL\tmany\t51.5\t1\n", "line 2 has no population"},
        {header + "2\tB\tGB\tENG\tPPL\t10\t91\t1\n", "line 2 has no latitude and longitude"},
        {header + "2\tB\tGB\tENG\tPPL\t10\tnan\t1\n", "line 2 has no latitude and longitude"},
        {header, "it holds no cities"},
        {"1\tA\tGB\n", "line 1 is not the city file's header"},
    };
    for (const Case &c : cases) {
        std::vector<City> cities;
        EXPECT_EQ(ReadCities(c.text, cities), c.message);
        EXPECT_TRUE(cities.empty());
    }
    std::vector<City> cities;
    // The accepted text mixes line ends, "\r\n" after Small and "\n" after the others, and leaves
    // Small's admin1 field empty, which is allowed.
    ASSERT_EQ(ReadCities(header + "2\tSmall\tGB\t\tPPL\t5\t1\t2\r\n" + good, cities), "");
    ASSERT_EQ(cities.size(), 2u);
    // Small, with 5 people, comes first in the text, but A has 10 and so must be moved ahead of
    // it.
    EXPECT_EQ(cities[0].name, "A");  // most populous first
    // The feature code PPLC in A's line is what marks a capital; Small has PPL.
    EXPECT_TRUE(cities[0].capital);
}

// The real sources: the bundled city file, iso-codes and Debian's cty.dat.
class RealBook : public ::testing::Test {
protected:
    // Runs once for all tests of the fixture, since the sources are read from disk. Each step
    // returns an empty string on success and runs only if the steps before it succeeded, so
    // problem ends up holding the first failure. The buffer text is reused: each file must be
    // parsed before the next is read into it.
    static void SetUpTestSuite() {
        std::string text;
        std::vector<Country> countries;
        std::vector<City> cities;
        CtyFile cty;
        problem = ReadSmallFile(DefaultIsoCountriesPath, std::size_t{4} << 20, text);
        if (problem.empty()) problem = ReadIsoCountries(text, countries);
        if (problem.empty()) problem = ReadSmallFile(QUILLON_CITY_FILE, MaxCityBytes, text);
        if (problem.empty()) problem = ReadCities(text, cities);
        if (problem.empty()) problem = LoadCty(DefaultCtyPath, cty);
        // The book is built even after a failure, from whatever was read by then. That does no
        // harm to the tests, because SetUp skips each one while problem is not empty.
        book = new PlaceBook({}, std::move(countries), std::move(cities), std::move(cty));
    }
    static void TearDownTestSuite() { delete book; }
    void SetUp() override {
        // Skipping in SetUp keeps the test's body from running, so a machine without these data
        // files reports skipped tests and not failures.
        if (!problem.empty()) GTEST_SKIP() << problem << " (scripts/install-deps.sh installs it)";
    }
    static inline PlaceBook *book = nullptr;
    static inline std::string problem;
};

// Checks which reading wins for a text that could be a country, city, call sign, locator or pair
// of degrees, and which place is then taken.
TEST_F(RealBook, NamesPeopleType) {
    struct Case {
        const char *text;
        PlaceKind kind;
        const char *name;        // the place taken
        double lat, lon;         // its position, to 0.01°
        const char *understood;  // the answer begins so ("" to leave out)
    };
    // The name comes from the source that answered: "US" gives the country list's "United States",
    // K1ABC gives cty.dat's "United States of America". After a comma, a country, its code or a
    // division code narrows the search: "London, CA" arrives in Canada by the country code,
    // "Paris, TX" in the United States by the division code.
    const Case cases[] = {
        {"USA", PlaceKind::Country, "United States", 0, 0, "United States ("},
        {"US", PlaceKind::Country, "United States", 0, 0, ""},
        {"United States", PlaceKind::Country, "United States", 0, 0, ""},
        {"UK", PlaceKind::Country, "United Kingdom", 0, 0, ""},
        {"GB", PlaceKind::Country, "United Kingdom", 0, 0, ""},
        {"Russia", PlaceKind::Country, "Russian Federation", 0, 0, ""},
        {"Russian Federation", PlaceKind::Country, "Russian Federation", 0, 0, ""},
        {"South Korea", PlaceKind::Country, "South Korea", 0, 0, ""},
        {"Korea, Republic of", PlaceKind::Country, "South Korea", 0, 0, ""},
        {"Czechia", PlaceKind::Country, "Czechia", 0, 0, ""},
        {"Czech Republic", PlaceKind::Country, "Czechia", 0, 0, ""},
        {"czech republic", PlaceKind::Country, "Czechia", 0, 0, ""},
        {"Tokyo", PlaceKind::City, "Tokyo, Japan", 35.69, 139.69,
         "Tokyo, Japan (35.69\u00B0 N, 139.69\u00B0 E)"},
        {"Mecca", PlaceKind::City, "Mecca, Saudi Arabia", 21.43, 39.83, ""},
        {"S\u00E3o Paulo", PlaceKind::City, "S\u00E3o Paulo, Brazil", -23.55, -46.64, ""},
        {"Sao Paulo", PlaceKind::City, "S\u00E3o Paulo, Brazil", -23.55, -46.64, ""},
        {"sa\u0303o paulo", PlaceKind::City, "S\u00E3o Paulo, Brazil", -23.55, -46.64,
         ""},  // combining tilde
        {"Koln", PlaceKind::City, "K\u00F6ln, Germany", 50.93, 6.95, ""},
        // Latin letters beyond Latin-1 that do not decompose, and Turkish İ
        {"Lodz", PlaceKind::City, "\u0141\u00F3d\u017A, Poland", 51.77, 19.47, ""},
        {"\u0142\u00F3d\u017A", PlaceKind::City, "\u0141\u00F3d\u017A, Poland", 51.77, 19.47, ""},
        {"Izmir", PlaceKind::City, "\u0130zmir, T\u00FCrkiye", 38.41, 27.14, ""},
        {"\u0130ZM\u0130R", PlaceKind::City, "\u0130zmir, T\u00FCrkiye", 38.41, 27.14, ""},
        {"London", PlaceKind::City, "London, United Kingdom", 51.51, -0.13,
         "London, United Kingdom (51.51\u00B0 N, 0.13\u00B0 W); the most populous of 2 places of that "
         "name, the others: London, Canada"},
        {"London, Canada", PlaceKind::City, "London, Canada", 42.98, -81.23, ""},
        {"London, CA", PlaceKind::City, "London, Canada", 42.98, -81.23, ""},
        {"Paris, TX", PlaceKind::City, "Paris, United States", 33.66, -95.56, ""},
        {"Paris", PlaceKind::City, "Paris, France", 48.85, 2.35, ""},
        {"JA1ABC", PlaceKind::CallSign, "Japan", 36.40, 138.38,
         "JA1ABC: Japan (cty.dat, 36.40\u00B0 N, 138.38\u00B0 E)"},
        {"VK9X", PlaceKind::CallSign, "Christmas Island", -10.48, 105.63, ""},
        {"VK9XX", PlaceKind::CallSign, "Christmas Island", -10.48, 105.63, ""},
        {"UA9AA", PlaceKind::CallSign, "Asiatic Russia", 55.88, 84.08, ""},
        {"K1ABC", PlaceKind::CallSign, "United States of America", 37.60, -91.87, ""},
        {"KH6XX", PlaceKind::CallSign, "Hawaii", 21.12, -157.48, ""},
        {"VK", PlaceKind::CallSign, "Australia", -23.70, 132.33, "VK: Australia (cty.dat"},
        {"F/G4ABC", PlaceKind::CallSign, "France", 46.00, 2.00, ""},
        {"KH6", PlaceKind::CallSign, "Hawaii", 21.12, -157.48, ""},
        // listed whole in cty.dat, though it begins like a locator
        {"IO9", PlaceKind::CallSign, "Sicily", 37.50, 14.00, "IO9: Sicily (cty.dat"},
        {"JA1", PlaceKind::CallSign, "Japan", 36.40, 138.38, ""},
        {"G4ABC/P", PlaceKind::CallSign, "England", 52.77, -1.47, ""},
        {"JN18DU56HD", PlaceKind::Locator, "", 48.86, 2.29, "locator JN18DU56HD (the centre"},
        {"IO91wm", PlaceKind::Locator, "", 51.52, -0.13, ""},
        {"51.5, -0.12", PlaceKind::Degrees, "", 51.5, -0.12, "51.50\u00B0 N, 0.12\u00B0 W"},
    };
    for (const Case &c : cases) {
        const PlaceReading r = book->Read(c.text);
        ASSERT_TRUE(r) << c.text << ": " << r.error;
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.name, c.name) << c.text;
        // The zeros in the country rows are fillers. A country's single point is not compared;
        // instead the answer must tell the user that one point stands for the whole country.
        if (c.kind != PlaceKind::Country) {
            // Half a unit of the second decimal: 35.69 for Tokyo accepts 35.685 to 35.695.
            EXPECT_NEAR(r.position->lat, c.lat, 0.005) << c.text;
            EXPECT_NEAR(r.position->lon, c.lon, 0.005) << c.text;
        } else {
            EXPECT_NE(r.understood.find("one point for the whole country"), std::string::npos) << c.text;
        }
        // Only as many characters as the row gives are compared, so an empty string accepts
        // whatever answer comes, and "VK: Australia (cty.dat" leaves the position after it open.
        EXPECT_EQ(r.understood.substr(0, std::string(c.understood).size()), c.understood) << c.text;
    }
}

// A text that cannot be placed must give an error that says why, and names candidates where there
// are some.
TEST_F(RealBook, RefusalsNameTheCandidates) {
    struct Case {
        // A std::string with an explicit length can carry a NUL byte; built from the bare literal,
        // "Lon\0don" would end after "Lon".
        std::string text;
        const char *message;
    };
    // Byte positions count from 1, so both the NUL and the stray \xC3 after "Lon" are at byte 4.
    // The literal with \xC3 is split in two because a hex escape takes in every hex digit that
    // follows, and the "d" of "don" is one. \xED\xA0\x80 would decode to U+D800, and \xC0\xAF is a
    // two-byte spelling of "/".
    const Case cases[] = {
        {"Korea", "'Korea' may be South Korea or North Korea: say which"},
        {"Congo, The", "no place called 'Congo, The' was found"},
        {"Londn", "no place called 'Londn' was found; nearest names: London"},
        {"London, Peru", "no city called 'London' lies in 'Peru'"},
        {"London, Narnia", "'Narnia' is no country, country code or division code"},
        {"QQ1ABC", "no prefix of cty.dat matches the call sign 'QQ1ABC'"},
        {"JN18DU56H", "'JN18DU56H' is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters"},
        {std::string(300, 'a'), "the text is 300 bytes long; a place has at most 256"},
        {std::string("Lon\0don", 7), "the text holds a control character at byte 4"},
        {"Lon\xC3"
         "don",
         "the text is not valid UTF-8 at byte 4"},
        {"\xED\xA0\x80", "the text is not valid UTF-8 at byte 1"},  // a surrogate
        {"\xC0\xAF", "the text is not valid UTF-8 at byte 1"},      // overlong
    };
    for (const Case &c : cases) {
        const PlaceReading r = book->Read(c.text);
        EXPECT_FALSE(r) << c.text;
        // A beginning is enough here too: after "nearest names: London" the message may go on with
        // further names.
        EXPECT_EQ(r.error.substr(0, std::string(c.message).size()), c.message) << c.text;
        // The error must stay on one line, whatever text it quotes.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

// Each row's bearings and distance are those of the path to that row's
// place, and the rows come in the order asked for.
TEST_F(RealBook, BeamRowsAgreeWithTheirPaths) {
    // The same point, to two decimals, as the centre of locator IO91wm in the table of names
    // above.
    const LatLon from{51.52, -0.13};
    for (const BeamList list : {BeamList::Countries, BeamList::Prefixes, BeamList::Capitals}) {
        for (const BeamSort sort : {BeamSort::Bearing, BeamSort::Distance, BeamSort::Name}) {
            const std::vector<BeamRow> rows = BeamRows(*book, from, list, 0, sort);
            // Fatal, because the checks in the loop below would all pass on an empty list.
            ASSERT_GT(rows.size(), 150u);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const BeamRow &row = rows[i];
                const GreatCircle gc = Solve(from, row.position);
                // Exact equality, so a row's path must be what Solve gives for these same two
                // points, not a rounded or separately derived figure. The bearings are optionals:
                // a missing one equals only another missing one.
                EXPECT_EQ(row.path.sigma, gc.sigma) << row.name;
                EXPECT_EQ(row.path.shortBearing, gc.shortBearing) << row.name;
                EXPECT_EQ(row.path.longBearing, gc.longBearing) << row.name;
                // The first row has no row before it, so it gets the path checks but no order
                // check.
                if (i == 0) continue;
                const BeamRow &prev = rows[i - 1];
                if (sort == BeamSort::Distance) {
                    EXPECT_LE(prev.path.sigma, row.path.sigma);
                } else if (sort == BeamSort::Bearing) {
                    // Bearings lie below 360, so a row without one, at the starting point or its
                    // antipode, counts as 360 and belongs at the end. Equal neighbours are allowed
                    // in all three orders.
                    EXPECT_LE(prev.path.shortBearing.value_or(360), row.path.shortBearing.value_or(360));
                } else {
                    EXPECT_LE(prev.name, row.name);
                }
            }
        }
    }
    // One row per entity of the file, with its primary prefix.
    const std::vector<BeamRow> prefixes = BeamRows(*book, from, BeamList::Prefixes);
    // No entity may be dropped or listed twice, those off the DXCC list included.
    EXPECT_EQ(prefixes.size(), book->Cty().entities.size());
    // Moscow lies at 64°, Russia's one point elsewhere.
    const PlaceReading moscow = book->Read("Moscow");
    ASSERT_TRUE(moscow);
    // Reading "Moscow" and solving the path by hand gives a heading from outside the table code,
    // so the expected 64.3° does not depend on BeamRows.
    EXPECT_NEAR(*Solve(from, *moscow.position).shortBearing, 64.3, 0.1);
    // The fourth argument is the least population a listed city may have, and the limit itself is
    // included; the calls above pass 0 for it.
    for (const BeamRow &row : BeamRows(*book, from, BeamList::Cities, 10000000)) {
        EXPECT_GE(row.population, 10000000) << row.name;
    }
}

}  // namespace
}  // namespace quillon
