#include "mapdata/bundled_maps.h"

#include "mapdata/world_grid.h"

namespace quillon {

namespace {

constexpr BundledMap Maps[] = {
    // The 720 × 360 image enlarged three times: the nearest whole multiple
    // with at least 1600 cells around the globe, one for each column of the
    // largest export.
    {"Shaded relief", "relief", WorldGridFileName, 2160, 1080,
     "Natural Earth I with shaded relief, Natural Earth (public domain)"},
    // At the images' own size, 7.5 cells a degree.
    {"Satellite", "satellite", "satellite.dat", 2700, 1350,
     "Blue Marble satellite composite, NASA Goddard Space Flight Center (public domain)"},
    {"City lights", "city-lights", "city-lights.dat", 2700, 1350,
     "The Earth at night, NASA Goddard Space Flight Center and NOAA NGDC (public domain)"},
};

}  // namespace

std::span<const BundledMap> BundledMaps() noexcept { return Maps; }

const BundledMap &DefaultBundledMap() noexcept { return Maps[0]; }

const BundledMap *FindBundledMap(std::string_view shortName) noexcept {
    for (const BundledMap &map : Maps) {
        if (shortName == map.shortName) return &map;
    }
    return nullptr;
}

}  // namespace quillon
