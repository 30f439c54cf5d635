#pragma once

// The overlay painter's line coverage (see overlay_painter.cpp), written once
// for V::N pixels at a time over a small set of lane operations V that each
// instruction set supplies: the baseline's in overlay_painter.cpp (four lanes
// with SSE2, or one), AVX2's in line_lanes_avx2.cpp (eight lanes).
//
// Every lane of every width takes the same single-precision steps in the same
// order as the one-pixel loop (each lane's + - · sqrt min max rounds exactly
// like the scalar operation; nothing is fused, nothing reordered), so the
// widths give the same pixels. A group of pixels may run past the last one
// asked for, into pixels the line does not reach (coverage 0) or into the
// padding past the right edge (LineRows).
//
// The plain data at the top is shared with overlay_painter.cpp. Everything
// below it is internal to the file that includes it and uses nothing but V's
// operations and plain arithmetic (no library templates, which could be
// compiled for one instruction set and shared with code that runs without
// it).

#include <cstddef>
#include <cstdint>

namespace quillon::lines {

// A straight piece of a line, in single precision, with the style of its
// kind: half its width, the reach of its halo, the halo's alpha and rank << 8.
struct Piece {
    float ax, ay, bx, by;
    float r, rh;
    int haloAlpha;
    int rankKey;
};

// Up to four short pieces of one line that lie close together, drawn in one
// pass over the pixels near them all: each pixel takes its distance from
// the nearest of them, which gives the coverage the nearest would give (the
// largest). Of fewer pieces, only the first count are read.
constexpr int ClusterSize = 4;
struct Cluster {
    float ax[ClusterSize], ay[ClusterSize], bx[ClusterSize], by[ClusterSize];
    float r, rh;
    int haloAlpha;
    int rankKey;
    int count;                       // the pieces, 2 … ClusterSize
    float left, right, top, bottom;  // the bounds of the pieces' ends
};

// The rows of a band that lines are drawn into: for row y (counted from the
// band's top, map row top + y), halo[y · stride + x] the halo's alpha and
// key[y · stride + x] rank << 8 | the line's coverage of pixel x, each
// pixel keeping the largest value drawn into it; first[y] and last[y] the
// columns touched (a group of pixels may write up to Pad - 1 columns past
// last[y]). Rows hold width pixels and Pad more.
struct LineRows {
    static constexpr int Pad = 16;
    std::uint8_t *halo;
    std::uint16_t *key;
    int *first, *last;
    std::size_t stride;
    int width, top, height;
};

#if defined(QUILLON_WIDE_LINES)
// The drawing below eight pixels at a time (line_lanes_avx2.cpp): to be
// called only where the processor has AVX2.
void DrawPieceAvx2(const LineRows &rows, const Piece &piece) noexcept;
void DrawClusterAvx2(const LineRows &rows, const Cluster &cluster) noexcept;
#endif

namespace {

// Scalar helpers (std::min and the like are templates shared among files).
inline float Lesser(float a, float b) noexcept { return b < a ? b : a; }
inline float Greater(float a, float b) noexcept { return a < b ? b : a; }
inline int Lesser(int a, int b) noexcept { return b < a ? b : a; }
inline int Greater(int a, int b) noexcept { return a < b ? b : a; }

// Whole pixels below and above v, for |v| well inside the int range
// (std::floor is a library call on the baseline x86-64 instruction set).
inline int Floor(float v) noexcept {
    const int i = int(v);
    return float(i) > v ? i - 1 : i;
}
inline int Ceil(float v) noexcept {
    const int i = int(v);
    return float(i) < v ? i + 1 : i;
}

// A pixel's coverage is the overlap of a one-pixel box with the line, taken
// across the line at the distance d of the pixel's centre from the piece:
// min(max(r + 0.5 - d, 0), min(1, 2r)), for the line and for its halo,
// scaled to 255 and to the halo's alpha. The style of a piece or cluster in
// V's lanes, and that last step: V::N pixels' distances turned into halo
// and line coverage and laid into halo[0 … N - 1] and key[0 … N - 1].
template <typename V>
struct CoverageLanes {
    using F = typename V::F;
    using I = typename V::I;

    CoverageLanes(float r, float rh, float haloScale, int rankKey) noexcept
        : lineOuter(V::Set(r + 0.5f)),
          lineFull(V::Set(Lesser(1.0f, 2 * r))),
          haloOuter(V::Set(rh + 0.5f)),
          haloFull(V::Set(Lesser(1.0f, 2 * rh))),
          haloScale(V::Set(haloScale)),
          rankKey(V::SetI(rankKey)) {}

