#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon {

// A colour laid out 0x00BBGGRR, red in the low byte: the grid's cells and
// every colour of the windows.
using ColorRef = std::uint32_t;

// A rectangle of 32-bit pixels that a map is drawn into. Pixels hold the
// grid's colours with the top byte set to 0xFF, 0xFFBBGGRR, which is
// QImage::Format_RGBX8888 on a little-endian machine; a cell's own top byte
// is not drawn.
struct PixelTarget {
    std::uint32_t *pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t stride = 0;  // pixels from one row to the next

    std::uint32_t &At(std::int32_t x, std::int32_t y) const noexcept { return pixels[y * stride + x]; }
};

// The pixel value that shows a grid cell.
inline constexpr std::uint32_t PixelOf(std::uint32_t cell) noexcept { return cell | 0xFF000000u; }

}  // namespace quillon
