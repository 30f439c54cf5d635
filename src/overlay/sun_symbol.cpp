#include "overlay/sun_symbol.h"

#include <cmath>

#include "geometry/angles.h"

namespace quillon {

namespace {

constexpr int DiscSegments = 16;
constexpr int Rays = 8;
// The disc is its outline and a smaller ring inside it, which together fill
// it at the sun's line width.
constexpr double SunCoreRadius = 1.5;

void AddCircle(PixelPosition at, double r, Overlay &overlay) {
    OverlayLine ring{LineKind::Sun, {}};
    for (int i = 0; i <= DiscSegments; ++i) {
        const double t = 2 * ExactPi * (i % DiscSegments) / DiscSegments;
        ring.points.push_back({at.x + r * std::cos(t), at.y + r * std::sin(t)});
    }
    overlay.lines.push_back(std::move(ring));
}

void AddOne(PixelPosition at, Overlay &overlay) {
    AddCircle(at, SunDiscRadius, overlay);
    AddCircle(at, SunCoreRadius, overlay);
    for (int i = 0; i < Rays; ++i) {
        // Starting straight up, every 45°.
        const double t = 2 * ExactPi * i / Rays;
        const double s = std::sin(t), c = std::cos(t);
        overlay.lines.push_back(OverlayLine{LineKind::Sun,
                                            {{at.x + SunRayInner * s, at.y - SunRayInner * c},
                                             {at.x + SunRayOuter * s, at.y - SunRayOuter * c}}});
    }
}

// The symbol around at, and again w to the right or the left when it
// reaches over the side edge at left or at left + w.
void AddWrapped(PixelPosition at, double left, double w, Overlay &overlay) {
    AddOne(at, overlay);
    // The rays' reach, with their half width and dark halo.
    const double reach = SunRayOuter + 2;
    if (at.x - reach < left) AddOne({at.x + w, at.y}, overlay);
    if (at.x + reach > left + w) AddOne({at.x - w, at.y}, overlay);
}

}  // namespace

void AddSunSymbol(PixelPosition at, bool wrap, Overlay &overlay) {
    if (wrap) {
        AddWrapped(at, 0, overlay.width, overlay);
    } else {
        AddOne(at, overlay);
    }
}

void AddSun(const MapProjection &map, SubsolarPoint sun, Overlay &overlay) {
    if (!(map.Width() >= 1 && map.Height() >= 1)) return;
    const PixelPosition at = map.ForwardDegrees(sun.latDeg, sun.lonDeg);
    if (map.Cut() == MapCut::SideEdges) {
        AddWrapped(at, map.Origin().x, map.Width(), overlay);
    } else {
        AddOne(at, overlay);
    }
}

void AddSunToRotated(const RotatedView &view, SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    AddSun(RotatedProjection(view, overlay.width, overlay.height), sun, overlay);
}

void AddSunToRound(const RoundView &view, SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1) return;
    AddSun(RoundProjection(view, overlay.width), sun, overlay);
}

void AddSunToPlain(SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    AddSun(PlainProjection(overlay.width, overlay.height), sun, overlay);
}

}  // namespace quillon
