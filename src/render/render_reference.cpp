#include "render/render_map.h"

namespace quillon {

bool SourceCell(const WorldGrid &grid, GeoPoint p, std::uint32_t &cell) noexcept {
    std::int32_t ix = 0;
    std::int32_t iy = 0;
    if (!GridCell(p, grid.lMapWidth, grid.lMapHeight, ix, iy)) return false;
    cell = grid.lMap(ix, iy);
    return true;
}

void RenderMapReference(const WorldGrid &grid, RotatedView view, PixelTarget target,
                        const RenderProgress &progress) {
    view.topLat = RaiseTopLatitude(view.topLat);
    const std::int32_t sw = target.width;
    const std::int32_t sh = target.height;
    for (std::int32_t x = 0; x < sw; ++x) {
        std::uint32_t above = PixelOf(0);
        for (std::int32_t y = 0; y < sh; ++y) {
            const GeoPoint p = view.SourcePoint(x, y, sw, sh);
            std::uint32_t cell = 0;
            const std::uint32_t pixel = SourceCell(grid, p, cell) ? PixelOf(cell) : above;
            target.At(x, y) = pixel;
            above = pixel;
        }
        if (progress) progress(x);
    }
}

}  // namespace quillon
