// The fast round-map renderer.
//
// RenderRound must give exactly the pixels of RenderRoundReference. Every
// pixel of the disc shows one pixel (step, ring) of a rotated map of 8N
// columns and 2N + 1 rows (round_view.h), so the rotated map's proven
// shortcut (shortcut.h) carries over unchanged: the directions' and rings'
// sines and cosines are taken once per render with the same libm calls as
// FindSourcePoint makes on the same arguments, every pixel is then either
// settled by arithmetic whose rounding margins are proven, or computed by the
// very calls of the reference. The only difference from render_map.cpp is
// that the pixels of one pass each have a ring of their own instead of
// sharing a row.
//
// A pixel's ring and direction come from RoundView's own functions: the
// ring and the direction (the one arc tangent per pixel) are shared by the
// eight pixels mirrored about the axes and diagonals, and kept in a table for
// the next render of the same size.
//
// The work is shared among threads by square tiles of the picture, each of
// which shows one compact region of the globe (so that its pixels read
// neighbouring grid cells); each pixel depends on nothing but its position, so
// the result is the same whatever thread draws it.

#include "render/render_round.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "render/shortcut.h"

namespace quillon {
namespace {

using namespace shortcut;

struct Frame : ShortcutFrame {
    std::int32_t n = 0;              // the disc's diameter N
    std::vector<Column> directions;  // 8N
    std::vector<Row> rings;          // 2N + 1
};

// Up to MaxChunk pixels of one picture row: their rings and directions.
struct Batch {
    std::array<std::int32_t, MaxChunk> ring{}, step{};
    std::int32_t size = 0;

    void Add(std::int32_t r, std::int32_t k) noexcept {
        ring[size] = r;
        step[size] = k;
        ++size;
    }
};

// The arithmetic of the fast path for up to MaxChunk pixels, each with its
// own ring and direction (PixelPass).
inline void ArithmeticPass(const Frame &f, const Batch &in, RowPass &out) noexcept {
    // A usable q lies strictly inside the tables: intervals 1 … n-1.
    const int columns1 = static_cast<int>(f.lon1.lo.size()) - 1;
    const int columns2 = static_cast<int>(f.lon2.lo.size()) - 1;
    for (std::int32_t i = 0; i < in.size; ++i) {
        const Column &dir = f.directions[in.step[i]];
        PixelPass(f, f.rings[in.ring[i]], dir.su, dir.cu, columns1, columns2, out, i);
    }
}

// Pixel i of a row pass by the shortcut: true, with the pixel, when the
// searches for the grid row and column both end certain; false leaves the
// pixel to the exact path.
inline bool ShortcutPixel(const Frame &f, const RowPass &pass, std::int32_t i,
                          std::uint32_t &pixel) noexcept {
    const std::size_t cell = ShortcutCell(f, pass, i);
    if (cell == NoCell) return false;
    pixel = PixelOf(f.cells[cell]);
    return true;
}

Frame MakeFrame(const WorldGrid &grid, const RoundView &view, std::int32_t n) {
    Frame f;
    f.n = n;
    // The same calls as the reference and the same expressions as
    // FindSourcePoint, hence the same bits.
    const std::int32_t m = RoundView::DirectionCount(n);
    f.directions.resize(m);
    bool finiteAlpha = true;
    for (std::int32_t k = 0; k < m; ++k) {
        const double alpha = view.Direction(k, n);
        const double u = -alpha;
        f.directions[k] = {alpha, std::sin(u), std::cos(u)};
        finiteAlpha = finiteAlpha && std::isfinite(alpha);
    }
    SetUpShortcut(f, grid, view.topLat, view.topLon, finiteAlpha);
    const std::int32_t rings = RoundView::RingCount(n) + 1;
    f.rings.resize(rings);
    for (std::int32_t k = 0; k < rings; ++k) f.rings[k] = MakeRow(f, view.Distance(k, n));
    return f;
}

// The reference's own computation of one pixel: the first ring from its own
// inwards, in its direction, whose source point has a cell.
std::uint32_t ExactPixel(const Frame &f, std::int32_t ring, std::int32_t step) noexcept {
    const double alpha = f.directions[step].alpha;
    for (; ring >= 0; --ring) {
        const GeoPoint p = FindSourcePoint(f.a, f.b, f.rings[ring].delta, alpha);
        std::uint32_t cell = 0;
        if (SourceCell(*f.grid, p, cell)) return PixelOf(cell);
    }
    return PixelOf(0);
}

// The pixels of batches of a row pair, drawn to where each batch says.
//
// On the portable path each batch is drawn when it is full. On the vector
// path a batch's cells are read only after the next batch's vector pass (or
// at the end of the row pair), so that the reads, scattered over a grid far
// larger than the caches and prefetched as soon as their indexes are known,
// overlap with that arithmetic. Each pixel depends only on its own ring and
// step, so the order of drawing changes nothing.
class Batches {
public:
    explicit Batches(const Frame &f) noexcept : m_f(f) {
        for (Slot &slot : m_slots) std::fill_n(slot.pass.decision, MaxChunk, std::int32_t{Unsure});
    }

