#pragma once

// The overlay options of quillon-render: --overlay LIST, --units, --ring-step,
// --atlas and the readout --describe X,Y [--json].

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QString>

#include "cli/cli.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "overlay/overlay.h"

namespace quillon::cli {

struct OverlayRequest {
    OverlayOptions options;     // the layers asked for (none: the plain render)
    std::string atlasPath;      // where coastlines and borders come from
    bool describe = false;      // --describe: print, draw nothing
    std::int32_t x = 0, y = 0;  // the pixel to describe
    bool json = false;          // --json
    bool terminator = false;    // the terminator line (needs --night)
};

// The application object of a tool: a QGuiApplication on the offscreen
// platform when the command line asks for an overlay (its labels need fonts,
// and fonts a QGuiApplication; no display is used), else a QCoreApplication.
std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char **argv);

// The options to add to the parser.
QList<QCommandLineOption> OverlayCommandOptions();

// Their lines of the help text.
QString OverlayHelp();

// The units of the user's locale: miles where it measures in imperial units,
// else kilometres.
Units LocaleUnits();

// Reads the overlay options; a UsageError for a bad value, for --describe
// with --thumbnail or -o, for --describe outside a width × height map, for
// --json without --describe, for --ring-step without the rings and for the
// terminator without --night. The terminator is a layer of its own, not one
// of "all" (whose maps stay as they were).
OverlayRequest ParseOverlayRequest(const Options &options, const QCommandLineParser &parser, bool thumbnail,
                                   Size size);

// Prints the line (or JSON) for the pixel of request on stdout.
void PrintDescription(const OverlayRequest &request, const RotatedView &view, Size size);

// The same for the pixel of an N × N round map; a UsageError for a pixel
// outside the disc.
void PrintRoundDescription(const OverlayRequest &request, const RoundView &view, std::int32_t n);

// The layers of request over the size.width × size.height map of view, to be
// painted with PaintOverlay over the whole map or band by band. Coastlines
// and borders come from the atlas file; when it cannot be used a note says
// so on stderr and the rest is built. Empty without layers, so that nothing
// at all is painted.
Overlay RequestedOverlay(const RotatedView &view, Size size, const OverlayRequest &request, const char *tool);

}  // namespace quillon::cli
