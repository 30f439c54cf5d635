// The command-line tools end to end: each test runs quillon-render or
// quillon-grid as a separate process on files it makes itself and compares
// what they write with the library's own results.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include "files/png_writer.h"
#include "geometry/plain_view.h"
#include "geometry/sphere.h"
#include "geometry/sun.h"
#include "mapdata/bundled_maps.h"
#include "mapdata/world_grid.h"
#include "mapimport/map_image.h"
#include "overlay/sun_symbol.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "paths/install_paths.h"
#include "render/night.h"
#include "render/render_map.h"
#include "render/render_round.h"
#include "support/file_nodes.h"
#include "support/grid_files.h"
#include "support/image_files.h"
#include "support/test_folder.h"

namespace quillon {
namespace {

using test::MakeSocket;
using test::Node;
using test::NodeAt;
using test::PngHeader;

namespace fs = std::filesystem;

const std::string RenderTool = QUILLON_RENDER;
const std::string GridTool = QUILLON_GRID;
const std::string BundledGrid = QUILLON_BUNDLED_GRID;
const std::string SourceData = QUILLON_SOURCE_DATA;

struct ToolRun {
    int status = -1;  // exit code, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
    long peakKiB = 0;  // the tool's peak resident memory (its getrusage ru_maxrss)
};

using test::ReadAll;

// A colour per cell, different for every cell of a grid up to 250 × 250
// including its margin, top byte 0 as in a real grid file.
ColorRef CellColour(std::int32_t x, std::int32_t y) {
    return ColorRef(x + 3) | ColorRef(y + 3) << 8 | ColorRef((x * 7 + y * 13) & 0xFF) << 16;
}

// Each test gets a folder of its own for its inputs and the tools' outputs,
// and another for the captured output streams, so that the first holds
// exactly what the tools leave behind.
class Tools : public ::testing::Test {
public:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        root_ = fs::temp_directory_path() / ("quillon-tools-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root_);
        dir_ = root_ / "work";
        fs::create_directories(dir_);
        fs::create_directories(root_ / "capture");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Path(const std::string &name) const { return (dir_ / name).string(); }

    // Runs a tool with args; stdout and stderr are captured. fileSizeLimit
    // lowers the limit on the size of files the tool may write (ulimit -f),
    // so that a write stops part-way as on a full disk.
    ToolRun Start(const std::string &tool, const std::vector<std::string> &args,
                  rlim_t fileSizeLimit = RLIM_INFINITY) const {
        const fs::path out = root_ / "capture" / "out";
        const fs::path err = root_ / "capture" / "err";
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(tool.c_str()));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        const std::string outPath = out.string(), errPath = err.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
            if (fileSizeLimit != RLIM_INFINITY) {
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = fileSizeLimit;
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
            }
            // A tool that hangs (say, waiting on a FIFO) is killed, so that
            // the test fails rather than waiting for ever.
            ::alarm(300);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        ToolRun run;
        int status = 0;
        rusage usage{};
        if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        }
        run.peakKiB = usage.ru_maxrss;
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    // Writes a grid file of W × H map cells whose colours are CellColour;
    // cut at cutBytes, or padded with extra bytes.
    std::string WriteGrid(const std::string &name, std::int32_t w, std::int32_t h,
                          std::size_t cutBytes = SIZE_MAX, std::size_t extraBytes = 0) const {
        std::string bytes = test::GridFileContents(test::MakeGrid(w, h, CellColour));
        bytes.resize(std::min(bytes.size(), cutBytes));
        bytes.append(extraBytes, '\x7f');
        WriteBytes(name, bytes);
        return Path(name);
    }

    void WriteBytes(const std::string &name, const std::string &bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    // Every path under the work folder, relative to it.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(dir_))
            names.insert(e.path().lexically_relative(dir_).string());  // links not followed
        return names;
    }

    fs::path root_;
    fs::path dir_;
};

WorldGrid Load(const std::string &path) {
    WorldGrid grid;
    const GridError e = LoadWorldGrid(path, grid);
    EXPECT_FALSE(e) << e.message;
    return grid;
}

// The pixels of image as the library writes them, 0xFFBBGGRR.
std::vector<std::uint32_t> PixelsOf(const QImage &image) {
    const QImage rgbx = image.convertToFormat(QImage::Format_RGBX8888);
    std::vector<std::uint32_t> px;
    for (int y = 0; y < rgbx.height(); ++y) {
        const auto *line = reinterpret_cast<const std::uint32_t *>(rgbx.constScanLine(y));
        px.insert(px.end(), line, line + rgbx.width());
    }
    return px;
}

// Pixel-for-pixel equality, reporting how many differ and the first one.
void ExpectSamePixels(const std::vector<std::uint32_t> &actual, const std::vector<std::uint32_t> &expected,
                      std::int32_t width) {
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = actual.size(); i-- > 0;) {
        if (actual[i] != expected[i]) {
            ++differing;
            first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at x = " << first % width << ", y = " << first / width << ": "
                             << std::hex << actual[first] << " instead of " << expected[first];
}

// The rotated map that RenderMap draws for top point (lat, lon), heading in
// degrees, exactly as the tool is told to set it up.
std::vector<std::uint32_t> Rendered(const WorldGrid &grid, double lat, double lon, double heading,
                                    std::int32_t w, std::int32_t h) {
    std::vector<std::uint32_t> px(std::size_t(w) * h);
    const RotatedView view{RaiseTopLatitude(DegToRad(-lat)), DegToRad(lon), DegToRad(heading)};
    RenderMap(grid, view, PixelTarget{px.data(), w, h, w});
    return px;
}

// Bits per pixel in a BMP file's header, and its pixel data as 24-bit rows
// padded to 4 bytes would need.
void ExpectBmp24(const std::string &path, std::int32_t w, std::int32_t h) {
    const std::string bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), 54u);
    ASSERT_EQ(bytes.substr(0, 2), "BM");
    const int bits = std::uint8_t(bytes[28]) | std::uint8_t(bytes[29]) << 8;
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(bytes.size(), 54u + std::size_t((3 * w + 3) / 4 * 4) * h);
}

struct RenderCase {
    const char *lat;
    double latValue;
    const char *lon;
    double lonValue;
    const char *heading;  // nullptr: the default, 180
    double headingValue;
    std::int32_t w, h;
    const char *extension;
};

TEST_F(Tools, RenderWritesTheLibrarysPixels) {
    const std::string gridPath = WriteGrid("grid.dat", 36, 18);
    const WorldGrid grid = Load(gridPath);
    const RenderCase cases[] = {
        {"51.5", 51.5, "0", 0, nullptr, 180, 72, 36, "bmp"},
        {"-33.9", -33.9, "151.2", 151.2, "90", 90, 50, 30, "png"},
        {"90", 90, "180", 180, "0", 0, 40, 20, "bmp"},              // raised to the limit
        {"-90", -90, "-180", -180, "-45.5", -45.5, 37, 19, "png"},  // odd sizes, south pole
        {"+0.25", 0.25, "-.5", -0.5, "1e2", 100, 1, 1, "bmp"},
        {"10", 10, "20", 20, "-30", -30, 61, 33, "tif"},  // drawn whole, written by Qt
    };
    for (const RenderCase &c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " " + c.lon + " " + c.extension);
        const std::string out = Path(std::string("map.") + c.extension);
        std::vector<std::string> args{
            "--grid", gridPath, "--lat",  c.lat,
            "--lon",  c.lon,    "--size", std::to_string(c.w) + "x" + std::to_string(c.h),
            "-o",     out};
        if (c.heading) args.insert(args.end(), {"--heading", c.heading});
        const ToolRun run = Start(RenderTool, args);
        ASSERT_EQ(run.status, 0) << run.err;
        if (c.latValue > 88) {
            EXPECT_EQ(run.err,
                      "quillon-render: note: the rectangle is drawn from 88.0\u00B0 N, "
                      "its northernmost top point\n");
        } else {
            EXPECT_EQ(run.err, "");
        }
        if (std::string(c.extension) == "bmp") ExpectBmp24(out, c.w, c.h);
        const QImage image(QString::fromStdString(out));
        ASSERT_EQ(image.width(), c.w);
        ASSERT_EQ(image.height(), c.h);
        ExpectSamePixels(PixelsOf(image), Rendered(grid, c.latValue, c.lonValue, c.headingValue, c.w, c.h),
                         c.w);
    }
}

