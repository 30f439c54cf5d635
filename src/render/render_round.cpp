// The fast round-map renderer.
//
// RenderRound must give exactly the pixels of RenderRoundReference. Every
// pixel of the disc shows one pixel (step, ring) of a rotated map of 8N
// columns and 2N + 1 rows (round_view.h), so the rotated map's proven
// shortcut (shortcut.h) carries over unchanged: the directions' and rings'
// sines and cosines are taken once per render with the same libm calls as
// FindSourcePoint makes on the same arguments, every pixel is then either
// settled by arithmetic whose rounding margins are proven, or computed by the
// very calls of the reference.
//
// A pixel's ring and direction come from RoundView's own functions: the
// ring and the direction (the one arc tangent per pixel) are shared by the
// eight pixels mirrored about the axes and diagonals, and kept in a table for
// the next render of the same size, ordered by ring (RingTable). Discs up to
// MaxTabledSize are drawn ring by ring from it: the pixels of one pass share
// their ring's values, as the pixels of a row of the rotated map do, and only
// their directions differ; the work is shared among threads by octants of
// bands of rings. Larger discs are drawn by square tiles of the picture, each
// pixel of a pass with a ring of its own. Each pixel depends on nothing but
// its position, so the result is the same whatever order and thread draws it.

#include "render/render_round.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "render/render_shortcut.h"
#include "render/shortcut.h"
#include "render/work_queue.h"
#include "testing/test_hooks.h"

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

// Runs part(0, count) as part(0, half) on the calling thread and
// part(half, count) on a second one, when threads allow it and count is
// worth a thread's start; else all on the calling thread.
template <typename Part>
void InTwoHalves(std::int32_t count, int threads, const Part &part) {
    const std::int32_t half = threads >= 2 && count >= 2048 ? count / 2 : count;
    std::jthread other;
    if (half < count) other = std::jthread([&] { part(half, count); });
    part(0, half);
}

// The render's values of every direction and ring, the larger sets shared
// between two threads when threads allow.
Frame MakeFrame(const WorldGrid &grid, const RoundView &view, std::int32_t n, int threads) {
    Frame f;
    f.n = n;
    // The same calls as the reference and the same expressions as
    // FindSourcePoint, hence the same bits.
    const std::int32_t m = RoundView::DirectionCount(n);
    f.directions.resize(m);
    std::atomic<bool> finiteAlpha{true};
    InTwoHalves(m, threads, [&](std::int32_t k0, std::int32_t k1) {
        bool finite = true;
        for (std::int32_t k = k0; k < k1; ++k) {
            const double alpha = view.Direction(k, n);
            const double u = -alpha;
            f.directions[k] = {alpha, std::sin(u), std::cos(u)};
            finite = finite && std::isfinite(alpha);
        }
        if (!finite) finiteAlpha.store(false, std::memory_order_relaxed);
    });
    SetUpShortcut(f, grid, view.topLat, view.topLon, finiteAlpha.load(std::memory_order_relaxed));
    const std::int32_t rings = RoundView::RingCount(n) + 1;
    f.rings.resize(rings);
    InTwoHalves(rings, threads, [&](std::int32_t k0, std::int32_t k1) {
        for (std::int32_t k = k0; k < k1; ++k) f.rings[k] = MakeRow(f, view.Distance(k, n));
    });
    return f;
}

// The reference's own computation of one pixel: the first ring from its own
// inwards, in its direction, whose source point has a cell.
std::uint32_t ExactPixel(const Frame &f, std::int32_t ring, std::int32_t step) noexcept {
    const double alpha = f.directions[step].alpha;
    for (; ring >= 0; --ring) {
        const GeoPoint p = ShownSourcePoint(f.a, f.b, f.rings[ring].delta, alpha);
        std::uint32_t cell = 0;
        if (SourceCell(*f.grid, p, cell)) return PixelOf(cell);
    }
    return PixelOf(0);
}

