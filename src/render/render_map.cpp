// The fast rotated-map renderer.
//
// RenderMap must give exactly the pixels of RenderMapReference (the plain
// per-pixel loop), so nothing here changes an answer: every pixel is either
// decided by a cheap computation that a proven margin makes certain (the
// shortcut of shortcut.h, which explains the margins and their proofs), or
// computed by the very calls of the reference (FindSourcePoint, SourceCell).
//
// Speed: per pixel the fast path costs two square roots, one division, two
// short polynomials (starting points of the searches) and a few comparisons,
// against four arc tangents and about ten sines and cosines in the reference.
// Columns are shared among threads in chunks; a column's pixels depend on
// nothing outside the column, so the result is the same whatever thread draws
// it.

#include "render/render_map.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "render/render_shortcut.h"
#include "render/render_threads.h"
#include "render/shortcut.h"
#include "render/work_queue.h"

namespace quillon {
namespace {

using namespace shortcut;

struct Frame : ShortcutFrame {
    std::vector<Column> columns;
    std::vector<Row> rows;
};

Frame MakeFrame(const WorldGrid &grid, const RotatedView &view, std::int32_t sw, std::int32_t sh) {
    Frame f;
    // The same calls as the reference loop and the same expressions as
    // FindSourcePoint, hence the same bits.
    f.columns.resize(sw);
    bool finiteAlpha = true;
    for (std::int32_t x = 0; x < sw; ++x) {
        const double alpha = view.Direction(x, sw);
        const double u = -alpha;
        f.columns[x] = {alpha, std::sin(u), std::cos(u)};
        finiteAlpha = finiteAlpha && std::isfinite(alpha);
    }
    SetUpShortcut(f, grid, view.topLat, view.topLon, finiteAlpha);
    f.rows.resize(sh);
    for (std::int32_t y = 0; y < sh; ++y) f.rows[y] = MakeRow(f, view.Distance(y, sh));
    return f;
}

// The reference's own computation of one pixel.
inline std::uint32_t ExactPixel(const Frame &f, double alpha, double delta, std::uint32_t above) noexcept {
    const GeoPoint p = ShownSourcePoint(f.a, f.b, delta, alpha);
    std::uint32_t cell = 0;
    return SourceCell(*f.grid, p, cell) ? PixelOf(cell) : above;
}

// The arithmetic of the fast path for one row of a chunk (PixelPass).
inline void ArithmeticPass(const Frame &f, const Row &r, const double *su, const double *cu, std::int32_t n,
                           RowPass &out) noexcept {
    // A usable q lies strictly inside the tables: intervals 1 … n-1.
    const int columns1 = static_cast<int>(f.lon1.lo.size()) - 1;
    const int columns2 = static_cast<int>(f.lon2.lo.size()) - 1;
    for (std::int32_t i = 0; i < n; ++i) PixelPass(f, r, su[i], cu[i], columns1, columns2, out, i);
}

// RenderChunk's rows on the portable path: each row's arithmetic, then its
// searches, then its cells.
void RenderChunkPortable(const Frame &f, std::int32_t x0, std::int32_t n, std::int32_t y0, std::int32_t y1,
                         const PixelTarget &target, const double *su, const double *cu,
                         std::uint32_t *above) noexcept {
    RowPass pass;
    std::fill_n(pass.decision, MaxChunk, std::int32_t{Unsure});
    for (std::int32_t y = y0; y < y1; ++y) {
        const Row &r = f.rows[y];
        std::uint32_t *line = &target.At(x0, y - y0);
        if (f.fast) ArithmeticPass(f, r, su, cu, n, pass);
        // All the row's cells are found first and read after, so that the
        // reads (scattered over a grid far larger than the caches) overlap.
        std::array<std::size_t, MaxChunk> cell;
        for (std::int32_t i = 0; i < n; ++i) cell[i] = ShortcutCell(f, pass, i);
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint32_t pixel = cell[i] != NoCell
                                            ? PixelOf(f.cells[cell[i]])
                                            : ExactPixel(f, f.columns[x0 + i].alpha, r.delta, above[i]);
            line[i] = pixel;
            above[i] = pixel;
        }
    }
}

// RenderChunk's rows on the vector path. A chunk of at most 8 columns takes
// two rows per pass (row y in lanes 0 … 7, row y + 1 in lanes 8 … 15), so
// that each pass has as many independent pixels as a full chunk. Each pass's
// cells are read only after the next pass, so that the reads, scattered over a
// grid far larger than the caches and prefetched as soon as their indexes are
// known, overlap with that arithmetic. Rows are finished in order, for the
// NoLongitude rule.
void RenderChunkVector(const Frame &f, std::int32_t x0, std::int32_t n, std::int32_t y0, std::int32_t y1,
                       const PixelTarget &target, const double *su, const double *cu,
                       std::uint32_t *above) noexcept {
    constexpr std::int32_t HalfChunk = MaxChunk / 2;
    const std::int32_t rowsPerPass = n <= HalfChunk ? 2 : 1;
    std::array<double, MaxChunk> su2{}, cu2{};
    if (rowsPerPass == 2) {
        for (std::int32_t i = 0; i < n; ++i) {
            su2[i] = su2[HalfChunk + i] = su[i];
            cu2[i] = cu2[HalfChunk + i] = cu[i];
        }
        su = su2.data();
        cu = cu2.data();
    }
    RowPass pass[2];
    std::array<std::int32_t, MaxChunk> cells[2];
    std::uint32_t settled[2] = {0, 0};
    // Rows y … y + rows - 1 of pass buffer b.
    const auto finish = [&](std::int32_t y, std::int32_t rows, int b) {
        for (std::int32_t k = 0; k < rows; ++k) {
            const Row &r = f.rows[y + k];
            std::uint32_t *line = &target.At(x0, y + k - y0);
            for (std::int32_t i = 0; i < n; ++i) {
                const std::int32_t lane = k * HalfChunk + i;
                std::uint32_t pixel = 0;
                if (((settled[b] >> lane) & 1) != 0) {
                    pixel = PixelOf(f.cells[cells[b][lane]]);
                } else {
                    const std::size_t cell = ShortcutCell(f, pass[b], lane);
                    pixel = cell != NoCell ? PixelOf(f.cells[cell])
                                           : ExactPixel(f, f.columns[x0 + i].alpha, r.delta, above[i]);
                }
                line[i] = pixel;
                above[i] = pixel;
            }
        }
    };
    std::int32_t pending = 0, pendingRows = 0;  // the pass whose cells are not read yet
    int b = 0;
    for (std::int32_t y = y0; y < y1; y += rowsPerPass) {
        const std::int32_t rows = std::min(rowsPerPass, y1 - y);
        PassPixels in;
        in.rows = &f.rows[y];
        in.lanesPerRow = rowsPerPass == 2 ? HalfChunk : MaxChunk;
        in.su = su;
        in.cu = cu;
        const std::int32_t lanes = rows == 2 ? HalfChunk + n : n;
        settled[b] = f.vectorPass(f.vector, in, lanes, pass[b], cells[b].data());
        for (std::uint32_t m = settled[b]; m != 0; m &= m - 1) {
            __builtin_prefetch(f.cells + cells[b][std::countr_zero(m)]);
        }
        if (pendingRows > 0) finish(pending, pendingRows, b ^ 1);
        pending = y;
        pendingRows = rows;
        b ^= 1;
    }
    if (pendingRows > 0) finish(pending, pendingRows, b ^ 1);
}

// Columns x0 … x1-1 (at most MaxChunk), rows y0 … y1-1, drawn row by row
// across the chunk: neighbouring columns show neighbouring places, so the
// grid cells they read and the pixels they write share cache lines and pages.
// Map row y goes to row y - y0 of target. Each column's pixels still depend
// only on that column (and the NoLongitude rule on the pixel above in it:
// above[x] holds the pixel of row y0 - 1, PixelOf(0) for row 0, and is left
// holding that of row y1 - 1).
void RenderChunk(const Frame &f, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                 const PixelTarget &target, std::uint32_t *aboveRow) noexcept {
    const std::int32_t n = x1 - x0;
    std::array<double, MaxChunk> su{}, cu{};
    std::array<std::uint32_t, MaxChunk> above;
    for (std::int32_t i = 0; i < n; ++i) {
        su[i] = f.columns[x0 + i].su;
        cu[i] = f.columns[x0 + i].cu;
        above[i] = aboveRow[x0 + i];
    }
    if (f.vectorPass != nullptr) {
        RenderChunkVector(f, x0, n, y0, y1, target, su.data(), cu.data(), above.data());
    } else {
        RenderChunkPortable(f, x0, n, y0, y1, target, su.data(), cu.data(), above.data());
    }
    for (std::int32_t i = 0; i < n; ++i) aboveRow[x0 + i] = above[i];
}

// Rows y0 … y1-1 of the map of frame (SW = target.width columns) into
// target, whose row 0 is map row y0; aboveRow as in RenderChunk. Progress as
// RenderMap reports it, by columns.
void RenderRows(const Frame &frame, std::int32_t y0, std::int32_t y1, const PixelTarget &target,
                std::uint32_t *aboveRow, const RenderProgress &progress, int threads) {
    const std::int32_t sw = target.width;
    // Chunks of columns, taken in order by every thread; at least ~64 chunks
    // so that progress reports come often.
    const std::int32_t chunk = std::clamp(sw / 64, 1, MaxChunk);
    const std::int32_t chunks = (sw + chunk - 1) / chunk;
    const auto lastColumn = [&](std::int32_t c) { return std::min(sw, (c + 1) * chunk) - 1; };
    RunInOrder(
        chunks, RenderThreadCount(threads, std::int64_t{sw} * (y1 - y0)),
        [&](std::int32_t c) {
            RenderChunk(frame, c * chunk, std::min(sw, (c + 1) * chunk), y0, y1, target, aboveRow);
        },
        [&](std::int32_t done) {
            if (progress) progress(lastColumn(done - 1));
        });
}

}  // namespace

