#pragma once

// The round map renderer: the azimuthal equidistant disc of round_view.h.

#include <cstdint>
#include <memory>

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
void RenderRound(const WorldGrid &grid, RoundView view, PixelTarget target, std::uint32_t background,
                 const RoundProgress &progress = {});

// RenderRound with a chosen number of threads, the calling thread included;
// threads <= 0 chooses as RenderRound does. Same pixels for every choice.
void RenderRoundThreads(const WorldGrid &grid, RoundView view, PixelTarget target, std::uint32_t background,
                        const RoundProgress &progress, int threads);

// RenderRound in bands of rows, for writers that keep only a band of a large
// picture in memory: the round map of view in a width × height picture,
// drawn top to bottom. The pixels are exactly RenderRound's (each depends on
// its position alone). The render's per-ring and per-direction values are
// made once, for the first band; a first band that is the whole picture is
// drawn by RenderRoundThreads itself. threads as for RenderRoundThreads. The
// grid must not change while the renderer lives.
class RoundBandRenderer {
public:
    RoundBandRenderer(const WorldGrid &grid, RoundView view, std::int32_t width, std::int32_t height,
                      std::uint32_t background, int threads = 0);
    ~RoundBandRenderer();
    RoundBandRenderer(const RoundBandRenderer &) = delete;
    RoundBandRenderer &operator=(const RoundBandRenderer &) = delete;

    // The picture row that the next band starts at (0 at first, height when
    // done).
    std::int32_t NextRow() const noexcept { return m_next; }

    // Draws the next band.height rows (fewer at the bottom of the picture)
    // into band, whose row 0 becomes picture row NextRow(), then moves
    // NextRow() on. band must be at least width pixels wide; only its first
    // width columns are written. progress, if given, is called with picture
    // rows (not band rows) as RoundProgress says, ending with the band's
    // last row.
    void RenderNext(PixelTarget band, const RoundProgress &progress = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::int32_t m_width = 0, m_height = 0, m_next = 0;
};

// The straightforward per-pixel loop, the definition RenderRound must match.
void RenderRoundReference(const WorldGrid &grid, RoundView view, PixelTarget target, std::uint32_t background,
                          const RoundProgress &progress = {});

}  // namespace quillon
