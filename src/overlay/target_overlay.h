#pragma once

// The target drawn over a map: a marker at the target (a diamond, drawn
// again across the side edges of the rotated and the plain map where it
// reaches over them), the short great-circle path from the top point to it,
// and the long path (the rest of the same great circle, cut into dashes,
// line_style.h). Plain data added to an Overlay (overlay.h), painted like
// every other layer.
//
// On the rotated map the paths need no curves: every great circle through
// the top point T is one bearing column. The short path is the target's
// column from the top edge down to the target's row; the long path leaves T
// the opposite way, runs down the opposite column to the antipode (the bottom
// edge) and comes back up the target's column from the bottom edge to the
// target. Both are drawn through the middle of a whole pixel column (the
// column whose direction is nearest the target's), so that each part of a
// path is centred on one column: a line one pixel wide lies in exactly that
// column, a wider one covers it whole and its neighbours alike on either
// side.
//
// On the plain map (plate carrée, longitude -180 … 180 across, latitude 90 …
// -90 down) the paths are great-circle curves followed in steps of at most
// 0.25°, split where they cross the date line or pass over a pole, so that no
// piece runs across the map.

#include <cstdint>

#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "overlay/overlay.h"
#include "places/great_circle.h"

namespace quillon {

class MapProjection;

// Adds the target to overlay, the overlay of map whose top point is top:
// the map's lines of the great circle from top through the target
// (MapProjection::TopPathLines), the long path first, and the marker at its
// MarkerPosition. When the target is the top point or its antipode (no
// bearing, see Solve), only the marker is drawn.
void AddTarget(const MapProjection &map, LatLon top, LatLon target, Overlay &overlay);

// The top point of view in geographic degrees (north positive).
LatLon TopPointOf(const RotatedView &view) noexcept;

// Adds the target to overlay, the overlay of an overlay.width ×
// overlay.height rotated map of view. When the target is the top point or
// its antipode (no bearing, see Solve), only the marker is drawn.
void AddTargetToRotated(const RotatedView &view, LatLon target, Overlay &overlay);

// Adds the target to overlay, the overlay of an N × N round map of view
// (N = overlay.width; round_view.h). Every great circle through the top point
// is a diameter of the disc: the short path is the radius from the centre in
// the target's direction out to the target (its distance ring); the long path
// leaves the centre the opposite way, runs out to the rim (the antipode) and
// comes back in from the rim along the target's direction to the target. The
// heading turns the paths with the disc. The lines follow the exact direction
// of the target (RoundView::Position), not the disc's nearest step. When the
// target is the top point or its antipode (no bearing, see Solve), only the
// marker is drawn, as on the rotated map.
void AddTargetToRound(const RoundView &view, LatLon target, Overlay &overlay);

// Adds the target to overlay, the overlay of an overlay.width ×
// overlay.height plain map, for the top point top.
void AddTargetToPlain(LatLon top, LatLon target, Overlay &overlay);

// Where a point is drawn over a width × height plain map: pixel (x, y) shows
// the point of longitude x·360/W - 180 and latitude 90 - y·180/H (as the
// plain map samples the grid), drawn at the pixel's centre, so x = (lon +
// 180)·W/360 + 1/2 (lon wrapped into [-180, 180)) and y = (90 - lat)·H/180 +
// 1/2, as the rotated map's layers lie (PicturePosition).
PixelPosition PlainPosition(LatLon p, std::int32_t width, std::int32_t height) noexcept;

}  // namespace quillon
