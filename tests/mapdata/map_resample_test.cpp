// The resampling between an image's pixel centres and a grid's cell points:
// the filter's taps and weights, hand-checkable, and that a picture read row
// by row comes out as the same filter applied whole.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mapdata/map_resample.h"

namespace quillon {
namespace {

using Taps = std::vector<std::pair<std::int32_t, float>>;

Taps TapsOf(const AxisFilter &filter, std::int32_t i) {
    Taps taps;
    for (std::size_t t = filter.Begin(i); t < filter.End(i); ++t) {
        taps.emplace_back(filter.Index(t), filter.Weight(t));
    }
    return taps;
}

// Destination sample i at u = (i + dOffset)·n/N - sOffset in source index
// space, a tent one source sample wide each side, or n/N when N < n.
TEST(AxisFilter, TentAroundTheSamplesPointWrappedOrClamped) {
    struct Case {
        const char *what;
        std::int32_t n;
        double sourceOffset;
        std::int32_t N;
        double destOffset;
        bool wrap;
        std::int32_t i;
        Taps taps;
    };
    const Case cases[] = {
        // Image to grid at the same size: the corner between two pixels.
        {"import, same size", 8, 0.5, 8, 0.0, true, 3, {{2, 0.5f}, {3, 0.5f}}},
        {"import, west edge wraps", 8, 0.5, 8, 0.0, true, 0, {{7, 0.5f}, {0, 0.5f}}},
        {"import, north pole clamps", 8, 0.5, 8, 0.0, false, 0, {{0, 0.5f}, {0, 0.5f}}},
        // Three cells a pixel: u = 7/3 - 1/2 = 11/6.
        {"import, enlarged", 4, 0.5, 12, 0.0, true, 7, {{1, float(1.0 / 6)}, {2, float(5.0 / 6)}}},
        // Half as many cells: u = 2·2 - 1/2 = 3.5, a tent two pixels wide.
        {"import, halved", 16, 0.5, 8, 0.0, true, 2, {{2, 0.125f}, {3, 0.375f}, {4, 0.375f}, {5, 0.125f}}},
        // Grid to image: the pixel's centre, between cells k and k + 1.
        {"export", 8, 0.0, 8, 0.5, true, 7, {{7, 0.5f}, {0, 0.5f}}},
        {"export, south edge clamps", 8, 0.0, 8, 0.5, false, 7, {{7, 0.5f}, {7, 0.5f}}},
        // A point on a sample takes it alone.
        {"on a sample", 4, 0.0, 8, 0.0, true, 6, {{3, 1.0f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AxisFilter filter(c.n, c.sourceOffset, c.N, c.destOffset, c.wrap);
        ASSERT_EQ(filter.Count(), c.N);
        EXPECT_EQ(TapsOf(filter, c.i), c.taps);
    }
}

// A picture of w × h made into gw × gh row by row: each row of the source
// read once, in order, and every destination row made from the few rows
// around it, exactly as the two filters applied to the whole picture.
TEST(RowResampler, RowByRowIsTheFilterAppliedWhole) {
    const std::int32_t w = 12, h = 6;
    std::vector<ColorRef> picture(std::size_t(w) * h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            picture[std::size_t(y * w + x)] =
                ColorRef(20 * x) | ColorRef(40 * y) << 8 | ColorRef(x * y) << 16;
    for (const auto &[gw, gh] : {std::pair{12, 6}, std::pair{36, 18}, std::pair{5, 2}}) {
        SCOPED_TRACE(std::to_string(gw) + " x " + std::to_string(gh));
        const SampleGrid source{w, h, PixelCentreOffset}, dest{gw, gh, GridPointOffset};
        std::int32_t read = 0;
        std::vector<ColorRef> made;
        ASSERT_TRUE(ResampleRows(
            source, dest,
            [&](ColorRef *row) {
                std::copy_n(&picture[std::size_t(read++) * w], w, row);
                return true;
            },
            [&](std::int32_t y, const ColorRef *row) {
                EXPECT_EQ(y, std::int32_t(made.size()) / gw);
                made.insert(made.end(), row, row + gw);
                return true;
            }));
        EXPECT_EQ(read, h);
        // The same filters applied by hand, across then down.
        const AxisFilter across(w, PixelCentreOffset, gw, GridPointOffset, true);
        const AxisFilter down(h, PixelCentreOffset, gh, GridPointOffset, false);
        for (std::int32_t y = 0; y < gh; ++y) {
            for (std::int32_t x = 0; x < gw; ++x) {
                ColorRef expected = 0;
                for (int shift : {0, 8, 16}) {
                    float v = 0.0f;
                    for (std::size_t ty = down.Begin(y); ty < down.End(y); ++ty) {
                        float line = 0.0f;
                        for (std::size_t tx = across.Begin(x); tx < across.End(x); ++tx) {
                            const ColorRef c = picture[std::size_t(down.Index(ty) * w + across.Index(tx))];
                            line += across.Weight(tx) * float(c >> shift & 0xFF);
                        }
                        v += down.Weight(ty) * line;
                    }
                    expected |= ColorRef(std::nearbyint(v)) << shift;
                }
                EXPECT_EQ(made[std::size_t(y * gw + x)], expected) << "cell " << x << ", " << y;
            }
        }
    }
}

// A source that fails stops the resampling with false.
TEST(RowResampler, AFailedReadStopsIt) {
    std::int32_t calls = 0;
    const bool done = ResampleRows(
        SampleGrid{4, 4, PixelCentreOffset}, SampleGrid{4, 4, GridPointOffset},
        [&](ColorRef *) { return ++calls < 3; }, [](std::int32_t, const ColorRef *) { return true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace quillon
