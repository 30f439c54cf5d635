// The fast renderer at its decision boundaries.
//
// RenderMap settles most pixels by cheap arithmetic whose margins are proven
// and leaves the rest to FindSourcePoint. Pixels sampled at random almost
// never come near a boundary, so these tests seek them: for each case one
// input of the render (the top latitude, the top longitude or the heading
// offset) is bisected until one chosen pixel's exact value, as the reference
// computes it, lies on a grid row edge, a grid column edge or the tolerance of
// the first candidate test (or a chosen small distance from it). The render
// around that pixel must then be the reference's, pixel for pixel, on both
// sides of the boundary.
//
// The geometric routines get the same treatment where a boundary of their
// own can be hit exactly: the first candidate test of FindSourcePoint at an
// exact tie, and ArcCos and ArcSin a few units in the last place inside ±1.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "geometry/sphere.h"
#include "render/render_map.h"
#include "render/render_shortcut.h"
#include "render/render_threads.h"
#include "render_test_support.h"

namespace quillon {
namespace {

using test::CodedGrid;
using test::Image;
using test::SameImage;

// A render's top point (screen latitude, longitude) and heading offset,
// radians.
struct View {
    double lat, lon, offset;
};

// The direction and distance of pixel (x, y), as both renderers compute them.
double PixelDirection(std::int32_t x, std::int32_t sw, double offset) {
    double alpha = DegToRad(double(x * 360) / sw - 180) + offset;
    if (alpha >= Pi) alpha -= TwoPi;
    return alpha;
}
double PixelDistance(std::int32_t y, std::int32_t sh) { return DegToRad(double(y * 180) / sh); }

enum class Boundary {
    GridRow,         // the source point's row value on k + 1/2 (ties to even)
    GridColumn,      // its column value on k + 1/2
    FirstCandidate,  // the first candidate test at its tolerance 0.001
};

struct Case {
    const char *what;
    Boundary boundary;
    double View::*sought;  // the input that the search moves
    double gap;            // where the pixel is sought: this far (radians) beyond the boundary
    double width;          // the search looks this far (radians) from the start, forwards
                           // when positive, backwards when negative
    std::int32_t gridW, gridH;
    std::int32_t sw, sh, x, y;  // the target and the pixel
    View start;
};

// The reference's source point for the case's pixel.
GeoPoint SourcePoint(const Case &c, const View &v) {
    return FindSourcePoint(std::max(v.lat, TopLatitudeLimit()), v.lon, PixelDistance(c.y, c.sh),
                           PixelDirection(c.x, c.sw, v.offset));
}

// The source point's grid row and column values before rounding, computed as
// the reference's cell lookup computes them.
double RowValue(const Case &c, GeoPoint p) {
    const double phi = (p.dLat * 90) / HalfPi + 90;
    return (c.gridH * phi) / 180;
}
double ColumnValue(const Case &c, GeoPoint p) {
    double lambda = (p.dLon * 180) / Pi + 180;
    while (lambda < 0) lambda += 360;
    while (lambda >= 360) lambda -= 360;
    return (c.gridW * lambda) / 360;
}

// How far, in radians, the pixel's exact value lies beyond the case's
// boundary. For a row or column: its value from the given edge (between cells
// k and k + 1), positive towards k + 1. For the first
// candidate test: how far inside the tolerance a first candidate that is the
// mirror image of the source point passes (the second candidate being the
// true one); -1 when it fails and the second candidate is taken.
double Beyond(const Case &c, const View &v, double edge) {
    const GeoPoint p = SourcePoint(c, v);
    switch (c.boundary) {
    case Boundary::GridRow: return (RowValue(c, p) - edge) * (Pi / c.gridH);
    case Boundary::GridColumn: return (ColumnValue(c, p) - edge) * (TwoPi / c.gridW);
    case Boundary::FirstCandidate: break;
    }
    const double a = std::max(v.lat, TopLatitudeLimit());
    const double test = std::fabs(AngularDistance(a, p.dLat, v.lon, p.dLon) - PixelDistance(c.y, c.sh));
    return test > CandidateTolerance / 2 ? CandidateTolerance - test : -1;
}

// The two neighbouring values of the sought input between which the pixel
// crosses the sought place, and how far beyond the boundary each puts it.
struct Crossing {
    View before, after;
    double beyondBefore, beyondAfter;
};

std::optional<Crossing> Seek(const Case &c) {
    // A row or column is sought at the first edge that the value meets on
    // the way.
    double edge = 0;
    if (c.boundary != Boundary::FirstCandidate) {
        const auto value = [&](const View &v) {
            const GeoPoint p = SourcePoint(c, v);
            return c.boundary == Boundary::GridRow ? RowValue(c, p) : ColumnValue(c, p);
        };
        View next = c.start;
        next.*c.sought += c.width / 256;
        const double v = value(c.start);
        edge = value(next) >= v ? std::floor(v - 0.5) + 1.5 : std::ceil(v + 0.5) - 1.5;
    }
    const auto side = [&](const View &v) { return Beyond(c, v, edge) - c.gap > 0; };

    // Out from the start in small steps to the first change of side; then
    // bisection down to neighbouring doubles.
    View lo = c.start, hi = c.start;
    const bool startSide = side(c.start);
    bool found = false;
    for (int i = 1; i <= 256 && !found; ++i) {
        hi.*c.sought = c.start.*c.sought + c.width * i / 256;
        found = side(hi) != startSide;
        if (!found) lo = hi;
    }
    if (!found) return std::nullopt;
    for (;;) {
        View mid = lo;
        mid.*c.sought = lo.*c.sought + (hi.*c.sought - lo.*c.sought) / 2;
        if (mid.*c.sought == lo.*c.sought || mid.*c.sought == hi.*c.sought) break;
        (side(mid) == startSide ? lo : hi) = mid;
    }
    if (side(lo) != startSide || side(hi) == startSide) return std::nullopt;
    const bool loFirst = lo.*c.sought < hi.*c.sought;
    Crossing x{loFirst ? lo : hi, loFirst ? hi : lo, 0, 0};
    x.beyondBefore = Beyond(c, x.before, edge);
    x.beyondAfter = Beyond(c, x.after, edge);
    return x;
}

std::string Describe(const Case &c, const View &v) {
    std::ostringstream out;
    out << c.what << ": top point (" << std::hexfloat << v.lat << ", " << v.lon << "), offset " << v.offset
        << std::defaultfloat << ", pixel (" << c.x << ", " << c.y << ") of " << c.sw << "x" << c.sh;
    return out.str();
}

// Renders the case's target with both renderers (RenderMap on one thread, so
// that the chunk holding the pixel is also the one drawn first) and compares;
// the shortcut's own answer for the pixel, if it gives one, must be the
// reference's too.
::testing::AssertionResult MatchesReference(const Case &c, const WorldGrid &grid, const View &v) {
    Image expected(c.sw, c.sh), actual(c.sw, c.sh);
    const RotatedView view{v.lat, v.lon, v.offset};
    RenderMapReference(grid, view, expected.Target());
    RenderMapThreads(grid, view, actual.Target(), {}, 1);
    if (auto same = SameImage(expected, actual); !same) {
        return ::testing::AssertionFailure() << Describe(c, v) << ": " << same.message();
    }
    const auto shortcut = ShortcutPixelOf(grid, {v.lat, v.lon, v.offset}, c.sw, c.sh, c.x, c.y);
    if (shortcut && *shortcut != expected.At(c.x, c.y)) {
        return ::testing::AssertionFailure() << Describe(c, v) << ": the shortcut gives 0x" << std::hex
                                             << *shortcut << ", the reference 0x" << expected.At(c.x, c.y);
    }
    return ::testing::AssertionSuccess();
}

// The starts were picked by hand: ordinary pixels, pixels whose source is
// found by the second candidate, a source near the south pole, top longitudes
// far from 0, and for the candidate test pixels whose first candidate passes
// although it is the mirror image of the true source point (top points near a
// pole). The search does the rest.
const Case Cases[] = {
    // clang-format off
    // what, boundary, sought input, gap, width, grid W x H, target, pixel, start
    {"row edge, 1° rows", Boundary::GridRow, &View::lat, 0, 0.02, 360, 180, 64, 32, 5, 11, {-0.6, 0.3, 0}},
    {"row edge, second candidate", Boundary::GridRow, &View::lat, 0, 0.02, 360, 180, 64, 32, 30, 20, {-0.6, 0.3, 0}},
    {"row edge, 1/6° rows", Boundary::GridRow, &View::lat, 0, 0.005, 2160, 1080, 64, 32, 5, 11, {-0.6, 0.3, 0}},
    {"row edge, odd grid", Boundary::GridRow, &View::lat, 0, 0.02, 1001, 499, 64, 32, 30, 20, {-0.6, 0.3, 0}},
    {"row edge, half a row from the south pole", Boundary::GridRow, &View::lat, 0, 0.02, 360, 180, 90, 180, 1, 6, {1.4574, -2.0, 0}},
    {"row edge, half a row from the north pole", Boundary::GridRow, &View::lat, 0, -0.02, 360, 180, 64, 180, 32, 32, {-1.0, 0.3, 0.01}},

    {"column edge, 1° columns", Boundary::GridColumn, &View::lon, 0, 0.02, 360, 180, 64, 32, 5, 11, {-0.6, 0.3, 0}},
    {"column edge, second candidate", Boundary::GridColumn, &View::lon, 0, 0.02, 360, 180, 64, 32, 30, 20, {-0.6, 0.3, 0}},
    {"column edge, 1/6° columns", Boundary::GridColumn, &View::lon, 0, 0.005, 2160, 1080, 64, 32, 5, 11, {-0.6, 0.3, 0}},
    {"column edge, odd grid", Boundary::GridColumn, &View::lon, 0, 0.02, 1001, 499, 64, 32, 30, 20, {-0.6, 0.3, 0}},
    {"column edge, 180° W and E", Boundary::GridColumn, &View::lon, 0, -0.02, 360, 180, 64, 32, 30, 20, {-0.6, 0.21, 0}},
    {"column edge, top longitude near 60 radians", Boundary::GridColumn, &View::lon, 0, 0.02, 360, 180, 64, 32, 5, 11, {-0.6, 60.0, 0}},
    {"column edge, second candidate, top longitude near -60 radians", Boundary::GridColumn, &View::lon, 0, 0.02, 2160, 1080, 64, 32, 30, 20, {-0.6, -60.0, 0}},

    {"first candidate on its tolerance", Boundary::FirstCandidate, &View::offset, 0, 0.1, 360, 180, 64, 32, 17, 4, {DegToRad(-87.9), 0.3, 0}},
    {"first candidate 1e-9 inside its tolerance", Boundary::FirstCandidate, &View::offset, 1e-9, 0.1, 360, 180, 64, 32, 17, 4, {DegToRad(-87.9), 0.3, 0}},
    {"first candidate on its tolerance, top point near the south pole", Boundary::FirstCandidate, &View::offset, 0, -0.1, 360, 180, 64, 32, 15, 2, {DegToRad(89.5), 0.3, 0}},
    {"first candidate 1e-9 inside, top point near the south pole", Boundary::FirstCandidate, &View::offset, 1e-9, -0.1, 360, 180, 64, 32, 15, 2, {DegToRad(89.5), 0.3, 0}},
    {"first candidate 5e-8 inside, source point 0.003 from the pole", Boundary::FirstCandidate, &View::offset, 5e-8, -0.1, 360, 180, 64, 330, 0, 1, {DegToRad(89.5), 0.3, 0.3}},
    // clang-format on
};

// At each level of the vector pass, which decides the first guesses of most
// pixels.
class RenderMarginsAt : public test::AtVectorLevel {};

TEST_P(RenderMarginsAt, PixelsSoughtOnDecisionBoundariesMatchTheReference) {
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Crossing> found = Seek(c);
        ASSERT_TRUE(found) << Describe(c, c.start) << ": no crossing found near the start";
        // The case is where it says: on the boundary (or the gap from it) to
        // within rounding, on the side that can be measured.
        for (const double beyond : {found->beyondBefore, found->beyondAfter}) {
            if (beyond != -1) {
                EXPECT_NEAR(beyond, c.gap, 1e-12) << Describe(c, found->before);
            }
        }
        const WorldGrid grid = CodedGrid(c.gridW, c.gridH);
        EXPECT_TRUE(MatchesReference(c, grid, found->before));
        EXPECT_TRUE(MatchesReference(c, grid, found->after));
    }
}

// So close to a boundary, the answer hangs on the last bits of the
// reference's own arithmetic (for the candidate test, ArcCos near its ends is
// off by up to 1e-9 by itself; near a pole, where sin X is small, the cheap
// stand-in for the test is proven only to some 1e-7): the shortcut cannot
// know it and must leave the pixel to FindSourcePoint. Its margins are
// layered, so that weakening one of them alone changes no pixel; this is
// where such a weakening shows. Away from the boundary, at the start of the
// search, the same pixel is the shortcut's, so each case shows that a margin,
// not some other precondition, is what holds it back. The first candidate's
// boundary is the exception: only a mirror image of the true point comes near
// it (the true point's distance is δ within 1e-7), and where the mirror
// passes, the true point passes as well, so the pixel is left to the exact
// path, which looks for the true point, at the start too.
TEST_P(RenderMarginsAt, ShortcutLeavesPixelsOnBoundariesToTheExactPath) {
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Crossing> found = Seek(c);
        ASSERT_TRUE(found) << Describe(c, c.start) << ": no crossing found near the start";
        const WorldGrid grid = CodedGrid(c.gridW, c.gridH);
        const auto shortcut = [&](const View &v) {
            return ShortcutPixelOf(grid, {v.lat, v.lon, v.offset}, c.sw, c.sh, c.x, c.y);
        };
        EXPECT_EQ(shortcut(c.start).has_value(), c.boundary != Boundary::FirstCandidate)
            << Describe(c, c.start);
        EXPECT_FALSE(shortcut(found->before)) << Describe(c, found->before);
        EXPECT_FALSE(shortcut(found->after)) << Describe(c, found->after);
    }
}

