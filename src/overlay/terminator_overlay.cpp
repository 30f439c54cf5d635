#include "overlay/terminator_overlay.h"

#include <cmath>

#include "geometry/globe_vector.h"

namespace quillon {

namespace {

// Points along the circle: every quarter degree. The tracers refine further
// wherever the map needs it.
constexpr int TerminatorPointCount = 4 * 360;

}  // namespace

std::vector<GlobeVector> TerminatorPoints(SubsolarPoint sun) {
    const GlobeVector s = GlobeVectorOf({sun.latDeg, sun.lonDeg});
    // Two unit vectors at right angles to the sun's and to each other: the
    // first across the axis the sun's vector leans on least.
    const double ax = std::fabs(s.x), ay = std::fabs(s.y), az = std::fabs(s.z);
    const GlobeVector axis = az <= ax && az <= ay ? GlobeVector{0, 0, 1}
                             : ay <= ax           ? GlobeVector{0, 1, 0}
                                                  : GlobeVector{1, 0, 0};
    const GlobeVector u = Normalized(Cross(s, axis));
    const GlobeVector v = Cross(s, u);
    std::vector<GlobeVector> points;
    points.reserve(TerminatorPointCount + 1);
    for (int k = 0; k <= TerminatorPointCount; ++k) {
        const double t = (k % TerminatorPointCount) * (2 * ExactPi / TerminatorPointCount);
        const double c = std::cos(t), si = std::sin(t);
        points.push_back({c * u.x + si * v.x, c * u.y + si * v.y, c * u.z + si * v.z});
    }
    return points;
}

void AddTerminator(const MapProjection &map, SubsolarPoint sun, Overlay &overlay) {
    AddGlobeCurve(map, TerminatorPoints(sun), LineKind::Terminator, overlay);
}

void AddTerminatorToRotated(const RotatedView &view, SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    AddTerminator(RotatedProjection(view, overlay.width, overlay.height), sun, overlay);
}

void AddTerminatorToRound(const RoundView &view, SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1) return;
    AddTerminator(RoundProjection(view, overlay.width), sun, overlay);
}

void AddTerminatorToPlain(SubsolarPoint sun, Overlay &overlay) {
    if (overlay.width < 1 || overlay.height < 1) return;
    AddTerminator(PlainProjection(overlay.width, overlay.height), sun, overlay);
}

}  // namespace quillon
