// The fast round-map renderer.
//
// RenderRound must give exactly the pixels of RenderRoundReference. Every
// pixel of the disc shows one pixel (step, ring) of a rotated map of 8N
// columns and 2N + 1 rows (round_view.h), so the rotated map's fast path
// carries over unchanged: the directions' and rings' sines and cosines are
// taken once per render with the same libm calls as FindSourcePoint makes on
// the same arguments, every pixel is then either settled by arithmetic whose
// rounding margins are proven, or computed by the very calls of the reference.
// The only difference from render_map.cpp is that the pixels of one pass each
// have a ring of their own instead of sharing a row; the proofs (F1 … F4, the
// candidate test, the grid row and column searches) are word for word those
// of render_map.cpp, which explains them, and are kept here as they stand.
// (They are a copy so that the two renderers can be tuned apart; a change to
// the margins there must be made here too.)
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
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "render/render_shortcut.h"

namespace quillon {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// Fast path preconditions.
// d >= MinSinX keeps the division by sX well conditioned (Eq stays small) and
// makes sX != 0 certain (F2), so FindSourcePoint takes its sX != 0 branch.
constexpr double MinSinX = 1e-6;
// |q| <= MaxAbsQ keeps ArcSin away from its guarded ends and cos φ >= 1.41e-3,
// which bounds F4 and the square root in c~.
constexpr double MaxAbsQ = 1 - 1e-6;
// Longitudes of the top point beyond this take the exact path everywhere: the
// error bounds below assume |b| <= 64 (at most 12 wraps by 360° in SourceCell,
// and λ1, λ2 > -5000° so that SourceCell never mistakes them for NoLongitude).
constexpr double MaxAbsTopLon = 64;

// Margin of the grid row decision, as a value of s·sin T - d·cos T.
constexpr double RowMargin = 1e-13;
// Margin of the grid column decision, radians of φ.
constexpr double LonMargin = 1e-10;
// Margin of the candidate test, radians of distance, and the range of
// distances where F3 is good enough to use thresholds at all.
constexpr double TestMargin = 1e-8;
constexpr double TestLow = 1e-5;
constexpr double TestHigh = 3.14158;  // below π - 1e-5

// √2 / 2, where the pseudo-angles below switch between sine and cosine.
constexpr double HalfRoot2 = 0.70710678118654752;

// Everything that depends on one direction (a column of the rectangle) only.
struct Column {
    double alpha;  // direction, exactly as the reference computes it
    double su;     // sin u, u = -alpha
    double cu;     // cos u
};

// Everything that depends on one ring (a row of the rectangle) only.
struct Row {
    double delta;  // distance, exactly as the reference computes it
    double sd;     // sin δ
    double cd;     // cos δ
    // Candidate test thresholds on S (see SetTestThresholds).
    double passLo, passHi, failLo, failHi;
};

// Grid columns as a function of φ for one candidate. Boundary i lies at
// φ = phi_i (ascending); interval i, between boundaries i-1 and i, shows grid
// column label[i]. lo[i] and hi[i] bracket sin(phi_i) with the margin.
// An interval's index is about base + (φ·perRadian + offset) for candidate 1
// and base - (offset - φ·perRadian) for candidate 2, which gives the search
// its starting point.
struct LonTable {
    std::vector<double> lo, hi;
    std::vector<std::int32_t> label;
    double perRadian = 0, offset = 0, base = 0;
};

struct Frame {
    const WorldGrid *grid = nullptr;
    double a = 0, b = 0;  // top point
    std::int32_t w = 0, h = 0;
    bool fast = false;
    double sinTheta = 0, cosTheta = 0;  // θ = a + HalfPi, as FindSourcePoint
    double sinC1 = 0, cosC1 = 0;        // c1 = HalfPi - a, as AngularDistance
    std::int32_t n = 0;                 // the disc's diameter N
    std::vector<Column> directions;     // 8N
    std::vector<Row> rings;             // 2N + 1
    // Grid row boundaries T_k = (k + 1/2)·2·HalfPi / H, k = 0 … H-1, at index
    // k + 1, between two sentinels (see FindGridRow).
    std::vector<double> rowSin, rowCos;
    const ColorRef *cells = nullptr;  // map cell (0, 0)
    std::size_t stride = 0;           // cells from one grid row to the next
    double rowsPerRadian = 0;  // H / (2·HalfPi)
    LonTable lon1, lon2;
};

// ---------------------------------------------------------------------------
// Candidate test.
//
// FindSourcePoint accepts a candidate when |ArcCos(S) - δ| <= 0.001 (the second
// one: < 0.001). With L = δ - 0.001, U = δ + 0.001 and m = TestMargin:
//   certain pass if  cos(U - m) < S < cos(L + m), i.e. acos(S) in (L+m, U-m);
//   certain fail if  S > cos(L - m) or S < cos(U + m).
// Proof (pass, lower side; the others alike): S < cos(L + m) gives
// A = acos(S) > L + m. If A <= π - 1e-6, sin A >= 1e-6 on [L + m, π - 1e-6]
// (as L + m >= TestLow), so F3 gives ArcCos(S) > A - 1.01e-9; otherwise
// ArcCos(S) > π - 1.03e-6 > L + m. Either way ArcCos(S) - δ > -0.001 + 0.98e-8,
// far beyond the rounding of the subtraction. A threshold angle outside
// [TestLow, TestHigh] is never used: that side is either vacuous (ArcCos is
// always >= 0 and < 3.14159266) or never certain.
// ThresholdSlack covers the rounding of the threshold cosines; Es covers the
// error of S~.
// ---------------------------------------------------------------------------

void SetTestThresholds(Row &r) {
    const double l = r.delta - CandidateTolerance;
    const double u = r.delta + CandidateTolerance;
    const auto usable = [](double t) { return t >= TestLow && t <= TestHigh; };

    const double lIn = l + TestMargin;
    if (lIn <= 0) r.passHi = Inf;  // ArcCos >= 0 > L + m: this side always holds
    else r.passHi = usable(lIn) ? SurelyBelow(std::cos(lIn)) : -Inf;

    const double uIn = u - TestMargin;
    if (uIn >= 3.1416) r.passLo = -Inf;  // ArcCos < 3.14159266: always holds
    else r.passLo = usable(uIn) ? SurelyAbove(std::cos(uIn)) : Inf;

    const double lOut = l - TestMargin;
    r.failHi = usable(lOut) ? SurelyAbove(std::cos(lOut)) : Inf;
    const double uOut = u + TestMargin;
    r.failLo = usable(uOut) ? SurelyBelow(std::cos(uOut)) : -Inf;
}

// ---------------------------------------------------------------------------
// Grid row.
//
// SourceCell's row is round(v) with v computed from X through dLat, degrees
// and H; ideally v = H·X / (2·HalfPi), and the computed v is within
// H·4.7e-16 of it, i.e. within 3e-15 of X. So v < k + 1/2 whenever
// X < T_k - 3e-15, and v > k + 1/2 whenever X > T_k + 3e-15.
// With A = atan2(d, s): g = s·sin T - d·cos T equals ρ·sin(T - A), ρ = 1 within
// 3.3e-16, and its computed value is within 7e-16 of that. So a computed
// g > RowMargin means T - A > 9.9e-14, hence (F1) X < T - 9.5e-14: the row is
// at most k. g < -RowMargin means A > T, hence X > T + 3.05e-15: the row is
// more than k. The tests depend only on the sign of sin(T - A), so they hold
// however near a pole the point is.
// Position j means: the row is j (j = H is row H, which SourceCell takes back
// to row 0). The search moves j until both neighbouring boundaries are
// certain, and says whether they are.
// ---------------------------------------------------------------------------

inline bool FindGridRow(const Frame &f, double s, double d, int &j) noexcept {
    // Boundary k at index k + 1. The sentinels, boundaries -1 and H, have
    // sin T = 0 and cos T = ±1e30, so that g is ∓d·1e30: always below and
    // always above for a usable pixel (d >= MinSinX), and the searches stop
    // there without bounds checks.
    const double *st = f.rowSin.data() + 1;
    const double *ct = f.rowCos.data() + 1;
    const auto g = [&](int k) { return (s * st[k]) - (d * ct[k]); };
    // Usually the starting point is right: two evaluations settle it.
    if (g(j - 1) < -RowMargin && g(j) > RowMargin) return true;
    while (g(j) < -RowMargin) ++j;
    while (g(j - 1) > RowMargin) --j;
    return g(j - 1) < -RowMargin && g(j) > RowMargin;
}

// ---------------------------------------------------------------------------
// Grid column.
//
// Candidate 1 is λ1 = φ + b, and SourceCell's column is round(v) mod W with,
// ideally, v = W·(λ1 + Pi) / TwoPi (adding TwoPi to λ adds exactly W, which is
// why the wrap into 0 … 360 only changes v by multiples of W). Candidate 2 is
// (b ± Pi) - φ, ideally v = W·(b - φ)/TwoPi mod W. For |b| <= 64 the computed
// v differs from the ideal by less than 2e-13 radians' worth of φ (rounding of
// φ + b or (b ± Pi) - φ, of the degrees, of up to 12 wraps, of W·λ/360, and
// of the boundaries phi_i themselves), and φ = ArcSin(q) is within 1e-13 of
// asin(q) (F4 with cos φ >= 1.41e-3).
// So q < sin(phi_i - LonMargin) puts the column certainly below boundary i,
// q > sin(phi_i + LonMargin) certainly above it; q is known only as
// q~ ± Eq, and ThresholdSlack covers the threshold's rounding. Boundaries
// beyond ±HalfPi get thresholds of ±2, which |q| <= MaxAbsQ always passes on
// the right side, so the search never leaves the table.
// ---------------------------------------------------------------------------

inline bool FindGridColumn(const LonTable &t, double q, double e, int &i) noexcept {
    // The first and last boundaries lie beyond ∓HalfPi (thresholds ∓2), which a
    // usable q is always above and below: i stays in 1 … n-1 without bounds
    // checks.
    const double *lo = t.lo.data();
    const double *hi = t.hi.data();
    if (q - e > hi[i - 1] && q + e < lo[i]) return true;
    while (q - e > hi[i]) ++i;
    while (q + e < lo[i - 1]) --i;
    return q - e > hi[i - 1] && q + e < lo[i];
}

double ClampedSin(double x) {
    if (x >= HalfPi) return 2;
    if (x <= -HalfPi) return -2;
    return std::sin(x);
}

// boundary(j) is φ at the boundary numbered j, labelAbove(j) the grid column
// just above it in φ; j runs from jFirst by step (+1 or -1).
template <typename Boundary, typename Label>
LonTable MakeLonTable(std::int64_t jFirst, std::int64_t count, int step, Boundary boundary,
                      Label labelAbove, std::int32_t labelBelowFirst) {
    LonTable t;
    t.lo.reserve(count);
    t.hi.reserve(count);
    t.label.reserve(count + 1);
    t.label.push_back(labelBelowFirst);
    for (std::int64_t n = 0; n < count; ++n) {
        const std::int64_t j = jFirst + step * n;
        const double phi = boundary(j);
        t.lo.push_back(SurelyBelow(ClampedSin(phi - LonMargin)));
        t.hi.push_back(SurelyAbove(ClampedSin(phi + LonMargin)));
        t.label.push_back(labelAbove(j));
    }
    return t;
}

std::int32_t Mod(std::int64_t j, std::int32_t w) {
    const std::int64_t r = j % w;
    return static_cast<std::int32_t>(r < 0 ? r + w : r);
}

void MakeLonTables(Frame &f) {
    const double b = f.b;
    const std::int32_t w = f.w;
    const double cellAngle = TwoPi / w;
    const double perRadian = w / TwoPi;
    // The tables cover φ in [-2, 2], which holds [-HalfPi, HalfPi].
    // Candidate 1: v = j + 1/2 at φ = (j + 1/2)·TwoPi/W - Pi - b; above it the
    // column is j + 1. Boundaries below φ: about (φ + Pi + b)·W/TwoPi + 1/2 - first.
    {
        const auto first = static_cast<std::int64_t>(std::floor((-2 + Pi + b) / cellAngle)) - 1;
        const auto last = static_cast<std::int64_t>(std::ceil((2 + Pi + b) / cellAngle)) + 1;
        f.lon1 = MakeLonTable(
            first, last - first + 1, +1,
            [&](std::int64_t j) { return ((double(j) + 0.5) * TwoPi) / w - Pi - b; },
            [&](std::int64_t j) { return Mod(j + 1, w); }, Mod(first, w));
        f.lon1.perRadian = perRadian;
        f.lon1.offset = (Pi + b) * perRadian + 0.5;
        f.lon1.base = -double(first);
    }
    // Candidate 2: v = j + 1/2 at φ = b - (j + 1/2)·TwoPi/W, v falling as φ
    // grows; above it the column is j, below it j + 1. Boundaries below φ:
    // about high + 1 - ((b - φ)·W/TwoPi - 1/2).
    {
        const auto low = static_cast<std::int64_t>(std::floor((b - 2) / cellAngle)) - 1;
        const auto high = static_cast<std::int64_t>(std::ceil((b + 2) / cellAngle)) + 1;
        f.lon2 = MakeLonTable(
            high, high - low + 1, -1,
            [&](std::int64_t j) { return b - ((double(j) + 0.5) * TwoPi) / w; },
            [&](std::int64_t j) { return Mod(j, w); }, Mod(high + 1, w));
        f.lon2.perRadian = perRadian;
        f.lon2.offset = b * perRadian - 0.5;
        f.lon2.base = double(high) + 1;
    }
}

// ---------------------------------------------------------------------------
// Starting points of the searches. They only save steps; a wrong guess costs
// time, never a wrong pixel.
// ---------------------------------------------------------------------------

// arcsin(z) for |z| <= 0.7072 within 3e-6 (a least-squares fit).
inline double RoughAsin(double z) noexcept {
    const double t = z * z;
    return z * (1.0000317 + t * (0.16546529 + t * (0.087432488 + t * (-0.0054029013 +
                                                                     t * 0.10831722))));
}

// The angle of a unit vector (x, y), y >= 0, in [0, π], within 3e-6: from
// whichever of x and y is the smaller, where arcsine is well behaved.
inline double RoughAngle(double x, double y) noexcept {
    const bool nearPole = std::fabs(x) > HalfRoot2;
    const double a = RoughAsin(nearPole ? y : x);
    return x > HalfRoot2 ? a : (x >= -HalfRoot2 ? 1.5707963 - a : 3.1415927 - a);
}

// Clamps a guess into lo … hi (NaN gives lo) and makes it an index.
inline int GuessIndex(double v, int lo, int hi) noexcept {
    const double low = v > lo ? v : lo;
    return static_cast<int>(low < hi ? low : hi);
}



// Most pixels an arithmetic pass takes.
constexpr std::int32_t MaxChunk = 16;

// What the arithmetic pass found out about one pixel.
// (Both candidates failing, NoLongitude, needs a top longitude beyond 2^43
// radians; within |b| <= 64 it does not happen, so it is left to the exact
// path with the other undecided pixels.)
enum Decision : std::uint8_t {
    Candidate1 = 1,  // the first candidate certainly passes
    Candidate2 = 2,  // the first certainly fails, the second certainly passes
    Unsure = 3,      // take the exact path
};

struct RowPass {
    std::array<double, MaxChunk> s, d, q, eq;
    std::array<int, MaxChunk> row, column;  // where the searches start
    std::array<std::uint8_t, MaxChunk> decision;
};

// Up to MaxChunk pixels of one picture row: their rings and directions.
struct Batch {
    std::array<std::int32_t, MaxChunk> ring, step;
    std::int32_t size = 0;

