// The image-to-grid import shared by the tools and the program: which
// images it takes, the one-line refusals of those it does not, and that
// imports on several threads at once keep their own results.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include "mapdata/world_grid.h"
#include "mapimport/map_image.h"
#include "support/grid_files.h"
#include "support/image_files.h"
#include "support/test_folder.h"

namespace quillon {
namespace {

using test::PngHeader;

namespace fs = std::filesystem;

// A W × H image whose pixels all differ (for W, H up to 25 or so).
QImage TestImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(10 + 9 * x, 250 - 9 * y, 7 * x + y));
    return image;
}

ColorRef CellOf(QRgb p) { return ColorRef(qRed(p)) | ColorRef(qGreen(p)) << 8 | ColorRef(qBlue(p)) << 16; }

using test::ReadAll;

class MapImage : public test::FolderTest {
public:
    MapImage() : FolderTest("quillon-mapimage") {}

    std::string Save(const QImage &image, const std::string &name, const char *format) const {
        EXPECT_TRUE(image.save(QString::fromStdString(Path(name)), format));
        return Path(name);
    }

    // The first half of image saved as format: a damaged file.
    std::string SaveCut(const QImage &image, const std::string &name, const char *format) const {
        const std::string bytes = ReadAll(Save(image, name, format));
        Write(name, bytes.substr(0, bytes.size() / 2));
        return Path(name);
    }
};

// A baseline JPEG whose frame header claims w × h pixels (up to 65535 a
// side): its data is that of a small picture, cut short.
std::string JpegClaiming(std::uint16_t w, std::uint16_t h) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(TestImage(16, 8).save(&buffer, "jpg"));
    std::string jpeg = bytes.toStdString();
    // The SOF0 marker, its length (2 bytes) and precision (1), then the height
    // and width, big-endian.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
    return jpeg;
}

// A little-endian TIFF of w × h pixels, each of samples samples of bits bits
// in sampleFormat (1 unsigned, 2 signed, 3 floating point), RGB for three
// samples and grey otherwise, all zero; uncompressed, or in PackBits runs.
std::string Tiff(std::uint32_t w, std::uint32_t h, std::uint16_t bits, std::uint16_t samples,
                 std::uint16_t sampleFormat, bool packBits = false) {
    std::string bytes = "II*";
    bytes += '\0';
    const auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) bytes += char(v >> (8 * i) & 0xFF);
    };
    const std::uint32_t rowBytes = (w * bits * samples + 7) / 8;
    constexpr std::uint16_t Entries = 11;
    const std::uint32_t arrays = 8 + 2 + 12 * Entries + 4;  // bits and formats, 2 bytes each
    const std::uint32_t pixels = arrays + 4u * samples;
    // A value of up to two shorts is held in the entry itself.
    const auto perSample = [&](std::uint16_t v, std::uint32_t at) {
        return samples > 2 ? at : samples == 2 ? std::uint32_t(v) | std::uint32_t(v) << 16 : v;
    };
    put(8, 4);
    put(Entries, 2);
    const std::uint32_t entries[Entries][4] = {
        {256, 4, 1, w},
        {257, 4, 1, h},
        {258, 3, samples, perSample(bits, arrays)},
        {259, 3, 1, packBits ? 32773u : 1u},  // PackBits, or no compression
        {262, 3, 1, samples >= 3 ? 2u : 1u},  // RGB or grey, black is zero
        {273, 4, 1, pixels},
        {277, 3, 1, samples},
        {278, 4, 1, h},
        {279, 4, 1, packBits ? 2 * ((rowBytes + 127) / 128) * h : rowBytes * h},
        {284, 3, 1, 1},  // samples interleaved
        {339, 3, samples, perSample(sampleFormat, arrays + 2u * samples)},
    };
    for (const auto &e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
        put(e[3], 4);
    }
    put(0, 4);  // no next directory
    for (int i = 0; i < samples; ++i) put(bits, 2);
    for (int i = 0; i < samples; ++i) put(sampleFormat, 2);
    if (!packBits) {
        bytes.append(std::size_t(rowBytes) * h, '\0');
        return bytes;
    }
    // Each row as runs of up to 128 zero bytes: a count byte 1 - n, then the
    // byte repeated.
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t left = rowBytes; left > 0;) {
            const std::uint32_t n = std::min<std::uint32_t>(left, 128);
            bytes += char(1 - int(n));
            bytes += '\0';
            left -= n;
        }
    }
    return bytes;
}

