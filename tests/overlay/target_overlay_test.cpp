// The target drawn over the maps: on the rotated map each part of a path is
// one pixel column, and that column shows the target; on the plain map the
// curves cross the date line and the poles without a line across the map.

#include <cmath>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "geometry/sphere.h"
#include "overlay/round_overlay.h"
#include "overlay/target_overlay.h"
#include "paint/overlay_painter.h"
#include "places/great_circle.h"

namespace quillon {
namespace {

// Plain-map columns compared round the map: x = 0 and x = W are one meridian.
::testing::AssertionResult SameColumn(double a, double b, double width) {
    const double d = std::fmod(std::fabs(a - b), width);
    if (std::fmin(d, width - d) < 1e-6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "x " << a << " is not " << b;
}

std::vector<const OverlayLine *> LinesOf(const Overlay &overlay, LineKind kind) {
    std::vector<const OverlayLine *> out;
    for (const OverlayLine &line : overlay.lines) {
        if (line.kind == kind) out.push_back(&line);
    }
    return out;
}

RotatedView ViewOf(LatLon top, double headingDeg) {
    return {RaiseTopLatitude(DegToRad(-top.lat)), DegToRad(top.lon), DegToRad(headingDeg)};
}

struct RotatedCase {
    const char *what;
    LatLon top, target;
    double heading;
    std::int32_t width, height;
    double column, row;  // where the short path must end, when hand-checkable (else NaN)
};

const RotatedCase RotatedCases[] = {
    // One degree a column and a row: north is column 180, east 90, west 270.
    {"due north", {0, 0}, {45, 0}, 0, 360, 180, 180.5, 45},
    {"due east", {0, 0}, {0, 90}, 0, 360, 180, 90.5, 90},
    {"due west", {0, 0}, {0, -90}, 0, 360, 180, 270.5, 90},
    {"south", {10, 20}, {-30, 20}, 0, 360, 180, 0.5, 40},
    {"north, turned by 90°", {0, 0}, {45, 0}, 90, 360, 180, 90.5, 45},
    {"north, turned by 180°", {0, 0}, {45, 0}, 180, 360, 180, 0.5, 45},
    // Real pairs on the program's map sizes: checked against the render.
    {"London to New Zealand", {51.520833, -0.125}, {-45.07, 169.38}, 180, 1000, 500, NAN, NAN},
    {"New York to London", {40.7, -74}, {51.52, -0.13}, 180, 1600, 800, NAN, NAN},
    {"Sydney to the pole", {-33.87, 151.21}, {89.5, 10}, 37, 500, 250, NAN, NAN},
    {"from the raised pole", {90, 0}, {10, 45}, 180, 500, 250, NAN, NAN},
};

TEST(TargetOverlay, RotatedPathsAreOneColumnEach) {
    for (const RotatedCase &c : RotatedCases) {
        SCOPED_TRACE(c.what);
        const RotatedView view = ViewOf(c.top, c.heading);
        Overlay overlay;
        overlay.width = c.width;
        overlay.height = c.height;
        AddTargetToRotated(view, c.target, overlay);

        const auto shortPath = LinesOf(overlay, LineKind::TargetShort);
        const auto longPath = LinesOf(overlay, LineKind::TargetLong);
        ASSERT_EQ(shortPath.size(), 1u);
        ASSERT_EQ(longPath.size(), 2u);
        ASSERT_EQ(LinesOf(overlay, LineKind::TargetMarker).size(), 1u);
        // The short path: the middle of one pixel column, top edge to target.
        const std::vector<PixelPosition> &s = shortPath[0]->points;
        ASSERT_EQ(s.size(), 2u);
        const double x = s[0].x;
        EXPECT_EQ(s[1].x, x);
        EXPECT_EQ(x - std::floor(x), 0.5);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, c.width);
        EXPECT_EQ(s[0].y, 0);
        const double row = s[1].y;
        if (!std::isnan(c.column)) {
            EXPECT_EQ(x, c.column);
            EXPECT_NEAR(row, c.row + 0.5, 1e-9);  // the centre of the target's row
        }
        // That column, at the target's row, shows the target: the render's
        // own source point lies within a pixel's span of it.
        const auto k = std::int32_t(x);
        const std::int32_t y = std::min(std::int32_t(std::lround(row - 0.5)), c.height - 1);
        const GeoPoint shown = view.SourcePoint(k, y, c.width, c.height);
        const double target[2] = {-c.target.lat * ExactPi / 180, c.target.lon * ExactPi / 180};
        const double apart = AngularDistance(shown.dLat, target[0], shown.dLon, target[1]);
        const double pixel = 2 * ExactPi / c.width;  // a column's step of direction, at most
        EXPECT_LT(apart, 1.5 * pixel) << "column " << k << " row " << y;
        // The long path: the opposite column whole, then the target's column
        // from the bottom edge up to the target.
        const std::vector<PixelPosition> &l0 = longPath[0]->points;
        const std::vector<PixelPosition> &l1 = longPath[1]->points;
        EXPECT_EQ(l0.front().x, l0.back().x);
        EXPECT_EQ(std::fmod(l0.front().x - x + c.width, c.width), c.width / 2.0);
        EXPECT_EQ(l0.front().y, 0);
        EXPECT_EQ(l0.back().y, c.height);
        EXPECT_EQ(l1.front().x, x);
        EXPECT_EQ(l1.back().x, x);
        EXPECT_EQ(l1.front().y, c.height);
        EXPECT_EQ(l1.back().y, row);
    }
}

// Painted, the short path is exactly one column of its own colour.
TEST(TargetOverlay, PaintedShortPathFillsOneColumn) {
    const RotatedCase &c = RotatedCases[6];  // London to New Zealand
    const RotatedView view = ViewOf(c.top, c.heading);
    Overlay overlay;
    overlay.width = c.width;
    overlay.height = c.height;
    AddTargetToRotated(view, c.target, overlay);
    // Only the short path, so that nothing else shares its colour.
    std::erase_if(overlay.lines, [](const OverlayLine &l) { return l.kind != LineKind::TargetShort; });
    QImage image(c.width, c.height, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    PaintOverlay(image, overlay);
    const double x = overlay.lines[0].points[0].x;
    const double row = overlay.lines[0].points[1].y;
    const QRgb stroke = image.pixel(int(x), 1);
    EXPECT_NE(stroke, qRgb(0, 0, 0));
    for (int py = 0; py < c.height; ++py) {
        for (int px = 0; px < c.width; ++px) {
            const bool onPath = px == int(x) && py < int(row);
            if (onPath) {
                ASSERT_EQ(image.pixel(px, py), stroke) << px << ", " << py;
            } else if (px != int(x)) {
                ASSERT_NE(image.pixel(px, py), stroke) << px << ", " << py;
            }
        }
    }
}

RoundView RoundViewOf(LatLon top, double headingDeg) {
    return {RaiseTopLatitude(DegToRad(-top.lat)), DegToRad(top.lon), DegToRad(headingDeg)};
}

// On the disc the short path is the radius from the centre to the target, in
// the compass direction of its bearing (as the bearing lines are drawn) and
// as far out as its distance; the long path runs from the centre out to the
// rim the opposite way, and in from the rim to the target along the radius.
TEST(TargetOverlay, RoundPathsAreRadii) {
    struct Case {
        const char *what;
        LatLon top, target;
        double heading;
        std::int32_t n;
    };
    const Case cases[] = {
        {"London to New Zealand", {51.520833, -0.125}, {-45.07, 169.38}, 0, 1600},
        {"turned by the dial", {51.520833, -0.125}, {-45.07, 169.38}, 180, 800},
        {"New York to London", {40.7, -74}, {51.52, -0.13}, 37, 500},
        {"near the antipode", {10, 20}, {-9.5, -160.5}, -90, 301},
        {"from the raised pole", {90, 0}, {10, 45}, 0, 200},
        {"one pixel", {0, 0}, {0, 90}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RoundView view = RoundViewOf(c.top, c.heading);
        Overlay overlay;
        overlay.width = overlay.height = c.n;
        AddTargetToRound(view, c.target, overlay);
        const auto shortPath = LinesOf(overlay, LineKind::TargetShort);
        const auto longPath = LinesOf(overlay, LineKind::TargetLong);
        ASSERT_EQ(shortPath.size(), 1u);
        ASSERT_EQ(longPath.size(), 2u);
        ASSERT_EQ(LinesOf(overlay, LineKind::TargetMarker).size(), 1u);

        const GreatCircle gc = Solve(TopPointOf(view.Rotated()), c.target);
        ASSERT_TRUE(gc.shortBearing);
        const double rim = c.n / 2.0;
        const double r = DistanceRadius(gc.sigma * EarthRadiusKm, c.n);
        const PixelPosition at = BearingPoint(view, *gc.shortBearing, r, c.n);
        const auto expectAt = [](PixelPosition p, PixelPosition q, const char *which) {
            EXPECT_NEAR(p.x, q.x, 1e-6) << which;
            EXPECT_NEAR(p.y, q.y, 1e-6) << which;
        };
        const std::vector<PixelPosition> &s = shortPath[0]->points;
        ASSERT_EQ(s.size(), 2u);
        expectAt(s[0], {rim, rim}, "short path from the centre");
        expectAt(s[1], at, "short path to the target");
        const std::vector<PixelPosition> &l0 = longPath[0]->points;
        const std::vector<PixelPosition> &l1 = longPath[1]->points;
        ASSERT_EQ(l0.size(), 2u);
        ASSERT_EQ(l1.size(), 2u);
        expectAt(l0[0], {rim, rim}, "long path from the centre");
        expectAt(l0[1], BearingPoint(view, *gc.longBearing, rim, c.n), "out to the rim");
        expectAt(l1[0], BearingPoint(view, *gc.shortBearing, rim, c.n), "in from the rim");
        expectAt(l1[1], at, "long path to the target");
        if (c.n < 100) continue;
        // The disc's pixel under the target shows it.
        RoundPixel pixel{};
        ASSERT_TRUE(RoundView::PixelOf(std::int32_t(at.x), std::int32_t(at.y), c.n, pixel));
        const GeoPoint shown = view.SourcePoint(pixel, c.n);
        const double apart = AngularDistance(shown.dLat, -c.target.lat * ExactPi / 180, shown.dLon,
                                             c.target.lon * ExactPi / 180);
        EXPECT_LT(apart, 1.5 * ExactPi / rim) << "pixel " << int(at.x) << ", " << int(at.y);
    }
}

// Hand-checked: from the north pole the meridian 0° runs straight down the
// disc with the heading 0 (and straight up with the heading 180°), and the
// equator is the ring of 90°, a quarter of the disc's width from the centre.
// On a 201-pixel disc the radius runs down the middle of column 100: the
// short path from the centre to the ring, the fainter long path up to the rim
// and in from the bottom of the rim to the target.
TEST(TargetOverlay, PaintedRoundPathsFromThePole) {
    constexpr std::int32_t n = 201;
    constexpr double c = n / 2.0, ring = n / 4.0;
    for (const double heading : {0.0, 180.0}) {
        SCOPED_TRACE(heading);
        const double down = heading == 0 ? 1 : -1;  // the target's side
        Overlay overlay;
        overlay.width = overlay.height = n;
        // The pole itself, not raised as a render raises it.
        AddTargetToRound(RoundView{-ExactPi / 2, 0, DegToRad(heading)}, {0, 0}, overlay);
        const auto shortPath = LinesOf(overlay, LineKind::TargetShort);
        ASSERT_EQ(shortPath.size(), 1u);
        EXPECT_NEAR(shortPath[0]->points[1].x, c, 1e-9);
        EXPECT_NEAR(shortPath[0]->points[1].y, c + down * ring, 1e-9);

        QImage image(n, n, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 0));
        PaintOverlay(image, overlay);
        const QRgb strong = image.pixel(100, int(c + down * ring / 2));
        const QRgb faint = image.pixel(100, int(c - down * ring / 2));
        ASSERT_NE(strong, qRgb(0, 0, 0));
        ASSERT_NE(faint, qRgb(0, 0, 0));
        ASSERT_LT(qGreen(faint), qGreen(strong));
        // Row by row along the column, clear of the ends and the marker.
        for (int y = 2; y < n - 2; ++y) {
            const double along = (y + 0.5 - c) * down;  // towards the target
            if (std::fabs(along) < 3 || std::fabs(along - ring) < 9) continue;
            const QRgb expected = along > 0 && along < ring ? strong : faint;
            EXPECT_EQ(image.pixel(100, y), expected) << "row " << y;
            for (const int x : {99, 101}) {
                EXPECT_NE(image.pixel(x, y), strong) << x << ", " << y;
                EXPECT_NE(image.pixel(x, y), faint) << x << ", " << y;
            }
        }
    }
}

// At the top point and at its antipode there is no path, only the marker.
TEST(TargetOverlay, NoPathWithoutABearing) {
    for (const LatLon target : {LatLon{20, 30}, LatLon{-20, -150}}) {
        Overlay overlay;
        overlay.width = 500;
        overlay.height = 250;
        AddTargetToRotated(ViewOf({20, 30}, 180), target, overlay);
        ASSERT_EQ(overlay.lines.size(), 1u);
        EXPECT_EQ(overlay.lines[0].kind, LineKind::TargetMarker);
        Overlay round;
        round.width = round.height = 400;
        AddTargetToRound(RoundViewOf({20, 30}, 0), target, round);
        ASSERT_EQ(round.lines.size(), 1u);
        EXPECT_EQ(round.lines[0].kind, LineKind::TargetMarker);
        Overlay plain;
        plain.width = 500;
        plain.height = 250;
        AddTargetToPlain({20, 30}, target, plain);
        ASSERT_EQ(plain.lines.size(), 1u);
        EXPECT_EQ(plain.lines[0].kind, LineKind::TargetMarker);
    }
}

TEST(TargetOverlay, PlainCurvesNeverRunAcrossTheMap) {
    struct Case {
        const char *what;
        LatLon top, target;
        bool crossesDateLine;  // the short path
    };
    const Case cases[] = {
        {"Tokyo to San Francisco", {35.7, 139.7}, {37.6, -122.4}, true},
        {"Auckland to Honolulu", {-36.85, 174.76}, {21.3, -157.86}, true},
        {"over the north pole", {60, 0}, {60, 180}, false},
        {"over the south pole", {-70, -100}, {-70, 80}, false},
        {"London to New York", {51.5, -0.12}, {40.7, -74}, false},
    };
    constexpr std::int32_t W = 500, H = 250;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Overlay overlay;
        overlay.width = W;
        overlay.height = H;
        AddTargetToPlain(c.top, c.target, overlay);
        int edgePairs = 0;
        for (const OverlayLine &line : overlay.lines) {
            if (line.kind == LineKind::TargetMarker) continue;
            ASSERT_GE(line.points.size(), 2u);
            for (std::size_t i = 1; i < line.points.size(); ++i) {
                const PixelPosition a = line.points[i - 1], b = line.points[i];
                // No step longer than a short stretch of the map.
                EXPECT_LT(std::fabs(b.x - a.x), W / 8.0) << i;
                EXPECT_LT(std::fabs(b.y - a.y), H / 8.0) << i;
                // (The south pole lies half a pixel below the last row's centre.)
                EXPECT_TRUE(a.x >= 0 && a.x <= W && a.y >= 0 && a.y <= H + 0.5) << a.x << ", " << a.y;
            }
        }
        // A short path that crosses the date line ends at one edge and goes
        // on at the other, at the same height.
        const auto shortPath = LinesOf(overlay, LineKind::TargetShort);
        for (std::size_t i = 1; i < shortPath.size(); ++i) {
            const PixelPosition end = shortPath[i - 1]->points.back();
            const PixelPosition start = shortPath[i]->points.front();
            if (std::fabs(end.x - start.x) == W) {
                EXPECT_EQ(end.y, start.y);
                ++edgePairs;
            }
        }
        EXPECT_EQ(edgePairs, c.crossesDateLine ? 1 : 0);
        // It starts at the top point and ends at the target.
        ASSERT_FALSE(shortPath.empty());
        const PixelPosition from = PlainPosition(c.top, W, H);
        const PixelPosition to = PlainPosition(c.target, W, H);
        EXPECT_NEAR(shortPath.front()->points.front().x, from.x, 1e-9);
        EXPECT_NEAR(shortPath.front()->points.front().y, from.y, 1e-9);
        EXPECT_TRUE(SameColumn(shortPath.back()->points.back().x, to.x, W));
        EXPECT_NEAR(shortPath.back()->points.back().y, to.y, 1e-6);
        // The long path is there too, and ends at the target as well.
        const auto longPath = LinesOf(overlay, LineKind::TargetLong);
        ASSERT_FALSE(longPath.empty());
        EXPECT_TRUE(SameColumn(longPath.back()->points.back().x, to.x, W));
        EXPECT_NEAR(longPath.back()->points.back().y, to.y, 1e-6);
    }
}

}  // namespace
}  // namespace quillon
