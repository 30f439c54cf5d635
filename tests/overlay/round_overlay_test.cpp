// The overlay of the round map: rings are circles of the right radius drawn
// within the tolerance, bearing lines radii turned with the heading, labels
// around the rim, and curves on the sphere never cut across the disc.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "geometry/round_view.h"
#include "overlay/round_overlay.h"

namespace quillon {
namespace {

std::vector<const OverlayLine *> LinesOf(const Overlay &overlay, LineKind kind) {
    std::vector<const OverlayLine *> lines;
    for (const OverlayLine &line : overlay.lines) {
        if (line.kind == kind) lines.push_back(&line);
    }
    return lines;
}

double RadiusOf(PixelPosition p, double c) { return std::hypot(p.x - c, p.y - c); }

// 1000 km rings on a 1600-pixel disc lie 39.97 px apart: rings 1 … 19, the
// 20th (799.4 px) too near the rim (800). Each is closed, its corners on the
// circle and its chords within 0.25 px of it.
TEST(RoundOverlay, RingsAreCirclesAtTheirDistance) {
    OverlayOptions options;
    options.rings = true;
    constexpr std::int32_t n = 1600;
    constexpr double c = n / 2.0;
    const Overlay overlay = BuildRoundOverlay(RoundView{0.3, 1.0, 2.0}, n, options, nullptr);
    EXPECT_EQ(overlay.width, n);
    const auto rings = LinesOf(overlay, LineKind::Ring);
    ASSERT_EQ(rings.size(), 19u);
    EXPECT_NEAR(DistanceRadius(1000, n), 1000 / 6371.0088 * 800 / ExactPi, 1e-12);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const double r = DistanceRadius(1000.0 * double(i + 1), n);
        const std::vector<PixelPosition> &points = rings[i]->points;
        ASSERT_GE(points.size(), 17u);
        EXPECT_EQ(points.front().x, points.back().x);
        EXPECT_EQ(points.front().y, points.back().y);
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            EXPECT_NEAR(RadiusOf(points[k], c), r, 1e-9);
            const PixelPosition mid{(points[k].x + points[k + 1].x) / 2, (points[k].y + points[k + 1].y) / 2};
            EXPECT_LE(r - RadiusOf(mid, c), 0.25);
        }
    }
    // The rim (the antipode) and the top point's mark.
    const auto rim = LinesOf(overlay, LineKind::Antipode);
    ASSERT_EQ(rim.size(), 1u);
    EXPECT_NEAR(RadiusOf(rim[0]->points[0], c), c - 0.5, 1e-9);
    ASSERT_EQ(LinesOf(overlay, LineKind::TopEdge).size(), 1u);
    // Two labels a ring, "1,000 km" first.
    ASSERT_EQ(overlay.labels.size(), 38u);
    EXPECT_EQ(overlay.labels[0].text, "1,000 km");
    EXPECT_EQ(overlay.labels[0].anchor.y, c - DistanceRadius(1000, n) - 1);
}

