#include "overlay/overlay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>

#include "geometry/map_projection.h"
#include "geometry/sphere.h"
#include "overlay/arc_tracer.h"
#include "overlay/forward_points.h"
#include "overlay/layer_rules.h"
#include "overlay/number_text.h"

namespace quillon {

namespace {

// Pieces of a curve stay within 0.25 px of the true curve: points are added
// until the pieces lie within RefineTolerance of it; points of the atlas that
// matter less than SimplifyTolerance on the map are passed over (the line
// drawn moves by no more than that), and so are points of the graticule
// closer than SimplifyTolerance to the point before.
constexpr double RefineTolerance = 0.1;
constexpr double SimplifyTolerance = 0.15;
// Rings about 40 px apart at least (35 px: 1000 km rings on an 800-row map
// lie 39.97 px apart), a step the user gives at least 8 px apart.
constexpr double RingSpacing = 35;
constexpr double RingSpacingGiven = 8;
// Pixel (x, y) of the rotated map shows the point of row y and column x (its
// Distance and Direction), and the painter takes a pixel's centre to lie at
// (x + 1/2, y + 1/2): the positions of the forward direction, in rows and
// columns, move by this much on the picture.
constexpr double PixelCentre = 0.5;
// A bearing line this close to a side edge is drawn at the other edge too,
// where the part of its width beyond the edge belongs.
constexpr double EdgeReach = 2;

using Vec3 = GlobeVector;

// Whether Projector::BendsLittle is used (UseBendBound).
std::atomic<bool> &BendBoundWanted() {
    static std::atomic<bool> wanted{true};
    return wanted;
}

// The forward direction of the view (RotatedView::BearingOf and Position,
// with T's frame worked out once): globe point to pixel, x not yet taken
// into [0, SW).
class Projector {
public:
    Projector(const RotatedView &view, std::int32_t width, std::int32_t height)
        : m_frame(FrameOf(view, width, height)) {}

    [[gnu::always_inline]] PixelPosition operator()(const Vec3 &v) const { return Forward(m_frame, v); }

    // The pixels of points[index[i]], i < count, into out[i], as
    // operator() has them.
    void Many(const Vec3 *points, const std::uint32_t *index, std::size_t count, PixelPosition *out) const {
        ForwardPoints(m_frame, points, index, count, out);
    }

    // At most how many pixels one radian on the globe spans near v: SH/π
    // down, SW/(2π sin δ) across, δ its distance from the top point.
    double Scale(const Vec3 &v) const noexcept {
        const double along = Dot(v, m_frame.along);
        const double s2 = 1 - along * along;
        const double across = s2 > 1e-18 ? m_frame.width / (TwoPi * std::sqrt(s2)) : 1e18;
        return std::max(m_frame.height / Pi, across);
    }

    // Whether a point at v that matters size radians matters no more than
    // tolerance pixels: size · Scale(v) <= tolerance, without a root or a
    // division.
    bool Negligible(double size, const Vec3 &v, double tolerance) const noexcept {
        if (size * m_down > tolerance) return false;
        const double along = Dot(v, m_frame.along);
        const double s2 = 1 - along * along;
        if (!(s2 > 1e-18)) return size * 1e18 <= tolerance;
        const double across = size * m_across;
        return across * across <= tolerance * tolerance * s2;
    }

    // Whether every point within the bounds of node matters no more than
    // tolerance pixels when none matters more than size radians: when this
    // says so, Negligible says so for each of them. The bounds give the
    // largest |Dot(v, along)| of the points, and with it the smallest
    // 1 - along², with margins far above the rounding of either side.
    bool AllNegligible(double size, const Atlas::Node &node, double tolerance) const noexcept {
        if (!(size * m_down <= tolerance)) return false;
        const double along[3] = {m_frame.along.x, m_frame.along.y, m_frame.along.z};
        double high = 0, low = 0;
        for (int k = 0; k < 3; ++k) {
            const double a = along[k];
            high += a >= 0 ? a * node.high[k] : a * node.low[k];
            low += a >= 0 ? a * node.low[k] : a * node.high[k];
        }
        const double bound = std::max(high, -low) + 1e-9;
        const double s2 = 1 - bound * bound - 1e-9;
        if (!(s2 > 1e-12)) return false;
        const double across = size * m_across;
        return across * across <= tolerance * tolerance * s2;
    }

