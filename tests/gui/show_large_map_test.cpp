// Exports from the main window: its two export buttons load a new large-image
// window, render the map turned by the heading into Picture1, preview it, and
// show the window modally until its close button.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "layout/label_cover.h"

#include "export/form_large.h"
#include "geometry/sphere.h"
#include "gui_support.h"
#include "mainwindow/form1.h"
#include "overlay/readout.h"
#include "overlay/round_overlay.h"
#include "overlay/target_overlay.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "render/render_map.h"
#include "render/render_round.h"
#include "support/export_files.h"

namespace quillon {
namespace {

using test::ShowCounter;
using test::WriteGrid;
using testing::ScriptedUser;

using test::Rgbx;

// What a test saw of one large-image window while it was open.
struct Seen {
    FormLarge *form = nullptr;
    QImage picture1;
    QImage preview;
    QPoint pos;
    QPoint centred;  // where a window of its size is centred on the screen
    bool visible = false;
    bool modal = false;
    QWidget *owner = nullptr;
};

// The main window loaded from a small grid and shown, as after start-up.
class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const std::string grid = folder.filePath(QStringLiteral("grid.dat")).toStdString();
        WriteGrid(grid, 90, 45);
        main = std::make_unique<Form1>(grid);
        ASSERT_FALSE(main->Load());
        main->show();
    }

    // Runs start (which starts an export) and, once the large-image window
    // is shown, whileOpen on it; then closes it with its close button.
    // Returns what was seen; fails the test if the window never shows.
    Seen Export(const std::function<void()> &start, const std::function<void(FormLarge &)> &whileOpen = {}) {
        Seen seen;
        bool returned = false;
        QTimer::singleShot(0, [&] {
            seen.form = dynamic_cast<FormLarge *>(QApplication::activeModalWidget());
            if (!seen.form) {
                ADD_FAILURE() << "no large-image window";
                return;
            }
            FormLarge &form = *seen.form;
            seen.picture1 = Rgbx(form.Picture1->Image());
            seen.preview = Rgbx(form.pctPreview->Image());
            seen.pos = form.pos();
            seen.centred = form.screen()->availableGeometry().center() - form.rect().center();
            seen.visible = form.isVisible();
            seen.modal = form.isModal();
            seen.owner = form.parentWidget();
            if (whileOpen) whileOpen(form);
            EXPECT_FALSE(returned);  // the export waits for the window
            QTest::mouseClick(form.pctClose, Qt::LeftButton, {}, QPoint(10, 10));
        });
        start();
        returned = true;
        return seen;
    }

    // The core renderer's picture for the main window's top point at the
    // given size and longitude offset.
    QImage CoreRender(int width, int height, double lonOffset) const {
        QImage image = NewMapImage(width, height);
        RenderMap(main->worldGrid, {main->session.dTopLat(), main->session.dTopLon(), lonOffset},
                  ImageTarget(image));
        return image;
    }

    // Large-image windows still loaded under the main window.
    int LoadedWindows() const {
        int n = 0;
        for (QObject *child : main->children()) n += dynamic_cast<FormLarge *>(child) != nullptr;
        return n;
    }

    QTemporaryDir folder;
    std::unique_ptr<Form1> main;
};