// Asks for the grid cells of a vector pass's pixels to be brought into the
// cache, so that they are there when the pixels are drawn: those of the
// settled pixels (nearly all), and the cells the others' searches start from.
// All MaxChunk entries, a loop of fixed length: those beyond the pass's
// pixels are cells too (of an earlier pass, or cell 0).
inline void PrefetchCells(const Frame &f, const std::int32_t *cells) noexcept {
    for (std::int32_t i = 0; i < MaxChunk; ++i) __builtin_prefetch(f.cells + cells[i]);
}

// Pixel i of a pass, at ring and step: its cell when the vector pass settled
// it (bit i of settled), else by the scalar shortcut, else exactly.
inline std::uint32_t PassPixel(const Frame &f, const RowPass &pass, std::uint32_t settled,
                               const std::int32_t *cells, std::int32_t i, std::int32_t ring,
                               std::int32_t step) noexcept {
    if (((settled >> i) & 1) != 0) return PixelOf(f.cells[cells[i]]);
    std::uint32_t pixel = 0;
    if (f.fast && ShortcutPixel(f, pass, i, pixel)) return pixel;
    return ExactPixel(f, ring, step);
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
        slot.settled = m_f.vectorPass(m_f.vector, in, slot.batch.size, slot.pass, slot.cells.data());
        PrefetchCells(m_f, slot.cells.data());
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
            slot.out[i] =
                PassPixel(m_f, slot.pass, slot.settled, slot.cells.data(), i, batch.ring[i], batch.step[i]);
        }
        slot.batch.size = 0;
        slot.settled = 0;
    }

    const Frame &m_f;
    Slot m_slots[2];
    int m_current = 0;
};

// The pixels of an N-pixel disc ring by ring, for the next render of the same
// size. The disc is exactly symmetric about both axes and both diagonals
// (round_view.h), so a table entry is one pixel of the first octant, by its
// absolute twice-offsets a <= b from the centre, and stands for up to eight
// pixels, its mirrors: mirror k (clockwise from straight up) is the pixel
//   k: 0       1       2      3      4       5       6        7
//      (a,-b)  (b,-a)  (b,a)  (a,b)  (-a,b)  (-b,a)  (-b,-a)  (-a,-b)
// as (dx, dy), c_k = ⌈k/2⌉·M/4 ± j steps clockwise from straight up (+ for
// even k, - for odd), j = OctantSteps(a, b, M) and M = 8N: exactly
// RoundView::PixelOf's c for that pixel, as it takes AxisSteps(|dx|, |dy|)
// = j or M/4 - j and the quadrant by the signs of dx and dy (dy = 0 counting
// as up, dx = 0 as right). A pixel on an axis or a diagonal is the mirror of
// itself: such an entry lists only the mirrors that are pixels of their own
// (the centre mirror 0; the diagonal 0, 3, 4, 7; the axes 0, 1, 3, 6), each
// of them the one that PixelOf's choice of quadrant gives.
//
// The table keeps, for each entry, the picture column u = (N - 1 + a) / 2 of
// offset +a and the picture row v = (N - 1 + b) / 2 of offset +b (offsets -a
// and -b are N - 1 - u and N - 1 - v), j and the mirrors, each in an array
// of its own, so that a pass's steps and places are worked out by one
// straight loop over them.
//
// All the pixels of a ring share the ring's values, as the pixels of a row
// of the rotated map do; within a ring the entries run along the octant's
// arc (by j), so that neighbouring pixels show neighbouring places.
class RingTable {
public:
    static constexpr std::uint8_t AllMirrors = 0xFF;
    static constexpr std::size_t Padding = MaxChunk;

