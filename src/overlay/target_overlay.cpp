#include "overlay/target_overlay.h"

#include <cmath>
#include <vector>

#include "geometry/angles.h"
#include "geometry/map_projection.h"
#include "overlay/line_style.h"

namespace quillon {

namespace {

// The marker: a diamond (a square standing on a corner) whose corners lie
// this many pixels from the target, so that its shape tells it from the
// round marks of the top point.
constexpr double MarkerRadius = 7;

// The marker at at over map; on a map whose side edges meet, drawn again
// across a side edge wherever it and its halo reach over it.
void AddMarker(const MapProjection &map, PixelPosition at, Overlay &overlay) {
    const double r = MarkerRadius;
    const auto add = [&](double x) {
        overlay.lines.push_back(
            {LineKind::TargetMarker,
             {{x, at.y - r}, {x + r, at.y}, {x, at.y + r}, {x - r, at.y}, {x, at.y - r}}});
    };
    add(at.x);
    if (map.Cut() != MapCut::SideEdges) return;
    const double reach = r + 2;
    const double left = map.Origin().x, w = map.Width();
    if (at.x - reach < left) add(at.x + w);
    if (at.x + reach > left + w) add(at.x - w);
}

}  // namespace

LatLon TopPointOf(const RotatedView &view) noexcept {
    return {-view.topLat * 180 / Pi, WrapLongitude(view.topLon * 180 / Pi)};
}

PixelPosition PlainPosition(LatLon p, std::int32_t width, std::int32_t height) noexcept {
    return PlainProjection(width, height).ForwardDegrees(p.lat, p.lon);
}

void AddTarget(const MapProjection &map, LatLon top, LatLon target, Overlay &overlay) {
    if (!(map.Width() >= 1 && map.Height() >= 1)) return;
    const GreatCircle gc = Solve(top, target);
    if (gc.shortBearing) {
        const auto path = [top](double bearing, double length) {
            return GlobePath{top.lat, top.lon, length, [top, bearing](double s, double &lat, double &lon) {
                                 const LatLon p = Destination(top, bearing, s);
                                 lat = p.lat;
                                 lon = p.lon;
                             }};
        };
        const std::size_t first = overlay.lines.size();
        TopPaths paths;
        map.TopPathLines(target.lat, target.lon, path(*gc.shortBearing, gc.sigma),
                         path(*gc.longBearing, 2 * ExactPi - gc.sigma), paths);
        for (PictureLine &line : paths.longPath)
            overlay.lines.push_back({LineKind::TargetLong, std::move(line)});
        for (PictureLine &line : paths.shortPath) {
            overlay.lines.push_back({LineKind::TargetShort, std::move(line)});
        }
        CutIntoDashes(overlay, first);
    }
    AddMarker(map, map.MarkerPosition(target.lat, target.lon), overlay);
}

void AddTargetToRotated(const RotatedView &view, LatLon target, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    AddTarget(RotatedProjection(view, overlay.width, overlay.height), TopPointOf(view), target, overlay);
}

void AddTargetToRound(const RoundView &view, LatLon target, Overlay &overlay) {
    if (overlay.width < 1) return;
    AddTarget(RoundProjection(view, overlay.width), TopPointOf(view.Rotated()), target, overlay);
}

void AddTargetToPlain(LatLon top, LatLon target, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    AddTarget(PlainProjection(overlay.width, overlay.height), top, target, overlay);
}

}  // namespace quillon
