#include "cli/page_cli.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>

#include <QDateTime>
#include <QLocale>

#include "cli/views.h"
#include "files/save_file.h"
#include "geometry/angles.h"
#include "geometry/distance_units.h"
#include "geometry/map_projection.h"
#include "mapdata/bundled_maps.h"
#include "overlay/label_placer.h"
#include "overlay/name_layers.h"
#include "overlay/number_text.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "paths/install_paths.h"
#include "places/great_circle.h"
#include "places/place_text.h"
#include "render/render_map.h"
#include "render/render_round.h"

namespace quillon::cli {

namespace {

// The largest margin, mm: half of the largest sheet.
constexpr double MaxMarginMm = MaxPaperMm / 2;
// Resolutions of the map's picture, dots per inch.
constexpr double MinDpi = 10, MaxDpi = 2400;
// The size of the picture that ring spacing is reckoned for: rings lie as
// far apart on the sheet as on a screen of this many dots per inch.
constexpr double ReadingDpi = 96;
// The layers are followed on a picture of at most this many dots per inch:
// within a quarter of its pixel, 0.12 pt, finer than a printer draws them,
// and no more pieces than that.
constexpr double LayerDpi = 150;

// A country's name on a page may also stand half a line above or below its
// label point, before the spots the name layers offer (a line above and
// below), and then begin or end at the point: on paper the names are large
// beside the rings' labels, and the large countries' points often lie
// among them. pixelsPerPoint: the overlay's pixels to a point.
void OfferMoreSpots(Overlay &overlay, double pixelsPerPoint) {
    for (OverlayLabel &label : overlay.labels) {
        if (label.kind != LabelKind::Country || !label.hasPlace) continue;
        const double half = PageLabelPoints(label.kind, label.importance) * pixelsPerPoint / 2;
        const PixelPosition p = label.place;
        std::vector<LabelSpot> others = {{{p.x, p.y - half}, HAlign::Center, VAlign::Middle},
                                         {{p.x, p.y + half}, HAlign::Center, VAlign::Middle}};
        others.insert(others.end(), label.others.begin(), label.others.end());
        others.push_back({p, HAlign::Left, VAlign::Middle});
        others.push_back({p, HAlign::Right, VAlign::Middle});
        label.others = std::move(others);
    }
}

// The disc's spots for its rim's labels are reckoned for the boxes of the
// map's own labels (PaintedLabels at LabelPixels): on a page each is moved
// in from the rim as much farther as the page's box (measure) is taller, so
// that larger or smaller lettering finds the same room there.
void FitRimSpots(Overlay &disc, const LabelMeasure &measure) {
    const double c = disc.width / 2.0;
    // p moved along its radius to s times as far in from the rim.
    const auto movedIn = [c](PixelPosition p, double s) -> PixelPosition {
        const double dx = p.x - c, dy = p.y - c, d = std::hypot(dx, dy);
        if (d == 0) return p;
        const double f = (c - (c - d) * s) / d;
        return {c + dx * f, c + dy * f};
    };
    const PaintedLabels painted;
    const auto height = [](const LabelMeasure &m, const OverlayLabel &label, int pixels) {
        const LabelBox box = LabelBoxAt({0, 0}, m.MeasureLabel(label, pixels));
        return box.bottom - box.top;
    };
    for (OverlayLabel &label : disc.labels) {
        if (label.kind != LabelKind::Bearing) continue;
        const int pixels = LabelPixels(label, disc.height);
        const double s = height(measure, label, pixels) / height(painted, label, pixels);
        label.anchor = movedIn(label.anchor, s);
        for (LabelSpot &spot : label.others) spot.anchor = movedIn(spot.anchor, s);
    }
}

bool IsPageFormat(const QByteArray &format) { return format == "pdf" || format == "svg"; }

QByteArray Suffix(const QString &path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash) return {};
    return path.mid(dot + 1).toLower().toLatin1();
}

const char *const PageOptions[] = {"paper", "landscape", "margin", "dpi", "title", "style", "table", "sort"};

// The beam-heading table of request from centre as pages.
PageTable BeamTable(const PageRequest &request, LatLon centre, Units units, const std::string &atlasPath) {
    const PlaceBook &book = Places(atlasPath);
    const BeamList list = *request.table;
    if (list == BeamList::Prefixes && book.Cty().entities.empty()) {
        Failure("the prefixes table needs the country file: " + book.CtyProblem());
    }
    if (list == BeamList::Capitals && book.Cities().empty()) {
        Failure("the capitals table needs the city file: " + PlaceSourceProblems());
    }
    if (list == BeamList::Countries && book.Countries().empty()) {
        Failure("the countries table needs iso-codes: " + PlaceSourceProblems());
    }
    PageTable table;
    const char *what = list == BeamList::Prefixes   ? "prefixes"
                       : list == BeamList::Capitals ? "capitals"
                                                    : "countries";
    const char *by = request.sort == BeamSort::Bearing    ? "bearing"
                     : request.sort == BeamSort::Distance ? "distance"
                                                          : "name";
    table.heading = std::string("Beam headings from ") + Locator(centre, 6) + " (" +
                    FormatLatLonShort(centre) + "): " + what + " by " + by +
                    ", bearings in degrees from true north, distances in " + UnitName(units);
    const std::string unit = UnitName(units);
    if (list == BeamList::Prefixes) {
        table.header = {"Prefix", "Entity"};
        table.widthsPt = {34, 0};
    } else {
        table.header = {list == BeamList::Capitals ? "Capital" : "Country"};
        table.widthsPt = {0};
    }
    table.numeric.assign(table.header.size(), false);
    for (const std::string &h : {std::string("Short"), unit, std::string("Long"), unit}) {
        table.header.push_back(h);
        table.widthsPt.push_back(h == unit ? 38 : 30);
        table.numeric.push_back(true);
    }
    const auto bearing = [](const std::optional<double> &b) {
        return b ? FixedText(*b >= 359.5 ? 0 : *b, 0, false, false) + "\u00B0" : std::string("-");
    };
    for (const BeamRow &row : BeamRows(book, centre, list, 0, request.sort)) {
        std::vector<std::string> cells;
        if (list == BeamList::Prefixes) cells.push_back(row.prefix);
        cells.push_back(row.country.empty() ? row.name : row.name + ", " + row.country);
        cells.push_back(bearing(row.path.shortBearing));
        cells.push_back(FixedText(ArcLength(row.path.sigma, units), 0, true, false));
        cells.push_back(bearing(row.path.longBearing));
        cells.push_back(FixedText(ArcLength(2 * ExactPi - row.path.sigma, units), 0, true, false));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

}  // namespace

std::string MapCredit(const std::string &path) {
    for (const BundledMap &map : BundledMaps()) {
        if (BundledMapPath(map) == path) return map.source;
    }
    const std::size_t slash = path.find_last_of('/');
    return "the file " + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

QList<QCommandLineOption> PageCommandOptions() {
    return {
        {QStringLiteral("paper"), QString(), QStringLiteral("SIZE")},
        {QStringLiteral("landscape"), QString()},
        {QStringLiteral("margin"), QString(), QStringLiteral("MM")},
        {QStringLiteral("dpi"), QString(), QStringLiteral("N")},
        {QStringLiteral("title"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("style"), QString(), QStringLiteral("STYLE")},
        {QStringLiteral("table"), QString(), QStringLiteral("LIST")},
        {QStringLiteral("sort"), QString(), QStringLiteral("KEY")},
    };
}

QString PageHelp() {
    return QStringLiteral(
        "  -o OUT.pdf     (or OUT.svg, or OUT.png with --paper: a poster in pixels)\n"
        "                 the map on a sheet of paper, as large as the sheet allows,\n"
        "                 its picture under the layers drawn as lines and text,\n"
        "                 with a title block\n"
        "  --paper SIZE   A5, A4, A3, A2, A1, A0, Letter, Legal, Tabloid, WxHmm or\n"
        "                 WxHin (default A4, Letter where the locale measures in\n"
        "                 inches)\n"
        "  --landscape    the longer side across\n"
        "  --margin MM    the white margin on every side (default 10)\n"
        "  --dpi N        the map picture's resolution, dots per inch (default 300)\n"
        "  --title TEXT   the page's title (default the centre's name or locator)\n"
        "  --style STYLE  screen (the default) or print: for black-and-white\n"
        "                 printers, no picture, black coasts and labels, grey lines\n"
        "  --table LIST   a PDF's pages after the map: the beam headings (short and\n"
        "                 long path) of prefixes, countries or capitals, in columns\n"
        "  --sort KEY     order the table by bearing, distance or name (default)\n");
}

std::optional<PageRequest> ParsePageRequest(const Options &options, const QString &out) {
    const QByteArray suffix = Suffix(out);
    const bool paper = options.IsSet(QStringLiteral("paper"));
    if (!IsPageFormat(suffix) && !(paper && suffix == "png")) {
        for (const char *name : PageOptions) {
            if (options.IsSet(QString::fromLatin1(name))) {
                UsageError(std::string("--") + name +
                           " is for pages: an output named .pdf or .svg, or --paper with a .png");
            }
        }
        return std::nullopt;
    }
    for (const char *name : {"size", "thumbnail", "georef", "quality", "describe"}) {
        if (options.IsSet(QString::fromLatin1(name))) {
            UsageError(std::string("--") + name + " cannot be combined with a page (--paper, .pdf, .svg)");
        }
    }
    PageRequest request;
    request.format = suffix;
    const bool inches = QLocale::system().measurementSystem() != QLocale::MetricSystem;
    request.paper = DefaultPaper(inches);
    if (paper) {
        std::string why;
        const std::optional<PaperSize> size = ParsePaper(options.Value(QStringLiteral("paper")), &why);
        if (!size) UsageError("--paper " + why);
        request.paper = *size;
    }
    request.landscape = options.IsSet(QStringLiteral("landscape"));
    if (options.IsSet(QStringLiteral("margin"))) {
        request.marginMm = ParseNumberIn("--margin", options.Value(QStringLiteral("margin")), 0, MaxMarginMm);
    }
    if (options.IsSet(QStringLiteral("dpi"))) {
        request.dpi = ParseNumberIn("--dpi", options.Value(QStringLiteral("dpi")), MinDpi, MaxDpi);
    }
    request.title = options.Value(QStringLiteral("title"));
    if (options.IsSet(QStringLiteral("style"))) {
        const std::string style = options.Value(QStringLiteral("style"));
        if (style != "screen" && style != "print") {
            UsageError("--style '" + style + "' is neither screen nor print");
        }
        request.look = style == "print" ? PageLook::Print : PageLook::Screen;
    }
    if (options.IsSet(QStringLiteral("table"))) {
        if (suffix != "pdf") UsageError("--table makes pages after the map: it needs a .pdf output");
        const std::string list = options.Value(QStringLiteral("table"));
        if (list == "prefixes")
            request.table = BeamList::Prefixes;
        else if (list == "countries")
            request.table = BeamList::Countries;
        else if (list == "capitals")
            request.table = BeamList::Capitals;
        else
            UsageError("--table '" + list + "' is not prefixes, countries or capitals");
    }
    if (options.IsSet(QStringLiteral("sort"))) {
        if (!request.table) UsageError("--sort belongs to --table");
        const std::string key = options.Value(QStringLiteral("sort"));
        if (key == "bearing")
            request.sort = BeamSort::Bearing;
        else if (key == "distance")
            request.sort = BeamSort::Distance;
        else if (key == "name")
            request.sort = BeamSort::Name;
        else
            UsageError("--sort '" + key + "' is not bearing, distance or name");
    }
    // The sheet in pixels must stay within what the tools write.
    const PixelSize sheet = SheetPixels(request.paper, request.landscape, request.dpi);
    if (std::max(sheet.width, sheet.height) > MaxSide) {
        char dpi[64];
        std::snprintf(dpi, sizeof dpi, "%g", request.dpi);
        UsageError(std::string("at ") + dpi + " dpi (--dpi) the sheet is " + std::to_string(sheet.width) +
                   "x" + std::to_string(sheet.height) + " pixels, above " + std::to_string(MaxSide) +
                   " a side");
    }
    return request;
}

void WriteMapPage(const PageRequest &request, const PageSubject &subject, const WorldGrid &grid,
                  const RotatedView &view, const RoundView &roundView, const OverlayRequest &overlay,
                  const PlaceRequest &places, const std::string &path, const char *tool) {
    const std::optional<PageLayout> layout =
        LayOutPage(request.paper, request.landscape, PointsOfMm(request.marginMm), subject.round ? 1.0 : 2.0);
    if (!layout) {
        char margin[64];
        std::snprintf(margin, sizeof margin, "%g", request.marginMm);
        UsageError(std::string("--margin ") + margin + " mm leaves no room for the map");
    }
    MapPage page;
    page.layout = *layout;
    page.round = subject.round;
    page.look = request.look;
    const std::int32_t width = PixelsOf(layout->map.width, request.dpi);
    const std::int32_t height = subject.round ? width : PixelsOf(layout->map.height, request.dpi);

    // Rings as far apart on the sheet as on a screen; a step given on the
    // command line grows from there as on a map of that size.
    OverlayRequest layers = overlay;
    if (layers.options.rings) {
        const double ringRows = subject.round ? layout->map.height / 2 : layout->map.height;
        layers.options.ringStep =
            RingStep(layers.options.units, overlay.options.ringStep, PixelsOf(ringRows, ReadingDpi));
    }
    const double layerDpi = std::min(request.dpi, LayerDpi);
    const std::int32_t layerWidth = PixelsOf(layout->map.width, layerDpi);
    const Size size{layerWidth, subject.round ? layerWidth : PixelsOf(layout->map.height, layerDpi)};
    // The layers' pixels to a point of the sheet: the names' offered spots
    // are reckoned in them, and the labels are measured in them as the page
    // draws them.
    const double pixelsPerPoint = size.width / layout->map.width;
    const PageLabels measure(pixelsPerPoint);
    // The name layers over map, added to overlay.
    const auto addNames = [&](const MapProjection &map, Overlay &overlay) {
        AddRequestedNames(map, layers.options, layers.atlasPath, overlay, tool, pixelsPerPoint);
        OfferMoreSpots(overlay, pixelsPerPoint);
    };
    if (subject.round) {
        Overlay more = RoundTargetOverlay(roundView, size.width, places);
        AddRoundTerminator(roundView, size.width, layers, subject.night, more);
        Overlay disc = RoundOverlayOf(roundView, size.width, layers, more, tool);
        addNames(RoundProjection(roundView, size.width), disc);
        FitRimSpots(disc, measure);
        // Every label inside the disc, clear of the markers and of each
        // other; the rim's labels between the 30° ones where they fit.
        PlaceLabels(disc, measure, DiscPlacer());
        page.overlays.push_back(std::move(disc));
    } else {
        Overlay requested = RequestedOverlay(view, size, layers, tool);
        Overlay terminator = TerminatorOverlay(view, size, layers, subject.night);
        Overlay target = TargetOverlay(view, size, places);
        addNames(RotatedProjection(view, size.width, size.height), requested);
        // The labels of the three placed as one set, clear of the target's
        // marker and the sun's symbol, drawn over all their lines.
        PlacerOptions around;
        for (Overlay *other : {&terminator, &target}) {
            const std::vector<LabelBox> markers = MarkerBoxes(other->lines);
            around.covered.insert(around.covered.end(), markers.begin(), markers.end());
            if (other->labels.empty()) continue;
            requested.width = size.width;
            requested.height = size.height;
            std::move(other->labels.begin(), other->labels.end(), std::back_inserter(requested.labels));
            other->labels.clear();
        }
        PlaceLabels(requested, measure, around);
        page.overlays.push_back(std::move(requested));
        page.overlays.push_back(std::move(terminator));
        page.overlays.push_back(std::move(target));
    }

    if (request.look == PageLook::Screen) {
        QImage picture = NewMapImage(width, height);
        if (picture.isNull()) throw std::bad_alloc();
        if (subject.round) {
            RenderRound(grid, roundView, ImageTarget(picture), 0xFFFFFFFFu);
        } else {
            RenderMap(grid, view, ImageTarget(picture));
        }
        // In place, as the PDF and SVG writers and the poster's painter take
        // it, rather than a converted copy of a picture of up to some 400 MB.
        picture.convertTo(QImage::Format_RGB32);
        page.picture = std::move(picture);
    }

    // One point of the sheet in the map's units: the rectangle's height and
    // the disc's radius are half the globe's circumference.
    const double halfTurn = std::numbers::pi * EarthRadiusKm / KmPerUnit(overlay.options.units);
    page.unitsPerPoint = halfTurn / (subject.round ? layout->map.width / 2 : layout->map.height);

    const LatLon centre{subject.topLatDeg, subject.topLonDeg};
    const std::string locator = Locator(centre, 6);
    page.text.title = !request.title.empty()        ? request.title
                      : !subject.centreName.empty() ? subject.centreName
                                                    : locator;
    std::string where = subject.round ? "Centre: " : "Top point: ";
    if (!subject.centreName.empty()) where += subject.centreName + ", ";
    where += locator + " (" + FormatLatLonShort(centre) + ")";
    page.text.lines.push_back(where);
    page.text.lines.push_back(
        subject.round ? "Azimuthal equidistant projection: distances and directions from the centre are true"
                      : "Rotated equirectangular projection: each row is one great-circle distance from the "
                        "top point, each column one direction from it; distances down every column are true");
    std::string date =
        "Drawn " + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    if (subject.night) date += "; day and night at " + MomentText(*subject.night);
    page.text.lines.push_back(date);
    page.text.units = UnitName(overlay.options.units);
    std::string credits = "Map: " + subject.mapCredit + ".";
    // The name layers credit the files they drew from: a file that could not
    // be read drew nothing (its layer is empty, with a note on stderr).
    const NameSources *names =
        layers.options.AnyNames() ? &NameSourcesFor(layers.options, layers.atlasPath, tool) : nullptr;
    const bool countryNames = names && !names->countries.empty();
    const char *fromAtlas = subject.atlasUsed && countryNames ? "Coastlines, borders and country names"
                            : subject.atlasUsed               ? "Coastlines and borders"
                            : countryNames                    ? "Country names"
                                                              : nullptr;
    if (fromAtlas) credits += std::string(" ") + fromAtlas + ": Natural Earth (public domain), world-atlas.";
    if (subject.night) {
        credits += " City lights: NASA Goddard Space Flight Center and NOAA NGDC (public domain).";
    }
    const bool cities =
        places.fromCities || (names && !names->cities.empty()) || request.table == BeamList::Capitals;
    const bool cty =
        places.fromCty || (names && !names->prefixes.empty()) || request.table == BeamList::Prefixes;
    if (cities) credits += " Places: GeoNames, geonames.org, CC BY 4.0.";
    if (cty) credits += " Call signs: the country file cty.dat by Jim Reisert AD1C, country-files.com.";
    if (request.table == BeamList::Countries) credits += " Countries: ISO 3166-1 from Debian's iso-codes.";
    credits += " Made with Quillon (" + std::string(tool) + ").";
    page.text.credits = credits;

    if (request.table) {
        page.table = BeamTable(request, centre, overlay.options.units, overlay.atlasPath);
        if (TablePageCount(page) == 0) UsageError("--table: the table's columns do not fit on the sheet");
    }
    const QString title = QString::fromStdString(page.text.title);
    const QString description = QString::fromStdString(where + ". " + page.text.lines[1]);
    files::SaveError e;
    if (request.format == "pdf") {
        const QByteArray pdf = PdfOfPage(page, {title, description, QString::fromStdString(subject.creator)});
        e = files::SaveBytes(pdf.constData(), std::size_t(pdf.size()), path);
    } else if (request.format == "svg") {
        const QByteArray svg = SvgOfPage(page, title, description);
        e = files::SaveBytes(svg.constData(), std::size_t(svg.size()), path);
    } else {
        const QImage poster =
            PosterOfPage(page, SheetPixels(request.paper, request.landscape, request.dpi), request.dpi);
        if (poster.isNull()) throw std::bad_alloc();
        e = files::SaveImage(poster, path, QByteArrayLiteral("png"));
    }
    if (e) Failure(files::QuotedPath(path) + ": cannot write: " + e.reason);
}

}  // namespace quillon::cli