    // The batch being filled.
    Batch &Current() noexcept { return m_slots[m_current].batch; }

    // Draws the batch being filled (no-op when it is empty) to out[0 … size-1],
    // or starts it and finishes the one before it.
    void Flush(std::uint32_t *out) noexcept {
        Slot &slot = m_slots[m_current];
        if (slot.batch.size == 0) return;
        slot.out = out;
        if (m_f.vectorPass == nullptr) {
            Draw(slot);
            return;
        }
        // Entries beyond size are those of earlier batches, or ring and step
        // 0: valid, and not used.
        PassPixels in;
        in.rows = m_f.rings.data();
        in.ring = slot.batch.ring.data();
        in.directions = m_f.directions.data();
        in.step = slot.batch.step.data();
        slot.settled =
            m_f.vectorPass(m_f.vector, in, slot.batch.size, slot.pass, slot.cells.data());
        for (std::uint32_t m = slot.settled; m != 0; m &= m - 1) {
            __builtin_prefetch(m_f.cells + slot.cells[std::countr_zero(m)]);
        }
        m_current ^= 1;
        Draw(m_slots[m_current]);  // the one before, if any
    }

    // Finishes the batch in flight.
    void Drain() noexcept { Draw(m_slots[m_current ^ 1]); }

private:
    struct Slot {
        Batch batch;
        RowPass pass;
        std::array<std::int32_t, MaxChunk> cells{};
        std::uint32_t settled = 0;  // pixels settled by the vector pass
        std::uint32_t *out = nullptr;
    };

    // Draws a slot's pixels, if it holds any, and empties it.
    void Draw(Slot &slot) noexcept {
        const Batch &batch = slot.batch;
        if (batch.size == 0) return;
        if (m_f.vectorPass == nullptr && m_f.fast) ArithmeticPass(m_f, batch, slot.pass);
        for (std::int32_t i = 0; i < batch.size; ++i) {
            std::uint32_t pixel = 0;
            if (((slot.settled >> i) & 1) != 0) {
                pixel = PixelOf(m_f.cells[slot.cells[i]]);
            } else if (!m_f.fast || !ShortcutPixel(m_f, slot.pass, i, pixel)) {
                pixel = ExactPixel(m_f, batch.ring[i], batch.step[i]);
            }
            slot.out[i] = pixel;
        }
        slot.batch.size = 0;
        slot.settled = 0;
    }