// The thresholds of the shortcut's comparisons are made from libm's cosines
// and sines, which may round either way; moved outwards, they must lie on the
// safe side of the exact value in every case. Checked against long double
// values over a sweep of angles, about half of which libm rounds up.
TEST(RenderMargins, ThresholdsLieOnTheSafeSideOfTheExactValue) {
    if (std::numeric_limits<long double>::digits < 64) {
        GTEST_SKIP() << "needs a long double with at least 64 bits of mantissa";
    }
    int roundedUp = 0, roundedDown = 0, unsafe = 0;
    std::ostringstream first;
    for (int i = 0; i <= 5000; ++i) {
        const double t = -1.6 + i * 0x1.0624dd2f1a9fcp-10;  // -1.6 … 3.4, steps of ~0.001
        const std::pair<double, long double> values[] = {{std::cos(t), std::cos((long double)t)},
                                                         {std::sin(t), std::sin((long double)t)}};
        for (const auto &[value, exact] : values) {
            (value > exact ? roundedUp : roundedDown) += 1;
            if (SurelyBelow(value) <= exact && SurelyAbove(value) >= exact) continue;
            if (unsafe++ == 0) {
                first << std::hexfloat << "t = " << t << ": libm gives " << value << ", the exact value is "
                      << exact;
            }
        }
    }
    EXPECT_EQ(unsafe, 0) << first.str();
    EXPECT_GT(roundedUp, 1000);
    EXPECT_GT(roundedDown, 1000);
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderMarginsAt, test::VectorLevels, test::VectorLevelName);

}  // namespace
}  // namespace quillon
