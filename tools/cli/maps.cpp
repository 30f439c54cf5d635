#include "cli/maps.h"

#include "cli/cli.h"
#include "mapdata/bundled_maps.h"
#include "mapimport/map_image.h"
#include "paths/install_paths.h"

namespace quillon::cli {

std::string BundledMapNames() {
    std::string names;
    for (const BundledMap &map : BundledMaps()) {
        names += (names.empty() ? "" : ", ") + std::string(map.shortName);
    }
    return names;
}

std::string ChosenMapPath(const QCommandLineParser &parser) {
    const bool grid = parser.isSet(QStringLiteral("grid"));
    const bool map = parser.isSet(QStringLiteral("map"));
    if (grid && map) UsageError("--grid and --map cannot be combined: give one map");
    if (grid) return PathArgument("--grid", parser.value(QStringLiteral("grid")));
    if (!map) return DefaultGridPath();
    const std::string name = parser.value(QStringLiteral("map")).toStdString();
    const BundledMap *bundled = FindBundledMap(name);
    if (!bundled) {
        UsageError("--map '" + name + "' is not a bundled map: use one of " + BundledMapNames());
    }
    return BundledMapPath(*bundled);
}

WorldGrid LoadMap(const std::string &path) {
    if (!IsMapImageFile(path)) return LoadUsableGrid(path);
    WorldGrid grid;
    if (const GridError e = ImportMapImage(path, grid)) Failure(e.message);
    return grid;
}

}  // namespace quillon::cli
