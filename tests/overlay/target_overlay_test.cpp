// The target drawn over the maps: on the rotated map each part of a path is
// centred on one pixel column, and that column shows the target; the long
// path is dashed from the top point to the target; the marker is a diamond;
// on the plain map the curves cross the date line and the poles without a
// line across the map.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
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

// The long path's dashes as one polyline's worth of points in order: the
// first dash's first point to the last one's last.
struct Dashes {
    std::vector<const OverlayLine *> lines;
    PixelPosition First() const { return lines.front()->points.front(); }
    PixelPosition Last() const { return lines.back()->points.back(); }
};

// Whether p lies on the segment a-b (within 1e-6 px).
bool OnSegment(PixelPosition p, PixelPosition a, PixelPosition b) { return SegmentDistance(p, a, b) < 1e-6; }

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
        const Dashes longPath{LinesOf(overlay, LineKind::TargetLong)};
        ASSERT_EQ(shortPath.size(), 1u);
        ASSERT_GE(longPath.lines.size(), 2u);
        ASSERT_GE(LinesOf(overlay, LineKind::TargetMarker).size(), 1u);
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
        // The long path, dashed: down the opposite column from the top edge
        // to the bottom edge, then up the target's column from the bottom
        // edge to the target, with a dash at both ends.
        const double opposite = std::fmod(x + c.width / 2.0, c.width);
        EXPECT_EQ(longPath.First().x, opposite);
        EXPECT_EQ(longPath.First().y, 0);
        EXPECT_EQ(longPath.Last().x, x);
        EXPECT_EQ(longPath.Last().y, row);
        double previous = 0;  // along the path: down, then up
        for (const OverlayLine *dash : longPath.lines) {
            for (const PixelPosition &p : dash->points) {
                const bool down = p.x == opposite && p.y >= 0 && p.y <= c.height;
                const bool up = p.x == x && p.y >= row && p.y <= c.height;
                ASSERT_TRUE(down || up) << p.x << ", " << p.y;
                const double along = p.x == opposite && previous <= c.height ? p.y : 2.0 * c.height - p.y;
                EXPECT_GE(along, previous) << p.x << ", " << p.y;
                previous = along;
            }
        }
    }
}

// Painted, the short path is centred on its column: that column in its
// colour from the top edge down to the target, the columns beside it alike
// on either side, and nothing of its colour beyond its width: 2 px on the
// preview, 1.875 px on a 1000 × 500 map, 3 px (the column and its two
// neighbours whole) on a 1600 × 800 one.
TEST(TargetOverlay, PaintedShortPathIsCentredOnItsColumn) {
    for (const RotatedCase &c : {RotatedCases[8], RotatedCases[6], RotatedCases[7]}) {
        SCOPED_TRACE(c.what);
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
        const int k = int(x);
        ASSERT_GE(k, 2);
        ASSERT_LT(k, c.width - 2);
        const QRgb stroke = image.pixel(k, 1);
        EXPECT_NE(stroke, qRgb(0, 0, 0));
        const bool threeWhole = c.height == 800;
        for (int py = 0; py < c.height; ++py) {
            for (int px = 0; px < c.width; ++px) {
                // Round its end the line fades over a row or two.
                const bool inColumns = px == k || (threeWhole && std::abs(px - k) == 1);
                if (inColumns && py < int(row)) {
                    ASSERT_EQ(image.pixel(px, py), stroke) << px << ", " << py;
                } else if (!inColumns || py > int(row) + 1) {
                    ASSERT_NE(image.pixel(px, py), stroke) << px << ", " << py;
                }
            }
            for (int d = 1; d <= 3; ++d) {
                ASSERT_EQ(image.pixel(k - d, py), image.pixel(k + d, py))
                    << "row " << py << ", " << d << " beside";
            }
        }
    }
}

