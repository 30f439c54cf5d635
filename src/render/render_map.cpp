// The fast rotated-map renderer.
//
// RenderMap must give exactly the pixels of RenderMapReference (the plain
// per-pixel loop), so nothing here changes an answer: every pixel is either
// decided by a cheap computation that a proven margin makes certain, or
// computed by the very calls of the reference (FindSourcePoint, SourceCell).
//
// Notation (as in sphere.h), for one pixel:
//   s     ((sin δ · sin θ) · cos u) + (cos θ · cos δ), the argument of ArcCos in
//         FindSourcePoint; computed here with the same operations on the same
//         sines and cosines (taken once per row and column: the same libm
//         function on the same argument), so it has the reference's bits.
//   d     sqrt(1 - s·s), the denominator inside ArcCos(s).
//   X     ArcCos(s), the source point's angle from the north pole; sX = sin X.
//   p     sin u · sin δ (the reference's bits); q = p / sX; φ = ArcSin(q);
//         the candidates are λ1 = φ + b and λ2 = (b ± Pi) - φ.
//   q~    p · (1/d), our cheap stand-in for q; Eq a bound on |q - q~|.
//   c~    sqrt(1 - q~·q~), stand-in for cos φ.
//   S1,S2 the ArcCos arguments inside the two candidate tests
//         (AngularDistance(a, dLat, b, λ1 or λ2)); S~1, S~2 our stand-ins,
//         Es a bound on their error.
//   ulp   unit in the last place; libm's sin, cos and atan are within 1 ulp,
//         + - · / sqrt round to nearest.
//
// Facts the margins rest on:
//
// F1. ArcCos(s) = atan2(d, s) + e with 3.05e-15 <= e <= 4.05e-15 whenever
//     0 < d and |s| < 1: ArcCos is HalfPi - atan(s / d), π/2 - atan(s/d) is
//     atan2(d, s), HalfPi exceeds π/2 by 3.55e-15, and the roundings of s/d,
//     of atan and of the subtraction add at most 0.5e-15 either way.
// F2. |sX - d| <= 5e-15: d² + s² = 1 within 3.3e-16, so sin(atan2(d, s)) is d
//     within 3.3e-16·d; F1 moves the angle by at most 4.05e-15; sin rounds.
// F3. For a double S, |ArcCos(S) - acos(S)| <= 1e-14 + 1e-15 / sin(acos S),
//     and <= 3e-8 always (S clamped to [-1, 1]; ArcCos is 0 or Pi beyond).
//     The cause is the rounding of 1 - S·S (2.3e-16) seen through the square
//     root near S = ±1.
// F4. ArcSin(q) = asin(q) + e with |e| <= 1.2e-16 / cos(asin q) + 5e-16 for
//     |q| < 1 (the same effect through 1 - q·q).
//
// Each decision below says which fact and which margin make it exact. The
// margins are 10³ to 10⁵ times the error bounds and still far below a pixel
// or a grid cell, so fewer than one pixel in a thousand takes the exact path.
//
// Speed: per pixel the fast path costs two square roots, one division, two
// short polynomials (starting points of the searches) and a few comparisons,
// against four arc tangents and about ten sines and cosines in the reference. Columns are shared among threads in
// chunks; a column's pixels depend on nothing outside the column, so the
// result is the same whatever thread draws it.

#include "render/render_map.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "render/render_shortcut.h"
#include "render/render_threads.h"

