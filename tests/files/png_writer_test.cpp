// The one PNG writer: the decoded pixels are the picture's (and the BMP's of
// the same picture), with and without alpha, indexed, across piece and batch
// edges and a row longer than a piece; every row filter is used and right;
// the zlib stream is one valid stream (its Adler-32 combined from the
// pieces'); a failed write is reported.

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

#include "files/png_writer.h"
#include "files/save_file.h"
#include "support/test_folder.h"

namespace quillon::files {
namespace {

using test::ReadAll;

class PngWriterTest : public test::FolderTest {
protected:
    PngWriterTest() : FolderTest("quillon-png") {}
};

// A picture whose bands of five rows each favour one filter, over the bytes
// the file holds (3 or 4 a pixel): noise near 0 (none), a ramp with a random
// offset in each row (sub), columns that repeat down the band (up), each byte
// near the mean of its left and upper neighbours (average), and a row half
// ramp, half repeating columns (Paeth, which follows both). The X byte of a
// picture without alpha is noise: it must never reach the file.
QImage Picture(int w, int h, bool alpha) {
    QImage image(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    std::uint32_t state = 12345u + std::uint32_t(w * 7 + h);
    const auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        return std::uint8_t(state >> 24);
    };
    const int bpp = alpha ? 4 : 3;
    const std::size_t bytes = std::size_t(w) * std::size_t(bpp);
    std::vector<std::uint8_t> columns(bytes), row(bytes), prior(bytes, 0);
    for (std::uint8_t &c : columns) c = noise();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t offset = noise();
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::uint8_t left = i >= std::size_t(bpp) ? row[i - std::size_t(bpp)] : 0;
            switch ((y / 5) % 5) {
            case 0: row[i] = std::uint8_t((noise() % 3 + 255) % 256); break;  // 255, 0 or 1
            case 1: row[i] = std::uint8_t(3 * i + offset); break;
            case 2: row[i] = columns[i]; break;
            case 3: row[i] = std::uint8_t(((left + prior[i]) >> 1) + noise() % 2); break;
            default: row[i] = i < bytes / 2 ? std::uint8_t(3 * i + offset) : columns[i]; break;
            }
        }
        unsigned char *line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 4; ++k) {
                line[4 * x + k] = k < bpp ? row[std::size_t(x * bpp + k)] : noise();
            }
        }
        prior = row;
    }
    return image;
}

// The PNG's IDAT data joined, and each row's filter type once inflated by
// zlib (which checks the Adler-32); "" when the stream is not whole.
struct Inflated {
    bool ok = false;
    std::set<int> filters;
};
Inflated InflateIdat(const std::string &file, int w, int h, int bpp) {
    std::string idat;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const auto *b = reinterpret_cast<const unsigned char *>(file.data() + at);
        const std::size_t length =
            std::size_t(b[0]) << 24 | std::size_t(b[1]) << 16 | std::size_t(b[2]) << 8 | b[3];
        if (file.compare(at + 4, 4, "IDAT") == 0) idat += file.substr(at + 8, length);
        at += 12 + length;
    }
    const std::size_t line = std::size_t(w) * std::size_t(bpp) + 1;
    std::vector<unsigned char> raw(line * std::size_t(h) + 1);
    uLongf size = uLongf(raw.size());
    Inflated result;
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef *>(idat.data()), uLong(idat.size())) !=
            Z_OK ||
        size != line * std::size_t(h)) {
        return result;
    }
    result.ok = true;
    for (int y = 0; y < h; ++y) result.filters.insert(raw[std::size_t(y) * line]);
    return result;
}

TEST_F(PngWriterTest, DecodedPixelsAreThePicturesAndTheBitmaps) {
    struct Case {
        int w, h;
        bool alpha;
    };
    // One pixel; odd sizes; 1000 × 1200 holds several 1 MiB pieces (more
    // than one batch on any machine of up to 4 cores); 360000 × 2 has rows
    // longer than a piece.
    const Case cases[] = {{1, 1, false},       {1, 1, true},       {7, 3, false},     {333, 77, true},
                          {1000, 1200, false}, {1000, 1200, true}, {360000, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.alpha ? " RGBA" : " RGB"));
        const QImage picture = Picture(c.w, c.h, c.alpha);
        const std::string path = Path("p.png");
        ASSERT_FALSE(SaveImage(picture, path, "png"));
        const QImage decoded(QString::fromStdString(path));
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.hasAlphaChannel(), c.alpha);
        const QImage::Format format = c.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
        EXPECT_TRUE(decoded.convertToFormat(format) == picture.convertToFormat(format));
        if (!c.alpha && c.w < 100000) {
            const std::string bmp = Path("p.bmp");
            ASSERT_FALSE(SaveImage(picture.convertToFormat(QImage::Format_RGB32), bmp, "bmp"));
            EXPECT_TRUE(QImage(QString::fromStdString(bmp)).convertToFormat(format) ==
                        decoded.convertToFormat(format));
        }
        const Inflated inflated = InflateIdat(ReadAll(path), c.w, c.h, c.alpha ? 4 : 3);
        EXPECT_TRUE(inflated.ok);
        if (c.h >= 1000) {
            EXPECT_EQ(inflated.filters, (std::set<int>{0, 1, 2, 3, 4}));
        }
    }
}

