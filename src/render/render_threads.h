#pragma once

#include <cstdint>
#include <optional>

#include "render/render_map.h"

namespace quillon {

// RenderMap with a chosen number of threads, the calling thread included:
// threads <= 0 chooses as RenderMap does (one thread for small targets, else
// one per processor). The pixels are the same for every choice; tests and
// benchmarks use this to compare the single-threaded and threaded paths.
void RenderMapThreads(const WorldGrid &grid, double &dTopLat, double dTopLon, double lonOffset,
                      PixelTarget target, const RenderProgress &progress, int threads);

// What RenderMap's shortcut makes of pixel (x, y) of a SW × SH render with
// the same arguments (the top latitude raised as RenderMap raises it): the
// pixel when the proven margins settle it, nothing when the pixel would take
// the exact path (FindSourcePoint), or lies outside the target. A settled
// pixel is always the reference's pixel; tests use this to check that pixels
// whose exact value lies close to a decision boundary are not settled by the
// cheap arithmetic. Builds the whole per-render setup, so it is slow per call.
std::optional<std::uint32_t> ShortcutPixelOf(const WorldGrid &grid, double dTopLat,
                                             double dTopLon, double lonOffset, std::int32_t sw,
                                             std::int32_t sh, std::int32_t x, std::int32_t y);

}  // namespace quillon
