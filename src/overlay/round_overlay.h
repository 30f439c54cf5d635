#pragma once

// The overlay of the round map (geometry/round_view.h): the same layers as
// the rotated map's (overlay.h, BuildMapOverlay of a RoundProjection), bent
// into the disc. Distance rings are
// circles around the centre, bearing lines radii from the centre to the rim,
// their labels around the rim (inside it), the rim itself the antipode and a
// small circle at the centre the top point; meridians, parallels, coasts and
// borders are followed on the sphere and cut where they pass through the
// antipode (the whole rim), so no piece runs across the disc.
//
// Pixel coordinates as Position gives them: the centre of an N × N disc is
// (N/2, N/2), and pixel (x, y) covers [x, x+1) × [y, y+1).

#include <cstdint>
#include <vector>

#include "geometry/round_view.h"
#include "overlay/atlas.h"
#include "overlay/overlay.h"

namespace quillon {

// The overlay of an N × N round map of view (width = height = N >= 1).
// view.topLat is used as given: pass the raised top latitude the map was
// drawn for. atlas may be nullptr. Rings are spaced as on a rotated map whose
// height is the disc's radius (RingStep(units, step, N/2)); a ring closer
// than 2 px to the rim is left out.
Overlay BuildRoundOverlay(const RoundView &view, std::int32_t n, const OverlayOptions &options,
                          const Atlas *atlas);

// The radius, in pixels, of the ring at distance km on an N-pixel disc:
// km / EarthRadiusKm · (N/2) / π.
double DistanceRadius(double km, std::int32_t n) noexcept;

// Follows a curve on the globe through points (unit vectors, consecutive
// points joined by great-circle arcs shorter than half a turn) over the N × N
// round map of view (N = overlay.width), as the graticule and the coasts are
// followed (cut where it passes through the antipode), and adds its pieces to
// overlay as lines of kind.
void AddGlobeCurveToRound(const RoundView &view, const std::vector<GlobeVector> &points, LineKind kind,
                          Overlay &overlay);

// The point at radius r (pixels) from the centre of an N-pixel disc of view
// in compass bearing β (degrees clockwise from north at the top point).
PixelPosition BearingPoint(const RoundView &view, double bearingDeg, double r, std::int32_t n) noexcept;

}  // namespace quillon
