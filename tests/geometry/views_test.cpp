// The map views: the plain map's pixels and the rotated map's pixels, both
// ways, on cases whose answers can be seen at a glance.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "geometry/plain_view.h"
#include "geometry/rotated_view.h"
#include "geometry/sphere.h"

namespace quillon {
namespace {

// Clicks on the 500 × 250 plain map: every pixel steps by 0.72°.
TEST(PlainView, PixelsAreLatitudeAndLongitudeOfTheirTopLeftCorner) {
    struct Case {
        double x, y, lat, lon, antipodeLat, antipodeLon;
    };
    const Case cases[] = {
        {250, 125, 0, 0, 0, -180},  // the antipode of column 250 is -180, not 180
        {0, 0, -90, -180, 90, 0},
        {100, 50, -54, -108, 54, 72},
        {499, 10, -82.8, 179.28, 82.8, -0.72},
        {499, 249, 89.28, 179.28, -89.28, -0.72},
        {500, 250, 90, 180, -90, 0},  // the far edges
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "pixel " << c.x << ", " << c.y);
        EXPECT_NEAR(MainPlainView.Latitude(c.y), c.lat, 1e-12);
        EXPECT_NEAR(MainPlainView.Longitude(c.x), c.lon, 1e-12);
        EXPECT_NEAR(MainPlainView.AntipodeLatitude(c.y), c.antipodeLat, 1e-12);
        EXPECT_NEAR(MainPlainView.AntipodeLongitude(c.x), c.antipodeLon, 1e-12);
    }
    // The grouping the windows have always used: (y·180)/H, not y·(180/H).
    EXPECT_EQ(MainPlainView.Latitude(1), 1 * 180.0 / 250 - 90);
    EXPECT_EQ(MainPlainView.AntipodeLongitude(499), (249 * 360) / 500.0 - 180);
    // W/2 + x is rounded with ties to even: 2.5 gives column 2, 3.5 column 4 = 0.
    EXPECT_EQ(PlainView(4, 2).AntipodeLongitude(0.5), 0.0);
    EXPECT_EQ(PlainView(4, 2).AntipodeLongitude(1.5), -180.0);
}

TEST(PlainView, MarkerSitsOnTheTopPoint) {
    const PicturePoint centre = MainPlainView.Marker(0, 0);
    EXPECT_EQ(centre.x, 250.0f);
    EXPECT_EQ(centre.y, 125.0f);
    // -88°, the raised start-up point, is row 2.777… (single precision).
    const PicturePoint raised = MainPlainView.Marker(DegToRad(-88), 0);
    EXPECT_EQ(raised.y, float(250 * DegToRad(-88) / Pi + 125.0));
    EXPECT_NEAR(raised.y, 125 - 125 * 88 / 90.0, 1e-5);
    const PicturePoint west = MainPlainView.Marker(DegToRad(45), -Pi);
    EXPECT_NEAR(west.x, 0.0f, 1e-6);
    EXPECT_EQ(west.y, 187.5f);
}

// The strip positions of the main window, and the rounding examples of the
// scroll.
TEST(PlainView, StripScrollWrapsTheHeadingInWholeDegrees) {
    struct Case {
        double headingDeg;
        std::int32_t scroll;
    };
    const Case cases[] = {
        {0, 0},      {-45, 438},  {-90, 375}, {-180, 250},
        {180, 250},  {-270, 125}, {90, 125},  {9, 12},  // 12.5 to even
        {27, 38},                                       // 37.5 to even
        {359, 499},                                     // 498.6
        {-0.4, 0},                                      // 719.6 rounds to 720
        {-0.6, 499},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MainPlainView.StripScroll(DegToRad(c.headingDeg)), c.scroll)
            << "heading " << c.headingDeg << "°";
    }
    EXPECT_EQ(MainPlainView.StripScroll(Pi), 250) << "the start-up heading";
}

// Thumbnail pixel (x, y) shows cell (round(W·x/500), round(H·y/250)).
TEST(PlainView, ThumbnailPixelsPickTheNearestCell) {
    struct Case {
        std::int32_t gridSize, pixel, cell;
    };
    const Case columns[] = {
        {1000, 7, 14},    {1001, 250, 500},  // 500.5 to even
        {1001, 150, 300},                    // 300.3
        {100, 499, 100},                     // 99.8: the margin column of a small grid
        {250, 499, 250},                     // 249.5 to even: the margin
        {251, 499, 250},                     // 250.498
    };
    for (const Case &c : columns) {
        EXPECT_EQ(MainPlainView.GridColumn(c.gridSize, c.pixel), c.cell)
            << "grid " << c.gridSize << ", column " << c.pixel;
    }
    const Case rows[] = {
        {500, 7, 14},
        {501, 125, 250},  // 250.5 to even
        {124, 249, 124},  // 123.504: the margin row
        {125, 249, 124},  // 124.5 to even
    };
    for (const Case &c : rows) {
        EXPECT_EQ(MainPlainView.GridRow(c.gridSize, c.pixel), c.cell)
            << "grid " << c.gridSize << ", row " << c.pixel;
    }
}