TEST_F(Tools, RenderOfTheBundledMapAtLondon) {
    const ToolRun run = Start(RenderTool, {"--lat", "51.5", "--lon", "0", "-o", Path("london.bmp")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ExpectBmp24(Path("london.bmp"), 1600, 800);
    const QImage image(QString::fromStdString(Path("london.bmp")));
    ASSERT_EQ(image.size(), QSize(1600, 800));
    const WorldGrid grid = Load(BundledGrid);
    ASSERT_EQ(grid.lMapWidth, 2160);
    ExpectSamePixels(PixelsOf(image), Rendered(grid, 51.5, 0, 180, 1600, 800), 1600);
}

// The map is drawn and written band by band (bands of about 8 MiB, so 2100
// columns make bands of 998 rows), yet the file holds exactly the bytes
// written for the whole map: a 24-bit BMP as Qt writes it from an RGB32
// image, a PNG as the one PNG writer writes it, with a new image's
// resolution.
TEST_F(Tools, RenderWritesTheBytesOfTheWholeMap) {
    const std::string gridPath = WriteGrid("grid.dat", 360, 180);
    const WorldGrid grid = Load(gridPath);
    struct Case {
        std::int32_t w, h;
        const char *format;
    };
    const Case cases[] = {
        {1600, 800, "bmp"},  {1600, 800, "png"},                        // one band
        {2100, 1001, "bmp"}, {2099, 1100, "png"}, {2099, 2999, "bmp"},  // two and three bands
        {3, 5, "bmp"},
    };
    for (const Case &c : cases) {
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(size + " " + c.format);
        const std::string out = Path(std::string("map.") + c.format);
        const ToolRun run = Start(RenderTool, {"--grid", gridPath, "--lat", "-12.5", "--lon", "33",
                                               "--heading", "20", "--size", size, "-o", out});
        ASSERT_EQ(run.status, 0) << run.err;

        std::vector<std::uint32_t> px = Rendered(grid, -12.5, 33, 20, c.w, c.h);
        const QImage map(reinterpret_cast<const uchar *>(px.data()), c.w, c.h, c.w * 4,
                         QImage::Format_RGBX8888);
        const bool bmp = std::string(c.format) == "bmp";
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        if (bmp) {
            ASSERT_TRUE(QImageWriter(&buffer, c.format).write(map.convertToFormat(QImage::Format_RGB32)));
        } else {
            ASSERT_TRUE(files::WritePngImage(map, [&](const char *data, std::size_t size) {
                return buffer.write(data, qint64(size)) == qint64(size);
            }));
        }
        EXPECT_TRUE(ReadAll(out) == expected.toStdString());
    }
}

// The lossy types at --quality: the picture is the map, nearly, and a lower
// quality makes a smaller file.
TEST_F(Tools, RenderWritesLossyTypesAtTheQualityGiven) {
    const std::string gridPath = WriteGrid("grid.dat", 36, 18);
    const WorldGrid grid = Load(gridPath);
    const std::vector<std::uint32_t> expected = Rendered(grid, 40, -70, 180, 160, 80);
    for (const char *type : {"jpg", "webp"}) {
        if (!QImageWriter::supportedImageFormats().contains(type)) continue;
        SCOPED_TRACE(type);
        std::vector<std::size_t> sizes;
        for (const char *quality : {"10", "95"}) {
            const std::string out = Path(std::string("map-") + quality + "." + type);
            const ToolRun run = Start(RenderTool, {"--grid", gridPath, "--lat", "40", "--lon", "-70",
                                                   "--size", "160x80", "--quality", quality, "-o", out});
            ASSERT_EQ(run.status, 0) << run.err;
            sizes.push_back(ReadAll(out).size());
            const QImage image = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGBX8888);
            ASSERT_EQ(image.size(), QSize(160, 80));
            if (std::string(quality) != "95") continue;
            double error = 0;
            for (int y = 0; y < 80; ++y) {
                for (int x = 0; x < 160; ++x) {
                    const std::uint32_t a =
                        reinterpret_cast<const std::uint32_t *>(image.constScanLine(y))[x];
                    const std::uint32_t b = expected[std::size_t(y) * 160 + std::size_t(x)];
                    for (int shift : {0, 8, 16}) {
                        error += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                    }
                }
            }
            EXPECT_LT(error / (160 * 80 * 3), 6.0);
        }
        EXPECT_LT(sizes[0], sizes[1]);
    }
}

TEST_F(Tools, RenderWithoutAGridFileIsBlack) {
    const ToolRun run = Start(RenderTool, {"--grid", Path("missing.dat"), "--lat", "10", "--lon", "20",
                                           "--size", "20x10", "-o", Path("black.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;  // a note
    const std::vector<std::uint32_t> px = PixelsOf(QImage(QString::fromStdString(Path("black.png"))));
    EXPECT_EQ(px, std::vector<std::uint32_t>(200, 0xFF000000u));
    EXPECT_FALSE(fs::exists(Path("missing.dat")));
}

TEST_F(Tools, ThumbnailIsTheLibrarysThumbnail) {
    // A narrow grid, so that the thumbnail reaches the margin column W.
    const std::string gridPath = WriteGrid("grid.dat", 36, 18);
    const WorldGrid grid = Load(gridPath);
    std::vector<std::uint32_t> expected(PlainMapWidth * PlainMapHeight);
    DrawThumbnail(grid, PixelTarget{expected.data(), PlainMapWidth, PlainMapHeight, PlainMapWidth});
    for (const char *extension : {"bmp", "png"}) {
        const std::string out = Path(std::string("thumb.") + extension);
        const ToolRun run = Start(RenderTool, {"--grid", gridPath, "--thumbnail", "-o", out});
        ASSERT_EQ(run.status, 0) << run.err;
        if (std::string(extension) == "bmp") ExpectBmp24(out, 500, 250);
        ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(out))), expected, 500);
    }
}

// A W × H image whose pixels all differ.
QImage TestImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(10 + 20 * x, 200 - 30 * y, 7 * x + y));
    return image;
}

// Every cell, margin included, holds the map cell of the wrapped column and
// the clamped row.
void ExpectMarginFromTheMap(const WorldGrid &grid) {
    const std::int32_t w = grid.lMapWidth, h = grid.lMapHeight;
    for (std::int32_t y = -2; y <= h + 1; ++y) {
        for (std::int32_t x = -2; x <= w + 1; ++x) {
            EXPECT_EQ(grid.lMap(x, y), grid.lMap((x + w) % w, std::clamp(y, 0, h - 1)))
                << "cell " << x << ", " << y;
        }
    }
}

// The mean of four colours (0x00BBGGRR or pixels), each channel rounded to
// nearest, ties to even: the colour at the corner four pixels or cells share.
std::uint32_t MeanOfFour(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t mean = 0;
    for (int shift : {0, 8, 16}) {
        const int sum =
            int(a >> shift & 0xFF) + int(b >> shift & 0xFF) + int(c >> shift & 0xFF) + int(d >> shift & 0xFF);
        mean |= std::uint32_t(std::nearbyint(sum / 4.0)) << shift;
    }
    return mean;
}

TEST_F(Tools, ImportSamplesAtTheCellsPointsAndExportBetweenThem) {
    // Odd sizes, and one pixel off 2:1 (the most a world map may be).
    const QImage source = TestImage(9, 5);
    ASSERT_TRUE(source.save(QString::fromStdString(Path("source.png"))));
    ToolRun run = Start(GridTool, {"import", Path("source.png"), "-o", Path("grid.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const WorldGrid grid = Load(Path("grid.dat"));
    ASSERT_EQ(grid.lMapWidth, 9);
    ASSERT_EQ(grid.lMapHeight, 5);
    EXPECT_EQ(fs::file_size(Path("grid.dat")), GridFileBytes(9, 5));
    // Cell (x, y) is the point at the corner of pixels x - 1, x and y - 1, y:
    // their mean, the columns wrapping and the row above the pole the top row.
    const auto pixel = [&](std::int32_t x, std::int32_t y) {
        const QRgb p = source.pixel((x + 9) % 9, std::max(y, 0));
        return ColorRef(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
    };
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(grid.lMap(x, y),
                      MeanOfFour(pixel(x - 1, y - 1), pixel(x, y - 1), pixel(x - 1, y), pixel(x, y)))
                << "cell " << x << ", " << y;
        }
    }
    // Columns -2, -1 are W-2, W-1 and W, W+1 are 0, 1; rows -2, -1 repeat
    // row 0 and H, H+1 row H-1.
    EXPECT_EQ(grid.lMap(-2, 3), grid.lMap(7, 3));
    EXPECT_EQ(grid.lMap(10, 3), grid.lMap(1, 3));
    EXPECT_EQ(grid.lMap(-1, -2), grid.lMap(8, 0));
    EXPECT_EQ(grid.lMap(9, 6), grid.lMap(0, 4));
    ExpectMarginFromTheMap(grid);

    // Pixel (x, y) of the export is the area whose centre is the corner of
    // cells x, x + 1 and y, y + 1 (the row below the last the last row).
    std::vector<std::uint32_t> expected;
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 9; ++x) {
            const std::int32_t below = std::min(y + 1, 4);
            expected.push_back(PixelOf(MeanOfFour(grid.lMap(x, y), grid.lMap(x + 1, y), grid.lMap(x, below),
                                                  grid.lMap(x + 1, below))));
        }
    }
    // Every lossless type, TIFF among them, whose writer goes back in the
    // file to fill in offsets; PNG and BMP are written in bands.
    for (const char *extension : {"png", "bmp", "tif", "ppm"}) {
        SCOPED_TRACE(extension);
        const std::string out = Path(std::string("export.") + extension);
        run = Start(GridTool, {"export", Path("grid.dat"), "-o", out});
        ASSERT_EQ(run.status, 0) << run.err;
        ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(out))), expected, 9);
    }
}

// The brightness-weighted centre of image's pixels, as fractions of its width
// and height.
std::pair<double, double> Centroid(const QImage &image) {
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double v = qGreen(image.pixel(x, y));
            sum += v;
            sx += v * (x + 0.5);
            sy += v * (y + 0.5);
        }
    }
    return {sx / sum / image.width(), sy / sum / image.height()};
}

