/*
 * Converts pixels of a plain map to globe angles, scroll offsets and grid cells, and globe points
 * to pixels, from the arguments and stored size alone.
 */
#include "geometry/plain_view.h"

#include "geometry/rounding.h"
#include "geometry/sphere.h"

namespace quillon {

double PlainView::Latitude(double y) const noexcept { return y * 180.0 / m_height - 90; }

double PlainView::Longitude(double x) const noexcept { return x * 360.0 / m_width - 180; }

double PlainView::AntipodeLatitude(double y) const noexcept { return (m_height - y) * 180 / m_height - 90; }

double PlainView::AntipodeLongitude(double x) const noexcept {
    const std::int32_t d = RoundToInt32(m_width / 2.0 + x);
    // Column 300 of 500 gives 550, wrapped to 50, hence -144°, opposite Longitude(300) = 36°.
    const std::int32_t m = d % m_width;
    return double(m * 360) / m_width - 180;
}

PicturePoint PlainView::Marker(double latRadians, double lonRadians) const noexcept {
    return {float(m_width * lonRadians / TwoPi + m_width / 2.0),
            float(m_height * latRadians / Pi + m_height / 2.0)};
}

std::int32_t PlainView::StripScroll(double heading) const noexcept {
    // % takes the dividend's sign, so 720 is added first: -90° gives 630, then 270.
    const std::int32_t w = RoundToInt32(heading * 180 / Pi + 720);
    const std::int32_t m = w % 360;
    return RoundToInt32(double(m_width * m) / 360);
}

std::int32_t PlainView::GridColumn(std::int32_t gridWidth, std::int32_t x) const noexcept {
    // 200 cells on 500 pixels: x = 499 gives 199.6, so column 200, the margin.
    return RoundToInt32(double(gridWidth * x) / m_width);
}

std::int32_t PlainView::GridRow(std::int32_t gridHeight, std::int32_t y) const noexcept {
    return RoundToInt32(double(gridHeight * y) / m_height);
}

}  // namespace quillon
