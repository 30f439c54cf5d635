#pragma once

// Grids and targets for the renderer tests.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_map.h"
#include "render/render_shortcut.h"
#include "testing/test_hooks.h"

namespace quillon::test {

// A cell that names its own place: (x + 3) in bits 12…23, (y + 3) in bits
// 0…11, never 0 and never touching the top byte that drawing replaces, so a
// wrong lookup (including one into the margin) shows in the pixel.
inline std::uint32_t CodedCell(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uint32_t>(x + 3) << 12) | static_cast<std::uint32_t>(y + 3);
}

// The pixel that shows cell (x, y) of a CodedGrid.
inline std::uint32_t CodedPixel(std::int32_t x, std::int32_t y) { return PixelOf(CodedCell(x, y)); }

// A W × H grid (W, H < 4090) whose every cell, margin included, is CodedCell.
inline WorldGrid CodedGrid(std::int32_t w, std::int32_t h) {
    WorldGrid grid;
    grid.lMapWidth = w;
    grid.lMapHeight = h;
    grid.cells.resize(static_cast<std::size_t>(w + 4) * static_cast<std::size_t>(h + 4));
    for (std::int32_t y = -2; y < h + 2; ++y) {
        for (std::int32_t x = -2; x < w + 2; ++x) grid.cells[grid.Index(x, y)] = CodedCell(x, y);
    }
    return grid;
}

// The grid of a missing data file: no map cells, 4 × 4 zero margin cells.
inline WorldGrid EmptyGrid() {
    WorldGrid grid;
    grid.cells.assign(16, 0);
    return grid;
}

// A value no render writes (drawn pixels have the top byte 0xFF).
inline constexpr std::uint32_t Untouched = 0x00ABCDEFu;

// A target with a few spare pixels at the end of every row, all Untouched.
struct Image {
    struct Size {
        std::int32_t width, height;
    };

    std::int32_t width = 0, height = 0, stride = 0;
    std::vector<std::uint32_t> pixels;

    Image(std::int32_t w, std::int32_t h, std::int32_t padding = 3)
        : width(w),
          height(h),
          stride(w + padding),
          pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h > 0 ? h : 0), Untouched) {}

    PixelTarget Target() { return PixelTarget{pixels.data(), width, height, stride}; }
    std::uint32_t At(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * stride + x];
    }
};

// Equal pixels, padding included; otherwise the first difference.
inline ::testing::AssertionResult SameImage(const Image &expected, const Image &actual) {
    if (expected.pixels == actual.pixels) return ::testing::AssertionSuccess();
    for (std::int32_t y = 0; y < expected.height; ++y) {
        for (std::int32_t x = 0; x < expected.stride; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * expected.stride + x;
            if (expected.pixels[i] != actual.pixels[i]) {
                std::ostringstream out;
                out << "pixel (" << x << ", " << y << ") is 0x" << std::hex << actual.pixels[i]
                    << ", expected 0x" << expected.pixels[i];
                return ::testing::AssertionFailure() << out.str();
            }
        }
    }
    return ::testing::AssertionFailure() << "images differ in size";
}

// A fixture run once for each level of the shortcut's vector pass
// (portable, AVX2, AVX-512): RenderMap and RenderRound set up in its tests use
// that level; a level that this processor lacks is skipped.
class AtVectorLevel : public ::testing::TestWithParam<VectorLevel> {
protected:
    void SetUp() override {
        if (GetParam() > SupportedVectorLevel()) GTEST_SKIP() << "not supported here";
        ASSERT_EQ(UseVectorLevel(GetParam()), GetParam());
    }
    void TearDown() override { UseVectorLevel(SupportedVectorLevel()); }
};

inline const auto VectorLevels =
    ::testing::Values(VectorLevel::Portable, VectorLevel::Avx2, VectorLevel::Avx512);

inline std::string LevelName(VectorLevel level) {
    switch (level) {
    case VectorLevel::Portable: return "Portable";
    case VectorLevel::Avx2: return "Avx2";
    case VectorLevel::Avx512: return "Avx512";
    }
    return "Unknown";
}

inline std::string VectorLevelName(const ::testing::TestParamInfo<VectorLevel> &info) {
    return LevelName(info.param);
}

}  // namespace quillon::test

namespace quillon {

// How GoogleTest names a level in test lists and messages.
inline void PrintTo(VectorLevel level, std::ostream *out) { *out << test::LevelName(level); }

}  // namespace quillon
