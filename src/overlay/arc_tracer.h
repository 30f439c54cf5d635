#pragma once

// The one way every layer's curve is followed over a map, whatever its
// shape: a great-circle arc between two globe points is halved until its
// chord lies within the map's tolerance of the arc's midpoint, or until it
// is halved so often that what remains is a jump (where the curve passes
// through a point that a whole row or the whole rim shows).
//
// The map (the Surface) says how: where a globe point lies near a position
// already drawn (Project), which arcs it takes as they are without halving
// them (Short, BendsLittle), which chords it accepts beyond the tolerance
// (Straight), and what it does with the points (Add) and at a jump (Break).

#include <cmath>

#include "geometry/globe_vector.h"
#include "geometry/pixel_position.h"

namespace quillon {

// An arc still not straight after this many halvings (2^-30 of it) is a jump.
inline constexpr int MaxArcDepth = 30;

template <class Surface>
void RefineArcFurther(Surface &surface, GlobeVector a, GlobeVector b, PixelPosition pa, PixelPosition pb,
                      int depth, double len, double tolerance);

// Follows the great-circle arc a-b, a already drawn at pa and b projected
// to pb: adds the points that take the curve from pa to pb, pb last, each
// chord within tolerance pixels of the arc. depth: how often the arc has
// been halved. Most arcs are short pieces that the surface takes as they
// are, here; the rest are refined further.
template <class Surface>
[[gnu::always_inline]] inline void RefineArc(Surface &surface, const GlobeVector &a, const GlobeVector &b,
                                             PixelPosition pa, PixelPosition pb, int depth,
                                             double tolerance) {
    const double dx = pb.x - pa.x, dy = pb.y - pa.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (surface.Short(pa, pb, len)) {
        surface.Add(pb);
        return;
    }
    RefineArcFurther(surface, a, b, pa, pb, depth, len, tolerance);
}

// RefineArc for an arc that may bend: len is the length of pa-pb.
template <class Surface>
[[gnu::noinline]] void RefineArcFurther(Surface &surface, GlobeVector a, GlobeVector b, PixelPosition pa,
                                        PixelPosition pb, int depth, double len, double tolerance) {
    if (depth < MaxArcDepth && surface.BendsLittle(a, b, tolerance)) {
        // The test below would take it as it is.
        surface.Add(pb);
        return;
    }
    const GlobeVector m = Normalized(a + b);
    const PixelPosition pm = surface.Project(m, pa);
    if (depth >= MaxArcDepth) {
        if (len > 1) surface.Break();
        surface.Add(pb);
        return;
    }
    if (SegmentDistance(pm, pa, pb) <= tolerance && surface.Straight(pa, pm, len)) {
        surface.Add(pb);
        return;
    }
    RefineArc(surface, a, m, pa, pm, depth + 1, tolerance);
    RefineArc(surface, m, b, pm, pb, depth + 1, tolerance);
}

}  // namespace quillon
