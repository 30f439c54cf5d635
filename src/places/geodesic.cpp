/*
 * Solves the inverse geodesic on the WGS84 ellipsoid and brings both azimuths into [0, 360).
 */
#include "places/geodesic.h"

#include <GeographicLib/Geodesic.hpp>

namespace quillon {

EllipsoidPath Wgs84Path(LatLon a, LatLon b) {
    EllipsoidPath path;
    GeographicLib::Geodesic::WGS84().Inverse(a.lat, a.lon, b.lat, b.lon, path.metres, path.azimuthFrom,
                                             path.azimuthTo);
    for (double *azimuth : {&path.azimuthFrom, &path.azimuthTo}) {
        if (*azimuth < 0) *azimuth += 360;
        // A tiny negative such as -1e-20 plus 360 rounds to 360 itself.
        if (*azimuth >= 360) *azimuth -= 360;
    }
    return path;
}

}  // namespace quillon
