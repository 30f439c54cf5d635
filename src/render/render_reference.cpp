#include "geometry/rounding.h"
#include "render/render_map.h"

namespace quillon {

double TopLatitudeLimit() noexcept { return DegToRad(-88); }

bool SourceCell(const WorldGrid &grid, GeoPoint p, std::uint32_t &cell) noexcept {
    const double phi = (p.dLat * 90) / HalfPi + 90;  // degrees from the north pole
    double lambda = (p.dLon * 180) / Pi + 180;       // degrees east of 180° west
    if (lambda < -5000) return false;                // only NoLongitude gets here
    while (lambda < 0) lambda += 360;
    while (lambda >= 360) lambda -= 360;

    const std::int32_t w = grid.lMapWidth;
    const std::int32_t h = grid.lMapHeight;
    std::int32_t ix = RoundToInt32((w * lambda) / 360);
    std::int32_t iy = RoundToInt32((h * phi) / 180);
    if (ix >= w) ix -= w;
    if (iy >= h) iy -= h;
    cell = grid.lMap(ix, iy);
    return true;
}

void RenderMapReference(const WorldGrid &grid, double &dTopLat, double dTopLon,
                        double lonOffset, PixelTarget target, const RenderProgress &progress) {
    if (dTopLat < TopLatitudeLimit()) dTopLat = TopLatitudeLimit();
    const std::int32_t sw = target.width;
    const std::int32_t sh = target.height;
    for (std::int32_t x = 0; x < sw; ++x) {
        std::uint32_t above = PixelOf(0);
        for (std::int32_t y = 0; y < sh; ++y) {
            double alpha = DegToRad(double(x * 360) / sw - 180) + lonOffset;
            if (alpha >= Pi) alpha -= TwoPi;
            const double delta = DegToRad(double(y * 180) / sh);
            const GeoPoint p = FindSourcePoint(dTopLat, dTopLon, delta, alpha);
            std::uint32_t cell = 0;
            const std::uint32_t pixel = SourceCell(grid, p, cell) ? PixelOf(cell) : above;
            target.At(x, y) = pixel;
            above = pixel;
        }
        if (progress) progress(x);
    }
}

}  // namespace quillon
