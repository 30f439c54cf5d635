#pragma once

// What the layers of every map shape share: when the graticule is coarser,
// and which distance rings are drawn with which labels.

#include <cstdint>
#include <string>

#include "geometry/distance_units.h"
#include "overlay/number_text.h"
#include "overlay/overlay.h"

namespace quillon {

// Below this height (the rotated map's rows, the round map's diameter) the
// graticule takes 30° steps instead of 15°.
inline constexpr std::int32_t SmallMapHeight = 400;

// The graticule's step in degrees on a map of that height.
inline int GraticuleStep(std::int32_t height) noexcept { return height < SmallMapHeight ? 30 : 15; }

// The label of a ring at distance value (in units): "1,000 km".
inline std::string RingText(double value, Units units) {
    return FixedText(value, 3, true, true) + " " + UnitName(units);
}

// The rings of options, spaced as on a rotated map of spacingHeight rows
// (RingStep): for ring i = 1, 2, … at i steps, add(at, text) with at =
// pixelsOf(its distance in km), the ring's pixels from the top point, and
// its label; the rings end before the first that would come within 2 px of
// end (the antipode's pixels from the top point).
template <class PixelsOf, class Add>
void ForEachRing(const OverlayOptions &options, std::int32_t spacingHeight, double end, PixelsOf pixelsOf,
                 Add add) {
    const double step = RingStep(options.units, options.ringStep, spacingHeight);
    if (!(step > 0)) return;
    const double km = step * KmPerUnit(options.units);
    for (int i = 1;; ++i) {
        const double at = pixelsOf(i * km);
        if (!(at < end - 2)) break;
        add(at, RingText(i * step, options.units));
    }
}

}  // namespace quillon