    // Whether the great-circle arc a-b (unit vectors, the chord between
    // them shorter than 0.25) drawn straight bends away from its true curve
    // by at most tolerance pixels, tolerance - 0.01 at least: a bound worked
    // out without projecting any point of it.
    //
    // Along the arc, by arc length s, a point's distance δ from the top point
    // and its direction α turn as δ'' = sin²ψ cos δ / sin δ and α'' =
    // -2 sin ψ cos ψ cos δ / sin² δ (ψ the arc's angle to the meridian
    // through the top point), so that its pixel position (α · SW / 2π, δ ·
    // SH / π) has |p''| <= |cos δ| · sqrt((SH / π)² / sin² δ + (SW / 2π)² /
    // sin⁴ δ); a curve whose second derivative is at most M over a length θ
    // lies within θ² M / 8 of its chord. Every point of the arc lies within
    // θ/2 of one of its ends, which bounds sin δ below and |cos δ| above.
    // The arc also keeps its direction within a quarter of the map's width
    // (θ < sin δ there), so that its ends and midpoint unwrap together.
    // The 0.01 px left over covers the forward direction's rounding and its
    // arc tangent (1.4e-8 rad) on maps up to 2^20 px.
    bool BendsLittle(const Vec3 &a, const Vec3 &b, double tolerance) const noexcept {
        if (!m_bound) return false;
        const double cx = b.x - a.x, cy = b.y - a.y, cz = b.z - a.z;
        const double chord2 = cx * cx + cy * cy + cz * cz;
        if (!(chord2 <= 0.0625)) return false;
        // The arc's length, 2 asin(chord / 2), is below 1.003 chords.
        const double theta = 1.003 * std::sqrt(chord2) + 1e-15;
        const double ca = Dot(a, m_frame.along), cb = Dot(b, m_frame.along);
        const double sinLow = std::sqrt(std::max(0.0, 1 - std::max(ca * ca, cb * cb))) - theta / 2;
        if (!(sinLow > theta)) return false;
        const double cosHigh = std::min(1.0, std::max(std::fabs(ca), std::fabs(cb)) + theta / 2);
        const double down = m_down / sinLow, across = m_across / (sinLow * sinLow);
        const double reach = theta * theta / 8 * cosHigh;
        const double limit = tolerance - 0.01;
        return reach * reach * (down * down + across * across) <= limit * limit;
    }

    double Width() const noexcept { return m_frame.width; }
    double Height() const noexcept { return m_frame.height; }

private:
    static ForwardFrame FrameOf(const RotatedView &view, std::int32_t width, std::int32_t height) {
        // T's geographic latitude is the negated screen latitude.
        const double sinLat = -std::sin(view.topLat), cosLat = std::cos(view.topLat);
        const double sinLon = std::sin(view.topLon), cosLon = std::cos(view.topLon);
        return {{cosLat * cosLon, cosLat * sinLon, sinLat},
                {-sinLon, cosLon, 0},
                {-sinLat * cosLon, -sinLat * sinLon, cosLat},
                view.lonOffset,
                double(width),
                double(height)};
    }

