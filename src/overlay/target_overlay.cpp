#include "overlay/target_overlay.h"

#include <cmath>
#include <vector>

#include "geometry/angles.h"
#include "geometry/map_projection.h"
#include "geometry/rounding.h"
#include "overlay/line_style.h"

namespace quillon {

namespace {

// The marker: a diamond (a square standing on a corner) whose corners lie
// this many pixels from the target, so that its shape tells it from the
// round marks of the top point.
constexpr double MarkerRadius = 7;

// The plain-map curves advance at most this many degrees of arc per point:
// under 0.6 px on a 1600-pixel-wide map, so the polyline hugs the curve.
constexpr double CurveStepDeg = 0.25;

// The marker at at; with wrap (a map whose side edges meet), drawn again
// across a side edge wherever it and its halo reach over it.
void AddMarker(PixelPosition at, bool wrap, Overlay &overlay) {
    const double r = MarkerRadius;
    const auto add = [&](double x) {
        overlay.lines.push_back({LineKind::TargetMarker,
                                 {{x, at.y - r}, {x + r, at.y}, {x, at.y + r}, {x - r, at.y}, {x, at.y - r}}});
    };
    add(at.x);
    if (!wrap) return;
    const double reach = r + 2;
    const double w = overlay.width;
    if (at.x - reach < 0) add(at.x + w);
    if (at.x + reach > w) add(at.x - w);
}

// Follows the great circle from start in the direction bearing for sigma
// radians on the plain map, as pieces that never cross the map.
void AddPlainCurve(LatLon start, double bearing, double sigma, LineKind kind, Overlay &overlay) {
    const std::int32_t w = overlay.width, h = overlay.height;
    const int steps = std::max(1, int(std::ceil(sigma * 180 / ExactPi / CurveStepDeg)));
    OverlayLine piece{kind, {}};
    const auto flush = [&] {
        if (piece.points.size() >= 2) overlay.lines.push_back(piece);
        piece.points.clear();
    };
    // The longitude is followed without wrapping, so that a path along the
    // date line stays at one edge instead of flickering between the two.
    // Points lie on the centres of the pixels that show them (PlainPosition),
    // so the picture's side edges are the longitudes half a pixel west of
    // 180°: west … west + 360.
    const auto at = [w, h](double lon, double lat) {
        return PixelPosition{(lon + 180) * w / 360 + 0.5, (90 - lat) * h / 180 + 0.5};
    };
    const double west = -180 - 180.0 / w, east = west + 360;
    const auto onMap = [west, east](double lon) {
        lon = WrapLongitude(lon);
        return lon >= east ? lon - 360 : (lon < west ? lon + 360 : lon);
    };
    LatLon previous{start.lat, onMap(start.lon)};
    piece.points.push_back(at(previous.lon, previous.lat));
    for (int i = 1; i <= steps; ++i) {
        const LatLon p = Destination(start, bearing, sigma * i / steps);
        // The step's change of longitude the short way round.
        const double dLon = WrapLongitude(p.lon - previous.lon);
        double lon = previous.lon + dLon;
        if (std::fabs(dLon) > 90) {
            // Over (or right beside) a pole: the meridian turns round. Up to
            // the map's edge and down again on the far side.
            const double edge = (p.lat + previous.lat) > 0 ? 0.0 : double(h);
            piece.points.push_back({at(previous.lon, previous.lat).x, edge});
            flush();
            lon = onMap(p.lon);
            piece.points.push_back({at(lon, p.lat).x, edge});
        } else if (lon >= east || lon < west) {
            // Across the side edges: to the edge at the latitude where the
            // step crosses it, and on from the other edge.
            const double edgeLon = lon >= east ? east : west;
            const double turn = lon >= east ? 360.0 : -360.0;
            const double t = (edgeLon - previous.lon) / dLon;
            const double lat = previous.lat + t * (p.lat - previous.lat);
            const double y = at(edgeLon, lat).y;
            piece.points.push_back({turn > 0 ? double(w) : 0.0, y});
            flush();
            piece.points.push_back({turn > 0 ? 0.0 : double(w), y});
            lon -= turn;
        }
        piece.points.push_back(at(lon, p.lat));
        previous = {p.lat, lon};
    }
    flush();
}

}  // namespace

LatLon TopPointOf(const RotatedView &view) noexcept {
    return {-view.topLat * 180 / Pi, WrapLongitude(view.topLon * 180 / Pi)};
}

PixelPosition PlainPosition(LatLon p, std::int32_t width, std::int32_t height) noexcept {
    double x = (WrapLongitude(p.lon) + 180) * width / 360 + 0.5;
    if (x >= width) x -= width;
    return {x, (90 - p.lat) * height / 180 + 0.5};
}

void AddTargetToRotated(const RotatedView &view, LatLon target, Overlay &overlay) {
    const std::int32_t w = overlay.width, h = overlay.height;
    if (w < 1 || h < 1) return;
    const GeoPoint p{-target.lat * ExactPi / 180, target.lon * ExactPi / 180};
    const PixelPosition at = PicturePosition(view, p, w, h);
    // The pixel column whose direction is nearest the target's, and the one
    // half a turn away; lines run down the middle of their pixels.
    const auto column = [w](double x) {
        double k = RoundHalfEven(x - 0.5);
        k -= std::floor(k / w) * w;
        return k + 0.5;
    };
    const double xs = column(at.x);
    const double xl = column(at.x + w / 2.0);
    const GreatCircle gc = Solve(TopPointOf(view), target);
    if (gc.shortBearing) {
        const std::size_t first = overlay.lines.size();
        overlay.lines.push_back({LineKind::TargetLong, {{xl, 0}, {xl, double(h)}}});
        overlay.lines.push_back({LineKind::TargetLong, {{xs, double(h)}, {xs, at.y}}});
        overlay.lines.push_back({LineKind::TargetShort, {{xs, 0}, {xs, at.y}}});
        CutIntoDashes(overlay, first);
    }
    AddMarker({xs, at.y}, true, overlay);
}

void AddTargetToRound(const RoundView &view, LatLon target, Overlay &overlay) {
    const std::int32_t n = overlay.width;
    if (n < 1) return;
    const GeoPoint p{-target.lat * ExactPi / 180, target.lon * ExactPi / 180};
    const PixelPosition at = RoundProjection(view, n).Forward(p);
    const GreatCircle gc = Solve(TopPointOf(view.Rotated()), target);
    if (gc.shortBearing) {
        // The target's direction, clockwise from straight up, as Position
        // takes it, and the rim's points that way and the opposite way.
        const double psi = view.heading - view.Rotated().BearingOf(p).alpha;
        const double c = n / 2.0;
        const PixelPosition centre{c, c};
        const PixelPosition rim{c + c * std::sin(psi), c - c * std::cos(psi)};
        const PixelPosition opposite{c - c * std::sin(psi), c + c * std::cos(psi)};
        const std::size_t first = overlay.lines.size();
        overlay.lines.push_back({LineKind::TargetLong, {centre, opposite}});
        overlay.lines.push_back({LineKind::TargetLong, {rim, at}});
        overlay.lines.push_back({LineKind::TargetShort, {centre, at}});
        CutIntoDashes(overlay, first);
    }
    AddMarker(at, false, overlay);
}

void AddTargetToPlain(LatLon top, LatLon target, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    const GreatCircle gc = Solve(top, target);
    if (gc.shortBearing) {
        const std::size_t first = overlay.lines.size();
        AddPlainCurve(top, *gc.longBearing, 2 * ExactPi - gc.sigma, LineKind::TargetLong, overlay);
        AddPlainCurve(top, *gc.shortBearing, gc.sigma, LineKind::TargetShort, overlay);
        CutIntoDashes(overlay, first);
    }
    AddMarker(PlainPosition(target, overlay.width, overlay.height), true, overlay);
}

}  // namespace quillon
