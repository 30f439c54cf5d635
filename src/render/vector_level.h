#pragma once

// The one place that asks the processor which vector instructions it has,
// for every part that has a vector path: the renderers' shortcut pass, the
// overlay's forward points and the painter's lines. Every level gives the
// same pixels; each part takes the level in use, the highest the processor
// has unless a test or a benchmark chose a lower one.

namespace quillon {

// One pixel (or point) at a time in portable code, four with AVX2, eight
// with AVX-512.
enum class VectorLevel { Portable = 0, Avx2 = 1, Avx512 = 2 };

// The highest level that this processor (and this build) supports.
VectorLevel SupportedVectorLevel() noexcept;

// The level in use: SupportedVectorLevel() unless a test or a benchmark
// chose a lower one (UseVectorLevel, testing/test_hooks.h).
VectorLevel ActiveVectorLevel() noexcept;

}  // namespace quillon
