#pragma once

// The path between two places on the WGS84 ellipsoid (GeographicLib), given
// beside the sphere's, which the maps are drawn on. Plain C++.

#include "places/great_circle.h"

namespace quillon {

// Distance in metres and the azimuths at both ends, degrees clockwise from
// north in [0, 360).
struct EllipsoidPath {
    double metres = 0;
    double azimuthFrom = 0;  // leaving a
    double azimuthTo = 0;    // arriving at b, the direction of travel there
};

EllipsoidPath Wgs84Path(LatLon a, LatLon b);

}  // namespace quillon