    void Add(std::int32_t r, std::int32_t k) noexcept {
        ring[size] = r;
        step[size] = k;
        ++size;
    }
};

// The arithmetic of the fast path for up to MaxChunk pixels, each with its
// own ring and direction. It has no branches that depend on the data, so the
// pixels' long chains of square roots and divisions overlap.
inline void ArithmeticPass(const Frame &f, const Batch &in, RowPass &out) noexcept {
    const std::int32_t n = in.size;
    // A usable q lies strictly inside the tables: intervals 1 … n-1.
    const int columns1 = static_cast<int>(f.lon1.lo.size()) - 1;
    const int columns2 = static_cast<int>(f.lon2.lo.size()) - 1;
    for (std::int32_t i = 0; i < n; ++i) {
        const Row &r = f.rings[in.ring[i]];
        const Column &dir = f.directions[in.step[i]];
        const double su = dir.su;
        const double cu = dir.cu;
        const double sd = r.sd;
        // The reference's s: the same operations on the same values.
        const double sdSinTheta = sd * f.sinTheta;
        const double cosThetaCd = f.cosTheta * r.cd;
        const double s = (sdSinTheta * cu) + cosThetaCd;
        const double d = std::sqrt(std::fabs(1 - s * s));
        const double inv = 1 / d;
        const double q = (su * sd) * inv;
        // |q - q~|: F2 gives |p/sX - p/d| <= |q~|·5.0001e-15/d for d >= 1e-6;
        // the roundings of q, 1/d and p·(1/d) add 3.4e-16·|q~|.
        const double eq = std::fabs(q) * (6e-15 * inv + 1e-15);
        // (d is taken of |1 - s·s| to keep the square root defined; a negative
        // 1 - s·s, from |s| > 1, is refused here.)
        const bool usable = (1 - s * s >= MinSinX * MinSinX) & (d >= MinSinX) &
                            (std::fabs(q) + eq <= MaxAbsQ);
        const double c = std::sqrt(std::fabs(1 - q * q));
        // |S - S~| for either candidate, terms of S = ((sin c1·sin c2)·cos(λ-b))
        // + (cos c1·cos c2) with c2 = HalfPi - dLat ≈ 2·HalfPi - X:
        //   |sin c2 - d| <= 1.3e-14 and |cos c2 + s| <= 1.3e-14 (F1, F2; 2·HalfPi
        //   exceeds π by 7.1e-15); |cos(λ - b) ∓ c~| <= 1.9e-13 + 710·Eq (λ - b is
        //   φ or ±Pi - φ within 2.4e-14 for |b| <= 64; F4; the square roots with
        //   cos φ >= 1.41e-3); roundings 1e-15.
        const double es = 4e-13 + 1000 * eq;
        const double along = (f.sinC1 * d) * c;
        const double across = f.cosC1 * s;
        const double s1 = along - across;
        const double s2 = -along - across;
        const bool pass1 = (s1 - es >= r.passLo) & (s1 + es <= r.passHi);
        const bool fail1 = (s1 - es > r.failHi) | (s1 + es < r.failLo);
        const bool pass2 = (s2 - es >= r.passLo) & (s2 + es <= r.passHi);
        const int decision = pass1 ? Candidate1 : ((fail1 & pass2) ? Candidate2 : Unsure);

        // Starting points: X ≈ angle of (s, d), φ ≈ angle of (c~, q~) - π/2.
        const double x = RoughAngle(s, d);
        const double phi = RoughAngle(-q, c) - 1.5707963;
        const bool second = decision == Candidate2;
        const double v1 = f.lon1.base + (phi * f.lon1.perRadian + f.lon1.offset);
        const double v2 = f.lon2.base - (f.lon2.offset - phi * f.lon2.perRadian);
        out.row[i] = GuessIndex(x * f.rowsPerRadian + 0.5, 0, f.h);
        out.column[i] = GuessIndex(second ? v2 : v1, 1, second ? columns2 : columns1);
        out.s[i] = s;
        out.d[i] = d;
        out.q[i] = q;
        out.eq[i] = eq;
        out.decision[i] = static_cast<std::uint8_t>(usable ? decision : Unsure);
    }
}

// Pixel i of a row pass by the shortcut: true, with the pixel, when the
// searches for the grid row and column both end certain; false leaves the
// pixel to the exact path.
inline bool ShortcutPixel(const Frame &f, const RowPass &pass, std::int32_t i,
                          std::uint32_t &pixel) noexcept {
    const std::uint8_t decision = pass.decision[i];
    if (decision == Unsure) return false;
    const LonTable &table = decision == Candidate1 ? f.lon1 : f.lon2;
    int row = pass.row[i];
    int column = pass.column[i];
    if (!FindGridRow(f, pass.s[i], pass.d[i], row) ||
        !FindGridColumn(table, pass.q[i], pass.eq[i], column)) {
        return false;
    }
    const std::size_t iy = row == f.h ? 0 : row;
    pixel = PixelOf(f.cells[iy * f.stride + table.label[column]]);
    return true;
}


Frame MakeFrame(const WorldGrid &grid, const RoundView &view, std::int32_t n) {
    const double a = view.topLat;
    const double b = view.topLon;
    Frame f;
    f.grid = &grid;
    f.a = a;
    f.b = b;
    f.w = grid.lMapWidth;
    f.h = grid.lMapHeight;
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
    const std::int32_t rings = RoundView::RingCount(n) + 1;
    f.rings.resize(rings);
    for (std::int32_t k = 0; k < rings; ++k) {
        Row &r = f.rings[k];
        r.delta = view.Distance(k, n);
        r.sd = std::sin(r.delta);
        r.cd = std::cos(r.delta);
        SetTestThresholds(r);
    }
    const double theta = a + HalfPi;
    f.sinTheta = std::sin(theta);
    f.cosTheta = std::cos(theta);
    const double c1 = HalfPi - a;
    f.sinC1 = std::sin(c1);
    f.cosC1 = std::cos(c1);

    f.fast = f.w >= 1 && f.h >= 1 && std::isfinite(a) && std::fabs(b) <= MaxAbsTopLon &&
             finiteAlpha;
    if (!f.fast) return f;

    f.rowSin.assign(f.h + 2, 0);
    f.rowCos.resize(f.h + 2);
    f.rowCos.front() = 1e30;
    f.rowCos.back() = -1e30;
    for (std::int32_t k = 0; k < f.h; ++k) {
        const double t = ((k + 0.5) * (2 * HalfPi)) / f.h;
        f.rowSin[k + 1] = std::sin(t);
        f.rowCos[k + 1] = std::cos(t);
    }
    f.cells = grid.cells.data() + grid.Index(0, 0);
    f.stride = grid.Stride();
    f.rowsPerRadian = f.h / (2 * HalfPi);
    MakeLonTables(f);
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

// The batch's pixels, drawn to out[0 … size-1].
void Flush(const Frame &f, Batch &batch, RowPass &pass, std::uint32_t *out) noexcept {
    if (batch.size == 0) return;
    if (f.fast) ArithmeticPass(f, batch, pass);
    for (std::int32_t i = 0; i < batch.size; ++i) {
        std::uint32_t pixel = 0;
        if (!f.fast || !ShortcutPixel(f, pass, i, pixel)) {
            pixel = ExactPixel(f, batch.ring[i], batch.step[i]);
        }
        out[i] = pixel;
    }
    batch.size = 0;
}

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

    Batch batch;
    RowPass pass;
    pass.decision.fill(Unsure);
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
            batch.Add(scratch.ring[mirror], StepClockwise(c, m));
            if (batch.size == MaxChunk) {
                Flush(f, batch, pass, line + start);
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
        Flush(f, batch, pass, line + start);
        if (yMirror == y) break;  // the middle row of an odd N
    }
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
