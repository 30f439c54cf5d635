// ForwardPoints for AVX2: four points at a time. This file alone is
// compiled for AVX2; it runs only where the processor has it (see
// forward_points.cpp). Each lane takes Forward's and QuickAtan2's steps in
// their order, without fused multiply-adds, so that every lane gives the
// bits of the one-point code.

#include <immintrin.h>

#include "overlay/forward_points.h"

namespace quillon {

namespace {

// QuickAtan2 in four lanes, where no lane has a zero or NaN (which
// QuickAtan2 hands to the library): false, and nothing worked out, when
// one has.
[[gnu::always_inline]] inline bool QuickAtan2Lanes(__m256d y, __m256d x, __m256d &result) {
    const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
    const __m256d ax = _mm256_andnot_pd(sign, x), ay = _mm256_andnot_pd(sign, y);
    // Without NaN, these pick as std::max and std::min (equal magnitudes
    // have equal bits).
    const __m256d big = _mm256_max_pd(ax, ay), small = _mm256_min_pd(ax, ay);
    const __m256d usable =
        _mm256_and_pd(_mm256_cmp_pd(big, zero, _CMP_GT_OQ), _mm256_cmp_pd(x, y, _CMP_ORD_Q));
    if (_mm256_movemask_pd(usable) != 0xF) return false;
    __m256d r = AtanOfRatio(_mm256_div_pd(small, big));
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(ExactHalfPi), r), _mm256_cmp_pd(ay, ax, _CMP_GT_OQ));
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(ExactPi), r), _mm256_cmp_pd(x, zero, _CMP_LT_OQ));
    // -r where y's sign bit is set.
    result = _mm256_xor_pd(r, _mm256_and_pd(y, sign));
    return true;
}

}  // namespace

std::size_t ForwardPointsAvx2(const ForwardFrame &f, const GlobeVector *points, const std::uint32_t *index,
                              std::size_t count, PixelPosition *out) noexcept {
    const auto k = [](double c) { return _mm256_set1_pd(c); };
    std::size_t i = 0;
    for (; count - i >= 4; i += 4) {
        const GlobeVector &p0 = points[index[i]], &p1 = points[index[i + 1]];
        const GlobeVector &p2 = points[index[i + 2]], &p3 = points[index[i + 3]];
        const __m256d x = _mm256_setr_pd(p0.x, p1.x, p2.x, p3.x);
        const __m256d y = _mm256_setr_pd(p0.y, p1.y, p2.y, p3.y);
        const __m256d z = _mm256_setr_pd(p0.z, p1.z, p2.z, p3.z);
        const auto dot = [&](const GlobeVector &d) {
            return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, k(d.x)), _mm256_mul_pd(y, k(d.y))),
                                 _mm256_mul_pd(z, k(d.z)));
        };
        const __m256d east = dot(f.east), north = dot(f.north), along = dot(f.along);
        const __m256d rho =
            _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(east, east), _mm256_mul_pd(north, north)));
        __m256d delta, alpha;
        if (!QuickAtan2Lanes(rho, along, delta)) break;
        if (!QuickAtan2Lanes(_mm256_xor_pd(east, k(-0.0)), north, alpha)) break;
        const __m256d px = _mm256_mul_pd(
            _mm256_add_pd(_mm256_div_pd(_mm256_sub_pd(alpha, k(f.offset)), k(TwoPi)), k(0.5)), k(f.width));
        const __m256d py = _mm256_div_pd(_mm256_mul_pd(delta, k(f.height)), k(Pi));
        alignas(32) double xs[4], ys[4];
        _mm256_store_pd(xs, px);
        _mm256_store_pd(ys, py);
        for (int lane = 0; lane < 4; ++lane) out[i + std::size_t(lane)] = {xs[lane], ys[lane]};
    }
    return i;
}

}  // namespace quillon
