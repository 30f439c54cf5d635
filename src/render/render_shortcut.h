#pragma once

// The fast renderer's shortcut, opened for tests: RenderMap settles most
// pixels by cheap arithmetic that proven margins make certain, the rest by
// FindSourcePoint (see render_map.cpp). These let a test look at single
// decisions, which a comparison of finished images cannot: the margins are
// layered, so that weakening one of them alone changes no pixel.

#include <cstdint>
#include <optional>

#include "geometry/rotated_view.h"
#include "mapdata/world_grid.h"
#include "render/vector_level.h"

namespace quillon {

// What RenderMap's shortcut makes of pixel (x, y) of a SW × SH render with
// the same arguments (the top latitude raised as RenderMap raises it): the
// pixel when the proven margins settle it, nothing when the pixel would take
// the exact path (FindSourcePoint), or lies outside the target. A settled
// pixel is always the reference's pixel. Builds the whole per-render setup,
// so it is slow per call.
std::optional<std::uint32_t> ShortcutPixelOf(const WorldGrid &grid, RotatedView view, std::int32_t sw,
                                             std::int32_t sh, std::int32_t x, std::int32_t y);

// The shortcut's thresholds are libm's cosines and sines (within 1 ulp of
// the exact value, so at most 1.2e-16 off) moved outwards: SurelyBelow(v) lies
// below, SurelyAbove(v) above, the exact value that v rounds, so that the
// threshold's own last bit never decides a comparison.
double SurelyBelow(double v) noexcept;
double SurelyAbove(double v) noexcept;

}  // namespace quillon
