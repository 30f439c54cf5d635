#pragma once

// The terminator drawn over a map: the line between day and night, where the
// sun stands on the horizon (its elevation 0°, the edge of the day band of
// the night shading, render/night.h), for one moment. It is the great circle
// a quarter turn from the subsolar point, added to an Overlay (overlay.h) as
// lines of kind Terminator and followed on every map as the other curves are:
// within 0.25 px, split at the side edges of the rotated and the plain map,
// cut at the rim of the round map.
//
// The plain map (plate carrée, longitude -180 … 180 across, latitude 90 …
// -90 down) is the rotated map around the north pole turned so that its
// left edge looks along the date line (PlainAsRotated,
// geometry/map_projection.h), so it takes the rotated map's curves.

#include <vector>

#include "geometry/map_projection.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "geometry/sun.h"
#include "overlay/atlas.h"
#include "overlay/overlay.h"

namespace quillon {

// The terminator for the sun at sun: a closed ring of points a quarter of a
// degree apart along it (the first point again at the end), every one a
// quarter turn from the subsolar point.
std::vector<GlobeVector> TerminatorPoints(SubsolarPoint sun);

// Adds the terminator to overlay, the overlay of map.
void AddTerminator(const MapProjection &map, SubsolarPoint sun, Overlay &overlay);

// Adds the terminator to overlay, the overlay of an overlay.width ×
// overlay.height rotated map of view.
void AddTerminatorToRotated(const RotatedView &view, SubsolarPoint sun, Overlay &overlay);

// Adds the terminator to overlay, the overlay of an N × N round map of view
// (N = overlay.width).
void AddTerminatorToRound(const RoundView &view, SubsolarPoint sun, Overlay &overlay);

// Adds the terminator to overlay, the overlay of an overlay.width ×
// overlay.height plain map.
void AddTerminatorToPlain(SubsolarPoint sun, Overlay &overlay);

}  // namespace quillon
