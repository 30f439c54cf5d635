#pragma once

// Places on the command line: quillon-path's FROM and TO, quillon-render's
// --at and --target. One reader (places/place_text.h) for them all; country
// names come from the bundled world atlas, read only when a name is given.

#include <optional>
#include <string>
#include <string_view>

#include <QCommandLineOption>
#include <QImage>
#include <QList>
#include <QString>

#include "cli/cli.h"
#include "geometry/map_projection.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "overlay/name_layers.h"
#include "overlay/overlay.h"
#include "paths/install_paths.h"
#include "places/place_book.h"
#include "places/place_text.h"

namespace quillon::cli {

// A place read from text. what names the argument in messages ("FROM",
// "--at"). Text that is not understood is a UsageError: "<what>: <why>",
// the reason quoting the text. A country name without a usable atlas file is a Failure naming
// the file.
// Country names come from the atlas file at atlasPath, ISO 3166-1 names and
// codes from iso-codes, cities from the bundled city file and call signs
// from the country file (SetCtyPath). A file that cannot be read leaves its
// names out; the message for a name not found then says so.
PlaceReading PlaceArgument(std::string_view what, const std::string &text,
                           const std::string &atlasPath = DefaultAtlasPath());

// The country file cty.dat to read call signs from (--cty), instead of
// Debian's hamradio-files copy; set before the first place is read.
void SetCtyPath(const std::string &path);

// All the names, read once for atlasPath.
const PlaceBook &Places(const std::string &atlasPath = DefaultAtlasPath());

// The reasons the sources that could not be read were left out, "; "
// between them, "" when all were read.
std::string PlaceSourceProblems();

// What the name layers of options draw (the atlas at atlasPath for country
// names, the bundled city file, the country file for prefixes), each read
// once; a file that cannot be read is left out with a note from tool on
// stderr.
const NameSources &NameSourcesFor(const OverlayOptions &options, const std::string &atlasPath,
                                  const char *tool);

// The name layers that options asks for over map, added to overlay (made as
// large as map), from NameSourcesFor; pixelsPerPoint as AddNameLayers takes
// it. Nothing when options asks for none.
void AddRequestedNames(const MapProjection &map, const OverlayOptions &options, const std::string &atlasPath,
                       Overlay &overlay, const char *tool, double pixelsPerPoint = 0);

// The line of help for --cty.
QString CtyHelp();

// quillon-render's place options: --at TEXT (the top point, instead of --lat
// and --lon) and --target TEXT.
QList<QCommandLineOption> PlaceCommandOptions();

// Their lines of the help text.
QString PlaceHelp();

struct PlaceRequest {
    std::optional<LatLon> at;      // --at
    std::optional<LatLon> target;  // --target
    std::string atName;            // --at's country, city or entity name, "" for degrees
    bool fromCities = false;       // a place was found in the city file (GeoNames)
    bool fromCty = false;          // a place was found in the country file (cty.dat)
};

// Reads --at and --target; a UsageError for text that is not a place, for
// --at with --lat or --lon, and for either with --thumbnail.
PlaceRequest ParsePlaceRequest(const Options &options, bool thumbnail, const std::string &atlasPath);

// The target of request and its paths over the size.width × size.height map
// of view, to be painted with PaintOverlay over the whole map or band by
// band; empty without a target.
Overlay TargetOverlay(const RotatedView &view, Size size, const PlaceRequest &request);

// The target of request and its paths over the N × N round map of view;
// empty without a target.
Overlay RoundTargetOverlay(const RoundView &view, std::int32_t n, const PlaceRequest &request);

}  // namespace quillon::cli
