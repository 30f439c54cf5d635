#include "overlay/target_overlay.h"

#include <cmath>
#include <vector>

#include "geometry/angles.h"
#include "geometry/map_projection.h"

namespace quillon {

namespace {

// The marker: a ring of this radius in pixels, as a closed polyline.
constexpr double MarkerRadius = 5;
constexpr int MarkerSegments = 24;

void AddMarker(PixelPosition at, Overlay &overlay) {
    OverlayLine ring{LineKind::TargetMarker, {}};
    for (int i = 0; i <= MarkerSegments; ++i) {
        const double t = 2 * ExactPi * i / MarkerSegments;
        ring.points.push_back({at.x + MarkerRadius * std::cos(t), at.y + MarkerRadius * std::sin(t)});
    }
    overlay.lines.push_back(std::move(ring));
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
        TopPaths paths;
        map.TopPathLines(target.lat, target.lon, path(*gc.shortBearing, gc.sigma),
                         path(*gc.longBearing, 2 * ExactPi - gc.sigma), paths);
        for (PictureLine &line : paths.longPath) overlay.lines.push_back({LineKind::TargetLong, std::move(line)});
        for (PictureLine &line : paths.shortPath) {
            overlay.lines.push_back({LineKind::TargetShort, std::move(line)});
        }
    }
    AddMarker(map.MarkerPosition(target.lat, target.lon), overlay);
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
