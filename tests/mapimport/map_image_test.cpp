// The image-to-grid import shared by the tools and the program: which
// images it takes, the one-line refusals of those it does not, and that
// imports on several threads at once keep their own results.

#include <algorithm>
#include <atomic>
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

// A grid that is not empty, so that a refusal visibly empties it.
WorldGrid Occupied() { return test::MakeGrid(2, 1, [](std::int32_t, std::int32_t) { return 7u; }); }

void ExpectEmpty(const WorldGrid &grid) {
    EXPECT_EQ(grid.lMapWidth, 0);
    EXPECT_EQ(grid.lMapHeight, 0);
    EXPECT_TRUE(grid.cells.empty());
}

// Each map cell is its pixel and the margin comes from the map: columns
// wrap around, rows beyond the poles repeat the edge row.
void ExpectGridOf(const QImage &image, const WorldGrid &grid) {
    const std::int32_t w = image.width(), h = image.height();
    ASSERT_EQ(grid.lMapWidth, w);
    ASSERT_EQ(grid.lMapHeight, h);
    ASSERT_EQ(grid.cells.size(), GridCells(w, h));
    for (std::int32_t y = -2; y <= h + 1; ++y) {
        for (std::int32_t x = -2; x <= w + 1; ++x) {
            const QRgb p = image.pixel((x + w) % w, std::clamp(y, 0, h - 1));
            ASSERT_EQ(grid.lMap(x, y), CellOf(p)) << "cell " << x << ", " << y;
        }
    }
}

TEST_F(MapImage, TakesImagesWithinAPixelOfTwiceAsWideAsHighAndRefusesOthers) {
    struct Case {
        int w, h;
        bool taken;
    };
    const Case cases[] = {
        {20, 10, true}, {21, 10, true}, {19, 10, true}, {1, 1, true}, {3, 1, true},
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
    // Decodes within the limit, but its grid with the margin would not fit.
    Write("large.png", PngHeader(23170, 11585));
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
        {"huge.png", "the image of 60000 x 30000 pixels is too large to read: it needs 6867 MiB, "
                     "more than the 1024 MiB allowed", {}},
        {"large.png", "a grid of 23170 x 11585 cells is too large (more than 1024 MiB)", {}},
        {"map.png", "a grid of 20000 x 20000 cells is too large (more than 1024 MiB)", {20000, 20000, {}}},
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
    MapImageOptions options{30, 7, [&](std::int64_t done, std::int64_t total) {
                                steps.emplace_back(done, total);
                            }};
    WorldGrid resampled;
    ASSERT_FALSE(ImportMapImage(path, resampled, options));
    EXPECT_EQ(resampled.lMapWidth, 30);
    EXPECT_EQ(resampled.lMapHeight, 7);
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back().first, steps.back().second);
}

// The program imports off the user-interface thread while other work may
// silence the image libraries too: each import keeps its own warnings (a
// good image is never refused for another's damage, a damaged one never
// passes), and stderr is back in place when all are done.
TEST_F(MapImage, ImportsOnSeveralThreadsAtOnceKeepTheirOwnResults) {
    const QImage map = TestImage(200, 100);
    const std::string good = Save(map, "good.png", "png");
    const std::string cut = SaveCut(map, "cut.jpg", "jpg");
    struct stat before {}, after {};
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
        {"image.dat", true}, {"picture", true},    {"map.bmp", true},
        {"grid.png", false}, {"bm.dat", false},     {"short.dat", false},
        {"text.png", false}, {"empty.png", false}, {"folder.png", false},
        {"missing.png", false},
    };
    for (const auto &[name, image] : cases) {
        EXPECT_EQ(IsMapImageFile(Path(name)), image) << name;
    }
}

}  // namespace
}  // namespace quillon