// An image made into a grid and the grid back into an image: a feature
// stays where it was, at the grid's own size and at finer and coarser ones.
TEST_F(Tools, ImportThenExportMovesNoFeature) {
    QImage source(72, 36, QImage::Format_RGB32);
    source.fill(Qt::black);
    for (int x = 20; x < 24; ++x)
        for (int y = 9; y < 12; ++y) source.setPixel(x, y, qRgb(0, 255, 0));
    source.setPixel(24, 10, qRgb(0, 128, 0));
    ASSERT_TRUE(source.save(QString::fromStdString(Path("source.png"))));
    const auto [cx, cy] = Centroid(source);
    for (const char *size : {"72x36", "144x72", "216x108", "36x18", "24x12"}) {
        SCOPED_TRACE(size);
        ToolRun run = Start(GridTool, {"import", Path("source.png"), "--size", size, "-o", Path("grid.dat")});
        ASSERT_EQ(run.status, 0) << run.err;
        run = Start(GridTool, {"export", Path("grid.dat"), "-o", Path("back.png")});
        ASSERT_EQ(run.status, 0) << run.err;
        const QImage back(QString::fromStdString(Path("back.png")));
        const auto [bx, by] = Centroid(back);
        // Within a twentieth of a pixel of the exported image.
        EXPECT_NEAR(bx, cx, 0.05 / back.width());
        EXPECT_NEAR(by, cy, 0.05 / back.height());
    }
}

TEST_F(Tools, ExportShowsTheMapCellsOnly) {
    const std::string gridPath = WriteGrid("grid.dat", 6, 3);
    const ToolRun run = Start(GridTool, {"export", gridPath, "-o", Path("map.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each pixel between four map cells: the columns wrap from 5 to 0 and the
    // last row is taken as the row below it, never the margin's own colours.
    std::vector<std::uint32_t> expected;
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 6; ++x) {
            const std::int32_t right = (x + 1) % 6, below = std::min(y + 1, 2);
            expected.push_back(PixelOf(MeanOfFour(CellColour(x, y), CellColour(right, y),
                                                  CellColour(x, below), CellColour(right, below))));
        }
    }
    ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(Path("map.png")))), expected, 6);
}

// Whether a child's peak memory tells what the tool needs: under
// AddressSanitizer its shadow memory and quarantine add hundreds of MB.
bool PeakMemoryMeasurable() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

