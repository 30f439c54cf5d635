#include "render/shortcut.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "render/render_shortcut.h"

namespace quillon::shortcut {

#if defined(QUILLON_X86_VECTOR)
// shortcut_avx2.cpp and shortcut_avx512.cpp.
std::uint32_t VectorPassAvx2(const VectorFrame &f, const PassPixels &in, std::int32_t n, RowPass &out,
                             std::int32_t *cells) noexcept;
std::uint32_t VectorPassAvx512(const VectorFrame &f, const PassPixels &in, std::int32_t n, RowPass &out,
                               std::int32_t *cells) noexcept;
#endif

namespace {

// The pass of the level in use, null for the portable code.
VectorPass ActivePass() noexcept {
#if defined(QUILLON_X86_VECTOR)
    switch (ActiveVectorLevel()) {
    case VectorLevel::Avx512: return VectorPassAvx512;
    case VectorLevel::Avx2: return VectorPassAvx2;
    case VectorLevel::Portable: break;
    }
#endif
    return nullptr;
}

// The vector pass and what it reads, for a frame whose tables are made. The
// vector passes index the grid's cells with 32-bit integers: a grid too large
// for that takes the portable path.
void SetUpVector(ShortcutFrame &f) {
    const std::size_t cellsFromOrigin = static_cast<std::size_t>(f.h) * f.stride;
    if (cellsFromOrigin >= std::size_t{1} << 31) return;
    f.vectorPass = ActivePass();
    if (f.vectorPass == nullptr) return;
    f.joinedLo = f.lon1.lo;
    f.joinedHi = f.lon1.hi;
    f.joinedLo.push_back(0);  // the spare entry: lo and hi as long as label
    f.joinedHi.push_back(0);
    f.joinedLo.insert(f.joinedLo.end(), f.lon2.lo.begin(), f.lon2.lo.end());
    f.joinedHi.insert(f.joinedHi.end(), f.lon2.hi.begin(), f.lon2.hi.end());
    f.joinedLabel = f.lon1.label;
    f.joinedLabel.insert(f.joinedLabel.end(), f.lon2.label.begin(), f.lon2.label.end());
    VectorFrame &v = f.vector;
    v.sinTheta = f.sinTheta;
    v.cosTheta = f.cosTheta;
    v.sinC1 = f.sinC1;
    v.cosC1 = f.cosC1;
    v.rowsPerRadian = f.rowsPerRadian;
    v.base1 = f.lon1.base;
    v.perRadian1 = f.lon1.perRadian;
    v.offset1 = f.lon1.offset;
    v.base2 = f.lon2.base;
    v.perRadian2 = f.lon2.perRadian;
    v.offset2 = f.lon2.offset;
    v.h = f.h;
    v.columns1 = static_cast<std::int32_t>(f.lon1.lo.size()) - 1;
    v.columns2 = static_cast<std::int32_t>(f.lon2.lo.size()) - 1;
    v.start2 = static_cast<std::int32_t>(f.lon1.label.size());
    v.stride = static_cast<std::int32_t>(f.stride);
    v.rowSin = f.rowSin.data();
    v.rowCos = f.rowCos.data();
    v.lo = f.joinedLo.data();
    v.hi = f.joinedHi.data();
    v.label = f.joinedLabel.data();
    v.cells = f.cells;
}

constexpr double Inf = std::numeric_limits<double>::infinity();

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
    if (lIn <= 0)
        r.passHi = Inf;  // ArcCos >= 0 > L + m: this side always holds
    else
        r.passHi = usable(lIn) ? SurelyBelow(std::cos(lIn)) : -Inf;

    const double uIn = u - TestMargin;
    if (uIn >= 3.1416)
        r.passLo = -Inf;  // ArcCos < 3.14159266: always holds
    else
        r.passLo = usable(uIn) ? SurelyAbove(std::cos(uIn)) : Inf;

    const double lOut = l - TestMargin;
    r.failHi = usable(lOut) ? SurelyAbove(std::cos(lOut)) : Inf;
    const double uOut = u + TestMargin;
    r.failLo = usable(uOut) ? SurelyBelow(std::cos(uOut)) : -Inf;
}

double ClampedSin(double x) {
    if (x >= HalfPi) return 2;
    if (x <= -HalfPi) return -2;
    return std::sin(x);
}

// boundary(j) is φ at the boundary numbered j, labelAbove(j) the grid column
// just above it in φ; j runs from jFirst by step (+1 or -1).
template <typename Boundary, typename Label>
LonTable MakeLonTable(std::int64_t jFirst, std::int64_t count, int step, Boundary boundary, Label labelAbove,
                      std::int32_t labelBelowFirst) {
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

void MakeLonTables(ShortcutFrame &f) {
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
            high, high - low + 1, -1, [&](std::int64_t j) { return b - ((double(j) + 0.5) * TwoPi) / w; },
            [&](std::int64_t j) { return Mod(j, w); }, Mod(high + 1, w));
        f.lon2.perRadian = perRadian;
        f.lon2.offset = b * perRadian - 0.5;
        f.lon2.base = double(high) + 1;
    }
}

}  // namespace

void SetUpShortcut(ShortcutFrame &f, const WorldGrid &grid, double a, double b, bool finiteDirections) {
    f.grid = &grid;
    f.a = a;
    f.b = b;
    f.w = grid.lMapWidth;
    f.h = grid.lMapHeight;
    const double theta = a + HalfPi;
    f.sinTheta = std::sin(theta);
    f.cosTheta = std::cos(theta);
    const double c1 = HalfPi - a;
    f.sinC1 = std::sin(c1);
    f.cosC1 = std::cos(c1);

    f.fast = f.w >= 1 && f.h >= 1 && std::isfinite(a) && std::fabs(b) <= MaxAbsTopLon && finiteDirections;
    if (!f.fast) return;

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
    SetUpVector(f);
}

Row MakeRow(const ShortcutFrame &f, double delta) {
    Row r{};
    r.delta = delta;
    r.sd = std::sin(delta);
    r.cd = std::cos(delta);
    // The reference's first product and second term of s, the same
    // operations on the same values.
    r.sdSinTheta = r.sd * f.sinTheta;
    r.cosThetaCd = f.cosTheta * r.cd;
    SetTestThresholds(r);
    return r;
}

}  // namespace quillon::shortcut

namespace quillon {

double SurelyBelow(double v) noexcept { return v - shortcut::ThresholdSlack; }
double SurelyAbove(double v) noexcept { return v + shortcut::ThresholdSlack; }

}  // namespace quillon
