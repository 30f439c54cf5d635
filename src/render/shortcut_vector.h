#pragma once

// The shortcut's arithmetic pass (PixelPass in shortcut.h) for V::N pixels at
// once, written once over a small set of vector operations V that each
// instruction set's file supplies (shortcut_avx2.cpp, shortcut_avx512.cpp).
//
// Every value that decides anything is computed by the same operations in
// the same order as PixelPass computes it (each lane's + - · / sqrt rounds
// exactly like the scalar operation; no operation is fused, none reordered),
// so every lane's s, d, q, Eq, S~1, S~2 and decision are PixelPass's bits and
// the proofs of shortcut.h hold for them unchanged. The starting points of the
// searches are PixelPass's too. The vector pass then also tries both searches
// at their starting points, which is where they usually end: a lane whose
// grid row and column are certain there (FindGridRow's and FindGridColumn's
// first test) is settled, with the index of its cell; every other lane is
// left to the scalar searches (ShortcutCell) and the exact path, as before.
//
// Included only by the files compiled for an instruction set. Everything
// here is internal to that file and uses nothing but V's intrinsics and
// plain arithmetic on plain data, so that no function compiled for that
// instruction set can be shared with, and run by, the portable code.

#include <cstddef>
#include <cstdint>

#include "render/shortcut.h"