    ForwardFrame m_frame;
    double m_down = m_frame.height / Pi, m_across = m_frame.width / TwoPi;  // pixels per radian
    // BendsLittle is wanted and its margin holds.
    bool m_bound = BendBoundWanted().load(std::memory_order_relaxed) && m_frame.width <= 0x1p20 &&
                   m_frame.height <= 0x1p20;
};

// x + k·SW for the whole k that brings it nearest to near (ties to even).
double Unwrapped(double x, double near, double width) {
    // Rounded to a whole number by adding and taking away 1.5 · 2^52 (in
    // the default rounding mode, for |v| < 2^51), which the baseline x86-64
    // instruction set does not do in one instruction.
    constexpr double Round = 6755399441055744.0;
    const double v = (x - near) / width;
    const double k = std::fabs(v) < 0x1p51 ? (v + Round) - Round : std::nearbyint(v);
    return x - k * width;
}

// Collects the pieces of one layer's curves: follows each curve in unwrapped
// x, cuts it at the left and right edges and wherever it jumps (through the
// top point or its antipode, where a whole row is one globe point).
class CurveTracer {
public:
    CurveTracer(const Projector &project, std::vector<OverlayLine> &out, LineKind kind)
        : m_project(project), m_out(out), m_kind(kind) {}

    // A curve given by points along it, consecutive points joined by
    // great-circle arcs (each shorter than half a turn). importance, when
    // given, tells how much each point matters (Atlas::Trace); without it a
    // point closer than SimplifyTolerance to the one before is passed over.
    // The first and last points are always followed.
    void GreatCircles(const std::vector<Vec3> &points, const std::vector<float> *importance) {
        if (points.size() < 2) return;
        // Without importance nearly every point is followed (the graticule,
        // a path): all are turned into pixels at once.
        std::vector<PixelPosition> &pixels = m_pixels;
        if (!importance) {
            m_kept.resize(points.size());
            for (std::size_t i = 0; i < points.size(); ++i) m_kept[i] = std::uint32_t(i);
            pixels.resize(points.size());
            m_project.Many(points.data(), m_kept.data(), points.size(), pixels.data());
        }
        Follower follow = importance ? Follower(*this, points) : Follower(*this, points, pixels[0]);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Vec3 &a = points[follow.last], &b = points[i];
            if (i + 1 < points.size()) {
                if (importance) {
                    if (m_project.Negligible((*importance)[i], b, SimplifyTolerance)) continue;
                } else {
                    const double cx = b.x - a.x, cy = b.y - a.y, cz = b.z - a.z;
                    const double chord = std::sqrt(cx * cx + cy * cy + cz * cz);
                    if (chord * m_project.Scale(b) < SimplifyTolerance) continue;
                }
            }
            if (importance) {
                follow.To(i);
            } else {
                follow.To(i, pixels[i]);
            }
        }
        Finish();
    }

    // An atlas line with its tree (Atlas::Trace), a node for every inner
    // point: the points GreatCircles follows with the trace's
    // importance, found by passing over every run whose inner points are
    // all negligible with one test, and over nothing else.
    void AtlasLine(const Atlas::Trace &trace) {
        const std::vector<Vec3> &points = trace.points;
        if (points.size() < 2) return;
        // The points followed, found first and then turned into pixels all
        // at once: the first, the inner points that matter in order (a
        // run's first half, its point, its second half; a short run tested
        // point by point, quicker than its box; the runs still to come back
        // to wait with their ends), the last.
        std::vector<std::uint32_t> &kept = m_kept;
        kept.assign(1, 0);
        std::vector<Pending> &pending = m_pending;
        pending.clear();
        // A run first … last has a node (node) when it has an inner point.
        std::uint32_t node = 0;
        std::size_t first = 0, last = points.size() - 1;
        for (;;) {
            while (last - first >= 2) {
                if (last - first <= ShortRun) {
                    for (std::size_t i = first + 1; i < last; ++i) {
                        if (!m_project.Negligible(trace.importance[i], points[i], SimplifyTolerance)) {
                            kept.push_back(std::uint32_t(i));
                        }
                    }
                    break;
                }
                const Atlas::Node &n = trace.tree[node];
                if (m_project.AllNegligible(n.importance, n, SimplifyTolerance)) break;
                pending.push_back({node, std::uint32_t(first), std::uint32_t(last)});
                last = n.point;
                ++node;  // the first half
            }
            if (pending.empty()) break;
            const Pending run = pending.back();
            pending.pop_back();
            const Atlas::Node &n = trace.tree[run.node];
            if (!m_project.Negligible(n.importance, points[n.point], SimplifyTolerance)) {
                kept.push_back(n.point);
            }
            node = run.node + n.point - run.first;  // the second half
            first = n.point;
            last = run.last;
        }
        kept.push_back(std::uint32_t(points.size() - 1));
        std::vector<PixelPosition> &pixels = m_pixels;
        pixels.resize(kept.size());
        m_project.Many(points.data(), kept.data(), kept.size(), pixels.data());
        Follower follow(*this, points, pixels[0]);
        for (std::size_t k = 1; k < kept.size(); ++k) follow.To(kept[k], pixels[k]);
        Finish();
    }

private:
    // Runs of at most this many points past their first (ShortRun - 1
    // inner points) are tested point by point.
    static constexpr std::size_t ShortRun = 4;

