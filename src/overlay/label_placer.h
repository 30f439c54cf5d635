#pragma once

// One placer for every label of a map: ring and bearing labels, country and
// city names, call-sign prefixes and locator names. Labels are taken by
// priority (their kind: bearings, rings, bearings of less than no
// importance, named points, countries, cities, prefixes, locator names;
// then their importance, then their order), each tried
// at its own spot and then at the spots it offers instead (OverlayLabel::
// others), and kept at the first spot where its box lies wholly inside the
// picture and overlaps no box already taken: a label placed before, a
// marker (the target's, the sun's), a city's dot, or a part of the picture
// that the caller says is covered (a window's buttons, a preview's seam). A
// label with no such spot is left out. The same labels and obstacles give
// the same result.
//
// The text is measured by whoever draws it (LabelMeasure; the painter does
// it with the fonts it draws with), so that a label's box here is exactly
// the box its lettering and halo are drawn into. Boxes are in the picture's
// pixels, x right, y down, the top left corner at (0, 0); a box covers
// [left, right) × [top, bottom).

#include <cstdint>
#include <string>
#include <vector>

#include "overlay/overlay.h"

namespace quillon {

struct LabelBox {
    double left = 0, top = 0, right = 0, bottom = 0;

    bool Overlaps(const LabelBox &o) const noexcept {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// A text as drawn: its advance and the font's ascent and descent, pixels.
struct LabelLettering {
    double advance = 0, ascent = 0, descent = 0;
};

// Measures labels as they are drawn.
class LabelMeasure {
public:
    virtual ~LabelMeasure() = default;
    // The lettering of text in the style of kind at pixelSize pixels.
    virtual LabelLettering Measure(const std::string &text, LabelKind kind, int pixelSize) const = 0;
    // The lettering of label at pixelSize pixels (LabelPixels), as the placer
    // asks for it: by default Measure of its text and kind. A measure whose
    // sizes depend on more than the kind (a page's names, sized by their
    // importance) answers here.
    virtual LabelLettering MeasureLabel(const OverlayLabel &label, int pixelSize) const {
        return Measure(label.text, label.kind, pixelSize);
    }
};

// The lettering's size of the ring and bearing labels on a map of that
// height (the rotated map's rows, the disc's diameter): 10 px below 400,
// else 13 px.
inline int DefaultLabelPixels(std::int32_t height) noexcept { return height < 400 ? 10 : 13; }

// The pixel size label is drawn at on a map of that height: its own, or the
// default.
inline int LabelPixels(const OverlayLabel &label, std::int32_t height) noexcept {
    return label.pixelSize > 0 ? label.pixelSize : DefaultLabelPixels(height);
}

// The lettering is drawn over a halo reaching this many pixels beyond it,
// into an image with this margin round the text's advance, ascent and
// descent (rounded up).
inline constexpr int LabelMargin = 2;

// Where the text of label starts on its baseline, in whole pixels, on a
// picture width pixels wide: its anchor moved by its alignment, kept at
// least 2 px inside the left and right edges (where the text fits), rounded
// to the nearest pixel (halves away from zero).
PixelPosition LabelOrigin(const OverlayLabel &label, const LabelLettering &lettering, double width) noexcept;

// The box a label's image covers with its text starting at origin.
LabelBox LabelBoxAt(PixelPosition origin, const LabelLettering &lettering) noexcept;

// The box of a city's dot at place: the 5 × 5 pixels centred on the pixel
// that holds place.
LabelBox DotBox(PixelPosition place) noexcept;

struct PlacerOptions {
    // Parts of the picture that something else covers.
    std::vector<LabelBox> covered;
    // The picture is one turn of a strip that repeats sideways (the main
    // window's preview): a box near one side edge meets the boxes near the
    // other, and keeps a wider gap from them, so that two labels across the
    // seam do not read as one.
    bool wraps = false;
    // The picture shows a disc as wide as the picture (the round map): a
    // box lies wholly inside it, never over its rim.
    bool disc = false;
};

// The boxes of the markers among lines (the target's marker, the sun's
// symbol), with the reach of their halo.
std::vector<LabelBox> MarkerBoxes(const std::vector<OverlayLine> &lines);

// The options of a round map's labels: inside its disc, clear of covered.
inline PlacerOptions DiscPlacer(std::vector<LabelBox> covered = {}) {
    PlacerOptions options;
    options.covered = std::move(covered);
    options.disc = true;
    return options;
}

// Places the labels of overlay (see above): each kept label's anchor and
// alignment become those of the spot it was placed at, its others are
// cleared, and the labels left out are removed; the rest keep their order.
// The markers among overlay's lines are obstacles too.
void PlaceLabels(Overlay &overlay, const LabelMeasure &measure, const PlacerOptions &options = {});

// The box of every label of overlay, in order, as drawn (after PlaceLabels:
// where it was placed).
std::vector<LabelBox> LabelBoxes(const Overlay &overlay, const LabelMeasure &measure);

// The name of a kind as the label files write it: "ring", "bearing",
// "place", "country", "city", "prefix", "grid".
const char *LabelKindName(LabelKind kind) noexcept;

// The labels of overlay as JSON, {"labels": [{"text", "kind", "box": [left,
// top, right, bottom], "place": [x, y] or null}, …]}, one label a line.
std::string LabelsJson(const Overlay &overlay, const LabelMeasure &measure);

}  // namespace quillon