// A grid that is not empty, so that a refusal visibly empties it.
WorldGrid Occupied() {
    return test::MakeGrid(2, 1, [](std::int32_t, std::int32_t) { return 7u; });
}

void ExpectEmpty(const WorldGrid &grid) {
    EXPECT_EQ(grid.lMapWidth, 0);
    EXPECT_EQ(grid.lMapHeight, 0);
    EXPECT_TRUE(grid.cells.empty());
}

// Each map cell is the image's colour at the cell's point, which at the
// image's own size is the corner its four pixels share: their mean (the
// rows above the north pole taken as the top row). The margin comes from
// the map: columns wrap around, rows beyond the poles repeat the edge row.
void ExpectGridOf(const QImage &image, const WorldGrid &grid) {
    const std::int32_t w = image.width(), h = image.height();
    ASSERT_EQ(grid.lMapWidth, w);
    ASSERT_EQ(grid.lMapHeight, h);
    ASSERT_EQ(grid.cells.size(), GridCells(w, h));
    const auto corner = [&](std::int32_t x, std::int32_t y) {
        ColorRef cell = 0;
        for (int shift : {0, 8, 16}) {
            int sum = 0;
            for (std::int32_t px : {x - 1, x})
                for (std::int32_t py : {std::max(y - 1, 0), y})
                    sum += int(CellOf(image.pixel((px + w) % w, py)) >> shift & 0xFF);
            cell |= ColorRef(std::nearbyint(sum / 4.0)) << shift;
        }
        return cell;
    };
    for (std::int32_t y = -2; y <= h + 1; ++y) {
        for (std::int32_t x = -2; x <= w + 1; ++x) {
            ASSERT_EQ(grid.lMap(x, y), corner((x + w) % w, std::clamp(y, 0, h - 1)))
                << "cell " << x << ", " << y;
        }
    }
}

