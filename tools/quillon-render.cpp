// quillon-render: renders the rotated world map around a top point into a
// BMP or PNG file, exactly as the program's large export draws it, or the
// plain-map thumbnail of a grid.

#include <cstdint>
#include <cstdio>

#include <QCoreApplication>
#include <QImage>

#include "cli/cli.h"
#include "cli/maps.h"
#include "cli/render_output.h"
#include "files/save_file.h"
#include "quillon_version.h"
#include "geometry/sphere.h"
#include "paint/image_target.h"
#include "paths/install_paths.h"
#include "render/render_map.h"

namespace {

using namespace quillon;
using namespace quillon::cli;

constexpr const char *Tool = "quillon-render";

QString Help() {
    return QStringLiteral(
               "Usage: quillon-render [--grid FILE | --map NAME] --lat DEG --lon DEG "
               "[--heading DEG] [--size WxH] -o OUT\n"
               "       quillon-render [--grid FILE | --map NAME] --thumbnail -o OUT\n"
               "\n"
               "Redraws the world map so that the top point lies along its top edge: row y is\n"
               "the great-circle distance y*180/H degrees from the top point, column x the\n"
               "direction x*360/W - 180 degrees around it plus the heading.\n"
               "\n"
               "  --grid FILE    world grid file, or a plate carree map image (PNG, JPEG...)\n"
               "                 twice as wide as high, made into a grid in memory\n"
               "                 (default: the bundled map, %1);\n"
               "                 a missing file gives a black map, as in the program\n"
               "  --map NAME     a bundled map instead: %5\n"
               "                 (quillon-grid list tells more)\n"
               "  --lat DEG      latitude of the top point, north positive, -90 to 90\n"
               "  --lon DEG      longitude of the top point, east positive, -180 to 180\n"
               "  --heading DEG  heading, counter-clockwise from straight up as on the dial\n"
               "                 (default 180)\n"
               "  --size WxH     size of the map in pixels (default 1600x800, at most %2 a side)\n"
               "  --thumbnail    write the %3 x %4 plain map of the grid instead\n"
               "  -o OUT         output file: OUT.bmp (24-bit BMP) or OUT.png\n"
               "  -h, --help     show this help\n"
               "  --version      show the version\n"
               "\n"
               "Numbers use \".\" as the decimal point. Exit status: 0 done, 1 unusable grid or\n"
               "unwritable output, 2 bad command line; on failure no output file is written.\n")
        .arg(QString::fromStdString(DefaultGridPath()))
        .arg(MaxRenderSide)
        .arg(ThumbWidth)
        .arg(ThumbHeight)
        .arg(QString::fromStdString(BundledMapNames()));
}

// An image as a pixel target; an image that could not be allocated ends the
// tool.
PixelTarget TargetOf(QImage &image) {
    if (image.isNull()) throw std::bad_alloc();
    return ImageTarget(image);
}

int Main(const QStringList &args) {
    QCommandLineParser parser;
    parser.addOptions({
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("version"), QString()},
        {QStringLiteral("grid"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("map"), QString(), QStringLiteral("NAME")},
        {QStringLiteral("lat"), QString(), QStringLiteral("DEG")},
        {QStringLiteral("lon"), QString(), QStringLiteral("DEG")},
        {QStringLiteral("heading"), QString(), QStringLiteral("DEG")},
        {QStringLiteral("size"), QString(), QStringLiteral("WxH")},
        {QStringLiteral("thumbnail"), QString()},
        {QStringLiteral("o"), QString(), QStringLiteral("OUT")},
    });
    Options options(parser);
    if (!options.Parse(args, Help(), 0)) return 0;
    if (options.IsSet(QStringLiteral("version"))) {
        std::printf("%s (Quillon) %s\n", Tool, Version);
        return 0;
    }

    const bool thumbnail = options.IsSet(QStringLiteral("thumbnail"));
    double lat = 0, lon = 0, heading = 180;
    Size size{1600, 800};
    if (thumbnail) {
        for (const char *name : {"lat", "lon", "heading", "size"}) {
            if (options.IsSet(QString::fromLatin1(name))) {
                UsageError(std::string("--thumbnail cannot be combined with --") + name);
            }
        }
    } else {
        lat = ParseNumberIn("--lat", options.Required(QStringLiteral("lat")), -90, 90);
        lon = ParseNumberIn("--lon", options.Required(QStringLiteral("lon")), -180, 180);
        if (options.IsSet(QStringLiteral("heading"))) {
            const std::string text = options.Value(QStringLiteral("heading"));
            const std::optional<double> value = ParseNumber(text);
            if (!value) UsageError("--heading '" + text + "' is not a number");
            // One turn either way covers every heading; beyond that a
            // huge value would only lose precision in the conversion.
            if (!(*value >= -360 && *value <= 360)) {
                UsageError("--heading '" + text + "' is outside -360 ... 360");
            }
            heading = *value;
        }
        if (options.IsSet(QStringLiteral("size"))) {
            size = ParseSize("--size", options.Value(QStringLiteral("size")), MaxRenderSide);
        }
    }
    options.Required(QStringLiteral("o"));
    const QString out = parser.value(QStringLiteral("o"));
    const QByteArray format = OutputFormat(out, {"bmp", "png"});
    const std::string outPath = PathArgument("-o", out);
    CheckOutput(outPath);
    if (!thumbnail) CheckBandedOutput(format, size.width, size.height, outPath);

    const std::string gridPath = ChosenMapPath(parser);
    CheckNotTheInput(outPath, gridPath);
    const bool gridMissing = !PathExists(gridPath);
    const WorldGrid grid = LoadMap(gridPath);

    if (thumbnail) {
        QImage image = NewMapImage(ThumbWidth, ThumbHeight);
        DrawThumbnail(grid, TargetOf(image));
        SaveImage(image, outPath, format);
    } else {
        // The top point as the program's SetTopPoint(-lat, lon) stores it
        // (screen latitude is the negative of geographic latitude) and its
        // render raises it. Drawn and written band by band.
        const RotatedView view{RaiseTopLatitude(DegToRad(-lat)), DegToRad(lon),
                               DegToRad(heading)};
        Progress progress(Tool, "rendering");
        SaveRenderedMap(grid, view, size, format, outPath, &progress);
    }
    if (gridMissing) {
        // Not an error: the program, too, shows black maps without its grid.
        std::fprintf(stderr, "%s: note: %s does not exist; the map is black\n", Tool,
                     files::QuotedPath(gridPath).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    return Run(Tool, [&] { return Main(Arguments(argc, argv)); });
}
