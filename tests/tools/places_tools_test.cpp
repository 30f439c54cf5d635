// Places on the command line, end to end: quillon-path run as a separate
// process, its figures compared with the core's own; quillon-render --at and
// --target against the plain render; bad input refused with one line and
// exit status 2.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "geometry/sun_times.h"
#include "overlay/sun_text.h"
#include "places/great_circle.h"
#include "places/place_text.h"
#include "support/test_folder.h"

namespace quillon {
namespace {

struct PathRun {
    int status = -1;
    std::string out;
    std::string err;
};

PathRun RunTool(const char *tool, const std::vector<std::string> &args) {
    QStringList list;
    for (const std::string &a : args) list.append(QString::fromStdString(a));
    QProcess process;
    process.start(QString::fromUtf8(tool), list);
    PathRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

PathRun RunPath(const std::vector<std::string> &args) { return RunTool(QUILLON_PATH, args); }

const QJsonObject RunJson(const std::vector<std::string> &args) {
    std::vector<std::string> withJson = args;
    withJson.push_back("--json");
    const PathRun run = RunPath(withJson);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

// The lines of the text output, each without its end.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return lines;
}

TEST(PathTool, PrintsTheFiguresOfTheCore) {
    const PathRun run = RunPath({"IO91wm",
                                 "40\xC2\xB0"
                                 "42'N 74\xC2\xB0"
                                 "0'W"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 10u) << run.out;
    EXPECT_EQ(lines[0], "from              51.520833, -0.125000  IO91wm");
    EXPECT_EQ(lines[1], "to                40.700000, -74.000000  FN30aq");
    // The figures themselves, through the JSON output, equal the core's to
    // the last bit (numbers are written so that they read back exactly).
    const LatLon a = *ReadPlace("IO91wm").position;
    const LatLon b{40 + 42 / 60.0, -74};
    const GreatCircle gc = Solve(a, b);
    const QJsonObject json = RunJson({"IO91wm",
                                      "40\xC2\xB0"
                                      "42'N 74\xC2\xB0"
                                      "0'W"});
    EXPECT_EQ(json["from"]["latitude"].toDouble(), a.lat);
    EXPECT_EQ(json["to"]["latitude"].toDouble(), b.lat);
    EXPECT_EQ(json["short_path"]["distance"].toDouble(), ArcLength(gc.sigma, Units::Km));
    EXPECT_EQ(json["short_path"]["bearing"].toDouble(), *gc.shortBearing);
    EXPECT_EQ(json["long_path"]["distance"].toDouble(),
              ArcLength(2 * std::numbers::pi - gc.sigma, Units::Km));
    EXPECT_EQ(json["long_path"]["bearing"].toDouble(), *gc.longBearing);
    EXPECT_EQ(json["midpoint"]["latitude"].toDouble(), gc.midpoint->lat);
    EXPECT_EQ(json["antipode_of_from"]["longitude"].toDouble(), Antipode(a).lon);
    EXPECT_EQ(json["antipode_of_from"]["locator"].toString().toStdString(), Locator(Antipode(a)));
    EXPECT_EQ(json["from"]["kind"].toString(), QStringLiteral("locator"));
    EXPECT_EQ(json["to"]["kind"].toString(), QStringLiteral("degrees"));
    EXPECT_EQ(json["units"].toString(), QStringLiteral("km"));
}

// The sun's times at FROM and TO are the core's: for a date, that date's
// solar day at each place (its mean local noon's); for a moment, the day at
// each place that holds it; today's UTC date by default. London and Suva,
// beyond the date line, where the morning falls on the UTC date before.
TEST(PathTool, SunTimesAtBothPlaces) {
    const LatLon london{51.5074, -0.1278}, suva{-18.1416, 178.4419};
    const std::string from = "51.5074, -0.1278", to = "-18.1416, 178.4419";
    const double date = 1797811200;  // 2026-12-21T00:00:00Z
    const PathRun run = RunPath({from, to, "--at", "2026-12-21"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 10u) << run.out;
    const auto dayOf = [&](LatLon p, double t) { return SunDayAt(p.lat, p.lon, t); };
    EXPECT_EQ(lines[8],
              "sun at FROM       " + SunDayText(dayOf(london, date + 43200 - london.lon * 240), date));
    EXPECT_EQ(lines[9], "sun at TO         " + SunDayText(dayOf(suva, date + 43200 - suva.lon * 240), date));
    EXPECT_EQ(lines[8],
              "sun at FROM       Sunrise 08:04 UTC, sunset 15:53 UTC, civil dawn 07:23 UTC, "
              "dusk 16:34 UTC");
    EXPECT_NE(lines[9].find("Sunrise 2026-12-20 "), std::string::npos) << lines[9];

    // A moment: 18:00Z is already the 22nd in Suva, whose day that is.
    const double moment = date + 18 * 3600;
    const QJsonObject json = RunJson({from, to, "--at", "2026-12-21T18:00Z"});
    const QJsonObject sun = json["sun"].toObject();
    EXPECT_EQ(sun["date"].toString(), QStringLiteral("2026-12-21"));
    // The place as the tool read it.
    const SunDay suvaDay =
        dayOf({json["to"]["latitude"].toDouble(), json["to"]["longitude"].toDouble()}, moment);
    EXPECT_EQ(QDateTime::fromString(sun["to"]["sunrise"].toString(), Qt::ISODate).toSecsSinceEpoch(),
              qint64(*suvaDay.sun.rise));
    EXPECT_TRUE(sun["to"]["polar"].isNull());
    EXPECT_GE(*suvaDay.sun.rise, moment - 86400);

    // Tromsø in December: polar night in words and as null times.
    const QJsonObject north = RunJson({"69.6492, 18.9553", to, "--at", "2026-12-21"});
    EXPECT_EQ(north["sun"]["from"]["polar"].toString(), QStringLiteral("night"));
    EXPECT_TRUE(north["sun"]["from"]["sunrise"].isNull());
    EXPECT_FALSE(north["sun"]["from"]["civil_dawn"].isNull());

    // Today by default.
    const QString before = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    const QJsonObject today = RunJson({from, to});
    const QString after = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    const QString shown = today["sun"]["date"].toString();
    EXPECT_TRUE(shown == before || shown == after) << shown.toStdString();

    for (const std::vector<std::string> &bad :
         {std::vector<std::string>{from, to, "--at", "tomorrow"},
          std::vector<std::string>{from, "--table", "countries", "--at", "2026-12-21"}}) {
        const PathRun refused = RunPath(bad);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("--at"), std::string::npos) << refused.err;
    }
}

// Each unit divides the same kilometres; the ellipsoid's figures are
// GeographicLib's, checked on lines whose length is known: a quarter of the
// equator is a·π/2 and a quarter meridian of WGS84 is 10,001,965.729 m.
TEST(PathTool, UnitsAndTheEllipsoid) {
    const QJsonObject quarter = RunJson({"0, 0", "0, 90"});
    const double km = quarter["short_path"]["distance"].toDouble();
    EXPECT_NEAR(km, 6371.0088 * std::numbers::pi / 2, 1e-9);
    for (const auto &[unit, factor] : {std::pair{"mi", 1.609344}, std::pair{"nmi", 1.852}}) {
        const QJsonObject json = RunJson({"0, 0", "0, 90", "--units", std::string(unit)});
        EXPECT_EQ(json["units"].toString().toStdString(), std::string(unit));
        EXPECT_NEAR(json["short_path"]["distance"].toDouble(), km / factor, 1e-9) << unit;
    }
    const QJsonObject equator = RunJson({"0, 0", "0, 90"});
    EXPECT_NEAR(equator["wgs84"]["distance"].toDouble(), 6378.137 * std::numbers::pi / 2, 1e-6);
    EXPECT_NEAR(equator["wgs84"]["azimuth_from"].toDouble(), 90, 1e-9);
    const QJsonObject meridian = RunJson({"0, 0", "90, 0"});
    EXPECT_NEAR(meridian["wgs84"]["distance"].toDouble(), 10001.965729, 1e-6);
    EXPECT_NEAR(meridian["wgs84"]["azimuth_from"].toDouble(), 0, 1e-9);
}

// Where the bearing has no meaning the tool says so, in words and as null.
TEST(PathTool, UndefinedBearingsAreSaidSo) {
    struct Case {
        const char *from, *to, *reason;
        bool midpoint;
    };
    const Case cases[] = {
        {"90N 0E", "90S 0E", "undefined: FROM and TO are antipodes, every direction is a shortest path",
         false},
        {"51.5, -0.12", "-51.5, 179.88",
         "undefined: FROM and TO are antipodes, every direction is a shortest path", false},
        {"IO91wm", "io91WM", "undefined: FROM and TO are the same place", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        const PathRun run = RunPath({c.from, c.to});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 10u);  // the figures, then the sun at each place
        EXPECT_NE(lines[2].find(std::string("bearing ") + c.reason), std::string::npos) << lines[2];
        EXPECT_NE(lines[3].find(std::string("bearing ") + c.reason), std::string::npos) << lines[3];
        EXPECT_EQ(lines[4].find("undefined") == std::string::npos, c.midpoint) << lines[4];
        const QJsonObject json = RunJson({c.from, c.to});
        EXPECT_TRUE(json["short_path"]["bearing"].isNull());
        EXPECT_TRUE(json["long_path"]["bearing"].isNull());
        EXPECT_EQ(json["midpoint"].isNull(), !c.midpoint);
    }
}

// Country names come from the bundled world atlas, at a point inside the
// country; a place that starts with a minus sign is a place, not an option.
TEST(PathTool, CountryNamesAndNegativePlaces) {
    const QJsonObject json = RunJson({"new zealand", "-33.87 151.21"});
    EXPECT_EQ(json["from"]["kind"].toString(), QStringLiteral("country"));
    EXPECT_EQ(json["from"]["name"].toString(), QStringLiteral("New Zealand"));
    const double lat = json["from"]["latitude"].toDouble();
    const double lon = json["from"]["longitude"].toDouble();
    EXPECT_TRUE(lat > -48 && lat < -34 && lon > 166 && lon < 179) << lat << ", " << lon;
    EXPECT_EQ(json["to"]["latitude"].toDouble(), -33.87);
    EXPECT_EQ(json["to"]["longitude"].toDouble(), 151.21);
}

TEST(PathTool, BadInputIsOneLineAndStatus2) {
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const Case cases[] = {
        {{"IO91w", "IO91"},
         "quillon-path: FROM: 'IO91w' is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters\n"},
        {{"IO91", "91N"}, "quillon-path: TO: the latitude '91N' is beyond 90 degrees\n"},
        {{"51\xC2\xB0"
          "70'",
          "IO91"},
         "quillon-path: FROM: the minutes '70' in '51\xC2\xB0"
         "70'' are not below 60\n"},
        {{"New Zeland", "IO91"},
         "quillon-path: FROM: no place called 'New Zeland' was found; nearest names: New "
         "Zealand\n"},
        {{"IO91"}, "quillon-path: TO is missing (see --help)\n"},
        {{}, "quillon-path: FROM and TO are missing (see --help)\n"},
        {{"IO91", "IO92", "IO93"}, "quillon-path: unexpected argument 'IO93' (see --help)\n"},
        {{"IO91", "IO92", "--units", "ft"}, "quillon-path: --units 'ft' is not km, mi or nmi\n"},
        {{"IO91", "IO92", "--json", "--json"}, "quillon-path: --json is given more than once\n"},
    };
    for (const Case &c : cases) {
        const PathRun run = RunPath(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

// Names in the users' words, end to end: each place line says what was
// read; a call sign needs the country file, and --cty names another.
TEST(PathTool, CitiesCountriesAndCallSigns) {
    const QJsonObject tokyo = RunJson({"IO91wm", "Tokyo"})["to"].toObject();
    EXPECT_EQ(tokyo["kind"].toString(), QStringLiteral("city"));
    EXPECT_EQ(tokyo["understood"].toString(), QStringLiteral("Tokyo, Japan (35.69\u00B0 N, 139.69\u00B0 E)"));
    const PathRun run = RunPath({"IO91wm", "London"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("London, United Kingdom (51.51\u00B0 N, 0.13\u00B0 W); the most populous of 2 "
                           "places of that name, the others: London, Canada\n"),
              std::string::npos)
        << run.out;

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quillon-cty-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string cty = (dir / "cty.dat").string();
    std::FILE *f = std::fopen(cty.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("Testland: 14: 27: EU: 10.00: -20.00: -1.0: T9Z:\n    T9Z;\n", f);
    std::fclose(f);
    const QJsonObject call = RunJson({"IO91wm", "T9ZAB", "--cty", cty})["to"].toObject();
    EXPECT_EQ(call["kind"].toString(), QStringLiteral("call sign"));
    EXPECT_EQ(call["understood"].toString(),
              QStringLiteral("T9ZAB: Testland (cty.dat, 10.00\u00B0 N, 20.00\u00B0 E)"));
    EXPECT_EQ(call["cq_zone"].toInt(), 14);
    const std::string missing = (dir / "missing.dat").string();
    const PathRun refused = RunPath({"IO91wm", "JA1ABC", "--cty", missing});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "quillon-path: TO: 'JA1ABC' is read as a call sign, but the country file " +
                               missing + " cannot be read\n");
    // Everything else works without it.
    EXPECT_EQ(RunPath({"IO91wm", "Tokyo", "--cty", missing}).status, 0);
    std::filesystem::remove_all(dir);
}

// The beam-heading table: one row per place, each with the figures of the
// path to it; CSV has a header and one line a row.
TEST(PathTool, BeamHeadingTable) {
    const QJsonObject json = RunJson({"IO91wm", "--table", "capitals", "--sort", "bearing"});
    const QJsonArray rows = json["rows"].toArray();
    ASSERT_GT(rows.size(), 150);
    const LatLon from = *LocatorCentre("IO91wm");
    double previous = -1;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const GreatCircle gc = Solve(from, {row["latitude"].toDouble(), row["longitude"].toDouble()});
        EXPECT_EQ(row["short_path"]["bearing"].toDouble(), *gc.shortBearing);
        EXPECT_EQ(row["long_path"]["bearing"].toDouble(), *gc.longBearing);
        EXPECT_EQ(row["short_path"]["distance"].toDouble(), ArcLength(gc.sigma, Units::Km));
        EXPECT_LE(previous, *gc.shortBearing);
        previous = *gc.shortBearing;
    }
    const PathRun csv = RunPath({"IO91wm", "--table", "cities", "--min-population", "10000000", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "name,country,population,latitude,longitude,short_bearing,short_distance,long_bearing,"
              "long_distance,wgs84_azimuth,wgs84_distance");
    EXPECT_GT(std::count(csv.out.begin(), csv.out.end(), '\n'), 10);
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const Case cases[] = {
        {{"IO91wm", "--table", "rivers"},
         "quillon-path: --table 'rivers' is not countries, prefixes, capitals or cities\n"},
        {{"IO91wm", "--table", "cities", "--sort", "size"},
         "quillon-path: --sort 'size' is not bearing, distance or name\n"},
        {{"IO91wm", "--table", "cities", "--min-population", "-5"},
         "quillon-path: --min-population '-5' is not a number of people\n"},
        {{"IO91wm", "--table", "cities", "--csv", "--json"},
         "quillon-path: --csv cannot be combined with --json\n"},
        {{"IO91wm", "IO92", "--csv"}, "quillon-path: --csv belongs to --table\n"},
    };
    for (const Case &c : cases) {
        const PathRun run = RunPath(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, c.message);
    }
}

// quillon-render --at and --target. Each test renders small maps of the
// bundled grid into a folder of its own.
class RenderPlaces : public test::FolderTest {
protected:
    RenderPlaces() : FolderTest("quillon-places") {}

    // Renders a 400 x 200 map with args; the image, or a null one.
    QImage Render(std::vector<std::string> args, const char *name) {
        const std::string out = (dir_ / name).string();
        args.insert(args.end(), {"--size", "400x200", "-o", out});
        const PathRun run = RunTool(QUILLON_RENDER, args);
        EXPECT_EQ(run.status, 0) << run.err;
        return QImage(QString::fromStdString(out));
    }
};

// The shortest text that reads back as the same double.
std::string Exact(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

TEST_F(RenderPlaces, AtIsTheSameTopPointAsLatAndLon) {
    // The locator's centre, and a country's label point as quillon-path
    // reads it: the same map as the numbers typed out.
    const QJsonObject nz = RunJson({"New Zealand", "IO91"});
    const double nzLat = nz["from"]["latitude"].toDouble();
    const double nzLon = nz["from"]["longitude"].toDouble();
    struct Case {
        std::string at, lat, lon;
    };
    const Case cases[] = {
        {"IO91", "51.5", "-1"},
        {"51 30 N 0 7.5 W", "51.5", "-0.125"},
        {"New Zealand", Exact(nzLat), Exact(nzLon)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        const QImage at = Render({"--at", c.at}, "at.png");
        const QImage numbers = Render({"--lat", c.lat, "--lon", c.lon}, "numbers.png");
        ASSERT_FALSE(at.isNull());
        EXPECT_TRUE(at == numbers);
    }
}

// The target changes only the pixels near its marker and its two columns:
// everything else stays exactly the render's.
TEST_F(RenderPlaces, TargetDrawsOnlyItsPathsAndMarker) {
    const std::vector<std::string> top = {"--at", "IO91wm", "--heading", "0"};
    const QImage plain = Render(top, "plain.png");
    std::vector<std::string> withTarget = top;
    withTarget.insert(withTarget.end(), {"--target", "40.7, -74"});
    const QImage drawn = Render(withTarget, "target.png");
    ASSERT_FALSE(plain.isNull());
    ASSERT_EQ(drawn.size(), plain.size());
    // Where the target lies: its bearing column and distance row (heading 0:
    // column = (180 - bearing)·W/360, row = distance·H/π).
    const LatLon from = *ReadPlace("IO91wm").position;
    const GreatCircle gc = Solve(from, {40.7, -74});
    const double w = 400, h = 200;
    double k = std::nearbyint((180 - *gc.shortBearing) * w / 360);
    k -= std::floor(k / w) * w;
    const double column = k + 0.5;
    const double opposite = std::fmod(column + w / 2, w);
    const double row = gc.sigma * h / std::numbers::pi;
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == drawn.pixel(x, y)) continue;
            ++changed;
            const double cx = x + 0.5, cy = y + 0.5;
            const bool nearColumn = std::fabs(cx - column) < 3 || std::fabs(cx - opposite) < 3;
            // The marker's corners lie 7 px out; its line and halo reach
            // 1.7 px beyond them, and a pixel's centre half a diagonal more.
            const bool nearMarker = std::hypot(cx - column, cy - row) < 10.5;
            EXPECT_TRUE(nearColumn || nearMarker) << "pixel " << x << ", " << y;
        }
    }
    EXPECT_GT(changed, 200);  // both columns, top to bottom, were drawn
}

// On the round map (north up) the target changes only the pixels near the
// diameter through it (the short path out to it, the long path the other way
// out to the rim and in from the rim) and near its marker, and the short
// path's middle is drawn: before, --target was ignored there.
TEST_F(RenderPlaces, TargetOnTheRoundMapIsARadius) {
    const auto disc = [this](std::vector<std::string> args, const char *name) {
        const std::string out = (dir_ / name).string();
        args.insert(args.end(), {"--shape", "round", "--at", "IO91wm", "--size", "301", "-o", out});
        const PathRun run = RunTool(QUILLON_RENDER, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return QImage(QString::fromStdString(out));
    };
    const QImage plain = disc({}, "plain.png");
    struct Case {
        const char *target;
        LatLon at;
    };
    const QJsonObject nz = RunJson({"New Zealand", "IO91"})["from"].toObject();
    const Case cases[] = {
        {"40.7, -74", {40.7, -74}},
        {"New Zealand", {nz["latitude"].toDouble(), nz["longitude"].toDouble()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const QImage drawn = disc({"--target", c.target}, "target.png");
        ASSERT_FALSE(plain.isNull());
        ASSERT_EQ(drawn.size(), plain.size());
        const GreatCircle gc = Solve(*ReadPlace("IO91wm").position, c.at);
        // Heading 0: bearing β points clockwise from straight up.
        const double beta = *gc.shortBearing * std::numbers::pi / 180;
        const double centre = 301 / 2.0;
        const double r = gc.sigma / std::numbers::pi * centre;
        const double ux = std::sin(beta), uy = -std::cos(beta);
        const double mx = centre + r * ux, my = centre + r * uy;  // the marker
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) == drawn.pixel(x, y)) continue;
                ++changed;
                const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
                const bool nearLine = std::fabs(dx * uy - dy * ux) < 3;
                const bool nearMarker = std::hypot(x + 0.5 - mx, y + 0.5 - my) < 10.5;
                EXPECT_TRUE(nearLine || nearMarker) << "pixel " << x << ", " << y;
            }
        }
        EXPECT_GT(changed, 250);  // the whole diameter
        const QPoint middle(int(centre + r / 2 * ux), int(centre + r / 2 * uy));
        EXPECT_NE(drawn.pixel(middle), plain.pixel(middle)) << "the short path's middle";
    }
}

TEST_F(RenderPlaces, BadPlacesAreOneLineAndStatus2) {
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const std::string out = (dir_ / "x.png").string();
    const Case cases[] = {
        {{"--at", "IO91w", "-o", out},
         "quillon-render: --at: 'IO91w' is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters\n"},
        {{"--at", "IO91", "--target",
          "51\xC2\xB0"
          "70'",
          "-o", out},
         "quillon-render: --target: the minutes '70' in '51\xC2\xB0"
         "70'' are not below 60\n"},
        {{"--at", "IO91", "--lat", "5", "-o", out}, "quillon-render: --at cannot be combined with --lat\n"},
        {{"--thumbnail", "--target", "IO91", "-o", out},
         "quillon-render: --thumbnail cannot be combined with --target\n"},
    };
    for (const Case &c : cases) {
        const PathRun run = RunTool(QUILLON_RENDER, c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace quillon
