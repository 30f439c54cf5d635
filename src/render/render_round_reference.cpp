/*
 * Renders the round map pixel by pixel: each pixel on the disc is traced to a source point and
 * takes its grid cell, moving inwards while there is none.
 */
#include "render/render_round.h"

#include <algorithm>

namespace quillon {

void RenderRoundReference(const WorldGrid &grid, RoundView view, PixelTarget target, std::uint32_t background,
                          const RoundProgress &progress) {
    // The shorter side sets the size: 600 × 400 gives n = 400.
    const std::int32_t n = std::min(target.width, target.height);
    for (std::int32_t y = 0; y < target.height; ++y) {
        for (std::int32_t x = 0; x < target.width; ++x) {
            RoundPixel polar{};
            std::uint32_t pixel = background;
            // With n above MaxRoundSize every pixel stays background.
            if (n <= MaxRoundSize && RoundView::PixelOf(x, y, n, polar)) {
                // Kept when even ring 0 yields no cell.
                pixel = PixelOf(0);
                // Inwards along the direction until a distance has a cell.
                for (std::int32_t ring = polar.ring; ring >= 0; --ring) {
                    std::uint32_t cell = 0;
                    if (SourceCell(grid, view.SourcePoint({ring, polar.step}, n), cell)) {
                        pixel = PixelOf(cell);
                        break;
                    }
                }
            }
            target.At(x, y) = pixel;
        }
        if (progress) progress(y);
    }
}

}  // namespace quillon
