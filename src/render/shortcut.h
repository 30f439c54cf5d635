#pragma once

// The proven shortcut shared by the rotated map (render_map.cpp) and the round
// map (render_round.cpp): for one pixel, given its distance δ and direction α,
// cheap arithmetic either settles the grid cell that FindSourcePoint and
// SourceCell would give, with margins that make it certain, or leaves the
// pixel to those exact calls. Nothing here changes an answer.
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

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/sphere.h"
#include "mapdata/world_grid.h"
#include "render/shortcut_data.h"

namespace quillon::shortcut {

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
// What the shortcut needs of one render, whatever the shape of the map.
struct ShortcutFrame {
    const WorldGrid *grid = nullptr;
    double a = 0, b = 0;  // top point
    std::int32_t w = 0, h = 0;
    bool fast = false;
    double sinTheta = 0, cosTheta = 0;  // θ = a + HalfPi, as FindSourcePoint
    double sinC1 = 0, cosC1 = 0;        // c1 = HalfPi - a, as AngularDistance
    // Grid row boundaries T_k = (k + 1/2)·2·HalfPi / H, k = 0 … H-1, at index
    // k + 1, between two sentinels (see FindGridRow).
    std::vector<double> rowSin, rowCos;
    const ColorRef *cells = nullptr;  // map cell (0, 0)
    std::size_t stride = 0;           // cells from one grid row to the next
    double rowsPerRadian = 0;         // H / (2·HalfPi)
    LonTable lon1, lon2;
    // The vector pass for this machine (and the level the tests chose), null
    // for the portable path, and what it reads: lon1's and lon2's tables
    // joined (lon1's followed by one spare entry, so that lo, hi and label
    // share the offset of lon2), and the values and pointers in vector.
    VectorPass vectorPass = nullptr;
    std::vector<double> joinedLo, joinedHi;
    std::vector<std::int32_t> joinedLabel;
    VectorFrame vector;

    // Moved, never copied: vector points into the tables.
    ShortcutFrame() = default;
    ShortcutFrame(ShortcutFrame &&) = default;
    ShortcutFrame &operator=(ShortcutFrame &&) = default;
    ShortcutFrame(const ShortcutFrame &) = delete;
    ShortcutFrame &operator=(const ShortcutFrame &) = delete;
};

// Sets up f for the top point (a, b) on grid: the values of the top point,
// and, when the fast path can be used at all (a non-empty grid, a finite a,
// |b| <= MaxAbsTopLon and finite directions, finiteDirections), the grid row
// boundaries and the longitude tables. The same calls as FindSourcePoint
// makes, hence the same bits.
void SetUpShortcut(ShortcutFrame &f, const WorldGrid &grid, double a, double b, bool finiteDirections);

// The row of distance delta (exactly as the reference computes it) for f,
// whose top point is set.
Row MakeRow(const ShortcutFrame &f, double delta);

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
// Position j means: the row is j (j = H is row H, the south pole's own margin
// row, as in GridCell). The search moves j until both neighbouring boundaries are
// certain, and says whether they are.
// ---------------------------------------------------------------------------

inline bool FindGridRow(const ShortcutFrame &f, double s, double d, int &j) noexcept {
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

// ---------------------------------------------------------------------------
// Starting points of the searches. They only save steps; a wrong guess costs
// time, never a wrong pixel.
// ---------------------------------------------------------------------------

// arcsin(z) for |z| <= 0.7072 within 3e-6 (a least-squares fit).
inline double RoughAsin(double z) noexcept {
    const double t = z * z;
    return z * (1.0000317 + t * (0.16546529 + t * (0.087432488 + t * (-0.0054029013 + t * 0.10831722))));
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

// The arithmetic of the fast path for pixel i of a pass: distance r,
// direction (su, cu). It has no branches that depend on the data, so that the
// long chains of square roots and divisions of neighbouring pixels overlap.
// columns1 and columns2 are the sizes of f.lon1 and f.lon2 less one.
inline void PixelPass(const ShortcutFrame &f, const Row &r, double su, double cu, int columns1, int columns2,
                      RowPass &out, std::int32_t i) noexcept {
    // The reference's s: the same operations on the same values.
    const double s = (r.sdSinTheta * cu) + r.cosThetaCd;
    const double d = std::sqrt(std::fabs(1 - s * s));
    const double inv = 1 / d;
    const double q = (su * r.sd) * inv;
    // |q - q~|: F2 gives |p/sX - p/d| <= |q~|·5.0001e-15/d for d >= 1e-6;
    // the roundings of q, 1/d and p·(1/d) add 3.4e-16·|q~|.
    const double eq = std::fabs(q) * (6e-15 * inv + 1e-15);
    // (d is taken of |1 - s·s| to keep the square root defined; a negative
    // 1 - s·s, from |s| > 1, is refused here.)
    const bool usable = (1 - s * s >= MinSinX * MinSinX) & (d >= MinSinX) & (std::fabs(q) + eq <= MaxAbsQ);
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
    const bool fail2 = (s2 - es > r.failHi) | (s2 + es < r.failLo);
    // The first candidate is settled only where the second certainly fails:
    // where both pass, ShownSourcePoint looks for the true point.
    const int decision = (pass1 & fail2) ? Candidate1 : ((fail1 & pass2) ? Candidate2 : Unsure);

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

// Where pixel i of a row pass is settled by the shortcut: the index (from
// map cell (0, 0)) of its cell when the searches for the grid row and column
// both end certain; NoCell leaves the pixel to the exact path.
constexpr std::size_t NoCell = SIZE_MAX;

inline std::size_t ShortcutCell(const ShortcutFrame &f, const RowPass &pass, std::int32_t i) noexcept {
    const std::uint8_t decision = pass.decision[i];
    if (decision == Unsure) return NoCell;
    const LonTable &table = decision == Candidate1 ? f.lon1 : f.lon2;
    int row = pass.row[i];
    int column = pass.column[i];
    if (!FindGridRow(f, pass.s[i], pass.d[i], row) || !FindGridColumn(table, pass.q[i], pass.eq[i], column)) {
        return NoCell;
    }
    return static_cast<std::size_t>(row) * f.stride + static_cast<std::size_t>(table.label[column]);
}

}  // namespace quillon::shortcut
