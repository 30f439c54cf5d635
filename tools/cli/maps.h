#pragma once

// Which map a tool draws from: a bundled map by its short name (--map), a
// grid file or a map image (--grid), or the default bundled map.

#include <string>

#include <QCommandLineParser>

#include "mapdata/world_grid.h"

namespace quillon::cli {

// The short names of the bundled maps, "relief, satellite, …".
std::string BundledMapNames();

// The file the options --grid FILE and --map NAME of parser name: the file
// given, the bundled map's grid file, or the default map's when neither is
// given. Both at once, an unknown map name or an empty file name is a
// UsageError.
std::string ChosenMapPath(const QCommandLineParser &parser);

// The map in the file at path: an image (IsMapImageFile) is imported in
// memory, anything else loaded as a grid file as LoadUsableGrid does. What
// cannot be used is a Failure with the loader's or the import's message.
WorldGrid LoadMap(const std::string &path);

}  // namespace quillon::cli
