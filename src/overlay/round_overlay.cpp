#include "overlay/round_overlay.h"

#include "geometry/map_projection.h"

namespace quillon {

double DistanceRadius(double km, std::int32_t n) noexcept {
    return RoundProjection(RoundView{}, n).DistanceRadius(km);
}

PixelPosition BearingPoint(const RoundView &view, double bearingDeg, double r, std::int32_t n) noexcept {
    return RoundProjection(view, n).BearingPoint(bearingDeg, r);
}

void AddGlobeCurveToRound(const RoundView &view, const std::vector<GlobeVector> &points, LineKind kind,
                          Overlay &overlay) {
    if (overlay.width < 1) return;
    AddGlobeCurve(RoundProjection(view, overlay.width), points, kind, overlay);
}

Overlay BuildRoundOverlay(const RoundView &view, std::int32_t n, const OverlayOptions &options,
                          const Atlas *atlas) {
    if (n < 1) {
        Overlay overlay;
        overlay.width = n;
        overlay.height = n;
        return overlay;
    }
    return BuildMapOverlay(RoundProjection(view, n), options, atlas);
}

}  // namespace quillon
