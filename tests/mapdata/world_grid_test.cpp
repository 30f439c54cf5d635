#include "mapdata/world_grid.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "geometry/plain_view.h"
#include "support/test_folder.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

std::vector<ColorRef> Cells(const WorldGrid &grid) { return {grid.cells.begin(), grid.cells.end()}; }

// A fresh folder per test for the grid files it writes.
class GridFile : public test::FolderTest {
protected:
    GridFile() : FolderTest("quillon-grid") {}

    std::string Write(const std::vector<std::int32_t> &words, std::size_t cutBytes = SIZE_MAX) {
        const std::string path = (dir_ / WorldGridFileName).string();
        std::ofstream out(path, std::ios::binary);
        const std::size_t n = std::min(words.size() * 4, cutBytes);
        out.write(reinterpret_cast<const char *>(words.data()), std::streamsize(n));
        return path;
    }

    // A complete W × H file whose cell (x, y) holds CellValue(x, y).
    static std::vector<std::int32_t> Complete(std::int32_t w, std::int32_t h) {
        std::vector<std::int32_t> words{w, h};
        for (std::int32_t y = -2; y <= h + 1; ++y)
            for (std::int32_t x = -2; x <= w + 1; ++x) words.push_back(CellValue(x, y));
        return words;
    }
    static std::int32_t CellValue(std::int32_t x, std::int32_t y) { return (y + 2) * 1000 + (x + 2) + 1; }
};

TEST_F(GridFile, CompleteFileFillsEveryCellInStorageOrder) {
    const std::string path = Write(Complete(5, 3));
    EXPECT_EQ(fs::file_size(path), GridFileBytes(5, 3));
    EXPECT_EQ(GridFileBytes(1000, 500), 8u + 4u * 1004u * 504u);
    EXPECT_EQ(GridFileBytes(2147483644, 2147483644), UINT64_MAX);  // does not fit
    WorldGrid grid;
    ASSERT_FALSE(LoadWorldGrid(path, grid));
    EXPECT_EQ(grid.lMapWidth, 5);
    EXPECT_EQ(grid.lMapHeight, 3);
    ASSERT_EQ(grid.cells.size(), 9u * 7u);
    for (std::int32_t y = -2; y <= 4; ++y)
        for (std::int32_t x = -2; x <= 6; ++x)
            EXPECT_EQ(grid.lMap(x, y), std::uint32_t(CellValue(x, y))) << x << "," << y;
}

TEST_F(GridFile, ShortFileReadsAsZeros) {
    auto words = Complete(5, 3);
    const std::string path = Write(words, 8 + 4 * 20 + 2);  // 20 cells and half of one
    WorldGrid grid;
    ASSERT_FALSE(LoadWorldGrid(path, grid));
    EXPECT_EQ(grid.lMap(-2, -2), std::uint32_t(words[2]));
    EXPECT_EQ(grid.Index(-2 + 19 % 9, -2 + 19 / 9), 19u);
    EXPECT_EQ(grid.cells[19], std::uint32_t(words[2 + 19]));
    EXPECT_EQ(grid.cells[20], std::uint32_t(words[2 + 20]) & 0xFFFFu);  // two bytes present
    for (std::size_t i = 21; i < grid.cells.size(); ++i) EXPECT_EQ(grid.cells[i], 0u);
}

TEST_F(GridFile, HeaderOnlyFileGivesAZeroGridWithMargins) {
    const std::string path = Write({2, 1});
    WorldGrid grid;
    ASSERT_FALSE(LoadWorldGrid(path, grid));
    EXPECT_EQ(Cells(grid), std::vector<ColorRef>(6 * 5, 0));
}

TEST_F(GridFile, LongerFileReadsLikeOneCutAtItsLength) {
    auto words = Complete(4, 2);
    WorldGrid exact;
    ASSERT_FALSE(LoadWorldGrid(Write(words), exact));
    words.insert(words.end(), {7, 8, 9});
    WorldGrid longer;
    ASSERT_FALSE(LoadWorldGrid(Write(words), longer));
    EXPECT_EQ(Cells(longer), Cells(exact));
}

TEST_F(GridFile, MissingOrEmptyFileGivesBlackMapsAndCreatesNothing) {
    const std::string missing = (dir_ / WorldGridFileName).string();
    WorldGrid grid;
    ASSERT_FALSE(LoadWorldGrid(missing, grid));
    EXPECT_EQ(grid.lMapWidth, 0);
    EXPECT_EQ(grid.lMapHeight, 0);
    EXPECT_EQ(Cells(grid), std::vector<ColorRef>(16, 0));
    EXPECT_FALSE(fs::exists(missing));

    WorldGrid empty;
    ASSERT_FALSE(LoadWorldGrid(Write({}), empty));
    EXPECT_EQ(Cells(empty), std::vector<ColorRef>(16, 0));
}

