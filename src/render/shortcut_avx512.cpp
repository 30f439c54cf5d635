// The shortcut's vector pass for AVX-512 (F, DQ and VL): eight pixels at a
// time. This file alone is compiled for AVX-512; it runs only where the
// processor has it (shortcut.cpp asks at run time).

#include <immintrin.h>

#include "render/shortcut_vector.h"

namespace quillon::shortcut {
namespace {

struct Avx512 {
    static constexpr std::int32_t N = 8;
    using D = __m512d;
    using M = __mmask8;
    using I = __m256i;
    // Every lane. (Sqrt and Truncate use the masked forms with a zero
    // source, all lanes taken: GCC 12 warns of the plain ones' undefined
    // source.)
    static constexpr M All = 0xFF;

    static D Set(double v) noexcept { return _mm512_set1_pd(v); }
    static D Load(const double *p) noexcept { return _mm512_loadu_pd(p); }
    static void Store(double *p, D v) noexcept { _mm512_storeu_pd(p, v); }
    static D Add(D a, D b) noexcept { return _mm512_add_pd(a, b); }
    static D Sub(D a, D b) noexcept { return _mm512_sub_pd(a, b); }
    static D Mul(D a, D b) noexcept { return _mm512_mul_pd(a, b); }
    static D Div(D a, D b) noexcept { return _mm512_div_pd(a, b); }
    static D Sqrt(D a) noexcept { return _mm512_maskz_sqrt_pd(All, a); }
    static D Abs(D a) noexcept { return _mm512_abs_pd(a); }
    static D Neg(D a) noexcept {
        return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), _mm512_set1_epi64(INT64_MIN)));
    }
    static M Gt(D a, D b) noexcept { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static M Ge(D a, D b) noexcept { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static M Lt(D a, D b) noexcept { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static M Le(D a, D b) noexcept { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static M And(M a, M b) noexcept { return static_cast<M>(a & b); }
    static M Or(M a, M b) noexcept { return static_cast<M>(a | b); }
    static M AndNot(M a, M b) noexcept { return static_cast<M>(~a & b); }  // b and not a
    static D Select(M m, D a, D b) noexcept { return _mm512_mask_blend_pd(m, b, a); }
    static std::uint32_t Bits(M m) noexcept { return m; }
    // Gathers by eight plain loads: the same values as the gather
    // instruction, which is several times slower on some processors.
    static D Gather(const double *base, I at) noexcept {
        alignas(32) std::int32_t i[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(i), at);
        const __m128d a0 = _mm_loadh_pd(_mm_load_sd(base + i[0]), base + i[1]);
        const __m128d a1 = _mm_loadh_pd(_mm_load_sd(base + i[2]), base + i[3]);
        const __m128d a2 = _mm_loadh_pd(_mm_load_sd(base + i[4]), base + i[5]);
        const __m128d a3 = _mm_loadh_pd(_mm_load_sd(base + i[6]), base + i[7]);
        const __m256d lo = _mm256_insertf128_pd(_mm256_castpd128_pd256(a0), a1, 1);
        const __m256d hi = _mm256_insertf128_pd(_mm256_castpd128_pd256(a2), a3, 1);
        // (The masked form: GCC 12 warns of the plain one's undefined source.)
        const __m512d wide = _mm512_castpd256_pd512(lo);
        return _mm512_mask_insertf64x4(wide, All, wide, hi, 1);
    }

    static I SetI(std::int32_t v) noexcept { return _mm256_set1_epi32(v); }
    static I LoadI(const std::int32_t *p) noexcept {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    }
    static void StoreI(std::int32_t *p, I v) noexcept {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
    }
    static I AddI(I a, I b) noexcept { return _mm256_add_epi32(a, b); }
    static I MulI(I a, I b) noexcept { return _mm256_mullo_epi32(a, b); }
    static M EqI(I a, I b) noexcept { return _mm256_cmpeq_epi32_mask(a, b); }
    static I SelectI(M m, I a, I b) noexcept { return _mm256_mask_blend_epi32(m, b, a); }
    static I Truncate(D v) noexcept { return _mm512_maskz_cvttpd_epi32(All, v); }
    static I GatherI(const std::int32_t *base, I at) noexcept {
        alignas(32) std::int32_t i[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(i), at);
        return _mm256_setr_epi32(base[i[0]], base[i[1]], base[i[2]], base[i[3]], base[i[4]], base[i[5]],
                                 base[i[6]], base[i[7]]);
    }
};

}  // namespace

std::uint32_t VectorPassAvx512(const VectorFrame &f, const PassPixels &in, std::int32_t n, RowPass &out,
                               std::int32_t *cells) noexcept {
    return VectorPassOf<Avx512>(f, in, n, out, cells);
}

}  // namespace quillon::shortcut
