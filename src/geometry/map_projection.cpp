#include "geometry/map_projection.h"

#include <algorithm>
#include <cmath>

namespace quillon {

GeoPoint ScreenPointOf(const GlobeVector &v) noexcept {
    // Screen latitude is the negated geographic latitude.
    return {-std::asin(std::clamp(v.z, -1.0, 1.0)), std::atan2(v.y, v.x)};
}

PixelPosition RotatedProjection::Forward(GeoPoint p) const noexcept {
    // Pixel (x, y) shows the point of row y and column x: their positions
    // move half a pixel onto the pixel centres.
    PixelPosition at = m_view.Position(p, m_width, m_height);
    at.x += 0.5;
    at.y += 0.5;
    if (at.x >= m_width) at.x -= m_width;
    return at;
}

bool RotatedProjection::Inverse(PixelPosition q, GeoPoint &p) const noexcept {
    if (!Visible(q)) return false;
    // Direction and Distance of the fractional column and row.
    const double x = q.x - 0.5, y = q.y - 0.5;
    double alpha = DegToRad((x * 360) / m_width - 180) + m_view.lonOffset;
    if (alpha >= Pi) alpha -= TwoPi;
    const double delta = DegToRad((std::max(y, 0.0) * 180) / m_height);
    p = ShownSourcePoint(m_view.topLat, m_view.topLon, delta, alpha);
    return true;
}

bool RoundProjection::Visible(PixelPosition q) const noexcept {
    const double c = m_n / 2.0, dx = q.x - c, dy = q.y - c;
    return dx * dx + dy * dy <= c * c;
}

bool RoundProjection::Inverse(PixelPosition q, GeoPoint &p) const noexcept {
    if (!Visible(q)) return false;
    const double c = m_n / 2.0, dx = q.x - c, dy = q.y - c;
    const double delta = std::sqrt(dx * dx + dy * dy) / c * ExactPi;
    const double psi = std::atan2(dx, -dy);  // clockwise from straight up
    p = ShownSourcePoint(m_view.topLat, m_view.topLon, delta, m_view.heading - psi);
    return true;
}

PixelPosition PlainProjection::Forward(GeoPoint p) const noexcept {
    const double lat = -p.dLat * DegreesPerRadian;
    const double lon = std::remainder(p.dLon * DegreesPerRadian, 360.0);
    double x = (lon + 180) * m_width / 360 + 0.5;
    if (x >= m_width) x -= m_width;
    return {x, (90 - lat) * m_height / 180 + 0.5};
}

bool PlainProjection::Inverse(PixelPosition q, GeoPoint &p) const noexcept {
    if (!Visible(q)) return false;
    const double lon = (q.x - 0.5) * 360 / m_width - 180;
    const double lat = 90 - (q.y - 0.5) * 180 / m_height;
    p = {-lat * Degree, std::remainder(lon, 360.0) * Degree};
    return true;
}

PixelPosition PlacedProjection::Forward(GeoPoint p) const noexcept {
    const PixelPosition at = m_map.Forward(p);
    return {m_offset.x + at.x * m_scale, m_offset.y + at.y * m_scale};
}

}  // namespace quillon