    // A run of an atlas line whose second half is still to follow: its tree
    // node and its ends.
    struct Pending {
        std::uint32_t node, first, last;
    };

    // Follows a curve from its first point on to the points it is given,
    // in order, each joined to the one before by a great-circle arc.
    class Follower {
    public:
        Follower(CurveTracer &tracer, const std::vector<Vec3> &points)
            : Follower(tracer, points, tracer.m_project(points[0])) {}

        // The first point already turned into its pixel p0.
        Follower(CurveTracer &tracer, const std::vector<Vec3> &points, PixelPosition p0)
            : m_tracer(tracer), m_points(points), m_p0(p0) {
            tracer.Start();
            tracer.Add(m_p0);
        }

        [[gnu::always_inline]] void To(std::size_t i) { To(i, m_tracer.m_project(m_points[i])); }

        // Point i, already turned into its pixel p1 (x not yet unwrapped).
        [[gnu::always_inline]] void To(std::size_t i, PixelPosition p1) {
            const Vec3 &a = m_points[last], &b = m_points[i];
            p1.x = Unwrapped(p1.x, m_p0.x, m_tracer.m_project.Width());
            RefineArc(m_tracer, a, b, m_p0, p1, 0, RefineTolerance);
            m_p0 = m_tracer.m_current.empty() ? p1 : m_tracer.m_current.back();
            last = i;
        }

        std::size_t last = 0;  // the last point followed

    private:
        CurveTracer &m_tracer;
        const std::vector<Vec3> &m_points;
        PixelPosition m_p0;  // where it was drawn
    };

    void Start() { m_current.clear(); }

public:
    // The surface RefineArc follows arcs over (arc_tracer.h), in unwrapped
    // rows and columns; a jump is where the curve passes through the top
    // point or its antipode.

    void Add(PixelPosition p) { m_current.push_back(p); }

    // Most arcs are short pieces away from the top and bottom rows, which
    // bend far less than the tolerance: they are taken as they are.
    bool Short(PixelPosition pa, PixelPosition pb, double len) const noexcept {
        const bool nearPole = std::min(pa.y, pb.y) < 4 ||
                              std::max(pa.y, pb.y) > m_project.Height() - 4;
        return len <= 1 && !nearPole;
    }

    bool BendsLittle(const Vec3 &a, const Vec3 &b, double tolerance) const noexcept {
        return m_project.BendsLittle(a, b, tolerance);
    }

    // The pixel of v, x unwrapped next to near's.
    PixelPosition Project(const Vec3 &v, PixelPosition near) const {
        PixelPosition p = m_project(v);
        p.x = Unwrapped(p.x, near.x, m_project.Width());
        return p;
    }

    // A chord is taken only while it stays on one copy of the map.
    bool Straight(PixelPosition pa, PixelPosition pm, double) const noexcept {
        return std::fabs(pm.x - pa.x) < m_project.Width() / 2;
    }