    const Frame &m_f;
    Slot m_slots[2];
    int m_current = 0;
};

// The polar position of every pixel of one quadrant of an N-pixel disc, by
// the absolute twice-offsets ax = |dx|, ay = |dy| (both of N + 1's parity,
// below N): its ring, RingOf(ax, ay), and its steps from the vertical axis,
// AxisSteps(ax, ay, 8N), filled by those very functions (the one arc tangent
// a pixel needs taken once for the mirror pair (ax, ay), (ay, ax)) and kept
// for the next render of the same size. Entry (ax >> 1) + (ay >> 1)·⌈N/2⌉, so
// that a picture row reads it in order.
class QuadrantTable {
public:
    // Both at most 2N <= 2·MaxTabledSize: 16 bits each, so that a table row
    // takes half the cache.
    struct Entry {
        std::uint16_t ring, c0;
    };

    explicit QuadrantTable(std::int32_t n) : m_n(n), m_side((n + 1) / 2) {
        const std::int32_t m = RoundView::DirectionCount(n);
        const std::int32_t first = (n + 1) % 2;  // the smallest twice-offset
        m_entries.resize(static_cast<std::size_t>(m_side) * m_side);
        for (std::int32_t b = first; b < n; b += 2) {
            for (std::int32_t a = first; a <= b; a += 2) {
                const std::int32_t j = OctantSteps(a, b, m);
                const std::int32_t ring = RingOf(a, b);
                const auto r = static_cast<std::uint16_t>(ring);
                At(a, b) = {r, static_cast<std::uint16_t>(j)};  // a <= b: AxisSteps is j
                At(b, a) = {r, static_cast<std::uint16_t>(m / 4 - j)};  // mirror about the diagonal
            }
        }
    }

    std::int32_t Size() const noexcept { return m_n; }

    // Asks for the entries of picture row y, columns from … to-1, to be
    // brought into the cache.
    void Prefetch(std::int32_t n, std::int32_t y, std::int32_t from,
                  std::int32_t to) const noexcept {
        const auto offset = [&](std::int32_t v) {
            const std::int32_t d = 2 * v + 1 - n;
            return d < 0 ? -d : d;
        };
        const std::int32_t ay = offset(y);
        const bool acrossTheAxis = (2 * from + 1 - n) * std::int64_t{2 * (to - 1) + 1 - n} <= 0;
        const std::int32_t a =
            acrossTheAxis ? (n + 1) % 2 : std::min(offset(from), offset(to - 1));
        const std::int32_t b = std::max(offset(from), offset(to - 1));
        const char *first = reinterpret_cast<const char *>(&Of(a, ay));
        const char *last = reinterpret_cast<const char *>(&Of(b, ay));
        for (const char *p = first; p <= last; p += 64) __builtin_prefetch(p);
    }

    const Entry &Of(std::int32_t ax, std::int32_t ay) const noexcept {
        return m_entries[Index(ax, ay)];
    }

private:
    std::size_t Index(std::int32_t ax, std::int32_t ay) const noexcept {
        return static_cast<std::size_t>(ax >> 1) +
               static_cast<std::size_t>(ay >> 1) * static_cast<std::size_t>(m_side);
    }
    Entry &At(std::int32_t ax, std::int32_t ay) noexcept { return m_entries[Index(ax, ay)]; }

