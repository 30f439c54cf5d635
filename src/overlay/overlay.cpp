#include "overlay/overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/map_projection.h"
#include "geometry/sphere.h"
#include "overlay/globe_curves.h"
#include "overlay/layer_rules.h"
#include "overlay/number_text.h"
#include "testing/test_hooks.h"

namespace quillon {

namespace {

// Rings about 40 px apart at least (35 px: 1000 km rings on an 800-row map
// lie 39.97 px apart), a step the user gives at least 8 px apart.
constexpr double RingSpacing = 35;
constexpr double RingSpacingGiven = 8;

// The marks of the top point and its antipode, and a ring every step up to
// (not on) the antipode, each with its labels.
void AddRings(const MapProjection &map, const OverlayOptions &options, Overlay &overlay) {
    const auto add = [&overlay](LineKind kind, PictureLine line) {
        if (line.size() >= 2) overlay.lines.push_back({kind, std::move(line)});
    };
    add(LineKind::TopEdge, map.TopPointLine());
    add(LineKind::Antipode, map.AntipodeLine());
    if (map.RingSpacingHeight() < 1) return;
    ForEachRing(
        options, map.RingSpacingHeight(), map.AntipodeRadius(),
        [&map](double km) { return map.RingRadius(km); },
        [&](double radius, const std::string &text) {
            add(LineKind::Ring, map.RingLine(radius));
            for (LabelPlace &place : map.RingLabelPlaces(radius)) {
                overlay.labels.push_back({LabelKind::Ring, place.anchor, text, place.hAlign, place.vAlign,
                                          std::move(place.others), place.importance});
            }
        });
}

// A bearing line every 10°, bolder every 30°, labelled where the map says.
void AddBearings(const MapProjection &map, Overlay &overlay) {
    for (int bearing = 0; bearing < 360; bearing += 10) {
        const bool major = bearing % 30 == 0;
        const LineKind kind = major ? LineKind::BearingMajor : LineKind::Bearing;
        for (PictureLine &line : map.BearingLines(bearing)) {
            if (line.size() >= 2) overlay.lines.push_back({kind, std::move(line)});
        }
        std::vector<LabelPlace> places = map.BearingLabelPlaces(bearing);
        if (places.empty()) continue;
        const std::string text = BearingText(bearing);
        for (LabelPlace &place : places) {
            overlay.labels.push_back({LabelKind::Bearing, place.anchor, text, place.hAlign, place.vAlign,
                                      std::move(place.others), place.importance});
        }
    }
}

}  // namespace

Overlay BuildMapOverlay(const MapProjection &map, const OverlayOptions &options, const Atlas *atlas) {
    Overlay overlay;
    overlay.width = std::int32_t(std::ceil(map.Width()));
    overlay.height = std::int32_t(std::ceil(map.Height()));
    if (!(map.Width() >= 1 && map.Height() >= 1)) return overlay;
    const int step = options.graticule ? GraticuleStep(std::int32_t(map.Height())) : 0;
    AddGraticuleAndAtlas(map, step, atlas, options.coast, options.borders, overlay.lines);
    if (options.bearings) AddBearings(map, overlay);
    if (options.rings) AddRings(map, options, overlay);
    return overlay;
}

bool ParseLayers(const std::string &list, OverlayOptions &options) {
    OverlayOptions result = options;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? comma : comma - start);
        if (name == "all") {
            result.rings = result.bearings = result.graticule = result.coast = result.borders = true;
        } else if (name == "rings") {
            result.rings = true;
        } else if (name == "bearings") {
            result.bearings = true;
        } else if (name == "graticule") {
            result.graticule = true;
        } else if (name == "coast") {
            result.coast = true;
        } else if (name == "borders") {
            result.borders = true;
        } else if (name == "names") {
            result.names = true;
        } else if (name == "cities") {
            result.cities = true;
        } else if (name == "prefixes") {
            result.prefixes = true;
        } else if (name == "grid") {
            result.grid = true;
        } else {
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    options = result;
    return true;
}

double RingStep(Units units, double step, std::int32_t height) noexcept {
    const bool given = step > 0;
    if (!given) step = units == Units::Km ? 1000 : 500;
    if (!std::isfinite(step) || height < 1) return step;
    // Below the smallest normal number the powers of ten below lose their
    // digits (down to 0), and the steps would stop growing: a step that
    // small, far below a pixel of any map, starts from that number.
    step = std::max(step, std::numeric_limits<double>::min());
    const double minimum = given ? RingSpacingGiven : RingSpacing;
    // Once a step passes half a turn there is at most one ring: stop there.
    const double halfTurn = ExactPi * EarthRadiusKm / KmPerUnit(units);
    while (DistanceRow(step * KmPerUnit(units), height) < minimum && step < halfTurn) {
        // The next of 1, 2, 5 × 10ⁿ above step.
        const double decade = std::pow(10.0, std::floor(std::log10(step)));
        const double m = step / decade;
        step = (m < 1.999999 ? 2 : m < 4.999999 ? 5 : 10) * decade;
    }
    return step;
}

double BearingColumn(const RotatedView &view, double bearingDeg, std::int32_t width) noexcept {
    return RotatedProjection(view, width, 1).BearingColumn(bearingDeg);
}

double DistanceRow(double km, std::int32_t height) noexcept {
    return RotatedProjection(RotatedView{}, 1, height).DistanceRow(km);
}

PixelPosition PicturePosition(const RotatedView &view, GeoPoint p, std::int32_t width,
                              std::int32_t height) noexcept {
    return RotatedProjection(view, width, height).Forward(p);
}

Overlay BuildOverlay(const RotatedView &view, std::int32_t width, std::int32_t height,
                     const OverlayOptions &options, const Atlas *atlas) {
    if (width < 1 || height < 1) {
        Overlay overlay;
        overlay.width = width;
        overlay.height = height;
        return overlay;
    }
    return BuildMapOverlay(RotatedProjection(view, width, height), options, atlas);
}

void AddGlobeCurve(const RotatedView &view, const std::vector<GlobeVector> &points, LineKind kind,
                   Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    AddGlobeCurve(RotatedProjection(view, overlay.width, overlay.height), points, kind, overlay);
}

}  // namespace quillon
