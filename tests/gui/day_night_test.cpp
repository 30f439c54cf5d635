// Day and night in the main window: the preview's menu item shades the plain
// map, the preview and the exports for the clock's minute with the city
// lights, follows the clock once a minute, tells the moment in the readout
// groove, is kept between runs, and off leaves every pixel as it was.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

#include "export/form_large.h"
#include "geometry/sun.h"
#include "gui_support.h"
#include "mainwindow/form1.h"
#include "overlay/terminator_overlay.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "render/night.h"
#include "render/render_map.h"
#include "render/render_round.h"

namespace quillon {
namespace {

using test::Rgbx;

// 2026-06-21T12:00:00Z: the sun over the Sahara, the Pacific in the dark.
constexpr double Solstice = 1782043200;

// Bright lights everywhere, so that the night side shows them.
ColorRef LightCell(std::int32_t x, std::int32_t y) {
    return 0x0040C0F0u ^ std::uint32_t((x * 5 + y * 3) & 0x1F);
}

class DayNight : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteGrid(gridPath, 72, 36);
        test::WriteGrid(folder.Path("city-lights.dat"), test::MakeGrid(90, 45, LightCell));
        form = NewWindow();
        ASSERT_TRUE(form);
    }

    // A main window of the test's grid and clock, loaded and shown.
    std::unique_ptr<Form1> NewWindow() {
        auto w = std::make_unique<Form1>(gridPath, [] { return std::int64_t(0); });
        w->wallClock = [this] { return clock; };
        if (w->Load()) return nullptr;
        w->show();
        return w;
    }

    // The day grid shaded for the moment t with the test's lights.
    WorldGrid Shaded(double t) const {
        WorldGrid lights;
        EXPECT_FALSE(LoadWorldGrid(folder.Path("city-lights.dat"), lights));
        return ShadeGrid(form->worldGrid, lights, SubsolarPointAt(t));
    }

    // The core's render of grid for the window's top point, size and offset.
    QImage Render(const WorldGrid &grid, int width, int height, double lonOffset) const {
        QImage image = NewMapImage(width, height);
        RenderMap(grid, {form->dTopLat, form->dTopLon, lonOffset}, ImageTarget(image));
        return image;
    }
    QImage Thumbnail(const WorldGrid &grid) const {
        QImage image = NewMapImage(form->lThumbWidth, form->lThumbHeight);
        DrawThumbnail(grid, ImageTarget(image));
        return image;
    }
    QImage Preview() const { return Rgbx(form->pctNew->Image()); }
    QImage Plain() const { return Rgbx(form->pctSourceSmall->Image()); }

    test::TempFolder folder;
    std::string gridPath = folder.Path("Zarnscr.dat");
    double clock = Solstice + 17.5;
    std::unique_ptr<Form1> form;
};

TEST_F(DayNight, OffAtFirstAndOffAgainLeavesEveryPixelAsItWas) {
    EXPECT_TRUE(form->mnuNight->isCheckable());
    EXPECT_FALSE(form->mnuNight->isChecked());
    EXPECT_FALSE(form->NightMoment());
    EXPECT_EQ(&form->ShownGrid(), &form->worldGrid);
    EXPECT_FALSE(form->nightTimer->isActive());
    const QImage preview = Preview();
    const QImage plain = Plain();
    const QImage shown = Rgbx(form->pctNormal->Image());  // with the marker
    EXPECT_EQ(preview, Render(form->worldGrid, 500, 250, 0));
    EXPECT_EQ(plain, Thumbnail(form->worldGrid));

    form->mnuNight->trigger();
    ASSERT_TRUE(form->NightMoment());
    ASSERT_NE(Preview(), preview);
    form->mnuNight->trigger();
    EXPECT_FALSE(form->NightMoment());
    EXPECT_FALSE(form->nightTimer->isActive());
    EXPECT_EQ(Preview(), preview);
    EXPECT_EQ(Plain(), plain);
    EXPECT_EQ(Rgbx(form->pctNormal->Image()), shown);
    EXPECT_EQ(QSettings().value(QStringLiteral("view/night")).toBool(), false);
}

// The maps are the core's shading of the grid for the clock's whole minute,
// drawn as any grid is: the plain map, the preview and both exports.
TEST_F(DayNight, OnShadesEveryMapForTheClocksMinute) {
    form->mnuNight->trigger();
    ASSERT_EQ(form->NightMoment(), Solstice);
    const WorldGrid shaded = Shaded(Solstice);
    EXPECT_EQ(Preview(), Render(shaded, 500, 250, 0));
    EXPECT_EQ(Plain(), Thumbnail(shaded));
    EXPECT_NE(Plain(), Thumbnail(form->worldGrid));

    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1000, 500}, Case{1600, 800}}) {
        SCOPED_TRACE(c.width);
        QImage picture1;
        QTimer::singleShot(0, [&] {
            auto *large = dynamic_cast<FormLarge *>(QApplication::activeModalWidget());
            ASSERT_TRUE(large);
            picture1 = Rgbx(large->Picture1->Image());
            large->close();
        });
        form->ShowLargeMap(c.width, c.height);
        EXPECT_EQ(picture1, Render(shaded, c.width, c.height, form->dHeading));
    }
}

