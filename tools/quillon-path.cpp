// quillon-path: the great-circle path from one place to another: distance,
// the initial bearings of the short and the long path, the midpoint and the
// antipode of the start, on the sphere that the map is drawn on, and beside
// them the WGS84 ellipsoidal distance and azimuths from GeographicLib; and
// sunrise, sunset and civil twilight at both places on a chosen day.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDateTime>

#include "cli/cli.h"
#include "cli/place_cli.h"
#include "cli/views.h"
#include "geometry/angles.h"
#include "geometry/sun_times.h"
#include "overlay/number_text.h"
#include "overlay/overlay.h"
#include "overlay/sun_text.h"
#include "places/beam_table.h"
#include "places/geodesic.h"
#include "places/great_circle.h"
#include "places/place_text.h"
#include "quillon_version.h"

namespace {

using namespace quillon;
using namespace quillon::cli;

// Works out the path between two places, or a table of paths from one place to many, and prints it
// as text, JSON or CSV. Main hides arguments that look like negative numbers from the parser,
// restores the places, checks which options go together and turns FROM into a position; PrintTable
// then takes over for --table, otherwise TO is read and the single path printed. Both branches
// turn central angles into distances in the chosen unit and set the WGS84 figures beside them.
// Undefined bearings travel as empty optionals and become null, a dash, an empty field or a
// sentence. The output is gathered in one string and written at the end, so bad input found on the
// way leaves no half-printed result.
constexpr const char *Tool = "quillon-path";

QString Help() {
    return QStringLiteral(
        "Usage: quillon-path FROM TO [--at TIME] [--units km|mi|nmi] [--json] [--cty FILE]\n"
        "       quillon-path FROM --table countries|prefixes|capitals|cities\n"
        "                    [--min-population N] [--sort bearing|distance|name]\n"
        "                    [--units km|mi|nmi] [--csv|--json] [--cty FILE]\n"
        "\n"
        "Prints the great-circle path from FROM to TO: the distance, the initial\n"
        "bearing of the short path and of the long path (the other way round the\n"
        "globe), the midpoint and the antipode of FROM, each position in decimal\n"
        "degrees and as a Maidenhead locator. Distances are on the sphere of radius\n"
        "6371.0088 km that the map is drawn on; the WGS84 ellipsoidal distance and\n"
        "azimuths, from GeographicLib, are given beside them. Then sunrise, sunset\n"
        "and civil dawn and dusk at FROM and at TO, in UTC to the minute: the\n"
        "moments the sun's centre is 50' (refraction and semidiameter) and 6 degrees\n"
        "below the horizon, over each place's mean solar day (mean local midnight to\n"
        "midnight, local time being UTC plus 4 minutes a degree of longitude east),\n"
        "or polar day and night in words. A time on another UTC date is dated.\n"
        "\n"
        "A place is one argument (quote it in the shell), written as decimal degrees\n"
        "(51.5, -0.12 or 51.5N 0.12W), degrees, minutes and seconds (51\u00B030'26\"N\n"
        "0\u00B07'39\"W or 51 30 26 N 0 7 39 W), a Maidenhead locator of 2 to 12\n"
        "characters (IO91wm: the centre of the square), a country by any ISO name\n"
        "or code (New Zealand, USA, UK: one point for the whole country), a city\n"
        "(Tokyo, London, Canada, Paris, TX: the most populous of a name, the others\n"
        "named), or a call sign or prefix (JA1ABC, VK9X, F/G4ABC: the entity's\n"
        "point in the country file cty.dat). Each place line says what was read.\n"
        "\n"
        "--table prints a beam-heading table from FROM: one row per country,\n"
        "cty.dat entity (with its primary prefix, continent and zones), capital or\n"
        "city, with the short-path and long-path bearing and distance and the\n"
        "WGS84 azimuth beside the sphere's.\n"
        "\n"
        "  --at TIME      the day of the sun's times: an ISO 8601 date (2026-12-21:\n"
        "                 that date at each place) or date and time (2026-12-21T18:00Z:\n"
        "                 the day at each place that holds the moment; UTC unless a\n"
        "                 zone is given); today's UTC date by default\n"
        "  --units UNITS  km (default), mi (statute miles) or nmi (nautical miles)\n"
        "  --json         print one JSON object instead of text\n"
        "  --table LIST   a beam-heading table: countries, prefixes, capitals or cities\n"
        "  --min-population N  leave out cities of fewer people (capitals, cities)\n"
        "  --sort KEY     order the table by bearing, distance or name (default)\n"
        "  --csv          print the table as CSV\n"
        "  --cty FILE     read call signs from FILE instead of Debian's cty.dat\n"
        "  -h, --help     show this help\n"
        "  --version      show the version\n"
        "\n"
        "Bearings are degrees clockwise from true north. Between antipodes every\n"
        "direction is a shortest path, and between one place and itself there is\n"
        "none: the bearings are then undefined and said so.\n"
        "Exit status: 0 done, 1 no usable world atlas for a country name, 2 bad\n"
        "command line or a place that is not understood.\n");
}

// The shortest text that reads back as the same double, for JSON.
std::string JsonNumber(double v) {
    // The shortest form of a double takes at most 24 characters ("-2.2250738585072014e-308"), so
    // 64 is ample. std::to_chars ignores the locale, which keeps the decimal point a point as JSON
    // requires; it writes no terminating zero, hence the string built from the two pointers.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("null");
}

std::string JsonString(const std::string &s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // Quote and backslash share this branch because JSON escapes both by putting a
            // backslash before the character itself.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// An undefined value, such as the bearing between antipodes, stays in the JSON as null, so the set
// of keys does not depend on the places.
std::string JsonOptional(const std::optional<double> &v) { return v ? JsonNumber(*v) : "null"; }

// A position as a JSON object: unrounded degrees, with a six-character locator for reading by eye.
// The locator names a square, so it is coarser than the two numbers and cannot replace them.
std::string JsonPosition(LatLon p) {
    return "{\"latitude\":" + JsonNumber(p.lat) + ",\"longitude\":" + JsonNumber(p.lon) +
           ",\"locator\":" + JsonString(Locator(p, 6)) + "}";
}

// Describes a place as typed (text) and as read (r). r.position must hold a value: it is
// dereferenced without a test. Keys that belong to one kind of place are added for that kind
// alone, so a reader has to look at "kind" before expecting "others" or "prefix".
std::string JsonPlace(const std::string &text, const PlaceReading &r) {
    // The chain ends in "degrees" without testing for it, so a new PlaceKind would be reported as
    // degrees until it gets a branch here.
    const char *kind = r.kind == PlaceKind::Country    ? "country"
                       : r.kind == PlaceKind::City     ? "city"
                       : r.kind == PlaceKind::CallSign ? "call sign"
                       : r.kind == PlaceKind::Locator  ? "locator"
                                                       : "degrees";
    std::string out = "{\"text\":" + JsonString(text) + ",\"kind\":\"" + kind + "\"";
    if (!r.name.empty()) out += ",\"name\":" + JsonString(r.name);
    out += ",\"understood\":" + JsonString(r.understood);
    // A city has "others" even when no other city shares its name; the array is then empty, not
    // absent.
    if (r.kind == PlaceKind::City) {
        out += ",\"others\":[";
        // The comma goes before each entry but the first (i is 0 there), so the list has no
        // trailing comma, which JSON forbids.
        for (std::size_t i = 0; i < r.others.size(); ++i) out += (i ? "," : "") + JsonString(r.others[i]);
        out += "]";
    }
    if (r.kind == PlaceKind::CallSign) {
        out += ",\"prefix\":" + JsonString(r.prefix) + ",\"continent\":" + JsonString(r.continent) +
               ",\"cq_zone\":" + std::to_string(r.cqZone) + ",\"itu_zone\":" + std::to_string(r.ituZone);
    }
    return out + ",\"latitude\":" + JsonNumber(r.position->lat) +
           ",\"longitude\":" + JsonNumber(r.position->lon) +
           ",\"locator\":" + JsonString(Locator(*r.position, 6)) + "}";
}

// "51.520833, -0.125000  IO91wm"
std::string TextPosition(LatLon p) { return FormatDegrees(p, 6) + "  " + Locator(p, 6); }

// For the single-path text output: value is already in units, and this adds one decimal and the
// unit's name without converting anything.
std::string TextDistance(double value, Units units) {
    return FixedText(value, 1, true, false) + " " + UnitName(units);
}

// Rounds to one decimal and keeps north as "0.0": 359.94 prints as 359.9, while 359.96 would round
// up to a full turn and is replaced by 0 first. PrintTable applies the same limit to its CSV
// bearings, so the two have to change together.
std::string TextBearing(double degrees) {
    // 359.95 and above would print as "360.0".
    const double b = degrees >= 359.95 ? 0 : degrees;
    return FixedText(b, 1, false, false) + "\u00B0";
}

// The sun's days at FROM and TO for --at (today's UTC date by default), and
// the UTC date they are told against.
struct SunDays {
    // POSIX seconds of 00:00 UTC on the date asked for. SunDayText gets it as the date to compare
    // against, and the JSON takes its "date" from it.
    double utcDayStart = 0;
    SunDay from, to;
};

// Chooses one moment for each place and asks SunDayAt for the solar day around it. The two moments
// differ when a bare date was given, because noon comes at another UTC time on another longitude;
// with a time of day both places use the same moment.
SunDays SunDaysOf(const Options &options, LatLon a, LatLon b) {
    // The default is cut to its first ten characters, "2026-06-21" from "2026-06-21T12:00:00Z", so
    // it has no T and is handled below as a bare date, as if the user had typed it.
    const std::string text =
        options.IsSet(QStringLiteral("at"))
            ? options.Value(QStringLiteral("at"))
            : QDateTime::currentDateTimeUtc().toString(Qt::ISODate).left(10).toStdString();
    // Checks the text before anything is printed: an --at that is not a moment ends here as a
    // usage error naming the option.
    const double moment = ParseMoment("--at", text);
    SunDays days;
    days.utcDayStart = UtcDayStart(moment);
    // A date alone ("2026-12-21", read as its midnight UTC) is that date at
    // each place: the solar day that holds its mean local noon.
    const bool dateAlone = text.find_first_of("Tt ") == std::string::npos;
    const auto dayAt = [&](LatLon p) {
        // 43200 s is noon, and 240 s is the 4 minutes the sun takes for one degree. At longitude
        // 151.2 E, noon comes 151.2 * 240 = 36288 s earlier, at 6912 s or 01:55:12 UTC; at 90 W it
        // comes 21600 s later, at 18:00 UTC. Using UTC noon for both would pick a neighbouring
        // solar day near longitude 180.
        const double t = dateAlone ? days.utcDayStart + 43200 - p.lon * 240 : moment;
        return SunDayAt(p.lat, p.lon, t);
    };
    days.from = dayAt(a);
    days.to = dayAt(b);
    return days;
}

// Turns a missing sunrise or twilight into null and a present one into a quoted UTC time.
std::string JsonMoment(const std::optional<double> &t) {
    return t ? JsonString(MomentText(*t)) : std::string("null");
}

// {"sunrise":"2026-12-21T08:03:41Z","sunset":…,"civil_dawn":…,"civil_dusk":…,
//  "polar":null|"day"|"night"}: times to the second, null when there is none.
std::string JsonSunDay(const SunDay &day) {
    // Polar means that the sun has neither a rise nor a set that day; a day with one of the two is
    // not polar. Civil twilight is not consulted, so a polar night can still have a civil dawn and
    // dusk.
    const bool polar = !day.sun.rise && !day.sun.set;
    return "{\"sunrise\":" + JsonMoment(day.sun.rise) + ",\"sunset\":" + JsonMoment(day.sun.set) +
           ",\"civil_dawn\":" + JsonMoment(day.civil.rise) + ",\"civil_dusk\":" + JsonMoment(day.civil.set) +
           ",\"polar\":" + (polar ? (day.sun.alwaysAbove ? "\"day\"" : "\"night\"") : "null") + "}";
}

// A place that starts like a negative number ("-33.87 151.21", "−33.87 …")
// is an argument, not an option: each is replaced by a stand-in that the
// parser takes as a positional argument, and put back after parsing. After
// "--" the parser itself takes everything as positional.
QStringList ShieldNegativePlaces(const QStringList &args, QStringList &shielded) {
    QStringList out;
    bool rest = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Set at the first "--" and never cleared: from there on arguments pass unchanged.
        if (arg == QStringLiteral("--")) rest = true;
        // A digit or point after the sign tells a place from an option: "-33.87 151.21" and "-.5
        // 10" match, "-h" and "--json" do not. The length test comes first because arg[1] is read.
        const bool negative = arg.size() >= 2 && (arg[0] == u'-' || arg[0] == QChar(0x2212)) &&
                              (arg[1].isDigit() || arg[1] == u'.');
        // Entry 0 is the program's name, not something the user typed as a place, so it is left
        // alone.
        if (i > 0 && !rest && negative) {
            // The first shielded argument becomes the character 1 followed by "0", the next by
            // "1". The size is taken before the append, so it is the index the original is about
            // to get. Writing the digits through %1 also keeps them out of the \x escape, which
            // would swallow any hex digits directly after it.
            out.append(QStringLiteral("\x01%1").arg(shielded.size()));
            shielded.append(arg);
        } else {
            out.append(arg);
        }
    }
    return out;
}

// Returns s unchanged unless it holds a comma, a quote or a newline; then it is enclosed in quotes
// and inner quotes are doubled, so a name such as Paris, TX stays one field.
std::string CsvField(const std::string &s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (const char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The beam-heading table of list from the place from, in text, CSV or JSON.
int PrintTable(const Options &options, const PlaceReading &from, const std::string &fromText, Units units,
               const QStringList &shielded) {
    // The options are checked before the place data is looked at, so a mistyped list or key is
    // reported as a usage error even when a data file is missing too.
    const std::string listText = options.Value(QStringLiteral("table"));
    BeamList list = BeamList::Countries;
    if (listText == "countries")
        list = BeamList::Countries;
    else if (listText == "prefixes")
        list = BeamList::Prefixes;
    else if (listText == "capitals")
        list = BeamList::Capitals;
    else if (listText == "cities")
        list = BeamList::Cities;
    else
        UsageError("--table '" + listText + "' is not countries, prefixes, capitals or cities");
    // Name order holds when --sort is absent, as the help says.
    BeamSort sort = BeamSort::Name;
    if (options.IsSet(QStringLiteral("sort"))) {
        const std::string text = options.Value(QStringLiteral("sort"));
        if (text == "bearing")
            sort = BeamSort::Bearing;
        else if (text == "distance")
            sort = BeamSort::Distance;
        else if (text == "name")
            sort = BeamSort::Name;
        else
            UsageError("--sort '" + text + "' is not bearing, distance or name");
    }
    std::int64_t minPopulation = 0;
    if (options.IsSet(QStringLiteral("min-population"))) {
        std::string text = options.Value(QStringLiteral("min-population"));
        // A negative number was shielded from the parser as a place.
        if (!text.empty() && text[0] == '\x01') {
            text = shielded.value(QString::fromStdString(text.substr(1)).toInt()).toStdString();
        }
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), minPopulation);
        // All three tests are needed: ec catches empty text, text without a leading number and
        // values beyond 64 bits; ptr catches leftovers, as in "5000k", where reading stops at the
        // k; and "-5" parses well as a signed number, so the sign is tested apart.
        if (ec != std::errc{} || ptr != text.data() + text.size() || minPopulation < 0) {
            UsageError("--min-population '" + text + "' is not a number of people");
        }
    }
    const bool csv = options.IsSet(QStringLiteral("csv"));
    const bool json = options.IsSet(QStringLiteral("json"));
    if (csv && json) UsageError("--csv cannot be combined with --json");
    const PlaceBook &book = Places();
    // An empty source would give a table with a heading and no rows, which looks like an answer.
    // The three checks turn it into a failure that gives the reason, each for the lists that
    // depend on that source.
    if (list == BeamList::Prefixes && book.Cty().entities.empty()) {
        Failure("the prefixes table needs the country file: " + book.CtyProblem());
    }
    if ((list == BeamList::Capitals || list == BeamList::Cities) && book.Cities().empty()) {
        Failure("the " + listText + " table needs the city file: " + PlaceSourceProblems());
    }
    if (list == BeamList::Countries && book.Countries().empty()) {
        Failure("the countries table needs iso-codes: " + PlaceSourceProblems());
    }
    // from must carry a position; PrintTable does not test it.
    const LatLon a = *from.position;
    const std::vector<BeamRow> rows = BeamRows(book, a, list, minPopulation, sort);
    // These two flags decide the extra columns in the heading and in the rows. They cannot both be
    // true, as list has one value; for countries both are false.
    const bool withPrefix = list == BeamList::Prefixes;
    const bool withCountry = list == BeamList::Capitals || list == BeamList::Cities;
    std::string out;
    if (json) {
        out = "{\"from\":" + JsonPlace(fromText, from) + ",\"table\":\"" + listText + "\",\"units\":\"" +
              UnitName(units) + "\",\"rows\":[";
    } else if (csv) {
        // The heading must keep the order in which the CSV rows are put together below, optional
        // columns included: country and population, or prefix, continent and zones, come between
        // name and latitude.
        out = std::string("name,") + (withCountry ? "country,population," : "") +
              (withPrefix ? "prefix,continent,cq_zone,itu_zone," : "") +
              "latitude,longitude,short_bearing,short_distance,long_bearing,long_distance,"
              "wgs84_azimuth,wgs84_distance\n";
    } else {
        out = "from " + from.understood + ", distances in " + UnitName(units) + "\n";
    }
    // Counts JSON rows, to put a comma before each one after the first; the CSV and text branches
    // leave it at 0.
    std::size_t index = 0;
    for (const BeamRow &row : rows) {
        const EllipsoidPath wgs = Wgs84Path(a, row.position);
        const double shortDistance = ArcLength(row.path.sigma, units);
        // The long path is the rest of the full circle. For places a quarter turn apart sigma is
        // pi/2, so the short path is about 10007.6 km and the long one three times that, 30022.7
        // km.
        const double longDistance = ArcLength(2 * ExactPi - row.path.sigma, units);
        // Metres to kilometres, then to the chosen unit: 18520 m is 18.52 km, and at 1.852 km to
        // the nautical mile that makes 10 nmi.
        const double wgsDistance = wgs.metres / 1000 / KmPerUnit(units);
        if (json) {
            // Opens the row's object; the two braces that end the row close "wgs84" and then the
            // row itself.
            out += std::string(index++ ? "," : "") + "{\"name\":" + JsonString(row.name);
            if (withCountry) {
                out += ",\"country\":" + JsonString(row.country) +
                       ",\"population\":" + std::to_string(row.population);
            }
            if (withPrefix) {
                out += ",\"prefix\":" + JsonString(row.prefix) +
                       ",\"continent\":" + JsonString(row.continent) +
                       ",\"cq_zone\":" + std::to_string(row.cqZone) +
                       ",\"itu_zone\":" + std::to_string(row.ituZone);
            }
            // JSON keeps numbers at full precision, unlike the text and CSV rows, which round
            // distances and bearings to one decimal.
            out += ",\"latitude\":" + JsonNumber(row.position.lat) +
                   ",\"longitude\":" + JsonNumber(row.position.lon) +
                   ",\"short_path\":{\"bearing\":" + JsonOptional(row.path.shortBearing) +
                   ",\"distance\":" + JsonNumber(shortDistance) +
                   "},\"long_path\":{\"bearing\":" + JsonOptional(row.path.longBearing) +
                   ",\"distance\":" + JsonNumber(longDistance) +
                   "},\"wgs84\":{\"azimuth\":" + JsonNumber(wgs.azimuthFrom) +
                   ",\"distance\":" + JsonNumber(wgsDistance) + "}}";
            continue;
        }
        // A dash keeps the place of an undefined bearing, so the words of a text row stay in the
        // same order.
        const auto bearing = [](const std::optional<double> &b) {
            return b ? TextBearing(*b) : std::string("-");
        };
        const auto number = [](double v) { return FixedText(v, 1, false, false); };
        if (csv) {
            // CSV bearings have no degree sign, so that a spreadsheet reads them as numbers, and
            // an undefined one is an empty field. A bearing of 359.97 becomes 0.0 here as in
            // TextBearing.
            const auto plain = [&](const std::optional<double> &b) {
                return b ? FixedText(*b >= 359.95 ? 0 : *b, 1, false, false) : std::string();
            };
            // Latitude and longitude come from FormatDegrees as one text with ", " between them.
            // Replacing that by a bare comma makes two fields without a leading space, matching
            // the two columns of the heading. Names go through CsvField because they may contain
            // commas.
            out += CsvField(row.name) + "," +
                   (withCountry ? CsvField(row.country) + "," + std::to_string(row.population) + "," : "") +
                   (withPrefix ? CsvField(row.prefix) + "," + row.continent + "," +
                                     std::to_string(row.cqZone) + "," + std::to_string(row.ituZone) + ","
                               : "") +
                   FormatDegrees(row.position, 4).replace(FormatDegrees(row.position, 4).find(", "), 2, ",") +
                   "," + plain(row.path.shortBearing) + "," + number(shortDistance) + "," +
                   plain(row.path.longBearing) + "," + number(longDistance) + "," + plain(wgs.azimuthFrom) +
                   "," + number(wgsDistance) + "\n";
            continue;
        }
        std::string label = row.name;
        if (withCountry) label += ", " + row.country;
        if (withPrefix) {
            // Replaces the label instead of adding to it, so that the prefix comes first in the
            // row.
            label = row.prefix + "  " + row.name + "  " + row.continent + " CQ " +
                    std::to_string(row.cqZone) + " ITU " + std::to_string(row.ituZone);
        }
        out += label + "  short " + bearing(row.path.shortBearing) + " " + number(shortDistance) + "  long " +
               bearing(row.path.longBearing) + " " + number(longDistance) + "  WGS84 " +
               TextBearing(wgs.azimuthFrom) + " " + number(wgsDistance) + "\n";
    }
    // CSV and text rows already end in a newline; JSON still needs its array and outer object
    // closed.
    if (json) out += "]}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}

// Options are settled before places are looked up, and places before any geometry, so the first
// error reported is about the command line. Its return value is the exit status; usage errors and
// failures leave through UsageError and Failure instead.
int Main(const QStringList &rawArgs) {
    // Has to stay alive and unchanged until the places are restored and PrintTable has run, since
    // both look up originals in it by index.
    QStringList shielded;
    const QStringList args = ShieldNegativePlaces(rawArgs, shielded);
    QCommandLineParser parser;
    parser.addOptions({
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("version"), QString()},
        {QStringLiteral("units"), QString(), QStringLiteral("UNITS")},
        {QStringLiteral("json"), QString()},
        {QStringLiteral("cty"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("table"), QString(), QStringLiteral("LIST")},
        {QStringLiteral("min-population"), QString(), QStringLiteral("N")},
        {QStringLiteral("sort"), QString(), QStringLiteral("KEY")},
        {QStringLiteral("csv"), QString()},
        {QStringLiteral("at"), QString(), QStringLiteral("TIME")},
    });
    // Options is built on parser after its options have been added, and parser has to outlive it.
    Options options(parser);
    // With false there is nothing left to do, and the program ends with status 0.
    if (!options.Parse(args, Help(), 2)) return 0;
    // Comes before the checks on places, so that --version works without FROM and TO.
    if (options.IsSet(QStringLiteral("version"))) {
        std::printf("%s (Quillon) %s\n", Tool, Version);
        return 0;
    }
    QStringList places = options.Positionals();
    for (QString &place : places) {
        // The number after the marker character is the index given by ShieldNegativePlaces: marker
        // and "0" become shielded[0]. This has to happen before a place is read or quoted in an
        // error message.
        if (place.startsWith(QChar(1))) place = shielded[place.mid(1).toInt()];
    }
    // Must precede PlaceArgument and PrintTable, which look places up; a path set later would not
    // serve the reading of FROM.
    if (options.IsSet(QStringLiteral("cty"))) SetCtyPath(options.Value(QStringLiteral("cty")));
    const bool table = options.IsSet(QStringLiteral("table"));
    // Two places may pass the parser because a single path needs both, but a table starts from
    // FROM alone, so a second one is refused here.
    if (table && places.size() > 1) {
        UsageError("unexpected argument '" + places[1].toStdString() + "' (see --help)");
    }
    if (!table) {
        // Refused rather than ignored, so that nobody takes an unsorted or unfiltered answer for
        // what was asked. --json is not in the list because it works with and without --table.
        for (const char *name : {"min-population", "sort", "csv"}) {
            if (options.IsSet(QString::fromLatin1(name))) {
                UsageError(std::string("--") + name + " belongs to --table");
            }
        }
    }
    if (table && options.IsSet(QStringLiteral("at"))) UsageError("--at does not belong to --table");
    if (table && places.empty()) UsageError("FROM is missing (see --help)");
    // Also guards the indexing below: after these checks places[0] exists, and places[1] exists
    // whenever no table is wanted.
    if (places.size() < 2 && !table) {
        UsageError(places.empty() ? "FROM and TO are missing (see --help)" : "TO is missing (see --help)");
    }
    Units units = Units::Km;
    if (options.IsSet(QStringLiteral("units"))) {
        const std::string text = options.Value(QStringLiteral("units"));
        if (!ParseUnits(text, units)) {
            UsageError("--units '" + text + "' is not km, mi or nmi");
        }
    }
    const std::string fromText = places[0].toStdString();
    const PlaceReading from = PlaceArgument("FROM", fromText);
    // Leaves before TO is read, since a table has none.
    if (table) return PrintTable(options, from, fromText, units, shielded);
    const std::string toText = places[1].toStdString();
    const PlaceReading to = PlaceArgument("TO", toText);
    const LatLon a = *from.position, b = *to.position;

    const GreatCircle gc = Solve(a, b);
    const double shortDistance = ArcLength(gc.sigma, units);
    // gc.sigma is the central angle of the short path in radians, so 2 pi minus it is the way
    // round the other side. For coincident places this is the whole circumference, though the
    // bearing is undefined.
    const double longDistance = ArcLength(2 * ExactPi - gc.sigma, units);
    const LatLon antipode = Antipode(a);
    const EllipsoidPath wgs = Wgs84Path(a, b);
    const double wgsDistance = wgs.metres / 1000 / KmPerUnit(units);
    // Compared with a tolerance, not with zero, so that places a rounding error apart count as
    // one. It chooses between the two explanations for a missing bearing; it does not itself make
    // the bearing undefined.
    const bool coincident = gc.sigma <= CoincidentAngle;
    // Computed ahead of both output forms, so a bad --at is reported before anything is printed,
    // with --json too.
    const SunDays sun = SunDaysOf(options, a, b);

    if (options.IsSet(QStringLiteral("json"))) {
        // Distances and bearings are unrounded here, and distances are in the unit named by
        // "units", except the sphere's radius, which stays in kilometres. The date is the first
        // ten characters of the day's start, "2026-12-21" from "2026-12-21T00:00:00Z".
        std::string out =
            "{\"from\":" + JsonPlace(fromText, from) + ",\"to\":" + JsonPlace(toText, to) + ",\"units\":\"" +
            UnitName(units) + "\",\"sphere_radius_km\":" + JsonNumber(EarthRadiusKm) +
            ",\"short_path\":{\"distance\":" + JsonNumber(shortDistance) +
            ",\"bearing\":" + JsonOptional(gc.shortBearing) +
            "},\"long_path\":{\"distance\":" + JsonNumber(longDistance) +
            ",\"bearing\":" + JsonOptional(gc.longBearing) +
            "},\"midpoint\":" + (gc.midpoint ? JsonPosition(*gc.midpoint) : std::string("null")) +
            ",\"antipode_of_from\":" + JsonPosition(antipode) +
            ",\"wgs84\":{\"distance\":" + JsonNumber(wgsDistance) +
            ",\"azimuth_from\":" + JsonNumber(wgs.azimuthFrom) +
            ",\"azimuth_to\":" + JsonNumber(wgs.azimuthTo) +
            "},\"sun\":{\"date\":" + JsonString(MomentText(sun.utcDayStart).substr(0, 10)) +
            ",\"from\":" + JsonSunDay(sun.from) + ",\"to\":" + JsonSunDay(sun.to) + "}}\n";
        std::fputs(out.c_str(), stdout);
        return 0;
    }

    const auto placeLine = [](const char *label, const PlaceReading &r) {
        std::string line = std::string(label) + TextPosition(*r.position);
        // What was understood is added where a name or call sign was looked up, since the user may
        // have meant another one. Degrees and locators are left without it: the position on the
        // line already shows how they were read.
        if (r.kind == PlaceKind::Country || r.kind == PlaceKind::City || r.kind == PlaceKind::CallSign) {
            line += "  " + r.understood;
        }
        return line + "\n";
    };
    std::string out = placeLine("from              ", from) + placeLine("to                ", to);
    // A bearing is missing in two cases, and this picks the sentence for the one at hand. It is
    // used below only where the optional is empty, so for an ordinary path it is never printed.
    const char *why = coincident ? "undefined: FROM and TO are the same place"
                                 : "undefined: FROM and TO are antipodes, every direction "
                                   "is a shortest path";
    out += "short path        " + TextDistance(shortDistance, units) + ", bearing " +
           (gc.shortBearing ? TextBearing(*gc.shortBearing) : std::string(why)) + "\n";
    out += "long path         " + TextDistance(longDistance, units) + ", bearing " +
           (gc.longBearing ? TextBearing(*gc.longBearing) : std::string(why)) + "\n";
    out += "midpoint          " +
           (gc.midpoint ? TextPosition(*gc.midpoint)
                        : std::string("undefined: every great circle through antipodes "
                                      "has its own")) +
           "\n";
    out += "antipode of FROM  " + TextPosition(antipode) + "\n";
    out += "sphere            radius " + FixedText(EarthRadiusKm, 4, true, false) + " km\n";
    out += "WGS84 ellipsoid   " + TextDistance(wgsDistance, units) + ", azimuth " +
           TextBearing(wgs.azimuthFrom) + " leaving FROM, " + TextBearing(wgs.azimuthTo) +
           " arriving at TO (GeographicLib)\n";
    // The day's UTC start goes along with both places, so that a time falling on another UTC date
    // can be shown with its date.
    out += "sun at FROM       " + SunDayText(sun.from, sun.utcDayStart) + "\n";
    out += "sun at TO         " + SunDayText(sun.to, sun.utcDayStart) + "\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Arguments and Main both run inside the function given to Run, and what Run returns becomes
    // the exit status. The application object is created first and lives until Run is done.
    return Run(Tool, [&] { return Main(Arguments(argc, argv)); });
}
