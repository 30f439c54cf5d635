#pragma once

// What is drawn over a rotated map to make it readable: distance rings,
// bearing lines, a latitude/longitude graticule, coastlines and borders, the
// top point and its antipode. Plain data in pixel coordinates of an SW × SH
// picture (origin top left, x right, y down), painted by the windows and the
// tools (paint/overlay_painter.h).
//
// Geometry (see geometry/rotated_view.h): row y is the distance y·π/SH from
// the top point T, so y = 0 is T itself and y = SH its antipode; column x
// looks in direction α = x·2π/SW - π + lonOffset around T, α counting from
// north towards the west. The compass bearing (clockwise from north) of
// column x is therefore β = -α: with lonOffset 0, column SW/2 looks north,
// SW/4 east, 3·SW/4 west and 0 south; a lonOffset (the heading) moves a
// bearing's column by -lonOffset·SW/2π, wrapped into [0, SW). Lines and
// labels are in picture coordinates, where pixel (x, y) covers
// [x, x+1) × [y, y+1): the distance of row y and the direction of column x
// lie at its centre (x + 1/2, y + 1/2) (PicturePosition).
//
// Curves are followed on the sphere and cut into straight pieces that stay
// within 0.25 px of the true curve; a curve that runs off the left or right
// edge is split there (it goes on at the other edge), so no piece ever runs
// across the map.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/distance_units.h"
#include "geometry/rotated_view.h"
#include "overlay/atlas.h"

namespace quillon {

struct OverlayOptions {
    bool rings = false;      // distance rings, the top edge and the antipode row
    bool bearings = false;   // bearing lines every 10°, bolder every 30°
    bool graticule = false;  // meridians and parallels every 15° (30° on small maps)
    bool coast = false;      // coastlines (needs an atlas)
    bool borders = false;    // country borders (needs an atlas)
    Units units = Units::Km;
    double ringStep = 0;  // in units; 0 = the default step (see RingStep)
    // The names (name_layers.h), each a layer of its own, not one of "all".
    bool names = false;     // country names at their label points
    bool cities = false;    // cities, capitals first, a dot and a name
    bool prefixes = false;  // the primary call-sign prefix of each entity of cty.dat
    bool grid = false;      // the Maidenhead locator grid with its names

    bool Any() const noexcept { return rings || bearings || graticule || coast || borders || AnyNames(); }
    bool AnyNames() const noexcept { return names || cities || prefixes || grid; }
};

// The layers named in a comma-separated list of "rings", "bearings",
// "graticule", "coast", "borders", "all" (these five), "names", "cities",
// "prefixes" or "grid" (no blanks, not empty, no name
// twice is not required). False for an unknown name; options untouched then.
bool ParseLayers(const std::string &list, OverlayOptions &options);

// The distance between rings, in units, on a map of height rows: the given
// step (or the default: 1000 km, 500 mi or 500 nmi when step is 0) grown
// through the steps 1, 2, 5 × 10ⁿ until rings lie about 40 px apart (at
// least 35 px, so that 1000 km rings stay on an 800-row map; a given step at
// least 8 px apart). A step below the smallest normal double grows from it.
double RingStep(Units units, double step, std::int32_t height) noexcept;

enum class LineKind : std::uint8_t {
    Ring,          // a distance ring: a whole row
    TopEdge,       // row 0, the top point
    Antipode,      // the bottom row, the antipode
    Bearing,       // a bearing line every 10°
    BearingMajor,  // every 30°
    Graticule,     // a meridian or parallel
    Coast,
    Border,
    TargetShort,   // the short great-circle path to the target
    TargetLong,    // the long path, dashed
    TargetMarker,  // the diamond round the target
    Terminator,    // the line between day and night (terminator_overlay.h)
    Sun,           // the sun's symbol at the subsolar point (sun_symbol.h)
    GridField,     // a line of the locator grid's fields (20° × 10°)
    GridSquare,    // a line of its squares (2° × 1°)
};

enum class LabelKind : std::uint8_t {
    Ring,     // a ring's distance, at the left and right edges
    Bearing,  // a bearing, at the top and bottom edges ("N", "30°", …)
    Place,    // a named point
    Country,  // a country's name at its label point
    City,     // a city's name beside its dot
    Prefix,   // a call-sign prefix at its entity's reference point
    Grid,     // a locator field's or square's name
};

// Where the anchor lies on the label's box: HAlign and VAlign; where else a
// label may stand: LabelSpot (geometry/pixel_position.h).

struct OverlayLine {
    LineKind kind;
    std::vector<PixelPosition> points;  // at least 2, none across the map
};

struct OverlayLabel {
    LabelKind kind;
    PixelPosition anchor;
    std::string text;  // UTF-8
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    // The spots the label placer (label_placer.h) tries, in order, where the
    // anchor's is taken.
    std::vector<LabelSpot> others = {};
    // Of two labels of a kind, the placer takes the more important first.
    double importance = 0;
    // The lettering's size in pixels; 0: the map's default
    // (DefaultLabelPixels).
    int pixelSize = 0;
    // The point the label names (a city's dot, a country's label point).
    bool hasPlace = false;
    PixelPosition place = {};
};

struct Overlay {
    std::int32_t width = 0;  // the picture it was built for
    std::int32_t height = 0;
    std::vector<OverlayLine> lines;
    std::vector<OverlayLabel> labels;

