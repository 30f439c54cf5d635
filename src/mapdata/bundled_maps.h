#pragma once

// The world maps that come with Quillon: each a grid file in the data folder,
// made at build time from an image in data/.

#include <cstdint>
#include <span>
#include <string_view>

namespace quillon {

struct BundledMap {
    const char *displayName;  // as menus show it: "Shaded relief"
    const char *shortName;    // as command lines name it: "relief"
    const char *fileName;     // the grid file in the data folder
    std::int32_t width;       // map cells across (W)
    std::int32_t height;      // map cells down (H)
    const char *source;       // what the image is and who made it, one line
};

// Every bundled map, the default first.
std::span<const BundledMap> BundledMaps() noexcept;

// The map a first start shows: the shaded relief, Zarnscr.dat.
const BundledMap &DefaultBundledMap() noexcept;

// The bundled map called shortName, or nullptr.
const BundledMap *FindBundledMap(std::string_view shortName) noexcept;

}  // namespace quillon
