#include "overlay/round_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/map_projection.h"
#include "overlay/arc_tracer.h"
#include "overlay/layer_rules.h"
#include "overlay/number_text.h"

namespace quillon {
namespace {

// Pieces of a curve stay within this many pixels of the true curve.
constexpr double Tolerance = 0.25;

using Vec3 = GlobeVector;

// Follows great-circle arcs over a map whose rim cuts them (arc_tracer.h),
// cutting them where they jump across it (through the antipode, the whole
// rim of the disc).
class DiscTracer {
public:
    DiscTracer(const MapProjection &map, std::vector<OverlayLine> &out, LineKind kind)
        : m_map(map), m_out(out), m_kind(kind) {}

    void GreatCircles(const std::vector<Vec3> &points) {
        if (points.size() < 2) return;
        m_current.clear();
        PixelPosition p0 = Project(points[0]);
        m_current.push_back(p0);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const PixelPosition p1 = Project(points[i]);
            RefineArc(*this, points[i - 1], points[i], p0, p1, 0, Tolerance);
            p0 = p1;
        }
        Store();
    }

    // The surface RefineArc follows arcs over: every arc is measured, and
    // a chord is taken only up to 2 px long.
    void Add(PixelPosition p) { m_current.push_back(p); }
    bool Short(PixelPosition, PixelPosition, double) const noexcept { return false; }
    bool BendsLittle(const Vec3 &, const Vec3 &, double) const noexcept { return false; }
    PixelPosition Project(const Vec3 &v, PixelPosition) const { return Project(v); }
    bool Straight(PixelPosition, PixelPosition, double len) const noexcept { return len <= 2; }
    void Break() { Store(); }

private:
    PixelPosition Project(const Vec3 &v) const { return m_map.Forward(v); }

    void Store() {
        std::vector<PixelPosition> points;
        for (const PixelPosition &p : m_current) {
            if (points.empty() || p.x != points.back().x || p.y != points.back().y) {
                points.push_back(p);
            }
        }
        if (points.size() >= 2) m_out.push_back({m_kind, std::move(points)});
        m_current.clear();
    }

