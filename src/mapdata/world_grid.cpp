#include "mapdata/world_grid.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/file_io.h"
#include "geometry/plain_view.h"

static_assert(std::endian::native == std::endian::little,
              "the grid file is read straight into memory, which needs a little-endian machine");

#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_ADDRESS_SANITIZER 1
#endif
#endif

namespace quillon {

namespace {

// Cell blocks from this size up are mapped straight from the kernel as fresh
// anonymous pages. Under AddressSanitizer every block comes from calloc: the
// sanitizer's allocator hands large blocks out as fresh pages too (no zero
// fill), and it keeps watching their bounds.
#ifdef QUILLON_ADDRESS_SANITIZER
constexpr std::size_t MappedFromBytes = SIZE_MAX;
#else
constexpr std::size_t MappedFromBytes = std::size_t{256} << 10;
#endif

// Huge pages (2 MiB on x86-64) for blocks of at least this size: loading the
// bundled 9.4 MB grid then takes 5 page faults instead of 2300, and about 40 %
// less time. Where transparent huge pages are off, the advice does nothing.
constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

// bytes of fresh anonymous pages (zero until written), starting on a huge
// page boundary when the block holds a huge page; the first hugeBytes of them
// are advised to use huge pages. Only bytes about to be written are: a huge
// page is faulted in whole, so advice over cells that are only ever read
// (those a short grid file does not reach) would make every scattered read
// of them cost 2 MiB instead of a share of the one zero page.
// std::bad_alloc when the system has no room.
void *MapFreshPages(std::size_t bytes, std::size_t hugeBytes) {
    const int prot = PROT_READ | PROT_WRITE;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS;
    if (bytes < HugePageBytes || bytes > SIZE_MAX - HugePageBytes) {
        void *block = ::mmap(nullptr, bytes, prot, flags, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        return block;
    }
    // Map a huge page more than needed and give back the ends around the
    // aligned block, so that it starts on a boundary and munmap(block, bytes)
    // releases it whole.
    const std::size_t reserved = bytes + HugePageBytes;
    void *raw = ::mmap(nullptr, reserved, prot, flags, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t end = aligned + ((bytes + page - 1) & ~(page - 1));
    if (aligned > start) ::munmap(raw, aligned - start);
    if (start + reserved > end) ::munmap(reinterpret_cast<void *>(end), start + reserved - end);
    void *block = reinterpret_cast<void *>(aligned);
    const std::size_t advised = std::min(bytes, hugeBytes) & ~(HugePageBytes - 1);
    if (advised > 0) ::madvise(block, advised, MADV_HUGEPAGE);
    return block;
}

GridError Fail(const std::string &path, const std::string &reason) { return {path + ": " + reason}; }

void MakeEmpty(WorldGrid &grid) {
    grid.lMapWidth = 0;
    grid.lMapHeight = 0;
    grid.cells.clear();
}

GridError NotAGridFile(const std::string &path, mode_t mode) {
    return Fail(path, std::string("is ") + FileKindName(mode) + ", not a grid file");
}

// Opens the grid file at path for reading (see RegularFile): a folder, FIFO,
// device or socket is refused by its type without waiting on it. A missing
// file gives status Missing and no error.
GridError OpenGridFile(const std::string &path, const RegularFile &file) {
    switch (file.status()) {
    case RegularFile::Status::Opened:
    case RegularFile::Status::Missing: return {};
    case RegularFile::Status::NotRegular: return NotAGridFile(path, file.info().st_mode);
    case RegularFile::Status::Failed: break;
    }
    return Fail(path, std::string(file.failedAfterOpen() ? "cannot read: " : "cannot open: ") +
                          std::strerror(file.error()));
}

// Reads the header words of an open grid file: 0 where the file ends.
GridError ReadHeaderWords(const std::string &path, int fd, std::int32_t (&header)[2]) {
    header[0] = header[1] = 0;
    if (!ReadFully(fd, header, sizeof header)) {
        return Fail(path, std::string("cannot read: ") + std::strerror(errno));
    }
    return {};
}

}  // namespace

CellStorage::CellStorage(std::size_t count, std::size_t filled) {
    if (count == 0) return;
    if (count > SIZE_MAX / sizeof(ColorRef)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(ColorRef);
    void *block = nullptr;
    if (bytes >= MappedFromBytes) {
        block = MapFreshPages(bytes, std::min(count, filled) * sizeof(ColorRef));
        m_mapped = true;
    } else {
        block = std::calloc(count, sizeof(ColorRef));
        if (block == nullptr) throw std::bad_alloc();
    }
    m_cells = static_cast<ColorRef *>(block);
    m_size = count;
}

CellStorage::CellStorage(const CellStorage &other) : CellStorage(other.m_size) {
    if (m_size > 0) std::memcpy(m_cells, other.m_cells, m_size * sizeof(ColorRef));
}

CellStorage::CellStorage(CellStorage &&other) noexcept
    : m_cells(std::exchange(other.m_cells, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false)) {}

CellStorage &CellStorage::operator=(CellStorage other) noexcept {
    std::swap(m_cells, other.m_cells);
    std::swap(m_size, other.m_size);
    std::swap(m_mapped, other.m_mapped);
    return *this;
}

CellStorage::~CellStorage() { clear(); }

void CellStorage::clear() noexcept {
    if (m_cells != nullptr) {
        if (m_mapped) {
            ::munmap(m_cells, m_size * sizeof(ColorRef));
        } else {
            std::free(m_cells);
        }
    }
    m_cells = nullptr;
    m_size = 0;
    m_mapped = false;
}

void CellStorage::assign(std::size_t count, ColorRef value) {
    CellStorage fresh(count);
    if (value != 0) std::fill(fresh.begin(), fresh.end(), value);
    *this = std::move(fresh);
}

void CellStorage::resize(std::size_t count) {
    if (count == m_size) return;
    CellStorage fresh(count);
    const std::size_t kept = std::min(count, m_size);
    if (kept > 0) std::memcpy(fresh.m_cells, m_cells, kept * sizeof(ColorRef));
    *this = std::move(fresh);
}

bool operator==(const CellStorage &a, const CellStorage &b) noexcept {
    return a.m_size == b.m_size &&
           (a.m_size == 0 || std::memcmp(a.m_cells, b.m_cells, a.m_size * sizeof(ColorRef)) == 0);
}

std::uint64_t GridCells(std::int32_t width, std::int32_t height) noexcept {
    // Below 2^63 for every pair of non-negative 32-bit sizes.
    return std::uint64_t(std::int64_t{width} + 4) * std::uint64_t(std::int64_t{height} + 4);
}

std::uint64_t GridFileBytes(std::int32_t width, std::int32_t height) noexcept {
    const std::uint64_t cells = GridCells(width, height);
    if (cells > (UINT64_MAX - GridHeaderBytes) / 4) return UINT64_MAX;
    return GridHeaderBytes + 4 * cells;
}

GridError CheckGridSize(std::int32_t w, std::int32_t h, const std::string &path) {
    if (w < 0) return Fail(path, "width " + std::to_string(w) + " is negative");
    if (h < 0) return Fail(path, "height " + std::to_string(h) + " is negative");
    if (w == INT32_MAX) return Fail(path, "width " + std::to_string(w) + " is too large");
    if (h == INT32_MAX) return Fail(path, "height " + std::to_string(h) + " is too large");
    if (std::string why = GridBytesProblem(w, h); !why.empty()) return Fail(path, why);
    return {};
}

namespace {

// ByteSize over 128 bits, for the cells of sizes near 2^31 whose bytes pass
// 2^64.
std::string ByteSize128(unsigned __int128 bytes) {
    constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
    if (bytes < GiB) {
        return std::to_string(std::uint64_t(bytes / MiB + (bytes % MiB != 0))) + " MiB";
    }
    // Tenths of a GiB, rounded up.
    const unsigned __int128 tenths = (bytes * 10 + GiB - 1) / GiB;
    std::string whole;
    for (unsigned __int128 v = tenths / 10; v != 0 || whole.empty(); v /= 10) {
        whole.insert(whole.begin(), char('0' + int(v % 10)));
    }
    if (tenths % 10 == 0) return whole + " GiB";
    return whole + "." + std::to_string(int(tenths % 10)) + " GiB";
}

}  // namespace

std::string ByteSize(std::uint64_t bytes) { return ByteSize128(bytes); }

std::string GridBytesProblem(std::int32_t w, std::int32_t h) {
    const std::uint64_t cells = GridCells(w, h);
    if (cells <= MaxGridBytes / 4) return {};
    return "a grid of " + std::to_string(w) + " x " + std::to_string(h) + " cells is too large: it needs " +
           ByteSize128(4 * static_cast<unsigned __int128>(cells)) + "; at most " + ByteSize(MaxGridBytes);
}

GridError ReadGridHeader(const std::string &path, GridHeader &header) {
    header = GridHeader{};
    const RegularFile file(path);
    if (GridError error = OpenGridFile(path, file)) return error;
    if (file.status() == RegularFile::Status::Missing) return {};
    std::int32_t words[2];
    if (GridError error = ReadHeaderWords(path, file.fd(), words)) return error;
    header.exists = true;
    header.width = words[0];
    header.height = words[1];
    header.fileBytes = static_cast<std::uint64_t>(file.info().st_size);
    return {};
}

GridError LoadWorldGrid(const std::string &path, WorldGrid &grid, std::optional<ThumbnailSize> thumbnail) {
    MakeEmpty(grid);

    const RegularFile file(path);
    if (GridError error = OpenGridFile(path, file)) return error;
    if (file.status() == RegularFile::Status::Missing) {
        // A missing file is an empty one: W = H = 0 and 4 × 4 black cells.
        grid.cells.assign(16, 0);
        return {};
    }

    std::int32_t header[2];
    if (GridError error = ReadHeaderWords(path, file.fd(), header)) return error;
    const std::int32_t w = header[0];
    const std::int32_t h = header[1];
    if (GridError error = CheckGridSize(w, h, path)) return error;
    if (thumbnail) {
        if (GridError error = CheckThumbnailSize(w, h, *thumbnail, path)) return error;
    }

    const std::uint64_t cells = GridCells(w, h);
    try {
        // Fresh zero cells: those the file does not reach stay untouched and
        // cost no memory (and get no huge pages).
        const auto length = static_cast<std::uint64_t>(file.info().st_size);
        const std::uint64_t held = length > GridHeaderBytes ? (length - GridHeaderBytes + 3) / 4 : 0;
        grid.cells = CellStorage(cells, static_cast<std::size_t>(std::min(cells, held)));
    } catch (const std::bad_alloc &) {
        return Fail(path, "not enough memory for a grid of " + std::to_string(w) + " x " + std::to_string(h) +
                              " cells");
    }
    if (!ReadFully(file.fd(), grid.cells.data(), cells * 4)) {
        const int err = errno;
        MakeEmpty(grid);
        return Fail(path, std::string("cannot read: ") + std::strerror(err));
    }
    grid.lMapWidth = w;
    grid.lMapHeight = h;
    return {};
}

bool WriteWorldGrid(const WorldGrid &grid,
                    const std::function<bool(const char *data, std::size_t size)> &write) {
    const std::int32_t header[2] = {grid.lMapWidth, grid.lMapHeight};
    if (!write(reinterpret_cast<const char *>(header), sizeof header)) return false;
    // Pieces of at most 64 MiB, so that a writer with a signed or 32-bit
    // length takes every piece whole.
    constexpr std::size_t Piece = std::size_t{1} << 26;
    const char *data = reinterpret_cast<const char *>(grid.cells.data());
    std::size_t size = grid.cells.size() * sizeof(ColorRef);
    while (size > 0) {
        const std::size_t n = size < Piece ? size : Piece;
        if (!write(data, n)) return false;
        data += n;
        size -= n;
    }
    return true;
}

GridError SaveWorldGrid(const WorldGrid &grid, const std::string &path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(path, std::string("cannot write: ") + std::strerror(errno));
    const bool written =
        WriteWorldGrid(grid, [fd](const char *data, std::size_t size) { return WriteFully(fd, data, size); });
    const int err = errno;
    if (::close(fd) != 0 || !written) {
        return Fail(path, std::string("cannot write: ") + std::strerror(written ? errno : err));
    }
    return {};
}

GridError CheckThumbnail(const WorldGrid &grid, std::int32_t thumbWidth, std::int32_t thumbHeight,
                         const std::string &path) {
    return CheckThumbnailSize(grid.lMapWidth, grid.lMapHeight, ThumbnailSize{thumbWidth, thumbHeight}, path);
}

GridError CheckThumbnailSize(std::int32_t width, std::int32_t height, ThumbnailSize thumbnail,
                             const std::string &path) {
    const std::int64_t px = std::int64_t{width} * (thumbnail.width - 1);
    const std::int64_t py = std::int64_t{height} * (thumbnail.height - 1);
    if (px > INT32_MAX || px < INT32_MIN) {
        return Fail(path, "width " + std::to_string(width) + " is too large for the thumbnail");
    }
    if (py > INT32_MAX || py < INT32_MIN) {
        return Fail(path, "height " + std::to_string(height) + " is too large for the thumbnail");
    }
    return {};
}

void DrawThumbnail(const WorldGrid &grid, PixelTarget target) noexcept {
    const PlainView view(target.width, target.height);
    for (std::int32_t x = 0; x < target.width; ++x) {
        const std::int32_t cx = view.GridColumn(grid.lMapWidth, x);
        for (std::int32_t y = 0; y < target.height; ++y) {
            const std::int32_t cy = view.GridRow(grid.lMapHeight, y);
            target.At(x, y) = PixelOf(grid.lMap(cx, cy));
        }
    }
}

}  // namespace quillon
