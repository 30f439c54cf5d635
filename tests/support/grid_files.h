#pragma once

// World grids and grid files for tests, written by the core's own writer.

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "mapdata/world_grid.h"

namespace quillon::test {

// The colour of cell (x, y), margins included (-2 <= x <= W+1, -2 <= y <= H+1).
using CellColour = std::function<ColorRef(std::int32_t x, std::int32_t y)>;

// A W × H grid (W, H >= 0) whose every stored cell, margins included, is
// colour(x, y).
inline WorldGrid MakeGrid(std::int32_t w, std::int32_t h, const CellColour &colour) {
    WorldGrid grid;
    grid.lMapWidth = w;
    grid.lMapHeight = h;
    grid.cells.resize(GridCells(w, h));
    for (std::int32_t y = -2; y <= h + 1; ++y) {
        for (std::int32_t x = -2; x <= w + 1; ++x) grid.cells[grid.Index(x, y)] = colour(x, y);
    }
    return grid;
}

// The bytes of grid's file (WriteWorldGrid), for tests that cut or extend it.
inline std::string GridFileContents(const WorldGrid &grid) {
    std::string bytes;
    WriteWorldGrid(grid, [&](const char *data, std::size_t size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

// Writes grid to path as a grid file; a test failure when that fails.
inline void WriteGrid(const std::string &path, const WorldGrid &grid) {
    const GridError error = SaveWorldGrid(grid, path);
    EXPECT_FALSE(error) << error.message;
}

}  // namespace quillon::test
