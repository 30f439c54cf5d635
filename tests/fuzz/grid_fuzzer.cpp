// libFuzzer target for the grid file reader: every input is a grid file.
// It is loaded through a memory file exactly as the program loads the real
// one, and what the loader promises is checked: a loaded grid holds
// (W + 4) × (H + 4) cells equal to the file's bytes, zero where the file
// ends; a refused one is left empty; the thumbnail of a loaded grid stays
// inside the cells (AddressSanitizer watches every read).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "mapdata/world_grid.h"

namespace {

using namespace quillon;

// Headers promising more cell storage than this, yet no more than the
// loader's own limit, are skipped: the loader treats them like any other,
// and checking each would only spend the run reading zeros.
constexpr std::uint64_t SkippedAbove = std::uint64_t{1} << 20;

void Check(bool ok) {
    if (!ok) std::abort();
}

bool WriteAll(int fd, const std::uint8_t *data, std::size_t size) {
    if (::ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The header as the loader reads it: bytes past the end are 0.
    std::int32_t header[2] = {0, 0};
    std::memcpy(header, data, std::min(size, sizeof header));
    const std::int32_t w = header[0], h = header[1];
    if (w >= 0 && h >= 0 && w < INT32_MAX && h < INT32_MAX) {
        const std::uint64_t bytes = GridFileBytes(w, h) - GridHeaderBytes;
        if (bytes > SkippedAbove && bytes <= MaxGridBytes) return 0;
    }

    static const int fd = ::memfd_create("Zarnscr.dat", MFD_CLOEXEC);
    Check(fd >= 0);
    Check(WriteAll(fd, data, size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    WorldGrid grid;
    const GridError error = LoadWorldGrid(path, grid);
    if (error) {
        Check(grid.lMapWidth == 0 && grid.lMapHeight == 0 && grid.cells.empty());
        Check(error.message.find('\n') == std::string::npos);
        return 0;
    }
    Check(grid.lMapWidth == w && grid.lMapHeight == h);
    Check(grid.cells.size() == (std::size_t(w) + 4) * (std::size_t(h) + 4));
    const std::size_t stored = std::min(grid.cells.size() * 4, size > 8 ? size - 8 : 0);
    Check(std::memcmp(grid.cells.data(), data + std::min<std::size_t>(size, 8), stored) == 0);
    const auto *rest = reinterpret_cast<const unsigned char *>(grid.cells.data()) + stored;
    Check(std::all_of(rest, rest + (grid.cells.size() * 4 - stored), [](unsigned char b) { return b == 0; }));

    constexpr std::int32_t tw = 500, th = 250;
    if (!CheckThumbnail(grid, tw, th, path)) {
        static std::vector<std::uint32_t> thumb(std::size_t(tw) * th);
        DrawThumbnail(grid, PixelTarget{thumb.data(), tw, th, tw});
    }
    return 0;
}