    [[gnu::always_inline]] inline void Lay(F d, std::uint8_t *halo, std::uint16_t *key) const noexcept {
        const F zero = V::Set(0.0f), half = V::Set(0.5f);
        const F hc = V::Min(V::Max(V::Sub(haloOuter, d), zero), haloFull);
        const F lc = V::Min(V::Max(V::Sub(lineOuter, d), zero), lineFull);
        const I h = V::Truncate(V::Add(V::Mul(hc, haloScale), half));
        const I l = V::Truncate(V::Add(V::Mul(lc, V::Set(255.0f)), half));
        // l > 0 ? rankKey | l : 0, at most 15 << 8 | 255.
        V::Keep(halo, key, h, V::KeyOf(l, rankKey));
    }

    F lineOuter, lineFull, haloOuter, haloFull, haloScale;
    I rankKey;
};

// One piece in V's lanes: its start's column, its direction and
// 1 / its length², for the distance from its nearest point.
template <typename V>
struct PieceLanes {
    using F = typename V::F;

    PieceLanes() noexcept = default;
    // The piece from (ax, ay) to (ax + dx, ay + dy), inv 1 / (dx² + dy²), or
    // 0 for a piece of no length.
    PieceLanes(float ax, float ay, float dx, float dy, float inv) noexcept
        : m_ax(V::Set(ax)), m_dx(V::Set(dx)), m_dy(V::Set(dy)), m_inv(V::Set(inv)), m_ay(ay) {}

    // The square of the distance from the piece of the pixel centres
    // centres (in one row, py the row's centre less ay, pydy py · dy).
    [[gnu::always_inline]] inline F Distance2(F centres, F py, F pydy) const noexcept {
        const F px = V::Sub(centres, m_ax);
        const F along = V::Mul(V::Add(V::Mul(px, m_dx), pydy), m_inv);
        const F t = V::Min(V::Max(along, V::Set(0.0f)), V::Set(1.0f));
        const F ex = V::Sub(px, V::Mul(t, m_dx));
        const F ey = V::Sub(py, V::Mul(t, m_dy));
        return V::Add(V::Mul(ex, ex), V::Mul(ey, ey));
    }

