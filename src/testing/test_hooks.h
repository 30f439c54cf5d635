#pragma once

// The switches by which tests and benchmarks steer the core and the painter
// off their fast paths, onto the plain ones those are proven against. Every
// switch gives the same pixels either way; only the work done differs. The
// program and the tools never call them. Each is defined beside the path it
// chooses (render, overlay, paint); none is meant to be called while maps are
// rendered, overlays built or painted on other threads.

#include <cstdint>

namespace quillon {

enum class VectorLevel;  // render/vector_level.h

// Renders, overlays and paintings set up after this call use level, or the
// processor's supported level when level is higher; returns the level now in
// use.
VectorLevel UseVectorLevel(VectorLevel level) noexcept;

// Whether the overlay takes an arc whose bend it can bound below the
// refining tolerance as it is, without projecting its midpoint to measure
// the bend (the default), or measures every arc that may bend. Returns on.
bool UseBendBound(bool on) noexcept;

// Whether the painter may draw lines eight pixels at a time (AVX2) where the
// processor has it, as by default, or four at a time (SSE2) only. Returns
// whether eight at a time is used from now on.
bool UseWideLines(bool wide) noexcept;

// The largest disc RenderRound draws ring by ring from a table kept per size
// (at most 4096, the default); larger ones go by tiles of the picture.
// Returns the limit before the call.
std::int32_t UseRoundTableLimit(std::int32_t n) noexcept;

}  // namespace quillon