    // Ends the piece so far and starts a new one at its last point's
    // successor.
    void Break() {
        Finish();
        m_current.clear();
    }

private:

    // Cuts the unwrapped piece at every multiple of SW and stores the parts,
    // each shifted into [0, SW], without repeated points; parts of two
    // points or more are kept.
    void Finish() {
        if (m_current.size() < 2) {
            m_current.clear();
            return;
        }
        // From rows and columns to the picture, before the cut: the picture's
        // side edges are where the map wraps.
        for (PixelPosition &p : m_current) {
            p.x += PixelCentre;
            p.y += PixelCentre;
        }
        const double w = m_project.Width();
        std::vector<PixelPosition> points;
        // A part takes at most the points left and the point where it is cut.
        points.reserve(m_current.size() + 1);
        const auto put = [&points](double x, double y) {
            if (points.empty() || x != points.back().x || y != points.back().y) points.push_back({x, y});
        };
        const auto store = [&](std::size_t left) {
            if (points.size() >= 2) m_out.push_back({m_kind, std::move(points)});
            points = {};
            points.reserve(left + 2);
        };
        const auto shiftOf = [&](double x) { return std::floor(x / w); };
        double k = shiftOf(m_current[0].x);
        put(m_current[0].x - k * w, m_current[0].y);
        // Points well inside the current copy of the map need no division.
        const double inside = w * 1e-9;
        double low = k * w + inside, high = (k + 1) * w - inside;
        for (std::size_t i = 1; i < m_current.size(); ++i) {
            const PixelPosition a = m_current[i - 1], b = m_current[i];
            if (b.x > low && b.x < high) {
                put(b.x - k * w, b.y);
                continue;
            }
            double kb = shiftOf(b.x);
            // A point exactly on the next edge stays with the piece it ends.
            if (kb != k && b.x == kb * w && kb == k + 1) kb = k;
            while (kb != k) {
                const double edge = (kb > k ? k + 1 : k) * w;
                const double t = (edge - a.x) / (b.x - a.x);
                const double y = a.y + t * (b.y - a.y);
                put(edge - k * w, y);
                store(m_current.size() - i);
                k += kb > k ? 1 : -1;
                put(edge - k * w, y);
            }
            put(b.x - k * w, b.y);
            low = k * w + inside, high = (k + 1) * w - inside;
        }
        if (points.size() >= 2) m_out.push_back({m_kind, std::move(points)});
        m_current.clear();
    }