    explicit RingTable(std::int32_t n) : m_n(n) {
        const std::int32_t m = RoundView::DirectionCount(n);
        const std::int32_t rings = RoundView::RingCount(n) + 1;
        const std::int64_t nn = std::int64_t{n} * n;
        struct Found {
            std::int32_t ring;
            std::uint16_t a, b, j;
            std::uint8_t mirrors;
        };
        std::vector<Found> found;
        found.reserve(static_cast<std::size_t>(nn / 8 + n + 1));
        for (std::int32_t b = (n + 1) % 2; b < n; b += 2) {
            for (std::int32_t a = (n + 1) % 2; a <= b; a += 2) {
                if (std::int64_t{a} * a + std::int64_t{b} * b > nn) break;
                std::uint8_t mirrors = AllMirrors;
                if (b == 0)
                    mirrors = 0x01;
                else if (a == b)
                    mirrors = 0x99;  // 0, 3, 4, 7
                else if (a == 0)
                    mirrors = 0x4B;  // 0, 1, 3, 6
                found.push_back({RingOf(a, b), static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
                                 static_cast<std::uint16_t>(OctantSteps(a, b, m)), mirrors});
            }
        }
        // By ring, then along the arc.
        m_first.assign(static_cast<std::size_t>(rings) + 1, 0);
        for (const Found &e : found) ++m_first[e.ring + 1];
        for (std::int32_t r = 0; r < rings; ++r) m_first[r + 1] += m_first[r];
        std::vector<Found> byRing(found.size());
        std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
        for (const Found &e : found) byRing[next[e.ring]++] = e;
        m_pixelsBefore.assign(static_cast<std::size_t>(rings) + 1, 0);
        m_generic.resize(static_cast<std::size_t>(rings));
        for (std::int32_t r = 0; r < rings; ++r) {
            Found *first = byRing.data() + m_first[r];
            Found *last = byRing.data() + m_first[r + 1];
            // The few entries on the axes and diagonals first.
            const auto key = [](const Found &e) { return std::tuple{e.mirrors == AllMirrors, e.j, e.a}; };
            std::sort(first, last, [&](const Found &x, const Found &y) { return key(x) < key(y); });
            const Found *generic =
                std::find_if(first, last, [](const Found &e) { return e.mirrors == AllMirrors; });
            m_generic[r] = static_cast<std::uint32_t>(generic - byRing.data());
            std::int64_t pixels = 8 * (last - generic);
            for (const Found *e = first; e != generic; ++e) pixels += std::popcount(e->mirrors);
            m_pixelsBefore[r + 1] = m_pixelsBefore[r] + pixels;
        }
        // Padded with Padding entries of a pixel next to the centre (j = 0):
        // a loop may read, and not use, up to MaxChunk entries from any entry
        // on.
        const std::size_t padded = byRing.size() + Padding;
        m_u.assign(padded, static_cast<std::uint16_t>((n - 1) / 2));
        m_v.assign(padded, static_cast<std::uint16_t>((n - 1) / 2));
        m_j.assign(padded, 0);
        m_mirrors.assign(padded, 0);
        for (std::size_t e = 0; e < byRing.size(); ++e) {
            m_u[e] = static_cast<std::uint16_t>((n - 1 + byRing[e].a) / 2);
            m_v[e] = static_cast<std::uint16_t>((n - 1 + byRing[e].b) / 2);
            m_j[e] = byRing[e].j;
            m_mirrors[e] = byRing[e].mirrors;
        }
    }

    std::int32_t Size() const noexcept { return m_n; }

    // The entries of ring r are Begin … End-1: Begin … Generic-1 on the axes
    // and diagonals, Generic … End-1 with all eight mirrors.
    std::uint32_t Begin(std::int32_t r) const noexcept { return m_first[r]; }
    std::uint32_t Generic(std::int32_t r) const noexcept { return m_generic[r]; }
    std::uint32_t End(std::int32_t r) const noexcept { return m_first[r + 1]; }

    // Entry e's u, v, j and mirrors (see above); readable up to End(2N) +
    // Padding - 1.
    const std::uint16_t *U() const noexcept { return m_u.data(); }
    const std::uint16_t *V() const noexcept { return m_v.data(); }
    const std::uint16_t *J() const noexcept { return m_j.data(); }
    const std::uint8_t *Mirrors() const noexcept { return m_mirrors.data(); }