// The marker is a diamond: painted alone, it is lit at its corners, 7 px
// from the target straight up, down, left and right, and on the diagonals
// where its sides pass (5 px along them, 3.5 px across and up), but not at
// 7 px along a diagonal, where a ring of the same size would be. On the
// rotated and the plain map it is drawn again across a side edge where it
// reaches over it.
TEST(TargetOverlay, MarkerIsADiamondDrawnAcrossTheSideEdges) {
    constexpr std::int32_t w = 360, h = 180;
    const struct {
        const char *what;
        LatLon target;
        int markers;  // on the plain map, with the top point (0, 0)
    } cases[] = {
        {"in the middle", {10, 40}, 1},
        {"beside the west edge", {10, -178}, 2},
        {"beside the east edge", {10, 178}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Overlay plain;
        plain.width = w;
        plain.height = h;
        AddTargetToPlain({0, 0}, c.target, plain);
        const auto markers = LinesOf(plain, LineKind::TargetMarker);
        ASSERT_EQ(int(markers.size()), c.markers);
        const PixelPosition at = PlainPosition(c.target, w, h);
        if (c.markers == 2) {
            const double other = markers[1]->points[0].x - markers[0]->points[0].x;
            EXPECT_EQ(std::fabs(other), w);
        }
        // Painted alone, over black: the target's pixel at (kx, ky).
        std::erase_if(plain.lines, [](const OverlayLine &l) { return l.kind != LineKind::TargetMarker; });
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 0));
        PaintOverlay(image, plain);
        const int kx = int(at.x), ky = int(at.y);
        const auto lit = [&](int dx, int dy) {
            const int px = ((kx + dx) % w + w) % w;
            return qRed(image.pixel(px, ky + dy)) > 100;
        };
        for (const auto &[dx, dy] :
             {std::pair{0, -7}, {7, 0}, {0, 7}, {-7, 0}, {3, 3}, {-3, -3}, {3, -3}, {-3, 3}}) {
            EXPECT_TRUE(lit(dx, dy)) << dx << ", " << dy;
        }
        for (const auto &[dx, dy] : {std::pair{5, 5}, {-5, -5}, {5, -5}, {-5, 5}, {0, 0}}) {
            EXPECT_FALSE(lit(dx, dy)) << dx << ", " << dy;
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
        const Dashes longPath{LinesOf(overlay, LineKind::TargetLong)};
        ASSERT_EQ(shortPath.size(), 1u);
        ASSERT_GE(longPath.lines.size(), 1u);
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
        // The long path, dashed: out from the centre to the rim, in from the
        // rim to the target, with a dash at both ends.
        const PixelPosition out = BearingPoint(view, *gc.longBearing, rim, c.n);
        const PixelPosition in = BearingPoint(view, *gc.shortBearing, rim, c.n);
        expectAt(longPath.First(), {rim, rim}, "long path from the centre");
        expectAt(longPath.Last(), at, "long path to the target");
        for (const OverlayLine *dash : longPath.lines) {
            for (const PixelPosition &p : dash->points) {
                EXPECT_TRUE(OnSegment(p, {rim, rim}, out) || OnSegment(p, in, at)) << p.x << ", " << p.y;
            }
        }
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
// short path from the centre to the ring, the long path dashed up to the rim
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
        // The long path's dash at the centre, reaching back from it.
        const QRgb faint = image.pixel(100, int(c - down * 2));
        ASSERT_NE(strong, qRgb(0, 0, 0));
        ASSERT_NE(faint, qRgb(0, 0, 0));
        ASSERT_LT(qRed(faint), qRed(strong));
        // Row by row along the column, clear of the ends and the marker: the
        // short path whole, the long path in dashes with gaps between.
        int dashRows = 0, gapRows = 0;
        for (int y = 2; y < n - 2; ++y) {
            const double along = (y + 0.5 - c) * down;  // towards the target
            if (std::fabs(along) < 3 || std::fabs(along - ring) < 9) continue;
            const QRgb beside = image.pixel(99, y);
            EXPECT_EQ(image.pixel(101, y), beside) << "row " << y;
            if (along > 0 && along < ring) {
                EXPECT_EQ(image.pixel(100, y), strong) << "row " << y;
                continue;
            }
            EXPECT_NE(beside, faint) << "row " << y;
            if (image.pixel(100, y) == faint) {
                ++dashRows;
            } else {
                ++gapRows;
                EXPECT_LT(qRed(image.pixel(100, y)), qRed(faint)) << "row " << y;
            }
        }
        EXPECT_GT(dashRows, gapRows);
        EXPECT_GT(gapRows, 10);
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
