// Every layer over any map: a map placed on a sheet draws the layers of the
// map it places (the same lines at scale 1, no offset; scaled and moved
// otherwise, and followed through Forward, never across the placed picture),
// and a map without a top point draws no rings or bearings.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "geometry/map_projection.h"
#include "geometry/sun.h"
#include "overlay/overlay.h"
#include "overlay/round_overlay.h"
#include "overlay/sun_symbol.h"
#include "overlay/target_overlay.h"
#include "overlay/terminator_overlay.h"

namespace quillon {
namespace {

OverlayOptions AllLayers() {
    OverlayOptions options;
    ParseLayers("all", options);
    return options;
}

// Coastlines across the date line and over a pole, and a border.
Atlas SmallAtlas() {
    Atlas atlas;
    atlas.coast = {{{10, 170}, {12, -175}, {5, -160}, {-3, 178}},
                   {{80, 0}, {85, 90}, {80, 180}, {85, -90}, {80, 0}}};
    atlas.borders = {{{50, 5}, {45, 10}, {47, 20}}};
    return atlas;
}

// Every layer of one moment and target, added to overlay over map.
void AddMomentAndTarget(const MapProjection &map, LatLon top, Overlay &overlay) {
    const SubsolarPoint sun{17.5, -179.5};
    AddTarget(map, top, LatLon{-33.9, 151.2}, overlay);
    AddTerminator(map, sun, overlay);
    AddSun(map, sun, overlay);
}

void ExpectSameOverlay(const Overlay &a, const Overlay &b, const std::string &name) {
    ASSERT_EQ(a.lines.size(), b.lines.size()) << name;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        ASSERT_EQ(a.lines[i].kind, b.lines[i].kind) << name << " line " << i;
        ASSERT_EQ(a.lines[i].points.size(), b.lines[i].points.size()) << name << " line " << i;
        for (std::size_t k = 0; k < a.lines[i].points.size(); ++k) {
            EXPECT_EQ(a.lines[i].points[k].x, b.lines[i].points[k].x)
                << name << " line " << i << " point " << k;
            EXPECT_EQ(a.lines[i].points[k].y, b.lines[i].points[k].y)
                << name << " line " << i << " point " << k;
        }
    }
    ASSERT_EQ(a.labels.size(), b.labels.size()) << name;
    for (std::size_t i = 0; i < a.labels.size(); ++i) {
        EXPECT_EQ(a.labels[i].text, b.labels[i].text) << name << " label " << i;
        EXPECT_EQ(a.labels[i].anchor.x, b.labels[i].anchor.x) << name << " label " << i;
        EXPECT_EQ(a.labels[i].anchor.y, b.labels[i].anchor.y) << name << " label " << i;
        EXPECT_EQ(a.labels[i].hAlign, b.labels[i].hAlign) << name << " label " << i;
        EXPECT_EQ(a.labels[i].vAlign, b.labels[i].vAlign) << name << " label " << i;
    }
}

// A round map placed at scale 1 without an offset is the round map: every
// layer comes out as the round map's own, to the bit.
TEST(MapOverlay, RoundMapPlacedAsItIsDrawsTheRoundMapsLayers) {
    const Atlas atlas = SmallAtlas();
    struct Case {
        const char *name;
        RoundView view;
        std::int32_t n;
    };
    const Case cases[] = {
        {"London", {-51.5 * Degree, -0.12 * Degree, 0}, 800},
        {"Sydney turned", {33.87 * Degree, 151.21 * Degree, 0.65}, 301},
        {"near the pole", {-89.9 * Degree, 0, ExactPi}, 2001},
    };
    for (const Case &c : cases) {
        const RoundProjection round(c.view, c.n);
        const PlacedProjection placed(round, 1, {0, 0});
        Overlay expected = BuildRoundOverlay(c.view, c.n, AllLayers(), &atlas);
        AddTargetToRound(c.view, LatLon{-33.9, 151.2}, expected);
        AddTerminatorToRound(c.view, SubsolarPoint{17.5, -179.5}, expected);
        AddSunToRound(c.view, SubsolarPoint{17.5, -179.5}, expected);
        Overlay overlay = BuildMapOverlay(placed, AllLayers(), &atlas);
        AddMomentAndTarget(placed, TopPointOf(c.view.Rotated()), overlay);
        EXPECT_EQ(overlay.width, c.n);
        ExpectSameOverlay(overlay, expected, c.name);
    }
}

// A rectangle placed on a sheet, scaled and moved: its curves are followed
// through Forward, cut at the placed picture's side edges (no piece runs
// across it) and kept inside it; rings, bearings, the target's paths and
// their labels are the rectangle's own, scaled and moved (the long path
// dashed for the placed picture's rows); the sun near a side edge is drawn
// again at the placed picture's other edge.
TEST(MapOverlay, PlacedRectangleDrawsEveryLayerOnItsPlace) {
    const Atlas atlas = SmallAtlas();
    const RotatedView view{-51.5 * Degree, -0.12 * Degree, ExactPi};
    const RotatedProjection rectangle(view, 1000, 500);
    struct Case {
        double scale;
        PixelPosition offset;
    };
    for (const Case &c : {Case{0.5, {30, 40}}, Case{2, {-100, 7}}}) {
        const PlacedProjection placed(rectangle, c.scale, c.offset);
        const double left = c.offset.x, right = c.offset.x + 1000 * c.scale;
        const double top = c.offset.y, bottom = c.offset.y + 500 * c.scale;
        Overlay overlay = BuildMapOverlay(placed, AllLayers(), &atlas);
        AddMomentAndTarget(placed, TopPointOf(view), overlay);
        const Overlay plain = [&] {
            Overlay o = BuildOverlay(view, 1000, 500, AllLayers(), nullptr);
            AddTargetToRotated(view, LatLon{-33.9, 151.2}, o);
            return o;
        }();
        int curves = 0, straight = 0, suns = 0;
        for (const OverlayLine &line : overlay.lines) {
            ASSERT_GE(line.points.size(), 2u);
            const bool curve = line.kind == LineKind::Graticule || line.kind == LineKind::Coast ||
                               line.kind == LineKind::Border || line.kind == LineKind::Terminator;
            if (line.kind == LineKind::Sun) ++suns;
            if (!curve) continue;
            ++curves;
            for (std::size_t k = 0; k < line.points.size(); ++k) {
                const PixelPosition p = line.points[k];
                EXPECT_GE(p.x, left - 0.5) << c.scale;
                EXPECT_LE(p.x, right + 0.5) << c.scale;
                EXPECT_GE(p.y, top - 0.5) << c.scale;
                EXPECT_LE(p.y, bottom + c.scale) << c.scale;  // the antipode's row reaches below
                if (k > 0) {
                    EXPECT_LT(std::fabs(p.x - line.points[k - 1].x), (right - left) / 2) << c.scale;
                }
            }
        }
        EXPECT_GT(curves, 30);
        // The sun at 179.5° W lies near a side edge of a map whose top point
        // is near 0°: once where it is, once beyond the other edge.
        EXPECT_EQ(suns, 2 * 10);  // two rings and eight rays each
        // Rings, bearings and the target's paths and marker: the rectangle's
        // own, placed.
        for (const OverlayLine &line : plain.lines) {
            // The marker keeps its size in pixels; the long path's dashes are
            // as long as the placed picture's rows make them (below).
            if (line.kind == LineKind::Graticule || line.kind == LineKind::TargetMarker ||
                line.kind == LineKind::TargetLong) {
                continue;
            }
            ++straight;
            bool found = false;
            for (const OverlayLine &placedLine : overlay.lines) {
                if (placedLine.kind != line.kind || placedLine.points.size() != line.points.size()) continue;
                bool same = true;
                for (std::size_t k = 0; k < line.points.size(); ++k) {
                    same = same && placedLine.points[k].x == c.offset.x + line.points[k].x * c.scale &&
                           placedLine.points[k].y == c.offset.y + line.points[k].y * c.scale;
                }
                found = found || same;
            }
            EXPECT_TRUE(found) << "line of kind " << int(line.kind) << " at scale " << c.scale;
        }
        EXPECT_GT(straight, 40);
        // The long path's dashes lie on the rectangle's own long path, placed:
        // in the same columns (scaled and moved), inside the placed picture.
        std::vector<double> columns, placedColumns;
        for (const OverlayLine &line : plain.lines) {
            if (line.kind != LineKind::TargetLong) continue;
            for (const PixelPosition &p : line.points) columns.push_back(c.offset.x + p.x * c.scale);
        }
        for (const OverlayLine &line : overlay.lines) {
            if (line.kind != LineKind::TargetLong) continue;
            for (const PixelPosition &p : line.points) {
                placedColumns.push_back(p.x);
                EXPECT_GE(p.y, top) << c.scale;
                EXPECT_LE(p.y, bottom) << c.scale;
            }
        }
        const auto distinct = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end()), v.end());
            return v;
        };
        EXPECT_FALSE(placedColumns.empty()) << c.scale;
        EXPECT_EQ(distinct(placedColumns), distinct(columns)) << c.scale;
        ASSERT_EQ(overlay.labels.size(), plain.labels.size());
        for (std::size_t i = 0; i < plain.labels.size(); ++i) {
            EXPECT_EQ(overlay.labels[i].anchor.x, c.offset.x + plain.labels[i].anchor.x * c.scale);
            EXPECT_EQ(overlay.labels[i].anchor.y, c.offset.y + plain.labels[i].anchor.y * c.scale);
            EXPECT_EQ(overlay.labels[i].text, plain.labels[i].text);
        }
    }
}

// The plain map has no top point: every layer asked for draws what it can
// (graticule, coasts, borders) and no ring, bearing or empty line.
TEST(MapOverlay, PlainMapHasNoRingsOrBearings) {
    const Atlas atlas = SmallAtlas();
    const Overlay overlay = BuildMapOverlay(PlainProjection(500, 250), AllLayers(), &atlas);
    EXPECT_TRUE(overlay.labels.empty());
    int graticule = 0;
    for (const OverlayLine &line : overlay.lines) {
        EXPECT_GE(line.points.size(), 2u);
        EXPECT_TRUE(line.kind == LineKind::Graticule || line.kind == LineKind::Coast ||
                    line.kind == LineKind::Border)
            << int(line.kind);
        graticule += line.kind == LineKind::Graticule;
    }
    EXPECT_GT(graticule, 0);
}

}  // namespace
}  // namespace quillon
