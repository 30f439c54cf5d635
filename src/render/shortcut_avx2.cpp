// The shortcut's vector pass for AVX2: four pixels at a time. This file
// alone is compiled for AVX2; it runs only where the processor has it
// (shortcut.cpp asks at run time).

#include <immintrin.h>

#include "render/shortcut_vector.h"

namespace quillon::shortcut {
namespace {

struct Avx2 {
    static constexpr std::int32_t N = 4;
    using D = __m256d;
    using M = __m256d;  // all ones or all zeros in each lane
    using I = __m128i;

    static D Set(double v) noexcept { return _mm256_set1_pd(v); }
    static D Load(const double *p) noexcept { return _mm256_loadu_pd(p); }
    static void Store(double *p, D v) noexcept { _mm256_storeu_pd(p, v); }
    static D Add(D a, D b) noexcept { return _mm256_add_pd(a, b); }
    static D Sub(D a, D b) noexcept { return _mm256_sub_pd(a, b); }
    static D Mul(D a, D b) noexcept { return _mm256_mul_pd(a, b); }
    static D Div(D a, D b) noexcept { return _mm256_div_pd(a, b); }
    static D Sqrt(D a) noexcept { return _mm256_sqrt_pd(a); }
    static D Abs(D a) noexcept { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static D Neg(D a) noexcept { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    static M Gt(D a, D b) noexcept { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static M Ge(D a, D b) noexcept { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static M Lt(D a, D b) noexcept { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static M Le(D a, D b) noexcept { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static M And(M a, M b) noexcept { return _mm256_and_pd(a, b); }
    static M Or(M a, M b) noexcept { return _mm256_or_pd(a, b); }
    static M AndNot(M a, M b) noexcept { return _mm256_andnot_pd(a, b); }  // b and not a
    static D Select(M m, D a, D b) noexcept { return _mm256_blendv_pd(b, a, m); }
    static std::uint32_t Bits(M m) noexcept { return static_cast<std::uint32_t>(_mm256_movemask_pd(m)); }
    // Gathers by four plain loads: the same values as the gather
    // instruction, which is several times slower on some processors.
    static D Gather(const double *base, I at) noexcept {
        alignas(16) std::int32_t i[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(i), at);
        const __m128d a0 = _mm_loadh_pd(_mm_load_sd(base + i[0]), base + i[1]);
        const __m128d a1 = _mm_loadh_pd(_mm_load_sd(base + i[2]), base + i[3]);
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(a0), a1, 1);
    }

    // A lane mask as four 32-bit lanes.
    static I Narrow(M m) noexcept {
        const __m256i wide = _mm256_castpd_si256(m);
        return _mm256_castsi256_si128(
            _mm256_permutevar8x32_epi32(wide, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    }
    static I SetI(std::int32_t v) noexcept { return _mm_set1_epi32(v); }
    static I LoadI(const std::int32_t *p) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    }
    static void StoreI(std::int32_t *p, I v) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    static I AddI(I a, I b) noexcept { return _mm_add_epi32(a, b); }
    static I MulI(I a, I b) noexcept { return _mm_mullo_epi32(a, b); }
    static M EqI(I a, I b) noexcept {
        return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(a, b)));
    }
    static I SelectI(M m, I a, I b) noexcept { return _mm_blendv_epi8(b, a, Narrow(m)); }
    static I Truncate(D v) noexcept { return _mm256_cvttpd_epi32(v); }
    static I GatherI(const std::int32_t *base, I at) noexcept {
        alignas(16) std::int32_t i[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(i), at);
        return _mm_setr_epi32(base[i[0]], base[i[1]], base[i[2]], base[i[3]]);
    }
};

}  // namespace

std::uint32_t VectorPassAvx2(const VectorFrame &f, const PassPixels &in, std::int32_t n, RowPass &out,
                             std::int32_t *cells) noexcept {
    return VectorPassOf<Avx2>(f, in, n, out, cells);
}

}  // namespace quillon::shortcut