TEST(RotatedView, RaiseKeepsTheTopPointOffTheNorthPole) {
    EXPECT_EQ(TopLatitudeLimit(), DegToRad(-88));
    EXPECT_EQ(RaiseTopLatitude(DegToRad(-90)), DegToRad(-88));
    EXPECT_EQ(RaiseTopLatitude(-HalfPi), DegToRad(-88));
    EXPECT_EQ(RaiseTopLatitude(DegToRad(-88)), DegToRad(-88)) << "the limit itself stays";
    EXPECT_EQ(RaiseTopLatitude(DegToRad(-87.9)), DegToRad(-87.9));
    EXPECT_EQ(RaiseTopLatitude(HalfPi), HalfPi) << "no limit towards the south pole";
    EXPECT_TRUE(std::isnan(RaiseTopLatitude(std::nan(""))));
}

TEST(RotatedView, ColumnsAreDirectionsAndRowsDistances) {
    const RotatedView plain{0, 0, 0};
    EXPECT_EQ(plain.Direction(250, 500), 0.0) << "the middle column looks north";
    EXPECT_EQ(plain.Direction(0, 500), -Pi) << "column 0 looks south";
    EXPECT_EQ(plain.Direction(125, 500), DegToRad(-90));
    EXPECT_DOUBLE_EQ(plain.Direction(499, 500), DegToRad(179.28));
    // With the start-up heading the middle column's Pi wraps once to -Pi; no
    // correction at the lower end.
    const RotatedView turned{0, 0, Pi};
    EXPECT_EQ(turned.Direction(250, 500), -Pi);
    EXPECT_EQ(turned.Direction(0, 500), 0.0);
    EXPECT_EQ(RotatedView({0, 0, -1}).Direction(0, 500), -Pi - 1);

    EXPECT_EQ(plain.Distance(0, 250), 0.0);
    EXPECT_EQ(plain.Distance(125, 250), DegToRad(90));
    EXPECT_EQ(plain.Distance(249, 250), DegToRad(179.28));
    EXPECT_EQ(plain.Distance(800, 800), Pi);

    // Pixel (x, y) shows what FindSourcePoint finds for that row and column.
    const RotatedView view{DegToRad(-51.5), 0.2, 0.7};
    const GeoPoint p = view.SourcePoint(33, 17, 64, 32);
    const GeoPoint q =
        FindSourcePoint(view.topLat, view.topLon, view.Distance(17, 32), view.Direction(33, 64));
    EXPECT_EQ(p.dLat, q.dLat);
    EXPECT_EQ(p.dLon, q.dLon);
}