// What a file's header promises costs nothing until it is there: an 8-byte
// grid file that claims 16380 × 16380 cells (1 GiB) is told about, drawn and
// exported in well under 100 MB, as the tool's own peak memory shows.
TEST_F(Tools, AShortGridFileCostsWhatItHoldsNotWhatItPromises) {
    if (!PeakMemoryMeasurable()) GTEST_SKIP() << "peak memory under AddressSanitizer";
    const std::int32_t header[2] = {16380, 16380};
    WriteBytes("lying.dat", std::string(reinterpret_cast<const char *>(header), sizeof header));
    struct Case {
        const char *what;
        std::string tool;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"info", GridTool, {"info", Path("lying.dat")}},
        {"render",
         RenderTool,
         {"--grid", Path("lying.dat"), "--lat", "10", "--lon", "10", "--size", "100x50", "-o",
          Path("x.bmp")}},
        {"export", GridTool, {"export", Path("lying.dat"), "-o", Path("x.png")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = Start(c.tool, c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakKiB, 100 * 1000) << "peak " << run.peakKiB << " KiB";
    }
}

// A large image made into a small grid holds the grid and a few of the
// image's rows, never the decoded image (a 16000 × 8000 one-bit PNG would
// take 512 MB as colours).
TEST_F(Tools, ALargePngIsImportedBandByBand) {
    if (!PeakMemoryMeasurable()) GTEST_SKIP() << "peak memory under AddressSanitizer";
    QImage source(16000, 8000, QImage::Format_Mono);
    source.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    source.fill(0);
    for (int y = 1000; y < 2000; ++y)
        for (int x = 3000; x < 5000; ++x) source.setPixel(x, y, 1);
    ASSERT_TRUE(source.save(QString::fromStdString(Path("large.png"))));
    const ToolRun run =
        Start(GridTool, {"import", Path("large.png"), "--size", "400x200", "-o", Path("grid.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(run.peakKiB, 100 * 1000) << "peak " << run.peakKiB << " KiB";
    const WorldGrid grid = Load(Path("grid.dat"));
    EXPECT_EQ(grid.lMapWidth, 400);
    EXPECT_EQ(grid.lMap(100, 37), 0xFFFFFFu);  // inside the white block
    EXPECT_EQ(grid.lMap(300, 150), 0u);
}

TEST_F(Tools, ImportResamplesToTheGivenSize) {
    ASSERT_TRUE(TestImage(8, 4).save(QString::fromStdString(Path("source.bmp"))));
    for (const char *size : {"24x12", "3x2", "1x1"}) {
        SCOPED_TRACE(size);
        const ToolRun run =
            Start(GridTool, {"import", Path("source.bmp"), "--size", size, "-o", Path("grid.dat")});
        ASSERT_EQ(run.status, 0) << run.err;
        const WorldGrid grid = Load(Path("grid.dat"));
        EXPECT_EQ(std::to_string(grid.lMapWidth) + "x" + std::to_string(grid.lMapHeight), size);
        ExpectMarginFromTheMap(grid);
    }
}

TEST_F(Tools, ImportOfAUniformImageStaysUniform) {
    // The smooth filter must not darken or tint anything at the edges.
    QImage source(9, 5, QImage::Format_RGB32);
    source.fill(qRgb(30, 120, 210));
    ASSERT_TRUE(source.save(QString::fromStdString(Path("source.png"))));
    const ToolRun run =
        Start(GridTool, {"import", Path("source.png"), "--size", "27x15", "-o", Path("grid.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    const WorldGrid grid = Load(Path("grid.dat"));
    EXPECT_EQ(std::vector<ColorRef>(grid.cells.begin(), grid.cells.end()),
              std::vector<ColorRef>(31 * 19, 0x00D2781Eu));
}

// The bundled maps as the build makes them: each a complete grid file of the
// size the list gives, made from its own image in data/ at that size.
TEST_F(Tools, BundledMapsAreCompleteGridsOfTheirImages) {
    const std::map<std::string, std::string> images{
        {"relief", "natural-earth-720x360.png"},
        {"satellite", "blue-marble-2700x1350.jpg"},
        {"city-lights", "city-lights-2700x1350.jpg"},
    };
    ASSERT_EQ(BundledMaps().size(), images.size());
    EXPECT_STREQ(DefaultBundledMap().shortName, "relief");
    EXPECT_EQ(BundledMapPath(DefaultBundledMap()), DefaultGridPath());
    const BundledMap *satellite = FindBundledMap("satellite");
    ASSERT_NE(satellite, nullptr);
    EXPECT_EQ(satellite->width, 2700);
    EXPECT_EQ(satellite->height, 1350);
    std::set<std::string> files;
    for (const BundledMap &map : BundledMaps()) {
        SCOPED_TRACE(map.shortName);
        EXPECT_EQ(FindBundledMap(map.shortName), &map);
        EXPECT_TRUE(files.insert(map.fileName).second) << "two maps share " << map.fileName;
        const std::string path = BundledMapPath(map);
        WorldGrid grid;
        const GridError e = LoadWorldGrid(path, grid, ThumbnailSize{PlainMapWidth, PlainMapHeight});
        ASSERT_FALSE(e) << e.message;
        EXPECT_EQ(grid.lMapWidth, map.width);
        EXPECT_EQ(grid.lMapHeight, map.height);
        EXPECT_EQ(fs::file_size(path), GridFileBytes(map.width, map.height));  // complete
        WorldGrid expected;
        const GridError imported = ImportMapImage(SourceData + "/" + images.at(map.shortName), expected,
                                                  MapImageOptions{map.width, map.height, {}});
        ASSERT_FALSE(imported) << imported.message;
        EXPECT_TRUE(grid.cells == expected.cells) << "not the grid of its image";
    }
    EXPECT_EQ(FindBundledMap("Satellite"), nullptr);  // short names only, as typed
}

TEST_F(Tools, RenderOfEachBundledMapByName) {
    for (const BundledMap &map : BundledMaps()) {
        SCOPED_TRACE(map.shortName);
        const ToolRun run = Start(RenderTool, {"--map", map.shortName, "--lat", "-33.9", "--lon", "151.2",
                                               "--size", "96x48", "-o", Path("map.png")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(Path("map.png")))),
                         Rendered(Load(BundledMapPath(map)), -33.9, 151.2, 180, 96, 48), 96);
    }
}

// --grid takes a map image too, told by its contents whatever its name, and
// draws exactly what its imported grid draws; nothing is written for it.
TEST_F(Tools, RenderOfAnImageIsTheRenderOfItsImportedGrid) {
    const QImage source = TestImage(12, 6);
    struct Case {
        const char *name;
        const char *format;
    };
    const Case cases[] = {
        {"map.png", "png"},
        {"map.jpg", "jpg"},
        {"image-named.dat", "png"},
        {"no-extension", "jpg"},
    };
    for (const Case &c : cases) ASSERT_TRUE(source.save(QString::fromStdString(Path(c.name)), c.format));
    const std::set<std::string> inputs = Listing();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorldGrid grid;
        const GridError e = ImportMapImage(Path(c.name), grid);
        ASSERT_FALSE(e) << e.message;
        ToolRun run = Start(RenderTool, {"--grid", Path(c.name), "--lat", "10", "--lon", "20", "--heading",
                                         "30", "--size", "48x24", "-o", Path("out.png")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(Path("out.png")))),
                         Rendered(grid, 10, 20, 30, 48, 24), 48);
        run = Start(RenderTool, {"--grid", Path(c.name), "--thumbnail", "-o", Path("out.bmp")});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::uint32_t> thumbnail(PlainMapWidth * PlainMapHeight);
        DrawThumbnail(grid, PixelTarget{thumbnail.data(), PlainMapWidth, PlainMapHeight, PlainMapWidth});
        ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(Path("out.bmp")))), thumbnail, 500);
        std::set<std::string> expected = inputs;
        expected.insert({"out.png", "out.bmp"});
        EXPECT_EQ(Listing(), expected);
        fs::remove(Path("out.png"));
        fs::remove(Path("out.bmp"));
    }
    // The grid file quillon-grid writes for an image is the grid drawn.
    const ToolRun run = Start(GridTool, {"import", Path("no-extension"), "-o", Path("grid.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    WorldGrid imported;
    ASSERT_FALSE(ImportMapImage(Path("no-extension"), imported));
    EXPECT_TRUE(Load(Path("grid.dat")).cells == imported.cells);
}

TEST_F(Tools, ListNamesEachBundledMapWithItsSizeSourceAndFile) {
    const ToolRun run = Start(GridTool, {"list"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < run.out.size(); start = end + 1) {
        end = run.out.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line is not ended";
        lines.push_back(run.out.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), BundledMaps().size() + 1);
    EXPECT_EQ(lines[0].substr(0, 5), "NAME ");
    for (std::size_t i = 0; i < BundledMaps().size(); ++i) {
        const BundledMap &map = BundledMaps()[i];
        const std::string &line = lines[i + 1];
        SCOPED_TRACE(line);
        EXPECT_EQ(line.substr(0, std::strlen(map.shortName) + 1), map.shortName + std::string(" "));
        for (const std::string &part : {std::to_string(map.width) + "x" + std::to_string(map.height),
                                        std::string(map.displayName), std::string(map.source)}) {
            EXPECT_NE(line.find("  " + part + "  "), std::string::npos) << part;
        }
        const std::string path = BundledMapPath(map);
        EXPECT_TRUE(line.ends_with("  " + path));
        EXPECT_TRUE(fs::is_regular_file(path));
        // The columns line up under the heading.
        EXPECT_EQ(line.find(map.displayName), lines[0].find("MAP"));
    }
}

struct InfoCase {
    const char *name;
    std::function<std::string(const Tools &)> make;  // writes the file, returns its name
    std::string report;                              // stdout, reason line excepted
    const char *reasonHas;                           // nullptr: no reason line
    int status;
};

TEST_F(Tools, InfoTellsCompleteShortAndUnusableFiles) {
    const auto header = [](std::int32_t w, std::int32_t h) {
        const std::int32_t words[2] = {w, h};
        return std::string(reinterpret_cast<const char *>(words), 8);
    };
    const InfoCase cases[] = {
        {"complete", [](const Tools &t) { return t.WriteGrid("g.dat", 36, 18); },
         "width: 36\nheight: 18\nexpected-bytes: 3528\nactual-bytes: 3528\nstatus: complete\n", nullptr, 0},
        {"longer", [](const Tools &t) { return t.WriteGrid("g.dat", 36, 18, SIZE_MAX, 12); },
         "width: 36\nheight: 18\nexpected-bytes: 3528\nactual-bytes: 3540\nstatus: complete\n", nullptr, 0},
        {"short", [](const Tools &t) { return t.WriteGrid("g.dat", 36, 18, 100); },
         "width: 36\nheight: 18\nexpected-bytes: 3528\nactual-bytes: 100\nstatus: short\n", nullptr, 0},
        {"header only",
         [&](const Tools &t) {
             t.WriteBytes("g.dat", header(2, 1));
             return t.Path("g.dat");
         },
         "width: 2\nheight: 1\nexpected-bytes: 128\nactual-bytes: 8\nstatus: short\n", nullptr, 0},
        {"empty",
         [](const Tools &t) {
             t.WriteBytes("g.dat", "");
             return t.Path("g.dat");
         },
         "width: 0\nheight: 0\nexpected-bytes: 72\nactual-bytes: 0\nstatus: short\n", nullptr, 0},
        {"negative width",
         [&](const Tools &t) {
             t.WriteBytes("g.dat", header(-1, 1));
             return t.Path("g.dat");
         },
         "width: -1\nheight: 1\nexpected-bytes: none\nactual-bytes: 8\nstatus: unusable\n", "-1", 1},
        {"overflowing height",
         [&](const Tools &t) {
             t.WriteBytes("g.dat", header(1, 2147483647));
             return t.Path("g.dat");
         },
         "width: 1\nheight: 2147483647\nexpected-bytes: 42949673028\nactual-bytes: 8\nstatus: unusable\n",
         "2147483647", 1},
        {"too large",
         [&](const Tools &t) {
             t.WriteBytes("g.dat", header(20000, 20000));
             return t.Path("g.dat");
         },
         "width: 20000\nheight: 20000\nexpected-bytes: 1600640072\nactual-bytes: 8\nstatus: unusable\n",
         "too large", 1},
        {"too wide for the thumbnail",
         [&](const Tools &t) {
             t.WriteBytes("g.dat", header(5000000, 0));
             return t.Path("g.dat");
         },
         "width: 5000000\nheight: 0\nexpected-bytes: 80000072\nactual-bytes: 8\nstatus: unusable\n",
         "thumbnail", 1},
        {"promising 1 GiB of cells",
         [&](const Tools &t) {
             t.WriteBytes("g.dat", header(16380, 16380));
             return t.Path("g.dat");
         },
         "width: 16380\nheight: 16380\nexpected-bytes: 1073741832\nactual-bytes: 8\nstatus: short\n", nullptr,
         0},
    };
    for (const InfoCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Start(GridTool, {"info", c.make(*this)});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
        const std::size_t reason = run.out.find("reason: ");
        EXPECT_EQ(run.out.substr(0, reason), c.report);
        if (c.reasonHas) {
            ASSERT_NE(reason, std::string::npos);
            const std::string line = run.out.substr(reason);
            EXPECT_NE(line.find(c.reasonHas), std::string::npos) << line;
            EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
            EXPECT_EQ(line.back(), '\n');
        } else {
            EXPECT_EQ(reason, std::string::npos);
        }
    }
}

struct BadCase {
    const char *what;
    bool render;                    // quillon-render, else quillon-grid
    std::vector<std::string> args;  // "@" at the start of an argument: a path in the work folder
};

TEST_F(Tools, BadInputGivesOneErrorLineAndNoFile) {
    WriteGrid("grid.dat", 36, 18);
    WriteBytes("negative.dat", std::string("\xff\xff\xff\xff\x01\x00\x00\x00", 8));
    WriteBytes("garbage.png", "this is not a picture");
    ASSERT_TRUE(TestImage(4, 2).save(QString::fromStdString(Path("image.png"))));
    // Damaged pictures: the first half of a real PNG and of a real JPEG.
    for (const char *type : {"png", "jpg"}) {
        const std::string whole = Path(std::string("whole.") + type);
        ASSERT_TRUE(TestImage(64, 32).save(QString::fromStdString(whole)));
        std::ifstream in(whole, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        WriteBytes(std::string("cut.") + type, bytes.substr(0, bytes.size() / 2));
        fs::remove(whole);
    }
    fs::create_directories(dir_ / "folder");
    const std::vector<std::string> map{"--grid", "@grid.dat", "--lat", "10", "--lon", "20", "--size", "8x4"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = map;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const BadCase cases[] = {
        {"unknown option", true, with({"--colour", "red", "-o", "@out.bmp"})},
        {"missing -o", true, with({})},
        {"-o without a value", true, with({"-o"})},
        {"latitude 91", true, {"--grid", "@grid.dat", "--lat", "91", "--lon", "0", "-o", "@out.bmp"}},
        {"latitude -90.5", true, {"--grid", "@grid.dat", "--lat", "-90.5", "--lon", "0", "-o", "@out.bmp"}},
        {"longitude abc", true, {"--grid", "@grid.dat", "--lat", "1", "--lon", "abc", "-o", "@out.bmp"}},
        {"longitude 180.5", true, {"--grid", "@grid.dat", "--lat", "1", "--lon", "180.5", "-o", "@out.bmp"}},
        {"decimal comma", true, {"--grid", "@grid.dat", "--lat", "51,5", "--lon", "0", "-o", "@out.bmp"}},
        {"trailing garbage", true, {"--grid", "@grid.dat", "--lat", "5x", "--lon", "0", "-o", "@out.bmp"}},
        {"infinite heading", true, with({"--heading", "inf", "-o", "@out.bmp"})},
        {"heading 360.5", true, with({"--heading", "360.5", "-o", "@out.bmp"})},
        {"missing latitude", true, {"--grid", "@grid.dat", "--lon", "0", "-o", "@out.bmp"}},
        {"size 0x5", true, with({"--size", "0x5", "-o", "@out.bmp"})},
        {"size 5965233x5", true, with({"--size", "5965233x5", "-o", "@out.bmp"})},
        {"size 5", true, with({"--size", "5", "-o", "@out.bmp"})},
        {"option twice", true, with({"--lat", "11", "-o", "@out.bmp"})},
        {"stray argument", true, with({"-o", "@out.bmp", "extra"})},
        {"unknown extension", true, with({"-o", "@out.xyz"})},
        {"an icon, which shrinks the map", true, with({"-o", "@out.ico"})},
        {"quality for a lossless type", true, with({"--quality", "50", "-o", "@out.png"})},
        {"quality 101", true, with({"--quality", "101", "-o", "@out.jpg"})},
        {"quality 2.5", true, with({"--quality", "2.5", "-o", "@out.jpg"})},
        {"georef of the thumbnail",
         true,
         {"--grid", "@grid.dat", "--thumbnail", "--georef", "-o", "@out.png"}},
        {"no extension", true, with({"-o", "@out"})},
        {"thumbnail with a latitude", true, {"--thumbnail", "--lat", "1", "-o", "@out.bmp"}},
        {"unreadable grid", true, {"--grid", "@folder", "--lat", "1", "--lon", "1", "-o", "@out.bmp"}},
        {"negative-width grid",
         true,
         {"--grid", "@negative.dat", "--lat", "1", "--lon", "1", "-o", "@out.png"}},
        {"negative-width grid, thumbnail",
         true,
         {"--grid", "@negative.dat", "--thumbnail", "-o", "@out.png"}},
        {"output folder missing", true, with({"-o", "@nowhere/out.bmp"})},
        {"map given twice", true, {"--map", "relief", "--map", "satellite", "--thumbnail", "-o", "@out.png"}},
        {"render from a cut JPEG", true, {"--grid", "@cut.jpg", "--thumbnail", "-o", "@out.png"}},
        {"render from garbage", true, {"--grid", "@garbage.png", "--thumbnail", "-o", "@out.png"}},
        {"no command", false, {}},
        {"unknown command", false, {"convert", "@image.png", "-o", "@out.dat"}},
        {"import without -o", false, {"import", "@image.png"}},
        {"import without image", false, {"import", "-o", "@out.dat"}},
        {"import of a missing image", false, {"import", "@missing.png", "-o", "@out.dat"}},
        {"import of garbage", false, {"import", "@garbage.png", "-o", "@out.dat"}},
        {"import of a cut PNG", false, {"import", "@cut.png", "-o", "@out.dat"}},
        {"import of a cut JPEG", false, {"import", "@cut.jpg", "-o", "@out.dat"}},
        {"import size 0x5", false, {"import", "@image.png", "--size", "0x5", "-o", "@out.dat"}},
        {"import too large for the program",
         false,
         {"import", "@image.png", "--size", "20000x20000", "-o", "@out.dat"}},
        {"import with two images", false, {"import", "@image.png", "@image.png", "-o", "@out.dat"}},
        {"export of a negative-width grid", false, {"export", "@negative.dat", "-o", "@out.png"}},
        {"export of a missing grid", false, {"export", "@missing.dat", "-o", "@out.png"}},
        {"export of an unreadable grid", false, {"export", "@folder", "-o", "@out.png"}},
        {"export to an unknown type", false, {"export", "@grid.dat", "-o", "@out.xyz"}},
        {"info of a missing file", false, {"info", "@missing.dat"}},
        {"info of a folder", false, {"info", "@folder"}},
        {"info with an option", false, {"info", "@grid.dat", "-o", "@out.txt"}},
        {"list with an argument", false, {"list", "@grid.dat"}},
        {"list with an option", false, {"list", "-o", "@out.txt"}},
    };
    const std::set<std::string> before = Listing();
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (const std::string &a : c.args) args.push_back(a[0] == '@' ? Path(a.substr(1)) : a);
        const ToolRun run = Start(c.render ? RenderTool : GridTool, args);
        EXPECT_GT(run.status, 0);
        const std::string prefix = c.render ? "quillon-render: " : "quillon-grid: ";
        EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Listing(), before);  // no output, no temporary file
    }
}

struct InputCase {
    const char *what;
    bool render;                    // quillon-render, else quillon-grid
    std::vector<std::string> args;  // "@" at the start: a path in the work folder
    int status;
    std::string err;  // the whole of stderr after the tool's name; "@" as in args
};

// Inputs that are not what they seem: each is refused at once with one line
// that says what is wrong. A FIFO used to block every tool for ever, info
// read a device twice, a folder was "File not found", an image beyond the
// allocation limit could not "read image data", and an empty grid name was
// a missing file (a black map, exit 0).
TEST_F(Tools, InputsThatAreNotWhatTheySeemAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directories(dir_ / "folder");
    WriteBytes("huge.png", PngHeader(60000, 30000));
    WriteGrid("grid.dat", 36, 18);
    ASSERT_TRUE(TestImage(8, 8).save(QString::fromStdString(Path("square.png"))));
    const std::string square =
        "@square.png: the image is 8 x 8 pixels, not a world map: a plate "
        "carrée world map is twice as wide as high (such as 16 x 8)";
    const InputCase cases[] = {
        {"render from a FIFO",
         true,
         {"--grid", "@fifo", "--lat", "1", "--lon", "1", "-o", "@out.bmp"},
         1,
         "@fifo: is a named pipe (FIFO), not a grid file"},
        {"thumbnail of a device",
         true,
         {"--grid", "/dev/zero", "--thumbnail", "-o", "@out.png"},
         1,
         "/dev/zero: is a character device, not a grid file"},
        {"export of a FIFO",
         false,
         {"export", "@fifo", "-o", "@out.png"},
         1,
         "@fifo: is a named pipe (FIFO), not a grid file"},
        {"export of a folder",
         false,
         {"export", "@folder", "-o", "@out.png"},
         1,
         "@folder: is a folder, not a grid file"},
        {"info of a FIFO", false, {"info", "@fifo"}, 1, "@fifo: is a named pipe (FIFO), not a grid file"},
        {"info of /dev/urandom",
         false,
         {"info", "/dev/urandom"},
         1,
         "/dev/urandom: is a character device, not a grid file"},
        {"import of a FIFO",
         false,
         {"import", "@fifo", "-o", "@out.dat"},
         1,
         "@fifo: is a named pipe (FIFO), not an image"},
        {"import of a folder",
         false,
         {"import", "@folder", "-o", "@out.dat"},
         1,
         "@folder: is a folder, not an image"},
        {"import of a device",
         false,
         {"import", "/dev/zero", "-o", "@out.dat"},
         1,
         "/dev/zero: is a character device, not an image"},
        {"import of a 60000 x 30000 PNG",
         false,
         {"import", "@huge.png", "-o", "@out.dat"},
         1,
         "@huge.png: a grid of 60000 x 30000 cells is too large: it needs 6.8 GiB; "
         "at most 1 GiB"},
        {"empty grid name",
         true,
         {"--grid", "", "--lat", "1", "--lon", "1", "-o", "@out.bmp"},
         2,
         "--grid is an empty file name (see --help)"},
        {"empty grid name, thumbnail",
         true,
         {"--grid=", "--thumbnail", "-o", "@out.bmp"},
         2,
         "--grid is an empty file name (see --help)"},
        {"export of an empty name",
         false,
         {"export", "", "-o", "@out.png"},
         2,
         "FILE is an empty file name (see --help)"},
        {"info of an empty name", false, {"info", ""}, 2, "FILE is an empty file name (see --help)"},
        {"import of an empty name",
         false,
         {"import", "", "-o", "@out.dat"},
         2,
         "IMAGE is an empty file name (see --help)"},
        {"import of a square image", false, {"import", "@square.png", "-o", "@out.dat"}, 1, square},
        {"render from a square image",
         true,
         {"--grid", "@square.png", "--lat", "1", "--lon", "1", "-o", "@out.bmp"},
         1,
         square},
        {"render of an unknown map",
         true,
         {"--map", "moon", "--lat", "1", "--lon", "1", "-o", "@out.bmp"},
         2,
         "--map 'moon' is not a bundled map: use one of relief, satellite, city-lights"},
        {"render from a grid and a map",
         true,
         {"--grid", "@grid.dat", "--map", "satellite", "--thumbnail", "-o", "@out.bmp"},
         2,
         "--grid and --map cannot be combined: give one map"},
    };
    const std::set<std::string> before = Listing();
    const auto inWork = [&](const std::string &text) {
        return !text.empty() && text[0] == '@' ? Path(text.substr(1)) : text;
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (const std::string &a : c.args) args.push_back(inWork(a));
        const ToolRun run = Start(c.render ? RenderTool : GridTool, args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, (c.render ? "quillon-render: " : "quillon-grid: ") + inWork(c.err) + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Listing(), before);
    }
}

// File names are byte strings: names that are not valid UTF-8 are read and
// written exactly as given (they used to become U+FFFD: a missing grid, a
// black map and an output under another name).
TEST_F(Tools, FileNamesAreTheBytesGiven) {
    const std::string grid = WriteGrid("grid\xff\xfe.dat", 36, 18);
    ToolRun run = Start(RenderTool, {"--grid", grid, "--lat", "10", "--lon", "20", "--size", "16x8", "-o",
                                     Path("map\xe9.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Read by its bytes: QImage would take a QString name.
    const auto image = [](const std::string &path) {
        const std::string bytes = ReadAll(path);
        return QImage::fromData(QByteArray(bytes.data(), qsizetype(bytes.size())));
    };
    ExpectSamePixels(PixelsOf(image(Path("map\xe9.png"))), Rendered(Load(grid), 10, 20, 180, 16, 8), 16);
    // One colour, which the import and the export keep exactly.
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 210));
    ASSERT_TRUE(picture.save(QString::fromStdString(Path("plain.png"))));
    fs::rename(Path("plain.png"), Path("picture\xfc.png"));
    run = Start(GridTool, {"import", Path("picture\xfc.png"), "-o", Path("cells\xfd.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Start(GridTool, {"export", Path("cells\xfd.dat"), "-o", Path("back\xfb.bmp")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Start(GridTool, {"info", Path("cells\xfd.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 19), "width: 8\nheight: 4\n");
    ExpectSamePixels(PixelsOf(image(Path("back\xfb.bmp"))), PixelsOf(picture), 8);
    EXPECT_EQ(Listing(), (std::set<std::string>{"grid\xff\xfe.dat", "map\xe9.png", "picture\xfc.png",
                                                "cells\xfd.dat", "back\xfb.bmp"}));
}

TEST_F(Tools, FailedRunLeavesAnExistingOutputAlone) {
    WriteBytes("out.bmp", "old");
    WriteBytes("negative.dat", std::string("\xff\xff\xff\xff\x01\x00\x00\x00", 8));
    const ToolRun run = Start(
        RenderTool, {"--grid", Path("negative.dat"), "--lat", "1", "--lon", "1", "-o", Path("out.bmp")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadAll(Path("out.bmp")), "old");
}

TEST_F(Tools, HelpGoesToStdoutAndSucceeds) {
    const std::pair<bool, std::vector<std::string>> cases[] = {
        {true, {"--help"}},        {true, {"-h"}},
        {false, {"--help"}},       {false, {"import", "--help"}},
        {false, {"export", "-h"}}, {false, {"info", "--help"}},
    };
    for (const auto &[render, args] : cases) {
        SCOPED_TRACE(args.back());
        const ToolRun run = Start(render ? RenderTool : GridTool, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.substr(0, 7), "Usage: ");
        EXPECT_EQ(run.err, "");
    }
}

// Checks the one-line failure of a tool: status, the line and a piece of it.
void ExpectOneLineFailure(const ToolRun &run, int status, const std::string &has) {
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(has), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

// Renaming a new file over a name replaces whatever the name is, a device
// node or a pipe as well: every writer refuses an output that is not a
// regular file after following links, and leaves it as it was.
TEST_F(Tools, OutputNotARegularFileIsLeftAlone) {
    WriteGrid("grid.dat", 36, 18);
    ASSERT_TRUE(TestImage(8, 4).save(QString::fromStdString(Path("image.png"))));
    // Each kind of node twice: with a picture's extension for the image
    // writers and a grid's for import.
    std::vector<std::pair<std::string, std::string>> nodes;  // name, what the message says
    for (const char *ext : {".png", ".dat"}) {
        const std::string e = ext;
        fs::create_directory(dir_ / ("folder" + e));
        ASSERT_EQ(::mkfifo(Path("fifo" + e).c_str(), 0644), 0);
        fs::create_symlink("folder" + e, dir_ / ("link-to-folder" + e));
        fs::create_symlink("fifo" + e, dir_ / ("link-to-fifo" + e));
        nodes.push_back({"folder" + e, "is a folder, not a file"});
        nodes.push_back({"fifo" + e, "is a named pipe (FIFO), not a file"});
        nodes.push_back({"link-to-folder" + e, "is a symbolic link to a folder, not to a file"});
        nodes.push_back({"link-to-fifo" + e, "is a symbolic link to a named pipe (FIFO), not to a file"});
        if (MakeSocket(Path("socket" + e))) nodes.push_back({"socket" + e, "is a socket, not a file"});
        // A device node of our own (as /dev/null), so that a fault replaces
        // nothing outside the test's folder; only root may make one.
        if (::mknod(Path("device" + e).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
            fs::create_symlink("device" + e, dir_ / ("link-to-device" + e));
            nodes.push_back({"device" + e, "is a character device, not a file"});
            nodes.push_back(
                {"link-to-device" + e, "is a symbolic link to a character device, not to a file"});
        }
    }
    const std::set<std::string> before = Listing();
    for (const auto &[name, says] : nodes) {
        const bool grid = name.ends_with(".dat");
        const std::vector<std::vector<std::string>> runs =
            grid ? std::vector<std::vector<std::string>>{{GridTool, "import", Path("image.png"), "-o",
                                                          Path(name)}}
                 : std::vector<std::vector<std::string>>{
                       {RenderTool, "--grid", Path("grid.dat"), "--lat", "1", "--lon", "2", "--size", "8x4",
                        "-o", Path(name)},
                       {RenderTool, "--grid", Path("grid.dat"), "--thumbnail", "-o", Path(name)},
                       {GridTool, "export", Path("grid.dat"), "-o", Path(name)}};
        for (const std::vector<std::string> &run : runs) {
            SCOPED_TRACE(name + " " + run[1]);
            const Node node = NodeAt(Path(name));
            ExpectOneLineFailure(Start(run[0], {run.begin() + 1, run.end()}), 1, says);
            EXPECT_EQ(NodeAt(Path(name)), node);
            EXPECT_EQ(Listing(), before);
        }
    }
}

// A link to a regular file stays a link; the file it names gets the output.
TEST_F(Tools, OutputThroughALinkReplacesTheFileAndKeepsTheLink) {
    const std::string gridPath = WriteGrid("grid.dat", 36, 18);
    ASSERT_TRUE(TestImage(8, 4).save(QString::fromStdString(Path("image.png"))));
    fs::create_directory(dir_ / "real");
    WriteBytes("real/map.png", "old picture");
    WriteBytes("real/grid.dat", "old grid");
    fs::create_symlink("real/map.png", dir_ / "map.png");
    fs::create_symlink(dir_ / "real" / "grid.dat", dir_ / "new.dat");
    ToolRun run = Start(
        RenderTool, {"--grid", gridPath, "--lat", "1", "--lon", "2", "--size", "8x4", "-o", Path("map.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Start(GridTool, {"import", Path("image.png"), "-o", Path("new.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::read_symlink(dir_ / "map.png"), "real/map.png");
    EXPECT_EQ(fs::read_symlink(dir_ / "new.dat"), dir_ / "real" / "grid.dat");
    EXPECT_EQ(QImage(QString::fromStdString(Path("real/map.png"))).size(), QSize(8, 4));
    EXPECT_EQ(Load(Path("real/grid.dat")).lMapWidth, 8);
    EXPECT_EQ(Listing(), (std::set<std::string>{"grid.dat", "image.png", "map.png", "new.dat", "real",
                                                "real/grid.dat", "real/map.png"}));
}

// An output that is the input, or grid data under a picture's name, would
// destroy the input or pass for a picture: refused as a bad command line,
// before anything is read.
TEST_F(Tools, OutputThatIsTheInputOrGridDataUnderAnImageNameIsRefused) {
    ASSERT_TRUE(TestImage(8, 4).save(QString::fromStdString(Path("same.jpg")), "jpg"));
    ASSERT_TRUE(TestImage(8, 4).save(QString::fromStdString(Path("picture")), "png"));
    fs::create_symlink("picture", dir_ / "link-to-picture");
    WriteGrid("grid.png", 36, 18);  // a grid under a picture's name
    WriteGrid("grid.bmp", 36, 18);
    const std::string isInput = "is the input file";
    const std::string imageName = "is an image extension, but the output is grid data";
    struct Case {
        bool render;
        std::vector<std::string> args;  // "@": a path in the work folder
        std::string has;
    };
    const Case cases[] = {
        {false, {"import", "@same.jpg", "-o", "@same.jpg"}, imageName},
        {false, {"import", "@picture", "-o", "@picture"}, isInput},
        {false, {"import", "@picture", "-o", "@link-to-picture"}, isInput},
        {false, {"import", "@link-to-picture", "-o", "@picture"}, isInput},
        {false, {"import", "@picture", "-o", "@grid.png"}, imageName},
        {false, {"import", "@picture", "-o", "@new.PNG"}, imageName},
        {false, {"import", "@picture", "-o", "@new.jpeg"}, imageName},
        {false, {"import", "@picture", "-o", "@new.bmp"}, imageName},
        {false, {"import", "@picture", "-o", "@new.tif"}, imageName},
        {false, {"import", "@picture", "-o", "@new.tiff"}, imageName},
        {false, {"import", "@picture", "-o", "@new.webp"}, imageName},
        {false, {"import", "@picture", "-o", "@new.gif"}, imageName},
        {false, {"export", "@grid.bmp", "-o", "@grid.bmp"}, isInput},
        {true, {"--grid", "@grid.png", "--thumbnail", "-o", "@grid.png"}, isInput},
    };
    const std::set<std::string> before = Listing();
    std::vector<std::string> contents;
    for (const std::string &name : before)
        contents.push_back(fs::is_symlink(dir_ / name) ? "" : ReadAll(dir_ / name));
    for (const Case &c : cases) {
        std::vector<std::string> args;
        for (const std::string &a : c.args) args.push_back(a[0] == '@' ? Path(a.substr(1)) : a);
        SCOPED_TRACE(c.args[1] + " -o " + c.args.back());
        ExpectOneLineFailure(Start(c.render ? RenderTool : GridTool, args), 2, c.has);
        EXPECT_EQ(Listing(), before);
    }
    std::vector<std::string> after;
    for (const std::string &name : before)
        after.push_back(fs::is_symlink(dir_ / name) ? "" : ReadAll(dir_ / name));
    EXPECT_TRUE(after == contents) << "an input changed";
    // A plain grid name is fine.
    const ToolRun run = Start(GridTool, {"import", Path("picture"), "-o", Path("picture.dat")});
    EXPECT_EQ(run.status, 0) << run.err;
}

// A write cut short, as on a full disk: the system's reason on one line (not
// "Unknown error", and no "libpng error" line from the PNG writer), the old
// file whole and no temporary file left. Without its own care, a tool would
// also be killed by the file-size limit's signal.
TEST_F(Tools, FullDiskGivesTheSystemsReasonOnOneLine) {
    ASSERT_TRUE(TestImage(100, 50).save(QString::fromStdString(Path("image.png"))));
    const std::vector<std::string> render{"--lat", "51.5", "--lon", "0", "--size", "800x400", "-o"};
    struct Case {
        bool render;
        std::vector<std::string> args;  // the output's name follows
        std::string output;
    };
    const Case cases[] = {
        {true, render, "map.png"},
        {true, render, "map.bmp"},
        {true, {"--thumbnail", "-o"}, "thumb.png"},
        {false, {"import", Path("image.png"), "--size", "200x100", "-o"}, "grid.dat"},
        {false, {"export", BundledGrid, "-o"}, "world.png"},
        {false, {"export", BundledGrid, "-o"}, "world.tif"},
        {false, {"export", BundledGrid, "-o"}, "world.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        WriteBytes(c.output, "the old file");
        std::vector<std::string> args = c.args;
        args.push_back(Path(c.output));
        const ToolRun run = Start(c.render ? RenderTool : GridTool, args, 16 * 1024);
        ExpectOneLineFailure(run, 1, std::string(": cannot write: ") + std::strerror(EFBIG));
        EXPECT_EQ(run.err.find("Unknown error"), std::string::npos) << run.err;
        EXPECT_EQ(ReadAll(Path(c.output)), "the old file");
        EXPECT_EQ(Listing(), (std::set<std::string>{"image.png", c.output}));
        fs::remove(Path(c.output));
    }
}

// Formats that shrink the map (icons) or drop its colours are refused before
// any work; so is a size that a format cannot hold.
TEST_F(Tools, ExportRefusesFormatsThatDoNotKeepTheWholeMap) {
    WriteGrid("grid.dat", 36, 18);
    const std::string cannot = "picture cannot hold the whole map";
    for (const char *ext : {"ico", "cur", "icns", "ICO", "pbm", "pgm", "xbm", "wbmp"}) {
        SCOPED_TRACE(ext);
        ExpectOneLineFailure(
            Start(GridTool, {"export", Path("grid.dat"), "-o", Path(std::string("x.") + ext)}), 2, cannot);
        EXPECT_EQ(Listing(), std::set<std::string>{"grid.dat"});
    }
    ExpectOneLineFailure(Start(RenderTool, {"--grid", Path("grid.dat"), "--thumbnail", "-o", Path("x.ico")}),
                         2, cannot);
    // A BMP file holds its length in 32 bits.
    ExpectOneLineFailure(Start(RenderTool, {"--grid", Path("grid.dat"), "--lat", "1", "--lon", "2", "--size",
                                            "37838x37838", "-o", Path("x.bmp")}),
                         1, "a .bmp file holds less than 4 GiB");
    EXPECT_EQ(Listing(), std::set<std::string>{"grid.dat"});

    // One more column than WebP allows.
    WriteGrid("wide.dat", 16384, 1);
    if (QImageWriter::supportedImageFormats().contains("webp")) {
        ExpectOneLineFailure(Start(GridTool, {"export", Path("wide.dat"), "-o", Path("wide.webp")}), 1,
                             "a .webp picture has at most 16383 pixels a side, and the map is 16384 x 1");
    }
    const ToolRun run = Start(GridTool, {"export", Path("wide.dat"), "-o", Path("wide.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(QImage(QString::fromStdString(Path("wide.png"))).size(), QSize(16384, 1));
    EXPECT_EQ(Listing(), (std::set<std::string>{"grid.dat", "wide.dat", "wide.png"}));
}

// Where the output goes is checked first: an input that would take long to
// read or render, or that is broken, is not even looked at.
TEST_F(Tools, OutputPlaceIsCheckedBeforeAnyWork) {
    WriteBytes("negative.dat", std::string("\xff\xff\xff\xff\x01\x00\x00\x00", 8));
    WriteBytes("garbage.png", "this is not a picture");
    WriteBytes("plain", "a plain file");
    const std::string missing = std::strerror(ENOENT);
    const std::string notFolder = std::strerror(ENOTDIR);
    struct Case {
        bool render;
        std::vector<std::string> args;
        std::string has;
    };
    const Case cases[] = {
        {true,
         {"--grid", "@negative.dat", "--lat", "1", "--lon", "1", "-o", "@nowhere/map.png"},
         "nowhere/map.png: cannot write: " + missing},
        {true,
         {"--grid", "@negative.dat", "--thumbnail", "-o", "@plain/map.bmp"},
         "plain/map.bmp: cannot write: " + notFolder},
        {false,
         {"import", "@garbage.png", "-o", "@nowhere/grid.dat"},
         "nowhere/grid.dat: cannot write: " + missing},
        {false,
         {"import", "@missing.png", "-o", "@nowhere/grid.dat"},
         "nowhere/grid.dat: cannot write: " + missing},
        {false,
         {"export", "@negative.dat", "-o", "@plain/map.png"},
         "plain/map.png: cannot write: " + notFolder},
    };
    const std::set<std::string> before = Listing();
    for (const Case &c : cases) {
        std::vector<std::string> args;
        for (const std::string &a : c.args) args.push_back(a[0] == '@' ? Path(a.substr(1)) : a);
        SCOPED_TRACE(c.has);
        ExpectOneLineFailure(Start(c.render ? RenderTool : GridTool, args), 1, c.has);
        EXPECT_EQ(Listing(), before);
    }
}

// A name with a newline neither breaks a message in two nor shows as
// another name: it is quoted with C escapes.
TEST_F(Tools, PathsWithControlCharactersStayOnOneLine) {
    // The note about a missing grid.
    ToolRun run = Start(RenderTool, {"--grid", Path("no\ngrid.dat"), "--thumbnail", "-o", Path("map.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("no\\ngrid.dat\" does not exist"), std::string::npos) << run.err;

    // Failures naming the output.
    WriteGrid("grid.dat", 36, 18);
    fs::create_directory(dir_ / "a\nfolder.png");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"export", Path("grid.dat"), "-o", Path("a\nfolder.png")},
         "a\\nfolder.png\": cannot write: is a folder"},
        {{"export", Path("grid.dat"), "-o", Path("no\nwhere/x.png")}, "no\\nwhere/x.png\": cannot write: "},
        {{"import", Path("map.png"), "-o", Path("tab\there.png")},
         "tab\\there.png\": .png is an image extension"},
    };
    for (const auto &[args, has] : cases) {
        SCOPED_TRACE(has);
        run = Start(GridTool, args);
        EXPECT_GT(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(has), std::string::npos) << run.err;
    }
}

// ---------------------------------------------------------------------------
// The round map and the night side.
// ---------------------------------------------------------------------------

// The pixels of a picture as 0xAABBGGRR, alpha kept.
std::vector<std::uint32_t> RgbaPixelsOf(const QImage &image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint32_t> px;
    for (int y = 0; y < rgba.height(); ++y) {
        const auto *line = reinterpret_cast<const std::uint32_t *>(rgba.constScanLine(y));
        px.insert(px.end(), line, line + rgba.width());
    }
    return px;
}

// The round map RenderRound draws for (lat, lon) and a heading in degrees,
// transparent around the disc.
std::vector<std::uint32_t> RenderedRound(const WorldGrid &grid, double lat, double lon, double heading,
                                         std::int32_t n) {
    std::vector<std::uint32_t> px(std::size_t(n) * n);
    const RoundView view{DegToRad(-lat), DegToRad(lon), DegToRad(heading)};  // as given
    RenderRound(grid, view, PixelTarget{px.data(), n, n, n}, 0);
    return px;
}

TEST_F(Tools, RenderRoundWritesTheLibrarysPixels) {
    const std::string gridPath = WriteGrid("grid.dat", 36, 18);
    const WorldGrid grid = Load(gridPath);
    struct Case {
        std::vector<std::string> options;
        double lat, lon, heading;  // the heading of the round map defaults to 0
        std::int32_t n;
        const char *extension;
    };
    const Case cases[] = {
        {{"--lat", "51.5", "--lon", "0"}, 51.5, 0, 0, 800, "png"},  // the default size
        {{"--lat", "-33.9", "--lon", "151.2", "--size", "61", "--heading", "90"},
         -33.9,
         151.2,
         90,
         61,
         "png"},
        {{"--lat", "90", "--lon", "10", "--size", "40x40"}, 90, 10, 0, 40, "bmp"},
        {{"--lat", "0", "--lon", "-180", "--size", "1", "--heading", "-45.5"}, 0, -180, -45.5, 1, "png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options[1] + " " + c.options[3] + " " + c.extension);
        const std::string out = Path(std::string("disc.") + c.extension);
        std::vector<std::string> args{"--grid", gridPath, "--shape", "round", "-o", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = Start(RenderTool, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const QImage image(QString::fromStdString(out));
        ASSERT_EQ(image.size(), QSize(c.n, c.n));
        std::vector<std::uint32_t> expected = RenderedRound(grid, c.lat, c.lon, c.heading, c.n);
        if (std::string(c.extension) == "bmp") {
            ExpectBmp24(out, c.n, c.n);
            for (std::uint32_t &p : expected) p |= 0xFF000000u;  // no alpha: black outside
        } else {
            EXPECT_TRUE(image.hasAlphaChannel());
        }
        ExpectSamePixels(RgbaPixelsOf(image), expected, c.n);
        if (c.n > 2) {
            EXPECT_EQ(RgbaPixelsOf(image)[0], std::string(c.extension) == "png" ? 0u : 0xFF000000u);
        }
    }
}

// The overlay in the disc: drawn over the map, nothing outside the disc but
// the antialiased edge of the rim, which stays partly transparent.
TEST_F(Tools, RenderRoundWithOverlay) {
    const std::string gridPath = WriteGrid("grid.dat", 72, 36);
    const WorldGrid grid = Load(gridPath);
    const ToolRun run =
        Start(RenderTool, {"--grid", gridPath, "--shape", "round", "--lat", "51.5", "--lon", "0", "--size",
                           "300", "--overlay", "rings,bearings", "-o", Path("disc.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::uint32_t> drawn = RgbaPixelsOf(QImage(QString::fromStdString(Path("disc.png"))));
    const std::vector<std::uint32_t> plain = RenderedRound(grid, 51.5, 0, 0, 300);
    ASSERT_EQ(drawn.size(), plain.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const std::int32_t x = std::int32_t(i % 300), y = std::int32_t(i / 300);
        const double r = std::hypot(x + 0.5 - 150, y + 0.5 - 150);
        if (r > 152) {
            EXPECT_EQ(drawn[i], 0u) << x << ", " << y;  // clear outside
        }
        if (r < 148) {
            EXPECT_EQ(drawn[i] >> 24, 0xFFu) << x << ", " << y;  // opaque inside
        }
        changed += drawn[i] != plain[i];
    }
    EXPECT_GT(changed, 1000u);
    // The readout of the disc: its centre is the top point, as given (north
    // of the rectangle's 88° too); a corner lies outside the disc.
    const ToolRun centre = Start(RenderTool, {"--grid", gridPath, "--shape", "round", "--size", "801",
                                              "--lat", "89.5", "--lon", "2", "--describe", "400,400"});
    EXPECT_EQ(centre.status, 0) << centre.err;
    EXPECT_NE(centre.out.find("89.50\u00B0 N 2.00\u00B0 E \u00B7 0 km"), std::string::npos) << centre.out;
    EXPECT_EQ(centre.err, "");
    const ToolRun corner = Start(RenderTool, {"--grid", gridPath, "--shape", "round", "--lat", "1", "--lon",
                                              "2", "--describe", "3,4"});
    EXPECT_EQ(corner.status, 2);
    EXPECT_NE(corner.err.find("lies outside the disc of the 800 px round map"), std::string::npos)
        << corner.err;
    // The rectangle of such a top point is drawn from 88° N, and says so.
    const ToolRun raised =
        Start(RenderTool, {"--grid", gridPath, "--lat", "89.5", "--lon", "2", "--describe", "3,4"});
    EXPECT_EQ(raised.status, 0);
    EXPECT_NE(raised.err.find("drawn from 88.0\u00B0 N"), std::string::npos) << raised.err;
}

TEST_F(Tools, RenderRoundAndNightRefuseBadOptions) {
    const std::string grid = WriteGrid("grid.dat", 8, 4);
    const std::vector<std::string> base{"--grid", grid, "--lat", "1", "--lon", "2", "-o", Path("map.png")};
    const struct {
        std::vector<std::string> extra;
        const char *has;
    } cases[] = {
        {{"--shape", "oval"}, "--shape 'oval' is neither rect nor round"},
        {{"--shape", "round", "--size", "600x601"}, "a round map is square"},
        {{"--shape", "round", "--size", "0"}, "is not a disc size"},
        {{"--shape", "round", "--size", "20001"}, "is not a disc size"},
        {{"--overlay", "terminator"}, "--overlay terminator needs --night"},
        {{"--overlay", "rings,terminator,"}, "is not a list of rings"},
        {{"--size", "600"}, "is not a size WxH"},  // the rectangle still needs WxH
        {{"--night", "yesterday"}, "--night 'yesterday' is not a moment"},
        {{"--night", "2026-13-01T00:00Z"}, "is not a moment"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = Start(RenderTool, args);
        EXPECT_EQ(run.status, 2) << c.has;
        EXPECT_NE(run.err.find(c.has), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Path("map.png")));
    }
    const ToolRun thumb =
        Start(RenderTool, {"--grid", grid, "--thumbnail", "--shape", "round", "-o", Path("t.png")});
    EXPECT_EQ(thumb.status, 2);
    EXPECT_NE(thumb.err.find("--thumbnail cannot be combined with --shape"), std::string::npos);
}

struct DashCase {
    std::vector<std::string> args;
    int status;
    const char *has;  // in the one line on stderr ("" when it is to be empty)
};

// A value that starts with "-" after an option that takes one is that
// option's value, --night's included; a bare --night (before another option
// or at the end) is now.
TEST_F(Tools, ValuesStartingWithADashBelongToTheirOption) {
    const std::string grid = WriteGrid("grid.dat", 8, 4);
    const std::string out = Path("map.png");
    const DashCase cases[] = {
        {{"--lat", "-10", "--lon", "-20", "--heading", "-90", "-o", out}, 0, ""},
        {{"--lat", "1", "--lon", "2", "--night", "-5000-01-01T00:00Z", "-o", out},
         2,
         "--night '-5000-01-01T00:00Z' is not a moment"},
        {{"--lat", "1", "--lon", "2", "--night", "-1", "-o", out}, 2, "--night '-1' is not a moment"},
        {{"--lat", "1", "--lon", "2", "--night", "-", "-o", out}, 2, "--night '-' is not a moment"},
        {{"--night", "--lat", "-10", "--lon", "-20", "-o", out}, 0, ""},
        {{"--lat", "1", "--lon", "2", "--night", "-o", out}, 0, ""},
        {{"--lat", "1", "--lon", "2", "-o", out, "--night"}, 0, ""},
        {{"--lat", "1", "--lon", "2", "--target", "-33.9, 18.4", "-o", out}, 0, ""},
        {{"--lat", "1", "--lon", "2", "--size", "-64x32", "-o", out}, 2, "--size '-64x32' is not a size"},
    };
    for (const DashCase &c : cases) {
        std::vector<std::string> args{"--grid", grid, "--size", "64x32"};
        if (std::find(c.args.begin(), c.args.end(), "--size") != c.args.end()) args.resize(2);
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const std::string &a : c.args) line += a + " ";
        const ToolRun run = Start(RenderTool, args);
        EXPECT_EQ(run.status, c.status) << line << ": " << run.err;
        EXPECT_EQ(fs::exists(out), c.status == 0) << line;
        if (c.status == 0) {
            EXPECT_EQ(run.err, "") << line;
        } else {
            EXPECT_NE(run.err.find(c.has), std::string::npos) << line << ": " << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line;
        }
        fs::remove(out);
    }
}

// --night shades the grid for the moment (the same moment however its zone
// is written) with the bundled city lights, on every kind of map; a bare
// --night, before another option or at the end, is now.
// A map's pixels with the sun's symbol painted over, as --night draws it:
// the rectangle's (the map image format) straight, the disc's (RGBA, clear
// outside) with its alpha kept.
std::vector<std::uint32_t> WithSun(std::vector<std::uint32_t> px, std::int32_t w, std::int32_t h,
                                   const Overlay &sun, bool round) {
    QImage image(reinterpret_cast<uchar *>(px.data()), w, h, w * 4,
                 round ? QImage::Format_RGBA8888 : MapImageFormat);
    if (!round) {
        PaintOverlay(image, sun);
        return px;
    }
    QImage disc = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    PaintOverlay(disc, sun);
    return RgbaPixelsOf(disc);
}

TEST_F(Tools, RenderNightShadesTheMap) {
    const std::string gridPath = WriteGrid("grid.dat", 72, 36);
    const WorldGrid grid = Load(gridPath);
    const std::string lightsPath = (fs::path(BundledGrid).parent_path() / "city-lights.dat").string();
    const WorldGrid lights = Load(lightsPath);
    ASSERT_GT(lights.lMapWidth, 0);
    const double moment = 1782043200;  // 2026-06-21T12:00:00Z
    const WorldGrid shaded = ShadeGrid(grid, lights, SubsolarPointAt(moment));

    for (const char *when :
         {"2026-06-21T12:00Z", "2026-06-21T14:00+02:00", "2026-06-21T12:00:00", "2026-06-21T12:00:00.000Z"}) {
        SCOPED_TRACE(when);
        const ToolRun run = Start(RenderTool, {"--grid", gridPath, "--lat", "10", "--lon", "20", "--size",
                                               "64x32", "--night", when, "-o", Path("night.png")});
        ASSERT_EQ(run.status, 0) << run.err;
        Overlay sun;
        sun.width = 64;
        sun.height = 32;
        AddSunToRotated({RaiseTopLatitude(DegToRad(-10)), DegToRad(20), DegToRad(180)},
                        SubsolarPointAt(moment), sun);
        ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(Path("night.png")))),
                         WithSun(Rendered(shaded, 10, 20, 180, 64, 32), 64, 32, sun, false), 64);
    }
    // The round map and the plain map take the same shaded grid.
    ToolRun run = Start(RenderTool, {"--grid", gridPath, "--shape", "round", "--lat", "10", "--lon", "20",
                                     "--size", "50", "--night", "2026-06-21T12:00Z", "-o", Path("disc.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    Overlay sun;
    sun.width = sun.height = 50;
    AddSunToRound({DegToRad(-10), DegToRad(20), 0}, SubsolarPointAt(moment), sun);
    ExpectSamePixels(RgbaPixelsOf(QImage(QString::fromStdString(Path("disc.png")))),
                     WithSun(RenderedRound(shaded, 10, 20, 0, 50), 50, 50, sun, true), 50);
    run = Start(RenderTool,
                {"--grid", gridPath, "--thumbnail", "--night", "2026-06-21T12:00Z", "-o", Path("thumb.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::uint32_t> thumb(std::size_t(PlainMapWidth) * PlainMapHeight);
    DrawThumbnail(shaded, PixelTarget{thumb.data(), PlainMapWidth, PlainMapHeight, PlainMapWidth});
    ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(Path("thumb.png")))), thumb, PlainMapWidth);

    // Bare: now. Its pixels differ from the day map somewhere (half the globe is night).
    for (const std::vector<std::string> &order :
         {std::vector<std::string>{"--night", "-o", Path("now.png")},
          std::vector<std::string>{"-o", Path("now.png"), "--night"}}) {
        std::vector<std::string> args{"--grid", gridPath, "--lat", "10", "--lon", "20", "--size", "64x32"};
        args.insert(args.end(), order.begin(), order.end());
        run = Start(RenderTool, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(PixelsOf(QImage(QString::fromStdString(Path("now.png")))),
                  Rendered(grid, 10, 20, 180, 64, 32));
    }
}

}  // namespace
}  // namespace quillon
