#include "cli/overlay_cli.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include <QGuiApplication>
#include <QLocale>

#include "cli/render_output.h"
#include "overlay/atlas.h"
#include "overlay/readout.h"
#include "paint/overlay_painter.h"
#include "paths/install_paths.h"

namespace quillon::cli {

namespace {

// The largest ring step, in any unit: beyond half the globe there is no ring.
constexpr double MaxRingStep = 100000;

// "X,Y" as two whole numbers below width and height, decimal digits only.
bool ParsePixel(std::string_view text, Size size, std::int32_t &x, std::int32_t &y) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    const auto whole = [](std::string_view digits, std::int32_t below, std::int32_t &out) {
        // Unsigned parsing refuses a sign; a number too large for 64 bits is
        // an error of its own.
        std::uint64_t v = 0;
        const char *end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, v);
        if (digits.empty() || ec != std::errc() || ptr != end || v >= std::uint64_t(below)) {
            return false;
        }
        out = std::int32_t(v);
        return true;
    };
    return whole(text.substr(0, comma), size.width, x) && whole(text.substr(comma + 1), size.height, y);
}

// text, a comma-separated list of layers, without its "terminator" items
// (terminator tells whether there were any); none when nothing else is left.
std::optional<std::string> WithoutTerminator(std::string_view text, bool &terminator) {
    std::optional<std::string> rest;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (item == "terminator") {
            terminator = true;
        } else {
            rest = rest ? *rest + ',' : std::string();
            *rest += item;
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return rest;
}

// Drops the platform's note that XDG_RUNTIME_DIR is not set, which the
// offscreen platform does not need; everything else goes to the usual handler.
QtMessageHandler previousHandler = nullptr;

void QuietRuntimeDir(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) {
        return;
    }
    if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char **argv) {
    bool overlay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--overlay" || arg.substr(0, 10) == "--overlay=") overlay = true;
        // A page's text and a poster's lettering need fonts too.
        if (arg.ends_with(".pdf") || arg.ends_with(".svg") || arg.starts_with("--paper")) overlay = true;
    }
    if (!overlay) return std::make_unique<QCoreApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(QuietRuntimeDir);
    return std::make_unique<QGuiApplication>(argc, argv);
}

