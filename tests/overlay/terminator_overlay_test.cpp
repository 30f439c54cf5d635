// The terminator drawn as a line: on the rotated map, the round map and the
// plain map every point of it lies where the sun stands on the horizon, it
// passes within the tolerance of every such point, and no piece runs across
// the map.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "geometry/sphere.h"
#include "geometry/sun.h"
#include "overlay/target_overlay.h"
#include "overlay/terminator_overlay.h"
#include "places/great_circle.h"

namespace quillon {
namespace {

// A map: its size, where a globe point lies on it (forward) and the globe
// point at a picture position (backward, by the great-circle destination
// formula, independent of the overlay's projection). wraps: the side edges
// are one meridian (the rotated and the plain map).
struct MapUnderTest {
    std::string what;
    std::int32_t width, height;
    bool wraps;
    std::function<void(SubsolarPoint, Overlay &)> add;
    std::function<PixelPosition(LatLon)> forward;
    std::function<LatLon(PixelPosition)> backward;
};

MapUnderTest Rotated(LatLon top, double headingDeg, std::int32_t w, std::int32_t h) {
    const RotatedView view{RaiseTopLatitude(DegToRad(-top.lat)), DegToRad(top.lon), DegToRad(headingDeg)};
    return {"rotated " + std::to_string(w) + "x" + std::to_string(h),
            w,
            h,
            true,
            [view](SubsolarPoint sun, Overlay &o) { AddTerminatorToRotated(view, sun, o); },
            [view, w, h](LatLon p) {
                return PicturePosition(view, {-p.lat * ExactPi / 180, p.lon * ExactPi / 180}, w, h);
            },
            [view, w, h](PixelPosition p) {
                // Pixel centres: column x's direction and row y's distance
                // lie at (x + 1/2, y + 1/2).
                const double alpha = (p.x - 0.5) * 2 * ExactPi / w - ExactPi + view.lonOffset;
                return Destination(TopPointOf(view), -alpha * 180 / ExactPi, (p.y - 0.5) * ExactPi / h);
            }};
}

MapUnderTest Round(LatLon top, double headingDeg, std::int32_t n) {
    const RoundView view{RaiseTopLatitude(DegToRad(-top.lat)), DegToRad(top.lon), DegToRad(headingDeg)};
    return {"round " + std::to_string(n),
            n,
            n,
            false,
            [view](SubsolarPoint sun, Overlay &o) { AddTerminatorToRound(view, sun, o); },
            [view, n](LatLon p) {
                return view.Position({-p.lat * ExactPi / 180, p.lon * ExactPi / 180}, n);
            },
            [view, n](PixelPosition p) {
                const double c = n / 2.0;
                const double psi = std::atan2(p.x - c, c - p.y);  // clockwise from up
                const double delta = std::hypot(p.x - c, p.y - c) / c * ExactPi;
                const double bearing = psi - view.heading;  // -α
                return Destination(TopPointOf(view.Rotated()), bearing * 180 / ExactPi, delta);
            }};
}

MapUnderTest Plain(std::int32_t w, std::int32_t h) {
    return {"plain " + std::to_string(w),
            w,
            h,
            true,
            [](SubsolarPoint sun, Overlay &o) { AddTerminatorToPlain(sun, o); },
            [w, h](LatLon p) { return PlainPosition(p, w, h); },
            [w, h](PixelPosition p) {
                return LatLon{90 - (p.y - 0.5) * 180 / h, (p.x - 0.5) * 360 / w - 180};
            }};
}

// The latitude where the sun stands on the horizon at longitude lon, by
// bisection of the sun's elevation (the sun off the equator: one such
// latitude for every longitude).
double TerminatorLatitude(SubsolarPoint sun, double lon) {
    double lo = -90, hi = 90;
    const double atLo = SinSunElevation(sun, lo, lon);
    for (int i = 0; i < 80; ++i) {
        const double mid = (lo + hi) / 2;
        if ((SinSunElevation(sun, mid, lon) > 0) == (atLo > 0))
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

TEST(Terminator, FollowsTheSunsHorizonOnEveryMap) {
    // Moments: near the June solstice, in March, an arbitrary afternoon.
    const double moments[] = {1782043200, 1774094400 + 86400 * 5, 1797700000};
    const MapUnderTest maps[] = {
        Rotated({51.5, -0.12}, 180, 1600, 800),
        Rotated({-33.9, 151.2}, 37, 500, 250),
        Rotated({90, 0}, 0, 360, 180),
        Round({51.5, -0.12}, 0, 800),
        Round({10, 100}, 180, 301),
        Plain(500, 250),
        Plain(1600, 800),
    };
    for (const double t : moments) {
        const SubsolarPoint sun = SubsolarPointAt(t);
        ASSERT_GT(std::fabs(sun.latDeg), 0.5);
        for (const MapUnderTest &map : maps) {
            SCOPED_TRACE(::testing::Message() << map.what << " at " << t);
            Overlay overlay;
            overlay.width = map.width;
            overlay.height = map.height;
            map.add(sun, overlay);
            ASSERT_FALSE(overlay.lines.empty());
            // A pixel's span on the globe, radians: an error of 0.3 px stays
            // within 0.3 of it.
            const double span = map.wraps ? std::max(ExactPi / map.height, 2 * ExactPi / map.width)
                                          : ExactPi / (map.width / 2.0);
            for (const OverlayLine &line : overlay.lines) {
                ASSERT_EQ(line.kind, LineKind::Terminator);
                ASSERT_GE(line.points.size(), 2u);
                for (std::size_t i = 0; i < line.points.size(); ++i) {
                    const PixelPosition p = line.points[i];
                    ASSERT_TRUE(p.x >= 0 && p.x <= map.width && p.y >= 0 && p.y <= map.height)
                        << p.x << ", " << p.y;
                    const LatLon at = map.backward(p);
                    ASSERT_LT(std::fabs(SinSunElevation(sun, at.lat, at.lon)), 0.3 * span)
                        << "point " << p.x << ", " << p.y;
                    if (i == 0) continue;
                    // No piece across the map: short steps only (a step
                    // may be long where the line runs straight).
                    const PixelPosition a = line.points[i - 1];
                    ASSERT_LT(std::hypot(p.x - a.x, p.y - a.y), map.width / 16.0) << p.x << ", " << p.y;
                }
            }
            // Every point of the true terminator lies within 0.3 px of a piece
            // (0.25 px tolerance, and rounding).
            for (double lon = -180; lon < 180; lon += 0.5) {
                const PixelPosition q = map.forward({TerminatorLatitude(sun, lon), lon});
                double nearest = 1e9;
                for (const OverlayLine &line : overlay.lines) {
                    for (std::size_t i = 1; i < line.points.size(); ++i) {
                        for (const double shift : {0.0, -1.0, 1.0}) {
                            if (shift != 0 && !map.wraps) continue;
                            const PixelPosition qs{q.x + shift * map.width, q.y};
                            nearest =
                                std::min(nearest, SegmentDistance(qs, line.points[i - 1], line.points[i]));
                        }
                    }
                }
                // Where a row is one point (the top point or its antipode on
                // the rotated map, the poles on the plain map) the line may
                // meet the edge anywhere along it.
                if (map.wraps && (q.y < 0.5 || q.y > map.height - 0.5)) continue;
                ASSERT_LT(nearest, 0.3) << "lon " << lon << " at " << q.x << ", " << q.y;
            }
        }
    }
}

// Hand-checked: with the sun over the top point the terminator is the row of
// 90° on the rotated map and the ring of 90° (a quarter of the width from the
// centre) on the round map; with the sun over 0° N 0° E it is the meridians
// 90° E and 90° W on the plain map, at a quarter and three quarters of the
// width, from the top edge to the bottom.
TEST(Terminator, HandCheckedPlaces) {
    const SubsolarPoint overTop{20, 30};
    {
        const RotatedView view{DegToRad(-20), DegToRad(30), 0};
        Overlay overlay;
        overlay.width = 720;
        overlay.height = 360;
        AddTerminatorToRotated(view, overTop, overlay);
        double span = 0;
        for (const OverlayLine &line : overlay.lines) {
            for (const PixelPosition &p : line.points) EXPECT_NEAR(p.y, 180.5, 1e-3);
            span += std::fabs(line.points.back().x - line.points.front().x);
        }
        EXPECT_NEAR(span, 720, 1);  // right across
    }
    {
        const RoundView view{DegToRad(-20), DegToRad(30), 1.0};
        Overlay overlay;
        overlay.width = overlay.height = 401;
        AddTerminatorToRound(view, overTop, overlay);
        ASSERT_FALSE(overlay.lines.empty());
        for (const OverlayLine &line : overlay.lines) {
            for (const PixelPosition &p : line.points) {
                EXPECT_NEAR(std::hypot(p.x - 200.5, p.y - 200.5), 100.25, 1e-3);
            }
        }
    }
    {
        Overlay overlay;
        overlay.width = 500;
        overlay.height = 250;
        AddTerminatorToPlain({0, 0}, overlay);
        double top[2] = {1e9, 1e9}, bottom[2] = {-1e9, -1e9};
        for (const OverlayLine &line : overlay.lines) {
            for (const PixelPosition &p : line.points) {
                const bool east = p.x > 250;
                // The poles are whole rows: there the line may run along
                // the edge from one meridian to the other.
                if (p.y > 1 && p.y < 249) {
                    EXPECT_NEAR(p.x, east ? 375.5 : 125.5, 1e-3) << p.y;
                }
                top[east] = std::min(top[east], p.y);
                bottom[east] = std::max(bottom[east], p.y);
            }
        }
        for (const int side : {0, 1}) {
            EXPECT_LT(top[side], 1);  // the poles' rows
            EXPECT_GT(bottom[side], 249.5);
        }
    }
}

TEST(Terminator, PointsAreAQuarterTurnFromTheSun) {
    for (const SubsolarPoint sun : {SubsolarPoint{0, 0}, SubsolarPoint{23.44, -179.9},
                                    SubsolarPoint{-23.44, 45}, SubsolarPoint{90, 0}}) {
        const std::vector<GlobeVector> points = TerminatorPoints(sun);
        ASSERT_EQ(points.size(), 1441u);
        EXPECT_EQ(points.front().x, points.back().x);
        EXPECT_EQ(points.front().y, points.back().y);
        EXPECT_EQ(points.front().z, points.back().z);
        for (const GlobeVector &p : points) {
            const double lat = std::asin(p.z) * 180 / ExactPi, lon = std::atan2(p.y, p.x) * 180 / ExactPi;
            EXPECT_NEAR(SinSunElevation(sun, lat, lon), 0, 1e-12);
            EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1, 1e-12);
        }
    }
}

}  // namespace
}  // namespace quillon