    std::int32_t m_n, m_side;
    std::vector<Entry> m_entries;
};

// Discs up to this size keep their quadrant table (at most 4.2 million
// entries, 17 MB) for the next render of the same size; larger ones take the
// arc tangents as they go.
constexpr std::int32_t MaxTabledSize = 4096;
static_assert(2 * MaxTabledSize <= UINT16_MAX, "rings and steps of a tabled disc fit 16 bits");

// The table of the last size drawn, shared by renders that run at once.
std::shared_ptr<const QuadrantTable> QuadrantTableFor(std::int32_t n) {
    if (n > MaxTabledSize) return nullptr;
    static std::mutex mutex;
    static std::shared_ptr<const QuadrantTable> last;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!last || last->Size() != n) last = std::make_shared<const QuadrantTable>(n);
    return last;
}

// The first column of the disc in each picture row y < N: the smallest x
// with dx² + dy² <= N² (the disc's span is x0 … N-1-x0; N/2 rounded up, an
// empty span, never happens: the centre row is always inside).
std::vector<std::int32_t> DiscStarts(std::int32_t n) {
    std::vector<std::int32_t> starts(static_cast<std::size_t>(n));
    const std::int64_t nn = std::int64_t{n} * n;
    const auto inside = [&](std::int32_t x, std::int64_t dy) {
        const std::int64_t dx = 2 * std::int64_t{x} + 1 - n;
        return dx * dx + dy * dy <= nn;
    };
    for (std::int32_t y = 0; y < n; ++y) {
        const std::int64_t dy = 2 * std::int64_t{y} + 1 - n;
        // |dx| <= √(N² - dy²): a first guess from the square root, then set
        // right by the exact integer test.
        const double reach = std::sqrt(static_cast<double>(nn - dy * dy));
        auto x = static_cast<std::int32_t>(std::ceil((n - 1 - reach) / 2));
        x = std::clamp(x, 0, (n - 1) / 2);
        while (x > 0 && inside(x - 1, dy)) --x;
        while (x < (n - 1) / 2 && !inside(x, dy)) ++x;
        starts[y] = x;
    }
    return starts;
}

// Picture rows and columns of a tile: tiles are TileSize × TileSize squares
// of the N × N square, so that the pixels drawn together show one compact
// region of the globe and read the grid cells of that region.
constexpr std::int32_t TileSize = 64;

// The tile (column tx, row ty of tiles) of the N × N square: its disc pixels,
// and background for the rest of it (and, in the last column of tiles, for
// the target's columns beyond N).
void RenderTile(const Frame &f, const QuadrantTable *table, const std::int32_t *starts,
                std::int32_t tx, std::int32_t ty, const PixelTarget &target,
                std::uint32_t background) noexcept {
    const std::int32_t n = f.n;
    const std::int32_t m = RoundView::DirectionCount(n);
    const std::int32_t x0 = tx * TileSize, x1 = std::min(n, x0 + TileSize);
    const std::int32_t y0 = ty * TileSize, y1 = std::min(n, y0 + TileSize);
    const std::int32_t right = x1 == n ? target.width : x1;  // background up to here
    Batches batches(f);
    for (std::int32_t y = y0; y < y1; ++y) {
        std::uint32_t *line = &target.At(0, y);
        const std::int32_t from = std::max(x0, starts[y]);
        const std::int32_t to = std::min(x1, n - starts[y]);  // one past the last
        if (from >= to) {
            std::fill(line + x0, line + right, background);
            continue;
        }
        std::fill(line + x0, line + from, background);
        std::fill(line + to, line + right, background);
        // Steps clockwise from straight up (see StepClockwise): up-right c0,
        // up-left M - c0, down-right M/2 - c0, down-left M/2 + c0 (dy <= 0
        // counting as up, dx >= 0 as right).
        const std::int64_t dy = 2 * std::int64_t{y} + 1 - n;
        const auto ay = static_cast<std::int32_t>(dy < 0 ? -dy : dy);
        if (table != nullptr && y + 1 < y1) table->Prefetch(n, y + 1, from, to);
        std::int32_t start = from;
        for (std::int32_t x = from; x < to; ++x) {
            const std::int64_t dx = 2 * std::int64_t{x} + 1 - n;
            const auto ax = static_cast<std::int32_t>(dx < 0 ? -dx : dx);
            std::int32_t ring = 0, c0 = 0;
            if (table != nullptr) {
                const QuadrantTable::Entry &e = table->Of(ax, ay);
                ring = e.ring;
                c0 = e.c0;
            } else {
                ring = RingOf(dx, dy);
                c0 = AxisSteps(ax, ay, m);
            }
            std::int32_t c = 0;
            if (dy <= 0) c = dx >= 0 ? c0 : m - c0;
            else c = dx >= 0 ? m / 2 - c0 : m / 2 + c0;
            Batch &batch = batches.Current();
            batch.Add(ring, StepClockwise(c, m));
            if (batch.size == MaxChunk) {
                batches.Flush(line + start);
                start = x + 1;
            }
        }
        batches.Flush(line + start);
    }
    batches.Drain();
}

// Renders below this many pixels stay on the calling thread.
constexpr std::int64_t MinThreadedPixels = 32768;

}  // namespace

