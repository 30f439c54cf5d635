#pragma once

// Writing a picture that is never whole in memory: the caller fills one band
// of rows at a time, and each band goes to the file before the next is made.
// Peak memory is one band plus a few small buffers, whatever the size.
//
// The files are byte for byte those that SaveImage writes for the whole
// image, with the default resolution of a new QImage: a 24-bit bottom-up BMP
// as Qt's writer makes it, and an 8-bit RGB PNG through PngWriter
// (png_writer.h), whose bytes do not depend on the bands.
// They are written as SaveWritten writes: through a temporary file that takes
// the final name only when complete, never over anything but a regular file.

#include <cstdint>
#include <functional>
#include <string>

#include <QByteArray>
#include <QImage>

#include "files/save_file.h"

namespace quillon::files {

// The pixel format of the bands: 0xFFBBGGRR pixels on a little-endian
// machine, the format maps are drawn in.
inline constexpr QImage::Format BandFormat = QImage::Format_RGBX8888;

// Fills band with the picture's rows firstRow … firstRow + band.height() - 1
// (band is width pixels wide, in BandFormat, contents undefined on entry).
// Called for the bands in order from the top; a band may be painted on
// freely, but not resized or replaced. An exception thrown here ends the
// save (the temporary file is removed) and leaves SaveImageInBands.
using BandFiller = std::function<void(QImage &band, std::int32_t firstRow)>;

// Why a width × height picture cannot be written in format ("bmp" or "png"),
// or "" when it can. A BMP holds its file length in 32 bits, so the file must
// stay below 4 GiB (54 bytes of header and rows padded to 4 bytes, 3 bytes a
// pixel: a square of up to 37837 pixels a side); its sides are signed 32-bit
// values. A PNG's sides are at most 2^31 - 1. Sizes below 1 are refused.
SaveError BandImageProblem(const QByteArray &format, std::int32_t width, std::int32_t height);

// Writes the width × height picture that fill draws to path in format ("bmp"
// or "png"), bandRows rows at a time (the last band may be shorter). Fails
// (nothing written) when BandImageProblem does, or the band cannot be
// allocated. With alpha, the top byte of each pixel is its opacity (not
// premultiplied): a PNG is written as RGBA, the bytes SaveImage writes for
// the whole picture in QImage::Format_RGBA8888; a BMP, which has none, drops
// it as always.
SaveError SaveImageInBands(const std::string &path, const QByteArray &format, std::int32_t width,
                           std::int32_t height, std::int32_t bandRows, const BandFiller &fill,
                           bool alpha = false);

}  // namespace quillon::files