TEST_F(DayNight, FollowsTheClockOnceAMinute) {
    test::ShowCounter renders(form->pctProgress);
    form->mnuNight->trigger();
    EXPECT_EQ(renders.count, 1);
    // Armed for just after the next whole minute, 42.5 s away.
    EXPECT_TRUE(form->nightTimer->isActive());
    EXPECT_TRUE(form->nightTimer->isSingleShot());
    EXPECT_EQ(form->nightTimer->interval(), 42500);

    // The timer's tick with the clock a minute on: shaded and drawn anew.
    clock = Solstice + 75;
    form->nightTimer->start(1);
    QTRY_COMPARE(form->NightMoment(), std::optional<double>(Solstice + 60));
    EXPECT_EQ(renders.count, 2);
    EXPECT_EQ(Preview(), Render(Shaded(Solstice + 60), 500, 250, 0));
    EXPECT_EQ(Plain(), Thumbnail(Shaded(Solstice + 60)));
    EXPECT_EQ(form->nightTimer->interval(), 45000);

    // A tick within the same minute draws nothing and waits again.
    form->FollowClock();
    EXPECT_EQ(renders.count, 2);
    EXPECT_TRUE(form->nightTimer->isActive());
}

TEST_F(DayNight, KeptForTheNextRun) {
    form->mnuNight->trigger();
    EXPECT_EQ(QSettings().value(QStringLiteral("view/night")).toBool(), true);
    form.reset();

    clock = Solstice + 3600 + 5;
    form = NewWindow();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->mnuNight->isChecked());
    EXPECT_EQ(form->NightMoment(), Solstice + 3600);
    EXPECT_TRUE(form->nightTimer->isActive());
    EXPECT_EQ(Preview(), Render(Shaded(Solstice + 3600), 500, 250, 0));
    EXPECT_EQ(Plain(), Thumbnail(Shaded(Solstice + 3600)));

    form->mnuNight->trigger();
    EXPECT_EQ(QSettings().value(QStringLiteral("view/night")).toBool(), false);
}

// The terminator: beside "Day and night" in the menu, off at first, greyed
// while day and night is off; on, the line of the shading's moment over the
// plain map, the preview and both exports (the rectangle and the disc), kept
// for the next run; night off or the item off, every map as it was.
TEST_F(DayNight, TerminatorIsDrawnOnEveryMapWhileNightIsOn) {
    QMenu menu;
    form->previewMenuSections.FillMenu(menu);
    const QList<QAction *> items = menu.actions();
    const qsizetype night = items.indexOf(form->mnuNight);
    ASSERT_GE(night, 0);
    ASSERT_LT(night + 1, items.size());
    EXPECT_EQ(items[night + 1], form->mnuTerminator);
    EXPECT_TRUE(form->mnuTerminator->isCheckable());
    EXPECT_FALSE(form->mnuTerminator->isChecked());
    EXPECT_FALSE(form->mnuTerminator->isEnabled());
    form->mnuTerminator->trigger();  // greyed: nothing happens
    EXPECT_FALSE(form->mnuTerminator->isChecked());
    EXPECT_FALSE(form->choices.terminator);

    form->mnuNight->trigger();
    EXPECT_TRUE(form->mnuTerminator->isEnabled());
    const WorldGrid shaded = Shaded(Solstice);
    const QImage nightPreview = Preview(), nightPlain = Plain();
    ASSERT_EQ(nightPreview, Render(shaded, 500, 250, 0));
    form->mnuTerminator->trigger();
    EXPECT_TRUE(form->mnuTerminator->isChecked());
    EXPECT_EQ(QSettings().value(QStringLiteral("view/terminator")).toBool(), true);

    const SubsolarPoint sun = SubsolarPointAt(Solstice);
    const auto withLine = [&](QImage image, const RotatedView &view) {
        Overlay line;
        line.width = image.width();
        line.height = image.height();
        AddTerminatorToRotated(view, sun, line);
        PaintOverlay(image, line);
        return image;
    };
    const auto expectedPreview = [&] {
        return withLine(Render(shaded, 500, 250, 0), {form->dTopLat, form->dTopLon, 0});
    };
    const auto expectedPlain = [&] { return withLine(Thumbnail(shaded), PlainAsRotated()); };
    EXPECT_EQ(Preview(), expectedPreview());
    EXPECT_EQ(Plain(), expectedPlain());
    EXPECT_NE(Preview(), nightPreview);
    EXPECT_NE(Plain(), nightPlain);

    // The exports: the rectangle, and the disc once asked for.
    QImage picture1, disc;
    QTimer::singleShot(0, [&] {
        auto *large = dynamic_cast<FormLarge *>(QApplication::activeModalWidget());
        ASSERT_TRUE(large);
        picture1 = Rgbx(large->Picture1->Image());
        QTest::mouseClick(large->pctRound, Qt::LeftButton, {}, QPoint(56, 16));
        disc = Rgbx(large->Picture1->Image());
        large->close();
    });
    form->ShowLargeMap(1000, 500);
    const RotatedView turned{form->dTopLat, form->dTopLon, form->dHeading};
    EXPECT_EQ(picture1, withLine(Render(shaded, 1000, 500, form->dHeading), turned));
    // The disc is drawn for the top point as given, the rectangle for the raised one.
    const RoundView round{form->m_topLatAsGiven, form->dTopLon, 0};  // north up
    QImage expected = NewMapImage(500, 500);
    RenderRound(shaded, round, ImageTarget(expected), 0);
    expected.reinterpretAsFormat(QImage::Format_RGBA8888);
    expected = expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Overlay ring;
    ring.width = ring.height = 500;
    AddTerminatorToRound(round, sun, ring);
    PaintOverlay(expected, ring);
    expected = expected.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 500; ++x) expected.setPixel(x, y, expected.pixel(x, y) | 0xFF000000u);
    }
    EXPECT_EQ(disc, Rgbx(expected));

    // Kept for the next run.
    form.reset();
    form = NewWindow();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->mnuTerminator->isChecked());
    EXPECT_TRUE(form->mnuTerminator->isEnabled());
    EXPECT_EQ(Plain(), expectedPlain());
    EXPECT_EQ(Preview(), expectedPreview());

    // Night off: greyed, every map as without it; the choice stays.
    form->mnuNight->trigger();
    EXPECT_FALSE(form->mnuTerminator->isEnabled());
    EXPECT_EQ(Preview(), Render(form->worldGrid, 500, 250, 0));
    EXPECT_EQ(Plain(), Thumbnail(form->worldGrid));
    EXPECT_EQ(QSettings().value(QStringLiteral("view/terminator")).toBool(), true);
    // Night on, the terminator off: the shaded maps alone.
    form->mnuNight->trigger();
    EXPECT_EQ(Plain(), expectedPlain());
    form->mnuTerminator->trigger();
    EXPECT_EQ(Preview(), nightPreview);
    EXPECT_EQ(Plain(), nightPlain);
    EXPECT_EQ(QSettings().value(QStringLiteral("view/terminator")).toBool(), false);
}

