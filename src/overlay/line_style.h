#pragma once

// How each kind of overlay line is drawn: the palette, the widths, the dark
// halo under every line, the order in which kinds lie over each other and
// the dashes of the long path. Plain data, shared by every output that draws
// an overlay (the painter's raster, pages drawn as vectors).
//
// Each layer has a hue of its own, light enough to read over its halo and
// chosen so that no two layers are told apart only by red against green:
// every pair stays apart under simulated protanopia, deuteranopia and
// tritanopia as well (a test measures it).
//
//   coasts      white           the most lines, neutral over every map
//   graticule   light grey      translucent, in the background
//   bearings    pale green      translucent, the major ones more opaque
//   rings       cyan            with the antipode (the farthest ring)
//   borders     raspberry
//   terminator  orange          dusk
//   target      magenta         a route's colour: the short path boldest
//                               of all lines, the long path dashed
//   top point   red             as the plain map's marker of it; the
//                               target's marker is a diamond, the top
//                               point's marks round (or its edge)
//   sun         yellow
//   grid        jade            the locator grid, under every other line:
//                               its fields clear, its squares fainter

#include <cstddef>
#include <cstdint>

#include "overlay/overlay.h"

namespace quillon {

struct LineStyle {
    std::uint32_t colour;  // non-premultiplied 0xAARRGGBB
    double width;          // pixels
    int haloAlpha;         // 0 … 255, the dark halo's opacity
};

// How far the halo reaches beyond a line on either side, pixels.
inline constexpr double HaloReach = 0.7;

// The style of kind on a picture of height rows (the disc: its diameter).
// Only the short path's width depends on the height: 3 px per 800 rows
// (3 px on a 1600 × 800 map), never under 2 px (the 500 × 250 preview), so
// that it is the boldest line on every map. Every line is centred on its
// points: on the rotated map the short path stays centred on the pixel
// column that shows the target's bearing.
LineStyle StyleOf(LineKind kind, std::int32_t height) noexcept;

// The order in which kinds lie over each other: a kind of higher rank is
// drawn over one of lower rank. Ranks are 1 … MaxLineRank.
int RankOf(LineKind kind) noexcept;
inline constexpr int MaxLineRank = 15;

// The lengths of a dashed kind's dashes and of the gaps between them, along
// the line in pixels, on a picture of height rows; both 0 for a solid kind.
// The long path's dashes are 12 px with gaps of 6 px per 800 rows, never
// under 4 px and 3 px.
struct DashPattern {
    double dash = 0;
    double gap = 0;

    bool Solid() const noexcept { return dash <= 0 || gap <= 0; }
};
DashPattern DashesOf(LineKind kind, std::int32_t height) noexcept;

// Cuts the lines first … end of overlay whose kind is dashed (DashesOf, for
// overlay.height) into their dashes, in place of the lines themselves. These
// lines are taken as one path, in their order (a dash that reaches past a
// line's end goes on at the next one's start), and the pattern of the first
// of them is stretched or shrunk a little so that the path starts and ends
// with a whole dash: the first dash starts at the first line's first point,
// the last ends at the last line's last point. Lines of solid kinds are left
// as they are, in their order among the dashes.
void CutIntoDashes(Overlay &overlay, std::size_t first);

}  // namespace quillon
