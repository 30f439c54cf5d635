// The overlay's lines eight pixels at a time with AVX2 (see line_lanes.h).
// This file alone is compiled for AVX2; the painter calls it only where the
// processor has it.

#include <immintrin.h>

#include "paint/line_lanes.h"

namespace quillon::lines {
namespace {

struct Avx2 {
    static constexpr int N = 8;
    using F = __m256;
    using I = __m256i;

    static F Set(float v) noexcept { return _mm256_set1_ps(v); }
    static I SetI(int v) noexcept { return _mm256_set1_epi32(v); }
    static F Add(F a, F b) noexcept { return _mm256_add_ps(a, b); }
    static F Sub(F a, F b) noexcept { return _mm256_sub_ps(a, b); }
    static F Mul(F a, F b) noexcept { return _mm256_mul_ps(a, b); }
    static F Min(F a, F b) noexcept { return _mm256_min_ps(a, b); }
    static F Max(F a, F b) noexcept { return _mm256_max_ps(a, b); }
    static F Sqrt(F a) noexcept { return _mm256_sqrt_ps(a); }
    static I Truncate(F a) noexcept { return _mm256_cvttps_epi32(a); }
    // float(x) + 0.5, exactly, for the eight pixels from x on.
    static F Centres(int x) noexcept {
        return _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x),
                                                                 _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
                             _mm256_set1_ps(0.5f));
    }
    static I KeyOf(I l, I rankKey) noexcept {
        return _mm256_and_si256(_mm256_cmpgt_epi32(l, _mm256_setzero_si256()), _mm256_or_si256(l, rankKey));
    }
    // Halo bytes and keys (within int16), each pixel keeping the larger.
    static void Keep(std::uint8_t *halo, std::uint16_t *key, I h, I k) noexcept {
        const __m128i h16 = _mm_packs_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
        const __m128i h8 = _mm_packus_epi16(h16, _mm_setzero_si128());
        const __m128i oldHalo = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(halo));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(halo), _mm_max_epu8(oldHalo, h8));
        const __m128i k16 = _mm_packs_epi32(_mm256_castsi256_si128(k), _mm256_extracti128_si256(k, 1));
        const __m128i oldKey = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(key), _mm_max_epi16(oldKey, k16));
    }
};

}  // namespace

void DrawPieceAvx2(const LineRows &rows, const Piece &piece) noexcept { DrawPieceOf<Avx2>(rows, piece); }

void DrawClusterAvx2(const LineRows &rows, const Cluster &cluster) noexcept {
    DrawClusterOf<Avx2>(rows, cluster);
}

}  // namespace quillon::lines