    bool Empty() const noexcept { return lines.empty() && labels.empty(); }
};

class MapProjection;

// The overlay of map (geometry/map_projection.h), its size map's width and
// height rounded up: each layer written once for every map, drawn as the map
// says (distance rings and bearing lines where it has a top point, curves
// followed within its CurveTolerance and cut where it cuts a line; see
// globe_curves.h), in this order: the graticule, coastlines, borders, bearing
// lines, distance rings. atlas may be nullptr (no coasts or borders then).
Overlay BuildMapOverlay(const MapProjection &map, const OverlayOptions &options, const Atlas *atlas);

// Follows a curve on the globe through points (unit vectors, consecutive
// points joined by great-circle arcs shorter than half a turn) over map, as
// the layers' curves are followed (globe_curves.h), and adds its pieces to
// overlay as lines of kind.
void AddGlobeCurve(const MapProjection &map, const std::vector<GlobeVector> &points, LineKind kind,
                   Overlay &overlay);

// The overlay of an SW × SH rotated map of view (width = SW, height = SH,
// both >= 1). view.topLat is used as given: pass the raised top latitude the
// map was drawn for. atlas may be nullptr (no coasts or borders then).
Overlay BuildOverlay(const RotatedView &view, std::int32_t width, std::int32_t height,
                     const OverlayOptions &options, const Atlas *atlas);

// The column of compass bearing β (degrees clockwise from north) on an
// SW-wide map of view, in [0, SW).
double BearingColumn(const RotatedView &view, double bearingDeg, std::int32_t width) noexcept;

// The row of distance d (km) on an SH-high map, d·SH/(π·EarthRadiusKm).
double DistanceRow(double km, std::int32_t height) noexcept;

// Where the globe point p is drawn over an SW × SH rotated map of view: its
// Position (in rows and columns) moved onto the pixel centres, half a pixel
// right and down, x taken into [0, SW). Every layer of the rectangle is drawn
// there, so that it covers the pixels that show its place.
PixelPosition PicturePosition(const RotatedView &view, GeoPoint p, std::int32_t width,
                              std::int32_t height) noexcept;

// Follows a curve on the globe through points (unit vectors, consecutive
// points joined by great-circle arcs shorter than half a turn) over the
// overlay.width × overlay.height rotated map of view, as the layers' curves
// are followed (within 0.25 px, split at the side edges and where it passes
// through the top point or its antipode), and adds its pieces to overlay as
// lines of kind.
void AddGlobeCurve(const RotatedView &view, const std::vector<GlobeVector> &points, LineKind kind,
                   Overlay &overlay);

}  // namespace quillon