// Mean difference per colour channel between two pictures of one size.
double MeanDifference(const QImage &a, const QImage &b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

TEST_F(Exports, EachButtonRendersAndSavesItsSize) {
    struct Case {
        const char *name;
        forms::SpriteButton *Form1::*button;
        int width;
        int height;
    };
    const Case cases[] = {
        {"pct1000", &Form1::pct1000, 1000, 500},
        {"pct1600", &Form1::pct1600, 1600, 800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShowCounter progressShows(main->pctProgress);
        const QString F = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".bmp"));
        const Seen seen =
            Export([&] { QTest::mouseClick(main.get()->*c.button, Qt::LeftButton, {}, QPoint(56, 16)); },
                   [&](FormLarge &form) {
                       ScriptedUser user;
                       user.AnswerFor(form);
                       user.names = {F};
                       QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(56, 16));
                   });
        ASSERT_TRUE(seen.form);
        EXPECT_TRUE(seen.visible);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.owner, main.get());
        EXPECT_EQ(seen.pos, seen.centred);

        // The render, with the start-up heading as longitude offset, once,
        // with the progress bar showing meanwhile and hidden afterwards.
        const QImage expected = CoreRender(c.width, c.height, main->session.dHeading());
        EXPECT_EQ(main->session.dHeading(), DegToRad(180));
        EXPECT_EQ(seen.picture1, expected);
        EXPECT_EQ(progressShows.count, 1);
        EXPECT_FALSE(main->pctProgress->isVisible());

        ASSERT_EQ(seen.preview.size(), QSize(1000, 500));
        if (c.width == 1000) {
            EXPECT_EQ(seen.preview, expected);
        } else {
            // The same map reduced with a smooth filter: close to Qt's own
            // smooth reduction, and blending colours at the cell edges that
            // a pixel-picking copy would never show.
            const QImage reduced =
                expected.scaled(1000, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_LT(MeanDifference(seen.preview, reduced), 4.0);
            QSet<QRgb> colours;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) colours.insert(expected.pixel(x, y));
            int blended = 0;
            for (int y = 0; y < 500; ++y)
                for (int x = 0; x < 1000; ++x) blended += !colours.contains(seen.preview.pixel(x, y));
            EXPECT_GT(blended, 1000);
        }

        // The saved file is the full-size render.
        const testing::BitmapHeader header = testing::ReadBitmapHeader(F);
        EXPECT_TRUE(header.valid);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.bitsPerPixel, 24);
        EXPECT_EQ(Rgbx(QImage(F, "bmp")), expected);

        // Closing unloaded the window.
        EXPECT_EQ(LoadedWindows(), 0);
    }
}

TEST_F(Exports, TurnedByTheCurrentHeading) {
    const double heading = DegToRad(37);
    ASSERT_NE(CoreRender(1000, 500, heading), CoreRender(1000, 500, main->session.dHeading()));
    main->session.SetHeading(heading);
    main->DrawOverlay();
    const Seen seen = Export([&] { main->ShowLargeMap(1000, 500); });
    EXPECT_EQ(seen.picture1, CoreRender(1000, 500, heading));
}

// Every export loads a new window: centred again, no drag under way, and a
// save dialog without the name chosen in the last one.
TEST_F(Exports, SecondExportLoadsANewWindow) {
    const QString F = folder.filePath(QStringLiteral("first.bmp"));
    const Seen first = Export([&] { main->ShowLargeMap(1000, 500); },
                              [&](FormLarge &form) {
                                  ScriptedUser user;
                                  user.AnswerFor(form);
                                  user.names = {F, QString()};
                                  QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(56, 16));
                                  QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(56, 16));
                                  ASSERT_EQ(user.dialogs.size(), 2u);
                                  EXPECT_EQ(user.dialogs[1].typedName, QStringLiteral("first.bmp"));
                                  // Dragged away by the band, with the press left unreleased.
                                  QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(400, 10));
                                  QTest::mouseMove(&form, QPoint(440, 40));
                                  EXPECT_EQ(form.iMouseMode, 1);
                                  EXPECT_NE(form.pos(), first.centred);
                              });
    ASSERT_TRUE(first.form);
    EXPECT_EQ(LoadedWindows(), 0);

    ScriptedUser user;
    const Seen second = Export([&] { main->ShowLargeMap(1000, 500); },
                               [&](FormLarge &form) {
                                   EXPECT_EQ(form.iMouseMode, 0);
                                   user.AnswerFor(form);
                                   QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(56, 16));
                               });
    EXPECT_EQ(second.pos, second.centred);
    ASSERT_EQ(user.dialogs.size(), 1u);
    EXPECT_TRUE(user.dialogs[0].typedName.isEmpty());
    EXPECT_EQ(second.preview, second.picture1);
    EXPECT_EQ(LoadedWindows(), 0);
}