    F m_ax, m_dx, m_dy, m_inv;
    float m_ay;
};

// Pixels x0 … x1 of the row whose centre is cy, V::N at a time, at the
// distance from the nearest of the first N pieces; the last group may run
// up to V::N - 1 pixels past x1.
template <typename V, int N>
inline void NearestSpan(const PieceLanes<V> *pieces, const CoverageLanes<V> &lanes, float cy, int x0, int x1,
                        std::uint8_t *halo, std::uint16_t *key) noexcept {
    using F = typename V::F;
    F py[N], pydy[N];
    for (int i = 0; i < N; ++i) {
        py[i] = V::Set(cy - pieces[i].m_ay);
        pydy[i] = V::Mul(py[i], pieces[i].m_dy);
    }
    F centres = V::Centres(x0);
    const F step = V::Set(float(V::N));
    for (int x = x0; x <= x1; x += V::N) {
        F nearest = pieces[0].Distance2(centres, py[0], pydy[0]);
        for (int i = 1; i < N; ++i) nearest = V::Min(nearest, pieces[i].Distance2(centres, py[i], pydy[i]));
        centres = V::Add(centres, step);
        lanes.Lay(V::Sqrt(nearest), halo + x, key + x);
    }
}

// Marks columns x0 … x1 of band row y touched and returns where its halo
// starts (the key at the same offset).
inline std::size_t TouchRow(const LineRows &rows, int y, int x0, int x1) noexcept {
    rows.first[y] = Lesser(rows.first[y], x0);
    rows.last[y] = Greater(rows.last[y], x1);
    return std::size_t(y) * rows.stride;
}

// Draws a single piece into the rows it reaches.
template <typename V>
void DrawPieceOf(const LineRows &into, const Piece &piece) noexcept {
    const LineRows rows = into;  // kept in registers, whatever the stores below may touch
    const float r = piece.r, rh = piece.rh;
    const float reach = rh + 0.5f;  // a pixel centre farther than this is not touched
    const float ax = piece.ax, ay = piece.ay, bx = piece.bx, by = piece.by;
    // Rows and columns whose centres (y + 0.5) lie within reach.
    const int y0 = Greater(rows.top, Ceil(Lesser(ay, by) - reach - 0.5f));
    const int y1 = Lesser(rows.top + rows.height - 1, Floor(Greater(ay, by) + reach - 0.5f));
    if (y0 > y1) return;
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float inv = len2 > 0 ? 1 / len2 : 0;
    // A short piece takes its whole width in every row (cheaper than
    // working out the part near each row); a longer one the part within
    // reach of the row. The columns passed over have no coverage at all:
    // coverage needs a distance below reach - 0.5/255, and the margin
    // keeps rounding in the bounds from cutting any off. A piece along a
    // column or a row (bearing lines, rings) has the same part in every
    // row it reaches: its whole width.
    const bool whole = len2 < 4 || dx == 0 || dy == 0;
    const float margin = reach + 0.01f;
    const float perDy = dy != 0 ? 1 / dy : 0;
    const int wholeX0 = Greater(0, Ceil(Lesser(ax, bx) - margin - 0.5f));
    const int wholeX1 = Lesser(rows.width - 1, Floor(Greater(ax, bx) + margin - 0.5f));
    const PieceLanes<V> lanes(ax, ay, dx, dy, inv);
    const CoverageLanes<V> coverage(r, rh, float(piece.haloAlpha), piece.rankKey);
    for (int y = y0; y <= y1; ++y) {
        const float cy = float(y) + 0.5f;
        int x0 = wholeX0, x1 = wholeX1;
        if (!whole) {
            float t0 = 0, t1 = 1;
            if (dy != 0) {
                float ta = (cy - margin - ay) * perDy, tb = (cy + margin - ay) * perDy;
                if (ta > tb) {
                    const float swapped = ta;
                    ta = tb;
                    tb = swapped;
                }
                t0 = Greater(0.0f, ta);
                t1 = Lesser(1.0f, tb);
                if (t0 > t1) continue;
            } else if (cy - ay > margin || ay - cy > margin) {
                continue;
            }
            const float xa = ax + t0 * dx, xb = ax + t1 * dx;
            x0 = Greater(0, Ceil(Lesser(xa, xb) - margin - 0.5f));
            x1 = Lesser(rows.width - 1, Floor(Greater(xa, xb) + margin - 0.5f));
        }
        if (x0 > x1) continue;
        // Groups of pixels start at multiples of four: a group then reads
        // exactly what an earlier one wrote, which the processor passes on
        // quickest.
        x0 &= ~3;
        const std::size_t start = TouchRow(rows, y - rows.top, x0, x1);
        NearestSpan<V, 1>(&lanes, coverage, cy, x0, x1, rows.halo + start, rows.key + start);
    }
}

// Rows y0 … y1, columns x0 … x1 of a cluster, from its first N pieces.
template <typename V, int N>
[[gnu::always_inline]] inline void DrawClusterRowsOf(const LineRows &into, const Cluster &c, int x0, int x1,
                                                     int y0, int y1) noexcept {
    const LineRows rows = into;  // kept in registers, whatever the stores below may touch
    static_assert(N <= ClusterSize);
    PieceLanes<V> pieces[N];
    for (int i = 0; i < N; ++i) {
        const float dx = c.bx[i] - c.ax[i], dy = c.by[i] - c.ay[i];
        const float len2 = dx * dx + dy * dy;
        pieces[i] = PieceLanes<V>(c.ax[i], c.ay[i], dx, dy, len2 > 0 ? 1 / len2 : 0);
    }
    const CoverageLanes<V> coverage(c.r, c.rh, float(c.haloAlpha), c.rankKey);
    for (int y = y0; y <= y1; ++y) {
        const std::size_t start = TouchRow(rows, y - rows.top, x0, x1);
        NearestSpan<V, N>(pieces, coverage, float(y) + 0.5f, x0, x1, rows.halo + start, rows.key + start);
    }
}

// Draws a cluster into the rows it reaches.
template <typename V>
void DrawClusterOf(const LineRows &rows, const Cluster &c) noexcept {
    const float reach = c.rh + 0.5f;
    const float margin = reach + 0.01f;
    const int y0 = Greater(rows.top, Ceil(c.top - reach - 0.5f));
    const int y1 = Lesser(rows.top + rows.height - 1, Floor(c.bottom + reach - 0.5f));
    const int x0 = Greater(0, Ceil(c.left - margin - 0.5f)) & ~3;
    const int x1 = Lesser(rows.width - 1, Floor(c.right + margin - 0.5f));
    if (y0 > y1 || x0 > x1) return;
    switch (c.count) {
    case 2: DrawClusterRowsOf<V, 2>(rows, c, x0, x1, y0, y1); break;
    case 3: DrawClusterRowsOf<V, 3>(rows, c, x0, x1, y0, y1); break;
    default: DrawClusterRowsOf<V, ClusterSize>(rows, c, x0, x1, y0, y1); break;
    }
}

}  // namespace
}  // namespace quillon::lines
