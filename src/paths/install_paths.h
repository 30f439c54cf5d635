#pragma once

// Where the installed program finds its files. The layout is the same in an
// installed tree and in the build tree: executables in <prefix>/bin, data in
// <prefix>/share/quillon.

#include <string>

#include "mapdata/bundled_maps.h"

namespace quillon {

// The program's data folder, ending in "/": <prefix>/share/quillon/ beside the
// bin/ folder holding the running executable (installed or in the build tree).
// "" when the executable's location cannot be found, which means the current
// directory.
std::string GetSystemPath();

// The world grid file in the data folder: GetSystemPath() + WorldGridFileName.
std::string DefaultGridPath();

// The grid file of a bundled map in the data folder: GetSystemPath() +
// map.fileName (DefaultGridPath() for the default map).
std::string BundledMapPath(const BundledMap &map);

// The world atlas file in the data folder: GetSystemPath() + AtlasFileName.
std::string DefaultAtlasPath();

// The city file in the data folder: GetSystemPath() + "cities-15000.tsv".
std::string DefaultCityPath();

}  // namespace quillon
