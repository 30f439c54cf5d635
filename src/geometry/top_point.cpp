#include "geometry/top_point.h"

#include "geometry/sphere.h"

namespace quillon {

TopPoint::TopPoint(double lat, double lon) noexcept
    : m_latDeg(lat),
      m_lonDeg(lon),
      m_givenLat(DegToRad(lat)),
      m_raisedLat(RaiseTopLatitude(m_givenLat)),
      m_lon(DegToRad(lon)) {}

}  // namespace quillon