namespace quillon {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// Added to or taken from every threshold made with libm's sin or cos
// (SurelyAbove, SurelyBelow), so that the threshold's own last-bit error
// (<= 1.2e-16) never decides a comparison: 2^-50 = 8.9e-16.
constexpr double ThresholdSlack = 0x1p-50;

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

// Everything that depends on one column only.
struct Column {
    double alpha;  // direction, exactly as the reference computes it
    double su;     // sin u, u = -alpha
    double cu;     // cos u
};

// Everything that depends on one row only.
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
    std::vector<Column> columns;
    std::vector<Row> rows;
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

Frame MakeFrame(const WorldGrid &grid, const RotatedView &view, std::int32_t sw,
                std::int32_t sh) {
    const double a = view.topLat;
    const double b = view.topLon;
    Frame f;
    f.grid = &grid;
    f.a = a;
    f.b = b;
    f.w = grid.lMapWidth;
    f.h = grid.lMapHeight;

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
    f.rows.resize(sh);
    for (std::int32_t y = 0; y < sh; ++y) {
        Row &r = f.rows[y];
        r.delta = view.Distance(y, sh);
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

// The reference's own computation of one pixel.
inline std::uint32_t ExactPixel(const Frame &f, double alpha, double delta,
                                std::uint32_t above) noexcept {
    const GeoPoint p = FindSourcePoint(f.a, f.b, delta, alpha);
    std::uint32_t cell = 0;
    return SourceCell(*f.grid, p, cell) ? PixelOf(cell) : above;
}

// Most columns a chunk may hold.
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

// The arithmetic of the fast path for one row of a chunk. It has no branches
// that depend on the data, so the pixels' long chains of square roots and
// divisions overlap.
inline void ArithmeticPass(const Frame &f, const Row &r, const double *su, const double *cu,
                           std::int32_t n, RowPass &out) noexcept {
    const double sdSinTheta = r.sd * f.sinTheta;
    const double cosThetaCd = f.cosTheta * r.cd;
    // A usable q lies strictly inside the tables: intervals 1 … n-1.
    const int columns1 = static_cast<int>(f.lon1.lo.size()) - 1;
    const int columns2 = static_cast<int>(f.lon2.lo.size()) - 1;
    for (std::int32_t i = 0; i < n; ++i) {
        // The reference's s: the same operations on the same values.
        const double s = (sdSinTheta * cu[i]) + cosThetaCd;
        const double d = std::sqrt(std::fabs(1 - s * s));
        const double inv = 1 / d;
        const double q = (su[i] * r.sd) * inv;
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

// Where pixel i of a row pass is settled by the shortcut: the index (from
// map cell (0, 0)) of its cell when the searches for the grid row and column
// both end certain; NoCell leaves the pixel to the exact path.
constexpr std::size_t NoCell = SIZE_MAX;

inline std::size_t ShortcutCell(const Frame &f, const RowPass &pass, std::int32_t i) noexcept {
    const std::uint8_t decision = pass.decision[i];
    if (decision == Unsure) return NoCell;
    const LonTable &table = decision == Candidate1 ? f.lon1 : f.lon2;
    int row = pass.row[i];
    int column = pass.column[i];
    if (!FindGridRow(f, pass.s[i], pass.d[i], row) ||
        !FindGridColumn(table, pass.q[i], pass.eq[i], column)) {
        return NoCell;
    }
    const std::size_t iy = row == f.h ? 0 : row;
    return iy * f.stride + static_cast<std::size_t>(table.label[column]);
}

// Columns x0 … x1-1 (at most MaxChunk), rows y0 … y1-1, drawn row by row
// across the chunk: neighbouring columns show neighbouring places, so the
// grid cells they read and the pixels they write share cache lines and pages.
// Map row y goes to row y - y0 of target. Each column's pixels still depend
// only on that column (and the NoLongitude rule on the pixel above in it:
// above[x] holds the pixel of row y0 - 1, PixelOf(0) for row 0, and is left
// holding that of row y1 - 1).
void RenderChunk(const Frame &f, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                 std::int32_t y1, const PixelTarget &target, std::uint32_t *aboveRow) noexcept {
    const std::int32_t n = x1 - x0;
    std::array<double, MaxChunk> su{}, cu{};
    std::array<std::uint32_t, MaxChunk> above;
    for (std::int32_t i = 0; i < n; ++i) {
        su[i] = f.columns[x0 + i].su;
        cu[i] = f.columns[x0 + i].cu;
        above[i] = aboveRow[x0 + i];
    }
    RowPass pass;
    pass.decision.fill(Unsure);
    for (std::int32_t y = y0; y < y1; ++y) {
        const Row &r = f.rows[y];
        if (f.fast) ArithmeticPass(f, r, su.data(), cu.data(), n, pass);
        // All the row's cells are found first and read after, so that the
        // reads (scattered over a grid far larger than the caches) overlap.
        std::array<std::size_t, MaxChunk> cell;
        for (std::int32_t i = 0; i < n; ++i) cell[i] = ShortcutCell(f, pass, i);
        std::uint32_t *line = &target.At(x0, y - y0);
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint32_t pixel =
                cell[i] != NoCell ? PixelOf(f.cells[cell[i]])
                                  : ExactPixel(f, f.columns[x0 + i].alpha, r.delta, above[i]);
            line[i] = pixel;
            above[i] = pixel;
        }
    }
    for (std::int32_t i = 0; i < n; ++i) aboveRow[x0 + i] = above[i];
}

// Renders below this many pixels stay on the calling thread.
constexpr std::int64_t MinThreadedPixels = 32768;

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
    const auto render = [&](std::int32_t c) {
        RenderChunk(frame, c * chunk, std::min(sw, (c + 1) * chunk), y0, y1, target, aboveRow);
    };
    const auto lastColumn = [&](std::int32_t c) { return std::min(sw, (c + 1) * chunk) - 1; };

    if (threads <= 0) {
        threads = 1;
        if (std::int64_t{sw} * (y1 - y0) >= MinThreadedPixels) {
            threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
        }
    }
    threads = std::min(threads, chunks);
    if (threads == 1) {
        for (std::int32_t c = 0; c < chunks; ++c) {
            render(c);
            if (progress) progress(lastColumn(c));
        }
        return;
    }

    std::atomic<std::int32_t> next{0};
    const auto done = std::make_unique<std::atomic<bool>[]>(chunks);
    std::mutex mutex;
    std::condition_variable finished;

    // The calling thread renders too, and it alone reports progress: after
    // each of its chunks, and while it waits for the last ones, whenever the
    // completed prefix of chunks grows.
    std::int32_t prefix = 0;  // chunks 0 … prefix-1 are done
    const auto report = [&] {
        const std::int32_t before = prefix;
        while (prefix < chunks && done[prefix].load(std::memory_order_acquire)) ++prefix;
        if (prefix > before && progress) progress(lastColumn(prefix - 1));
    };
    // Declared last, so destroyed first: if the progress callback throws, the
    // workers are stopped (after their current chunk) and joined before the
    // state they use goes away.
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back([&](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
                if (c >= chunks) break;
                render(c);
                done[c].store(true, std::memory_order_release);
                { const std::lock_guard<std::mutex> lock(mutex); }  // no lost wake-up
                finished.notify_one();
            }
        });
    }
    for (;;) {
        const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
        if (c >= chunks) break;
        render(c);
        done[c].store(true, std::memory_order_release);
        report();
    }
    while (prefix < chunks) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return done[prefix].load(std::memory_order_acquire); });
        }
        report();
    }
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

