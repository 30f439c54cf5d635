// Writes the grid fuzzer's seed corpus into the folder given as argument: a
// few small grid files that reach each path of the reader.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mapdata/world_grid.h"

namespace {

// Writes the first bytes of words: headers of broken files, or the start of a
// complete one.
bool Write(const std::string &path, const std::vector<std::int32_t> &words, std::size_t bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(words.data(), 1, bytes, f) == bytes;
    return std::fclose(f) == 0 && ok;
}

// A complete w × h grid whose cells count up.
quillon::WorldGrid Complete(std::int32_t w, std::int32_t h) {
    quillon::WorldGrid grid;
    grid.lMapWidth = w;
    grid.lMapHeight = h;
    grid.cells.resize(quillon::GridCells(w, h));
    for (std::size_t i = 0; i < grid.cells.size(); ++i) grid.cells[i] = 0x00102030 + i;
    return grid;
}

bool Save(const std::string &path, const quillon::WorldGrid &grid) {
    return !quillon::SaveWorldGrid(grid, path);
}

// The first words of grid's file: its header and cells.
std::vector<std::int32_t> Words(const quillon::WorldGrid &grid) {
    std::vector<std::int32_t> words{grid.lMapWidth, grid.lMapHeight};
    words.insert(words.end(), grid.cells.begin(), grid.cells.end());
    return words;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const auto complete = Complete(3, 2);
    const auto wide = Complete(251, 1);  // the thumbnail reaches column W
    const auto words = Words(complete);
    const std::vector<std::int32_t> negative{-1, 1}, overflow{2147483647, 1}, huge{1 << 20, 1 << 20};
    const bool ok = Save(dir + "complete", complete) && Write(dir + "short", words, 20) &&
                    Write(dir + "header-only", words, 8) && Write(dir + "half-header", words, 6) &&
                    Save(dir + "wide", wide) && Write(dir + "negative", negative, 8) &&
                    Write(dir + "overflow", overflow, 8) && Write(dir + "too-large", huge, 8);
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