QList<QCommandLineOption> OverlayCommandOptions() {
    return {
        {QStringLiteral("overlay"), QString(), QStringLiteral("LIST")},
        {QStringLiteral("units"), QString(), QStringLiteral("UNITS")},
        {QStringLiteral("ring-step"), QString(), QStringLiteral("N")},
        {QStringLiteral("atlas"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("describe"), QString(), QStringLiteral("X,Y")},
        {QStringLiteral("json"), QString()},
    };
}

QString OverlayHelp() {
    return QStringLiteral(
               "  --overlay LIST draw layers over the map, LIST any of rings,bearings,\n"
               "                 graticule,coast,borders separated by commas, or all;\n"
               "                 also terminator (not in all), the line between day and\n"
               "                 night at the moment of --night, and the names (not in all):\n"
               "                 names (countries), cities, prefixes (call-sign prefixes of\n"
               "                 cty.dat) and grid (the Maidenhead locator grid)\n"
               "  --units U      km, mi or nmi for the rings and --describe (default: the\n"
               "                 locale's, %1 here)\n"
               "  --ring-step N  distance between the rings in the units (default 1000 km,\n"
               "                 500 mi or 500 nmi, grown so that rings stay 40 px apart)\n"
               "  --atlas FILE   coastlines and borders (default: the bundled atlas,\n"
               "                 %2)\n"
               "  --describe X,Y print what pixel X,Y of the map shows (latitude,\n"
               "                 longitude, distance and bearing from the top point) instead\n"
               "                 of writing a map\n"
               "  --json         with --describe: print it as one line of JSON\n")
        .arg(QString::fromLatin1(UnitName(LocaleUnits())))
        .arg(QString::fromStdString(DefaultAtlasPath()));
}

Units LocaleUnits() {
    return QLocale::system().measurementSystem() == QLocale::MetricSystem ? Units::Km : Units::Mi;
}

OverlayRequest ParseOverlayRequest(const Options &options, const QCommandLineParser &parser, bool thumbnail,
                                   Size size) {
    OverlayRequest request;
    request.options.units = LocaleUnits();
    if (options.IsSet(QStringLiteral("units"))) {
        const std::string text = options.Value(QStringLiteral("units"));
        if (!ParseUnits(text, request.options.units)) {
            UsageError("--units '" + text + "' is not km, mi or nmi");
        }
    }
    if (options.IsSet(QStringLiteral("overlay"))) {
        const std::string text = options.Value(QStringLiteral("overlay"));
        const std::optional<std::string> layers = WithoutTerminator(text, request.terminator);
        if (layers && !ParseLayers(*layers, request.options)) {
            UsageError("--overlay '" + text +
                       "' is not a list of rings, bearings, graticule, coast, borders, "
                       "terminator, names, cities, prefixes, grid or all");
        }
        if (request.terminator && !options.IsSet(QStringLiteral("night"))) {
            UsageError("--overlay terminator needs --night: the line is drawn for its moment");
        }
    }
    if (options.IsSet(QStringLiteral("ring-step"))) {
        if (!request.options.rings) UsageError("--ring-step needs the rings (--overlay rings)");
        request.options.ringStep =
            ParseNumberIn("--ring-step", options.Value(QStringLiteral("ring-step")), 0, MaxRingStep);
        if (!(request.options.ringStep > 0)) UsageError("--ring-step must be above 0");
        // Rings closer than a row of the tallest map the tool draws cannot be
        // told apart on any map.
        const double kmPerUnit = KmPerUnit(request.options.units);
        if (DistanceRow(request.options.ringStep * kmPerUnit, MaxRenderSide) < 1) {
            char smallest[64];
            std::snprintf(smallest, sizeof smallest, "%.6g %s", 1 / DistanceRow(1, MaxRenderSide) / kmPerUnit,
                          UnitName(request.options.units));
            UsageError("--ring-step " + options.Value(QStringLiteral("ring-step")) +
                       " is below one pixel of the largest map (" + smallest +
                       "): rings that close cannot be drawn");
        }
    }
    request.atlasPath = options.IsSet(QStringLiteral("atlas"))
                            ? PathArgument("--atlas", parser.value(QStringLiteral("atlas")))
                            : DefaultAtlasPath();
    request.json = options.IsSet(QStringLiteral("json"));
    request.describe = options.IsSet(QStringLiteral("describe"));
    if (request.json && !request.describe) UsageError("--json needs --describe");
    if (request.describe) {
        if (thumbnail) UsageError("--describe cannot be combined with --thumbnail");
        if (options.IsSet(QStringLiteral("o"))) UsageError("--describe writes no map: leave out -o");
        const std::string text = options.Value(QStringLiteral("describe"));
        if (!ParsePixel(text, size, request.x, request.y)) {
            UsageError("--describe '" + text + "' is not a pixel X,Y of the " + std::to_string(size.width) +
                       "x" + std::to_string(size.height) + " map");
        }
    }
    if (thumbnail && (request.options.Any() || request.terminator)) {
        UsageError("--overlay cannot be combined with --thumbnail");
    }
    return request;
}

void PrintDescription(const OverlayRequest &request, const RotatedView &view, Size size) {
    const PixelReading reading = ReadPixel(view, request.x, request.y, size.width, size.height);
    const std::string line = request.json ? ReadingJson(request.x, request.y, reading, request.options.units)
                                          : DescribeReading(reading, request.options.units);
    std::printf("%s\n", line.c_str());
}

void PrintRoundDescription(const OverlayRequest &request, const RoundView &view, std::int32_t n) {
    const std::optional<PixelReading> reading = ReadRoundPixel(view, request.x, request.y, n);
    if (!reading) {
        UsageError("--describe " + std::to_string(request.x) + "," + std::to_string(request.y) +
                   " lies outside the disc of the " + std::to_string(n) + " px round map");
    }
    const std::string line = request.json ? ReadingJson(request.x, request.y, *reading, request.options.units)
                                          : DescribeReading(*reading, request.options.units);
    std::printf("%s\n", line.c_str());
}

Overlay RequestedOverlay(const RotatedView &view, Size size, const OverlayRequest &request,
                         const char *tool) {
    if (!request.options.Any()) return {};
    Atlas atlas;
    if (request.options.coast || request.options.borders) {
        const std::string problem = LoadAtlas(request.atlasPath, atlas);
        if (!problem.empty()) std::fprintf(stderr, "%s: note: %s\n", tool, problem.c_str());
    }
    return BuildOverlay(view, size.width, size.height, request.options, &atlas);
}

}  // namespace quillon::cli
