#include "overlay/sun_symbol.h"

#include <cmath>
#include <numbers>

#include "overlay/target_overlay.h"

namespace quillon {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int DiscSegments = 16;
constexpr int Rays = 8;
// The disc is its outline and a smaller ring inside it, which together fill
// it at the sun's line width.
constexpr double SunCoreRadius = 1.5;

void AddCircle(PixelPosition at, double r, Overlay &overlay) {
    OverlayLine ring{LineKind::Sun, {}};
    for (int i = 0; i <= DiscSegments; ++i) {
        const double t = 2 * pi * (i % DiscSegments) / DiscSegments;
        ring.points.push_back({at.x + r * std::cos(t), at.y + r * std::sin(t)});
    }
    overlay.lines.push_back(std::move(ring));
}

void AddOne(PixelPosition at, Overlay &overlay) {
    AddCircle(at, SunDiscRadius, overlay);
    AddCircle(at, SunCoreRadius, overlay);
    for (int i = 0; i < Rays; ++i) {
        // Starting straight up, every 45°.
        const double t = 2 * pi * i / Rays;
        const double s = std::sin(t), c = std::cos(t);
        overlay.lines.push_back(OverlayLine{
            LineKind::Sun,
            {{at.x + SunRayInner * s, at.y - SunRayInner * c},
             {at.x + SunRayOuter * s, at.y - SunRayOuter * c}}});
    }
}

}  // namespace

void AddSunSymbol(PixelPosition at, bool wrap, Overlay &overlay) {
    AddOne(at, overlay);
    if (!wrap) return;
    // The rays' reach, with their half width and dark halo.
    const double reach = SunRayOuter + 2;
    const double w = overlay.width;
    if (at.x - reach < 0) AddOne({at.x + w, at.y}, overlay);
    if (at.x + reach > w) AddOne({at.x - w, at.y}, overlay);
}

void AddSunToRotated(const RotatedView &view, SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    const GeoPoint p{-sun.latDeg * pi / 180, sun.lonDeg * pi / 180};
    AddSunSymbol(PicturePosition(view, p, overlay.width, overlay.height), true, overlay);
}

void AddSunToRound(const RoundView &view, SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1) return;
    const GeoPoint p{-sun.latDeg * pi / 180, sun.lonDeg * pi / 180};
    AddSunSymbol(view.Position(p, overlay.width), false, overlay);
}

void AddSunToPlain(SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    AddSunSymbol(PlainPosition({sun.latDeg, sun.lonDeg}, overlay.width, overlay.height), true,
                 overlay);
}

}  // namespace quillon