// A premultiplied picture is written as its straight colours, as Qt's own
// writer does.
TEST_F(PngWriterTest, PremultipliedPicturesAreWrittenStraight) {
    QImage picture = Picture(64, 40, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDotsPerMeterX(3000);
    picture.setDotsPerMeterY(4000);
    const std::string path = Path("p.png");
    ASSERT_FALSE(SaveImage(picture, path, "png"));
    const QImage decoded(QString::fromStdString(path));
    EXPECT_TRUE(decoded.convertToFormat(QImage::Format_RGBA8888) ==
                picture.convertToFormat(QImage::Format_RGBA8888));
    EXPECT_EQ(decoded.dotsPerMeterX(), 3000);
    EXPECT_EQ(decoded.dotsPerMeterY(), 4000);
}

// An indexed picture stays indexed, its colours (some not opaque) and
// indices kept.
TEST_F(PngWriterTest, IndexedPicturesKeepTheirColourTable) {
    QImage picture(37, 23, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 16; ++i)
        colours.append(qRgba(i * 16, 255 - i * 9, i * 5, i == 3 ? 0 : i == 7 ? 128 : 255));
    picture.setColorTable(colours);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) picture.setPixel(x, y, uint((x * 3 + y * 5) % 16));
    }
    const std::string path = Path("p.png");
    ASSERT_FALSE(SaveImage(picture, path, "png"));
    const QImage decoded(QString::fromStdString(path));
    EXPECT_EQ(decoded.format(), QImage::Format_Indexed8);
    EXPECT_TRUE(decoded.convertToFormat(QImage::Format_RGBA8888) ==
                picture.convertToFormat(QImage::Format_RGBA8888));
    EXPECT_NE(ReadAll(path).find("tRNS"), std::string::npos);
}

TEST_F(PngWriterTest, AFailedWriteIsReported) {
    const QImage picture = Picture(1000, 1200, false);
    for (const std::size_t allowed : {std::size_t{0}, std::size_t{40}, std::size_t{200000}}) {
        SCOPED_TRACE(allowed);
        std::size_t written = 0;
        const ByteWriter write = [&](const char *, std::size_t size) {
            if (written + size > allowed) return false;
            written += size;
            return true;
        };
        EXPECT_FALSE(WritePngImage(picture, write));
    }
}

// Rows added in any bands, and a writer that was not given them all.
TEST_F(PngWriterTest, TheFileDoesNotDependOnTheBandsAndWantsEveryRow) {
    const QImage picture = Picture(500, 900, false);
    std::string whole;
    const ByteWriter toWhole = [&](const char *data, std::size_t size) {
        whole.append(data, size);
        return true;
    };
    ASSERT_TRUE(WritePngImage(picture, toWhole));
    for (const int bandRows : {1, 7, 899}) {
        SCOPED_TRACE(bandRows);
        std::string banded;
        const ByteWriter toBanded = [&](const char *data, std::size_t size) {
            banded.append(data, size);
            return true;
        };
        PngWriter writer(toBanded, 500, 900, false, picture.dotsPerMeterX(), picture.dotsPerMeterY());
        for (int y = 0; y < 900; y += bandRows) {
            ASSERT_TRUE(writer.Add(picture.copy(0, y, 500, std::min(bandRows, 900 - y))));
        }
        EXPECT_TRUE(writer.Finish());
        EXPECT_TRUE(banded == whole);
    }
    std::string partial;
    const ByteWriter toPartial = [&](const char *data, std::size_t size) {
        partial.append(data, size);
        return true;
    };
    PngWriter short_(toPartial, 500, 900, false, 0, 0);
    ASSERT_TRUE(short_.Add(picture.copy(0, 0, 500, 10)));
    EXPECT_FALSE(short_.Finish());
    EXPECT_FALSE(short_.Add(picture.copy(0, 0, 500, 891)));  // more rows than remain
}

}  // namespace
}  // namespace quillon::files