TEST_F(GridFile, UnusableSizesAreRefusedWithTheFileAndReason) {
    struct Case {
        std::int32_t w, h;
        const char *reason;
    };
    const Case cases[] = {
        {-1, 10, "width -1 is negative"},
        {10, -5, "height -5 is negative"},
        {INT32_MIN, 0, "is negative"},
        {2147483647, 1, "width 2147483647 is too large"},
        {1, 2147483647, "height 2147483647 is too large"},
        // What the cells would take, margin included, rounded up: never less
        // than the limit when over it.
        {100000, 100000,  // promised by an 8-byte file
         "a grid of 100000 x 100000 cells is too large: it needs 37.3 GiB; at most 1 GiB"},
        {16381, 16380, "a grid of 16381 x 16380 cells is too large: it needs 1.1 GiB; at most 1 GiB"},
        {20000, 20000, "a grid of 20000 x 20000 cells is too large: it needs 1.5 GiB; at most 1 GiB"},
        {2147483646, 2147483646,
         "a grid of 2147483646 x 2147483646 cells is too large: it needs 17179869216.1 GiB; "
         "at most 1 GiB"},
        {2147483644, 2147483644,  // 4 × cells is exactly 2^64
         "a grid of 2147483644 x 2147483644 cells is too large: it needs 17179869184 GiB; "
         "at most 1 GiB"},
    };
    for (const Case &c : cases) {
        const std::string path = Write({c.w, c.h});
        WorldGrid grid;
        const GridError err = LoadWorldGrid(path, grid);
        ASSERT_TRUE(err) << c.w << " x " << c.h;
        EXPECT_NE(err.message.find(path), std::string::npos) << err.message;
        EXPECT_NE(err.message.find(c.reason), std::string::npos) << err.message;
        EXPECT_EQ(err.message.find('\n'), std::string::npos);
        EXPECT_TRUE(grid.cells.empty());
    }
}

// Pages of [begin, end) that are in memory.
std::size_t ResidentPages(const void *begin, const void *end) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const auto last = reinterpret_cast<std::uintptr_t>(end) / page * page;
    if (last <= first) return 0;
    std::vector<unsigned char> in((last - first) / page);
    if (::mincore(reinterpret_cast<void *>(first), last - first, in.data()) != 0) {
        ADD_FAILURE() << "mincore: " << std::strerror(errno);
        return SIZE_MAX;
    }
    std::size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

// A header promising the largest grid allowed (16380 × 16380, 1 GiB of
// cells) with only a few cells behind it: the grid loads, the missing cells
// read as zero, and they take no memory because nothing was written to them.
TEST_F(GridFile, CellsTheFileDoesNotHoldTakeNoMemory) {
    std::vector<std::int32_t> words{16380, 16380};
    for (std::int32_t i = 0; i < 1000; ++i) words.push_back(i + 1);
    const std::string path = Write(words);
    WorldGrid grid;
    ASSERT_FALSE(LoadWorldGrid(path, grid));
    ASSERT_EQ(grid.cells.size(), 16384u * 16384u);
    // The first 1000 cells hold the file's 4000 bytes; the rest of the 1 GiB
    // must not be in memory (a zero-filled block would be resident whole).
    const std::size_t resident =
        ResidentPages(grid.cells.data() + 1000, grid.cells.data() + grid.cells.size());
    EXPECT_LT(resident, 1024u) << "pages of 4 KiB in memory";
    EXPECT_EQ(grid.lMapWidth, 16380);
    EXPECT_EQ(grid.lMapHeight, 16380);
    EXPECT_EQ(grid.cells[0], 1u);
    EXPECT_EQ(grid.cells[999], 1000u);
    EXPECT_EQ(grid.cells[1000], 0u);
    EXPECT_EQ(grid.lMap(8190, 8190), 0u);
    EXPECT_EQ(grid.lMap(16381, 16381), 0u);
}

