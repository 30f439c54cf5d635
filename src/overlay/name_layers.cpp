#include "overlay/name_layers.h"

#include <algorithm>
#include <cmath>

#include "overlay/arc_tracer.h"
#include "overlay/label_placer.h"

namespace quillon {

namespace {

using Vec3 = GlobeVector;

// Grid lines stay within this many pixels of the true curve, in chords of
// at most MaxChord pixels (a chord is measured at its midpoint only).
constexpr double Tolerance = 0.25;
constexpr double MaxChord = 8;

// Sizes in points: country names by the country's size, capitals, other
// cities, prefixes, locator names.
constexpr double CountryPoints[] = {7, 8.5, 10, 12};
constexpr double CapitalPoints = 8;
constexpr double CityPoints = 7;
constexpr double PrefixPoints = 8.5;
constexpr double GridPoints = 8;

// A country is named when the circle round its label point that its coasts
// and borders leave free is at least this many pixels across the map.
constexpr double CountrySizePixels = 4;
// The cities offered: one for every so many square pixels of the picture.
constexpr double PixelsPerCity = 5000;
// Squares are drawn when a degree is at least this many pixels, and named
// when at least SquareNamePixels.
constexpr double SquarePixels = 10;
constexpr double SquareNamePixels = 30;
// A city's name stands this far from its dot's centre.
constexpr double DotGap = 4;

// How many pixels a radian of the globe spans on the map, along the
// distance from its top point: the rotated map's rows span half a turn, the
// disc's radius half a turn.
double RadianPixels(const MapProjection &map) noexcept {
    return map.Cut() == MapCut::Rim ? map.Height() / (2 * ExactPi) : map.Height() / ExactPi;
}

int PixelsOf(double points, double pixelsPerPoint) noexcept {
    return std::max(1, int(std::lround(points * pixelsPerPoint)));
}

// Follows great-circle arcs over any map (arc_tracer.h), cutting them where
// they jump: across the rectangle's side edges, through the top point's row
// or across the disc's rim.
class ProjectionTracer {
public:
    ProjectionTracer(const MapProjection &map, std::vector<OverlayLine> &out, LineKind kind)
        : m_map(map), m_out(out), m_kind(kind) {}

    void GreatCircles(const std::vector<Vec3> &points) {
        if (points.size() < 2) return;
        m_current.clear();
        PixelPosition p0 = m_map.Forward(points[0]);
        m_current.push_back(p0);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const PixelPosition p1 = m_map.Forward(points[i]);
            RefineArc(*this, points[i - 1], points[i], p0, p1, 0, Tolerance);
            p0 = p1;
        }
        Store();
    }

    void Add(PixelPosition p) { m_current.push_back(p); }
    bool Short(PixelPosition, PixelPosition, double) const noexcept { return false; }
    bool BendsLittle(const Vec3 &, const Vec3 &, double) const noexcept { return false; }
    PixelPosition Project(const Vec3 &v, PixelPosition) const { return m_map.Forward(v); }
    bool Straight(PixelPosition, PixelPosition, double len) const noexcept { return len <= MaxChord; }
    void Break() { Store(); }

private:
    void Store() {
        std::vector<PixelPosition> points;
        for (const PixelPosition &p : m_current) {
            if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
        }
        if (points.size() >= 2) m_out.push_back({m_kind, std::move(points)});
        m_current.clear();
    }

