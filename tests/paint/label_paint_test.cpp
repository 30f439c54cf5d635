// Every label of a map with every layer on, measured and drawn with the
// painter's fonts: no two boxes overlap, none is cut by the picture's edge,
// the same map gives the same labels, a city's dot is drawn on the pixel the
// projection gives it, and the collisions the windows had are gone.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "geometry/map_projection.h"
#include "geometry/sphere.h"
#include "layout/label_cover.h"
#include "overlay/atlas.h"
#include "overlay/label_placer.h"
#include "overlay/name_layers.h"
#include "overlay/overlay.h"
#include "overlay/round_overlay.h"
#include "overlay/target_overlay.h"
#include "paint/overlay_painter.h"
#include "places/cty.h"
#include "places/gazetteer.h"
#include "support/bundled_atlas.h"
#include "support/gui_application.h"

namespace quillon {
namespace {

using test::BundledAtlas;
using test::NeedApplication;

// The bundled atlas and cities, and Debian's cty.dat where it is installed
// (without it the prefixes are left out).
const NameSources &Sources() {
    static const NameSources sources = [] {
        std::string text;
        std::vector<City> cities;
        EXPECT_EQ(ReadSmallFile(QUILLON_CITIES, MaxCityBytes, text), "");
        EXPECT_EQ(ReadCities(text, cities), "");
        CtyFile cty;
        const bool withCty = LoadCty("/usr/share/hamradio-files/cty.dat", cty).empty();
        return PrepareNameSources(&BundledAtlas(), &cities, withCty ? &cty : nullptr);
    }();
    return sources;
}

OverlayOptions EveryLayer() {
    OverlayOptions options;
    EXPECT_TRUE(ParseLayers("all,names,cities,prefixes,grid", options));
    return options;
}

struct MapCase {
    const char *name;
    double lat, lon;  // the top point, geographic degrees
    bool round;
    std::int32_t width, height;
};

const MapCase Maps[] = {
    {"London rectangle", 51.5, -0.12, false, 1600, 800},
    {"London preview", 51.5, -0.12, false, 500, 250},
    {"Boston rectangle", 41.7, -72.7, false, 1000, 500},
    {"south pole rectangle", -90, 0, false, 1600, 800},
    {"date line small rectangle", 0, 180, false, 300, 150},
    {"Boston disc", 41.7, -72.7, true, 1600, 1600},
    {"Copenhagen disc", 55.7, 12.5, true, 800, 800},
    {"Tokyo small disc", 35.7, 139.7, true, 300, 300},
};

// The map of c with every layer and the target (when given), its labels
// placed as the tools place them.
Overlay EveryLabel(const MapCase &c, const PlacerOptions &options = {}, const LatLon *target = nullptr,
                   double lonOffset = Pi) {
    NeedApplication();
    Overlay overlay;
    if (c.round) {
        const RoundView view{DegToRad(-c.lat), DegToRad(c.lon), 0};
        overlay = BuildRoundOverlay(view, c.width, EveryLayer(), &BundledAtlas());
        if (target) AddTargetToRound(view, *target, overlay);
        AddNameLayers(RoundProjection(view, c.width), EveryLayer(), Sources(), overlay);
    } else {
        const RotatedView view{RaiseTopLatitude(DegToRad(-c.lat)), DegToRad(c.lon), lonOffset};
        overlay = BuildOverlay(view, c.width, c.height, EveryLayer(), &BundledAtlas());
        if (target) AddTargetToRotated(view, *target, overlay);
        AddNameLayers(RotatedProjection(view, c.width, c.height), EveryLayer(), Sources(), overlay);
    }
    PlacerOptions placer = options;
    placer.disc = c.round;
    PlaceLabels(overlay, PaintedLabels(), placer);
    return overlay;
}

// Every box (and city dot) apart from every other and from covered, inside
// the picture.
void ExpectApart(const Overlay &overlay, const std::vector<LabelBox> &covered, const std::string &name) {
    std::vector<LabelBox> boxes = LabelBoxes(overlay, PaintedLabels());
    for (const LabelBox &box : boxes) {
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= overlay.width &&
                    box.bottom <= overlay.height)
            << name << ": a label cut by the edge";
    }
    for (const OverlayLabel &label : overlay.labels) {
        if (label.kind == LabelKind::City) boxes.push_back(DotBox(label.place));
    }
    std::vector<LabelBox> all = boxes;
    all.insert(all.end(), covered.begin(), covered.end());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const std::string what = i < overlay.labels.size() ? overlay.labels[i].text : "a dot";
            const std::string other = j < overlay.labels.size() ? overlay.labels[j].text
                                      : j < boxes.size()        ? "a dot"
                                                                : "a covered part";
            EXPECT_FALSE(boxes[i].Overlaps(all[j])) << name << ": " << what << " overlaps " << other;
        }
    }
}

TEST(LabelPaint, NoTwoLabelsOverlapOnAnyMap) {
    for (const MapCase &c : Maps) {
        const Overlay overlay = EveryLabel(c);
        EXPECT_GT(overlay.labels.size(), 20u) << c.name;
        if (c.round) {
            // On the disc every box lies inside the rim.
            const double r = c.width / 2.0;
            for (const LabelBox &box : LabelBoxes(overlay, PaintedLabels())) {
                for (double x : {box.left, box.right}) {
                    for (double y : {box.top, box.bottom}) {
                        EXPECT_LE(std::hypot(x - r, y - r), r) << c.name << " " << x << "," << y;
                    }
                }
            }
        }
        for (LabelKind kind : {LabelKind::Ring, LabelKind::Bearing, LabelKind::Country, LabelKind::Grid}) {
            EXPECT_TRUE(std::any_of(overlay.labels.begin(), overlay.labels.end(),
                                    [kind](const OverlayLabel &l) { return l.kind == kind; }))
                << c.name << ": no " << LabelKindName(kind);
        }
        ExpectApart(overlay, MarkerBoxes(overlay.lines), c.name);
    }
}

