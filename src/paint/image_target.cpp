/*
 * Allocates map images and exposes a QImage's own memory as 32-bit pixels, so the image must
 * outlive any target made from it.
 */
#include "paint/image_target.h"

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "RGBX8888 bytes are 0xFFBBGGRR pixels only on a little-endian machine");

namespace quillon {

QImage NewMapImage(int width, int height) { return QImage(width, height, MapImageFormat); }

PixelTarget ImageTarget(QImage &image) {
    if (image.isNull()) return {};
    PixelTarget target;
    target.pixels = reinterpret_cast<std::uint32_t *>(image.bits());  // detaches
    target.width = image.width();
    target.height = image.height();
    // The stride counts pixels, not bytes: a line of 400 bytes gives 100.
    target.stride = image.bytesPerLine() / 4;
    return target;
}

}  // namespace quillon
