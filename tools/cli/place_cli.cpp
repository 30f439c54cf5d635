#include "cli/place_cli.h"

#include <vector>

#include "cli/cli.h"
#include "overlay/atlas.h"
#include "paths/install_paths.h"

namespace quillon::cli {

namespace {

// The countries of the bundled atlas as named places, read once.
const std::vector<NamedPlace> &AtlasPlaces() {
    static const std::vector<NamedPlace> places = [] {
        const std::string path = DefaultAtlasPath();
        Atlas atlas;
        const std::string problem = LoadAtlas(path, atlas);
        if (!problem.empty()) Failure("country names need the world atlas: " + problem);
        std::vector<NamedPlace> out;
        out.reserve(atlas.countries.size());
        for (const AtlasCountry &c : atlas.countries) {
            out.push_back({c.name, {c.label.lat, c.label.lon}});
        }
        return out;
    }();
    return places;
}

}  // namespace

PlaceReading PlaceArgument(std::string_view what, const std::string &text) {
    const std::span<const NamedPlace> names =
        IsNameText(text) ? std::span<const NamedPlace>(AtlasPlaces()) : std::span<const NamedPlace>();
    PlaceReading r = ReadPlace(text, names);
    if (!r) UsageError(std::string(what) + ": " + r.error);
    return r;
}

}  // namespace quillon::cli