    // The disc's pixels in rings 0 … r-1, 0 <= r <= 2N + 1.
    std::int64_t PixelsBefore(std::int32_t r) const noexcept { return m_pixelsBefore[r]; }

private:
    std::int32_t m_n;
    std::vector<std::uint32_t> m_first;    // entries of ring r: m_first[r] … m_first[r+1]-1
    std::vector<std::uint32_t> m_generic;  // the first entry of ring r with all mirrors
    std::vector<std::uint16_t> m_u, m_v, m_j;
    std::vector<std::uint8_t> m_mirrors;
    std::vector<std::int64_t> m_pixelsBefore;
};

// Discs up to this size keep their ring table (for N = 4096 about 1.7
// million entries, 13 MB) for the next render of the same size; larger ones
// are drawn by tiles, taking the arc tangents as they go.
constexpr std::int32_t MaxTabledSize = 4096;
static_assert(MaxTabledSize <= UINT16_MAX, "offsets and steps of a tabled disc fit 16 bits");

std::atomic<std::int32_t> &TabledSizeLimit() noexcept {
    static std::atomic<std::int32_t> limit{MaxTabledSize};
    return limit;
}

// The table of the last size drawn, shared by renders that run at once;
// null for discs beyond the limit.
std::shared_ptr<const RingTable> RingTableFor(std::int32_t n) {
    if (n > TabledSizeLimit().load(std::memory_order_relaxed)) return nullptr;
    static std::mutex mutex;
    static std::shared_ptr<const RingTable> last;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!last || last->Size() != n) last = std::make_shared<const RingTable>(n);
    return last;
}

// Pixels of one ring at a time, each drawn to its own place: as Batches, but
// every pass shares one ring, whose values the vector pass takes once for all
// its lanes, and only the directions are gathered. A place is an offset from
// the picture's first pixel.
class RingBatches {
public:
    RingBatches(const Frame &f, std::uint32_t *pixels) noexcept : m_f(f), m_pixels(pixels) {
        for (Slot &slot : m_slots) {
            std::fill_n(slot.pass.decision, MaxChunk, std::int32_t{Unsure});
            slot.step.fill(0);
        }
    }

    // Adds a pixel of ring (the ring of every pixel since the last Flush).
    void Add(std::int32_t ring, std::int32_t step, std::int32_t place) noexcept {
        Slot &slot = m_slots[m_current];
        slot.ring = ring;
        slot.step[slot.size] = step;
        slot.place[slot.size] = place;
        if (++slot.size == MaxChunk) Flush();
    }

    // Room for more pixels of ring in the batch being filled: their steps go
    // to step[0 … room-1], their places to place[0 …]; Commit says how many.
    // Both may be written up to MaxChunk entries (not used beyond room).
    struct Room {
        std::int32_t *step;
        std::int32_t *place;
        std::int32_t room;
    };
    Room Open(std::int32_t ring) noexcept {
        Slot &slot = m_slots[m_current];
        slot.ring = ring;
        return {slot.step.data() + slot.size, slot.place.data() + slot.size, MaxChunk - slot.size};
    }
    void Commit(std::int32_t added) noexcept {
        Slot &slot = m_slots[m_current];
        slot.size += added;
        if (slot.size == MaxChunk) Flush();
    }

    // Draws the batch being filled (no-op when it is empty), or starts it and
    // finishes the one before it.
    void Flush() noexcept {
        Slot &slot = m_slots[m_current];
        if (slot.size == 0) return;
        if (m_f.vectorPass == nullptr) {
            Draw(slot);
            return;
        }
        // Steps beyond size are those of earlier batches, or 0: valid, and
        // not used.
        PassPixels in;
        in.rows = &m_f.rings[slot.ring];
        in.lanesPerRow = MaxChunk;
        in.directions = m_f.directions.data();
        in.step = slot.step.data();
        // The picture's cache lines that the pass will write, asked for now
        // to be written then, as the pass's pixels lie scattered along an
        // arc. All MaxChunk places, a loop of fixed length: those beyond the
        // pass's pixels are places of the square too (of earlier passes).
        for (std::int32_t i = 0; i < MaxChunk; ++i) {
            __builtin_prefetch(m_pixels + slot.place[i], 1);
        }
        slot.settled = m_f.vectorPass(m_f.vector, in, slot.size, slot.pass, slot.cells.data());
        PrefetchCells(m_f, slot.cells.data());
        m_current ^= 1;
        Draw(m_slots[m_current]);  // the one before, if any
    }