void RenderMapThreads(const WorldGrid &grid, RotatedView view, PixelTarget target,
                      const RenderProgress &progress, int threads) {
    view.topLat = RaiseTopLatitude(view.topLat);
    const std::int32_t sw = target.width;
    const std::int32_t sh = std::max(target.height, 0);
    if (sw <= 0) return;
    const Frame frame = MakeFrame(grid, view, sw, sh);
    std::vector<std::uint32_t> above(static_cast<std::size_t>(sw), PixelOf(0));
    RenderRows(frame, 0, sh, target, above.data(), progress, threads);
}

struct BandRenderer::State {
    Frame frame;
    std::vector<std::uint32_t> above;  // the last row drawn, PixelOf(0) before row 0
};

BandRenderer::BandRenderer(const WorldGrid &grid, RotatedView view, std::int32_t sw, std::int32_t sh)
    : m_width(std::max(sw, 0)), m_height(std::max(sh, 0)) {
    view.topLat = RaiseTopLatitude(view.topLat);
    if (m_width == 0) return;
    m_state = std::make_unique<State>();
    m_state->frame = MakeFrame(grid, view, m_width, m_height);
    m_state->above.assign(static_cast<std::size_t>(m_width), PixelOf(0));
}

BandRenderer::~BandRenderer() = default;