void RenderRoundThreads(const WorldGrid &grid, RoundView view, PixelTarget target,
                        std::uint32_t background, const RoundProgress &progress, int threads) {
    view.topLat = RaiseTopLatitude(view.topLat);
    const std::int32_t width = std::max(target.width, 0);
    const std::int32_t height = std::max(target.height, 0);
    if (width == 0 || height == 0) return;
    std::int32_t n = std::min(width, height);
    if (n > MaxRoundSize) n = 0;  // too large to draw: background only

    // Rows below the N × N square are background.
    for (std::int32_t y = n; y < height; ++y) {
        std::uint32_t *line = &target.At(0, y);
        std::fill(line, line + width, background);
    }
    if (n == 0) {
        if (progress) progress(height - 1);
        return;
    }
    const Frame frame = MakeFrame(grid, view, n);
    const std::shared_ptr<const QuadrantTable> table = QuadrantTableFor(n);
    const std::vector<std::int32_t> starts = DiscStarts(n);

    // Work items: the tiles, a band (a row of tiles) after another. Progress
    // counts rows: those below the square, then each band's when all its
    // tiles are done.
    const std::int32_t side = (n + TileSize - 1) / TileSize;
    const std::int32_t tiles = side * side;
    const auto render = [&](std::int32_t t) {
        RenderTile(frame, table.get(), starts.data(), t % side, t / side, target, background);
    };
    std::int32_t reported = height - n;  // rows done and reported so far
    std::int32_t prefix = 0;             // tiles 0 … prefix-1 are done
    const auto reportUpTo = [&](std::int32_t done) {
        // Rows of the bands whose tiles are all among the first done.
        const std::int32_t bands = done == tiles ? side : done / side;
        const std::int32_t rows = (height - n) + std::min(n, bands * TileSize);
        if (progress && rows > reported) progress(rows - 1);
        reported = std::max(reported, rows);
    };

    if (threads <= 0) {
        threads = 1;
        if (std::int64_t{n} * n >= MinThreadedPixels) {
            threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
        }
    }
    threads = std::min(threads, tiles);
    if (threads == 1) {
        for (std::int32_t t = 0; t < tiles; ++t) {
            render(t);
            reportUpTo(t + 1);
        }
        return;
    }

    std::atomic<std::int32_t> next{0};
    const auto done = std::make_unique<std::atomic<bool>[]>(tiles);
    std::mutex mutex;
    std::condition_variable finished;
    // The calling thread renders too, and it alone reports progress: after
    // each of its tiles, and while it waits for the last ones, whenever the
    // completed prefix of tiles grows.
    const auto report = [&] {
        while (prefix < tiles && done[prefix].load(std::memory_order_acquire)) ++prefix;
        reportUpTo(prefix);
    };
    // Declared last, so destroyed first: if the progress callback throws, the
    // workers are stopped (after their current tile) and joined before the
    // state they use goes away.
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back([&](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
                if (c >= tiles) break;
                render(c);
                done[c].store(true, std::memory_order_release);
                { const std::lock_guard<std::mutex> lock(mutex); }  // no lost wake-up
                finished.notify_one();
            }
        });
    }
    for (;;) {
        const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
        if (c >= tiles) break;
        render(c);
        done[c].store(true, std::memory_order_release);
        report();
    }
    while (prefix < tiles) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return done[prefix].load(std::memory_order_acquire); });
        }
        report();
    }
}

void RenderRound(const WorldGrid &grid, RoundView view, PixelTarget target,
                 std::uint32_t background, const RoundProgress &progress) {
    RenderRoundThreads(grid, view, target, background, progress, 0);
}

}  // namespace quillon
