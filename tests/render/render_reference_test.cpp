#include "render/render_map.h"

#include <vector>

#include <gtest/gtest.h>

namespace quillon {
namespace {

// The reference draws for the raised top point, and leaves the caller's
// view alone (it is a value).
TEST(RenderReference, RaisesTheTopPointToTheLimit) {
    WorldGrid grid;
    grid.cells.assign(16, 0);
    std::vector<std::uint32_t> atPole(8 * 4), atLimit(8 * 4);
    RenderMapReference(grid, {DegToRad(-90), 0.5, 0}, PixelTarget{atPole.data(), 8, 4, 8});
    RenderMapReference(grid, {DegToRad(-88), 0.5, 0}, PixelTarget{atLimit.data(), 8, 4, 8});
    EXPECT_EQ(atPole, atLimit);
    EXPECT_EQ(RaiseTopLatitude(DegToRad(-90)), DegToRad(-88));
    for (double keep : {DegToRad(-88), DegToRad(90)}) EXPECT_EQ(RaiseTopLatitude(keep), keep);
}

}  // namespace
}  // namespace quillon
