/*
 * Probes the processor once, keeps the answer, and holds beside it a process-wide level that
 * starts there and can be lowered or restored but not raised past it.
 */
#include "render/vector_level.h"
#include "testing/test_hooks.h"

#include <algorithm>
#include <atomic>

namespace quillon {

namespace {

VectorLevel DetectVectorLevel() noexcept {
#if defined(QUILLON_X86_VECTOR)
    __builtin_cpu_init();
    // A processor with avx512f alone falls through to the AVX2 test, since the eight-lane pass is
    // compiled for all three.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl")) {
        return VectorLevel::Avx512;
    }
    if (__builtin_cpu_supports("avx2")) return VectorLevel::Avx2;
#endif
    return VectorLevel::Portable;
}

std::atomic<VectorLevel> &InUse() noexcept {
    // Built on first use, so callers during static initialisation still find it set.
    static std::atomic<VectorLevel> level{SupportedVectorLevel()};
    return level;
}

}  // namespace

VectorLevel SupportedVectorLevel() noexcept {
    static const VectorLevel level = DetectVectorLevel();
    return level;
}

VectorLevel ActiveVectorLevel() noexcept { return InUse().load(std::memory_order_relaxed); }

VectorLevel UseVectorLevel(VectorLevel level) noexcept {
    // Relies on the enumerators rising with capability: Avx512 (2) asked for on an AVX2 (1)
    // processor gives Avx2.
    const VectorLevel used = std::min(level, SupportedVectorLevel());
    InUse().store(used, std::memory_order_relaxed);
    return used;
}

}  // namespace quillon
