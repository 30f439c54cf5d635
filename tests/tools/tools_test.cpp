// The command-line tools end to end: each test runs quillon-render or
// quillon-grid as a separate process on files it makes itself and compares
// what they write with the library's own results.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include "geometry/plain_view.h"
#include "geometry/sphere.h"
#include "mapdata/world_grid.h"
#include "render/render_map.h"
#include "support/grid_files.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

const std::string RenderTool = QUILLON_RENDER;
const std::string GridTool = QUILLON_GRID;
const std::string BundledGrid = QUILLON_BUNDLED_GRID;

struct ToolRun {
    int status = -1;  // exit code, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        root_ = fs::temp_directory_path() /
                ("quillon-tools-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root_);
        dir_ = root_ / "work";
        fs::create_directories(dir_);
        fs::create_directories(root_ / "capture");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Path(const std::string &name) const { return (dir_ / name).string(); }

    // Runs a tool with args; stdout and stderr are captured.
    ToolRun Start(const std::string &tool, const std::vector<std::string> &args) const {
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
            // A tool that hangs (say, waiting on a FIFO) is killed, so that
            // the test fails rather than waiting for ever.
            ::alarm(300);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        ToolRun run;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        }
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
            names.insert(fs::relative(e.path(), dir_).string());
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
void ExpectSamePixels(const std::vector<std::uint32_t> &actual,
                      const std::vector<std::uint32_t> &expected, std::int32_t width) {
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = actual.size(); i-- > 0;) {
        if (actual[i] != expected[i]) {
            ++differing;
            first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at x = " << first % width << ", y = " << first / width
                             << ": " << std::hex << actual[first] << " instead of "
                             << expected[first];
}

// The rotated map that RenderMap draws for top point (lat, lon), heading in
// degrees, exactly as the tool is told to set it up.
std::vector<std::uint32_t> Rendered(const WorldGrid &grid, double lat, double lon,
                                    double heading, std::int32_t w, std::int32_t h) {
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
        {"90", 90, "180", 180, "0", 0, 40, 20, "bmp"},          // raised to the limit
        {"-90", -90, "-180", -180, "-45.5", -45.5, 37, 19, "png"},  // odd sizes, south pole
        {"+0.25", 0.25, "-.5", -0.5, "1e2", 100, 1, 1, "bmp"},
    };
    for (const RenderCase &c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " " + c.lon + " " + c.extension);
        const std::string out = Path(std::string("map.") + c.extension);
        std::vector<std::string> args{"--grid", gridPath, "--lat", c.lat, "--lon", c.lon,
                                      "--size", std::to_string(c.w) + "x" + std::to_string(c.h),
                                      "-o", out};
        if (c.heading) args.insert(args.end(), {"--heading", c.heading});
        const ToolRun run = Start(RenderTool, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        if (std::string(c.extension) == "bmp") ExpectBmp24(out, c.w, c.h);
        const QImage image(QString::fromStdString(out));
        ASSERT_EQ(image.width(), c.w);
        ASSERT_EQ(image.height(), c.h);
        ExpectSamePixels(PixelsOf(image),
                         Rendered(grid, c.latValue, c.lonValue, c.headingValue, c.w, c.h), c.w);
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

TEST_F(Tools, RenderWithoutAGridFileIsBlack) {
    const ToolRun run = Start(RenderTool, {"--grid", Path("missing.dat"), "--lat", "10", "--lon",
                                       "20", "--size", "20x10", "-o", Path("black.png")});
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

TEST_F(Tools, ImportThenExportGivesTheImageBack) {
    const QImage source = TestImage(8, 5);
    ASSERT_TRUE(source.save(QString::fromStdString(Path("source.png"))));
    ToolRun run = Start(GridTool, {"import", Path("source.png"), "-o", Path("grid.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const WorldGrid grid = Load(Path("grid.dat"));
    ASSERT_EQ(grid.lMapWidth, 8);
    ASSERT_EQ(grid.lMapHeight, 5);
    EXPECT_EQ(fs::file_size(Path("grid.dat")), GridFileBytes(8, 5));
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            const QRgb p = source.pixel(x, y);
            EXPECT_EQ(grid.lMap(x, y), ColorRef(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16));
        }
    }
    // Columns -2, -1 are W-2, W-1 and W, W+1 are 0, 1; rows -2, -1 repeat
    // row 0 and H, H+1 row H-1.
    EXPECT_EQ(grid.lMap(-2, 3), grid.lMap(6, 3));
    EXPECT_EQ(grid.lMap(9, 3), grid.lMap(1, 3));
    EXPECT_EQ(grid.lMap(-1, -2), grid.lMap(7, 0));
    EXPECT_EQ(grid.lMap(8, 6), grid.lMap(0, 4));
    ExpectMarginFromTheMap(grid);

    for (const char *extension : {"png", "bmp"}) {
        const std::string out = Path(std::string("export.") + extension);
        run = Start(GridTool, {"export", Path("grid.dat"), "-o", out});
        ASSERT_EQ(run.status, 0) << run.err;
        ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(out))), PixelsOf(source), 8);
    }
}

TEST_F(Tools, ExportShowsTheMapCellsOnly) {
    const std::string gridPath = WriteGrid("grid.dat", 6, 3);
    const ToolRun run = Start(GridTool, {"export", gridPath, "-o", Path("map.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::uint32_t> expected;
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 6; ++x) expected.push_back(PixelOf(CellColour(x, y)));
    ExpectSamePixels(PixelsOf(QImage(QString::fromStdString(Path("map.png")))), expected, 6);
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
         "width: 36\nheight: 18\nexpected-bytes: 3528\nactual-bytes: 3528\nstatus: complete\n",
         nullptr, 0},
        {"longer", [](const Tools &t) { return t.WriteGrid("g.dat", 36, 18, SIZE_MAX, 12); },
         "width: 36\nheight: 18\nexpected-bytes: 3528\nactual-bytes: 3540\nstatus: complete\n",
         nullptr, 0},
        {"short", [](const Tools &t) { return t.WriteGrid("g.dat", 36, 18, 100); },
         "width: 36\nheight: 18\nexpected-bytes: 3528\nactual-bytes: 100\nstatus: short\n",
         nullptr, 0},
        {"header only", [&](const Tools &t) { t.WriteBytes("g.dat", header(2, 1)); return t.Path("g.dat"); },
         "width: 2\nheight: 1\nexpected-bytes: 128\nactual-bytes: 8\nstatus: short\n", nullptr, 0},
        {"empty", [](const Tools &t) { t.WriteBytes("g.dat", ""); return t.Path("g.dat"); },
         "width: 0\nheight: 0\nexpected-bytes: 72\nactual-bytes: 0\nstatus: short\n", nullptr, 0},
        {"negative width", [&](const Tools &t) { t.WriteBytes("g.dat", header(-1, 1)); return t.Path("g.dat"); },
         "width: -1\nheight: 1\nexpected-bytes: none\nactual-bytes: 8\nstatus: unusable\n", "-1", 1},
        {"overflowing height", [&](const Tools &t) { t.WriteBytes("g.dat", header(1, 2147483647)); return t.Path("g.dat"); },
         "width: 1\nheight: 2147483647\nexpected-bytes: 42949673028\nactual-bytes: 8\nstatus: unusable\n",
         "2147483647", 1},
        {"too large", [&](const Tools &t) { t.WriteBytes("g.dat", header(20000, 20000)); return t.Path("g.dat"); },
         "width: 20000\nheight: 20000\nexpected-bytes: 1600640072\nactual-bytes: 8\nstatus: unusable\n",
         "too large", 1},
        {"too wide for the thumbnail", [&](const Tools &t) { t.WriteBytes("g.dat", header(5000000, 0)); return t.Path("g.dat"); },
         "width: 5000000\nheight: 0\nexpected-bytes: 80000072\nactual-bytes: 8\nstatus: unusable\n",
         "thumbnail", 1},
        {"promising 1 GiB of cells", [&](const Tools &t) { t.WriteBytes("g.dat", header(16380, 16380)); return t.Path("g.dat"); },
         "width: 16380\nheight: 16380\nexpected-bytes: 1073741832\nactual-bytes: 8\nstatus: short\n",
         nullptr, 0},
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
    bool render;  // quillon-render, else quillon-grid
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
    const std::vector<std::string> map{"--grid", "@grid.dat", "--lat", "10", "--lon", "20",
                                       "--size", "8x4"};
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
        {"size 20001x5", true, with({"--size", "20001x5", "-o", "@out.bmp"})},
        {"size 5", true, with({"--size", "5", "-o", "@out.bmp"})},
        {"option twice", true, with({"--lat", "11", "-o", "@out.bmp"})},
        {"stray argument", true, with({"-o", "@out.bmp", "extra"})},
        {"unknown extension", true, with({"-o", "@out.jpg"})},
        {"no extension", true, with({"-o", "@out"})},
        {"thumbnail with a latitude", true, {"--thumbnail", "--lat", "1", "-o", "@out.bmp"}},
        {"unreadable grid", true, {"--grid", "@folder", "--lat", "1", "--lon", "1", "-o", "@out.bmp"}},
        {"negative-width grid", true, {"--grid", "@negative.dat", "--lat", "1", "--lon", "1", "-o", "@out.png"}},
        {"negative-width grid, thumbnail", true, {"--grid", "@negative.dat", "--thumbnail", "-o", "@out.png"}},
        {"output folder missing", true, with({"-o", "@nowhere/out.bmp"})},
        {"no command", false, {}},
        {"unknown command", false, {"convert", "@image.png", "-o", "@out.dat"}},
        {"import without -o", false, {"import", "@image.png"}},
        {"import without image", false, {"import", "-o", "@out.dat"}},
        {"import of a missing image", false, {"import", "@missing.png", "-o", "@out.dat"}},
        {"import of garbage", false, {"import", "@garbage.png", "-o", "@out.dat"}},
        {"import of a cut PNG", false, {"import", "@cut.png", "-o", "@out.dat"}},
        {"import of a cut JPEG", false, {"import", "@cut.jpg", "-o", "@out.dat"}},
        {"import size 0x5", false, {"import", "@image.png", "--size", "0x5", "-o", "@out.dat"}},
        {"import too large for the program", false, {"import", "@image.png", "--size", "20000x20000", "-o", "@out.dat"}},
        {"import with two images", false, {"import", "@image.png", "@image.png", "-o", "@out.dat"}},
        {"export of a negative-width grid", false, {"export", "@negative.dat", "-o", "@out.png"}},
        {"export of a missing grid", false, {"export", "@missing.dat", "-o", "@out.png"}},
        {"export of an unreadable grid", false, {"export", "@folder", "-o", "@out.png"}},
        {"export to an unknown type", false, {"export", "@grid.dat", "-o", "@out.xyz"}},
        {"info of a missing file", false, {"info", "@missing.dat"}},
        {"info of a folder", false, {"info", "@folder"}},
        {"info with an option", false, {"info", "@grid.dat", "-o", "@out.txt"}},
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

// A PNG file whose header says width × height, with a little image data;
// enough for a reader to tell its size.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    const auto crc32 = [](const std::string &bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto big = [](std::uint32_t v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return std::string(b, 4);
    };
    const auto chunk = [&](const std::string &type, const std::string &data) {
        return big(std::uint32_t(data.size())) + type + data + big(crc32(type + data));
    };
    const std::string ihdr = big(width) + big(height) + std::string("\x08\x02\x00\x00\x00", 5);
    const QByteArray zlib = qCompress(QByteArray(1000, '\0')).mid(4);  // without Qt's length
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
           chunk("IDAT", zlib.toStdString()) + chunk("IEND", "");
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
    WriteBytes("huge.png", PngHeader(60000, 60000));
    WriteGrid("grid.dat", 36, 18);
    const InputCase cases[] = {
        {"render from a FIFO", true, {"--grid", "@fifo", "--lat", "1", "--lon", "1", "-o", "@out.bmp"},
         1, "@fifo: is a FIFO, not a grid file"},
        {"thumbnail of a device", true, {"--grid", "/dev/zero", "--thumbnail", "-o", "@out.png"},
         1, "/dev/zero: is a character device, not a grid file"},
        {"export of a FIFO", false, {"export", "@fifo", "-o", "@out.png"},
         1, "@fifo: is a FIFO, not a grid file"},
        {"export of a folder", false, {"export", "@folder", "-o", "@out.png"},
         1, "@folder: is a folder, not a grid file"},
        {"info of a FIFO", false, {"info", "@fifo"}, 1, "@fifo: is a FIFO, not a grid file"},
        {"info of /dev/urandom", false, {"info", "/dev/urandom"},
         1, "/dev/urandom: is a character device, not a grid file"},
        {"import of a FIFO", false, {"import", "@fifo", "-o", "@out.dat"},
         1, "@fifo: is a FIFO, not an image"},
        {"import of a folder", false, {"import", "@folder", "-o", "@out.dat"},
         1, "@folder: is a folder, not an image"},
        {"import of a device", false, {"import", "/dev/zero", "-o", "@out.dat"},
         1, "/dev/zero: is a character device, not an image"},
        {"import of a 60000 x 60000 PNG", false, {"import", "@huge.png", "-o", "@out.dat"},
         1, "@huge.png: the image of 60000 x 60000 pixels is too large to read: it needs "
            "13733 MiB, more than the 1024 MiB allowed"},
        {"empty grid name", true, {"--grid", "", "--lat", "1", "--lon", "1", "-o", "@out.bmp"},
         2, "--grid is an empty file name (see --help)"},
        {"empty grid name, thumbnail", true, {"--grid=", "--thumbnail", "-o", "@out.bmp"},
         2, "--grid is an empty file name (see --help)"},
        {"export of an empty name", false, {"export", "", "-o", "@out.png"},
         2, "FILE is an empty file name (see --help)"},
        {"info of an empty name", false, {"info", ""}, 2, "FILE is an empty file name (see --help)"},
        {"import of an empty name", false, {"import", "", "-o", "@out.dat"},
         2, "IMAGE is an empty file name (see --help)"},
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
    ToolRun run = Start(RenderTool, {"--grid", grid, "--lat", "10", "--lon", "20", "--size",
                                     "16x8", "-o", Path("map\xe9.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Read by its bytes: QImage would take a QString name.
    const auto image = [](const std::string &path) {
        const std::string bytes = ReadAll(path);
        return QImage::fromData(QByteArray(bytes.data(), qsizetype(bytes.size())));
    };
    ExpectSamePixels(PixelsOf(image(Path("map\xe9.png"))), Rendered(Load(grid), 10, 20, 180, 16, 8),
                     16);
    ASSERT_TRUE(TestImage(8, 4).save(QString::fromStdString(Path("plain.png"))));
    fs::rename(Path("plain.png"), Path("picture\xfc.png"));
    run = Start(GridTool, {"import", Path("picture\xfc.png"), "-o", Path("cells\xfd.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Start(GridTool, {"export", Path("cells\xfd.dat"), "-o", Path("back\xfb.bmp")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Start(GridTool, {"info", Path("cells\xfd.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 19), "width: 8\nheight: 4\n");
    ExpectSamePixels(PixelsOf(image(Path("back\xfb.bmp"))), PixelsOf(TestImage(8, 4)), 8);
    EXPECT_EQ(Listing(), (std::set<std::string>{"grid\xff\xfe.dat", "map\xe9.png", "picture\xfc.png",
                                                "cells\xfd.dat", "back\xfb.bmp"}));
}

TEST_F(Tools, FailedRunLeavesAnExistingOutputAlone) {
    WriteBytes("out.bmp", "old");
    WriteBytes("negative.dat", std::string("\xff\xff\xff\xff\x01\x00\x00\x00", 8));
    const ToolRun run = Start(RenderTool, {"--grid", Path("negative.dat"), "--lat", "1", "--lon", "1",
                                       "-o", Path("out.bmp")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadAll(Path("out.bmp")), "old");
}

TEST_F(Tools, HelpGoesToStdoutAndSucceeds) {
    const std::pair<bool, std::vector<std::string>> cases[] = {
        {true, {"--help"}},          {true, {"-h"}},
        {false, {"--help"}},         {false, {"import", "--help"}},
        {false, {"export", "-h"}},   {false, {"info", "--help"}},
    };
    for (const auto &[render, args] : cases) {
        SCOPED_TRACE(args.back());
        const ToolRun run = Start(render ? RenderTool : GridTool, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.substr(0, 7), "Usage: ");
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
}  // namespace quillon