    const MapProjection &m_map;
    std::vector<OverlayLine> &m_out;
    LineKind m_kind;
    std::vector<PixelPosition> m_current;
};

// A point label at place, centred on it, with the spots above and below.
OverlayLabel CentredLabel(LabelKind kind, PixelPosition place, std::string text, int pixels, double shift) {
    OverlayLabel label{kind, place, std::move(text), HAlign::Center, VAlign::Middle};
    label.others = {{{place.x, place.y - shift}, HAlign::Center, VAlign::Middle},
                    {{place.x, place.y + shift}, HAlign::Center, VAlign::Middle}};
    label.pixelSize = pixels;
    label.hasPlace = true;
    label.place = place;
    return label;
}

void AddCountries(const MapProjection &map, const NameSources &sources, double ppp, Overlay &overlay) {
    const double scale = RadianPixels(map);
    for (const NameSources::CountryName &country : sources.countries) {
        const double across = 2 * country.size * scale;
        if (across < CountrySizePixels) continue;
        const PixelPosition at = map.Forward(country.point);
        if (!map.Visible(at)) continue;
        const int pixels = PixelsOf(CountryPoints[CountrySizeClass(country.size)], ppp);
        OverlayLabel label = CentredLabel(LabelKind::Country, at, country.name, pixels, pixels);
        label.importance = country.size;
        overlay.labels.push_back(std::move(label));
    }
}

void AddCities(const MapProjection &map, const NameSources &sources, double ppp, Overlay &overlay) {
    const std::size_t offered = std::size_t(map.Width() * map.Height() / PixelsPerCity);
    std::size_t count = 0;
    for (const NameSources::CityName &city : sources.cities) {
        if (count == offered) break;
        const PixelPosition at = map.Forward(city.point);
        if (!map.Visible(at)) continue;
        ++count;
        const int pixels = PixelsOf(city.capital ? CapitalPoints : CityPoints, ppp);
        OverlayLabel label{LabelKind::City, {at.x + DotGap, at.y}, city.name, HAlign::Left, VAlign::Middle};
        label.others = {{{at.x - DotGap, at.y}, HAlign::Right, VAlign::Middle},
                        {{at.x, at.y - DotGap}, HAlign::Center, VAlign::Bottom},
                        {{at.x, at.y + DotGap}, HAlign::Center, VAlign::Top}};
        label.pixelSize = pixels;
        label.hasPlace = true;
        label.place = at;
        // Capitals before every other city, each by population.
        label.importance = double(city.population) + (city.capital ? CapitalImportance : 0);
        overlay.labels.push_back(std::move(label));
    }
}

void AddPrefixes(const MapProjection &map, const NameSources &sources, double ppp, Overlay &overlay) {
    const int pixels = PixelsOf(PrefixPoints, ppp);
    for (const NameSources::PrefixName &prefix : sources.prefixes) {
        const PixelPosition at = map.Forward(prefix.point);
        if (!map.Visible(at)) continue;
        overlay.labels.push_back(CentredLabel(LabelKind::Prefix, at, prefix.prefix, pixels, pixels));
    }
}

// A meridian from pole to pole and a parallel all round, as points joined
// by arcs of at most 5° and 1°.
std::vector<Vec3> Meridian(int lon) {
    std::vector<Vec3> points;
    for (int lat = -90; lat <= 90; lat += 5) points.push_back(UnitVector(lat, lon));
    return points;
}

std::vector<Vec3> Parallel(int lat) {
    std::vector<Vec3> points;
    for (int lon = -180; lon <= 180; ++lon) points.push_back(UnitVector(lat, lon));
    return points;
}

void AddGrid(const MapProjection &map, double ppp, Overlay &overlay) {
    const double degree = RadianPixels(map) * Degree;
    const bool squares = degree >= SquarePixels;
    if (squares) {
        ProjectionTracer tracer(map, overlay.lines, LineKind::GridSquare);
        for (int lon = -180; lon < 180; lon += 2) {
            if ((lon + 180) % 20 != 0) tracer.GreatCircles(Meridian(lon));
        }
        for (int lat = -89; lat < 90; ++lat) {
            if ((lat + 90) % 10 != 0) tracer.GreatCircles(Parallel(lat));
        }
    }
    ProjectionTracer tracer(map, overlay.lines, LineKind::GridField);
    for (int lon = -180; lon < 180; lon += 20) tracer.GreatCircles(Meridian(lon));
    for (int lat = -80; lat < 90; lat += 10) tracer.GreatCircles(Parallel(lat));

    const int pixels = PixelsOf(GridPoints, ppp);
    const auto name = [&](int lat, int lon, bool square, double latSpan, double lonSpan, double importance) {
        const PixelPosition at = map.Forward(UnitVector(lat + latSpan / 2, lon + lonSpan / 2));
        if (!map.Visible(at)) return;
        OverlayLabel label = CentredLabel(LabelKind::Grid, at, LocatorName(lat, lon, square), pixels, pixels);
        label.hasPlace = false;
        label.importance = importance;
        overlay.labels.push_back(std::move(label));
    };
    for (int lat = -90; lat < 90; lat += 10) {
        for (int lon = -180; lon < 180; lon += 20) name(lat, lon, false, 10, 20, 1);
    }
    if (degree >= SquareNamePixels) {
        for (int lat = -90; lat < 90; ++lat) {
            for (int lon = -180; lon < 180; lon += 2) name(lat, lon, true, 1, 2, 0);
        }
    }
}

}  // namespace