    const Projector &m_project;
    std::vector<OverlayLine> &m_out;
    LineKind m_kind;
    std::vector<PixelPosition> m_current;
    std::vector<Pending> m_pending;          // AtlasLine's runs to come back to
    std::vector<std::uint32_t> m_kept;       // AtlasLine's points followed
    std::vector<PixelPosition> m_pixels;     // and their pixels
};

// Where the label placer may move a ring's label at the edge x (on the ring
// at picture row y) when its own spot is taken: below the ring, then along
// it by step and up to seven times that, above and below.
std::vector<LabelSpot> RingLabelSpots(double x, double y, double step, HAlign align) {
    std::vector<LabelSpot> spots{{{x, y + 1}, align, VAlign::Top}};
    for (int k = 1; k <= 7; ++k) {
        spots.push_back({{x + k * step, y - 1}, align, VAlign::Bottom});
        spots.push_back({{x + k * step, y + 1}, align, VAlign::Top});
    }
    return spots;
}

// Where the label placer may move a bearing's label at column x, row y (at
// the top or bottom edge, by align) when its own spot is taken: beside the
// line, then a line and up to four lines further in from the edge.
std::vector<LabelSpot> BearingLabelSpots(double x, double y, VAlign align) {
    constexpr double Line = 18;
    const double inward = align == VAlign::Top ? Line : -Line;
    std::vector<LabelSpot> spots;
    for (int k = 0; k <= 4; ++k) {
        const double row = y + k * inward;
        if (k > 0) spots.push_back({{x, row}, HAlign::Center, align});
        spots.push_back({{x + 3, row}, HAlign::Left, align});
        spots.push_back({{x - 3, row}, HAlign::Right, align});
    }
    return spots;
}

void AddRings(const OverlayOptions &options, std::int32_t width, std::int32_t height,
              Overlay &overlay) {
    const double w = width, h = height;
    overlay.lines.push_back({LineKind::TopEdge, {{0, 0.5}, {w, 0.5}}});
    overlay.lines.push_back({LineKind::Antipode, {{0, h - 0.5}, {w, h - 0.5}}});
    // A row each, up to (not on) the antipode row; labelled at both edges.
    ForEachRing(
        options, height, h, [height](double km) { return DistanceRow(km, height); },
        [&](double row, const std::string &text) {
            const double y = row + PixelCentre;
            overlay.lines.push_back({LineKind::Ring, {{0, y}, {w, y}}});
            overlay.labels.push_back({LabelKind::Ring, {3, y - 1}, text, HAlign::Left, VAlign::Bottom,
                                      RingLabelSpots(3, y, w / 16, HAlign::Left)});
            overlay.labels.push_back({LabelKind::Ring, {w - 3, y - 1}, text, HAlign::Right, VAlign::Bottom,
                                      RingLabelSpots(w - 3, y, -w / 16, HAlign::Right)});
        });
}

void AddBearings(const RotatedView &view, std::int32_t width, std::int32_t height,
                 Overlay &overlay) {
    const double h = height;
    for (int bearing = 0; bearing < 360; bearing += 10) {
        double x = BearingColumn(view, bearing, width) + PixelCentre;
        if (x >= width) x -= width;
        const bool major = bearing % 30 == 0;
        const LineKind kind = major ? LineKind::BearingMajor : LineKind::Bearing;
        overlay.lines.push_back({kind, {{x, 0}, {x, h}}});
        if (x < EdgeReach) overlay.lines.push_back({kind, {{x + width, 0}, {x + width, h}}});
        if (x > width - EdgeReach) overlay.lines.push_back({kind, {{x - width, 0}, {x - width, h}}});
        if (!major) continue;
        const std::string text = BearingText(bearing);
        overlay.labels.push_back({LabelKind::Bearing, {x, 3}, text, HAlign::Center, VAlign::Top,
                                  BearingLabelSpots(x, 3, VAlign::Top)});
        overlay.labels.push_back({LabelKind::Bearing, {x, h - 3}, text, HAlign::Center, VAlign::Bottom,
                                  BearingLabelSpots(x, h - 3, VAlign::Bottom)});
    }
}

// The graticule's curves as globe points, for 15° or 30° steps (worked out
// once: the sines and cosines of their points cost more than following
// them on a small map).
//  - Meridians pole to pole (great circles), in 5° pieces that the tracer
//    refines further.
//  - Parallels: small circles, followed in 1° pieces, each so short that
//    its great-circle chord lies within 1e-5 radians of the circle (0.003 px
//    on an 800-row map).
const std::vector<std::vector<Vec3>> &GraticuleCurves(int step) {
    const auto curves = [](int step) {
        std::vector<std::vector<Vec3>> result;
        for (int lon = -180; lon < 180; lon += step) {
            std::vector<Vec3> &points = result.emplace_back();
            for (int lat = -90; lat <= 90; lat += 5) points.push_back(UnitVector(lat, lon));
        }
        for (int lat = -90 + step; lat < 90; lat += step) {
            std::vector<Vec3> &points = result.emplace_back();
            for (int lon = -180; lon <= 180; ++lon) points.push_back(UnitVector(lat, lon));
        }
        return result;
    };
    static const std::vector<std::vector<Vec3>> coarse = curves(30), fine = curves(15);
    return step == 30 ? coarse : fine;
}

void AddGraticule(const Projector &project, std::int32_t height, Overlay &overlay) {
    const int step = GraticuleStep(height);
    CurveTracer tracer(project, overlay.lines, LineKind::Graticule);
    for (const std::vector<Vec3> &points : GraticuleCurves(step)) tracer.GreatCircles(points, nullptr);
}

// The atlas lines first … last - 1 of one kind, followed into out.
void AddAtlasLines(const Projector &project, const std::vector<AtlasLine> &lines,
                   const std::vector<Atlas::Trace> &traces, std::size_t first, std::size_t last,
                   LineKind kind, std::vector<OverlayLine> &out) {
    CurveTracer tracer(project, out, kind);
    const bool prepared = traces.size() == lines.size();
    std::vector<Vec3> points;
    for (std::size_t i = first; i < last; ++i) {
        if (prepared && traces[i].points.size() == lines[i].size() &&
            traces[i].importance.size() == lines[i].size()) {
            if (traces[i].tree.size() + 2 == lines[i].size()) {
                tracer.AtlasLine(traces[i]);
            } else {
                tracer.GreatCircles(traces[i].points, &traces[i].importance);
            }
            continue;
        }
        points.clear();
        for (const AtlasPoint &p : lines[i]) points.push_back(GlobeVectorOf(p));
        tracer.GreatCircles(points, nullptr);
    }
}

// The atlas is followed in this many blocks of lines, of about as many
// points each, when there is more than one core.
constexpr std::size_t AtlasBlocks = 16;

// The coastlines and borders asked for, in that order, followed on two
// threads when the processor has more than one core: the calling thread
// does before() first (the graticule), the other thread starts on the
// atlas at once, and each takes the next block of lines whenever it is done
// with one (the lines near the top point keep more of their points, so
// blocks of as many points are far from equal work). The blocks' pieces are
// joined in order, so that the result is the same either way.
void AddAtlas(const Projector &project, const Atlas &atlas, bool coast, bool borders,
              std::vector<OverlayLine> &out, const std::function<void()> &before) {
    struct Part {
        const std::vector<AtlasLine> *lines;
        const std::vector<Atlas::Trace> *traces;
        LineKind kind;
    };
    std::vector<Part> parts;
    if (coast) parts.push_back({&atlas.coast, &atlas.coastTraces, LineKind::Coast});
    if (borders) parts.push_back({&atlas.borders, &atlas.borderTraces, LineKind::Border});
    std::size_t total = 0;
    for (const Part &part : parts) {
        for (const AtlasLine &line : *part.lines) total += line.size();
    }
    const bool helper = std::thread::hardware_concurrency() > 1;
    const std::size_t blockCount = helper ? AtlasBlocks : 1;
    // Where each block starts (part, line), and where the last ends.
    struct Position {
        std::size_t part, line;
    };
    std::vector<Position> starts;
    std::size_t seen = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const std::vector<AtlasLine> &lines = *parts[p].lines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            while (starts.size() < blockCount && seen >= total * starts.size() / blockCount) {
                starts.push_back({p, i});
            }
            seen += lines[i].size();
        }
    }
    starts.resize(blockCount + 1, Position{parts.size(), 0});
    const auto follow = [&](Position from, Position to, std::vector<OverlayLine> &into) {
        for (std::size_t p = from.part; p < parts.size() && p <= to.part; ++p) {
            const std::size_t first = p == from.part ? from.line : 0;
            const std::size_t last = p == to.part ? to.line : parts[p].lines->size();
            AddAtlasLines(project, *parts[p].lines, *parts[p].traces, first, last, parts[p].kind, into);
        }
    };
    std::vector<std::vector<OverlayLine>> blocks(blockCount);
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t b = next++; b < blockCount; b = next++) follow(starts[b], starts[b + 1], blocks[b]);
    };
    {
        std::jthread helperThread;
        if (helper) helperThread = std::jthread(take);
        before();
        take();
    }
    for (std::vector<OverlayLine> &block : blocks) {
        out.insert(out.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    }
}

}  // namespace

