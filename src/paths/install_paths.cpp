/*
 * Builds each data file path from the location of the running executable, looked up afresh on
 * every call through the Linux /proc link.
 */
#include "paths/install_paths.h"

#include <filesystem>
#include <system_error>

#include "mapdata/world_grid.h"
#include "overlay/atlas.h"

namespace quillon {

std::string GetSystemPath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "";
    // Two levels up: /usr/bin/tool gives /usr/bin, then /usr, and so /usr/share/quillon.
    auto dir = exe.parent_path().parent_path() / "share" / "quillon";
    std::string path = dir.string();
    // The other functions append a bare file name, so the separator must be there.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string DefaultGridPath() { return GetSystemPath() + WorldGridFileName; }

std::string BundledMapPath(const BundledMap &map) { return GetSystemPath() + map.fileName; }

}  // namespace quillon

namespace quillon {

std::string DefaultAtlasPath() { return GetSystemPath() + AtlasFileName; }

std::string DefaultCityPath() { return GetSystemPath() + "cities-15000.tsv"; }

}  // namespace quillon