void BandRenderer::RenderNext(PixelTarget band, int threads, const RenderProgress &progress) {
    const std::int32_t rows = std::min(std::max(band.height, 0), m_height - m_next);
    if (m_width == 0 || rows == 0) return;
    band.width = m_width;
    const std::int32_t y0 = m_next;
    m_next += rows;
    RenderRows(m_state->frame, y0, y0 + rows, band, m_state->above.data(), progress, threads);
}

std::optional<std::uint32_t> ShortcutPixelOf(const WorldGrid &grid, RotatedView view, std::int32_t sw,
                                             std::int32_t sh, std::int32_t x, std::int32_t y) {
    view.topLat = RaiseTopLatitude(view.topLat);
    if (x < 0 || x >= sw || y < 0 || y >= sh) return std::nullopt;
    const Frame f = MakeFrame(grid, view, sw, sh);
    if (!f.fast) return std::nullopt;
    const Column &c = f.columns[x];
    RowPass pass;
    if (f.vectorPass != nullptr) {
        // The vector pass, as RenderMap takes it: the pixel settled there or
        // by the searches after it.
        std::array<double, MaxChunk> su{}, cu{};
        su[0] = c.su;
        cu[0] = c.cu;
        std::array<std::int32_t, MaxChunk> cells;
        PassPixels in;
        in.rows = &f.rows[y];
        in.su = su.data();
        in.cu = cu.data();
        if (f.vectorPass(f.vector, in, 1, pass, cells.data()) != 0) {
            return PixelOf(f.cells[cells[0]]);
        }
    } else {
        ArithmeticPass(f, f.rows[y], &c.su, &c.cu, 1, pass);
    }
    const std::size_t cell = ShortcutCell(f, pass, 0);
    if (cell == NoCell) return std::nullopt;
    return PixelOf(f.cells[cell]);
}

void RenderMap(const WorldGrid &grid, RotatedView view, PixelTarget target, const RenderProgress &progress) {
    RenderMapThreads(grid, view, target, progress, 0);
}

}  // namespace quillon
