#pragma once

// The names over a map, written once for every map shape (through
// MapProjection): country names at their label points, cities with a dot,
// the primary call-sign prefix of each amateur radio entity at its reference
// point, and the Maidenhead locator grid (its fields' lines and names, its
// squares' where the map is large enough to tell them apart). The labels are
// offered with the spots they may take instead; the label placer
// (label_placer.h) chooses among them and thins them to what fits.
//
// Sizes are in points; pixelsPerPoint says how large a point is on the
// picture (DefaultPixelsPerPoint on the screen's maps, the page's own on
// paper).

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/globe_vector.h"
#include "geometry/map_projection.h"
#include "overlay/atlas.h"
#include "overlay/overlay.h"
#include "places/cty.h"
#include "places/gazetteer.h"

namespace quillon {

// What the name layers draw, read once from the atlas, the city list and
// cty.dat and kept while they are in use.
struct NameSources {
    struct CountryName {
        std::string name;
        GlobeVector point;  // its label point
        double size = 0;    // radians from the label point to the nearest coast or border
    };
    struct CityName {
        std::string name;
        GlobeVector point;
        bool capital = false;
        std::int64_t population = 0;
    };
    struct PrefixName {
        std::string prefix;
        GlobeVector point;
    };
    std::vector<CountryName> countries;  // the largest first
    std::vector<CityName> cities;        // capitals first, then by population
    std::vector<PrefixName> prefixes;    // the DXCC entities, in the file's order
};

// The sources from whichever of atlas, cities and cty is given (nullptr:
// none). A country's size is measured against every point of the atlas's
// coasts and borders.
NameSources PrepareNameSources(const Atlas *atlas, const std::vector<City> *cities, const CtyFile *cty);

// The size class of a country whose label point lies size radians from its
// nearest coast or border (NameSources::CountryName::size, the importance of
// its label): 0 below 1.5°, 1 below 4°, 2 below 8°, else 3. The names are
// lettered larger by class.
int CountrySizeClass(double size) noexcept;

// A capital city's label is this much more important than its population
// says, so that capitals come before every other city.
inline constexpr double CapitalImportance = 1e12;

// Pixels per point on a map of that height (the rotated map's rows, the
// disc's diameter): 9 pt is the lettering of the ring labels there.
double DefaultPixelsPerPoint(std::int32_t height) noexcept;

// Adds the name layers that options asks for (names, cities, prefixes,
// grid) over map to overlay, labels and grid lines; pixelsPerPoint 0 takes
// DefaultPixelsPerPoint of the map's height.
void AddNameLayers(const MapProjection &map, const OverlayOptions &options, const NameSources &sources,
                   Overlay &overlay, double pixelsPerPoint = 0);

// The Maidenhead name of the field (2 letters) or the square (4
// characters) whose south-west corner is at lat, lon (whole degrees,
// -90 <= lat < 90, -180 <= lon < 180).
std::string LocatorName(int lat, int lon, bool square);

}  // namespace quillon
