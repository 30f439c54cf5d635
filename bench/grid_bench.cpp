// Loading a world grid file of the bundled map's size (2160 × 1080 cells,
// 9.4 MB) that is already in the page cache, as at every start of the tools
// and the program: what the load itself costs, apart from the disk.
//
//   quillon-bench --benchmark_filter=LoadGrid

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "mapdata/world_grid.h"

namespace quillon {
namespace {

// A grid file in the temporary folder, removed at exit.
const std::string &GridFile() {
    static const struct File {
        std::string path;
        File() {
            path = "/tmp/quillon-bench-grid-" + std::to_string(::getpid()) + ".dat";
            WorldGrid grid;
            grid.lMapWidth = 2160;
            grid.lMapHeight = 1080;
            grid.cells.resize(GridCells(grid.lMapWidth, grid.lMapHeight));
            for (std::size_t i = 0; i < grid.cells.size(); ++i) {
                grid.cells[i] = static_cast<ColorRef>(i * 2654435761u) & 0xFFFFFF;
            }
            if (SaveWorldGrid(grid, path)) std::abort();
        }
        ~File() { std::remove(path.c_str()); }
    } file;
    return file.path;
}

void LoadGrid(benchmark::State &state) {
    const std::string &path = GridFile();
    for (auto _ : state) {
        WorldGrid grid;
        if (LoadWorldGrid(path, grid)) state.SkipWithError("cannot load");
        benchmark::DoNotOptimize(grid.cells.data());
    }
}

BENCHMARK(LoadGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
