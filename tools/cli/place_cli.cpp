/*
 * Turns the text of place arguments into positions, supplies the names that map overlays draw, and
 * builds the overlay for a target. A reading first tries the forms that need no file, then falls
 * back to a place book made from the atlas, country, city and call sign files. Books and name
 * sources are kept in function statics under a key, so a repeated request does not parse the files
 * again. The call sign file's path is shared state outside those keys, so it must be set before
 * the first lookup, as ParsePlaceRequest does.
 */
#include "cli/place_cli.h"

#include <cstdio>
#include <map>
#include <vector>

#include "overlay/atlas.h"
#include "overlay/target_overlay.h"
#include "paint/overlay_painter.h"
#include "paths/install_paths.h"
#include "places/gazetteer.h"

namespace quillon::cli {

namespace {

// The countries of the atlas at path as named places, read once.
const std::vector<NamedPlace> &AtlasPlaces(const std::string &path) {
    // References handed out stay valid while other paths are added, because a std::map does not
    // move its elements on insertion.
    static std::map<std::string, std::vector<NamedPlace>> read;
    if (const auto found = read.find(path); found != read.end()) return found->second;
    const std::vector<NamedPlace> places = [&path] {
        Atlas atlas;
        const std::string problem = LoadAtlas(path, atlas);
        // Failure must not return: the list below would otherwise be built from an atlas that did
        // not load, and then be kept for this path.
        if (!problem.empty()) Failure("country names need the world atlas: " + problem);
        std::vector<NamedPlace> out;
        out.reserve(atlas.countries.size());
        for (const AtlasCountry &c : atlas.countries) {
            // A country becomes a single point, the position of its label, and that is what its
            // name resolves to.
            out.push_back({c.name, {c.label.lat, c.label.lon}});
        }
        return out;
    }();
    return read.emplace(path, places).first->second;
}

std::string &CtyPath() {
    static std::string path = DefaultCtyPath;
    return path;
}

// Empty until Places hands it to LoadPlaceBook by reference; PlaceArgument reads it afterwards to
// explain a name that was not found.
std::string &Problems() {
    static std::string problems;
    return problems;
}

}  // namespace

void SetCtyPath(const std::string &path) { CtyPath() = path; }

std::string PlaceSourceProblems() { return Problems(); }

const PlaceBook &Places(const std::string &atlasPath) {
    static std::map<std::string, PlaceBook> read;
    if (const auto found = read.find(atlasPath); found != read.end()) return found->second;
    // The atlas path alone is the key, so a CtyPath() changed after this point does not reach a
    // book already kept for that path.
    return read
        .emplace(atlasPath, LoadPlaceBook(AtlasPlaces(atlasPath), DefaultIsoCountriesPath, DefaultCityPath(),
                                          CtyPath(), Problems()))
        .first->second;
}

const NameSources &NameSourcesFor(const OverlayOptions &options, const std::string &atlasPath,
                                  const char *tool) {
    static std::map<std::string, NameSources> read;
    // The byte 1 keeps the path apart from the layer letters: names and prefixes without cities
    // give the path, that byte and "np". A new kind of name layer needs its own letter, or two
    // different requests would share one entry.
    const std::string key = atlasPath + (options.names ? "\1n" : "\1") + (options.cities ? "c" : "") +
                            (options.prefixes ? "p" : "");
    if (const auto found = read.find(key); found != read.end()) return found->second;
    const auto note = [tool](const std::string &problem) {
        if (!problem.empty()) std::fprintf(stderr, "%s: note: %s\n", tool, problem.c_str());
    };
    Atlas atlas;
    if (options.names) note(LoadAtlas(atlasPath, atlas));
    std::vector<City> cities;
    if (options.cities) {
        std::string text;
        // One string carries the error of both steps, and parsing is tried only after a successful
        // read, so the city file gives at most one note.
        std::string problem = ReadSmallFile(DefaultCityPath(), MaxCityBytes, text);
        if (problem.empty()) problem = ReadCities(text, cities);
        note(problem);
    }
    CtyFile cty;
    if (options.prefixes) note(LoadCty(CtyPath(), cty));
    // A null pointer stands for a layer that was not asked for. A layer whose file failed to load
    // still passes its object, in whatever state the loader left it.
    return read
        .emplace(key, PrepareNameSources(options.names ? &atlas : nullptr, options.cities ? &cities : nullptr,
                                         options.prefixes ? &cty : nullptr))
        .first->second;
}

void AddRequestedNames(const MapProjection &map, const OverlayOptions &options, const std::string &atlasPath,
                       Overlay &overlay, const char *tool, double pixelsPerPoint) {
    // Returning before the size is set leaves the caller's overlay untouched and reads no name
    // file.
    if (!options.AnyNames()) return;
    overlay.width = std::int32_t(map.Width());
    overlay.height = std::int32_t(map.Height());
    AddNameLayers(map, options, NameSourcesFor(options, atlasPath, tool), overlay, pixelsPerPoint);
}

PlaceReading PlaceArgument(std::string_view what, const std::string &text, const std::string &atlasPath) {
    // Degrees and locators (but a two-letter text, which may be a country
    // code) need none of the files.
    PlaceReading r = ReadPlace(text);
    // "IO91wm" read as a locator has six characters and stays plain. A two-character text goes on
    // to the place book even when it reads as a locator, unless it was read as degrees.
    const bool plain = r && (r.kind == PlaceKind::Degrees || text.size() > 2);
    if (!plain) r = Places(atlasPath).Read(text);
    if (!r) {
        std::string why = std::string(what) + ": " + r.error;
        // The test matches the wording of the reader's message, so rewording "was found" there
        // would silently drop the list of unread sources here.
        if (!Problems().empty() && r.error.find("was found") != std::string::npos) {
            why += " (" + Problems() + ")";
        }
        UsageError(why);
    }
    return r;
}

QString CtyHelp() {
    return QStringLiteral(
        "  --cty FILE     read call signs and prefixes from FILE, a newer copy of\n"
        "                 the country file cty.dat (default: the one of Debian's\n"
        "                 hamradio-files package)\n");
}

QList<QCommandLineOption> PlaceCommandOptions() {
    // The value name is what makes QCommandLineOption expect a value. The descriptions stay empty
    // because the help text is written by hand in PlaceHelp and CtyHelp, which must be kept in
    // step with this list.
    return {
        {QStringLiteral("at"), QString(), QStringLiteral("PLACE")},
        {QStringLiteral("target"), QString(), QStringLiteral("PLACE")},
        {QStringLiteral("cty"), QString(), QStringLiteral("FILE")},
    };
}

QString PlaceHelp() {
    return QStringLiteral(
               "  --at PLACE     the top point as a place, instead of --lat and --lon:\n"
               "                 decimal degrees (\"51.5, -0.12\"), degrees, minutes and\n"
               "                 seconds (\"51 30 26 N 0 7 39 W\"), a Maidenhead locator\n"
               "                 (\"IO91wm\", 2 to 12 characters), a country by any name or\n"
               "                 code (\"New Zealand\", \"USA\", \"UK\"), a city (\"Tokyo\",\n"
               "                 \"London, Canada\", \"Paris, TX\") or a call sign or prefix\n"
               "                 (\"JA1ABC\", \"VK9X\")\n"
               "  --target PLACE draw a marker at PLACE, the short great-circle path to it\n"
               "                 (its bearing column, from the top edge down to it; on the\n"
               "                 round map the radius out to it) and, dashed, the long path\n") +
           CtyHelp();
}

PlaceRequest ParsePlaceRequest(const Options &options, bool thumbnail, const std::string &atlasPath) {
    PlaceRequest request;
    // This comes before the loop because PlaceArgument may load the place book, which takes the
    // call sign file's path as it is at that moment.
    if (options.IsSet(QStringLiteral("cty"))) SetCtyPath(options.Value(QStringLiteral("cty")));
    for (const char *name : {"at", "target"}) {
        const QString option = QString::fromLatin1(name);
        if (!options.IsSet(option)) continue;
        const std::string flag = std::string("--") + name;
        if (thumbnail) UsageError("--thumbnail cannot be combined with " + flag);
        const PlaceReading place = PlaceArgument(flag, options.Value(option), atlasPath);
        (name[0] == 'a' ? request.at : request.target) = place.position;
        if (name[0] == 'a') request.atName = place.name;
        // The flags gather over both options, so a city for --at and a call sign for --target set
        // both, and the second place does not clear what the first one set.
        request.fromCities = request.fromCities || place.kind == PlaceKind::City;
        request.fromCty = request.fromCty || place.kind == PlaceKind::CallSign;
    }
    // The clash is looked for only after the place has been read, so bad --at text is reported
    // ahead of a stray --lat or --lon.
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
    // Without a target the overlay is returned as constructed, with no size given to it; the round
    // version does the same.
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