bool UseBendBound(bool on) noexcept {
    BendBoundWanted().store(on, std::memory_order_relaxed);
    return on;
}

bool ParseLayers(const std::string &list, OverlayOptions &options) {
    OverlayOptions result = options;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? comma : comma - start);
        if (name == "all") {
            result.rings = result.bearings = result.graticule = result.coast = result.borders = true;
        } else if (name == "rings") {
            result.rings = true;
        } else if (name == "bearings") {
            result.bearings = true;
        } else if (name == "graticule") {
            result.graticule = true;
        } else if (name == "coast") {
            result.coast = true;
        } else if (name == "borders") {
            result.borders = true;
        } else if (name == "names") {
            result.names = true;
        } else if (name == "cities") {
            result.cities = true;
        } else if (name == "prefixes") {
            result.prefixes = true;
        } else if (name == "grid") {
            result.grid = true;
        } else {
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    options = result;
    return true;
}

double RingStep(Units units, double step, std::int32_t height) noexcept {
    const bool given = step > 0;
    if (!given) step = units == Units::Km ? 1000 : 500;
    if (!std::isfinite(step) || height < 1) return step;
    // Below the smallest normal number the powers of ten below lose their
    // digits (down to 0), and the steps would stop growing: a step that
    // small, far below a pixel of any map, starts from that number.
    step = std::max(step, std::numeric_limits<double>::min());
    const double minimum = given ? RingSpacingGiven : RingSpacing;
    // Once a step passes half a turn there is at most one ring: stop there.
    const double halfTurn = ExactPi * EarthRadiusKm / KmPerUnit(units);
    while (DistanceRow(step * KmPerUnit(units), height) < minimum && step < halfTurn) {
        // The next of 1, 2, 5 × 10ⁿ above step.
        const double decade = std::pow(10.0, std::floor(std::log10(step)));
        const double m = step / decade;
        step = (m < 1.999999 ? 2 : m < 4.999999 ? 5 : 10) * decade;
    }
    return step;
}

