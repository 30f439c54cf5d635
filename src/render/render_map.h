#pragma once

#include <cstdint>
#include <functional>

#include "geometry/sphere.h"
#include "mapdata/pixel_target.h"
#include "mapdata/world_grid.h"

namespace quillon {

// The northernmost top point that is drawn: screen latitude -88°. A top point
// further north is raised to it before a render, since at the pole itself the
// directions of the rotated map fold over.
double TopLatitudeLimit() noexcept;

// Progress of a render: called on the calling thread with x, meaning that
// columns 0 … x are complete. Calls come in increasing order of x, may skip
// columns, and the last call is always x = SW - 1 (none when SW is 0). They
// come whenever the completed prefix of columns grows, at least every 16
// columns when the render runs on one thread. An exception thrown by the
// callback ends the render (the other threads stop after their current
// columns) and leaves RenderMap.
using RenderProgress = std::function<void(std::int32_t x)>;

// Draws the rotated map for the top point (dTopLat, dTopLon) into target.
// Column x of a SW × SH target looks in direction
// DegToRad((x·360)/SW - 180) + lonOffset around the top point (wrapped once
// below Pi), row y shows the points at distance DegToRad((y·180)/SH); each
// pixel takes the nearest map cell of the source point (FindSourcePoint).
//
// dTopLat is raised to TopLatitudeLimit() first when it is further north,
// and keeps the raised value.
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
// RenderMapReference, on two processors typically 10 to 15 times faster: the
// work is shared among one thread per processor (for targets of 32768 pixels
// or more), and most pixels are settled by cheap arithmetic whose rounding
// margins are proven, the rest by FindSourcePoint itself (see
// render_map.cpp). The grid and the target must not change while it runs.
void RenderMap(const WorldGrid &grid, double &dTopLat, double dTopLon, double lonOffset,
               PixelTarget target, const RenderProgress &progress = {});

// The straightforward per-pixel loop, kept as the definition that RenderMap
// must match exactly.
void RenderMapReference(const WorldGrid &grid, double &dTopLat, double dTopLon,
                        double lonOffset, PixelTarget target,
                        const RenderProgress &progress = {});

// Sets cell to the map cell that shows the source point p; false when p has
// no longitude (cell untouched). Steps: degrees from the north pole and east of 180° west,
// the longitude wrapped into 0 … 360, nearest column and row with ties to
// even, an index of W or H taken back to 0.
bool SourceCell(const WorldGrid &grid, GeoPoint p, std::uint32_t &cell) noexcept;

}  // namespace quillon
