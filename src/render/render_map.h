#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "geometry/rotated_view.h"
#include "geometry/sphere.h"
#include "mapdata/pixel_target.h"
#include "mapdata/world_grid.h"

namespace quillon {

// Progress of a render: called on the calling thread with x, meaning that
// columns 0 … x are complete. Calls come in increasing order of x, may skip
// columns, and the last call is always x = SW - 1 (none when SW is 0). They
// come whenever the completed prefix of columns grows, at least every 16
// columns when the render runs on one thread. An exception thrown by the
// callback ends the render (the other threads stop after their current
// columns) and leaves RenderMap.
using RenderProgress = std::function<void(std::int32_t x)>;

// Draws the rotated map of view into target, SW × SH its width and height:
// pixel (x, y) shows the map cell (GridCell) of view.SourcePoint(x, y, SW, SH),
// the point at distance view.Distance(y, SH) in direction view.Direction(x, SW)
// from the top point.
//
// The map is drawn for the top latitude RaiseTopLatitude(view.topLat); the
// caller's values are not changed. An owner that keeps a top point raises it
// itself (RaiseTopLatitude) so that its marks agree with the map.
//
// A pixel for which FindSourcePoint finds no longitude (or whose longitude
// SourceCell refuses: below -5000° east of 180° W, which a top longitude
// beyond -90.4 radians reaches) repeats the pixel above it in its column (the
// neighbouring distance in the same direction); in row 0 it is black. No cell
// outside the map is ever read (an empty grid, W = H = 0, shows its one stored
// cell at (0, 0) everywhere).
//
// Pixels are written as PixelOf(cell); nothing outside the target's
// width × height is touched. The result is bit-for-bit that of
// RenderMapReference, on two processors with AVX-512 about 20 times faster:
// the work is shared among one thread per processor (for targets of 32768
// pixels or more), and most pixels are settled by cheap arithmetic whose
// rounding margins are proven, several pixels at a time in vector code where
// the processor has it, the rest by FindSourcePoint itself (see
// render_map.cpp and shortcut.h). The grid and the target must not change while it runs.
void RenderMap(const WorldGrid &grid, RotatedView view, PixelTarget target,
               const RenderProgress &progress = {});

// RenderMap in bands of rows, for writers that keep only a band of a large
// map in memory: the SW × SH map of view on grid, drawn top to bottom. The
// pixels are exactly RenderMap's (the NoLongitude rule reaches across bands:
// each band starts from the last row of the one before). The setup (the
// per-row and per-column values) is made once, here. The grid must not
// change while the renderer lives.
class BandRenderer {
public:
    BandRenderer(const WorldGrid &grid, RotatedView view, std::int32_t sw, std::int32_t sh);
    ~BandRenderer();
    BandRenderer(const BandRenderer &) = delete;
    BandRenderer &operator=(const BandRenderer &) = delete;

    // The map row that the next band starts at (0 at first, SH when done).
    std::int32_t NextRow() const noexcept { return m_next; }

    // Draws the next band.height rows (fewer at the bottom of the map) into
    // band, whose row 0 becomes map row NextRow(), then moves NextRow() on.
    // band must be at least SW pixels wide; only its first SW columns are
    // written. threads as for RenderMapThreads (0: one per processor for
    // bands of 32768 pixels or more). progress, if given, reports the band's
    // columns as RenderMap reports a map's.
    void RenderNext(PixelTarget band, int threads = 0, const RenderProgress &progress = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::int32_t m_width = 0, m_height = 0, m_next = 0;
};

// The straightforward per-pixel loop, kept as the definition that RenderMap
// must match exactly.
void RenderMapReference(const WorldGrid &grid, RotatedView view, PixelTarget target,
                        const RenderProgress &progress = {});

// Sets cell to the map cell that shows the source point p, the cell
// GridCell(p, W, H) names; false when p has no longitude (cell untouched).
bool SourceCell(const WorldGrid &grid, GeoPoint p, std::uint32_t &cell) noexcept;

}  // namespace quillon
