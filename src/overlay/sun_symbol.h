#pragma once

// The sun drawn over a map: a small symbol at the subsolar point (the place
// where the sun stands in the zenith), a disc with eight rays, added to an
// Overlay (overlay.h) as lines of kind Sun. Its size is fixed in pixels (the
// disc SunDiscRadius, the rays out to SunRayOuter), whatever the map's size.
// On the rotated and the plain map a symbol that reaches over a side edge is
// drawn again beyond the other edge, so that it shows whole across the seam.

#include "geometry/map_projection.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "geometry/sun.h"
#include "overlay/overlay.h"

namespace quillon {

inline constexpr double SunDiscRadius = 3.5;  // pixels, to the middle of its outline
inline constexpr double SunRayInner = 6;      // where the rays start
inline constexpr double SunRayOuter = 9;      // and end

// Adds the symbol around at (picture coordinates) to overlay, and again a
// map's width to the left or right when it (its rays, their width and halo:
// SunRayOuter + 2 px) reaches over an edge (wrap).
void AddSunSymbol(PixelPosition at, bool wrap, Overlay &overlay);

// The sun over map, at the subsolar point's ForwardDegrees, drawn again
// beyond the other side edge where the map wraps there (MapCut::SideEdges).
void AddSun(const MapProjection &map, SubsolarPoint sun, Overlay &overlay);

// The sun over the overlay.width × overlay.height rotated map of view, at
// the subsolar point's PicturePosition.
void AddSunToRotated(const RotatedView &view, SubsolarPoint sun, Overlay &overlay);

// The sun over the N × N round map of view (N = overlay.width), at
// RoundView::Position of the subsolar point.
void AddSunToRound(const RoundView &view, SubsolarPoint sun, Overlay &overlay);

// The sun over the overlay.width × overlay.height plain map, at the subsolar
// point's PlainPosition (target_overlay.h).
void AddSunToPlain(SubsolarPoint sun, Overlay &overlay);

}  // namespace quillon
