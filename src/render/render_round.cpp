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
// direction, the one arc tangent per pixel, is shared by the eight pixels
// mirrored about the axes and diagonals, and kept in a table for the next
// render of the same size.
//
// The work is shared among threads by pairs of picture rows (row y and its
// mirror N - 1 - y); each pixel depends on nothing but its position, so the
// result is the same whatever thread draws it.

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
        std::array<double, MaxChunk> su, cu;
        for (std::int32_t i = 0; i < MaxChunk; ++i) {
            su[i] = m_f.directions[slot.batch.step[i]].su;
            cu[i] = m_f.directions[slot.batch.step[i]].cu;
        }
        slot.settled = m_f.vectorPass(m_f.vector, m_f.rings.data(), slot.batch.ring.data(),
                                      su.data(), cu.data(), slot.batch.size, slot.pass,
                                      slot.cells.data());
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

// OctantSteps(a, b, 8N) for every pair of twice-offsets 0 <= a <= b < N of
// an N-pixel disc (both of N + 1's parity), filled by that very function:
// the one arc tangent a pixel needs, taken once for all renders of a size.
// Entry (a >> 1) + (b >> 1)·((b >> 1) + 1)/2.
class OctantTable {
public:
    explicit OctantTable(std::int32_t n) : m_n(n) {
        const std::int32_t m = RoundView::DirectionCount(n);
        const std::int32_t first = (n + 1) % 2;  // the smallest twice-offset
        for (std::int32_t b = first; b < n; b += 2) {
            for (std::int32_t a = first; a <= b; a += 2) m_steps.push_back(OctantSteps(a, b, m));
        }
    }

    std::int32_t Size() const noexcept { return m_n; }

    // AxisSteps(ax, ay, 8N), from the table.
    std::int32_t AxisSteps(std::int32_t ax, std::int32_t ay) const noexcept {
        const bool low = ax <= ay;
        const std::size_t a = static_cast<std::size_t>(low ? ax : ay) >> 1;
        const std::size_t b = static_cast<std::size_t>(low ? ay : ax) >> 1;
        const std::int32_t j = m_steps[a + b * (b + 1) / 2];
        return low ? j : RoundView::DirectionCount(m_n) / 4 - j;
    }

private:
    std::int32_t m_n;
    std::vector<std::int32_t> m_steps;
};

// Discs up to this size keep their octant table (at most 8.4 million entries,
// 34 MB) for the next render of the same size; larger ones take the arc
// tangents as they go.
constexpr std::int32_t MaxTabledSize = 4096;

// The table of the last size drawn, shared by renders that run at once.
std::shared_ptr<const OctantTable> OctantTableFor(std::int32_t n) {
    if (n > MaxTabledSize) return nullptr;
    static std::mutex mutex;
    static std::shared_ptr<const OctantTable> last;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!last || last->Size() != n) last = std::make_shared<const OctantTable>(n);
    return last;
}

// Per thread: the rings and steps from the vertical axis (AxisSteps) of the
// left half of a row, shared with its mirror row.
struct RowScratch {
    explicit RowScratch(std::int32_t n)
        : ring(static_cast<std::size_t>(n + 1) / 2), c0(static_cast<std::size_t>(n + 1) / 2) {}
    std::vector<std::int32_t> ring, c0;
};

