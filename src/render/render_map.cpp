#include "render/render_map.h"

namespace quillon {

// Placeholder until the fast renderer lands: the straightforward loop.
void RenderMap(const WorldGrid &grid, double &dTopLat, double dTopLon, double lonOffset,
               PixelTarget target, const RenderProgress &progress) {
    RenderMapReference(grid, dTopLat, dTopLon, lonOffset, target, progress);
}

}  // namespace quillon
