#include "overlay/forward_points.h"

#include <algorithm>

#include "render/vector_level.h"

namespace quillon {

#if defined(QUILLON_X86_VECTOR)
// In forward_points_avx2.cpp, compiled for AVX2: ForwardPoints four points
// at a time, up to the first four of which a zero or NaN needs the library's
// arc tangent (or the last whole four); returns how many points it did, a
// multiple of four.
std::size_t ForwardPointsAvx2(const ForwardFrame &f, const GlobeVector *points, const std::uint32_t *index,
                              std::size_t count, PixelPosition *out) noexcept;
#endif

void ForwardPoints(const ForwardFrame &f, const GlobeVector *points, const std::uint32_t *index,
                   std::size_t count, PixelPosition *out) noexcept {
    std::size_t done = 0;
#if defined(QUILLON_X86_VECTOR)
    if (ActiveVectorLevel() >= VectorLevel::Avx2) {
        while (count - done >= 4) {
            done += ForwardPointsAvx2(f, points, index + done, count - done, out + done);
            // Four with a zero or NaN, one at a time.
            for (const std::size_t end = std::min(count, done + 4); done < end; ++done) {
                out[done] = Forward(f, points[index[done]]);
            }
        }
        if (done < count) {
            // The last one to three points as four, the last repeated (each
            // lane gives its own point's pixel).
            std::uint32_t last[4];
            PixelPosition pixels[4];
            for (std::size_t i = 0; i < 4; ++i) last[i] = index[std::min(count - 1, done + i)];
            const std::size_t wide = ForwardPointsAvx2(f, points, last, 4, pixels);
            for (std::size_t i = 0; wide == 4 && done < count; ++i) out[done++] = pixels[i];
        }
    }
#endif
    for (; done < count; ++done) out[done] = Forward(f, points[index[done]]);
}

}  // namespace quillon
