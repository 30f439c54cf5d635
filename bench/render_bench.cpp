// The straightforward per-pixel renderer against the fast one, at the preview
// size (500 × 250) and the large export size (1600 × 800), on a synthetic
// 2160 × 1080 grid (the size of the bundled map, made here so that the
// figures do not depend on the data file).
//
//   quillon-bench                          all of them
//   quillon-bench --benchmark_filter=1600  only the large size

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "render/render_map.h"
#include "render/render_round.h"
#include "render/render_shortcut.h"
#include "render/render_threads.h"
#include "testing/test_hooks.h"

namespace quillon {
namespace {

// A grid with smoothly varying colours, like a map: neighbouring cells are
// alike, every cell differs.
const WorldGrid &SyntheticGrid() {
    static const WorldGrid grid = [] {
        WorldGrid g;
        g.lMapWidth = 2160;
        g.lMapHeight = 1080;
        g.cells.resize(static_cast<std::size_t>(g.lMapWidth + 4) * (g.lMapHeight + 4));
        for (std::int32_t y = -2; y < g.lMapHeight + 2; ++y) {
            for (std::int32_t x = -2; x < g.lMapWidth + 2; ++x) {
                const auto r = static_cast<std::uint32_t>((x * 255) / (g.lMapWidth + 3)) & 0xFF;
                const auto gr = static_cast<std::uint32_t>((y * 255) / (g.lMapHeight + 3)) & 0xFF;
                const auto b = static_cast<std::uint32_t>((x ^ y) & 0xFF);
                g.cells[g.Index(x, y)] = r | (gr << 8) | (b << 16);
            }
        }
        return g;
    }();
    return grid;
}

// The cases the program renders: the preview (offset 0) and the export with
// the start-up heading Pi as offset, around London (51.5° N, 0°).
struct Case {
    std::int32_t width, height;
    double offset;
};

Case SizeOf(const benchmark::State &state) {
    const auto w = static_cast<std::int32_t>(state.range(0));
    return Case{w, w / 2, w == 500 ? 0.0 : Pi};
}

template <typename Render>
void Run(benchmark::State &state, Render render, double latDeg = 51.5) {
    const Case c = SizeOf(state);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width) * c.height);
    const PixelTarget target{pixels.data(), c.width, c.height, c.width};
    const double topLat = DegToRad(-latDeg);
    const double topLon = DegToRad(0);
    for (auto _ : state) {
        render(SyntheticGrid(), RotatedView{topLat, topLon, c.offset}, target);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * c.width * c.height);
    state.SetLabel("pixels");
}

void Reference(benchmark::State &state) {
    Run(state,
        [](const WorldGrid &g, const RotatedView &view, PixelTarget t) { RenderMapReference(g, view, t); });
}

// RenderMap as the program calls it: threads as the machine has processors.
void Fast(benchmark::State &state) {
    Run(state, [](const WorldGrid &g, const RotatedView &view, PixelTarget t) { RenderMap(g, view, t); });
}

// The same on the calling thread alone: the gain of the arithmetic by itself.
void FastOneThread(benchmark::State &state) {
    Run(state, [](const WorldGrid &g, const RotatedView &view, PixelTarget t) {
        RenderMapThreads(g, view, t, {}, 1);
    });
}

// One thread with the top point near the south pole (the second argument:
// its latitude south in tenths of a degree). Where the inverse rotation's two
// candidates both pass their test (a band about the directions ±90° that
// widens towards a pole, and most of the map within a few hundredths of a
// degree of it) the pixels take the exact path, which looks for the true
// source point: what that costs.
void FastOneThreadNearPole(benchmark::State &state) {
    Run(
        state,
        [](const WorldGrid &g, const RotatedView &view, PixelTarget t) {
            RenderMapThreads(g, view, t, {}, 1);
        },
        -static_cast<double>(state.range(1)) / 10);
}

// One thread at each level of the shortcut's vector pass (0 portable, 1 AVX2,
// 2 AVX-512; a level the processor lacks is skipped): what the vector code
// gains by itself.
void FastOneThreadAtLevel(benchmark::State &state) {
    const auto level = static_cast<VectorLevel>(state.range(1));
    if (level > SupportedVectorLevel()) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    UseVectorLevel(level);
    Run(state, [](const WorldGrid &g, const RotatedView &view, PixelTarget t) {
        RenderMapThreads(g, view, t, {}, 1);
    });
    UseVectorLevel(SupportedVectorLevel());
}

// The round map: an N × N disc (N = 1600 against the 1600 × 800 rectangle,
// which it should not take more than twice as long as), north up.
template <typename Render>
void RunRound(benchmark::State &state, Render render) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(n) * n);
    const PixelTarget target{pixels.data(), n, n, n};
    const RoundView view{DegToRad(-51.5), DegToRad(0), 0};
    for (auto _ : state) {
        render(SyntheticGrid(), view, target);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
    state.SetLabel("pixels of the square");
}

void RoundReference(benchmark::State &state) {
    RunRound(state, [](const WorldGrid &g, const RoundView &view, PixelTarget t) {
        RenderRoundReference(g, view, t, 0);
    });
}

void RoundFast(benchmark::State &state) {
    RunRound(state,
             [](const WorldGrid &g, const RoundView &view, PixelTarget t) { RenderRound(g, view, t, 0); });
}

void RoundFastOneThread(benchmark::State &state) {
    RunRound(state, [](const WorldGrid &g, const RoundView &view, PixelTarget t) {
        RenderRoundThreads(g, view, t, 0, {}, 1);
    });
}

// One thread by tiles of the picture, taking the arc tangents as they go:
// the path of discs beyond the tabled size (4096), here at the usual sizes.
void RoundTilesOneThread(benchmark::State &state) {
    const std::int32_t before = UseRoundTableLimit(0);
    RunRound(state, [](const WorldGrid &g, const RoundView &view, PixelTarget t) {
        RenderRoundThreads(g, view, t, 0, {}, 1);
    });
    UseRoundTableLimit(before);
}

BENCHMARK(RoundReference)->Arg(500)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RoundFastOneThread)->Arg(500)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RoundFast)->Arg(500)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RoundTilesOneThread)->Arg(500)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(Reference)->Arg(500)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FastOneThread)->Arg(500)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Fast)->Arg(500)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FastOneThreadNearPole)
    ->ArgsProduct({{1600}, {800, 880, 895, 899, 900}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FastOneThreadAtLevel)
    ->ArgsProduct({{500, 1600}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quillon