// Forward: the top point on the equator at longitude 0 and the north pole.
TEST(RotatedView, BearingOfHandCheckablePoints) {
    struct Case {
        const char *what;
        RotatedView view;
        GeoPoint p;
        double delta, alpha;
    };
    const Case cases[] = {
        {"north of (0, 0)", {0, 0, 0}, {-0.1, 0}, 0.1, 0},
        {"west", {0, 0, 0}, {0, -0.1}, 0.1, ExactPi / 2},
        {"east", {0, 0, 0}, {0, 0.1}, 0.1, -ExactPi / 2},
        {"south", {0, 0, 0}, {0.1, 0}, 0.1, ExactPi},
        {"the north pole", {0, 0, 0}, {-ExactPi / 2, 1.3}, ExactPi / 2, 0},
        {"the antipode's neighbour", {0, 0, 0}, {0, ExactPi - 0.25}, ExactPi - 0.25, -ExactPi / 2},
        {"top point itself", {0.3, 2, 0}, {0.3, 2}, 0, 0},
        // From the north pole every point lies south: the direction is the
        // longitude difference less π, the distance the colatitude.
        {"pole, same meridian", {-ExactPi / 2, 0.5, 0}, {0.2, 0.5}, ExactPi / 2 + 0.2, -ExactPi},
        {"pole, 40° east", {-ExactPi / 2, 0.5, 0}, {-1, 0.5 + 0.7}, ExactPi / 2 - 1, 0.7 - ExactPi},
        {"pole, 60° west", {-ExactPi / 2, 0.5, 0}, {0, 0.5 - 1.1}, ExactPi / 2, ExactPi - 1.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Bearing b = c.view.BearingOf(c.p);
        EXPECT_NEAR(b.delta, c.delta, 1e-12);
        // ±π are the same direction.
        EXPECT_NEAR(std::remainder(b.alpha - c.alpha, 2 * ExactPi), 0, 1e-12);
    }
}

// Forward positions on a 360 × 180 picture: one pixel per degree.
TEST(RotatedView, PositionIsTheColumnOfTheDirectionAndTheRowOfTheDistance) {
    const double deg = ExactPi / 180;
    struct Case {
        const char *what;
        RotatedView view;
        GeoPoint p;
        double x, y;
    };
    const Case cases[] = {
        {"north", {0, 0, 0}, {-10 * deg, 0}, 180, 10},
        {"east", {0, 0, 0}, {0, 30 * deg}, 90, 30},
        {"west", {0, 0, 0}, {0, -30 * deg}, 270, 30},
        {"south", {0, 0, 0}, {45 * deg, 0}, 0, 45},
        {"north, turned by 90°", {0, 0, ExactPi / 2}, {-10 * deg, 0}, 90, 10},
        {"east, turned by -90°", {0, 0, -ExactPi / 2}, {0, 30 * deg}, 180, 30},
        {"pole: 40° east", {-ExactPi / 2, 0, 0}, {-50 * deg, 40 * deg}, 40, 40},
        {"pole: 100° west", {-ExactPi / 2, 0, 0}, {10 * deg, -100 * deg}, 260, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PixelPosition at = c.view.Position(c.p, 360, 180);
        // A position at the seam may come out at either end.
        EXPECT_NEAR(std::remainder(at.x - c.x, 360), 0, 1e-9);
        EXPECT_GE(at.x, 0);
        EXPECT_LT(at.x, 360);
        EXPECT_NEAR(at.y, c.y, 1e-9);
    }
}

// Forward undoes inverse: every pixel's source point is seen from the top
// point at that pixel's row and column. The inverse is exact to about 1e-8
// radians where its arc sine is well conditioned (the first views); elsewhere
// it is only as good as its candidate test, whose distance is within 0.001
// radians, and its longitude folds near the poles, so there only the row is
// checked, with that tolerance.
TEST(RotatedView, PositionOfTheSourcePointIsThePixel) {
    struct Case {
        RotatedView view;
        bool wellConditioned;
    };
    const Case cases[] = {
        {{DegToRad(-51.5), DegToRad(-0.1), 0}, true},
        {{DegToRad(-51.5), DegToRad(-0.1), Pi}, true},
        {{0, 0, 0}, true},
        {{DegToRad(30), DegToRad(150), DegToRad(-75)}, true},
        {{DegToRad(-70), -3, -0.4}, false},
        {{RaiseTopLatitude(-HalfPi), 1, 0.3}, false},
        {{DegToRad(88), -2.5, 2}, false},
    };
    constexpr std::int32_t sw = 72, sh = 36;
    for (const Case &c : cases) {
        const RotatedView &view = c.view;
        for (std::int32_t x = 0; x < sw; ++x) {
            for (std::int32_t y = 1; y < sh; ++y) {  // row 0 is the top point: any column
                const GeoPoint p = view.SourcePoint(x, y, sw, sh);
                if (p.dLon == NoLongitude) continue;
                const PixelPosition at = view.Position(p, sw, sh);
                SCOPED_TRACE(::testing::Message() << "top (" << view.topLat << ", " << view.topLon
                                                  << "), pixel " << x << ", " << y);
                ASSERT_NEAR(at.y, y, (CandidateTolerance + 1e-7) * sh / Pi);
                // Near a pole the direction of the source point is ill
                // conditioned in both directions.
                if (!c.wellConditioned || std::fabs(p.dLat) > HalfPi - 0.05) continue;
                ASSERT_NEAR(at.y, y, 1e-5);
                ASSERT_NEAR(std::remainder(at.x - x, sw), 0, 1e-5);
            }
        }
    }
}

TEST(GridCell, NearestCellWithWrapAndPoleRows) {
    struct Case {
        const char *what;
        GeoPoint p;
        std::int32_t ix, iy;
    };
    // 1° cells: column i is longitude i - 180, row j screen latitude j - 90.
    const Case cases[] = {
        {"centre", {0, 0}, 180, 90},
        {"+180°", {0.1, Pi}, 0, 96},
        {"-180°", {0.1, -Pi}, 0, 96},
        {"one turn east", {-0.5, TwoPi + 0.1}, 186, 61},
        {"two turns west", {-0.5, 0.1 - 2 * TwoPi}, 186, 61},
        {"north pole row", {-HalfPi, 1}, 237, 0},
        {"within half a row of the south pole: its own margin row", {DegToRad(89.6), 0}, 180, 180},
        {"the south pole itself", {HalfPi, 0.3}, 197, 180},
        {"half a row above it stays", {DegToRad(89.4), 0}, 180, 179},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t ix = -7, iy = -7;
        ASSERT_TRUE(GridCell(c.p, 360, 180, ix, iy));
        EXPECT_EQ(ix, c.ix);
        EXPECT_EQ(iy, c.iy);
    }
    std::int32_t ix = -7, iy = -7;
    EXPECT_FALSE(GridCell({0.2, NoLongitude}, 360, 180, ix, iy));
    EXPECT_FALSE(GridCell({0.2, -90.5}, 360, 180, ix, iy)) << "below -5000° east of 180° W";
    EXPECT_EQ(ix, -7);
    EXPECT_EQ(iy, -7);
    // The empty grid (W = H = 0) has its one cell at (0, 0).
    ASSERT_TRUE(GridCell({0.7, -2}, 0, 0, ix, iy));
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(iy, 0);
}

}  // namespace
}  // namespace quillon
