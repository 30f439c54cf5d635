// quillon-render: renders the rotated world map around a top point into a
// BMP or PNG file, exactly as the program's large export draws it, or the
// plain-map thumbnail of a grid.

#include <cmath>
#include <cstdint>
#include <cstdio>

#include <QCoreApplication>
#include <QImage>

#include "cli/cli.h"
#include "cli/georef.h"
#include "cli/maps.h"
#include "cli/overlay_cli.h"
#include "cli/page_cli.h"
#include "cli/place_cli.h"
#include "cli/render_output.h"
#include "cli/views.h"
#include "files/save_file.h"
#include "geometry/sphere.h"
#include "geometry/top_point.h"
#include "mapdata/bundled_maps.h"
#include "overlay/label_placer.h"
#include "overlay/name_layers.h"
#include "overlay/readout.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "paths/install_paths.h"
#include "quillon_version.h"
#include "render/night.h"
#include "render/render_map.h"
#include "render/render_round.h"

namespace {

using namespace quillon;
using namespace quillon::cli;

// Turns a command line into a map picture, a page or a printed description, all built around one
// top point. Main settles the options first, then derives a rectangular and a round view from the
// same TopPoint, and loads the grid only after the output paths have been checked. Night shading
// changes the grid itself, so the drawing branches need no night code for the map pixels. One of
// four branches then writes the output: page, disc, thumbnail or rectangle. For the disc and the
// rectangle, overlays are built for the whole picture, their labels placed, and the result painted
// onto each band as it is written.
constexpr const char *Tool = "quillon-render";

// Each arg() call fills the lowest-numbered marker still left, so the calls must follow the
// numbers and not the places in the text: %5 stands before %2 there, yet the bundled names are the
// fifth call. A later call also looks through text put in by an earlier one, so inserted text must
// hold no % followed by a digit.
QString Help() {
    return QStringLiteral(
               "Usage: quillon-render [--grid FILE | --map NAME] --lat DEG --lon DEG "
               "[--heading DEG] [--size WxH] -o OUT\n"
               "       quillon-render [--grid FILE | --map NAME] --shape round --lat DEG --lon DEG "
               "[--heading DEG] [--size N] -o OUT\n"
               "       quillon-render [--grid FILE | --map NAME] --thumbnail -o OUT\n"
               "       (each may add --night [TIME])\n"
               "\n"
               "Redraws the world map so that the top point lies along its top edge: row y is\n"
               "the great-circle distance y*180/H degrees from the top point, column x the\n"
               "direction x*360/W - 180 degrees around it plus the heading. The round map puts\n"
               "the top point at the centre of an N x N disc: the distance from the centre is\n"
               "the great-circle distance (the rim is the antipode), the direction from it the\n"
               "direction, north up when the heading is 0.\n"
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
               "                 (default 180; 0, north up, for the round map)\n"
               "  --size WxH     size of the map in pixels (default 1600x800, at most %2 a side)\n"
               "  --shape SHAPE  rect (the default) or round: the round map, --size N or NxN\n"
               "                 (default 800, at most %8); outside the disc a PNG is\n"
               "                 transparent, a BMP or another type black\n"
               "  --night [TIME] darken the night side for the moment TIME in ISO 8601, e.g.\n"
               "                 2026-06-21T12:00Z (no zone: UTC), in twilight bands at sun\n"
               "                 elevations 0, -6, -12 and -18 degrees, with the city lights,\n"
               "                 and a sun symbol at the subsolar point; without TIME: now\n"
               "  --labels FILE  also write every label drawn to FILE as JSON: its text, kind,\n"
               "                 box [left, top, right, bottom] in the picture's pixels and\n"
               "                 the point it names [x, y] (null for ring and bearing labels)\n"
               "  --thumbnail    write the %3 x %4 plain map of the grid instead\n"
               "  -o OUT         output file: OUT.bmp (24-bit BMP), OUT.png, or any other type\n"
               "                 Qt writes whole (OUT.jpg, OUT.webp, OUT.tif, ...)\n"
               "  --quality Q    0 ... 100, for the lossy types (.jpg, .webp)\n"
               "  --georef       also write where the map lies on the globe, for GIS programs:\n"
               "                 a world file (OUT.pgw, OUT.bpw), OUT.png.aux.xml (GDAL: the\n"
               "                 projection and the transform) and, for the round map, OUT.prj;\n"
               "                 OUT.tif becomes a GeoTIFF with the transform (and the round\n"
               "                 map's projection) inside\n"
               "%6"
               "%7"
               "%9"
               "  -h, --help     show this help\n"
               "  --version      show the version\n"
               "\n"
               "Numbers use \".\" as the decimal point. Exit status: 0 done, 1 unusable grid or\n"
               "unwritable output, 2 bad command line; on failure no output file is written.\n")
        .arg(QString::fromStdString(DefaultGridPath()))
        .arg(MaxRenderSide)
        .arg(ThumbWidth)
        .arg(ThumbHeight)
        .arg(QString::fromStdString(BundledMapNames()))
        .arg(OverlayHelp())
        .arg(PlaceHelp())
        .arg(MaxSide)
        .arg(PageHelp());
}

// The labels of layers as JSON, written whole to path.
void WriteLabels(const Overlay &layers, const std::string &path) {
    // Has to run after PlaceLabels, so that the boxes written are the placed ones. Both get
    // PaintedLabels(), which keeps the JSON in step with the picture.
    const std::string json = LabelsJson(layers, PaintedLabels());
    // The error tests true when saving failed, and its reason then goes into the message.
    if (const files::SaveError e = files::SaveBytes(json.data(), json.size(), path)) {
        Failure(files::QuotedPath(path) + ": cannot write: " + e.reason);
    }
}

// An image as a pixel target; an image that could not be allocated ends the
// tool.
PixelTarget TargetOf(QImage &image) {
    // QImage reports a failed allocation by being null and does not throw, so the null test has to
    // come before any pixel is touched.
    if (image.isNull()) throw std::bad_alloc();
    return ImageTarget(image);
}

// Every return here gives 0. The statuses 1 and 2 named in the help therefore come from the calls
// that report errors, such as UsageError and Failure, and not from a return value of this
// function.
int Main(const QStringList &args) {
    QCommandLineParser parser;
    // An entry with a third string takes a value, one without is a plain switch. The descriptions
    // are left empty because the text shown to the user comes from Help().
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
        {QStringLiteral("shape"), QString(), QStringLiteral("SHAPE")},
        {QStringLiteral("night"), QString(), QStringLiteral("TIME")},
        {QStringLiteral("o"), QString(), QStringLiteral("OUT")},
        {QStringLiteral("georef"), QString()},
        {QStringLiteral("quality"), QString(), QStringLiteral("Q")},
        {QStringLiteral("labels"), QString(), QStringLiteral("FILE")},
    });
    // These add the options shared with other code. --at, for one, is asked for below but is not
    // in the list above, so these calls must come before the parse.
    parser.addOptions(OverlayCommandOptions());
    parser.addOptions(PlaceCommandOptions());
    parser.addOptions(PageCommandOptions());
    Options options(parser);
    // QCommandLineParser demands a value for an option declared with one, so a bare --night is
    // first given the value "now". When Parse returns false there is nothing left to do, and the
    // run counts as done.
    if (!options.Parse(WithDefaultValue(args, QStringLiteral("--night"), QStringLiteral("now")), Help(), 0)) {
        return 0;
    }
    if (options.IsSet(QStringLiteral("version"))) {
        std::printf("%s (Quillon) %s\n", Tool, Version);
        return 0;
    }

    const bool thumbnail = options.IsSet(QStringLiteral("thumbnail"));
    // The round map and the night side.
    bool round = false;
    // The shape has to be known before the defaults below are set, since heading and size depend
    // on it.
    if (options.IsSet(QStringLiteral("shape"))) {
        const std::string shape = options.Value(QStringLiteral("shape"));
        if (shape != "rect" && shape != "round") {
            UsageError("--shape '" + shape + "' is neither rect nor round");
        }
        round = shape == "round";
    }
    // Empty means no night side, so no moment has to be set aside to stand for "not asked".
    std::optional<double> night;
    if (options.IsSet(QStringLiteral("night"))) {
        night = ParseMoment("--night", options.Value(QStringLiteral("night")));
    }

    // Without options the rectangle gets heading 180 and 1600x800, the disc heading 0 and 800x800.
    // For a thumbnail these values stay as they are, because the branch below reads no view
    // options.
    double lat = 0, lon = 0, heading = round ? 0 : 180;
    Size size = round ? Size{800, 800} : Size{1600, 800};
    if (thumbnail) {
        // A thumbnail is the plain map at a fixed size, so options that set the view or its size
        // are refused instead of being ignored.
        for (const char *name : {"lat", "lon", "heading", "size", "shape"}) {
            if (options.IsSet(QString::fromLatin1(name))) {
                UsageError(std::string("--thumbnail cannot be combined with --") + name);
            }
        }
    } else {
        // With --at the position comes from places.at further down, so --lat and --lon are not
        // demanded here.
        if (!options.IsSet(QStringLiteral("at"))) {
            lat = ParseNumberIn("--lat", options.Required(QStringLiteral("lat")), -90, 90);
            lon = ParseNumberIn("--lon", options.Required(QStringLiteral("lon")), -180, 180);
        }
        if (options.IsSet(QStringLiteral("heading"))) {
            const std::string text = options.Value(QStringLiteral("heading"));
            const std::optional<double> value = ParseNumber(text);
            if (!value) UsageError("--heading '" + text + "' is not a number");
            // One turn either way covers every heading; beyond that a
            // huge value would only lose precision in the conversion.
            if (!(*value >= -360 && *value <= 360)) {
                // The range test is written as a negated "inside", so a NaN, for which both
                // comparisons are false, ends up here too. Exactly -360 and 360 are accepted.
                UsageError("--heading '" + text + "' is outside -360 ... 360");
            }
            heading = *value;
        }
        if (options.IsSet(QStringLiteral("size"))) {
            const std::string text = options.Value(QStringLiteral("size"));
            if (round) {
                const std::int32_t n = ParseDiscSize("--size", text);
                // The disc is square; the calls for the round map below pass only size.width as
                // its side.
                size = Size{n, n};
            } else {
                size = ParseSize("--size", text, MaxRenderSide);
            }
        }
    }
    // The layers over the map, or the readout of one pixel instead of a map.
    const OverlayRequest overlay = ParseOverlayRequest(options, parser, thumbnail, size);
    // --at and --target: places typed in any of the usual forms.
    const PlaceRequest places = ParsePlaceRequest(options, thumbnail, overlay.atlasPath);
    // Must come before the TopPoint is built, or the views would be made for 0, 0 instead of the
    // place given.
    if (places.at) {
        lat = places.at->lat;
        lon = places.at->lon;
    }
    // The top point as the program's SetTopPoint(-lat, lon) stores it (screen
    // latitude is the negative of geographic latitude). The rectangle is
    // drawn for the raised top latitude, as the program's is; the disc for
    // the top point as given.
    const TopPoint top(-lat, lon);
    // Both views are built whatever the shape, since the page writer takes the two together and is
    // told by subject.round which shape is wanted.
    const RotatedView view = top.Rotated(DegToRad(heading));
    const RoundView roundView = top.Round(DegToRad(heading));
    // The disc keeps the top point as given, so the note concerns the rectangle alone. Standing
    // before the description branch, it appears with a description as well.
    if (!thumbnail && !round && top.Raised()) {
        std::fprintf(stderr, "%s: note: the rectangle is %s, its northernmost top point\n", Tool,
                     RaisedTopNote().c_str());
    }
    // Returns before -o is demanded: a description needs no output file, and no grid is loaded for
    // it.
    if (overlay.describe) {
        if (round) {
            PrintRoundDescription(overlay, roundView, size.width);
        } else {
            PrintDescription(overlay, view, size);
        }
        return 0;
    }

    // Called only for its check that -o was given; the value is then read from the parser, which
    // returns it as the QString the format functions take.
    options.Required(QStringLiteral("o"));
    const QString out = parser.value(QStringLiteral("o"));
    // A sheet of paper (.pdf, .svg, or a .png poster with --paper) instead of a picture.
    const std::optional<PageRequest> page = ParsePageRequest(options, out);
    // A page brings its own format, so the page request has to be parsed first; otherwise the
    // format follows from the output name.
    const QByteArray format = page ? page->format : OutputFormat(out, FullSizeFormats());
    const std::string outPath = PathArgument("-o", out);
    CheckOutput(outPath);
    // -1 is the value Qt takes as "use the format's default quality".
    int quality = -1;
    if (options.IsSet(QStringLiteral("quality"))) {
        if (!IsLossyFormat(format)) {
            UsageError("--quality is for the lossy types (.jpg, .jpeg, .webp), not ." + format.toStdString());
        }
        const std::string text = options.Value(QStringLiteral("quality"));
        const double q = ParseNumberIn("--quality", text, 0, 100);
        // The number is parsed as a double. 85.5 differs from its floor 85 and is refused, so the
        // conversion to int below drops nothing.
        if (q != std::floor(q)) UsageError("--quality '" + text + "' is not a whole number");
        quality = int(q);
    }
    // The thumbnail is checked with its own dimensions, because size still holds the 1600x800
    // default then.
    if (!page)
        CheckFormatHolds(format, thumbnail ? ThumbWidth : size.width, thumbnail ? ThumbHeight : size.height,
                         outPath);
    // Where the map lies, beside it: checked before the work, written after
    // the picture.
    std::optional<Georeference> georef;
    if (options.IsSet(QStringLiteral("georef"))) {
        if (thumbnail) UsageError("--georef cannot be combined with --thumbnail");
        georef = round ? RoundGeoreference(roundView, size.width) : RectangleGeoreference(view, size);
        // The list of side files depends on whether the georeference has projection text. Checking
        // them here lets a refused path stop the run before the picture is written.
        for (const std::string &path : GeoreferencePaths(outPath, !georef->esriWkt.empty())) {
            CheckOutput(path);
        }
    }
    // Stays empty without --labels, which is how the drawing branches know that no label file is
    // wanted. Only the disc and rectangle branches write one, hence the two refusals below.
    std::string labelsPath;
    if (options.IsSet(QStringLiteral("labels"))) {
        if (thumbnail) UsageError("--labels cannot be combined with --thumbnail");
        if (page) UsageError("--labels cannot be combined with a page (PDF, SVG or --paper)");
        labelsPath = PathArgument("--labels", parser.value(QStringLiteral("labels")));
        CheckOutput(labelsPath);
    }
    // Pages and thumbnails take other ways out, so the banded check is for the large pictures
    // alone.
    if (!thumbnail && !page && WrittenInBands(format)) {
        CheckBandedOutput(format, size.width, size.height, outPath);
    }

    const std::string gridPath = ChosenMapPath(parser);
    CheckNotTheInput(outPath, gridPath);
    // Remembered here and reported only at the end, after the output has been written.
    const bool gridMissing = !PathExists(gridPath);
    WorldGrid grid = LoadMap(gridPath);
    if (night) {
        // The bundled city lights; without them the night side is only dark.
        const std::string lightsPath = BundledMapPath(*FindBundledMap("city-lights"));
        // Left as an empty grid when the lights file is absent, and passed to ShadeGrid all the
        // same.
        WorldGrid lights;
        if (PathExists(lightsPath)) lights = LoadUsableGrid(lightsPath);
        // Replaces the map with its shaded form, so the page, disc, thumbnail and rectangle all
        // show the night side from the same grid.
        grid = ShadeGrid(grid, lights, SubsolarPointAt(*night));
    }

    // The subject carries latitude in geographic degrees, north positive, unlike the negated value
    // given to TopPoint. The grid passed along is already shaded if --night was given.
    if (page) {
        PageSubject subject;
        subject.round = round;
        subject.topLatDeg = lat;
        subject.topLonDeg = lon;
        subject.centreName = places.atName;
        subject.mapCredit = MapCredit(gridPath);
        subject.night = night;
        subject.atlasUsed = overlay.options.coast || overlay.options.borders;
        subject.creator = std::string(Tool) + " (Quillon) " + Version;
        WriteMapPage(*page, subject, grid, view, roundView, overlay, places, outPath, Tool);
    } else if (round && !thumbnail) {
        // Drawn and written band by band as the rectangle is, the layers
        // built once for the whole disc.
        const RoundView &view = roundView;
        // In this branch view means the round one and hides the outer rectangular view. Only
        // layers is painted below, so the target and the terminator have to reach it by way of
        // more.
        Overlay more = RoundTargetOverlay(view, size.width, places);
        AddRoundTerminator(view, size.width, overlay, night, more);
        Overlay layers = RoundOverlayOf(view, size.width, overlay, more, Tool);
        AddRequestedNames(RoundProjection(view, size.width), overlay.options, overlay.atlasPath, layers,
                          Tool);
        // Placing comes after the requested names are added, so that they take part in it, and
        // before the JSON and the painting, which both use the result.
        PlaceLabels(layers, PaintedLabels(), DiscPlacer());
        if (!labelsPath.empty()) WriteLabels(layers, labelsPath);
        // Left unset when there is nothing to paint. The lambda holds layers by reference, which
        // is fine because the save call finishes within this branch.
        BandHook hook;
        if (!layers.Empty()) {
            hook = [&](QImage &band, std::int32_t firstRow) { PaintRoundOverlay(band, layers, firstRow); };
        }
        Progress progress(Tool, "rendering");
        SaveRenderedRound(grid, view, size, format, outPath, &progress, hook, quality,
                          georef ? &*georef : nullptr);
    } else if (thumbnail) {
        QImage image = NewMapImage(ThumbWidth, ThumbHeight);
        // The target writes into image itself, which is then saved on the next line.
        DrawThumbnail(grid, TargetOf(image));
        SaveImage(image, outPath, format, quality);
    } else {
        // Drawn and written band by band; the layers and the target are built
        // once for the whole map and painted onto each band, which gives the
        // picture painted whole.
        Overlay layers = RequestedOverlay(view, size, overlay, Tool);
        const Overlay targetLayer = TargetOverlay(view, size, places);
        const Overlay terminator = TerminatorOverlay(view, size, overlay, night);
        AddRequestedNames(RotatedProjection(view, size.width, size.height), overlay.options,
                          overlay.atlasPath, layers, Tool);
        // The target's marker and the sun's symbol are in overlays of their
        // own, painted over the layers: the labels keep clear of them.
        PlacerOptions around;
        around.covered = MarkerBoxes(targetLayer.lines);
        // Kept in a variable because insert needs begin and end from the same vector; two calls
        // would give iterators into two different ones.
        const std::vector<LabelBox> sun = MarkerBoxes(terminator.lines);
        around.covered.insert(around.covered.end(), sun.begin(), sun.end());
        PlaceLabels(layers, PaintedLabels(), around);
        if (!labelsPath.empty()) WriteLabels(layers, labelsPath);
        BandHook hook;
        if (!layers.Empty() || !targetLayer.Empty() || !terminator.Empty()) {
            // Later overlays cover earlier ones: the sun and the terminator lie over the layers,
            // and the target's marker lies on top of all. firstRow tells the painter where this
            // band starts in the whole map.
            hook = [&](QImage &band, std::int32_t firstRow) {
                PaintOverlay(band, layers, firstRow);
                PaintOverlay(band, terminator, firstRow);
                PaintOverlay(band, targetLayer, firstRow);
            };
        }
        Progress progress(Tool, "rendering");
        SaveRenderedMap(grid, view, size, format, outPath, &progress, hook, quality,
                        georef ? &*georef : nullptr);
    }
    if (georef) WriteGeoreference(*georef, outPath);
    if (gridMissing) {
        // Not an error: the program, too, shows black maps without its grid.
        std::fprintf(stderr, "%s: note: %s does not exist; the map is black\n", Tool,
                     files::QuotedPath(gridPath).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    // The command line as typed: a QGuiApplication takes Qt's own options
    // (-style, -platform, …) out of argv, and --style is the page's.
    const QStringList args = Arguments(argc, argv);
    // Held in a variable to the end of main, so that the Qt application object exists for as long
    // as Main works with images and text.
    const auto app = MakeApplication(argc, argv);
    // Main runs inside Run, so an exception such as the bad_alloc from TargetOf passes through Run
    // first. What Run returns becomes the exit status.
    return Run(Tool, [&] { return Main(args); });
}
