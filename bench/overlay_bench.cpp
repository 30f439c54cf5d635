// What the overlay adds to a render: building all layers (rings, bearings,
// graticule, coastlines, borders) and painting them over the map, at the
// preview size (500 × 250) and the large export size (1600 × 800), around
// London (51.5° N, 0°), beside the plain render of the same size for scale.
// The budget: OverlayAll (or RenderWithOverlay less PlainRender) at most
// 5 ms at 500 × 250 and 20 ms at 1600 × 800, wall-clock.
// The atlas is the bundled world-atlas.dat of the build tree.
//
//   quillon-overlay-bench
//   quillon-overlay-bench --benchmark_filter=1600

#include <cstdint>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "overlay/atlas.h"
#include "overlay/label_placer.h"
#include "overlay/name_layers.h"
#include "overlay/overlay.h"
#include "overlay/round_overlay.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "places/cty.h"
#include "places/gazetteer.h"
#include "render/render_map.h"
#include "render/render_round.h"
#include "testing/test_hooks.h"

namespace quillon {
namespace {

const Atlas &BundledAtlas() {
    static const Atlas atlas = [] {
        Atlas a;
        const std::string problem = LoadAtlas(QUILLON_WORLD_ATLAS, a);
        if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
        return a;
    }();
    return atlas;
}

// A grid of the bundled map's size with smoothly varying colours.
const WorldGrid &SyntheticGrid() {
    static const WorldGrid grid = [] {
        WorldGrid g;
        g.lMapWidth = 2160;
        g.lMapHeight = 1080;
        g.cells.resize(static_cast<std::size_t>(g.lMapWidth + 4) * (g.lMapHeight + 4));
        for (std::int32_t y = -2; y < g.lMapHeight + 2; ++y) {
            for (std::int32_t x = -2; x < g.lMapWidth + 2; ++x) {
                g.cells[g.Index(x, y)] = std::uint32_t((x * 7) & 0xFF) | std::uint32_t((y * 5) & 0xFF) << 8;
            }
        }
        return g;
    }();
    return grid;
}

struct Case {
    std::int32_t width, height;
    RotatedView view;
};

// The preview has offset 0, the export the start-up heading Pi.
Case CaseOf(const benchmark::State &state) {
    const auto w = static_cast<std::int32_t>(state.range(0));
    return {w, w / 2, RotatedView{DegToRad(-51.5), 0, w == 500 ? 0.0 : Pi}};
}

OverlayOptions AllLayers() {
    OverlayOptions o;
    o.rings = o.bearings = o.graticule = o.coast = o.borders = true;
    return o;
}

void PlainRender(benchmark::State &state) {
    const Case c = CaseOf(state);
    QImage image = NewMapImage(c.width, c.height);
    for (auto _ : state) {
        RenderMap(SyntheticGrid(), c.view, ImageTarget(image));
        benchmark::ClobberMemory();
    }
}

// Building the overlay's plain data alone.
void OverlayBuild(benchmark::State &state) {
    const Case c = CaseOf(state);
    const OverlayOptions options = AllLayers();
    std::size_t points = 0;
    for (auto _ : state) {
        const Overlay overlay = BuildOverlay(c.view, c.width, c.height, options, &BundledAtlas());
        points = 0;
        for (const OverlayLine &line : overlay.lines) points += line.points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}

// Painting a built overlay over a map (again and again over the same
// picture, which costs the same as a fresh one).
void OverlayPaint(benchmark::State &state) {
    const Case c = CaseOf(state);
    const Overlay overlay = BuildOverlay(c.view, c.width, c.height, AllLayers(), &BundledAtlas());
    QImage image = NewMapImage(c.width, c.height);
    image.fill(Qt::darkBlue);
    for (auto _ : state) {
        PaintOverlay(image, overlay);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// OverlayPaint with the lines drawn four pixels at a time only (SSE2), as
// on processors without AVX2: the same pixels.
void OverlayPaintNarrow(benchmark::State &state) {
    UseWideLines(false);
    OverlayPaint(state);
    UseWideLines(true);
}

// What the overlay adds to a render, the figure its budget is set for:
// building all layers and painting them over a rendered map (painted again
// and again over the same picture, which costs the same as a fresh one).
void OverlayAll(benchmark::State &state) {
    const Case c = CaseOf(state);
    const OverlayOptions options = AllLayers();
    QImage image = NewMapImage(c.width, c.height);
    RenderMap(SyntheticGrid(), c.view, ImageTarget(image));
    for (auto _ : state) {
        PaintOverlay(image, BuildOverlay(c.view, c.width, c.height, options, &BundledAtlas()));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The render and its overlay, as the windows make a map with all layers on:
// less PlainRender of the same size, the overlay's cost as the windows see
// it.
void RenderWithOverlay(benchmark::State &state) {
    const Case c = CaseOf(state);
    const OverlayOptions options = AllLayers();
    QImage image = NewMapImage(c.width, c.height);
    for (auto _ : state) {
        RenderMap(SyntheticGrid(), c.view, ImageTarget(image));
        PaintOverlay(image, BuildOverlay(c.view, c.width, c.height, options, &BundledAtlas()));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The round map's overlay on an N × N disc (N = 1600), north up around
// London: built alone, and built and painted over the rendered disc (as the
// large window paints it), beside the plain disc.
RoundView DiscView() { return RoundView{DegToRad(-51.5), 0, 0}; }

void PlainDisc(benchmark::State &state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    QImage image = NewMapImage(n, n);
    for (auto _ : state) {
        RenderRound(SyntheticGrid(), DiscView(), ImageTarget(image), 0);
        benchmark::ClobberMemory();
    }
}

void DiscOverlayBuild(benchmark::State &state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const OverlayOptions options = AllLayers();
    std::size_t points = 0;
    for (auto _ : state) {
        const Overlay overlay = BuildRoundOverlay(DiscView(), n, options, &BundledAtlas());
        points = 0;
        for (const OverlayLine &line : overlay.lines) points += line.points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}

void DiscOverlayAll(benchmark::State &state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const OverlayOptions options = AllLayers();
    QImage image = NewMapImage(n, n);
    RenderRound(SyntheticGrid(), DiscView(), ImageTarget(image), 0);
    for (auto _ : state) {
        PaintOverlay(image, BuildRoundOverlay(DiscView(), n, options, &BundledAtlas()));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Every layer with the names on (countries, cities, prefixes when Debian's
// cty.dat is installed, the locator grid), their labels placed, built and
// painted over the rendered map: beside OverlayAll and DiscOverlayAll (whose
// labels are not placed), what the names add. Budget: at most 5 ms more
// than today's layers at the preview sizes (500 × 250, a 500 disc), 50 ms
// more at 1600 × 800.
const NameSources &Names() {
    static const NameSources sources = [] {
        Atlas atlas;
        LoadAtlas(QUILLON_WORLD_ATLAS, atlas);
        std::string text;
        std::vector<City> cities;
        if (ReadSmallFile(QUILLON_CITIES, MaxCityBytes, text).empty()) ReadCities(text, cities);
        CtyFile cty;
        LoadCty("/usr/share/hamradio-files/cty.dat", cty);
        return PrepareNameSources(&atlas, &cities, &cty);
    }();
    return sources;
}

OverlayOptions EveryLayer() {
    OverlayOptions o = AllLayers();
    o.names = o.cities = o.prefixes = o.grid = true;
    return o;
}

void NamesAll(benchmark::State &state) {
    const Case c = CaseOf(state);
    const OverlayOptions options = EveryLayer();
    Names();
    QImage image = NewMapImage(c.width, c.height);
    RenderMap(SyntheticGrid(), c.view, ImageTarget(image));
    std::size_t labels = 0;
    for (auto _ : state) {
        Overlay overlay = BuildOverlay(c.view, c.width, c.height, options, &BundledAtlas());
        AddNameLayers(RotatedProjection(c.view, c.width, c.height), options, Names(), overlay);
        PlaceLabels(overlay, PaintedLabels());
        labels = overlay.labels.size();
        PaintOverlay(image, overlay);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["labels"] = double(labels);
}

void DiscNamesAll(benchmark::State &state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const OverlayOptions options = EveryLayer();
    Names();
    QImage image = NewMapImage(n, n);
    RenderRound(SyntheticGrid(), DiscView(), ImageTarget(image), 0);
    std::size_t labels = 0;
    for (auto _ : state) {
        Overlay overlay = BuildRoundOverlay(DiscView(), n, options, &BundledAtlas());
        AddNameLayers(RoundProjection(DiscView(), n), options, Names(), overlay);
        PlaceLabels(overlay, PaintedLabels());
        labels = overlay.labels.size();
        PaintOverlay(image, overlay);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["labels"] = double(labels);
}

void AtlasLoad(benchmark::State &state) {
    for (auto _ : state) {
        Atlas atlas;
        benchmark::DoNotOptimize(LoadAtlas(QUILLON_WORLD_ATLAS, atlas));
    }
}

// Tracing one zig-zag line of n points whose every Douglas–Peucker split
// would take off one point (n² / 2 measurements unbounded).
void TraceZigZag(benchmark::State &state) {
    const int n = int(state.range(0));
    AtlasLine line;
    for (int i = 0; i < n; ++i) {
        const double tooth = double(n - i) * 60 / n;
        line.push_back({i % 2 == 0 ? tooth : -tooth, -170 + 340.0 * i / n});
    }
    for (auto _ : state) benchmark::DoNotOptimize(TraceLine(line));
    state.SetComplexityN(n);
}

// Wall-clock time (the render and the overlay use every core), and the
// processor time of all threads together beside it.
BENCHMARK(PlainRender)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(OverlayBuild)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(OverlayPaint)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(OverlayPaintNarrow)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(OverlayAll)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(RenderWithOverlay)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(PlainDisc)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(DiscOverlayBuild)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(NamesAll)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(DiscNamesAll)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(DiscOverlayAll)
    ->Arg(500)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(AtlasLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TraceZigZag)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace quillon

int main(int argc, char **argv) {
    // Labels need fonts, fonts a QGuiApplication; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