// Bearing lines run from 6 px off the centre to the rim; heading 0 puts north
// straight up and east to the right, a heading turns them counter-clockwise
// (heading 90°: west up, north to the right).
TEST(RoundOverlay, BearingsAreRadiiTurnedByTheHeading) {
    OverlayOptions options;
    options.bearings = true;
    constexpr std::int32_t n = 200;
    struct Case {
        double headingDeg;
        int bearing;
        double outerX, outerY;  // where the line meets the rim
        const char *label;
    };
    const Case cases[] = {
        {0, 0, 100, 0, "N"},    {0, 90, 200, 100, "E"}, {0, 180, 100, 200, "S"}, {0, 270, 0, 100, "W"},
        {90, 270, 100, 0, "W"}, {90, 0, 200, 100, "N"}, {-90, 90, 100, 0, "E"},  {180, 180, 100, 0, "S"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "heading " << c.headingDeg << ", bearing " << c.bearing);
        const RoundView view{0, 0, c.headingDeg * ExactPi / 180};
        const Overlay overlay = BuildRoundOverlay(view, n, options, nullptr);
        ASSERT_EQ(LinesOf(overlay, LineKind::BearingMajor).size(), 12u);
        ASSERT_EQ(LinesOf(overlay, LineKind::Bearing).size(), 24u);
        const OverlayLine &line = overlay.lines[static_cast<std::size_t>(c.bearing / 10)];
        ASSERT_EQ(line.points.size(), 2u);
        EXPECT_NEAR(RadiusOf(line.points[0], 100), 6, 1e-9);
        EXPECT_NEAR(line.points[1].x, c.outerX, 1e-9);
        EXPECT_NEAR(line.points[1].y, c.outerY, 1e-9);
        // A label every 10°, those between the 30° ones placed after the
        // rings' labels (of less than no importance, label_placer.h).
        ASSERT_EQ(overlay.labels.size(), 36u);
        const OverlayLabel &label = overlay.labels[static_cast<std::size_t>(c.bearing / 10)];
        EXPECT_EQ(label.text, c.label);
        EXPECT_NEAR(RadiusOf(label.anchor, 100), 88, 1e-9);  // inside the rim
        EXPECT_EQ(overlay.labels[static_cast<std::size_t>(c.bearing / 10 + 1)].importance, -1);
        EXPECT_EQ(label.importance, 0);
    }
}

// Meridians and parallels stay on the disc, no piece jumps across it (they are
// cut where they pass through the antipode), and the meridian of a top point
// on the equator runs straight up and down through the centre.
TEST(RoundOverlay, GraticuleFollowsTheSphereAndIsCutAtTheAntipode) {
    OverlayOptions options;
    options.graticule = true;
    constexpr std::int32_t n = 400;
    for (const RoundView view :
         {RoundView{0, 0, 0}, RoundView{DegToRad(-51.5), 0.1, 0.7}, RoundView{DegToRad(80), 2.0, -1.0}}) {
        const Overlay overlay = BuildRoundOverlay(view, n, options, nullptr);
        const auto lines = LinesOf(overlay, LineKind::Graticule);
        ASSERT_FALSE(lines.empty());
        for (const OverlayLine *line : lines) {
            for (std::size_t k = 0; k < line->points.size(); ++k) {
                EXPECT_LE(RadiusOf(line->points[k], 200), 200 + 1e-6);
                if (k == 0) continue;
                const PixelPosition a = line->points[k - 1], b = line->points[k];
                ASSERT_LT(std::hypot(b.x - a.x, b.y - a.y), 3.0) << a.x << ", " << a.y;
            }
        }
    }
    // Top point (0°, 0°): the meridian 0° is the vertical through the centre,
    // the equator the horizontal.
    const Overlay overlay = BuildRoundOverlay(RoundView{0, 0, 0}, n, options, nullptr);
    int vertical = 0, horizontal = 0;
    for (const OverlayLine *line : LinesOf(overlay, LineKind::Graticule)) {
        bool allX = true, allY = true;
        for (const PixelPosition &p : line->points) {
            allX = allX && std::fabs(p.x - 200) < 1e-6;
            allY = allY && std::fabs(p.y - 200) < 1e-6;
        }
        vertical += allX;
        horizontal += allY;
    }
    EXPECT_GE(vertical, 1);
    EXPECT_GE(horizontal, 1);
}

TEST(RoundOverlay, NothingAskedNothingDrawn) {
    const Overlay overlay = BuildRoundOverlay(RoundView{}, 100, OverlayOptions{}, nullptr);
    EXPECT_TRUE(overlay.Empty());
    OverlayOptions coast;
    coast.coast = coast.borders = true;
    EXPECT_TRUE(BuildRoundOverlay(RoundView{}, 100, coast, nullptr).Empty());  // no atlas
}

}  // namespace
}  // namespace quillon