double BearingColumn(const RotatedView &view, double bearingDeg, std::int32_t width) noexcept {
    // Column x looks in direction DegToRad(x·360/SW - 180) + lonOffset, and
    // the direction of bearing β is -β.
    double x = (180 - bearingDeg - view.lonOffset * 180 / Pi) * width / 360;
    x -= std::floor(x / width) * width;
    if (x >= width) x -= width;
    return x;
}

double DistanceRow(double km, std::int32_t height) noexcept {
    return km / EarthRadiusKm * height / Pi;
}

PixelPosition PicturePosition(const RotatedView &view, GeoPoint p, std::int32_t width,
                              std::int32_t height) noexcept {
    return RotatedProjection(view, width, height).Forward(p);
}

Overlay BuildOverlay(const RotatedView &view, std::int32_t width, std::int32_t height,
                     const OverlayOptions &options, const Atlas *atlas) {
    Overlay overlay;
    overlay.width = width;
    overlay.height = height;
    if (width < 1 || height < 1) return overlay;
    const Projector project(view, width, height);
    const auto graticule = [&] {
        if (options.graticule) AddGraticule(project, height, overlay);
    };
    if (atlas && (options.coast || options.borders)) {
        AddAtlas(project, *atlas, options.coast, options.borders, overlay.lines, graticule);
    } else {
        graticule();
    }
    if (options.bearings) AddBearings(view, width, height, overlay);
    if (options.rings) AddRings(options, width, height, overlay);
    return overlay;
}

void AddGlobeCurve(const RotatedView &view, const std::vector<GlobeVector> &points,
                   LineKind kind, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    const Projector project(view, overlay.width, overlay.height);
    CurveTracer tracer(project, overlay.lines, kind);
    tracer.GreatCircles(points, nullptr);
}

}  // namespace quillon