NameSources PrepareNameSources(const Atlas *atlas, const std::vector<City> *cities, const CtyFile *cty) {
    NameSources sources;
    if (atlas) {
        std::vector<Vec3> lines;
        for (const std::vector<AtlasLine> *kind : {&atlas->coast, &atlas->borders}) {
            for (const AtlasLine &line : *kind) {
                for (const AtlasPoint &p : line) lines.push_back(GlobeVectorOf(p));
            }
        }
        for (const AtlasCountry &country : atlas->countries) {
            const Vec3 point = GlobeVectorOf(country.label);
            double nearest = -1;  // the cosine of the angle to the nearest point
            for (const Vec3 &q : lines) nearest = std::max(nearest, Dot(point, q));
            double size = std::acos(std::clamp(nearest, -1.0, 1.0));
            // A country whose own outline lies far closer than any line drawn
            // (a small island missing from the coastlines) is as small as its
            // outline says; elsewhere the lines drawn measure it.
            const double reach = country.reachDeg * Degree;
            if (reach > 0 && reach < size / 2) size = reach;
            sources.countries.push_back({country.name, point, size});
        }
        std::stable_sort(sources.countries.begin(), sources.countries.end(),
                         [](const auto &a, const auto &b) { return a.size > b.size; });
    }
    if (cities) {
        for (const City &city : *cities) {
            sources.cities.push_back(
                {city.name, UnitVector(city.position.lat, city.position.lon), city.capital, city.population});
        }
        std::stable_sort(sources.cities.begin(), sources.cities.end(), [](const auto &a, const auto &b) {
            if (a.capital != b.capital) return a.capital;
            return a.population > b.population;
        });
    }
    if (cty) {
        for (const CtyEntity &entity : cty->entities) {
            if (!entity.dxcc || entity.primaryPrefix.empty()) continue;
            sources.prefixes.push_back(
                {entity.primaryPrefix, UnitVector(entity.position.lat, entity.position.lon)});
        }
    }
    return sources;
}

int CountrySizeClass(double size) noexcept {
    const double degrees = size / Degree;
    return degrees >= 8 ? 3 : degrees >= 4 ? 2 : degrees >= 1.5 ? 1 : 0;
}

double DefaultPixelsPerPoint(std::int32_t height) noexcept { return DefaultLabelPixels(height) / 9.0; }

std::string LocatorName(int lat, int lon, bool square) {
    const int x = lon + 180, y = lat + 90;
    std::string name{char('A' + x / 20), char('A' + y / 10)};
    if (square) {
        name += char('0' + x % 20 / 2);
        name += char('0' + y % 10);
    }
    return name;
}

void AddNameLayers(const MapProjection &map, const OverlayOptions &options, const NameSources &sources,
                   Overlay &overlay, double pixelsPerPoint) {
    if (!options.AnyNames() || !(map.Width() >= 1) || !(map.Height() >= 1)) return;
    const double ppp =
        pixelsPerPoint > 0 ? pixelsPerPoint : DefaultPixelsPerPoint(std::int32_t(map.Height()));
    if (options.grid) AddGrid(map, ppp, overlay);
    if (options.names) AddCountries(map, sources, ppp, overlay);
    if (options.cities) AddCities(map, sources, ppp, overlay);
    if (options.prefixes) AddPrefixes(map, sources, ppp, overlay);
}

}  // namespace quillon