BandRenderer::BandRenderer(const WorldGrid &grid, RotatedView view, std::int32_t sw,
                           std::int32_t sh)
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

double SurelyBelow(double v) noexcept { return v - ThresholdSlack; }
double SurelyAbove(double v) noexcept { return v + ThresholdSlack; }

std::optional<std::uint32_t> ShortcutPixelOf(const WorldGrid &grid, RotatedView view,
                                             std::int32_t sw, std::int32_t sh, std::int32_t x,
                                             std::int32_t y) {
    view.topLat = RaiseTopLatitude(view.topLat);
    if (x < 0 || x >= sw || y < 0 || y >= sh) return std::nullopt;
    const Frame f = MakeFrame(grid, view, sw, sh);
    if (!f.fast) return std::nullopt;
    const Column &c = f.columns[x];
    RowPass pass;
    ArithmeticPass(f, f.rows[y], &c.su, &c.cu, 1, pass);
    const std::size_t cell = ShortcutCell(f, pass, 0);
    if (cell == NoCell) return std::nullopt;
    return PixelOf(f.cells[cell]);
}

void RenderMap(const WorldGrid &grid, RotatedView view, PixelTarget target,
               const RenderProgress &progress) {
    RenderMapThreads(grid, view, target, progress, 0);
}

}  // namespace quillon
