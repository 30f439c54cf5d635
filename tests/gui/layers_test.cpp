// The layers over the rotated preview and the readout in the bottom groove.
#include <QAction>
#include <QLabel>

#include <fstream>
#include <string>

#include "geometry/sphere.h"
#include "gui_support.h"
#include "mainwindow/form1.h"
#include "overlay/atlas.h"
#include "overlay/readout.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "render/render_map.h"

#include <gtest/gtest.h>

#include "layout/label_cover.h"

namespace quillon {
namespace {

using test::LoadedMainWindow;
using test::Rgbx;

class Layers : public LoadedMainWindow {
protected:
    // The preview as the engine renders it for the window's top point.
    QImage Render() const {
        QImage image = NewMapImage(PlainMapWidth, PlainMapHeight);
        RenderMap(form.worldGrid, {form.session.dTopLat(), form.session.dTopLon(), 0}, ImageTarget(image));
        return image;
    }
    // How the window's preview covers its labels (layout/label_cover.h).
    static PlacerOptions PreviewCover(const Form1 &window) {
        return layout::PreviewCover(MainPlainView.StripScroll(window.session.dHeading()), PlainMapHeight);
    }
    QImage WithLayers(const OverlayOptions &options, const Atlas *atlas = nullptr) const {
        QImage image = Render();
        Overlay overlay = BuildOverlay({form.session.dTopLat(), form.session.dTopLon(), 0}, PlainMapWidth,
                                       PlainMapHeight, options, atlas);
        PlaceLabels(overlay, PaintedLabels(), PreviewCover(form));
        PaintOverlay(image, overlay);
        return image;
    }
    void ExpectPreview(const QImage &expected) const {
        EXPECT_EQ(Rgbx(form.pctNew->Image()), Rgbx(expected));
        EXPECT_EQ(Rgbx(form.pctTwo->Picture()), Rgbx(expected));
    }
    QString ReadoutAt(forms::PictureBox *box, QPointF at) const {
        test::Mouse::Move(box, at);
        return form.lblReadout->text();
    }
};

// Toggled on and off again, in any order and over new top points, the
// preview is the render with the layers that are on, painted once, never
// on top of an earlier painting; all off gives the render's pixels.
TEST_F(Layers, PreviewShowsTheLayersThatAreOnAndNothingWhenAllAreOff) {
    OverlayOptions on;
    form.mnuRings->trigger();
    on.rings = true;
    ASSERT_NE(Rgbx(WithLayers(on)), Rgbx(Render()));
    ExpectPreview(WithLayers(on));

    form.mnuGraticule->trigger();
    on.graticule = true;
    ExpectPreview(WithLayers(on));

    test::Mouse::Press(form.pctNormal, Qt::LeftButton, {100, 60});
    ExpectPreview(WithLayers(on));

    form.mnuMiles->trigger();  // the ring labels change with the units
    on.units = Units::Mi;
    ExpectPreview(WithLayers(on));

    form.mnuRings->trigger();
    form.mnuGraticule->trigger();
    ExpectPreview(Render());
    test::Mouse::Press(form.pctNormal, Qt::LeftButton, {300, 200});
    ExpectPreview(Render());
}

// The layers are drawn on the unscrolled render: turning the heading slides
// them with the strip and redraws nothing.
TEST_F(Layers, LayersSlideWithTheStrip) {
    form.mnuBearings->trigger();
    const QImage before = form.pctNew->Image();
    form.session.SetHeading(DegToRad(-90));
    form.DrawOverlay();
    EXPECT_EQ(form.pctNew->Image(), before);
    EXPECT_EQ(form.pctNew->x(), -375);
}

// Coasts and borders come from world-atlas.dat beside the grid file; without
// it the other layers are drawn and the groove says why coasts are missing.
TEST_F(Layers, CoastsComeFromTheAtlasBesideTheGridOrAreNamedMissing) {
    Atlas atlas;
    atlas.coast.push_back({{0, -60}, {30, -20}, {10, 40}});
    atlas.borders.push_back({{-20, 100}, {-40, 120}});
    std::string bytes = EncodeAtlas(atlas);
    Atlas read;  // as the window will see it (coordinates in millionths)
    ASSERT_EQ(DecodeAtlas(bytes, "atlas", read), "");

    {
        Form1 other(folder.Path("elsewhere/Zarnscr.dat"));
        EXPECT_EQ(other.atlasPath, folder.Path("elsewhere/world-atlas.dat"));
    }
    EXPECT_EQ(form.atlasPath, folder.Path("world-atlas.dat"));

    // Missing: rings still drawn, no coast, and the groove names the file.
    form.mnuRings->trigger();
    form.mnuCoast->trigger();
    OverlayOptions on;
    on.rings = true;
    ExpectPreview(WithLayers(on));
    EXPECT_TRUE(form.lblReadout->text().contains(QStringLiteral("world-atlas.dat")))
        << form.lblReadout->text().toStdString();

    // Present: a newly started window draws the coast and the borders.
    {
        std::ofstream out(form.atlasPath, std::ios::binary);
        out << bytes;
    }
    Form1 again(gridPath, [this] { return now; });
    ASSERT_FALSE(again.Load());
    again.mnuBorders->trigger();
    on.coast = on.borders = true;
    QImage expected = Render();
    Overlay placed = BuildOverlay({again.session.dTopLat(), again.session.dTopLon(), 0}, 500, 250, on, &read);
    PlaceLabels(placed, PaintedLabels(), PreviewCover(again));
    PaintOverlay(expected, placed);
    EXPECT_EQ(Rgbx(again.pctNew->Image()), Rgbx(expected));
    EXPECT_NE(Rgbx(expected), Rgbx(WithLayers([&] {
                  OverlayOptions rings;
                  rings.rings = true;
                  return rings;
              }())));
    EXPECT_TRUE(again.lblReadout->text().isEmpty());
}

// The readout: latitude and longitude over the plain map, and over either
// copy of the strip also the distance and the bearing from the top point, in
// the chosen units. Top point on the equator at 0°: straight down the middle
// column lies north, a quarter of the width left of it east, right of it
// west; row 125 is a quarter of the globe (10,007.56 km) away.
TEST_F(Layers, ReadoutNamesThePointUnderThePointer) {
    test::Mouse::Press(form.pctNormal, Qt::LeftButton, {250, 125});
    test::Mouse::Release(form.pctNormal, Qt::LeftButton, {250, 125});
    ASSERT_EQ(form.session.dTopLat(), 0);
    ASSERT_EQ(form.session.dTopLon(), 0);
    EXPECT_TRUE(form.lblReadout->text().isEmpty());

    struct Case {
        forms::PictureBox *Form1::*box;
        QPointF at;
        QAction *Form1::*units;
        const char *text;
    };
    const Case cases[] = {
        {&Form1::pctNormal, {250, 125}, &Form1::mnuKilometres, "0.00° N 0.00° E"},
        {&Form1::pctNormal, {100, 50}, &Form1::mnuKilometres, "54.00° N 108.00° W"},
        {&Form1::pctNormal, {499, 249}, &Form1::mnuKilometres, "89.28° S 179.28° E"},
        {&Form1::pctNew, {250, 0}, &Form1::mnuKilometres, "0.00° N 0.00° E · 0 km · 0°"},
        {&Form1::pctNew, {375, 125}, &Form1::mnuKilometres, "0.00° N 90.00° W · 10,008 km · 270°"},
        {&Form1::pctTwo, {125, 125}, &Form1::mnuKilometres, "0.00° N 90.00° E · 10,008 km · 90°"},
        {&Form1::pctTwo, {125, 125}, &Form1::mnuMiles, "0.00° N 90.00° E · 6,218 mi · 90°"},
        {&Form1::pctNew, {125, 125}, &Form1::mnuNauticalMiles, "0.00° N 90.00° E · 5,404 nmi · 90°"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        (form.*c.units)->trigger();
        EXPECT_EQ(ReadoutAt(form.*c.box, c.at).toStdString(), c.text);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form.*c.box, &leave);
        EXPECT_TRUE(form.lblReadout->text().isEmpty());
    }
    // Off the map while a press holds the capture: nothing is read.
    EXPECT_TRUE(ReadoutAt(form.pctNew, {600, 10}).isEmpty());
}

}  // namespace
}  // namespace quillon
