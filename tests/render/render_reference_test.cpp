#include "render/render_map.h"

#include <vector>

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(RenderReference, RaisesTheTopPointToTheLimit) {
    WorldGrid grid;
    grid.cells.assign(16, 0);
    std::vector<std::uint32_t> px(8 * 4);
    double lat = DegToRad(-90);
    RenderMapReference(grid, lat, 0, 0, PixelTarget{px.data(), 8, 4, 8});
    EXPECT_EQ(lat, DegToRad(-88));
    for (double keep : {DegToRad(-88), DegToRad(90)}) {
        lat = keep;
        RenderMapReference(grid, lat, 0, 0, PixelTarget{px.data(), 8, 4, 8});
        EXPECT_EQ(lat, keep);
    }
}

}  // namespace
}  // namespace quillon
