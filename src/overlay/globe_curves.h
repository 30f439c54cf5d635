#pragma once

// How the layers' curves on the globe (the graticule, coastlines, borders,
// the terminator and any curve through globe points) are followed over a
// map (geometry/map_projection.h), within its CurveTolerance:
//  - over a map whose pixels are a rotated map's rows and columns
//    (MapProjection::RowsAndColumns: the rotated and the plain map) in those
//    rows and columns, by the rotated map's forward direction worked out
//    once for the top point (forward_points.h), passing over the points
//    that matter less than 0.15 px, and cut at the side edges;
//  - over any other map (the round map, a map placed on a sheet) through
//    Forward, every point followed, and cut wherever the curve jumps
//    (through the antipode, the disc's whole rim).
// Either way no piece runs across the picture.

#include <vector>

#include "overlay/atlas.h"
#include "overlay/overlay.h"

namespace quillon {

class MapProjection;

// The graticule in graticuleStep-degree steps (15 or 30; 0 for none) and
// the atlas's coastlines and borders as asked (none without an atlas), in
// that order, added to out.
void AddGraticuleAndAtlas(const MapProjection &map, int graticuleStep, const Atlas *atlas, bool coast,
                          bool borders, std::vector<OverlayLine> &out);

}  // namespace quillon