// The thumbnail's limits are checked on the header, like the others: a
// grid too wide or too tall for the thumbnail is refused with nothing
// allocated, and a grid at the limit loads.
TEST_F(GridFile, ThumbnailLimitsAreCheckedOnTheHeader) {
    struct Case {
        std::int32_t w, h;
        const char *reason;  // nullptr: loads
    };
    const Case cases[] = {
        {4303575, 0, "width 4303575 is too large for the thumbnail"},   // × 499 > INT32_MAX
        {0, 8624433, "height 8624433 is too large for the thumbnail"},  // × 249 > INT32_MAX
        {4303574, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const std::string path = Write({c.w, c.h});
        WorldGrid grid;
        const GridError err = LoadWorldGrid(path, grid, ThumbnailSize{500, 250});
        if (!c.reason) {
            EXPECT_FALSE(err) << err.message;
            EXPECT_EQ(grid.lMapWidth, c.w);
            continue;
        }
        EXPECT_EQ(err.message, path + ": " + c.reason);
        EXPECT_EQ(grid.lMapWidth, 0);
        EXPECT_TRUE(grid.cells.empty());
        // Without a thumbnail to draw, the same sizes are fine.
        EXPECT_FALSE(LoadWorldGrid(path, grid));
    }
}

TEST_F(GridFile, HeaderIsReadWithoutTheCells) {
    struct Case {
        const char *what;
        std::vector<std::int32_t> words;
        std::size_t cut;
        GridHeader header;
    };
    const Case cases[] = {
        {"complete", Complete(3, 2), SIZE_MAX, {true, 3, 2, GridFileBytes(3, 2)}},
        {"promising 1 GiB", {16380, 16380}, SIZE_MAX, {true, 16380, 16380, 8}},
        {"negative", {-7, 5}, SIZE_MAX, {true, -7, 5, 8}},
        {"cut in the height", {0x01020304, 0x05060708}, 6, {true, 0x01020304, 0x0708, 6}},
        {"empty", {}, SIZE_MAX, {true, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GridHeader header;
        ASSERT_FALSE(ReadGridHeader(Write(c.words, c.cut), header));
        EXPECT_EQ(header.exists, c.header.exists);
        EXPECT_EQ(header.width, c.header.width);
        EXPECT_EQ(header.height, c.header.height);
        EXPECT_EQ(header.fileBytes, c.header.fileBytes);
    }
    GridHeader missing{true, 1, 2, 3};
    EXPECT_FALSE(ReadGridHeader((dir_ / "missing.dat").string(), missing));
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing.width, 0);
}

// Only a regular file is read as a grid. A FIFO used to block the open
// until a writer came (the program hung on its splash); a device was read
// as a grid. Each is refused by its type, by the loader and by the header
// reader, and a symbolic link to a regular file still works.
TEST_F(GridFile, AnythingButARegularFileIsRefusedWithoutWaiting) {
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const std::string socketPath = (dir_ / "socket").string();
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const std::string grid = Write(Complete(2, 1));
    fs::create_symlink(grid, dir_ / "link.dat");
    fs::create_symlink(fifo, dir_ / "link-to-fifo");

    struct Case {
        std::string path;
        const char *reason;  // nullptr: a grid
    };
    const Case cases[] = {
        {fifo, "is a named pipe (FIFO), not a grid file"},
        {(dir_ / "link-to-fifo").string(), "is a named pipe (FIFO), not a grid file"},
        {"/dev/null", "is a character device, not a grid file"},
        {"/dev/zero", "is a character device, not a grid file"},
        {socketPath, "is a socket, not a grid file"},
        {dir_.string(), "is a folder, not a grid file"},
        {(dir_ / "link.dat").string(), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Should a load block after all, writing to the FIFO ends the wait,
        // so that the test fails instead of hanging.
        auto load = std::async(std::launch::async, [&] {
            WorldGrid g;
            GridError e = LoadWorldGrid(c.path, g);
            GridHeader header;
            GridError h = ReadGridHeader(c.path, header);
            return std::make_tuple(e.message, g.lMapWidth, g.cells.size(), h.message);
        });
        if (load.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the load waits on the FIFO";
            const int writer = ::open(fifo.c_str(), O_WRONLY);
            if (writer >= 0) ::close(writer);
        }
        const auto [message, width, cells, headerMessage] = load.get();
        if (!c.reason) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(width, 2);
            EXPECT_EQ(headerMessage, "");
            continue;
        }
        EXPECT_EQ(message, c.path + ": " + c.reason);
        EXPECT_EQ(headerMessage, message);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(cells, 0u);
    }
    ::close(sock);
}

TEST_F(GridFile, PresentButUnreadableIsAnError) {
    const std::string file = Write(Complete(2, 2));
    // A folder, and a name whose parent is a file: present but not readable
    // as a grid, for root too.
    for (const std::string &path : {dir_.string(), file + "/Zarnscr.dat"}) {
        WorldGrid grid;
        const GridError err = LoadWorldGrid(path, grid);
        EXPECT_TRUE(err) << path;
        EXPECT_NE(err.message.find(path), std::string::npos) << err.message;
        EXPECT_TRUE(grid.cells.empty());
    }
}

// The writer lays out exactly the bytes the reader's tests lay out by hand,
// and what it writes reads back whole.
TEST_F(GridFile, SavedGridIsTheFileLayoutAndReadsBack) {
    for (const auto &[w, h] : {std::pair{5, 3}, std::pair{0, 0}, std::pair{1, 7}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        const std::vector<std::int32_t> words = Complete(w, h);
        WorldGrid grid;
        grid.lMapWidth = w;
        grid.lMapHeight = h;
        grid.cells.resize(words.size() - 2);
        std::copy(words.begin() + 2, words.end(), grid.cells.begin());

        const std::string path = (dir_ / "saved.dat").string();
        ASSERT_FALSE(SaveWorldGrid(grid, path));
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_EQ(bytes.size(), words.size() * 4);
        EXPECT_EQ(std::memcmp(bytes.data(), words.data(), bytes.size()), 0);

        WorldGrid back;
        ASSERT_FALSE(LoadWorldGrid(path, back));
        EXPECT_EQ(back.lMapWidth, w);
        EXPECT_EQ(back.lMapHeight, h);
        EXPECT_EQ(back.cells, grid.cells);
    }
}

TEST_F(GridFile, SavingWhereNoFileCanBeMadeIsAnError) {
    WorldGrid grid;
    grid.cells.assign(16, 0);
    const std::string path = (dir_ / "no-such-folder" / "g.dat").string();
    const GridError error = SaveWorldGrid(grid, path);
    ASSERT_TRUE(error);
    EXPECT_NE(error.message.find(path), std::string::npos) << error.message;
    EXPECT_FALSE(fs::exists(path));

    // A writer that refuses stops the writing at once.
    int calls = 0;
    EXPECT_FALSE(WriteWorldGrid(grid, [&](const char *, std::size_t) { return ++calls, false; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(GridFile, FileWithoutReadPermissionIsAnError) {
    const std::string file = Write(Complete(2, 2));
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
    fs::permissions(file, fs::perms::none);
    WorldGrid grid;
    EXPECT_TRUE(LoadWorldGrid(file, grid));
}

// Thumbnail pixels carry the cell's (x, y) in their colour so the chosen cell
// can be read back.
class Thumbnail : public ::testing::Test {
protected:
    static WorldGrid Grid(std::int32_t w, std::int32_t h) {
        WorldGrid g;
        g.lMapWidth = w;
        g.lMapHeight = h;
        g.cells.resize(std::size_t(w + 4) * std::size_t(h + 4));
        for (std::int32_t y = -2; y <= h + 1; ++y)
            for (std::int32_t x = -2; x <= w + 1; ++x)
                g.cells[g.Index(x, y)] = std::uint32_t((x + 2) | ((y + 2) << 12));
        return g;
    }
    // Draws the 500 × 250 thumbnail; returns the cell shown at (x, y).
    static std::pair<int, int> Shown(const WorldGrid &g, int x, int y) {
        constexpr std::int32_t w = PlainMapWidth, h = PlainMapHeight;
        std::vector<std::uint32_t> px(w * h);
        DrawThumbnail(g, PixelTarget{px.data(), w, h, w});
        const std::uint32_t v = px[std::size_t(y) * w + std::size_t(x)];
        EXPECT_EQ(v >> 24, 0xFFu);
        return {int(v & 0xFFF) - 2, int((v >> 12) & 0xFFF) - 2};
    }
};

TEST_F(Thumbnail, NearestCellWithTiesToEven) {
    struct Case {
        std::int32_t w, h;
        int x, y;
        std::pair<int, int> cell;
    };
    const Case cases[] = {
        {1000, 500, 7, 9, {14, 18}},       {1000, 500, 499, 249, {998, 498}},
        {1001, 501, 250, 125, {500, 250}},                                    // 500.5 and 250.5 round to even
        {1001, 501, 150, 0, {300, 0}},     {100, 124, 499, 249, {100, 124}},  // small grids reach the margin
        {250, 125, 499, 249, {250, 124}},                                     // 249.5 -> 250; 124.5 -> 124
        {251, 100, 499, 0, {250, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Shown(Grid(c.w, c.h), c.x, c.y), c.cell) << c.w << "x" << c.h;
    }
}

TEST(ThumbnailCheck, ProductsBeyond32BitsAreRefused) {
    WorldGrid g;
    g.lMapWidth = 4303575;  // × 499 = 2147483925 > INT32_MAX
    g.lMapHeight = 10;
    EXPECT_TRUE(CheckThumbnail(g, 500, 250, "f"));
    g.lMapWidth = 4303574;  // × 499 = 2147483426 fits
    EXPECT_FALSE(CheckThumbnail(g, 500, 250, "f"));
    g.lMapHeight = 8624433;  // × 249 = 2147483817
    EXPECT_TRUE(CheckThumbnail(g, 500, 250, "f"));
}

}  // namespace
}  // namespace quillon
