// quillon-render-reference: the straightforward program that the process
// benchmark (process_bench.py) measures quillon-render against. It loads the
// grid, draws the map with RenderMapReference (one FindSourcePoint per pixel,
// one thread) into a whole image and writes it with Qt, as a simple program
// would. Built beside the benchmarks, never installed.
//
//   quillon-render-reference [--grid FILE] --lat DEG --lon DEG [--heading DEG]
//                            [--size WxH] -o OUT.bmp|OUT.png

#include <QCoreApplication>
#include <QImage>

#include "cli/cli.h"
#include "geometry/sphere.h"
#include "paint/image_target.h"
#include "paths/install_paths.h"
#include "render/render_map.h"

namespace {

using namespace quillon;
using namespace quillon::cli;

constexpr const char *Tool = "quillon-render-reference";

int Main(const QStringList &args) {
    QCommandLineParser parser;
    parser.addOptions({
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("grid"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("lat"), QString(), QStringLiteral("DEG")},
        {QStringLiteral("lon"), QString(), QStringLiteral("DEG")},
        {QStringLiteral("heading"), QString(), QStringLiteral("DEG")},
        {QStringLiteral("size"), QString(), QStringLiteral("WxH")},
        {QStringLiteral("o"), QString(), QStringLiteral("OUT")},
    });
    Options options(parser);
    if (!options.Parse(args, QStringLiteral("see the comment at the top of reference_render.cpp\n"), 0)) {
        return 0;
    }
    const double lat = ParseNumberIn("--lat", options.Required(QStringLiteral("lat")), -90, 90);
    const double lon = ParseNumberIn("--lon", options.Required(QStringLiteral("lon")), -180, 180);
    const double heading =
        options.IsSet(QStringLiteral("heading"))
            ? ParseNumberIn("--heading", options.Value(QStringLiteral("heading")), -360, 360)
            : 180;
    Size size{1600, 800};
    if (options.IsSet(QStringLiteral("size"))) {
        size = ParseSize("--size", options.Value(QStringLiteral("size")));
    }
    options.Required(QStringLiteral("o"));
    const QString out = parser.value(QStringLiteral("o"));
    const QByteArray format = OutputFormat(out, {"bmp", "png"});
    const std::string outPath = PathArgument("-o", out);
    const std::string gridPath = options.IsSet(QStringLiteral("grid"))
                                     ? PathArgument("--grid", parser.value(QStringLiteral("grid")))
                                     : DefaultGridPath();
    const WorldGrid grid = LoadUsableGrid(gridPath);

    QImage image = NewMapImage(size.width, size.height);
    if (image.isNull()) throw std::bad_alloc();
    const RotatedView view{RaiseTopLatitude(DegToRad(-lat)), DegToRad(lon), DegToRad(heading)};
    RenderMapReference(grid, view, ImageTarget(image));
    SaveImage(image, outPath, format);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    return Run(Tool, [&] { return Main(Arguments(argc, argv)); });
}
