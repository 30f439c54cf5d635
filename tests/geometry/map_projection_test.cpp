#include "geometry/map_projection.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/angles.h"

namespace quillon {
namespace {

// The great-circle angle between two screen points.
double Apart(GeoPoint p, GeoPoint q) {
    const GlobeVector a = UnitVector(-p.dLat * DegreesPerRadian, p.dLon * DegreesPerRadian);
    const GlobeVector b = UnitVector(-q.dLat * DegreesPerRadian, q.dLon * DegreesPerRadian);
    return std::atan2(std::sqrt(Dot(Cross(a, b), Cross(a, b))), Dot(a, b));
}

GeoPoint Screen(double latDeg, double lonDeg) { return {-latDeg * Degree, lonDeg * Degree}; }

struct Shape {
    std::string name;
    std::shared_ptr<MapProjection> map;
};

std::vector<Shape> Shapes() {
    const RotatedView rotated{Screen(51.5, -0.1).dLat, Screen(51.5, -0.1).dLon, 0.7};
    const RoundView round{Screen(-33.9, 151.2).dLat, Screen(-33.9, 151.2).dLon, -1.1};
    static const RoundProjection disc(round, 801);
    return {
        {"rotated", std::make_shared<RotatedProjection>(rotated, 1600, 800)},
        {"round", std::make_shared<RoundProjection>(round, 801)},
        {"plain", std::make_shared<PlainProjection>(1000, 500)},
        {"placed round", std::make_shared<PlacedProjection>(disc, 2.5, PixelPosition{120, -40})},
    };
}

// Every shape takes a globe point to the picture and back to the same point
// (the maps' own inverse, ShownSourcePoint, may take the point's mirror
// image where that lies within CandidateTolerance of it), away from the
// points that a whole row or the rim shows.
TEST(MapProjection, InverseUndoesForwardOnEveryShape) {
    for (const Shape &shape : Shapes()) {
        for (int lat = -80; lat <= 80; lat += 20) {
            for (int lon = -170; lon <= 170; lon += 17) {
                const GeoPoint p = Screen(lat, lon + 0.3);
                const PixelPosition q = shape.map->Forward(p);
                ASSERT_TRUE(shape.map->Visible(q)) << shape.name << " " << lat << " " << lon;
                GeoPoint back{};
                ASSERT_TRUE(shape.map->Inverse(q, back)) << shape.name;
                ASSERT_NE(back.dLon, NoLongitude) << shape.name << " " << lat << " " << lon;
                EXPECT_LE(Apart(p, back), CandidateTolerance) << shape.name << " " << lat << " " << lon;
            }
        }
    }
}

// A pixel's centre of the rotated map gives the very point the renderer
// draws in that pixel.
TEST(MapProjection, RotatedInverseAtAPixelCentreIsThePixelsSourcePoint) {
    const RotatedView view{Screen(40, 20).dLat, Screen(40, 20).dLon, -2.5};
    const RotatedProjection map(view, 997, 431);
    for (std::int32_t y = 0; y < 431; y += 37) {
        for (std::int32_t x = 0; x < 997; x += 41) {
            GeoPoint p{};
            ASSERT_TRUE(map.Inverse({x + 0.5, y + 0.5}, p));
            const GeoPoint expected = view.SourcePoint(x, y, 997, 431);
            EXPECT_EQ(p.dLat, expected.dLat) << x << "," << y;
            EXPECT_EQ(p.dLon, expected.dLon) << x << "," << y;
        }
    }
}

TEST(MapProjection, ShowsTheGlobeInsideThePictureOrTheDiscOnly) {
    const RoundProjection disc(RoundView{}, 100);
    const RotatedProjection rectangle(RotatedView{}, 100, 50);
    const PlacedProjection placed(disc, 2, {10, 20});
    struct Case {
        const MapProjection *map;
        PixelPosition q;
        bool visible;
        MapCut cut;
    };
    const Case cases[] = {
        {&disc, {50, 50}, true, MapCut::Rim},
        {&disc, {50, 0.5}, true, MapCut::Rim},
        {&disc, {3, 3}, false, MapCut::Rim},
        {&rectangle, {3, 3}, true, MapCut::SideEdges},
        {&rectangle, {100, 3}, false, MapCut::SideEdges},
        {&rectangle, {3, -0.1}, false, MapCut::SideEdges},
        {&placed, {110, 120}, true, MapCut::Rim},
        {&placed, {50, 120}, true, MapCut::Rim},
        {&placed, {12, 22}, false, MapCut::Rim},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.map->Visible(c.q), c.visible) << c.q.x << "," << c.q.y;
        GeoPoint p{};
        EXPECT_EQ(c.map->Inverse(c.q, p), c.visible) << c.q.x << "," << c.q.y;
        EXPECT_EQ(c.map->Cut(), c.cut);
    }
    EXPECT_EQ(placed.Width(), 200);
    EXPECT_EQ(placed.Height(), 200);
}

// The rectangle and the disc draw a point where their views place it, the
// rectangle on the pixel centres; a placed map scales and moves that.
TEST(MapProjection, ForwardIsTheViewsPositionOnThePicture) {
    const RotatedView rotated{Screen(10, 30).dLat, Screen(10, 30).dLon, 0.25};
    const RoundView round{Screen(10, 30).dLat, Screen(10, 30).dLon, 0.25};
    const RoundProjection disc(round, 640);
    const PlacedProjection placed(disc, 0.5, {7, 9});
    for (int lon = -180; lon < 180; lon += 45) {
        const GeoPoint p = Screen(-20, lon);
        PixelPosition expected = rotated.Position(p, 1200, 600);
        expected.x += 0.5;
        expected.y += 0.5;
        if (expected.x >= 1200) expected.x -= 1200;
        const PixelPosition at = RotatedProjection(rotated, 1200, 600).Forward(p);
        EXPECT_EQ(at.x, expected.x);
        EXPECT_EQ(at.y, expected.y);
        const PixelPosition d = round.Position(p, 640);
        EXPECT_EQ(disc.Forward(p).x, d.x);
        EXPECT_EQ(placed.Forward(p).x, 7 + d.x * 0.5);
        EXPECT_EQ(placed.Forward(p).y, 9 + d.y * 0.5);
    }
    const PixelPosition london = PlainProjection(360, 180).Forward(Screen(51.5, -0.25));
    EXPECT_DOUBLE_EQ(london.x, 180.25);
    EXPECT_DOUBLE_EQ(london.y, 39);
}

}  // namespace
}  // namespace quillon
