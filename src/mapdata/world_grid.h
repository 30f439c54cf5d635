#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "mapdata/pixel_target.h"

namespace quillon {

// Zero-filled storage for a grid's cells, used like a std::vector of cells.
// A large block comes straight from the kernel as fresh anonymous pages: they
// read as zero without being written, and take no memory until something is
// stored in them. So a grid file that is short of its header's size costs only
// the cells it holds, and loading writes each page once (by the read) instead
// of zero-filling it first. Small blocks come from calloc.
class CellStorage {
public:
    using value_type = ColorRef;
    using iterator = ColorRef *;
    using const_iterator = const ColorRef *;

    CellStorage() noexcept = default;
    // count zero cells; std::bad_alloc when they cannot be had. filled: how
    // many of the first cells are about to be written (all by default); a
    // large block takes huge pages for those only, so that cells that are
    // only ever read (past the end of a short grid file) stay on the shared
    // zero page however scattered the reads.
    explicit CellStorage(std::size_t count, std::size_t filled = SIZE_MAX);
    CellStorage(const CellStorage &other);
    CellStorage(CellStorage &&other) noexcept;
    CellStorage &operator=(CellStorage other) noexcept;
    ~CellStorage();

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    ColorRef *data() noexcept { return m_cells; }
    const ColorRef *data() const noexcept { return m_cells; }
    ColorRef &operator[](std::size_t i) noexcept { return m_cells[i]; }
    const ColorRef &operator[](std::size_t i) const noexcept { return m_cells[i]; }
    ColorRef *begin() noexcept { return m_cells; }
    ColorRef *end() noexcept { return m_cells + m_size; }
    const ColorRef *begin() const noexcept { return m_cells; }
    const ColorRef *end() const noexcept { return m_cells + m_size; }

    // Releases the cells.
    void clear() noexcept;
    // count cells of value (fresh storage).
    void assign(std::size_t count, ColorRef value);
    // count cells: the first ones kept, any new ones zero.
    void resize(std::size_t count);

    friend bool operator==(const CellStorage &a, const CellStorage &b) noexcept;

private:
    ColorRef *m_cells = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;  // from mmap, else from calloc
};

// The world grid: a plate carrée colour grid of the globe with a margin of two
// cells on every side. Map cells are x = 0 … W-1 (column x is longitude
// -180° + 360°·x/W) and y = 0 … H-1 (row y is screen latitude -90° + 180°·y/H);
// the storage also holds x = -2 … W+1 and y = -2 … H+1, x varying fastest,
// exactly as the grid file stores them.
struct WorldGrid {
    std::int32_t lMapWidth = 0;   // W
    std::int32_t lMapHeight = 0;  // H
    CellStorage cells;            // (W + 4) × (H + 4) cells once loaded

