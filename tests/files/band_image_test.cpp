// Pictures written band by band: the same bytes as SaveImage writes for the
// whole picture, with an alpha channel or without, for every band height (one row, uneven, the whole picture,
// more than the picture), bands handed out in order with their first rows,
// the formats' size limits, and a filler that fails.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "files/band_image.h"
#include "files/save_file.h"
#include "support/test_folder.h"

namespace quillon::files {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

class BandImage : public test::FolderTest {
protected:
    BandImage() : FolderTest("quillon-bands") {}
};

// A picture in the bands' format whose every pixel differs from its
// neighbours (so a row or column out of place shows), with a top byte that
// is not 0xFF in places (the X byte must never reach the file).
QImage Picture(int w, int h) {
    QImage image(w, h, BandFormat);
    std::uint32_t noise = 987654321u + std::uint32_t(w * 31 + h);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            line[x] = (noise >> 4) | ((x + y) % 3 == 0 ? 0x12000000u : 0xFF000000u);
        }
    }
    return image;
}

// What the whole-image path writes: the map image converted to the format's
// writing format (with alpha, a PNG of the same bytes read as RGBA8888),
// written by SaveImage.
std::string QtBytes(const QImage &picture, const QByteArray &format, const std::string &path,
                    bool alpha = false) {
    QImage out;
    if (format == "png" && alpha) {
        out = picture.copy();
        out.reinterpretAsFormat(QImage::Format_RGBA8888);
    } else {
        out = picture.convertToFormat(format == "bmp" ? QImage::Format_RGB32 : QImage::Format_RGB888);
    }
    EXPECT_FALSE(SaveImage(out, path, format));
    return ReadAll(path);
}

TEST_F(BandImage, SameBytesAsTheWholePictureForEveryBandHeight) {
    struct Size {
        int w, h;
    };
    // Widths 1 … 4 mod 4 (BMP row padding), one row, one column, and a
    // picture of more than one PNG data chunk.
    const Size sizes[] = {{1, 1}, {5, 3}, {6, 7}, {7, 2}, {8, 5}, {1, 40}, {333, 77}, {1000, 3}};
    for (const Size s : sizes) {
        const QImage picture = Picture(s.w, s.h);
        struct Output {
            QByteArray format;
            bool alpha;
        };
        for (const auto &[format, alpha] :
             {Output{"bmp", false}, Output{"png", false}, Output{"bmp", true}, Output{"png", true}}) {
            const std::string expected = QtBytes(picture, format, Path("qt." + format.toStdString()), alpha);
            for (const int bandRows : {1, 2, 3, s.h - 1, s.h, s.h + 5}) {
                if (bandRows < 1) continue;
                SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + format.toStdString() +
                             (alpha ? " with alpha" : "") + ", bands of " + std::to_string(bandRows));
                std::vector<std::int32_t> firsts;
                const std::string path = Path("bands." + format.toStdString());
                const SaveError e = SaveImageInBands(
                    path, format, s.w, s.h, bandRows,
                    [&](QImage &band, std::int32_t first) {
                        ASSERT_EQ(band.format(), BandFormat);
                        ASSERT_EQ(band.width(), s.w);
                        ASSERT_EQ(band.height(), std::min(bandRows, s.h - first));
                        firsts.push_back(first);
                        for (int y = 0; y < band.height(); ++y) {
                            std::memcpy(band.scanLine(y), picture.constScanLine(first + y),
                                        std::size_t(s.w) * 4);
                        }
                    },
                    alpha);
                ASSERT_FALSE(e) << e.reason;
                std::vector<std::int32_t> expectedFirsts;
                for (int first = 0; first < s.h; first += std::min(bandRows, s.h)) {
                    expectedFirsts.push_back(first);
                }
                EXPECT_EQ(firsts, expectedFirsts);
                EXPECT_TRUE(ReadAll(path) == expected);
            }
        }
    }
}

// A painter that draws across band edges, moved to each band's rows, gives
// the picture painted whole: the way overlays are drawn onto bands. (Without
// antialiasing: Qt's antialiased lines come out a few levels different when
// the painter is translated, band edges or not.)
TEST_F(BandImage, PaintingEachBandMovedUpByItsFirstRowIsPaintingTheWhole) {
    const auto paint = [](QPainter &p) {
        p.setPen(QPen(Qt::yellow, 3));
        p.drawEllipse(QPointF(40, 30), 25, 18);
        p.drawLine(QPointF(0, 0), QPointF(79, 59));
    };
    QImage whole(80, 60, BandFormat);
    whole.fill(Qt::darkBlue);
    {
        QPainter p(&whole);
        paint(p);
    }
    const std::string expected = QtBytes(whole, "png", Path("qt.png"));
    ASSERT_FALSE(SaveImageInBands(Path("bands.png"), "png", 80, 60, 7, [&](QImage &band, std::int32_t first) {
        band.fill(Qt::darkBlue);
        QPainter p(&band);
        p.translate(0, -first);
        paint(p);
    }));
    EXPECT_TRUE(ReadAll(Path("bands.png")) == expected);
}

TEST_F(BandImage, SizesTheFormatsCannotHoldAreRefusedBeforeAnyWork) {
    struct Case {
        const char *format;
        std::int32_t w, h;
        bool fits;
    };
    const Case cases[] = {
        // The largest square BMP: 54 + 113512 · 37837 bytes, below 2^32.
        {"bmp", 37837, 37837, true},   {"bmp", 37838, 37838, false},
        {"bmp", 1431655746, 1, true},  // 54 + a row of 4294967240 bytes
        {"bmp", 1431655747, 1, false}, {"png", 2147483647, 2147483647, true},
        {"png", 0, 5, false},          {"bmp", 5, -1, false},
        {"gif", 5, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(BandImageProblem(c.format, c.w, c.h).reason.empty(), c.fits);
        if (c.fits) continue;
        bool filled = false;
        EXPECT_TRUE(SaveImageInBands(Path("x"), c.format, c.w, c.h, 1,
                                     [&](QImage &, std::int32_t) { filled = true; }));
        EXPECT_FALSE(filled);
        EXPECT_FALSE(fs::exists(Path("x")));
    }
}

// A filler that throws (an overlay that fails, memory running out) ends the
// save: the old file stays, no temporary file is left.
TEST_F(BandImage, AFillerThatThrowsLeavesTheOldFileAlone) {
    for (const char *format : {"bmp", "png"}) {
        SCOPED_TRACE(format);
        const std::string path = Path(std::string("map.") + format);
        std::ofstream(path, std::ios::binary) << "the old file";
        EXPECT_THROW(SaveImageInBands(path, format, 20, 10, 3,
                                      [](QImage &band, std::int32_t first) {
                                          band.fill(Qt::green);
                                          if (first >= 6) throw std::runtime_error("overlay");
                                      }),
                     std::runtime_error);
        EXPECT_EQ(ReadAll(path), "the old file");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir_)) ++files;
        EXPECT_EQ(files, 1u);
        fs::remove(path);
    }
}

}  // namespace
}  // namespace quillon::files
