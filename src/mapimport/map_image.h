#pragma once

// A world map image turned into a world grid in memory: one function for
// `quillon-grid import`, `quillon-render --grid IMAGE` and the program's
// "Open map image…". It uses Qt Gui's image readers and nothing of the
// windows, keeps no state of its own and may run on any thread (several at
// once), so the program can load a map off the user-interface thread.

#include <cstdint>
#include <functional>
#include <string>

#include "mapdata/world_grid.h"

class QIODevice;

namespace quillon {

// A plate carrée world map is twice as wide as it is high; an image whose
// width is within this many pixels of twice its height is taken as one.
inline constexpr std::int32_t MapImageAspectTolerance = 1;

struct MapImageOptions {
    // A grid of width × height cells; both 0 (the default): the image's own
    // size.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Called now and then with done of total steps, on the importing thread.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
};

// Reads the image at path (the file system's bytes, QFile::encodeName of a
// Qt name) and makes grid from it: cell (x, y) stands for the point at
// longitude -180° + 360°·x/W, latitude 90° - 180°·y/H and takes the image's
// colour there, found between the centres of the pixels around it (see
// mapdata/map_resample.h: bilinear, widened to a tent as wide as the cells'
// spacing when the grid is coarser); the two-cell margin is filled from the
// map itself (columns wrap around the globe, rows beyond the poles repeat the
// edge row). The type of the image is told by its contents, not by the name.
// A PNG that is not interlaced is decoded a few rows at a time, so that the
// decoded image is never whole in memory; other types are decoded whole by
// Qt and converted a row at a time.
//
// Refused, each with one line naming path and the reason, and grid left
// empty (W = H = 0, no cells): anything but a regular file, an image Qt
// cannot read or that is damaged (a cut PNG or JPEG), an image that is not
// 2:1 (see MapImageAspectTolerance), one too large to decode whole within
// MaxGridBytes, and a grid too large for MaxGridBytes or the 500 × 250
// thumbnail (a refusal for size says what it would need). An image
// library's own complaints are kept off stderr.
GridError ImportMapImage(const std::string &path, WorldGrid &grid, const MapImageOptions &options = {});

// The same for an image read from device, open for reading (dropped or
// downloaded data, a file opened elsewhere); name names it in messages.
GridError ImportMapImage(QIODevice &device, const std::string &name, WorldGrid &grid,
                         const MapImageOptions &options = {});

// Whether the file at path is to be read as an image rather than as a grid
// file: it is a regular file whose contents a Qt image reader recognises
// (whatever its name), and it is not a complete grid file (whose header and
// length agree). Missing files, folders and the like are not images: the
// grid loader has its own words for them.
bool IsMapImageFile(const std::string &path);

}  // namespace quillon
