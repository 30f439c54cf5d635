#pragma once

// Qt images as the core's pixel targets. A map is drawn into a
// QImage::Format_RGBX8888 image: on a little-endian machine its bytes R, G, B,
// X are exactly the target's 0xFFBBGGRR pixels (see mapdata/pixel_target.h).

#include <QImage>

#include "mapdata/pixel_target.h"

namespace quillon {

// The pixel format of every picture a map is drawn into.
inline constexpr QImage::Format MapImageFormat = QImage::Format_RGBX8888;

// A width × height image in MapImageFormat, contents undefined; a null image
// when it cannot be allocated.
QImage NewMapImage(int width, int height);

// image, which must be in MapImageFormat, as a pixel target: its pixels,
// size and stride. Detaches image from any shared copy first. A null image
// gives an empty target (no pixels, 0 × 0).
PixelTarget ImageTarget(QImage &image);

}  // namespace quillon