// Row y of the upper half (0 <= y <= (N-1)/2) and its mirror N - 1 - y, whole
// rows of the target: the disc's pixels, background around them. Each row is
// drawn from left to right, so that neighbouring pixels of a pass show
// neighbouring places and read neighbouring grid cells.
void RenderRowPair(const Frame &f, const OctantTable *octants, std::int32_t y,
                   const PixelTarget &target, std::uint32_t background,
                   RowScratch &scratch) noexcept {
    const std::int32_t n = f.n;
    const std::int32_t m = RoundView::DirectionCount(n);
    const std::int32_t half = (n - 1) / 2;  // the middle column, or the last of the left half

    // The disc's span in this row: x0 … n - 1 - x0.
    const std::int64_t dy = 2 * std::int64_t{y} + 1 - n;  // <= 0
    const std::int64_t nn = std::int64_t{n} * n;
    std::int32_t x0 = half + 1;
    while (x0 > 0) {
        const std::int64_t dx = 2 * std::int64_t{x0 - 1} + 1 - n;
        if (dx * dx + dy * dy > nn) break;
        --x0;
    }
    const auto ay = static_cast<std::int32_t>(-dy);
    for (std::int32_t x = x0; x <= half; ++x) {
        const std::int64_t dx = 2 * std::int64_t{x} + 1 - n;  // <= 0
        scratch.ring[x] = RingOf(dx, dy);
        const auto ax = static_cast<std::int32_t>(-dx);
        scratch.c0[x] = octants ? octants->AxisSteps(ax, ay) : AxisSteps(ax, ay, m);
    }

    Batches batches(f);
    const std::int32_t yMirror = n - 1 - y;
    for (const std::int32_t row : {y, yMirror}) {
        std::uint32_t *line = &target.At(0, row);
        std::fill(line, line + x0, background);
        std::fill(line + (n - x0), line + target.width, background);
        // Steps clockwise from straight up (see StepClockwise): up-left
        // M - c0, up-right c0, down-left M/2 + c0, down-right M/2 - c0.
        const bool up = row == y;  // dy <= 0
        const std::int32_t leftBase = up ? m : m / 2;
        const std::int32_t rightBase = up ? 0 : m / 2;
        std::int32_t start = x0;
        const auto add = [&](std::int32_t x, std::int32_t mirror, std::int32_t c) {
            Batch &batch = batches.Current();
            batch.Add(scratch.ring[mirror], StepClockwise(c, m));
            if (batch.size == MaxChunk) {
                batches.Flush(line + start);
                start = x + 1;
            }
        };
        // The left half (dx < 0), then the middle column of an odd N and the
        // right half, the mirror images of the left.
        const std::int32_t leftEnd = n / 2;  // first x with dx >= 0
        for (std::int32_t x = x0; x < leftEnd; ++x) {
            add(x, x, up ? leftBase - scratch.c0[x] : leftBase + scratch.c0[x]);
        }
        for (std::int32_t x = leftEnd; x < n - x0; ++x) {
            const std::int32_t mirror = n - 1 - x;
            add(x, mirror, up ? rightBase + scratch.c0[mirror] : rightBase - scratch.c0[mirror]);
        }
        batches.Flush(line + start);
        if (yMirror == y) break;  // the middle row of an odd N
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
    const std::shared_ptr<const OctantTable> octants = OctantTableFor(n);
    const std::int32_t pairs = (n + 1) / 2;
    // Rows finished by work item c: two, or one for the middle row of an odd N.
    const auto rowsOf = [&](std::int32_t c) { return c == n - 1 - c ? 1 : 2; };
    std::int32_t reported = height - n;  // rows done and reported so far
    const auto report = [&](std::int32_t done) {
        if (progress && done > reported) progress(done - 1);
        reported = std::max(reported, done);
    };

    if (threads <= 0) {
        threads = 1;
        if (std::int64_t{n} * n >= MinThreadedPixels) {
            threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
        }
    }
    threads = std::min(threads, pairs);
    RowScratch scratch(n);
    if (threads == 1) {
        std::int32_t done = height - n;
        for (std::int32_t c = 0; c < pairs; ++c) {
            RenderRowPair(frame, octants.get(), c, target, background, scratch);
            done += rowsOf(c);
            report(done);
        }
        return;
    }

    std::atomic<std::int32_t> next{0};
    std::atomic<std::int32_t> rowsDone{height - n};
    std::mutex mutex;
    std::condition_variable finished;
    // The calling thread renders too, and it alone reports progress.
    // Declared last, so destroyed first: if the progress callback throws, the
    // workers are stopped (after their current row pair) and joined before
    // the state they use goes away.
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back([&](std::stop_token stop) {
            RowScratch scratch(n);
            while (!stop.stop_requested()) {
                const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
                if (c >= pairs) break;
                RenderRowPair(frame, octants.get(), c, target, background, scratch);
                rowsDone.fetch_add(rowsOf(c), std::memory_order_release);
                { const std::lock_guard<std::mutex> lock(mutex); }  // no lost wake-up
                finished.notify_one();
            }
        });
    }
    for (;;) {
        const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
        if (c >= pairs) break;
        RenderRowPair(frame, octants.get(), c, target, background, scratch);
        report(rowsDone.fetch_add(rowsOf(c), std::memory_order_acq_rel) + rowsOf(c));
    }
    while (reported < height) {
        std::int32_t done = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] {
                done = rowsDone.load(std::memory_order_acquire);
                return done > reported;
            });
        }
        report(done);
    }
}

void RenderRound(const WorldGrid &grid, RoundView view, PixelTarget target,
                 std::uint32_t background, const RoundProgress &progress) {
    RenderRoundThreads(grid, view, target, background, progress, 0);
}

}  // namespace quillon