    // Finishes the batch in flight.
    void Drain() noexcept { Draw(m_slots[m_current ^ 1]); }

private:
    struct Slot {
        std::int32_t ring = 0, size = 0;
        std::array<std::int32_t, 2 * MaxChunk> step;
        std::array<std::int32_t, 2 * MaxChunk> place{};
        RowPass pass;
        std::array<std::int32_t, MaxChunk> cells{};
        std::uint32_t settled = 0;  // pixels settled by the vector pass
    };

    // Draws a slot's pixels, if it holds any, and empties it.
    void Draw(Slot &slot) noexcept {
        if (slot.size == 0) return;
        if (slot.settled == (std::uint32_t{1} << slot.size) - 1) {
            // The usual case: the vector pass settled them all.
            for (std::int32_t i = 0; i < slot.size; ++i) {
                m_pixels[slot.place[i]] = PixelOf(m_f.cells[slot.cells[i]]);
            }
        } else {
            if (m_f.vectorPass == nullptr && m_f.fast) {
                const int columns1 = static_cast<int>(m_f.lon1.lo.size()) - 1;
                const int columns2 = static_cast<int>(m_f.lon2.lo.size()) - 1;
                const Row &row = m_f.rings[slot.ring];
                for (std::int32_t i = 0; i < slot.size; ++i) {
                    const Column &dir = m_f.directions[slot.step[i]];
                    PixelPass(m_f, row, dir.su, dir.cu, columns1, columns2, slot.pass, i);
                }
            }
            for (std::int32_t i = 0; i < slot.size; ++i) {
                m_pixels[slot.place[i]] =
                    PassPixel(m_f, slot.pass, slot.settled, slot.cells.data(), i, slot.ring, slot.step[i]);
            }
        }
        slot.size = 0;
        slot.settled = 0;
    }

    const Frame &m_f;
    std::uint32_t *m_pixels;
    Slot m_slots[2];
    int m_current = 0;
};

// Mirror K of the entries of rings r0 … r1-1 into the picture whose rows are
// stride pixels apart: along the arc of one octant, ring after ring, so that
// neighbouring pixels of a pass show neighbouring places and share their
// directions' cache lines.
template <std::int32_t K>
void RenderOctant(const Frame &f, const RingTable &table, std::int32_t r0, std::int32_t r1,
                  std::int32_t stride, RingBatches &batches) noexcept {
    const std::int32_t n = f.n;
    const std::int32_t m = RoundView::DirectionCount(n);
    const std::int32_t quarter = ((K + 1) / 2) * (m / 4);
    const std::int32_t last = n - 1;
    // The place of mirror K of an entry: offsets +a, -a are picture column or
    // row u, N - 1 - u; +b, -b are v, N - 1 - v.
    const auto place = [=](std::int32_t u, std::int32_t v) {
        std::int32_t x = 0, y = 0;
        if constexpr (K == 0)
            x = u, y = last - v;
        else if constexpr (K == 1)
            x = v, y = last - u;
        else if constexpr (K == 2)
            x = v, y = u;
        else if constexpr (K == 3)
            x = u, y = v;
        else if constexpr (K == 4)
            x = last - u, y = v;
        else if constexpr (K == 5)
            x = last - v, y = u;
        else if constexpr (K == 6)
            x = last - v, y = last - u;
        else
            x = last - u, y = last - v;
        return y * stride + x;
    };
    // StepClockwise(c, M) for c = quarter ± j, 0 <= j <= M/8: c >= 0, so
    // that M/2 - c < M and only a negative M/2 - c needs M added.
    const std::int32_t half = m / 2 - quarter;
    const auto step = [=](std::int32_t j) {
        const std::int32_t s = K % 2 == 0 ? half - j : half + j;
        return s < 0 ? s + m : s;
    };
    const std::uint16_t *const us = table.U();
    const std::uint16_t *const vs = table.V();
    const std::uint16_t *const js = table.J();
    const std::uint8_t *const mirrors = table.Mirrors();
    for (std::int32_t r = r0; r < r1; ++r) {
        for (std::uint32_t e = table.Begin(r), end = table.Generic(r); e < end; ++e) {
            if (((mirrors[e] >> K) & 1) != 0) batches.Add(r, step(js[e]), place(us[e], vs[e]));
        }
        for (std::uint32_t e = table.Generic(r), end = table.End(r); e < end;) {
            const RingBatches::Room room = batches.Open(r);
            const auto take = static_cast<std::int32_t>(std::min<std::uint32_t>(room.room, end - e));
            // A straight loop of fixed length over plain arrays, which the
            // compiler turns into a few vector instructions; entries beyond
            // take are worked out and not used.
            const std::uint16_t *__restrict u = us + e;
            const std::uint16_t *__restrict v = vs + e;
            const std::uint16_t *__restrict j = js + e;
            std::int32_t *__restrict steps = room.step;
            std::int32_t *__restrict places = room.place;
            for (std::int32_t i = 0; i < MaxChunk; ++i) {
                steps[i] = step(j[i]);
                places[i] = place(u[i], v[i]);
            }
            batches.Commit(take);
            e += take;
        }
        batches.Flush();
    }
}