// With layers on, the window shows and saves the render with those layers
// over it (built for the export's size and heading), and its title band
// reads the pixel of Picture1 under the pointer on the preview.
TEST_F(Exports, LayersThatAreOnAreShownAndSaved) {
    main->mnuRings->trigger();
    main->mnuBearings->trigger();
    main->mnuNauticalMiles->trigger();
    main->session.SetHeading(DegToRad(-30));
    main->DrawOverlay();
    struct Case {
        int width, height;
        QPoint pointer;  // on the preview
        QPoint pixel;    // of Picture1
    };
    const Case cases[] = {{1000, 500, {500, 250}, {500, 250}},
                          {1600, 800, {500, 250}, {800, 400}},
                          {1600, 800, {999, 0}, {1598, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const QString F = folder.filePath(QStringLiteral("layers-%1-%2.png").arg(c.width).arg(c.pointer.x()));
        QString readout, readoutAfterLeave;
        const Seen seen = Export([&] { main->ShowLargeMap(c.width, c.height); },
                                 [&](FormLarge &form) {
                                     test::Mouse::Move(form.pctPreview, c.pointer);
                                     readout = form.lblReadout->text();
                                     QEvent leave(QEvent::Leave);
                                     QApplication::sendEvent(form.pctPreview, &leave);
                                     readoutAfterLeave = form.lblReadout->text();
                                     ScriptedUser user;
                                     user.AnswerFor(form);
                                     user.names = {F};
                                     QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(56, 16));
                                 });
        const RotatedView view{main->session.dTopLat(), main->session.dTopLon(), main->session.dHeading()};
        OverlayOptions options;
        options.rings = options.bearings = true;
        options.units = Units::Nmi;
        QImage expected = CoreRender(c.width, c.height, main->session.dHeading());
        const QImage render = expected;
        Overlay overlay = BuildOverlay(view, c.width, c.height, options, nullptr);
        PlaceLabels(overlay, PaintedLabels(), {layout::ExportButtonCover(c.width, c.height)});
        PaintOverlay(expected, overlay);
        ASSERT_NE(expected, render);
        EXPECT_EQ(seen.picture1, expected);
        EXPECT_EQ(Rgbx(QImage(F, "png")), expected) << "the saved file is the shown picture";
        // The start-up top point, the north pole, is drawn from 88° N.
        ASSERT_LT(main->session.Top().GivenLatitude(), view.topLat);
        EXPECT_EQ(readout.toStdString(),
                  DescribePixel(view, c.pixel.x(), c.pixel.y(), c.width, c.height, Units::Nmi) +
                      " \u00B7 drawn from 88.0\u00B0 N");
        EXPECT_TRUE(readoutAfterLeave.isEmpty());
    }
}

// "Round map" in an export: the core's disc as high as the export, around
// the same top point and turned by the same heading, with the layers that
// are on and the target, shown, read and saved; the rectangle comes back
// unchanged.
TEST_F(Exports, RoundMapIsTheCoresDiscOfTheExport) {
    main->session.SetHeading(DegToRad(37));
    main->DrawOverlay();
    struct Case {
        int width, height;
        bool layers;  // rings and bearings turned on (and left on)
        bool target;  // a target set (and left set)
        bool turned;  // "Turn with the dial" checked: turned by the heading, else north up
    };
    const Case cases[] = {
        {1000, 500, false, false, false}, {1000, 500, false, true, false}, {1600, 800, true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << (c.target ? " with a target" : "") << (c.turned ? ", turned" : ""));
        if (c.layers) {
            main->mnuRings->trigger();
            main->mnuBearings->trigger();
        }
        if (c.target) main->targetControls->SetTarget({-41.3, 174.8});
        QAction *turn = main->stationControls->mnuTurnDisc;
        if (c.turned != turn->isChecked()) turn->trigger();
        const int n = c.height;
        const RoundView view{main->session.Top().GivenLatitude(), main->session.dTopLon(),
                             c.turned ? main->session.dHeading() : 0.0};
        QImage disc = NewMapImage(n, n);
        RenderRound(main->worldGrid, view, ImageTarget(disc), 0);
        disc.reinterpretAsFormat(QImage::Format_RGBA8888);
        if (c.layers || c.target) {
            Overlay overlay;
            if (c.layers) overlay = BuildRoundOverlay(view, n, main->session.Choices().Overlay(), nullptr);
            overlay.width = overlay.height = n;
            if (c.target) AddTargetToRound(view, {-41.3, 174.8}, overlay);
            PlaceLabels(overlay, PaintedLabels(), DiscPlacer(layout::ExportButtonCover(n, n, true)));
            const QImage plain = disc;
            disc = disc.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            PaintOverlay(disc, overlay);
            disc = disc.convertToFormat(QImage::Format_RGBA8888);
            ASSERT_NE(disc, plain);
        }
        // As a bitmap holds it: the colours, the outside black.
        QImage opaque = disc;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) opaque.setPixel(x, y, opaque.pixel(x, y) | 0xFF000000u);
        opaque = Rgbx(opaque);

        const QString name = QStringLiteral("round-%1%2").arg(n).arg(c.target ? "-target" : "");
        const QString png = folder.filePath(name + QStringLiteral(".png"));
        const QString bmp = folder.filePath(name + QStringLiteral(".bmp"));
        QImage shown, preview, back;
        QString centre;
        const Seen seen = Export([&] { main->ShowLargeMap(c.width, c.height); },
                                 [&](FormLarge &form) {
                                     QTest::mouseClick(form.pctRound, Qt::LeftButton, {}, QPoint(56, 16));
                                     shown = Rgbx(form.Picture1->Image());
                                     preview = Rgbx(form.pctPreview->Image());
                                     test::Mouse::Move(form.pctPreview, {500, 250});
                                     centre = form.lblReadout->text();
                                     ScriptedUser user;
                                     user.AnswerFor(form);
                                     user.names = {png, bmp};
                                     QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(56, 16));
                                     QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(56, 16));
                                     QTest::mouseClick(form.pctRound, Qt::LeftButton, {}, QPoint(56, 16));
                                     back = Rgbx(form.Picture1->Image());
                                 });
        ASSERT_TRUE(seen.form);
        EXPECT_EQ(shown, opaque);
        EXPECT_EQ(back, seen.picture1);

        // The preview: the disc at its middle, reduced for the larger export.
        const QImage middle = preview.copy(250, 0, 500, 500);
        if (n == 500) {
            EXPECT_EQ(middle, opaque);
        } else {
            EXPECT_LT(MeanDifference(
                          middle, opaque.scaled(500, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                      4.0);
        }
        EXPECT_EQ(preview.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(preview.pixel(999, 499), qRgb(0, 0, 0));

        // The centre of the preview reads the disc's pixel there.
        RoundPixel pixel{};
        ASSERT_TRUE(RoundView::PixelOf(n / 2, n / 2, n, pixel));
        EXPECT_EQ(centre.toStdString(), DescribePixel(view.Rotated(), pixel.step, pixel.ring, 8 * n, 2 * n,
                                                      main->session.Choices().units));

        EXPECT_EQ(QImage(png, "png").convertToFormat(QImage::Format_RGBA8888), disc);
        EXPECT_EQ(Rgbx(QImage(bmp, "bmp")), opaque);
    }
}

// The rectangle of an export where the round map was never asked for is
// exactly as before, and the disc is not drawn at all.
TEST_F(Exports, RectangleAloneDrawsNoDisc) {
    ShowCounter renders(main->pctProgress);
    const Seen seen = Export([&] { main->ShowLargeMap(1000, 500); });
    EXPECT_EQ(renders.count, 1);
    EXPECT_EQ(seen.picture1, CoreRender(1000, 500, main->session.dHeading()));
    EXPECT_EQ(seen.preview, seen.picture1);
}

}  // namespace
}  // namespace quillon