    const MapProjection &m_map;
    std::vector<OverlayLine> &m_out;
    LineKind m_kind;
    std::vector<PixelPosition> m_current;
};

// A circle around the centre, in chords within the tolerance.
OverlayLine Circle(LineKind kind, double cx, double cy, double r) {
    int pieces = 16;
    if (r > Tolerance) {
        pieces = std::max(pieces, int(std::ceil(ExactPi / std::acos(1 - Tolerance / r))));
    }
    OverlayLine line{kind, {}};
    line.points.reserve(static_cast<std::size_t>(pieces) + 1);
    for (int i = 0; i <= pieces; ++i) {
        const double a = (i % pieces) * 2 * ExactPi / pieces;
        line.points.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
    }
    return line;
}

void AddRings(const OverlayOptions &options, std::int32_t n, Overlay &overlay) {
    const double c = n / 2.0;
    overlay.lines.push_back(Circle(LineKind::TopEdge, c, c, std::min(3.0, c)));
    overlay.lines.push_back(Circle(LineKind::Antipode, c, c, std::max(c - 0.5, 0.5)));
    // A circle each, up to (not on) the rim; spaced as on a rotated map as
    // high as the radius.
    ForEachRing(
        options, std::max(n / 2, 1), c, [n](double km) { return DistanceRadius(km, n); },
        [&](double r, const std::string &text) {
            overlay.lines.push_back(Circle(LineKind::Ring, c, c, r));
            // Just right of the top of the circle, and mirrored at its bottom.
            // The label placer may move them to the left of the line, and
            // inside the circle.
            overlay.labels.push_back({LabelKind::Ring, {c + 3, c - r - 1}, text, HAlign::Left, VAlign::Bottom,
                                      {{{c - 3, c - r - 1}, HAlign::Right, VAlign::Bottom},
                                       {{c + 3, c - r + 1}, HAlign::Left, VAlign::Top},
                                       {{c - 3, c - r + 1}, HAlign::Right, VAlign::Top}}});
            overlay.labels.push_back({LabelKind::Ring, {c + 3, c + r + 1}, text, HAlign::Left, VAlign::Top,
                                      {{{c - 3, c + r + 1}, HAlign::Right, VAlign::Top},
                                       {{c + 3, c + r - 1}, HAlign::Left, VAlign::Bottom},
                                       {{c - 3, c + r - 1}, HAlign::Right, VAlign::Bottom}}});
        });
}

void AddBearings(const RoundView &view, std::int32_t n, Overlay &overlay) {
    const double rim = n / 2.0;
    for (int bearing = 0; bearing < 360; bearing += 10) {
        const bool major = bearing % 30 == 0;
        // From a little off the centre, where the radii would crowd, to the rim.
        const PixelPosition inner = BearingPoint(view, bearing, std::min(6.0, rim), n);
        const PixelPosition outer = BearingPoint(view, bearing, rim, n);
        overlay.lines.push_back(
            {major ? LineKind::BearingMajor : LineKind::Bearing, {inner, outer}});
        // Every 10° inside the rim, moved in by steps of 4 px until it lies
        // wholly inside the disc and clear of the labels placed before it:
        // every 30° first (up to 36 px in), the others after the rings'
        // labels (up to 12 px in), where they fit (label_placer.h).
        OverlayLabel label{LabelKind::Bearing, BearingPoint(view, bearing, rim - 12, n), BearingText(bearing),
                           HAlign::Center, VAlign::Middle};
        for (int k = 1; k <= (major ? 6 : 3); ++k) {
            label.others.push_back({BearingPoint(view, bearing, rim - 12 - 4 * k, n), HAlign::Center, VAlign::Middle});
        }
        if (!major) label.importance = -1;
        overlay.labels.push_back(std::move(label));
    }
}

void AddGraticule(const RoundView &view, std::int32_t n, Overlay &overlay) {
    const int step = GraticuleStep(n);
    const RoundProjection map(view, n);
    DiscTracer tracer(map, overlay.lines, LineKind::Graticule);
    std::vector<Vec3> points;
    for (int lon = -180; lon < 180; lon += step) {
        points.clear();
        for (int lat = -90; lat <= 90; ++lat) points.push_back(UnitVector(lat, lon));
        tracer.GreatCircles(points);
    }
    for (int lat = -90 + step; lat < 90; lat += step) {
        points.clear();
        for (int q = 0; q <= 4 * 360; ++q) points.push_back(UnitVector(lat, -180 + q * 0.25));
        tracer.GreatCircles(points);
    }
}

void AddAtlasLines(const RoundView &view, std::int32_t n, const std::vector<AtlasLine> &lines,
                   LineKind kind, Overlay &overlay) {
    const RoundProjection map(view, n);
    DiscTracer tracer(map, overlay.lines, kind);
    std::vector<Vec3> points;
    for (const AtlasLine &line : lines) {
        points.clear();
        points.reserve(line.size());
        for (const AtlasPoint &p : line) points.push_back(UnitVector(p.lat, p.lon));
        tracer.GreatCircles(points);
    }
}

}  // namespace

double DistanceRadius(double km, std::int32_t n) noexcept {
    return km / EarthRadiusKm * (n / 2.0) / ExactPi;
}

PixelPosition BearingPoint(const RoundView &view, double bearingDeg, double r,
                           std::int32_t n) noexcept {
    // Clockwise from straight up: the heading (the direction α shown
    // straight up, α counting towards the west) plus the bearing.
    const double psi = view.heading + bearingDeg * Degree;
    const double c = n / 2.0;
    return {c + r * std::sin(psi), c - r * std::cos(psi)};
}

void AddGlobeCurveToRound(const RoundView &view, const std::vector<GlobeVector> &points,
                          LineKind kind, Overlay &overlay) {
    if (overlay.width < 1) return;
    const RoundProjection map(view, overlay.width);
    DiscTracer tracer(map, overlay.lines, kind);
    tracer.GreatCircles(points);
}

Overlay BuildRoundOverlay(const RoundView &view, std::int32_t n, const OverlayOptions &options,
                          const Atlas *atlas) {
    Overlay overlay;
    overlay.width = n;
    overlay.height = n;
    if (n < 1) return overlay;
    if (options.graticule) AddGraticule(view, n, overlay);
    if (atlas && options.coast) AddAtlasLines(view, n, atlas->coast, LineKind::Coast, overlay);
    if (atlas && options.borders) {
        AddAtlasLines(view, n, atlas->borders, LineKind::Border, overlay);
    }
    if (options.bearings) AddBearings(view, n, overlay);
    if (options.rings) AddRings(options, n, overlay);
    return overlay;
}

}  // namespace quillon
