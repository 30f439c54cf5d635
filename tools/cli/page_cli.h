#pragma once

// quillon-render's pages: -o OUT.pdf and -o OUT.svg put the map on a sheet of
// paper with a title block (paint/page_painter.h); -o OUT.png with --paper
// makes the same sheet a poster in pixels. --paper, --landscape, --margin,
// --dpi, --title and --style choose the sheet.

#include <optional>
#include <string>

#include <QByteArray>
#include <QCommandLineOption>
#include <QList>
#include <QString>

#include "cli/cli.h"
#include "cli/overlay_cli.h"
#include "cli/place_cli.h"
#include "geometry/page_layout.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "mapdata/world_grid.h"
#include "paint/page_painter.h"
#include "places/beam_table.h"

namespace quillon::cli {

struct PageRequest {
    QByteArray format;  // "pdf", "svg" or "png" (a poster)
    PaperSize paper;
    bool landscape = false;
    double marginMm = 10;
    double dpi = 300;
    std::string title;  // "" for the centre's name or locator
    PageLook look = PageLook::Screen;
    std::optional<BeamList> table;   // --table: beam headings after the map
    BeamSort sort = BeamSort::Name;  // --sort
};

// The options to add to the parser, and their lines of the help text.
QList<QCommandLineOption> PageCommandOptions();
QString PageHelp();

// The page asked for: an output named .pdf or .svg, or --paper with a .png;
// nothing for any other output, where the page options are a UsageError.
// A UsageError too for a bad value, for --table with anything but a PDF,
// for --sort without --table, for --size, --thumbnail or --georef with
// a page, and for a sheet of more than MaxSide pixels a side at its dots per
// inch (the default 300 too: a 2 m sheet is refused at it).
std::optional<PageRequest> ParsePageRequest(const Options &options, const QString &out);

// What the page shows beside the map.
struct PageSubject {
    bool round = false;
    double topLatDeg = 0, topLonDeg = 0;  // the centre (top point) as given
    std::string centreName;               // its name when given as a place
    std::string mapCredit;                // the map's source, one line
    std::optional<double> night;          // the moment of the night side
    bool atlasUsed = false;               // coasts or borders drawn
    std::string creator;                  // the PDF's creator: the tool and its version
};

// Who made the map in the grid file at path, one line: a bundled map's
// source, or the file's name for any other.
std::string MapCredit(const std::string &path);

// Draws the map of view (the rectangle) or roundView (round) on grid onto the
// sheet of request with the layers of overlay (the name layers too) and
// places, and writes it to path. Every label is placed by the label placer
// (overlay/label_placer.h) as the page measures and draws it (PageLabels).
void WriteMapPage(const PageRequest &request, const PageSubject &subject, const WorldGrid &grid,
                  const RotatedView &view, const RoundView &roundView, const OverlayRequest &overlay,
                  const PlaceRequest &places, const std::string &path, const char *tool);

}  // namespace quillon::cli
