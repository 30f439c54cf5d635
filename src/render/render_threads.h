#pragma once

#include "render/render_map.h"

namespace quillon {

// RenderMap with a chosen number of threads, the calling thread included:
// threads <= 0 chooses as RenderMap does (one thread for small targets, else
// one per processor). The pixels are the same for every choice; tests and
// benchmarks use this to compare the single-threaded and threaded paths.
void RenderMapThreads(const WorldGrid &grid, RotatedView view, PixelTarget target,
                      const RenderProgress &progress, int threads);

}  // namespace quillon