    std::size_t Stride() const noexcept { return static_cast<std::size_t>(lMapWidth) + 4; }
    std::size_t Index(std::int32_t x, std::int32_t y) const noexcept {
        return static_cast<std::size_t>(y + 2) * Stride() + static_cast<std::size_t>(x + 2);
    }
    // Cell (x, y), -2 <= x <= W+1, -2 <= y <= H+1.
    ColorRef lMap(std::int32_t x, std::int32_t y) const noexcept { return cells[Index(x, y)]; }
};

// Name of the world grid file.
inline constexpr const char *WorldGridFileName = "Zarnscr.dat";

// Size of the grid file header (width and height, little-endian int32).
inline constexpr std::size_t GridHeaderBytes = 8;

// The largest cell storage a grid may ask for, in bytes, margins included
// (1 GiB: a square map of up to 16380 × 16380 cells). A header promising more
// is refused before anything is allocated, so a damaged or hostile file
// cannot exhaust the machine's memory.
inline constexpr std::uint64_t MaxGridBytes = std::uint64_t{1} << 30;

// Number of cells, margins included, of a W × H grid: (W + 4) × (H + 4).
// Exact for all non-negative 32-bit sizes.
std::uint64_t GridCells(std::int32_t width, std::int32_t height) noexcept;

// Length in bytes of a complete grid file for W × H map cells, or UINT64_MAX
// for sizes near 2^31 whose length does not fit in 64 bits.
std::uint64_t GridFileBytes(std::int32_t width, std::int32_t height) noexcept;

// Why a grid cannot be used; empty when it can.
struct GridError {
    std::string message;  // one line naming the file and the reason
    explicit operator bool() const noexcept { return !message.empty(); }
};

// bytes as a refusal names what an allocation needs: whole MiB below 1 GiB
// ("968 MiB"), GiB to a tenth from there ("7.2 GiB", "1 GiB" when whole),
// rounded up so that a need never reads as less than it is.
std::string ByteSize(std::uint64_t bytes);

// Why a grid of W × H cells is too large for MaxGridBytes, naming what its
// cells (margin included) would take: "a grid of W x H cells is too large: it
// needs 1.5 GiB; at most 1 GiB"; empty when it fits.
std::string GridBytesProblem(std::int32_t width, std::int32_t height);

// Checks the sizes a grid file's header gives: negative sizes, a width or
// height of 2147483647 and a grid beyond MaxGridBytes are errors. path only
// names the file in the message.
GridError CheckGridSize(std::int32_t width, std::int32_t height, const std::string &path);

// A thumbnail size that a grid must be able to draw (see CheckThumbnail).
struct ThumbnailSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What a grid file's header says, and the file's length.
struct GridHeader {
    bool exists = false;          // false: nothing at the path (an empty grid)
    std::int32_t width = 0;       // W, 0 where the file does not reach
    std::int32_t height = 0;      // H, likewise
    std::uint64_t fileBytes = 0;  // length of the file
};

// Reads only the header and the length of the grid file at path; no cell is
// read and nothing is allocated. A missing file gives exists = false and no
// error. Anything but a regular file (a folder, a FIFO, a device, a socket) is
// refused without waiting on it, as is a file that cannot be read. The sizes
// are not checked.
GridError ReadGridHeader(const std::string &path, GridHeader &header);

// Reads a grid file into grid. A missing file reads as an empty one (W = H = 0,
// 4 × 4 zero cells) and creates nothing; whatever a short file does not reach
// reads as 0 and costs no memory; bytes past a complete grid are ignored. A
// path that is not a regular file, a file that cannot be read, negative sizes,
// a width or height of 2147483647, a grid beyond MaxGridBytes and, when
// thumbnail is given, a grid too large for that thumbnail give an error, all
// checked on the header before any cell storage is allocated; so does a grid
// beyond memory. On an error grid is left empty (W = H = 0, no cells).
GridError LoadWorldGrid(const std::string &path, WorldGrid &grid,
                        std::optional<ThumbnailSize> thumbnail = std::nullopt);

// Writes grid as a grid file through write: the header (W and H,
// little-endian int32, 8 bytes), then every stored cell, margins included, in
// storage order, which is the file's order, in one or more pieces. Stops and
// returns false as soon as write returns false. grid must hold its
// (W + 4) × (H + 4) cells.
bool WriteWorldGrid(const WorldGrid &grid,
                    const std::function<bool(const char *data, std::size_t size)> &write);

// Writes grid to the file at path (created or replaced; not atomically), as
// WriteWorldGrid. An error names the file and the reason.
GridError SaveWorldGrid(const WorldGrid &grid, const std::string &path);

// Checks that a thumbnail of thumbWidth × thumbHeight can be drawn from grid:
// the products W × (thumbWidth - 1) and H × (thumbHeight - 1) must be signed
// 32-bit values. path only names the file in the message.
GridError CheckThumbnail(const WorldGrid &grid, std::int32_t thumbWidth, std::int32_t thumbHeight,
                         const std::string &path);

// The same check on the sizes W × H alone, as a header gives them.
GridError CheckThumbnailSize(std::int32_t width, std::int32_t height, ThumbnailSize thumbnail,
                             const std::string &path);

// Nearest-cell reduction of the grid into target (its width and height are
// the thumbnail size): pixel (x, y) shows cell (round(W·x/tw), round(H·y/th)),
// ties to even, the products as 32-bit integers. For small grids this reaches
// the margin column W and row H. CheckThumbnail must have passed.
void DrawThumbnail(const WorldGrid &grid, PixelTarget target) noexcept;

}  // namespace quillon