TEST(LabelPaint, TheSameMapGivesTheSameLabels) {
    for (const MapCase &c : Maps) {
        EXPECT_EQ(LabelsJson(EveryLabel(c), PaintedLabels()), LabelsJson(EveryLabel(c), PaintedLabels()))
            << c.name;
    }
}

TEST(LabelPaint, CityDotLiesOnItsPixel) {
    // Cities alone over a black picture: the pixel that holds each city's
    // place (where the projection puts it) is its dot's white centre.
    NeedApplication();
    OverlayOptions cities;
    cities.cities = true;
    for (const MapCase &c : Maps) {
        Overlay overlay;
        overlay.width = c.width;
        overlay.height = c.height;
        std::vector<PixelPosition> places;
        if (c.round) {
            const RoundProjection map(RoundView{DegToRad(-c.lat), DegToRad(c.lon), 0}, c.width);
            AddNameLayers(map, cities, Sources(), overlay);
            for (const OverlayLabel &label : overlay.labels) places.push_back(label.place);
            for (std::size_t i = 0; i < places.size(); ++i) {
                const PixelPosition p = map.Forward(Sources().cities[i].point);
                ASSERT_EQ(places[i].x, p.x);
                ASSERT_EQ(places[i].y, p.y);
            }
        } else {
            const RotatedProjection map(RotatedView{RaiseTopLatitude(DegToRad(-c.lat)), DegToRad(c.lon), Pi},
                                        c.width, c.height);
            AddNameLayers(map, cities, Sources(), overlay);
        }
        PlaceLabels(overlay, PaintedLabels(), c.round ? DiscPlacer() : PlacerOptions{});
        ASSERT_FALSE(overlay.labels.empty()) << c.name;
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::black);
        PaintOverlay(image, overlay);
        for (const OverlayLabel &label : overlay.labels) {
            const int x = int(std::floor(label.place.x)), y = int(std::floor(label.place.y));
            EXPECT_EQ(image.pixel(x, y), 0xFFFFFFFFu) << c.name << ": " << label.text;
            // The dot is three pixels across: beyond it lies its dark ring.
            EXPECT_NE(image.pixel(x + 2, y), 0xFFFFFFFFu) << c.name << ": " << label.text;
        }
    }
}

TEST(LabelPaint, TheWindowsCollisionsAreGone) {
    // On a round map around JO62qm with a target in Namibia, no ring label
    // covers the target's marker.
    const LatLon namibia{-22, 17};
    const MapCase copenhagen{"JO62qm disc", 55.7, 12.5, true, 800, 800};
    const Overlay disc = EveryLabel(copenhagen, {}, &namibia);
    ExpectApart(disc, MarkerBoxes(disc.lines), copenhagen.name);
    // The export window's Save image and Round map buttons cover no label
    // of the 1600 × 800 and 1000 × 500 exports, nor of their discs.
    for (const MapCase &c : {MapCase{"1600 export", 52.5, 13.4, false, 1600, 800},
                             MapCase{"1000 export", 52.5, 13.4, false, 1000, 500},
                             MapCase{"1600 export disc", 52.5, 13.4, true, 800, 800}}) {
        PlacerOptions buttons;
        buttons.covered = layout::ExportButtonCover(c.width, c.height, c.round);
        const Overlay overlay = EveryLabel(c, buttons);
        ExpectApart(overlay, buttons.covered, c.name);
        // The labels the buttons covered are moved, not left out.
        const Overlay open = EveryLabel(c);
        for (const char *text : {"1,000 km", "2,000 km", "330°", "300°"}) {
            const auto count = [text](const Overlay &o) {
                return std::count_if(o.labels.begin(), o.labels.end(),
                                     [text](const OverlayLabel &l) { return l.text == text; });
            };
            EXPECT_EQ(count(overlay), count(open)) << c.name << ": " << text;
        }
    }
    // The preview's strip wraps: the ring labels at its two edges do not
    // stand side by side at the seam, and the frame's edge cuts no label.
    const MapCase preview{"preview", 51.5, -0.12, false, 500, 250};
    for (const std::int32_t scroll : {250, 0, 100}) {
        const PlacerOptions cover = layout::PreviewCover(scroll, preview.height);
        // The preview is drawn unscrolled, with the longitude offset 0.
        const Overlay overlay = EveryLabel(preview, cover, nullptr, 0);
        std::vector<LabelBox> shifted;
        for (LabelBox box : LabelBoxes(overlay, PaintedLabels())) {
            for (double dx : {-500.0, 500.0}) {
                shifted.push_back({box.left + dx - 12, box.top, box.right + dx + 12, box.bottom});
            }
        }
        shifted.insert(shifted.end(), cover.covered.begin(), cover.covered.end());
        ExpectApart(overlay, shifted, "preview");
        EXPECT_TRUE(std::any_of(overlay.labels.begin(), overlay.labels.end(), [](const OverlayLabel &l) {
            return l.text == "N";
        })) << scroll;
    }
}

}  // namespace
}  // namespace quillon
