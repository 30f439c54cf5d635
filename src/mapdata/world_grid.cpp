#include "mapdata/world_grid.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "geometry/plain_view.h"

static_assert(std::endian::native == std::endian::little,
              "the grid file is read straight into memory, which needs a little-endian machine");

namespace quillon {

namespace {

// Reads up to n bytes, as many as the file holds; the rest of buf is left as
// it was (zero). Returns false on a read error.
bool ReadFully(int fd, void *buf, std::size_t n) {
    auto *p = static_cast<unsigned char *>(buf);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got == 0) return true;  // end of file: the rest reads as 0
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

GridError Fail(const std::string &path, const std::string &reason) {
    return {path + ": " + reason};
}

void MakeEmpty(WorldGrid &grid) {
    grid.lMapWidth = 0;
    grid.lMapHeight = 0;
    grid.cells.clear();
}

}  // namespace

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
    if (GridCells(w, h) > MaxGridBytes / 4) {
        return Fail(path, "grid of " + std::to_string(w) + " x " + std::to_string(h) +
                              " cells is too large (more than " +
                              std::to_string(MaxGridBytes >> 20) + " MiB)");
    }
    return {};
}

GridError LoadWorldGrid(const std::string &path, WorldGrid &grid) {
    MakeEmpty(grid);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            // A missing file is an empty one: W = H = 0 and 4 × 4 black cells.
            grid.cells.assign(16, 0);
            return {};
        }
        return Fail(path, std::string("cannot open: ") + std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) return Fail(path, std::string("cannot read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return Fail(path, "is a folder, not a grid file");

    std::int32_t header[2] = {0, 0};
    if (!ReadFully(fd, header, sizeof header)) {
        return Fail(path, std::string("cannot read: ") + std::strerror(errno));
    }
    const std::int32_t w = header[0];
    const std::int32_t h = header[1];
    if (GridError error = CheckGridSize(w, h, path)) return error;

    const std::uint64_t cells = GridCells(w, h);

    try {
        grid.cells.assign(cells, 0);
    } catch (const std::bad_alloc &) {
        return Fail(path, "not enough memory for a grid of " + std::to_string(w) + " x " +
                              std::to_string(h) + " cells");
    }
    if (!ReadFully(fd, grid.cells.data(), cells * 4)) {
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
    const bool written = WriteWorldGrid(grid, [fd](const char *data, std::size_t size) {
        while (size > 0) {
            const ssize_t put = ::write(fd, data, size);
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += put;
            size -= static_cast<std::size_t>(put);
        }
        return true;
    });
    const int err = errno;
    if (::close(fd) != 0 || !written) {
        return Fail(path, std::string("cannot write: ") + std::strerror(written ? errno : err));
    }
    return {};
}

GridError CheckThumbnail(const WorldGrid &grid, std::int32_t thumbWidth,
                         std::int32_t thumbHeight, const std::string &path) {
    const std::int64_t px = std::int64_t{grid.lMapWidth} * (thumbWidth - 1);
    const std::int64_t py = std::int64_t{grid.lMapHeight} * (thumbHeight - 1);
    if (px > INT32_MAX || px < INT32_MIN) {
        return Fail(path, "width " + std::to_string(grid.lMapWidth) +
                              " is too large for the thumbnail");
    }
    if (py > INT32_MAX || py < INT32_MIN) {
        return Fail(path, "height " + std::to_string(grid.lMapHeight) +
                              " is too large for the thumbnail");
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
