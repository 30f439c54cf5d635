#pragma once

// Day and night: a world grid shaded for the sun at one moment, the night
// side darkened in graded twilight bands and lit by a city lights grid.
//
// The shading is a property of the map, not of a view: every cell of the
// grid is shaded by the sun's elevation at the place the cell stands for
// (column i: longitude i·360/W - 180°, row j: screen latitude j·180/H - 90°),
// and the renderers then draw the shaded grid as they draw any other. So a
// pixel takes the shading of the cell it shows, the same on the rotated map,
// the round map and the plain map, and with the night off nothing changes.

#include <cstdint>

#include "geometry/sun.h"
#include "mapdata/world_grid.h"

namespace quillon {

// The bands of the sun's elevation e, in degrees:
//   Day           e >= 0   (the terminator is e = 0)
//   Civil         -6 <= e < 0
//   Nautical      -12 <= e < -6
//   Astronomical  -18 <= e < -12
//   Night         e < -18
enum class Twilight : std::uint8_t { Day, Civil, Nautical, Astronomical, Night };

// The band of a sun whose elevation has the sine sinElevation. NaN is Night.
Twilight TwilightOf(double sinElevation) noexcept;

// A cell shaded for its band: each of red, green and blue is
// (day·dayWeight + light·lightWeight + 128) / 256, at most 255, with the
// weights (out of 256) Day 256·0, Civil 180·64, Nautical 128·128,
// Astronomical 90·192, Night 64·256. A Day cell is the day cell itself; the
// top byte is always the day cell's.
ColorRef ShadeCell(ColorRef day, ColorRef light, Twilight band) noexcept;

// A copy of day with every stored cell (the margins too, by the places their
// indices name) shaded for the sun at sun, the city lights taken from the
// nearest cell of lights (GridCell of the cell's place; an empty lights grid
// gives black lights). day's size and margins are kept.
WorldGrid ShadeGrid(const WorldGrid &day, const WorldGrid &lights, SubsolarPoint sun);

}  // namespace quillon
