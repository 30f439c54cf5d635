#include "cli/place_cli.h"

#include <map>
#include <vector>

#include "overlay/atlas.h"
#include "overlay/target_overlay.h"
#include "paint/overlay_painter.h"

namespace quillon::cli {

namespace {

// The countries of the atlas at path as named places, read once.
const std::vector<NamedPlace> &AtlasPlaces(const std::string &path) {
    static std::map<std::string, std::vector<NamedPlace>> read;
    if (const auto found = read.find(path); found != read.end()) return found->second;
    const std::vector<NamedPlace> places = [&path] {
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
    return read.emplace(path, places).first->second;
}

}  // namespace

PlaceReading PlaceArgument(std::string_view what, const std::string &text,
                           const std::string &atlasPath) {
    const std::span<const NamedPlace> names = IsNameText(text)
                                                  ? std::span<const NamedPlace>(AtlasPlaces(atlasPath))
                                                  : std::span<const NamedPlace>();
    PlaceReading r = ReadPlace(text, names);
    if (!r) UsageError(std::string(what) + ": " + r.error);
    return r;
}

QList<QCommandLineOption> PlaceCommandOptions() {
    return {
        {QStringLiteral("at"), QString(), QStringLiteral("PLACE")},
        {QStringLiteral("target"), QString(), QStringLiteral("PLACE")},
    };
}

QString PlaceHelp() {
    return QStringLiteral(
        "  --at PLACE     the top point as a place, instead of --lat and --lon:\n"
        "                 decimal degrees (\"51.5, -0.12\"), degrees, minutes and\n"
        "                 seconds (\"51 30 26 N 0 7 39 W\"), a Maidenhead locator\n"
        "                 (\"IO91wm\") or a country name (\"New Zealand\")\n"
        "  --target PLACE draw a marker at PLACE, the short great-circle path to it\n"
        "                 (its bearing column, from the top edge down to it; on the\n"
        "                 round map the radius out to it) and, fainter, the long path\n");
}

PlaceRequest ParsePlaceRequest(const Options &options, bool thumbnail,
                               const std::string &atlasPath) {
    PlaceRequest request;
    for (const char *name : {"at", "target"}) {
        const QString option = QString::fromLatin1(name);
        if (!options.IsSet(option)) continue;
        const std::string flag = std::string("--") + name;
        if (thumbnail) UsageError("--thumbnail cannot be combined with " + flag);
        const PlaceReading place = PlaceArgument(flag, options.Value(option), atlasPath);
        (name[0] == 'a' ? request.at : request.target) = place.position;
    }
    if (request.at) {
        for (const char *name : {"lat", "lon"}) {
            if (options.IsSet(QString::fromLatin1(name))) {
                UsageError(std::string("--at cannot be combined with --") + name);
            }
        }
    }
    return request;
}

Overlay TargetOverlay(const RotatedView &view, Size size, const PlaceRequest &request) {
    Overlay overlay;
    if (!request.target) return overlay;
    overlay.width = size.width;
    overlay.height = size.height;
    AddTargetToRotated(view, *request.target, overlay);
    return overlay;
}

Overlay RoundTargetOverlay(const RoundView &view, std::int32_t n, const PlaceRequest &request) {
    Overlay overlay;
    if (!request.target) return overlay;
    overlay.width = overlay.height = n;
    AddTargetToRound(view, *request.target, overlay);
    return overlay;
}

}  // namespace quillon::cli
