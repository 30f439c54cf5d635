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
// columns, and the last call is always x = SW - 1.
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
// A pixel for which FindSourcePoint finds no longitude repeats the pixel
// above it in its column (the neighbouring distance in the same direction);
// in row 0 it is black. No cell outside the map is ever read.
//
// Pixels are written as PixelOf(cell). The result is bit-for-bit that of
// RenderMapReference; the work is shared among threads.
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
