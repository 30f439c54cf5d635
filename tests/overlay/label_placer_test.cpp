// The label placer on small hand-made maps, with lettering of fixed size:
// which labels stay where they stand, which move to which spot, which are
// left out; and the name layers' grid and names on both shapes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/map_projection.h"
#include "geometry/sphere.h"
#include "overlay/label_placer.h"
#include "overlay/name_layers.h"
#include "overlay/overlay.h"

namespace quillon {
namespace {

// Lettering without fonts: 7 px a character, 10 px above the baseline and
// 3 px below. A label "AB" anchored at its top left corner (x, y) covers
// [x - 2, x + 16) × [y - 2, y + 15).
class FixedMeasure final : public LabelMeasure {
public:
    // Kind and the int are ignored, so a ring, a city and a field name of equal length cover equal
    // boxes and every expected position below can be worked out by hand.
    LabelLettering Measure(const std::string &text, LabelKind, int) const override {
        // size() counts bytes, not characters: the ã of the JSON test takes two, so its eight-byte
        // name is 56 px wide.
        return {7.0 * double(text.size()), 10, 3};
    }
};

// The anchor is the text's top left corner; others are the spots to try in order when that one is
// taken.
OverlayLabel TopLeft(LabelKind kind, double x, double y, std::string text, std::vector<LabelSpot> others = {},
                     double importance = 0) {
    OverlayLabel label{kind, {x, y}, std::move(text), HAlign::Left, VAlign::Top, std::move(others)};
    // Set apart because the braces above stop at the spots and leave the later fields, importance
    // among them, at their defaults.
    label.importance = importance;
    return label;
}

LabelSpot TopLeftSpot(double x, double y) { return {{x, y}, HAlign::Left, VAlign::Top}; }

// What is compared of a label that survived. The coordinates are compared exactly, which works
// because the anchors are whole numbers copied from the case.
struct Kept {
    std::string text;
    double x, y;  // the anchor it was placed at
    bool operator==(const Kept &) const = default;
};

// One run of the placer on a 200 × 100 picture. Labels that are left out simply don't appear in
// kept.
struct PlacerCase {
    const char *name;
    std::vector<OverlayLabel> labels;
    PlacerOptions options;
    std::vector<OverlayLine> lines;
    std::vector<Kept> kept;  // in the labels' order
};

// The boxes follow from FixedMeasure: "AB" at (10, 10) covers [8, 26) × [8, 25). "CD" at (12, 12)
// starts at 10 and overlaps it, its spot (14, 14) starts at 12 and still does, and (10, 40) starts
// at row 38 and is free. Boxes are half open, so a "CD" at x = 28, which begins at 26, only
// touches. At y = 90 the box would end at row 105, below the picture's 100; at y = 1 it would
// begin at -1.
TEST(LabelPlacer, KeepsMovesAndLeavesOutByPriority) {
    // Each rule is shown by a case where nothing else could decide. The disc case's box [0, 18) ×
    // [0, 17) fits the rectangle exactly, so the rim alone makes it move. The marker and the coast
    // both cross the box of "AB", but just the marker displaces it. The two side edge cases hold
    // the same labels and differ in the wrap option. A bearing goes before a ring at equal
    // importance, yet -1 puts it behind a ring of 0.
    const std::vector<PlacerCase> cases = {
        {"apart, both stay",
         {TopLeft(LabelKind::Ring, 10, 10, "AB"), TopLeft(LabelKind::Ring, 50, 10, "CD")},
         {},
         {},
         {{"AB", 10, 10}, {"CD", 50, 10}}},
        {"the later moves to its free spot",
         {TopLeft(LabelKind::Ring, 10, 10, "AB"),
          TopLeft(LabelKind::Ring, 12, 12, "CD", {TopLeftSpot(14, 14), TopLeftSpot(10, 40)})},
         {},
         {},
         {{"AB", 10, 10}, {"CD", 10, 40}}},
        {"without a free spot it is left out",
         {TopLeft(LabelKind::Ring, 10, 10, "AB"), TopLeft(LabelKind::Ring, 12, 12, "CD")},
         {},
         {},
         {{"AB", 10, 10}}},
        {"a bearing before a ring listed first",
         {TopLeft(LabelKind::Ring, 10, 10, "AB"), TopLeft(LabelKind::Bearing, 12, 12, "CD")},
         {},
         {},
         {{"CD", 12, 12}}},
        {"a ring before a bearing of less than no importance",
         {TopLeft(LabelKind::Bearing, 10, 10, "AB", {}, -1), TopLeft(LabelKind::Ring, 12, 12, "CD")},
         {},
         {},
         {{"CD", 12, 12}}},
        {"a ring before a country, a country before a city",
         {TopLeft(LabelKind::City, 10, 10, "AB"), TopLeft(LabelKind::Country, 11, 10, "CD"),
          TopLeft(LabelKind::Ring, 12, 10, "EF"), TopLeft(LabelKind::Grid, 50, 50, "GH")},
         {},
         {},
         {{"EF", 12, 10}, {"GH", 50, 50}}},
        {"the more important city first",
         {TopLeft(LabelKind::City, 10, 10, "AB", {}, 5), TopLeft(LabelKind::City, 12, 12, "CD", {}, 9)},
         {},
         {},
         {{"CD", 12, 12}}},
        {"a covered part is kept clear",
         {TopLeft(LabelKind::Bearing, 10, 10, "AB", {TopLeftSpot(10, 60)})},
         {{{0, 0, 30, 30}}, false},
         {},
         {{"AB", 10, 60}}},
        {"boxes that only touch both stay",
         {TopLeft(LabelKind::Ring, 10, 10, "AB"), TopLeft(LabelKind::Ring, 28, 10, "CD")},
         {},
         {},
         {{"AB", 10, 10}, {"CD", 28, 10}}},
        {"never cut by the bottom edge",
         {TopLeft(LabelKind::Ring, 10, 90, "AB", {TopLeftSpot(10, 70)})},
         {},
         {},
         {{"AB", 10, 70}}},
        {"nor by the top edge", {TopLeft(LabelKind::Ring, 10, 1, "AB")}, {}, {}, {}},
        {"the side edges meet where the picture wraps",
         {TopLeft(LabelKind::Ring, 3, 10, "AB"),
          TopLeft(LabelKind::Ring, 182, 10, "CD", {TopLeftSpot(150, 10)})},
         {{}, true},
         {},
         {{"AB", 3, 10}, {"CD", 150, 10}}},
        {"and are apart where it does not",
         {TopLeft(LabelKind::Ring, 3, 10, "AB"),
          TopLeft(LabelKind::Ring, 182, 10, "CD", {TopLeftSpot(150, 10)})},
         {},
         {},
         {{"AB", 3, 10}, {"CD", 182, 10}}},
        {"the target's marker is kept clear",
         {TopLeft(LabelKind::Ring, 10, 10, "AB", {TopLeftSpot(10, 50)})},
         {},
         {{LineKind::TargetMarker, {{20, 15}, {22, 17}, {20, 19}}}},
         {{"AB", 10, 50}}},
        {"on a disc, never over its rim",
         {TopLeft(LabelKind::Ring, 2, 2, "AB", {TopLeftSpot(60, 40)})},
         DiscPlacer(),
         {},
         {{"AB", 60, 40}}},
        {"other lines are not",
         {TopLeft(LabelKind::Ring, 10, 10, "AB")},
         {},
         {{LineKind::Coast, {{0, 15}, {200, 15}}}},
         {{"AB", 10, 10}}},
    };
    for (const PlacerCase &c : cases) {
        Overlay overlay;
        // The edge cases depend on this size; changing it means working out their positions again.
        overlay.width = 200;
        overlay.height = 100;
        overlay.labels = c.labels;
        overlay.lines = c.lines;
        // Works in place: it rewrites the anchors of labels that move and removes those that find
        // no room.
        PlaceLabels(overlay, FixedMeasure(), c.options);
        std::vector<Kept> kept;
        for (const OverlayLabel &label : overlay.labels) {
            kept.push_back({label.text, label.anchor.x, label.anchor.y});
            // Once a label is placed its spare spots are used up, so a later step can't move it
            // again.
            EXPECT_TRUE(label.others.empty()) << c.name;
        }
        // Comparing whole lists checks the number and order too: survivors keep the order they
        // were listed in, not the order of priority in which they were placed.
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

TEST(LabelPlacer, CityGoesWithItsDot) {
    // A city's name never covers its own dot; a dot that is covered takes
    // its name with it.
    const auto city = [](double x, double y) {
        // The name starts right on the dot, so its first position covers the dot and has to be
        // given up; the other spot ends 6 px to the left of it.
        OverlayLabel label{LabelKind::City, {x, y},         "AB",
                           HAlign::Left,    VAlign::Middle, {{{x - 6, y}, HAlign::Right, VAlign::Middle}}};
        label.hasPlace = true;
        label.place = {x, y};
        return label;
    };
    Overlay overlay;
    overlay.width = 200;
    overlay.height = 100;
    overlay.labels = {city(50, 50), city(150, 50)};
    PlacerOptions options;
    // Covers the second city's dot. Its name could still stand at [128, 146), clear of this box,
    // so it is the dot that makes the label go.
    options.covered = {{148, 48, 152, 52}};
    PlaceLabels(overlay, FixedMeasure(), options);
    // Asserted, not expected, because the lines below index the first label.
    ASSERT_EQ(overlay.labels.size(), 1u);
    EXPECT_EQ(overlay.labels[0].anchor.x, 44);  // left of its dot
    // Boxes are computed from the anchors as placed, in the labels' order. The name now ends at
    // 46, short of the dot at 50.
    const std::vector<LabelBox> boxes = LabelBoxes(overlay, FixedMeasure());
    EXPECT_FALSE(boxes[0].Overlaps(DotBox({50, 50})));
}

TEST(LabelPlacer, BoxIsWhereThePainterDrawsIt) {
    // Origin: the anchor moved by the alignment, kept 2 px inside the side
    // edges, rounded; the box: the margin round advance, ascent and descent.
    const LabelLettering lettering{20.4, 10.2, 2.6};
    struct Case {
        HAlign h;
        VAlign v;
        double x, y;
        PixelPosition origin;
    } const cases[] = {
        {HAlign::Left, VAlign::Top, 10, 10, {10, 20}},     {HAlign::Center, VAlign::Middle, 50, 50, {40, 54}},
        {HAlign::Right, VAlign::Bottom, 50, 50, {30, 47}}, {HAlign::Left, VAlign::Top, -5, 10, {2, 20}},
        {HAlign::Right, VAlign::Top, 200, 10, {78, 20}},
    };
    for (const Case &c : cases) {
        // The text "x" has no effect here, since the lettering is handed in. On the 100 px wide
        // picture the centred case gives x = 50 - 10.2 = 39.8, so 40, and a baseline of 50 + (10.2
        // - 2.6) / 2 = 53.8, so 54. The last case is held at 100 - 2 - 20.4 = 77.6, so 78.
        const OverlayLabel label{LabelKind::Ring, {c.x, c.y}, "x", c.h, c.v};
        const PixelPosition origin = LabelOrigin(label, lettering, 100);
        EXPECT_EQ(origin.x, c.origin.x) << c.x << "," << c.y;
        EXPECT_EQ(origin.y, c.origin.y) << c.x << "," << c.y;
    }
    // The box is widened outward to whole pixels: the top 20 - 10.2 - 2 = 7.8 goes down to 7, the
    // right side 10 + 20.4 + 2 = 32.4 up to 33.
    const LabelBox box = LabelBoxAt({10, 20}, lettering);
    EXPECT_EQ(box.left, 8);
    EXPECT_EQ(box.top, 7);
    EXPECT_EQ(box.right, 33);
    EXPECT_EQ(box.bottom, 25);
}

TEST(LabelPlacer, JsonNamesKindBoxAndPlace) {
    Overlay overlay;
    overlay.width = 200;
    overlay.height = 100;
    // UTF-8 bytes and quotes in one name: the bytes must pass unchanged and the quotes be escaped.
    OverlayLabel city{LabelKind::City, {14, 50}, "S\xC3\xA3o \"P\"", HAlign::Left, VAlign::Top};
    city.hasPlace = true;
    // Both fractions are exact in binary, so the expected text doesn't hang on rounding. A label
    // without a place is written as null.
    city.place = {10.5, 50.25};
    overlay.labels = {TopLeft(LabelKind::Ring, 10, 10, "AB"), city};
    EXPECT_EQ(LabelsJson(overlay, FixedMeasure()),
              "{\"labels\": [\n"
              "{\"text\": \"AB\", \"kind\": \"ring\", \"box\": [8, 8, 26, 25], \"place\": null},\n"
              "{\"text\": \"S\xC3\xA3o \\\"P\\\"\", \"kind\": \"city\", \"box\": [12, 48, 72, 65], "
              "\"place\": [10.5, 50.25]}\n"
              "]}\n");
}

// Fields are 20° of longitude by 10° of latitude, squares 2° by 1°, counted from 180° W and the
// south pole. For (51, -2), longitude 178 gives field 8 (I) and square 18 / 2 = 9, latitude 141
// gives field 14 (O) and square 1: IO91.
TEST(NameLayers, LocatorNames) {
    struct Case {
        int lat, lon;
        bool square;
        const char *name;
    } const cases[] = {
        {-90, -180, false, "AA"}, {89, 179, true, "RR99"}, {51, -2, true, "IO91"},
        {51, -2, false, "IO"},    {41, -74, true, "FN31"}, {-23, 16, true, "JG87"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocatorName(c.lat, c.lon, c.square), c.name) << c.lat << "," << c.lon;
}

TEST(NameLayers, EachIsALayerOfItsOwnNotOfAll) {
    OverlayOptions all;
    ASSERT_TRUE(ParseLayers("all", all));
    EXPECT_FALSE(all.AnyNames());
    OverlayOptions some;
    ASSERT_TRUE(ParseLayers("grid,cities", some));
    EXPECT_TRUE(some.grid && some.cities && !some.names && !some.prefixes && !some.rings);
    OverlayOptions bad;
    EXPECT_FALSE(ParseLayers("names,towns", bad));
    // A list with one unknown layer is refused whole: the valid "names" before it must not have
    // been switched on.
    EXPECT_FALSE(bad.names);
}

TEST(NameLayers, GridFollowsEveryShapeInsideThePicture) {
    // The field lines of both shapes, and the squares where a degree spans
    // 10 px: every piece inside the picture (the disc), each field named
    // once, at its middle.
    const RotatedView rotated{DegToRad(-51.5), DegToRad(-0.1), Pi};
    const RoundView round{DegToRad(-41.7), DegToRad(-72.7), 0};
    struct Case {
        const char *name;
        const MapProjection *map;
        bool squares;
    };
    // 800 px over 360° is about 2.2 px a degree, below the 10 px squares need; 4000 px gives about
    // 11.1.
    const RotatedProjection small(rotated, 800, 400), large(rotated, 4000, 2000);
    const RoundProjection disc(round, 800), bigDisc(round, 4000);
    const Case cases[] = {{"rectangle", &small, false},
                          {"large rectangle", &large, true},
                          {"disc", &disc, false},
                          {"large disc", &bigDisc, true}};
    OverlayOptions options;
    options.grid = true;
    for (const Case &c : cases) {
        Overlay overlay;
        overlay.width = std::int32_t(c.map->Width());
        overlay.height = std::int32_t(c.map->Height());
        AddNameLayers(*c.map, options, NameSources{}, overlay);
        // Whatever isn't a field line counts as a square, so a stray kind of line on a small map
        // fails the test as well.
        int fields = 0, squares = 0;
        for (const OverlayLine &line : overlay.lines) {
            (line.kind == LineKind::GridField ? fields : squares) += 1;
            for (const PixelPosition &p : line.points) {
                // (The rectangle's antipode row lies half a pixel below it.)
                ASSERT_TRUE(p.x >= 0 && p.x <= c.map->Width() && p.y >= 0 && p.y <= c.map->Height() + 0.5)
                    << c.name << " " << p.x << "," << p.y;
            }
            for (std::size_t i = 1; i < line.points.size(); ++i) {
                const double dx = line.points[i].x - line.points[i - 1].x;
                const double dy = line.points[i].y - line.points[i - 1].y;
                // Squared lengths: neighbouring points may be at most 8 px apart.
                ASSERT_LE(dx * dx + dy * dy, 64.0) << c.name << ": a piece runs across the map";
            }
        }
        // 18 meridians and 17 parallels between the poles. It is a lower bound because a line cut
        // at an edge comes out as several pieces.
        EXPECT_GE(fields, 18 + 17) << c.name;
        EXPECT_EQ(squares > 0, c.squares) << c.name;
        std::size_t fieldNames = 0;
        // Two characters mark a field's name; a square's has four. PlaceLabels isn't run here, so
        // names that overlap are still counted.
        for (const OverlayLabel &label : overlay.labels) fieldNames += label.text.size() == 2;
        EXPECT_EQ(fieldNames, 18u * 18u) << c.name;
    }
}

TEST(NameLayers, NamesStandAtTheirPlaces) {
    // A country at its label point, a city at its own pixel, a prefix at its
    // entity's point; cities only as many as the map offers room for, capitals
    // first.
    NameSources sources;
    sources.countries.push_back({"Brazil", UnitVector(-10, -52), 0.2});
    sources.countries.push_back({"Tiny", UnitVector(43.7, 7.4), 0.0001});
    sources.cities.push_back({"Capital", UnitVector(-15.8, -47.9), true, 100});
    // Its figure is far larger than the capital's 100, so the importance check below shows that
    // being a capital outweighs it.
    sources.cities.push_back({"Big", UnitVector(-23.5, -46.6), false, 1000000});
    sources.prefixes.push_back({"PY", UnitVector(-10, -45)});
    const RoundProjection map(RoundView{DegToRad(-41.7), DegToRad(-72.7), 0}, 800);
    OverlayOptions options;
    options.names = options.cities = options.prefixes = true;
    Overlay overlay;
    overlay.width = overlay.height = 800;
    AddNameLayers(map, options, sources, overlay);
    ASSERT_EQ(overlay.labels.size(), 4u);  // the tiny country is too small to name
    // Compares exactly with Forward of the same vector, so a place must be neither rounded nor
    // shifted to make room. Indexes run countries, then cities, then prefixes.
    const auto at = [&](std::size_t i, GlobeVector v) {
        const PixelPosition p = map.Forward(v);
        EXPECT_TRUE(overlay.labels[i].hasPlace) << i;
        EXPECT_EQ(overlay.labels[i].place.x, p.x) << i;
        EXPECT_EQ(overlay.labels[i].place.y, p.y) << i;
    };
    EXPECT_EQ(overlay.labels[0].kind, LabelKind::Country);
    at(0, sources.countries[0].point);
    EXPECT_EQ(overlay.labels[1].text, "Capital");
    EXPECT_GT(overlay.labels[1].importance, overlay.labels[2].importance);
    at(1, sources.cities[0].point);
    at(2, sources.cities[1].point);
    EXPECT_EQ(overlay.labels[3].kind, LabelKind::Prefix);
    at(3, sources.prefixes[0].point);
}

}  // namespace
}  // namespace quillon