TEST_F(MapImage, TakesImagesWithinAPixelOfTwiceAsWideAsHighAndRefusesOthers) {
    struct Case {
        int w, h;
        bool taken;
    };
    const Case cases[] = {
        {20, 10, true},  {21, 10, true},  {19, 10, true},  {1, 1, true},    {3, 1, true},
        {22, 10, false}, {18, 10, false}, {10, 10, false}, {10, 20, false}, {4, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const QImage image = TestImage(c.w, c.h);
        const std::string path = Save(image, "map.png", "png");
        WorldGrid grid = Occupied();
        const GridError e = ImportMapImage(path, grid);
        if (c.taken) {
            ASSERT_FALSE(e) << e.message;
            ExpectGridOf(image, grid);
        } else {
            ExpectEmpty(grid);
            EXPECT_EQ(e.message, path + ": the image is " + std::to_string(c.w) + " x " +
                                     std::to_string(c.h) +
                                     " pixels, not a world map: a plate carrée world map is "
                                     "twice as wide as high (such as " +
                                     std::to_string(2 * c.h) + " x " + std::to_string(c.h) + ")");
        }
    }
}

TEST_F(MapImage, RefusesWhatItCannotUseOnOneLineNamingTheFile) {
    const QImage map = TestImage(24, 12);
    // Large enough that the first half holds whole rows: the decoder gives
    // a partial picture and a warning, not nothing.
    SaveCut(TestImage(200, 100), "cut.png", "png");
    SaveCut(TestImage(200, 100), "cut.jpg", "jpg");
    Write("garbage.png", "this is not a picture");
    Write("empty.png", "");
    Write("huge.png", PngHeader(60000, 30000));
    Write("huge.jpg", JpegClaiming(60000, 30000));
    // Decodes within the limit, but its grid with the margin would not fit.
    Write("large.png", PngHeader(23170, 11585));
    // TIFFs whose sample layout Qt's reader, through libtiff, cannot take.
    Write("double.tif", Tiff(8, 4, 64, 3, 3));
    Write("int32.tif", Tiff(8, 4, 32, 1, 2));
    Write("twelve.tif", Tiff(8, 4, 12, 1, 1));
    // One bit a pixel in its header, but Qt decodes it into wider pixels and
    // refuses them for its allocation limit.
    Write("wide.tif", Tiff(33000, 16500, 1, 1, 1, true));
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    Save(map, "map.png", "png");
    struct Case {
        const char *name;
        std::string says;  // what follows "<path>: "
        MapImageOptions options;
    };
    const Case cases[] = {
        {"cut.png", "the image is damaged: ", {}},
        {"cut.jpg", "the image is damaged: ", {}},
        {"garbage.png", "cannot read the image: ", {}},
        {"empty.png", "cannot read the image: ", {}},
        // A PNG is decoded a row at a time: only its grid needs the memory.
        {"huge.png", "a grid of 60000 x 30000 cells is too large: it needs 6.8 GiB; at most 1 GiB", {}},
        {"huge.jpg",
         "the image of 60000 x 30000 pixels is too large to read: it needs 6.8 GiB; "
         "at most 1 GiB",
         {}},
        {"large.png", "a grid of 23170 x 11585 cells is too large: it needs 1.1 GiB; at most 1 GiB", {}},
        {"map.png",
         "a grid of 20000 x 20000 cells is too large: it needs 1.5 GiB; at most 1 GiB",
         {20000, 20000, {}}},
        {"double.tif",
         "this kind of TIFF image is not supported: Sorry, can not handle images "
         "with 64-bit samples",
         {}},
        {"int32.tif",
         "this kind of TIFF image is not supported: Sorry, can not handle images "
         "with 32-bit samples",
         {}},
        {"twelve.tif",
         "this kind of TIFF image is not supported: Sorry, can not handle images "
         "with 12-bit samples",
         {}},
        {"wide.tif",
         "the image is too large to read: Qt's reader asks for more than 1 GiB to "
         "decode it; at most 1 GiB",
         {200, 100, {}}},
        {"folder", "is a folder, not an image", {}},
        {"fifo", "is a named pipe (FIFO), not an image", {}},
        {"missing.png", "no such file", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorldGrid grid = Occupied();
        const GridError e = ImportMapImage(Path(c.name), grid, c.options);
        ExpectEmpty(grid);
        const std::string prefix = Path(c.name) + ": " + c.says;
        EXPECT_EQ(e.message.substr(0, prefix.size()), prefix) << e.message;
        if (c.says.back() == ' ') {
            EXPECT_GT(e.message.size(), prefix.size()) << "no reason given";
        }
        EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
    }
    // The same TIFF with 8-bit samples is read: the refusals above are for
    // the layout alone.
    Write("rgb.tif", Tiff(8, 4, 8, 3, 1));
    WorldGrid rgb;
    const GridError e = ImportMapImage(Path("rgb.tif"), rgb);
    EXPECT_FALSE(e) << e.message;
    EXPECT_EQ(rgb.lMapWidth, 8);
}

TEST_F(MapImage, ReadsDevicesAsFilesResamplesAndReportsProgress) {
    const QImage map = TestImage(16, 8);
    const std::string path = Save(map, "map.png", "png");
    WorldGrid fromFile;
    ASSERT_FALSE(ImportMapImage(path, fromFile));
    ExpectGridOf(map, fromFile);

    QByteArray bytes = QByteArray::fromStdString(ReadAll(path));
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    WorldGrid fromDevice;
    ASSERT_FALSE(ImportMapImage(buffer, "dropped", fromDevice));
    EXPECT_EQ(fromDevice.cells, fromFile.cells);

    // A device is named as the caller says.
    QByteArray junk("junk");
    QBuffer junkBuffer(&junk);
    ASSERT_TRUE(junkBuffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(ImportMapImage(junkBuffer, "dropped", fromDevice).message.substr(0, 9), "dropped: ");

    // Resampled: the size asked for, even when it is not 2:1, and steps
    // counted up to the whole.
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    MapImageOptions options{30, 7,
                            [&](std::int64_t done, std::int64_t total) { steps.emplace_back(done, total); }};
    WorldGrid resampled;
    ASSERT_FALSE(ImportMapImage(path, resampled, options));
    EXPECT_EQ(resampled.lMapWidth, 30);
    EXPECT_EQ(resampled.lMapHeight, 7);
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back().first, steps.back().second);
}

// A grid cell stands for the point at its corner of the map (longitude
// -180° + 360°·x/W, latitude 90° - 180°·y/H); a pixel for the area it
// covers. A bright 2 × 2 block centred on a pixel corner lands on the cell of
// that corner's point (the brightness-weighted centre of the cells is there),
// whether the grid is as fine as the image, finer or coarser, and whether the
// image is read row by row (PNG) or whole (BMP).
TEST_F(MapImage, AFeatureLandsInTheCellOfItsPoint) {
    struct Case {
        int w, h;          // image
        int gw, gh;        // grid
        int k, m;          // the block's top left pixel
        int cellX, cellY;  // the cell of the block's centre: (k + 1)·gw/w, (m + 1)·gh/h
    };
    const Case cases[] = {
        {16, 8, 16, 8, 5, 2, 6, 3},   {16, 8, 48, 24, 5, 2, 18, 9}, {16, 8, 32, 16, 0, 1, 2, 4},
        {20, 10, 30, 15, 3, 3, 6, 6}, {32, 16, 16, 8, 9, 5, 5, 3},  {48, 24, 16, 8, 8, 5, 3, 2},
        {16, 8, 16, 8, 15, 3, 0, 4},  // across the date line: cell 16 is cell 0
    };
    for (const char *format : {"png", "bmp"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                         " to " + std::to_string(c.gw) + " x " + std::to_string(c.gh));
            QImage image(c.w, c.h, QImage::Format_RGB32);
            image.fill(Qt::black);
            for (int dx : {0, 1})
                for (int dy : {0, 1}) image.setPixel((c.k + dx) % c.w, c.m + dy, qRgb(255, 255, 255));
            const std::string path = Save(image, std::string("feature.") + format, format);
            WorldGrid grid;
            MapImageOptions options;
            if (c.gw != c.w) options = MapImageOptions{c.gw, c.gh, {}};
            ASSERT_FALSE(ImportMapImage(path, grid, options));
            ASSERT_EQ(grid.lMapWidth, c.gw);
            // Offsets from the expected cell, columns the short way round.
            double sum = 0, sx = 0, sy = 0;
            for (std::int32_t y = 0; y < c.gh; ++y) {
                for (std::int32_t x = 0; x < c.gw; ++x) {
                    const double v = grid.lMap(x, y) & 0xFF;
                    const int dx = ((x - c.cellX) % c.gw + c.gw + c.gw / 2) % c.gw - c.gw / 2;
                    sum += v;
                    sx += v * dx;
                    sy += v * (y - c.cellY);
                }
            }
            ASSERT_GT(sum, 0);
            EXPECT_NEAR(sx / sum, 0.0, 0.05);
            EXPECT_NEAR(sy / sum, 0.0, 0.05);
        }
    }
}

// The program imports off the user-interface thread while other work may
// silence the image libraries too: each import keeps its own warnings (a
// good image is never refused for another's damage, a damaged one never
// passes), and stderr is back in place when all are done.
TEST_F(MapImage, ImportsOnSeveralThreadsAtOnceKeepTheirOwnResults) {
    const QImage map = TestImage(200, 100);
    const std::string good = Save(map, "good.png", "png");
    const std::string cut = SaveCut(map, "cut.jpg", "jpg");
    struct stat before {
    }, after{};
    ASSERT_EQ(::fstat(2, &before), 0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                const bool damaged = (t + i) % 2 == 0;
                WorldGrid grid;
                const GridError e = ImportMapImage(damaged ? cut : good, grid);
                const bool refusedAsDamaged = e && e.message.find("damaged") != std::string::npos;
                if (damaged != refusedAsDamaged || (!damaged && grid.lMapWidth != 200)) ++wrong;
            }
        });
    }
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(::fstat(2, &after), 0);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// Whether --grid's file is an image is told by its contents: not by its
// name, and a complete grid file is a grid even when its first bytes read as
// an image's signature.
TEST_F(MapImage, TellsImagesFromGridFilesByTheirContents) {
    const QImage map = TestImage(8, 4);
    Save(map, "image.dat", "png");
    Save(map, "picture", "jpg");
    Save(map, "map.bmp", "bmp");
    const auto colour = [](std::int32_t x, std::int32_t y) { return ColorRef(x + 3 * y); };
    test::WriteGrid(Path("grid.png"), test::MakeGrid(36, 18, colour));
    // Width 19778 is "BM" in its first two bytes, as a BMP file starts.
    const WorldGrid bm = test::MakeGrid(19778, 1, colour);
    test::WriteGrid(Path("bm.dat"), bm);
    ASSERT_EQ(ReadAll(Path("bm.dat")).substr(0, 2), "BM");
    std::string shortGrid = test::GridFileContents(test::MakeGrid(36, 18, colour));
    Write("short.dat", shortGrid.substr(0, 100));
    Write("text.png", "this is not a picture");
    Write("empty.png", "");
    fs::create_directory(dir_ / "folder.png");
    const std::pair<const char *, bool> cases[] = {
        {"image.dat", true},   {"picture", true},      {"map.bmp", true},   {"grid.png", false},
        {"bm.dat", false},     {"short.dat", false},   {"text.png", false}, {"empty.png", false},
        {"folder.png", false}, {"missing.png", false},
    };
    for (const auto &[name, image] : cases) {
        EXPECT_EQ(IsMapImageFile(Path(name)), image) << name;
    }
}

}  // namespace
}  // namespace quillon
