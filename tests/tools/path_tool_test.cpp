// quillon-path end to end: run as a separate process on the places of the
// worked examples, its figures compared with the core's own, and bad input
// refused with one line and exit status 2.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "places/great_circle.h"
#include "places/place_text.h"

namespace quillon {
namespace {

struct PathRun {
    int status = -1;
    std::string out;
    std::string err;
};

PathRun RunPath(const std::vector<std::string> &args) {
    QStringList list;
    for (const std::string &a : args) list.append(QString::fromStdString(a));
    QProcess process;
    process.start(QStringLiteral(QUILLON_PATH), list);
    PathRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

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
    const PathRun run = RunPath({"IO91wm", "40\xC2\xB0" "42'N 74\xC2\xB0" "0'W"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 8u) << run.out;
    EXPECT_EQ(lines[0], "from              51.520833, -0.125000  IO91wm");
    EXPECT_EQ(lines[1], "to                40.700000, -74.000000  FN30aq");
    // The figures themselves, through the JSON output, equal the core's to
    // the last bit (numbers are written so that they read back exactly).
    const LatLon a = *ReadPlace("IO91wm").position;
    const LatLon b{40 + 42 / 60.0, -74};
    const GreatCircle gc = Solve(a, b);
    const QJsonObject json = RunJson({"IO91wm", "40\xC2\xB0" "42'N 74\xC2\xB0" "0'W"});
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
        {"90N 0E", "90S 0E",
         "undefined: FROM and TO are antipodes, every direction is a shortest path", false},
        {"51.5, -0.12", "-51.5, 179.88",
         "undefined: FROM and TO are antipodes, every direction is a shortest path", false},
        {"IO91wm", "io91WM", "undefined: FROM and TO are the same place", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        const PathRun run = RunPath({c.from, c.to});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 8u);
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
        {{"IO9", "IO91"},
         "quillon-path: FROM: 'IO9' is not a locator: a locator has 2, 4, 6 or 8 characters\n"},
        {{"IO91", "91N"}, "quillon-path: TO: the latitude '91N' is beyond 90 degrees\n"},
        {{"51\xC2\xB0" "70'", "IO91"},
         "quillon-path: FROM: the minutes '70' in '51\xC2\xB0" "70'' are not below 60\n"},
        {{"New Zeland", "IO91"},
         "quillon-path: FROM: no country called 'New Zeland' was found; nearest names: New "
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

}  // namespace
}  // namespace quillon
