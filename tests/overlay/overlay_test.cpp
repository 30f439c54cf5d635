// The overlay's geometry: where rings, bearing lines and the graticule fall on
// the rotated map, that the readout's point and the forward direction agree,
// and that curves follow the sphere without running across the map.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "geometry/rotated_view.h"
#include "geometry/sphere.h"
#include "overlay/atlas.h"
#include "overlay/forward_points.h"
#include "overlay/overlay.h"
#include "overlay/readout.h"
#include "render/vector_level.h"
#include "testing/test_hooks.h"

namespace quillon {
namespace {

// The horizontal distance of two columns of a map that wraps around.
double WrappedDx(double a, double b, double width) {
    double d = std::fmod(std::fabs(a - b), width);
    return std::min(d, width - d);
}

GeoPoint ScreenPoint(double latDeg, double lonDeg) {
    return {-latDeg * ExactPi / 180, lonDeg * ExactPi / 180};
}

struct TopCase {
    const char *name;
    double topLat;  // screen latitude, radians
    double topLon;
    double offset;
};

// Both poles (exactly, and the north pole as the renderer raises it), the
// date line from both sides, and ordinary places, with and without a heading.
const TopCase Tops[] = {
    {"north pole", -HalfPi, 0, 0},
    {"north pole, raised", DegToRad(-88), DegToRad(30), Pi},
    {"south pole", HalfPi, DegToRad(-60), 0},
    {"equator on the date line", 0, Pi, 0},
    {"equator on the date line from the west", 0, -Pi, 1.0},
    {"just east of the date line", DegToRad(-10), DegToRad(179.95), -0.5},
    {"London", DegToRad(-51.5074), DegToRad(-0.1278), Pi},
    {"Sydney", DegToRad(33.8688), DegToRad(151.2093), 2.5},
};

TEST(OverlayGeometry, ForwardDirectionOfEveryReadPixelLandsOnThatPixel) {
    for (const TopCase &top : Tops) {
        for (const auto &[w, h] : {std::pair{500, 250}, std::pair{1600, 800}, std::pair{37, 19}}) {
            const RotatedView view{top.topLat, top.topLon, top.offset};
            double worst = 0;
            for (std::int32_t y = 1; y < h; y += std::max(1, h / 40)) {
                for (std::int32_t x = 0; x < w; x += std::max(1, w / 50)) {
                    const PixelReading r = ReadPixel(view, x, y, w, h);
                    const PixelPosition p = view.Position(ScreenPoint(r.lat, r.lon), w, h);
                    worst = std::max({worst, WrappedDx(p.x, x, w), std::fabs(p.y - y)});
                }
            }
            EXPECT_LE(worst, 0.5) << top.name << " " << w << "x" << h;
            // In fact far closer than the half pixel asked for.
            EXPECT_LE(worst, 1e-6) << top.name << " " << w << "x" << h;
        }
    }
}

// The renderer's own point for a pixel (FindSourcePoint) lands there too,
// wherever it finds a longitude, for top points away from the poles. Near a
// pole its candidate test (a distance within 0.001 radians) lets the
// longitude it picks stray by a pixel or more (at -88° by up to 2 px on a
// 500-wide map), and on a pole its directions fold over.
TEST(OverlayGeometry, ForwardDirectionOfTheRenderersPointLandsOnThePixel) {
    for (const TopCase &top : Tops) {
        if (std::fabs(top.topLat) > DegToRad(80)) continue;
        const std::int32_t w = 500, h = 250;
        const RotatedView view{top.topLat, top.topLon, top.offset};
        for (std::int32_t y = 1; y < h; y += 7) {
            for (std::int32_t x = 0; x < w; x += 11) {
                const GeoPoint source = view.SourcePoint(x, y, w, h);
                if (source.dLon == NoLongitude) continue;
                const PixelPosition p = view.Position(source, w, h);
                EXPECT_LE(WrappedDx(p.x, x, w), 0.5) << top.name << " at " << x << "," << y;
                EXPECT_LE(std::fabs(p.y - y), 0.5) << top.name << " at " << x << "," << y;
            }
        }
    }
}

struct ColumnCase {
    double offset;
    double bearing;
    double column;  // on a 360-wide map
};

// Column x looks in direction x·360/SW - 180 plus the offset, counted towards
// the west: with no offset the middle column looks north, a quarter of the
// way across east, and the left edge south.
TEST(OverlayGeometry, BearingColumnsAtHandCheckedPlaces) {
    const ColumnCase cases[] = {
        {0, 0, 180},   {0, 90, 90},    {0, 180, 0},   {0, 270, 270},     {0, 30, 150},       {Pi, 0, 0},
        {Pi, 90, 270}, {Pi, 180, 180}, {Pi, 270, 90}, {-HalfPi, 0, 270}, {-HalfPi, 90, 180},
    };
    for (const ColumnCase &c : cases) {
        const RotatedView view{0, 0, c.offset};
        const double x = BearingColumn(view, c.bearing, 360);
        EXPECT_NEAR(WrappedDx(x, c.column, 360), 0, 1e-9) << c.offset << " " << c.bearing;
        // The renderer's direction of that column is the negated bearing.
        const double alpha = view.Direction(std::int32_t(std::lround(x)) % 360, 360);
        double turns = (alpha + DegToRad(c.bearing)) / TwoPi;
        turns -= std::nearbyint(turns);
        EXPECT_NEAR(turns, 0, 1e-12) << c.offset << " " << c.bearing;
    }
}

// With the top point on the equator at 0° E the compass is easy to check on
// the globe: a quarter of the way across (bearing 90°) runs along the
// equator to the east, the middle column (north) up the meridian.
TEST(OverlayGeometry, TopPointOnTheEquatorLooksEastAndNorthWhereTheColumnsSay) {
    const RotatedView view{0, 0, 0};
    const std::int32_t w = 360, h = 180;
    struct Case {
        double bearing;
        double lat, lon;  // of the point 45° away
    } cases[] = {{90, 0, 45}, {0, 45, 0}, {270, 0, -45}};
    for (const Case &c : cases) {
        const auto x = std::int32_t(BearingColumn(view, c.bearing, w));
        const GeoPoint source = view.SourcePoint(x, 45, w, h);
        EXPECT_NEAR(-source.dLat * 180 / ExactPi, c.lat, 1e-6) << c.bearing;
        EXPECT_NEAR(source.dLon * 180 / ExactPi, c.lon, 1e-6) << c.bearing;
        const PixelReading r = ReadPixel(view, x, 45, w, h);
        EXPECT_NEAR(r.lat, c.lat, 1e-9);
        EXPECT_NEAR(r.lon, c.lon, 1e-9);
        EXPECT_NEAR(r.bearing, c.bearing, 1e-9);
    }
}

struct StepCase {
    Units units;
    double given;
    std::int32_t height;
    double step;
};

TEST(OverlayGeometry, RingStepGrowsUntilRingsStandApart) {
    // Half a turn is 20015.1 km: 1000 km rings lie 39.97 px apart on 800
    // rows, 12.5 px on 250.
    const StepCase cases[] = {
        {Units::Km, 0, 800, 1000},  {Units::Km, 0, 250, 5000},
        {Units::Km, 0, 1600, 1000}, {Units::Mi, 0, 800, 1000},
        {Units::Mi, 0, 250, 2000},  {Units::Mi, 0, 2000, 500},
        {Units::Nmi, 0, 800, 500},  {Units::Nmi, 0, 250, 2000},
        {Units::Km, 100, 800, 500},  // 100 km: 4 px, 200: 7.99 px, 500: 20 px
        {Units::Km, 250, 800, 250}, {Units::Km, 3000, 250, 3000},
    };
    for (const StepCase &c : cases) {
        EXPECT_DOUBLE_EQ(RingStep(c.units, c.given, c.height), c.step)
            << UnitName(c.units) << " " << c.given << " " << c.height;
    }
}

// A step far below a pixel grows to rings 8 to 20 px apart, whatever its
// size: subnormal steps (down to the smallest, 5e-324) included, whose powers
// of ten underflow.
TEST(OverlayGeometry, RingStepGrowsFromStepsFarBelowAPixel) {
    const double steps[] = {5e-324, 1e-320, 1e-312, 1e-311, 1e-310, std::numeric_limits<double>::min(),
                            1e-300, 1e-12,  1e-3};
    for (const Units units : {Units::Km, Units::Mi, Units::Nmi}) {
        for (const std::int32_t height : {1, 200, 800, 5965232}) {
            for (const double given : steps) {
                const double step = RingStep(units, given, height);
                const double apart = DistanceRow(step * KmPerUnit(units), height);
                EXPECT_TRUE((apart >= 8 && apart < 20.1) || step * KmPerUnit(units) > 20015)
                    << UnitName(units) << " " << given << " " << height << ": " << step;
            }
        }
    }
}

std::vector<const OverlayLine *> LinesOf(const Overlay &overlay, LineKind kind) {
    std::vector<const OverlayLine *> lines;
    for (const OverlayLine &line : overlay.lines) {
        if (line.kind == kind) lines.push_back(&line);
    }
    return lines;
}

TEST(OverlayGeometry, RingsAreRowsLabelledAtBothEdges) {
    OverlayOptions options;
    options.rings = true;
    options.units = Units::Km;
    const Overlay overlay = BuildOverlay(RotatedView{DegToRad(-51.5), 0, Pi}, 1600, 800, options, nullptr);
    const auto rings = LinesOf(overlay, LineKind::Ring);
    // 1000 km … 19000 km; 20000 km would lie on the antipode row.
    ASSERT_EQ(rings.size(), 19u);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        // On the centres of the pixels of row (i + 1)·1000 km.
        const double row = (i + 1) * 1000 / (EarthRadiusKm * ExactPi) * 800 + 0.5;
        for (const PixelPosition &p : rings[i]->points) EXPECT_NEAR(p.y, row, 1e-6);
        EXPECT_EQ(rings[i]->points.front().x, 0);
        EXPECT_EQ(rings[i]->points.back().x, 1600);
    }
    EXPECT_NEAR(rings[0]->points[0].y, 40.47, 0.01);
    int left = 0, right = 0;
    for (const OverlayLabel &label : overlay.labels) {
        if (label.text != "5,000 km") continue;
        EXPECT_NEAR(label.anchor.y, 5000 / (EarthRadiusKm * ExactPi) * 800, 2);
        left += label.hAlign == HAlign::Left && label.anchor.x < 10;
        right += label.hAlign == HAlign::Right && label.anchor.x > 1590;
    }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    EXPECT_EQ(LinesOf(overlay, LineKind::TopEdge).size(), 1u);
    EXPECT_EQ(LinesOf(overlay, LineKind::Antipode).size(), 1u);
}

TEST(OverlayGeometry, BearingLinesEveryTenDegreesNamedAtTopAndBottom) {
    OverlayOptions options;
    options.bearings = true;
    const RotatedView view{DegToRad(-40), DegToRad(20), 0};
    const Overlay overlay = BuildOverlay(view, 720, 360, options, nullptr);
    // A line near a side edge is drawn at the other edge as well, beyond the
    // picture: count those within it.
    const auto within = [](const std::vector<const OverlayLine *> &lines) {
        return std::count_if(lines.begin(), lines.end(), [](const OverlayLine *line) {
            return line->points[0].x >= 0 && line->points[0].x < 720;
        });
    };
    EXPECT_EQ(within(LinesOf(overlay, LineKind::Bearing)), 24);
    const auto major = LinesOf(overlay, LineKind::BearingMajor);
    ASSERT_EQ(within(major), 12);
    for (const OverlayLine *line : major) {
        ASSERT_EQ(line->points.size(), 2u);
        EXPECT_EQ(line->points[0].x, line->points[1].x);
        EXPECT_EQ(line->points[0].y, 0);
        EXPECT_EQ(line->points[1].y, 360);
    }
    // Offset 0 on 720 columns: bearing β is column 360 - 2β (mod 720), whose
    // pixels' centres lie half a pixel right of it.
    struct Named {
        const char *text;
        double column;
    } named[] = {{"N", 360.5}, {"E", 180.5},        {"S", 0.5},
                 {"W", 540.5}, {"30\u00B0", 300.5}, {"300\u00B0", 480.5}};
    for (const Named &n : named) {
        int top = 0, bottom = 0;
        for (const OverlayLabel &label : overlay.labels) {
            if (label.text != n.text) continue;
            EXPECT_NEAR(label.anchor.x, n.column, 1e-9) << n.text;
            top += label.vAlign == VAlign::Top && label.anchor.y < 10;
            bottom += label.vAlign == VAlign::Bottom && label.anchor.y > 350;
        }
        EXPECT_EQ(top, 1) << n.text;
        EXPECT_EQ(bottom, 1) << n.text;
    }
}

// With the top point on the north pole the rings are parallels and the
// bearing lines meridians: the graticule's parallels lie on the rings of a
// step as long as the graticule's, and its meridians on bearing columns
// (meridian L at bearing 180° + top longitude - L), every 30° on a major
// bearing line. (Single-precision arc tangents place the curves within
// 1e-4 px.)
TEST(OverlayGeometry, AtTheNorthPoleTheGraticuleLiesOnRingsAndBearingLines) {
    for (const std::int32_t h : {800, 250}) {
        const std::int32_t w = 2 * h;
        const int step = h < 400 ? 30 : 15;
        OverlayOptions options;
        options.graticule = options.rings = options.bearings = true;
        options.ringStep = step * ExactPi / 180 * EarthRadiusKm;  // km
        const RotatedView view{-HalfPi, DegToRad(30), 0};
        const Overlay overlay = BuildOverlay(view, w, h, options, nullptr);
        std::vector<double> ringRows, meridianColumns;
        for (const OverlayLine *line : LinesOf(overlay, LineKind::Ring))
            ringRows.push_back(line->points[0].y);
        EXPECT_EQ(ringRows.size(), std::size_t(180 / step - 1)) << h;
        std::vector<double> parallelRows;
        for (const OverlayLine *line : LinesOf(overlay, LineKind::Graticule)) {
            const auto [lowY, highY] =
                std::minmax_element(line->points.begin(), line->points.end(),
                                    [](const PixelPosition &a, const PixelPosition &b) { return a.y < b.y; });
            if (highY->y - lowY->y < 1e-3) {
                // A parallel (in pieces, cut at the edges).
                const double y = line->points[0].y;
                if (std::none_of(parallelRows.begin(), parallelRows.end(),
                                 [&](double r) { return std::fabs(r - y) < 1e-3; })) {
                    parallelRows.push_back(y);
                }
                EXPECT_TRUE(std::any_of(ringRows.begin(), ringRows.end(),
                                        [&](double r) { return std::fabs(r - y) < 1e-3; }))
                    << "parallel at row " << y;
                continue;
            }
            // A meridian: one column all the way (the poles themselves, a
            // whole row each, aside).
            double column = -1;
            for (const PixelPosition &p : line->points) {
                if (p.y < 1 || p.y > h) continue;
                if (column < 0) column = p.x;
                EXPECT_LT(WrappedDx(p.x, column, w), 1e-3) << "meridian bends at row " << p.y;
            }
            if (column < 0) continue;
            meridianColumns.push_back(column);
            bool onBearing = false;
            for (int bearing = 0; bearing < 360; bearing += step) {
                onBearing = onBearing || WrappedDx(BearingColumn(view, bearing, w) + 0.5, column, w) < 1e-3;
            }
            EXPECT_TRUE(onBearing) << "meridian at column " << column;
        }
        EXPECT_EQ(parallelRows.size(), std::size_t(180 / step - 1)) << h;
        for (const OverlayLine *line : LinesOf(overlay, LineKind::BearingMajor)) {
            const double x = line->points[0].x;
            EXPECT_TRUE(std::any_of(meridianColumns.begin(), meridianColumns.end(),
                                    [&](double c) { return WrappedDx(c, x, w) < 1e-3; }))
                << "no meridian on the bearing line at column " << x;
        }
    }
}

// One great-circle arc of the atlas, as a fixture: its points along the way,
// for checking what was drawn.
struct Arc {
    AtlasPoint from, to;
};

GlobeVector Slerp(const GlobeVector &a, const GlobeVector &b, double t) {
    const double dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
    const double omega = std::acos(dot);
    if (omega < 1e-15) return a;
    const double sa = std::sin((1 - t) * omega) / std::sin(omega), sb = std::sin(t * omega) / std::sin(omega);
    return {sa * a.x + sb * b.x, sa * a.y + sb * b.y, sa * a.z + sb * b.z};
}

// The distance from p to the nearest piece of any line of kind, columns
// compared as the map wraps.
double DistanceToLines(const Overlay &overlay, LineKind kind, PixelPosition p) {
    double best = 1e300;
    for (const OverlayLine *line : LinesOf(overlay, kind)) {
        for (std::size_t i = 1; i < line->points.size(); ++i) {
            for (const double shift : {-double(overlay.width), 0.0, double(overlay.width)}) {
                const PixelPosition a{line->points[i - 1].x + shift, line->points[i - 1].y};
                const PixelPosition b{line->points[i].x + shift, line->points[i].y};
                const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
                const double t =
                    len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
                best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
            }
        }
    }
    return best;
}

struct WrapCase {
    const char *name;
    RotatedView view;
    std::vector<AtlasPoint> line;
};

// Coastlines that cross the left and right edges (the direction straight
// behind the heading), long arcs that curve strongly on the map, and lines
// through the top point and the antipode.
std::vector<WrapCase> WrapCases() {
    return {
        {"short crossing due south", {0, 0, 0}, {{-30, -2}, {-30, 2}}},
        {"long arc crossing the edge twice",
         {DegToRad(-45), 0, 0},
         {{-60, -170}, {-10, 100}, {-60, 10}, {-80, -120}}},
        {"crossing behind a heading", {DegToRad(-51.5), 0, Pi}, {{70, -20}, {60, 20}, {40, 60}}},
        {"through the top point", {DegToRad(-20), DegToRad(30), 0}, {{10, 20}, {30, 40}}},
        {"near the antipode", {DegToRad(-20), DegToRad(30), 0}, {{-25, -155}, {-15, -145}}},
    };
}

TEST(OverlayGeometry, CurvesStayNearTheSphereAndNeverRunAcrossTheMap) {
    const std::int32_t w = 800, h = 400;
    for (const WrapCase &c : WrapCases()) {
        Atlas atlas;
        atlas.coast.push_back(c.line);
        OverlayOptions options;
        options.coast = true;
        const Overlay overlay = BuildOverlay(c.view, w, h, options, &atlas);
        const auto lines = LinesOf(overlay, LineKind::Coast);
        ASSERT_FALSE(lines.empty()) << c.name;
        for (const OverlayLine *line : lines) {
            ASSERT_GE(line->points.size(), 2u);
            for (std::size_t i = 0; i < line->points.size(); ++i) {
                const PixelPosition p = line->points[i];
                EXPECT_GE(p.x, 0) << c.name;
                EXPECT_LE(p.x, w) << c.name;
                if (i == 0) continue;
                // No piece runs across the map.
                EXPECT_LT(std::fabs(p.x - line->points[i - 1].x), w / 4.0) << c.name;
            }
        }
        // Every point of the true curve lies within 0.25 px of what is drawn
        // (the top point and the antipode, each a whole row, aside).
        double worst = 0;
        for (std::size_t s = 1; s < c.line.size(); ++s) {
            const GlobeVector a = GlobeVectorOf(c.line[s - 1]), b = GlobeVectorOf(c.line[s]);
            for (int k = 0; k <= 2000; ++k) {
                const GlobeVector v = Slerp(a, b, k / 2000.0);
                const GeoPoint g{-std::atan2(v.z, std::hypot(v.x, v.y)), std::atan2(v.y, v.x)};
                const PixelPosition p = PicturePosition(c.view, g, w, h);
                if (p.y < 1 || p.y > h - 1) continue;
                worst = std::max(worst, DistanceToLines(overlay, LineKind::Coast, p));
            }
        }
        EXPECT_LE(worst, 0.25) << c.name;
    }
}

// The bundled atlas's longest coastline, whose points lie a fraction of a
// pixel apart on the preview (where the drawn line is thinned most) and a
// few pixels apart on the large export: every point of the true coast stays
// within 0.25 px of what is drawn.
TEST(OverlayGeometry, BundledCoastStaysNearItsTruePathOnEverySize) {
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    std::size_t longest = 0;
    for (std::size_t i = 1; i < atlas.coast.size(); ++i) {
        if (atlas.coast[i].size() > atlas.coast[longest].size()) longest = i;
    }
    Atlas single;
    single.coast.push_back(atlas.coast[longest]);
    single.coastTraces.push_back(atlas.coastTraces[longest]);
    const AtlasLine &coast = single.coast.front();
    const std::size_t count = std::min<std::size_t>(coast.size(), 500);
    OverlayOptions options;
    options.coast = true;
    const struct {
        RotatedView view;
        std::int32_t width;
    } cases[] = {{{DegToRad(-51.5), 0, 0}, 500},
                 {{DegToRad(-51.5), 0, Pi}, 1600},
                 {{DegToRad(20), DegToRad(100), 1}, 500}};
    for (const auto &c : cases) {
        const std::int32_t w = c.width, h = c.width / 2;
        const Overlay overlay = BuildOverlay(c.view, w, h, options, &single);
        double worst = 0;
        for (std::size_t s = 1; s < count; ++s) {
            const GlobeVector a = GlobeVectorOf(coast[s - 1]), b = GlobeVectorOf(coast[s]);
            for (int k = 0; k < 2; ++k) {
                const GlobeVector v = Slerp(a, b, k / 2.0);
                const GeoPoint g{-std::atan2(v.z, std::hypot(v.x, v.y)), std::atan2(v.y, v.x)};
                const PixelPosition p = PicturePosition(c.view, g, w, h);
                if (p.y < 4 || p.y > h - 4) continue;
                worst = std::max(worst, DistanceToLines(overlay, LineKind::Coast, p));
            }
        }
        EXPECT_LE(worst, 0.25) << w << " wide";
    }
}

TEST(OverlayGeometry, ACoastCrossingTheEdgeEndsAtBothEdges) {
    Atlas atlas;
    atlas.coast.push_back({{-30, -2}, {-30, 2}});  // due south of (0, 0): column 0
    OverlayOptions options;
    options.coast = true;
    const Overlay overlay = BuildOverlay(RotatedView{0, 0, 0}, 400, 200, options, &atlas);
    const auto lines = LinesOf(overlay, LineKind::Coast);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<double> ends;
    for (const OverlayLine *line : lines) {
        const double a = line->points.front().x, b = line->points.back().x;
        ends.push_back(std::min(a, b) == 0 ? 0 : std::max(a, b));
        EXPECT_TRUE(a == 0 || b == 0 || a == 400 || b == 400);
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends[0], 0);
    EXPECT_EQ(ends[1], 400);
}

// The coastlines and borders of the bundled atlas are followed in parts (on
// more than one thread where there are cores for it, beside the graticule):
// the pieces are those of every line followed on its own, in the atlas's
// order after the graticule, none lost or doubled at the seams between the
// parts.
TEST(OverlayGeometry, AtlasFollowedInPartsGivesEveryLineOnceInOrder) {
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    const RotatedView view{DegToRad(-51.5), DegToRad(-0.13), Pi};
    const std::int32_t w = 500, h = 250;
    for (const char *layers : {"coast", "borders", "coast,borders", "graticule,coast,borders"}) {
        OverlayOptions options;
        ASSERT_TRUE(ParseLayers(layers, options));
        const Overlay whole = BuildOverlay(view, w, h, options, &atlas);
        // The graticule (followed beside the atlas) comes first.
        OverlayOptions graticule;
        graticule.graticule = options.graticule;
        std::vector<OverlayLine> oneByOne = BuildOverlay(view, w, h, graticule, nullptr).lines;
        for (const auto *kind : {&atlas.coast, &atlas.borders}) {
            if ((kind == &atlas.coast && !options.coast) || (kind == &atlas.borders && !options.borders))
                continue;
            OverlayOptions alone = options;
            alone.graticule = false;
            const std::vector<Atlas::Trace> &traces =
                kind == &atlas.coast ? atlas.coastTraces : atlas.borderTraces;
            for (std::size_t i = 0; i < kind->size(); ++i) {
                Atlas single;
                (kind == &atlas.coast ? single.coast : single.borders).push_back((*kind)[i]);
                (kind == &atlas.coast ? single.coastTraces : single.borderTraces).push_back(traces[i]);
                const Overlay part = BuildOverlay(view, w, h, alone, &single);
                oneByOne.insert(oneByOne.end(), part.lines.begin(), part.lines.end());
            }
        }
        ASSERT_EQ(whole.lines.size(), oneByOne.size()) << layers;
        for (std::size_t i = 0; i < oneByOne.size(); ++i) {
            ASSERT_EQ(whole.lines[i].kind, oneByOne[i].kind) << layers << ", line " << i;
            ASSERT_EQ(whole.lines[i].points.size(), oneByOne[i].points.size()) << layers << ", line " << i;
            for (std::size_t k = 0; k < oneByOne[i].points.size(); ++k) {
                ASSERT_EQ(whole.lines[i].points[k].x, oneByOne[i].points[k].x) << layers << ", line " << i;
                ASSERT_EQ(whole.lines[i].points[k].y, oneByOne[i].points[k].y) << layers << ", line " << i;
            }
        }
    }
}

// Whether two lists of lines are the same to the last bit.
::testing::AssertionResult SameLines(const std::vector<OverlayLine> &a, const std::vector<OverlayLine> &b) {
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << a.size() << " lines against " << b.size();
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].points.size() != b[i].points.size()) {
            return ::testing::AssertionFailure() << "line " << i << " differs in kind or length";
        }
        for (std::size_t k = 0; k < a[i].points.size(); ++k) {
            if (a[i].points[k].x != b[i].points[k].x || a[i].points[k].y != b[i].points[k].y) {
                return ::testing::AssertionFailure() << "line " << i << " differs at point " << k;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The atlas without the trees of its traces: every point is then tested
// one by one.
Atlas WithoutTrees(const Atlas &atlas) {
    Atlas plain = atlas;
    for (auto *traces : {&plain.coastTraces, &plain.borderTraces}) {
        for (Atlas::Trace &trace : *traces) trace.tree.clear();
    }
    return plain;
}

// Views of the bundled atlas where the lines are followed in different ways:
// every size, the top point far from any coast, on a coast (where the map
// stretches a point's neighbours most), at a coast's antipode and at the
// poles.
struct AtlasView {
    const char *name;
    RotatedView view;
    std::int32_t width;
};

std::vector<AtlasView> AtlasViews(const Atlas &atlas) {
    std::size_t longest = 0;
    for (std::size_t i = 1; i < atlas.coast.size(); ++i) {
        if (atlas.coast[i].size() > atlas.coast[longest].size()) longest = i;
    }
    const AtlasPoint onCoast = atlas.coast[longest][atlas.coast[longest].size() / 3];
    const AtlasPoint onBorder = atlas.borders.front()[atlas.borders.front().size() / 2];
    return {
        {"London preview", {DegToRad(-51.5), 0, 0}, 500},
        {"London export", {DegToRad(-51.5), 0, Pi}, 1600},
        {"heading", {DegToRad(-40), DegToRad(-74), 0.65}, 1000},
        {"tiny", {DegToRad(-10), DegToRad(100), 2}, 120},
        {"on a coast point", {DegToRad(-onCoast.lat), DegToRad(onCoast.lon), 0.3}, 500},
        {"on a coast point, large", {DegToRad(-onCoast.lat), DegToRad(onCoast.lon), -1}, 2400},
        {"on a border point", {DegToRad(-onBorder.lat), DegToRad(onBorder.lon), 0}, 800},
        {"at a coast point's antipode",
         {DegToRad(onCoast.lat), DegToRad(onCoast.lon > 0 ? onCoast.lon - 180 : onCoast.lon + 180), 1},
         500},
        {"north pole", {-HalfPi, 0, 0}, 500},
        {"south pole", {HalfPi, DegToRad(-60), 0.2}, 1600},
    };
}

// Passing over whole runs of points that matter too little (the traces'
// trees) leaves the lines exactly as testing every point does.
TEST(OverlayGeometry, AtlasRunsPassedOverKeepEveryPointThatMatters) {
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    const Atlas plain = WithoutTrees(atlas);
    OverlayOptions options;
    options.coast = options.borders = true;
    for (const AtlasView &c : AtlasViews(atlas)) {
        const std::int32_t h = std::max(1, c.width / 2);
        EXPECT_TRUE(SameLines(BuildOverlay(c.view, c.width, h, options, &atlas).lines,
                              BuildOverlay(c.view, c.width, h, options, &plain).lines))
            << c.name;
    }
}

// Taking an arc as it is where a bound on its bend allows gives exactly the
// lines that measuring the bend at every arc's midpoint gives: every layer
// of the bundled atlas's views, and a long great circle passing a degree
// from the top point and through its antipode, where the map bends arcs
// most.
TEST(OverlayGeometry, ArcsTakenByTheirBendBoundGiveTheSameLines) {
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    OverlayOptions options;
    options.rings = options.bearings = options.graticule = options.coast = options.borders = true;
    const auto build = [&](const RotatedView &view, std::int32_t width, bool bound) {
        UseBendBound(bound);
        Overlay overlay = BuildOverlay(view, width, std::max(1, width / 2), options, &atlas);
        std::vector<GlobeVector> circle;
        for (int i = 0; i <= 72; ++i) {
            const double a = DegToRad(5.0 * i);
            const GlobeVector g =
                GlobeVectorOf({-view.topLat * 180 / ExactPi + 1, view.topLon * 180 / ExactPi});
            // A great circle through g and a point 90° away from it.
            const GlobeVector e{-std::sin(view.topLon), std::cos(view.topLon), 0};
            circle.push_back({g.x * std::cos(a) + e.x * std::sin(a), g.y * std::cos(a) + e.y * std::sin(a),
                              g.z * std::cos(a) + e.z * std::sin(a)});
        }
        AddGlobeCurve(view, circle, LineKind::TargetLong, overlay);
        UseBendBound(true);
        return overlay.lines;
    };
    for (const AtlasView &c : AtlasViews(atlas)) {
        EXPECT_TRUE(SameLines(build(c.view, c.width, true), build(c.view, c.width, false))) << c.name;
    }
}

// The forward points of the portable path and of the processor's vector
// path give the same lines, over every layer.
TEST(OverlayGeometry, PortableAndVectorForwardPointsGiveTheSameLines) {
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    OverlayOptions options;
    options.rings = options.bearings = options.graticule = options.coast = options.borders = true;
    const auto build = [&](const AtlasView &c, VectorLevel level) {
        UseVectorLevel(level);
        Overlay overlay = BuildOverlay(c.view, c.width, std::max(1, c.width / 2), options, &atlas);
        UseVectorLevel(SupportedVectorLevel());
        return overlay.lines;
    };
    for (const AtlasView &c : AtlasViews(atlas)) {
        EXPECT_TRUE(SameLines(build(c, VectorLevel::Portable), build(c, SupportedVectorLevel()))) << c.name;
    }
}

// A small coast that winds tightly around the top point, its points a
// fraction of a pixel off the straight line on most of the map but far
// apart across the top rows, where a degree of longitude spans the whole
// width: passing over runs keeps the same points there too.
TEST(OverlayGeometry, AtlasRunsBesideTheTopPointAreFollowed) {
    Atlas atlas;
    AtlasLine spiral;
    for (int i = 0; i <= 400; ++i) {
        const double turn = i * 0.05;
        spiral.push_back({60 + 0.002 * i * std::sin(turn) + 1e-4 * (i % 3), 10 + 0.004 * i * std::cos(turn)});
    }
    atlas.coast.push_back(spiral);
    atlas.PrepareVectors();
    const Atlas plain = WithoutTrees(atlas);
    OverlayOptions options;
    options.coast = true;
    for (const std::int32_t w : {200, 500, 1600}) {
        for (const AtlasPoint top : {spiral[0], spiral[200], AtlasPoint{60.3, 10.1}}) {
            const RotatedView view{DegToRad(-top.lat), DegToRad(top.lon), 0.4};
            EXPECT_TRUE(SameLines(BuildOverlay(view, w, w / 2, options, &atlas).lines,
                                  BuildOverlay(view, w, w / 2, options, &plain).lines))
                << w << " wide, top " << top.lat << " " << top.lon;
        }
    }
}

// Points turned into pixels together (four at a time where the processor
// can) get each point's own pixel, bit for bit: points all round the globe,
// the top point and its antipode, points whose arc tangents get a zero (the
// library's case) or a NaN, in runs of every length from every start, so
// that each of them falls in every lane and in the points left over from
// fours.
TEST(OverlayGeometry, PointsTurnedIntoPixelsTogetherGiveEachPointsOwn) {
    const struct {
        const char *name;
        ForwardFrame frame;
    } frames[] = {
        // The north pole on top: the axes are exact, so the poles give zeros.
        {"north pole", {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 0, 500, 250}},
        {"London, heading",
         {GlobeVectorOf({51.5, -0.1}), {0.0017, 1, 0}, {-0.7826, -0.0014, 0.6225}, 2.1, 1600, 800}},
    };
    std::vector<GlobeVector> points = {{0, 0, 1},
                                       {0, 0, -1},
                                       {1, 0, 0},
                                       {0, -1, 0},
                                       {-1, 0, 0},
                                       GlobeVectorOf({51.5, -0.1}),
                                       GlobeVectorOf({-51.5, 179.9}),
                                       {std::numeric_limits<double>::quiet_NaN(), 0, 1}};
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 24; ++i) points.push_back(GlobeVectorOf({next() * 180 - 90, next() * 360 - 180}));
    std::vector<std::uint32_t> index;
    for (std::uint32_t i = 0; i < points.size(); ++i) index.push_back(i);
    index.insert(index.end(), index.begin(), index.end());  // each point in more places
    for (const auto &c : frames) {
        for (std::size_t start = 0; start < 8; ++start) {
            for (std::size_t count = 0; start + count <= index.size(); count += 1 + count / 4) {
                std::vector<PixelPosition> together(count);
                ForwardPoints(c.frame, points.data(), index.data() + start, count, together.data());
                for (std::size_t i = 0; i < count; ++i) {
                    const PixelPosition alone = Forward(c.frame, points[index[start + i]]);
                    ASSERT_EQ(std::memcmp(&alone, &together[i], sizeof alone), 0)
                        << c.name << ", point " << index[start + i] << " of " << count << " from " << start;
                }
            }
        }
    }
}

TEST(OverlayGeometry, NoLayersNoAtlasAndDegenerateSizesGiveNothing) {
    const RotatedView view{DegToRad(-30), 0, 0};
    EXPECT_TRUE(BuildOverlay(view, 500, 250, OverlayOptions{}, nullptr).Empty());
    OverlayOptions atlasOnly;
    atlasOnly.coast = atlasOnly.borders = true;
    EXPECT_TRUE(BuildOverlay(view, 500, 250, atlasOnly, nullptr).Empty());
    Atlas empty;
    EXPECT_TRUE(BuildOverlay(view, 500, 250, atlasOnly, &empty).Empty());
    OverlayOptions all;
    ASSERT_TRUE(ParseLayers("all", all));
    EXPECT_TRUE(BuildOverlay(view, 0, 250, all, nullptr).Empty());
    // One pixel a side still works.
    EXPECT_FALSE(BuildOverlay(view, 1, 1, all, nullptr).Empty());
}

TEST(OverlayGeometry, GraticuleIsCoarserOnSmallMaps) {
    OverlayOptions options;
    options.graticule = true;
    const RotatedView pole{-HalfPi, 0, 0};
    const auto parallels = [&](std::int32_t h) {
        std::vector<double> rows;
        const Overlay overlay = BuildOverlay(pole, 2 * h, h, options, nullptr);
        for (const OverlayLine *line : LinesOf(overlay, LineKind::Graticule)) {
            const double y = line->points.front().y;
            if (std::fabs(line->points.back().y - y) > 1e-3) continue;
            if (std::none_of(rows.begin(), rows.end(), [&](double r) { return std::fabs(r - y) < 1e-3; })) {
                rows.push_back(y);
            }
        }
        return int(rows.size());
    };
    EXPECT_EQ(parallels(250), 5);   // every 30°
    EXPECT_EQ(parallels(800), 11);  // every 15°
}

struct LayerCase {
    const char *list;
    bool ok;
    bool rings, bearings, graticule, coast, borders;
};

TEST(OverlayOptionsText, LayerListsAndUnits) {
    const LayerCase cases[] = {
        {"all", true, true, true, true, true, true},
        {"rings", true, true, false, false, false, false},
        {"coast,borders", true, false, false, false, true, true},
        {"graticule,bearings,rings", true, true, true, true, false, false},
        {"rings,rings", true, true, false, false, false, false},
        {"", false, false, false, false, false, false},
        {"rings,", false, false, false, false, false, false},
        {"Rings", false, false, false, false, false, false},
        {"rings, coast", false, false, false, false, false, false},
        {"everything", false, false, false, false, false, false},
    };
    for (const LayerCase &c : cases) {
        OverlayOptions o;
        EXPECT_EQ(ParseLayers(c.list, o), c.ok) << c.list;
        if (!c.ok) {
            EXPECT_FALSE(o.Any()) << c.list;
            continue;
        }
        EXPECT_EQ(o.rings, c.rings) << c.list;
        EXPECT_EQ(o.bearings, c.bearings) << c.list;
        EXPECT_EQ(o.graticule, c.graticule) << c.list;
        EXPECT_EQ(o.coast, c.coast) << c.list;
        EXPECT_EQ(o.borders, c.borders) << c.list;
    }
    Units u = Units::Km;
    EXPECT_TRUE(ParseUnits("nmi", u));
    EXPECT_EQ(u, Units::Nmi);
    EXPECT_FALSE(ParseUnits("NM", u));
    EXPECT_FALSE(ParseUnits("", u));
    EXPECT_EQ(u, Units::Nmi);
}

}  // namespace
}  // namespace quillon