namespace quillon::shortcut {
namespace {

static_assert(sizeof(Row) == 9 * sizeof(double), "rows are gathered as 9 doubles");
constexpr std::int32_t RowDoubles = 9;
static_assert(sizeof(Column) == 3 * sizeof(double), "columns are gathered as 3 doubles");
constexpr std::int32_t ColumnDoubles = 3;

template <typename V>
inline typename V::D RoughAsinOf(typename V::D z) noexcept {
    const auto t = V::Mul(z, z);
    auto p = V::Add(V::Set(-0.0054029013), V::Mul(t, V::Set(0.10831722)));
    p = V::Add(V::Set(0.087432488), V::Mul(t, p));
    p = V::Add(V::Set(0.16546529), V::Mul(t, p));
    p = V::Add(V::Set(1.0000317), V::Mul(t, p));
    return V::Mul(z, p);
}

// RoughAngle of shortcut.h, lane by lane.
template <typename V>
inline typename V::D RoughAngleOf(typename V::D x, typename V::D y) noexcept {
    const auto nearPole = V::Gt(V::Abs(x), V::Set(HalfRoot2));
    const auto a = RoughAsinOf<V>(V::Select(nearPole, y, x));
    const auto middle =
        V::Select(V::Ge(x, V::Set(-HalfRoot2)), V::Sub(V::Set(1.5707963), a), V::Sub(V::Set(3.1415927), a));
    return V::Select(V::Gt(x, V::Set(HalfRoot2)), a, middle);
}

// GuessIndex of shortcut.h, lane by lane (NaN gives lo).
template <typename V>
inline typename V::I GuessIndexOf(typename V::D v, typename V::D lo, typename V::D hi) noexcept {
    const auto low = V::Select(V::Gt(v, lo), v, lo);
    return V::Truncate(V::Select(V::Lt(low, hi), low, hi));
}

// The VectorPass of shortcut_data.h.
template <typename V>
std::uint32_t VectorPassOf(const VectorFrame &f, const PassPixels &in, std::int32_t n, RowPass &out,
                           std::int32_t *cells) noexcept {
    using D = typename V::D;
    using I = typename V::I;
    const D one = V::Set(1.0);
    std::uint32_t settled = 0;
    for (std::int32_t i0 = 0; i0 < n; i0 += V::N) {
        // The row's values; sin δ·sin θ and cos θ·cos δ are the products that
        // the rows hold, taken here again (the same operation on the same
        // values).
        D sd, cd, passLo, passHi, failLo, failHi;
        if (in.ring != nullptr) {
            const I at = V::MulI(V::LoadI(in.ring + i0), V::SetI(RowDoubles));
            sd = V::Gather(&in.rows->sd, at);
            cd = V::Gather(&in.rows->cd, at);
            passLo = V::Gather(&in.rows->passLo, at);
            passHi = V::Gather(&in.rows->passHi, at);
            failLo = V::Gather(&in.rows->failLo, at);
            failHi = V::Gather(&in.rows->failHi, at);
        } else {
            const Row &r = in.rows[i0 / in.lanesPerRow];
            sd = V::Set(r.sd);
            cd = V::Set(r.cd);
            passLo = V::Set(r.passLo);
            passHi = V::Set(r.passHi);
            failLo = V::Set(r.failLo);
            failHi = V::Set(r.failHi);
        }
        const D sdSinTheta = V::Mul(sd, V::Set(f.sinTheta));
        const D cosThetaCd = V::Mul(V::Set(f.cosTheta), cd);
        D u, cu;
        if (in.step != nullptr) {
            const I at = V::MulI(V::LoadI(in.step + i0), V::SetI(ColumnDoubles));
            u = V::Gather(&in.directions->su, at);
            cu = V::Gather(&in.directions->cu, at);
        } else {
            u = V::Load(in.su + i0);
            cu = V::Load(in.cu + i0);
        }
        const D s = V::Add(V::Mul(sdSinTheta, cu), cosThetaCd);
        const D oneLessSS = V::Sub(one, V::Mul(s, s));
        const D d = V::Sqrt(V::Abs(oneLessSS));
        const D inv = V::Div(one, d);
        const D q = V::Mul(V::Mul(u, sd), inv);
        const D eq = V::Mul(V::Abs(q), V::Add(V::Mul(V::Set(6e-15), inv), V::Set(1e-15)));
        const auto usable =
            V::And(V::And(V::Ge(oneLessSS, V::Set(MinSinX * MinSinX)), V::Ge(d, V::Set(MinSinX))),
                   V::Le(V::Add(V::Abs(q), eq), V::Set(MaxAbsQ)));
        const D c = V::Sqrt(V::Abs(V::Sub(one, V::Mul(q, q))));
        const D es = V::Add(V::Set(4e-13), V::Mul(V::Set(1000.0), eq));
        const D along = V::Mul(V::Mul(V::Set(f.sinC1), d), c);
        const D across = V::Mul(V::Set(f.cosC1), s);
        const D s1 = V::Sub(along, across);
        const D s2 = V::Sub(V::Neg(along), across);
        const auto pass1 = V::And(V::Ge(V::Sub(s1, es), passLo), V::Le(V::Add(s1, es), passHi));
        const auto fail1 = V::Or(V::Gt(V::Sub(s1, es), failHi), V::Lt(V::Add(s1, es), failLo));
        const auto pass2 = V::And(V::Ge(V::Sub(s2, es), passLo), V::Le(V::Add(s2, es), passHi));
        const auto fail2 = V::Or(V::Gt(V::Sub(s2, es), failHi), V::Lt(V::Add(s2, es), failLo));
        // PixelPass's decision before the usable test: its guesses follow it.
        const auto firstSure = V::And(pass1, fail2);
        const auto second = V::AndNot(firstSure, V::And(fail1, pass2));
        const auto first = V::And(usable, firstSure);
        const auto sure = V::And(usable, V::Or(firstSure, second));

        // Starting points.
        const D x = RoughAngleOf<V>(s, d);
        const D phi = V::Sub(RoughAngleOf<V>(V::Neg(q), c), V::Set(1.5707963));
        const D v1 = V::Add(V::Set(f.base1), V::Add(V::Mul(phi, V::Set(f.perRadian1)), V::Set(f.offset1)));
        const D v2 = V::Sub(V::Set(f.base2), V::Sub(V::Set(f.offset2), V::Mul(phi, V::Set(f.perRadian2))));
        const I row = GuessIndexOf<V>(V::Add(V::Mul(x, V::Set(f.rowsPerRadian)), V::Set(0.5)), V::Set(0.0),
                                      V::Set(double(f.h)));
        const I column =
            GuessIndexOf<V>(V::Select(second, v2, v1), V::Set(1.0),
                            V::Select(second, V::Set(double(f.columns2)), V::Set(double(f.columns1))));

        V::Store(out.s + i0, s);
        V::Store(out.d + i0, d);
        V::Store(out.q + i0, q);
        V::Store(out.eq + i0, eq);
        V::StoreI(out.row + i0, row);
        V::StoreI(out.column + i0, column);
        const I decision =
            V::SelectI(first, V::SetI(Candidate1), V::SelectI(sure, V::SetI(Candidate2), V::SetI(Unsure)));
        V::StoreI(out.decision + i0, decision);

        // FindGridRow's first test: boundaries row - 1 and row, at rowSin and
        // rowCos indexes row and row + 1.
        const D gBelow = V::Sub(V::Mul(s, V::Gather(f.rowSin, row)), V::Mul(d, V::Gather(f.rowCos, row)));
        const D gAbove =
            V::Sub(V::Mul(s, V::Gather(f.rowSin + 1, row)), V::Mul(d, V::Gather(f.rowCos + 1, row)));
        const auto rowSure = V::And(V::Lt(gBelow, V::Set(-RowMargin)), V::Gt(gAbove, V::Set(RowMargin)));
        // FindGridColumn's first test, in the candidate's table.
        const I k = V::AddI(column, V::SelectI(second, V::SetI(f.start2), V::SetI(0)));
        const auto columnSure = V::And(V::Gt(V::Sub(q, eq), V::Gather(f.hi, V::AddI(k, V::SetI(-1)))),
                                       V::Lt(V::Add(q, eq), V::Gather(f.lo, k)));
        const auto done = V::And(sure, V::And(rowSure, columnSure));

        V::StoreI(cells + i0, V::AddI(V::MulI(row, V::SetI(f.stride)), V::GatherI(f.label, k)));
        settled |= V::Bits(done) << i0;
    }
    return n >= 32 ? settled : settled & ((std::uint32_t{1} << n) - 1);
}

}  // namespace
}  // namespace quillon::shortcut
