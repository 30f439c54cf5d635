#pragma once

// The one PNG writer: every PNG Quillon writes, whole pictures and pictures
// made band by band, goes through it.
//
// The rows are cut into pieces of about 1 MiB of pixel data, whatever the
// bands the caller hands in. Each row takes the filter (none, sub, up,
// average, Paeth) whose output has the smallest sum of absolute values, as
// libpng chooses. Each piece is compressed by zlib as a raw deflate stream of
// its own, run-length matching only (Z_RLE: on filtered maps about 5% larger
// than zlib's default level at a fraction of its time), primed with the
// 32 KiB before it and ended by a sync flush, so that the pieces joined make
// one zlib stream whose Adler-32 is combined from theirs (as parallel gzip
// does). The pieces of a batch are filtered and compressed on all the
// processor's cores at once, in the background while the caller makes the
// next rows (two batches of pieces: a few MiB). The bytes of the file depend
// only on the pixels and the resolution, never on the bands or the number of
// cores.
//
// The file holds IHDR (8-bit RGB, RGBA with an alpha channel, or indexed
// colour with PLTE and tRNS), pHYs when a resolution is given, one IDAT a
// piece and IEND. Its decoded pixels are
// those of the picture; its bytes are not those of Qt's writer.

#include <cstdint>
#include <memory>

#include <QImage>
#include <QList>
#include <QRgb>

#include "files/save_file.h"

namespace quillon::files {

class PngWriter {
public:
    // A width × height picture (each side 1 … 2^31 - 1), with an alpha
    // channel or without, and its resolution in dots per metre (0, 0: none
    // written). Output goes to write, which must outlive the writer.
    PngWriter(const ByteWriter &write, std::int32_t width, std::int32_t height, bool alpha, int dotsPerMeterX,
              int dotsPerMeterY);
    // An indexed picture of 1 … 256 colours (8 bits a pixel, with PLTE and,
    // where a colour is not opaque, tRNS).
    PngWriter(const ByteWriter &write, std::int32_t width, std::int32_t height, const QList<QRgb> &palette,
              int dotsPerMeterX, int dotsPerMeterY);
    ~PngWriter();
    PngWriter(const PngWriter &) = delete;
    PngWriter &operator=(const PngWriter &) = delete;

    // The format of the rows Add takes: RGBX8888 without an alpha channel
    // (the X byte is dropped), RGBA8888 (not premultiplied) with one,
    // Indexed8 for an indexed picture.
    QImage::Format RowFormat() const;

    // Adds the rows of rows (the picture's width, in RowFormat) below those
    // added before; false when a write failed.
    bool Add(const QImage &rows);

    // Writes what remains once every row has been added; false when a write
    // failed or rows are missing.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Writes image (any format; converted as needed) as a PNG to write, with the
// image's resolution: an Indexed8 image as indexed colour with its colour
// table, any other as RGBA when it has an alpha channel, else RGB. False
// when a write failed.
bool WritePngImage(const QImage &image, const ByteWriter &write);

}  // namespace quillon::files