// Mirror k (0 … 7) of rings r0 … r1-1 of the disc of table into target, whose
// N × N square's pixels all lie within 2^31 - 1 pixels of its first.
void RenderRings(const Frame &f, const RingTable &table, std::int32_t r0, std::int32_t r1, std::int32_t k,
                 const PixelTarget &target) noexcept {
    RingBatches batches(f, target.pixels);
    const auto stride = static_cast<std::int32_t>(target.stride);
    switch (k) {
    case 0: RenderOctant<0>(f, table, r0, r1, stride, batches); break;
    case 1: RenderOctant<1>(f, table, r0, r1, stride, batches); break;
    case 2: RenderOctant<2>(f, table, r0, r1, stride, batches); break;
    case 3: RenderOctant<3>(f, table, r0, r1, stride, batches); break;
    case 4: RenderOctant<4>(f, table, r0, r1, stride, batches); break;
    case 5: RenderOctant<5>(f, table, r0, r1, stride, batches); break;
    case 6: RenderOctant<6>(f, table, r0, r1, stride, batches); break;
    default: RenderOctant<7>(f, table, r0, r1, stride, batches); break;
    }
    batches.Drain();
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

// The tile (column tx, row ty of tiles) of the N × N square, within picture
// rows top … bottom-1: its disc pixels, and background for the rest of it
// (and, in the last column of tiles, for the target's columns beyond N).
// Picture row y is the target's row y - top.
void RenderTile(const Frame &f, const std::int32_t *starts, std::int32_t tx, std::int32_t ty,
                const PixelTarget &target, std::uint32_t background, std::int32_t top,
                std::int32_t bottom) noexcept {
    const std::int32_t n = f.n;
    const std::int32_t m = RoundView::DirectionCount(n);
    const std::int32_t x0 = tx * TileSize, x1 = std::min(n, x0 + TileSize);
    const std::int32_t y0 = std::max(top, ty * TileSize);
    const std::int32_t y1 = std::min({n, ty * TileSize + TileSize, bottom});
    const std::int32_t right = x1 == n ? target.width : x1;  // background up to here
    Batches batches(f);
    for (std::int32_t y = y0; y < y1; ++y) {
        std::uint32_t *line = &target.At(0, y - top);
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
        std::int32_t start = from;
        for (std::int32_t x = from; x < to; ++x) {
            const std::int64_t dx = 2 * std::int64_t{x} + 1 - n;
            const auto ax = static_cast<std::int32_t>(dx < 0 ? -dx : dx);
            const std::int32_t ring = RingOf(dx, dy);
            const std::int32_t c0 = AxisSteps(ax, ay, m);
            std::int32_t c = 0;
            if (dy <= 0)
                c = dx >= 0 ? c0 : m - c0;
            else
                c = dx >= 0 ? m / 2 - c0 : m / 2 + c0;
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

// Runs render(0 … items-1) on threads threads (RunInOrder), and reports
// progress as rowsDone(k) rows (rising with k, height rows for all items)
// when items 0 … k-1 are done; reported rows are counted already.
template <typename Render, typename RowsDone>
void RunItems(std::int32_t items, int threads, Render render, RowsDone rowsDone, std::int32_t reported,
              const RoundProgress &progress) {
    RunInOrder(items, threads, render, [&](std::int32_t done) {
        const std::int32_t rows = rowsDone(done);
        if (progress && rows > reported) progress(rows - 1);
        reported = std::max(reported, rows);
    });
}

// The ring path's work items are the eight octants of a band of rings: at
// most BandRings rings (16 pixels), and at least BandPixels pixels unless
// that many rings have fewer. A band thick enough that the cache lines of
// the picture that its pixels write are filled while they are still in the
// cache; small enough to share the work evenly and report progress often.
constexpr std::int32_t BandRings = 64;
constexpr std::int64_t BandPixels = 65536;

}  // namespace

struct RoundBandRenderer::State {
    const WorldGrid &grid;
    RoundView view;
    std::uint32_t background = 0;
    int threads = 1;
    std::int32_t n = 0;  // the disc's diameter, 0 when too large to draw
    // Made for the first band that is not the whole picture.
    std::unique_ptr<const Frame> frame;
    std::vector<std::int32_t> starts;
};

RoundBandRenderer::RoundBandRenderer(const WorldGrid &grid, RoundView view, std::int32_t width,
                                     std::int32_t height, std::uint32_t background, int threads)
    : m_state(std::make_unique<State>(State{grid, view, background, 1, 0, nullptr, {}})),
      m_width(std::max(width, 0)),
      m_height(std::max(height, 0)) {
    std::int32_t n = std::min(m_width, m_height);
    if (n > MaxRoundSize) n = 0;  // too large to draw: background only
    m_state->n = n;
    m_state->threads = RenderThreadCount(threads, std::int64_t{n} * n);
}

RoundBandRenderer::~RoundBandRenderer() = default;

void RoundBandRenderer::RenderNext(PixelTarget band, const RoundProgress &progress) {
    const std::int32_t top = m_next;
    const std::int32_t rows = std::min(std::max(band.height, 0), m_height - top);
    if (rows <= 0 || m_width == 0) return;
    band.width = m_width;
    band.height = rows;
    State &s = *m_state;
    if (top == 0 && rows == m_height) {
        // The whole picture at once: the whole render, with its ring path.
        RenderRoundThreads(s.grid, s.view, band, s.background, progress, s.threads);
        m_next = m_height;
        return;
    }
    const std::int32_t bottom = top + rows;
    const std::int32_t n = s.n;
    // Rows below the N × N square are background.
    for (std::int32_t y = std::max(top, n); y < bottom; ++y) {
        std::uint32_t *line = &band.At(0, y - top);
        std::fill(line, line + m_width, s.background);
    }
    const std::int32_t squareBottom = std::min(bottom, n);
    if (top >= squareBottom) {
        m_next = bottom;
        if (progress) progress(bottom - 1);
        return;
    }
    if (!s.frame) {
        s.frame = std::make_unique<const Frame>(MakeFrame(s.grid, s.view, n, s.threads));
        s.starts = DiscStarts(n);
    }
    // Work items: the tiles that the band's rows of the square cross, a row
    // of tiles after another; each row of tiles counts when all its tiles are
    // done, the whole band when all are.
    const std::int32_t side = (n + TileSize - 1) / TileSize;
    const std::int32_t firstTileRow = top / TileSize;
    const std::int32_t tileRows = (squareBottom - 1) / TileSize + 1 - firstTileRow;
    const std::int32_t items = side * tileRows;
    RunItems(
        items, s.threads,
        [&](std::int32_t t) {
            RenderTile(*s.frame, s.starts.data(), t % side, firstTileRow + t / side, band, s.background, top,
                       squareBottom);
        },
        [&](std::int32_t done) {
            if (done == items) return bottom;
            return std::max(top, std::min(squareBottom, (firstTileRow + done / side) * TileSize));
        },
        top, progress);
    m_next = bottom;
}

void RenderRoundThreads(const WorldGrid &grid, RoundView view, PixelTarget target, std::uint32_t background,
                        const RoundProgress &progress, int threads) {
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
    threads = RenderThreadCount(threads, std::int64_t{n} * n);
    const Frame frame = MakeFrame(grid, view, n, threads);
    // The ring path addresses the square's pixels by 32-bit offsets; a
    // picture too wide for them (never one of a size that can be shown) takes
    // the tiles.
    const bool placesFit = target.stride >= 0 && target.stride <= (std::int64_t{INT32_MAX} - n) / n;
    const std::shared_ptr<const RingTable> table = placesFit ? RingTableFor(n) : nullptr;
    const std::vector<std::int32_t> starts = DiscStarts(n);
    // Progress counts rows: those below the square first.
    const std::int32_t reported = height - n;

    if (table == nullptr) {
        // Work items: the tiles, a band (a row of tiles) after another; each
        // band's rows count when all its tiles are done.
        const std::int32_t side = (n + TileSize - 1) / TileSize;
        const std::int32_t tiles = side * side;
        RunItems(
            tiles, threads,
            [&](std::int32_t t) {
                RenderTile(frame, starts.data(), t % side, t / side, target, background, 0, n);
            },
            [&](std::int32_t done) {
                const std::int32_t bands = done == tiles ? side : done / side;
                return (height - n) + std::min(n, bands * TileSize);
            },
            reported, progress);
        return;
    }

    // Background beside the disc in each row of the square.
    for (std::int32_t y = 0; y < n; ++y) {
        std::uint32_t *line = &target.At(0, y);
        std::fill(line, line + starts[y], background);
        std::fill(line + (n - starts[y]), line + width, background);
    }
    // Work items: the octants of each band, bands from the rim in (the
    // largest first, so that the threads end together); the square's rows
    // count in proportion to the pixels of the bands done.
    const std::int32_t rings = RoundView::RingCount(n) + 1;
    const std::int64_t total = table->PixelsBefore(rings);
    std::vector<std::int32_t> firstRing{0};
    for (std::int32_t r = 1; r < rings; ++r) {
        const std::int32_t first = firstRing.back();
        if (r - first >= BandRings || table->PixelsBefore(r) - table->PixelsBefore(first) >= BandPixels) {
            firstRing.push_back(r);
        }
    }
    firstRing.push_back(rings);
    const auto bands = static_cast<std::int32_t>(firstRing.size() - 1);
    RunItems(
        8 * bands, threads,
        [&](std::int32_t t) {
            const std::int32_t band = bands - 1 - t / 8;
            RenderRings(frame, *table, firstRing[band], firstRing[band + 1], t % 8, target);
        },
        [&](std::int32_t done) {
            const std::int64_t pixels = total - table->PixelsBefore(firstRing[bands - done / 8]);
            return (height - n) + static_cast<std::int32_t>((n * pixels) / total);
        },
        reported, progress);
}

void RenderRound(const WorldGrid &grid, RoundView view, PixelTarget target, std::uint32_t background,
                 const RoundProgress &progress) {
    RenderRoundThreads(grid, view, target, background, progress, 0);
}

std::int32_t UseRoundTableLimit(std::int32_t n) noexcept {
    return TabledSizeLimit().exchange(std::min(n, MaxTabledSize), std::memory_order_relaxed);
}

}  // namespace quillon
