// Day and night in the main window: the preview's menu item shades the plain
// map, the preview and the exports for the clock's minute with the city
// lights, follows the clock once a minute, tells the moment in the readout
// groove, is kept between runs, and off leaves every pixel as it was. The
// sun's symbol marks the subsolar point on every map; the moment can be
// stepped by hours and days, and Now returns to the clock.
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "export/form_large.h"
#include "geometry/sun.h"
#include "geometry/sun_times.h"
#include "gui_support.h"
#include "mainwindow/form1.h"
#include "mainwindow/moment_bar.h"
#include "overlay/sun_symbol.h"
#include "overlay/sun_text.h"
#include "overlay/terminator_overlay.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "places/place_text.h"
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
        RenderMap(grid, {form->session.dTopLat(), form->session.dTopLon(), lonOffset}, ImageTarget(image));
        return image;
    }
    QImage Thumbnail(const WorldGrid &grid) const {
        QImage image = NewMapImage(form->lThumbWidth, form->lThumbHeight);
        DrawThumbnail(grid, ImageTarget(image));
        return image;
    }
    // A map of the grid shaded for t with the sun's symbol over it, as the
    // window draws it: the rotated map turned by lonOffset, the plain map.
    QImage NightRender(double t, int width, int height, double lonOffset) const {
        QImage image = Render(Shaded(t), width, height, lonOffset);
        Overlay sun;
        sun.width = width;
        sun.height = height;
        AddSunToRotated({form->session.dTopLat(), form->session.dTopLon(), lonOffset}, SubsolarPointAt(t),
                        sun);
        PaintOverlay(image, sun);
        return image;
    }
    QImage NightThumbnail(double t) const {
        QImage image = Thumbnail(Shaded(t));
        Overlay sun;
        sun.width = image.width();
        sun.height = image.height();
        AddSunToPlain(SubsolarPointAt(t), sun);
        PaintOverlay(image, sun);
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
// drawn as any grid is, with the sun at the subsolar point: the plain map,
// the preview and both exports.
TEST_F(DayNight, OnShadesEveryMapForTheClocksMinute) {
    form->mnuNight->trigger();
    ASSERT_EQ(form->NightMoment(), Solstice);
    const WorldGrid shaded = Shaded(Solstice);
    EXPECT_EQ(Preview(), NightRender(Solstice, 500, 250, 0));
    EXPECT_EQ(Plain(), NightThumbnail(Solstice));
    EXPECT_NE(Plain(), Thumbnail(shaded));  // the sun shows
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
        EXPECT_EQ(picture1, NightRender(Solstice, c.width, c.height, form->session.dHeading()));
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
    EXPECT_EQ(Preview(), NightRender(Solstice + 60, 500, 250, 0));
    EXPECT_EQ(Plain(), NightThumbnail(Solstice + 60));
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
    EXPECT_EQ(Preview(), NightRender(Solstice + 3600, 500, 250, 0));
    EXPECT_EQ(Plain(), NightThumbnail(Solstice + 3600));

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
    EXPECT_FALSE(form->session.Choices().terminator);

    form->mnuNight->trigger();
    EXPECT_TRUE(form->mnuTerminator->isEnabled());
    const WorldGrid shaded = Shaded(Solstice);
    const QImage nightPreview = Preview(), nightPlain = Plain();
    ASSERT_EQ(nightPreview, NightRender(Solstice, 500, 250, 0));
    form->mnuTerminator->trigger();
    EXPECT_TRUE(form->mnuTerminator->isChecked());
    EXPECT_EQ(QSettings().value(QStringLiteral("view/terminator")).toBool(), true);

    const SubsolarPoint sun = SubsolarPointAt(Solstice);
    // The line and the sun over a rotated map of view, or the plain map.
    const auto withLine = [&](QImage image, std::optional<RotatedView> view) {
        Overlay line;
        line.width = image.width();
        line.height = image.height();
        AddTerminatorToRotated(view ? *view : PlainAsRotated(), sun, line);
        if (view) {
            AddSunToRotated(*view, sun, line);
        } else {
            AddSunToPlain(sun, line);
        }
        PaintOverlay(image, line);
        return image;
    };
    const auto expectedPreview = [&] {
        return withLine(Render(shaded, 500, 250, 0),
                        RotatedView{form->session.dTopLat(), form->session.dTopLon(), 0});
    };
    const auto expectedPlain = [&] { return withLine(Thumbnail(shaded), std::nullopt); };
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
    const RotatedView turned{form->session.dTopLat(), form->session.dTopLon(), form->session.dHeading()};
    EXPECT_EQ(picture1, withLine(Render(shaded, 1000, 500, form->session.dHeading()), turned));
    // The disc is drawn for the top point as given, the rectangle for the raised one.
    const RoundView round{form->session.Top().GivenLatitude(), form->session.dTopLon(), 0};  // north up
    QImage expected = NewMapImage(500, 500);
    RenderRound(shaded, round, ImageTarget(expected), 0);
    expected.reinterpretAsFormat(QImage::Format_RGBA8888);
    expected = expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Overlay ring;
    ring.width = ring.height = 500;
    AddTerminatorToRound(round, sun, ring);
    AddSunToRound(round, sun, ring);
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
    // Night on, the terminator off: the shaded maps and the sun alone.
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

// The moment: its bar in the title band only while day and night is on;
// an hour or a day back and on by the bar's buttons and by the keys, a
// moment typed, each drawn and told in the groove and kept while the clock
// moves on; Now returns to the clock.
TEST_F(DayNight, MomentStepsByHoursAndDaysAndNowReturnsToTheClock) {
    // The keys are the window's shortcuts: it is made the active window.
    const auto activate = [this] {
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->pctNormal->setFocus();
    };
    activate();
    MomentBar *bar = form->momentBar;
    EXPECT_TRUE(bar->isHidden());
    for (QAction *a : {form->mnuHourBack, form->mnuHourOn, form->mnuDayBack, form->mnuDayOn, form->mnuNow}) {
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    const QImage dayPreview = Preview();
    form->StepMoment(3600);  // the keys' handler with day and night off
    EXPECT_FALSE(form->NightMoment());
    EXPECT_EQ(Preview(), dayPreview);

    // The menu has the moment's steps only while day and night is on.
    const auto momentMenu = [this]() -> QMenu * {
        auto *menu = new QMenu(form.get());
        form->previewMenuSections.FillMenu(*menu);
        for (QAction *item : menu->actions()) {
            if (item->menu() && item->text() == QStringLiteral("Mo&ment")) return item->menu();
        }
        return nullptr;
    };
    EXPECT_FALSE(momentMenu());

    form->mnuNight->trigger();
    QMenu *stepMenu = momentMenu();
    ASSERT_TRUE(stepMenu);
    EXPECT_TRUE(stepMenu->actions().contains(form->mnuHourBack));
    EXPECT_TRUE(stepMenu->actions().contains(form->mnuNow));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(180, 5, 300, 20));
    EXPECT_TRUE(form->FollowingClock());
    EXPECT_FALSE(bar->cmdNow->isEnabled());
    EXPECT_EQ(bar->txtMoment->dateTime().toSecsSinceEpoch(), qint64(Solstice));
    EXPECT_TRUE(form->nightTimer->isActive());

    struct Step {
        const char *what;
        std::function<void()> act;
        double moment;
        const char *groove;
    };
    const auto click = [](QToolButton *button) {
        return [button] { QTest::mouseClick(button, Qt::LeftButton); };
    };
    const auto key = [this](Qt::Key k, Qt::KeyboardModifiers m) {
        return [this, k, m] { QTest::keyClick(form.get(), k, m); };
    };
    const Step steps[] = {
        {"an hour on", click(bar->cmdHourOn), Solstice + 3600,
         "Day and night at 2026-06-21 13:00 UTC, 1 hour from now"},
        {"a day on", click(bar->cmdDayOn), Solstice + 90000,
         "Day and night at 2026-06-22 13:00 UTC, 1 day 1 hour from now"},
        {"Ctrl+Left", key(Qt::Key_Left, Qt::ControlModifier), Solstice + 86400,
         "Day and night at 2026-06-22 12:00 UTC, 1 day from now"},
        {"Ctrl+Shift+Left", key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier), Solstice,
         "Day and night at 2026-06-21 12:00 UTC, now"},
        {"a day back", click(bar->cmdDayBack), Solstice - 86400,
         "Day and night at 2026-06-20 12:00 UTC, 1 day ago"},
        {"an hour back", click(bar->cmdHourBack), Solstice - 90000,
         "Day and night at 2026-06-20 11:00 UTC, 1 day 1 hour ago"},
        {"Ctrl+Shift+Right", key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier), Solstice - 3600,
         "Day and night at 2026-06-21 11:00 UTC, 1 hour ago"},
        {"Ctrl+Right", key(Qt::Key_Right, Qt::ControlModifier), Solstice,
         "Day and night at 2026-06-21 12:00 UTC, now"},
        {"typed",
         [bar] {
             bar->txtMoment->setDateTime(
                 QDateTime::fromSecsSinceEpoch(qint64(Solstice) + 5 * 3600 + 30 * 60, QTimeZone::utc()));
         },
         Solstice + 5 * 3600 + 30 * 60, "Day and night at 2026-06-21 17:30 UTC, 5 hours 30 minutes from now"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_EQ(form->NightMoment(), step.moment);
        EXPECT_FALSE(form->FollowingClock());
        EXPECT_TRUE(form->nightTimer->isActive());  // for the groove's "from now"
        EXPECT_TRUE(bar->cmdNow->isEnabled());
        EXPECT_TRUE(form->mnuNow->isEnabled());
        EXPECT_EQ(bar->txtMoment->dateTime().toSecsSinceEpoch(), qint64(step.moment));
        EXPECT_EQ(form->lblReadout->text(), QString::fromUtf8(step.groove));
    }
    // Every map is drawn for the chosen moment, the exports too.
    const double chosen = Solstice + 5 * 3600 + 30 * 60;
    EXPECT_EQ(Preview(), NightRender(chosen, 500, 250, 0));
    EXPECT_EQ(Plain(), NightThumbnail(chosen));
    QImage picture1;
    QTimer::singleShot(0, [&] {
        auto *large = dynamic_cast<FormLarge *>(QApplication::activeModalWidget());
        ASSERT_TRUE(large);
        picture1 = Rgbx(large->Picture1->Image());
        large->close();
    });
    form->ShowLargeMap(1000, 500);
    EXPECT_EQ(picture1, NightRender(chosen, 1000, 500, form->session.dHeading()));

    // The clock moves on; the chosen moment stays.
    clock = Solstice + 600 + 17.5;
    form->FollowClock();
    EXPECT_EQ(form->NightMoment(), chosen);
    EXPECT_EQ(form->lblReadout->text(),
              QStringLiteral("Day and night at 2026-06-21 17:30 UTC, 5 hours 20 minutes from now"));

    // Now: the clock's minute again, followed.
    QTest::mouseClick(bar->cmdNow, Qt::LeftButton);
    EXPECT_TRUE(form->FollowingClock());
    EXPECT_EQ(form->NightMoment(), Solstice + 600);
    EXPECT_TRUE(form->nightTimer->isActive());
    EXPECT_FALSE(bar->cmdNow->isEnabled());
    EXPECT_FALSE(form->mnuNow->isEnabled());
    EXPECT_EQ(bar->txtMoment->dateTime().toSecsSinceEpoch(), qint64(Solstice + 600));
    EXPECT_EQ(form->lblReadout->text(), QStringLiteral("Day and night at 2026-06-21 12:10 UTC"));
    EXPECT_EQ(Preview(), NightRender(Solstice + 600, 500, 250, 0));

    // Ctrl+N returns too; off and on again starts at the clock.
    activate();
    form->mnuHourOn->trigger();
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(form->FollowingClock());
    form->mnuDayOn->trigger();
    form->mnuNight->trigger();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(form->mnuHourOn->isEnabled());
    EXPECT_EQ(Preview(), dayPreview);
    form->mnuNight->trigger();
    EXPECT_TRUE(form->FollowingClock());
    EXPECT_EQ(form->NightMoment(), Solstice + 600);
}

// Off the maps, with day and night on, the groove turns from the moment to
// sunrise, sunset and civil twilight at the top point, then at the target,
// for the shown moment's day, and back; a notice stays until the pointer
// comes to a map.
TEST_F(DayNight, GrooveTellsSunriseAndSunsetAtTheTopPointAndTheTarget) {
    form->SetTopPoint(-51.5, -0.13);  // London (screen latitude)
    const LatLon top{51.5, -0.13}, target{-41.3, 174.8};
    form->targetControls->SetTarget(target);
    EXPECT_TRUE(form->IdleSunLines().isEmpty());  // day and night off
    EXPECT_FALSE(form->idlePageTimer->isActive());
    form->mnuNight->trigger();
    EXPECT_TRUE(form->idlePageTimer->isActive());
    EXPECT_EQ(form->idlePageTimer->interval(), 4000);

    const auto line = [](const char *name, LatLon p, double moment) {
        return QStringLiteral("%1: %2").arg(
            QLatin1String(name),
            QString::fromStdString(SunDayShortText(SunDayAt(p.lat, p.lon, moment), UtcDayStart(moment))));
    };
    const QStringList lines = form->IdleSunLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], line("Top point", top, Solstice));
    EXPECT_EQ(lines[1], line("Target", target, Solstice));
    EXPECT_EQ(lines[0].toStdString(), "Top point: Sunrise 03:43, sunset 20:22, dawn 02:55, dusk 21:09 UTC");

    const QString first = form->lblReadout->text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Target "))) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral(" \u00B7 12:00 UTC"))) << first.toStdString();
    form->TurnIdlePage();
    EXPECT_EQ(form->lblReadout->text(), lines[0]);
    form->TurnIdlePage();
    EXPECT_EQ(form->lblReadout->text().toStdString(), lines[1].toStdString());
    form->TurnIdlePage();
    EXPECT_EQ(form->lblReadout->text(), first);
    for (const QString &text : lines) {
        EXPECT_LE(form->lblReadout->fontMetrics().horizontalAdvance(text),
                  form->lblReadout->contentsRect().width())
            << text.toStdString();
    }

    // A day on: the next day's times, on the page shown.
    form->TurnIdlePage();
    form->StepMoment(86400);
    EXPECT_EQ(form->lblReadout->text(), line("Top point", top, Solstice + 86400));

    // At the station the line names it.
    form->stationControls->MakeStation();
    EXPECT_TRUE(form->IdleSunLines()[0].startsWith(QStringLiteral("Station: ")));

    // A notice stays.
    form->ShowNotice(QStringLiteral("A notice"));
    form->TurnIdlePage();
    EXPECT_EQ(form->lblReadout->text(), QStringLiteral("A notice"));

    // Off: no sun lines, no pages.
    form->mnuNight->trigger();
    EXPECT_FALSE(form->idlePageTimer->isActive());
    EXPECT_TRUE(form->IdleSunLines().isEmpty());
}

}  // namespace
}  // namespace quillon
