#include "files/band_image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "files/png_writer.h"

namespace quillon::files {

namespace {

// The longest side either format can name: PNG's limit, and a BMP's signed
// 32-bit sides.
constexpr std::int64_t MaxFormatSide = std::numeric_limits<std::int32_t>::max();

constexpr std::uint64_t BmpHeaderBytes = 54;

// Bytes of one BMP row: 3 a pixel, padded to a multiple of 4.
std::uint64_t BmpRowBytes(std::int32_t width) { return (std::uint64_t(width) * 3 + 3) & ~3ull; }

std::uint64_t BmpFileBytes(std::int32_t width, std::int32_t height) {
    return BmpHeaderBytes + BmpRowBytes(width) * std::uint64_t(height);
}

// The resolution Qt gives a new image, which it writes into both formats'
// headers.
struct Resolution {
    int x = 0, y = 0;
};
Resolution DefaultResolution() {
    const QImage image(1, 1, BandFormat);
    return {image.dotsPerMeterX(), image.dotsPerMeterY()};
}

void Put16(unsigned char *p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char *p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// Where the band's pixels live: one allocation of bandRows rows, and for
// each band an image over the rows it uses (the last band may be shorter),
// so that the filler sees exactly the band's size.
class Bands {
public:
    Bands(std::int32_t width, std::int32_t bandRows) : m_storage(width, bandRows, BandFormat) {
        if (m_storage.isNull()) throw std::bad_alloc();
    }

    // Band of rows firstRow … firstRow + rows - 1, filled.
    QImage Fill(const BandFiller &fill, std::int32_t firstRow, std::int32_t rows) {
        QImage band(m_storage.bits(), m_storage.width(), rows, m_storage.bytesPerLine(), BandFormat);
        fill(band, firstRow);
        if (band.width() != m_storage.width() || band.height() != rows || band.format() != BandFormat) {
            throw std::logic_error("a band was resized or replaced while it was filled");
        }
        return band;
    }

private:
    QImage m_storage;
};

// --- BMP -------------------------------------------------------------------
//
// A 24-bit BMP stores its rows bottom up, so the top band, drawn first, goes
// to the end of the file: every band is written at its own offset.

bool WriteBmp(const PositionedWriter &write, std::int32_t width, std::int32_t height, std::int32_t bandRows,
              const BandFiller &fill) {
    const std::uint64_t rowBytes = BmpRowBytes(width);
    const Resolution dpm = DefaultResolution();
    unsigned char header[BmpHeaderBytes] = {'B', 'M'};
    Put32(header + 2, std::uint32_t(BmpFileBytes(width, height)));
    Put32(header + 10, BmpHeaderBytes);
    Put32(header + 14, 40);  // BITMAPINFOHEADER
    Put32(header + 18, std::uint32_t(width));
    Put32(header + 22, std::uint32_t(height));
    Put16(header + 26, 1);   // planes
    Put16(header + 28, 24);  // bits a pixel
    Put32(header + 30, 0);   // no compression
    Put32(header + 34, std::uint32_t(rowBytes * std::uint64_t(height)));
    Put32(header + 38, std::uint32_t(dpm.x));
    Put32(header + 42, std::uint32_t(dpm.y));
    if (!write(0, reinterpret_cast<const char *>(header), sizeof header)) return false;

    // Rows go out in pieces of about 1 MiB, each in file order (bottom up).
    const std::int32_t pieceRows =
        std::int32_t(std::clamp<std::uint64_t>((1u << 20) / rowBytes, 1, std::uint64_t(bandRows)));
    std::vector<unsigned char> piece(std::size_t(rowBytes * std::uint64_t(pieceRows)), 0);
    Bands bands(width, bandRows);
    for (std::int32_t first = 0; first < height; first += bandRows) {
        const std::int32_t rows = std::min(bandRows, height - first);
        const QImage band = bands.Fill(fill, first, rows);
        for (std::int32_t r0 = 0; r0 < rows; r0 += pieceRows) {
            const std::int32_t n = std::min(pieceRows, rows - r0);
            // Row r0 + n - 1 of the band is the piece's first in the file.
            for (std::int32_t k = 0; k < n; ++k) {
                const auto *src = band.constScanLine(r0 + n - 1 - k);
                unsigned char *dst = piece.data() + std::size_t(k) * rowBytes;
                for (std::int32_t x = 0; x < width; ++x) {  // R G B X -> B G R
                    dst[3 * x] = src[4 * x + 2];
                    dst[3 * x + 1] = src[4 * x + 1];
                    dst[3 * x + 2] = src[4 * x];
                }
            }
            const std::int64_t lastRow = std::int64_t(first) + r0 + n - 1;
            const std::uint64_t offset = BmpHeaderBytes + std::uint64_t(height - 1 - lastRow) * rowBytes;
            if (!write(offset, reinterpret_cast<const char *>(piece.data()),
                       std::size_t(rowBytes * std::uint64_t(n)))) {
                return false;
            }
        }
    }
    return true;
}

// --- PNG -------------------------------------------------------------------

bool WritePng(const ByteWriter &write, std::int32_t width, std::int32_t height, std::int32_t bandRows,
              const BandFiller &fill, bool alpha) {
    const Resolution dpm = DefaultResolution();
    PngWriter writer(write, width, height, alpha, dpm.x, dpm.y);
    Bands bands(width, bandRows);
    for (std::int32_t first = 0; first < height; first += bandRows) {
        const std::int32_t rows = std::min(bandRows, height - first);
        QImage band = bands.Fill(fill, first, rows);
        // The same bytes, their top byte read as opacity.
        if (alpha) band.reinterpretAsFormat(QImage::Format_RGBA8888);
        if (!writer.Add(band)) return false;
    }
    return writer.Finish();
}

}  // namespace

SaveError BandImageProblem(const QByteArray &format, std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) return SaveError{"the picture has no pixels"};
    if (format == "bmp") {
        if (BmpFileBytes(width, height) > std::numeric_limits<std::uint32_t>::max()) {
            return SaveError{"a .bmp file holds less than 4 GiB (" + std::to_string(width) + " x " +
                             std::to_string(height) + " needs " +
                             std::to_string(BmpFileBytes(width, height)) + " bytes); use .png"};
        }
        return {};
    }
    if (format == "png") {
        if (width > MaxFormatSide || height > MaxFormatSide) {
            return SaveError{"a .png picture has at most 2147483647 pixels a side"};
        }
        return {};
    }
    return SaveError{"cannot write ." + format.toStdString() + " in bands"};
}

SaveError SaveImageInBands(const std::string &path, const QByteArray &format, std::int32_t width,
                           std::int32_t height, std::int32_t bandRows, const BandFiller &fill, bool alpha) {
    if (SaveError e = BandImageProblem(format, width, height)) return e;
    bandRows = std::clamp(bandRows, 1, height);
    if (format == "bmp") {
        return SaveWrittenAt(path, [&](const PositionedWriter &write) {
            return WriteBmp(write, width, height, bandRows, fill);
        });
    }
    return SaveWritten(
        path, [&](const ByteWriter &write) { return WritePng(write, width, height, bandRows, fill, alpha); });
}

}  // namespace quillon::files
