#pragma once

// The round map renderer: the azimuthal equidistant disc of round_view.h.

#include <cstdint>

#include "geometry/round_view.h"
#include "mapdata/pixel_target.h"
#include "mapdata/world_grid.h"
#include "render/render_map.h"

namespace quillon {

// Progress of a round render: called on the calling thread with y, meaning
// that picture rows 0 … y are complete, in increasing order, the last call
// y = height - 1. An exception thrown by it ends the render.
using RoundProgress = RenderProgress;

// Draws the round map of view into target. The disc has the diameter
// N = min(width, height) and its centre at (N/2, N/2); pixel (x, y) of it shows
// the map cell (SourceCell) of view.SourcePoint(RoundView::PixelOf(x, y, N)),
// as PixelOf(cell). Every other pixel of the target (outside the disc, or
// beyond the N × N square) is set to background: 0 is transparent black in a
// QImage::Format_RGBA8888 picture.
//
// The disc is drawn for the top point as given, up to either pole exactly:
// unlike the rotated map it needs no raised top latitude.
// A pixel for which FindSourcePoint finds no longitude (or SourceCell none)
// shows the nearest smaller distance in its direction that has one (step, ring
// - 1, ring - 2, …): the rotated map's "pixel above"; black when there is none.
// N above MaxRoundSize draws background only.
//
// Bit for bit RenderRoundReference: the rings' and directions' sines and
// cosines are taken once per render, most pixels are settled by the rotated
// map's proven shortcut, the others by ShownSourcePoint, and the disc is
// shared among threads in parts (see render_round.cpp). The grid and the
// target must not change while it runs.
void RenderRound(const WorldGrid &grid, RoundView view, PixelTarget target,
                 std::uint32_t background, const RoundProgress &progress = {});

// RenderRound with a chosen number of threads, the calling thread included;
// threads <= 0 chooses as RenderRound does. Same pixels for every choice.
void RenderRoundThreads(const WorldGrid &grid, RoundView view, PixelTarget target,
                        std::uint32_t background, const RoundProgress &progress, int threads);

// The straightforward per-pixel loop, the definition RenderRound must match.
void RenderRoundReference(const WorldGrid &grid, RoundView view, PixelTarget target,
                          std::uint32_t background, const RoundProgress &progress = {});

}  // namespace quillon