// The export's title band tells the moment of its shading while the pointer
// is off the map, and reads the map under it as before; without day and
// night it stays empty off the map.
TEST_F(DayNight, ExportTitleTellsTheMomentOffTheMap) {
    struct Seen {
        QString atFirst, over, afterLeave;
    };
    const auto exportSeen = [&] {
        Seen seen;
        QTimer::singleShot(0, [&] {
            auto *large = dynamic_cast<FormLarge *>(QApplication::activeModalWidget());
            ASSERT_TRUE(large);
            seen.atFirst = large->lblReadout->text();
            test::Mouse::Move(large->pctPreview, {500, 250});
            seen.over = large->lblReadout->text();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(large->pctPreview, &leave);
            seen.afterLeave = large->lblReadout->text();
            large->close();
        });
        form->ShowLargeMap(1000, 500);
        return seen;
    };
    const Seen day = exportSeen();
    EXPECT_EQ(day.atFirst, QString());
    EXPECT_FALSE(day.over.isEmpty());
    EXPECT_EQ(day.afterLeave, QString());

    form->mnuNight->trigger();
    const Seen night = exportSeen();
    const QString moment = QStringLiteral("Day and night at 2026-06-21 12:00 UTC");
    EXPECT_EQ(night.atFirst, moment);
    EXPECT_EQ(night.over, day.over);  // the pixel's reading
    EXPECT_EQ(night.afterLeave, moment);
}

// Off the maps the groove tells the moment used, beside the target's figures
// when there is a target; over a map it reads the map as always.
TEST_F(DayNight, GrooveTellsTheMomentOffTheMaps) {
    const auto leave = [&](QWidget *map) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(map, &event);
        return form->lblReadout->text();
    };
    form->mnuNight->trigger();
    EXPECT_EQ(form->lblReadout->text(), QStringLiteral("Day and night at 2026-06-21 12:00 UTC"));

    test::Mouse::Move(form->pctNormal, {250, 125});
    EXPECT_FALSE(form->lblReadout->text().contains(QStringLiteral("UTC")));
    EXPECT_EQ(leave(form->pctNormal), QStringLiteral("Day and night at 2026-06-21 12:00 UTC"));

    form->targetControls->SetTarget({-41.3, 174.8});
    for (QWidget *map : {static_cast<QWidget *>(form->pctNormal), static_cast<QWidget *>(form->pctNew)}) {
        const QString text = leave(map);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Target "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" \u00B7 12:00 UTC"))) << text.toStdString();
        // Readable: it fits the groove.
        EXPECT_LE(form->lblReadout->fontMetrics().horizontalAdvance(text),
                  form->lblReadout->contentsRect().width());
    }

    form->mnuNight->trigger();
    EXPECT_FALSE(leave(form->pctNormal).contains(QStringLiteral("UTC")));
    EXPECT_EQ(leave(form->pctNormal), form->targetControls->Readout());
}

}  // namespace
}  // namespace quillon
