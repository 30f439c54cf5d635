// The target in the main window: Ctrl+click and a click on the preview set
// it, the plain clicks keep their meaning, Escape clears it, the readout
// gives its figures off the maps, "Go to…" reads places, and it persists.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <string>

#include "geometry/sphere.h"
#include "gui_support.h"
#include "mainwindow/beam_dialog.h"
#include "mainwindow/form1.h"
#include "mainwindow/target_controls.h"
#include "overlay/readout.h"
#include "overlay/target_overlay.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "places/place_text.h"
#include "render/render_map.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::LoadedMainWindow;
using test::Rgbx;

class Target : public LoadedMainWindow {
protected:
    void CtrlClick(QWidget *w, QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::ControlModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::ControlModifier);
        QApplication::sendEvent(w, &release);
    }
    void Click(QWidget *w, Qt::MouseButton b, QPointF at) {
        test::Mouse::Press(w, b, at);
        test::Mouse::Release(w, b, at);
    }
    // The preview as the engine renders it, with the target drawn over it.
    QImage PreviewWithTarget(LatLon target) const {
        QImage image = NewMapImage(PlainMapWidth, PlainMapHeight);
        const RotatedView view{form.session.dTopLat(), form.session.dTopLon(), 0};
        RenderMap(form.worldGrid, view, ImageTarget(image));
        Overlay overlay;
        overlay.width = PlainMapWidth;
        overlay.height = PlainMapHeight;
        AddTargetToRotated(view, target, overlay);
        PaintOverlay(image, overlay);
        return image;
    }
};

// Ctrl+click chooses the target and leaves the top point; the plain left
// and right clicks still choose the top point and its antipode, and keep
// the target.
TEST_F(Target, CtrlClickSetsTheTargetPlainClicksKeepTheirMeaning) {
    const double topLat = form.session.dTopLat(), topLon = form.session.dTopLon();
    CtrlClick(form.pctNormal, {150, 50});  // 36° N, 72° W
    ASSERT_TRUE(form.targetControls->Target());
    EXPECT_NEAR(form.targetControls->Target()->lat, 54, 1e-9);
    EXPECT_NEAR(form.targetControls->Target()->lon, -72, 1e-9);
    EXPECT_EQ(form.session.dTopLat(), topLat);
    EXPECT_EQ(form.session.dTopLon(), topLon);
    // The preview shows the target over the render.
    EXPECT_EQ(Rgbx(form.pctNew->Image()), Rgbx(PreviewWithTarget({54, -72})));

    Click(form.pctNormal, Qt::LeftButton, {250, 125});
    EXPECT_EQ(form.txtLat->text(), QStringLiteral("0"));
    EXPECT_EQ(form.txtLon->text(), QStringLiteral("0"));
    Click(form.pctNormal, Qt::RightButton, {250, 125});
    EXPECT_EQ(form.txtLon->text(), QStringLiteral("-180"));
    ASSERT_TRUE(form.targetControls->Target());
    EXPECT_NEAR(form.targetControls->Target()->lat, 54, 1e-9);
    // Redrawn for the new top point.
    EXPECT_EQ(Rgbx(form.pctNew->Image()), Rgbx(PreviewWithTarget({54, -72})));
}

// A click on the preview makes the point under it the target; Escape clears
// it and the preview is the bare render again.
TEST_F(Target, PreviewClickSetsItEscapeClearsIt) {
    const QImage bare = form.pctNew->Image();
    Click(form.pctNew, Qt::LeftButton, {100, 80});
    ASSERT_TRUE(form.targetControls->Target());
    const PixelReading p = ReadPixel({form.session.dTopLat(), form.session.dTopLon(), 0}, 100, 80,
                                     PlainMapWidth, PlainMapHeight);
    EXPECT_NEAR(form.targetControls->Target()->lat, p.lat, 1e-12);
    EXPECT_NE(Rgbx(form.pctNew->Image()), Rgbx(bare));

    form.targetControls->mnuClearTarget->trigger();
    EXPECT_FALSE(form.targetControls->Target());
    EXPECT_EQ(Rgbx(form.pctNew->Image()), Rgbx(bare));
    EXPECT_EQ(form.targetControls->mnuClearTarget->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(form.targetControls->mnuGoTo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
}

// Off the maps the groove gives the target's figures: position, short path
// and long path, in the window's units.
TEST_F(Target, ReadoutOffTheMapsGivesTheTargetsFigures) {
    form.SetTopPoint(-51.5, -0.12);  // screen latitude: 51.5° N
    form.targetControls->SetTarget({40.7, -74});
    test::Mouse::Move(form.pctNormal, {10, 10});
    EXPECT_FALSE(form.lblReadout->text().startsWith(QStringLiteral("Target")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form.pctNormal, &leave);
    EXPECT_EQ(form.lblReadout->text(),
              QStringLiteral("Target 40.70\u00B0 N 74.00\u00B0 W \u00B7 288\u00B0 5,571 km \u00B7 "
                             "long 108\u00B0 34,459 km"));
    form.mnuMiles->trigger();
    QApplication::sendEvent(form.pctNormal, &leave);
    EXPECT_EQ(form.lblReadout->text(),
              QStringLiteral("Target 40.70\u00B0 N 74.00\u00B0 W \u00B7 288\u00B0 3,462 mi \u00B7 "
                             "long 108\u00B0 21,412 mi"));
}

// "Go to…" with a locator moves the top point or sets the target; bad text
// keeps the dialog open with the reason and changes nothing.
TEST_F(Target, GoToReadsPlaces) {
    form.targetControls->mnuGoTo->trigger();
    GoToDialog *dialog = form.targetControls->goToDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->txtPlace->setText(QStringLiteral("IO91w"));
    dialog->cmdTopPoint->click();
    ASSERT_EQ(form.targetControls->goToDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->lblMessage->text(),
              QStringLiteral("'IO91w' is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters."));
    EXPECT_FALSE(form.targetControls->Target());

    dialog->txtPlace->setText(QStringLiteral("IO91wm"));
    dialog->cmdTopPoint->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(form.txtLat->text(), QStringLiteral("51.5"));
    EXPECT_EQ(form.txtLon->text(), QStringLiteral("-0.1"));
    EXPECT_EQ(form.session.dTopLat(), DegToRad(-LocatorCentre("IO91wm")->lat));
    // The groove says what was understood, as the tools word it.
    EXPECT_EQ(form.lblReadout->text().toStdString(),
              "locator IO91wm (the centre of the square, 51.52\u00B0 N, 0.13\u00B0 W)");
    QApplication::processEvents();  // the dialog deletes itself

    form.targetControls->ShowGoTo();
    dialog = form.targetControls->goToDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->txtPlace->setText(QStringLiteral("FN20xr"));
    dialog->cmdTarget->click();
    ASSERT_TRUE(form.targetControls->Target());
    EXPECT_EQ(form.targetControls->Target()->lat, LocatorCentre("FN20xr")->lat);
    EXPECT_EQ(form.txtLat->text(), QStringLiteral("51.5"));  // the top point stays
}

// Go to… reads cities, countries and call signs, and a name typed in part
// is the first place its completion offers.
TEST_F(Target, GoToCompletesNames) {
    form.targetControls->mnuGoTo->trigger();
    GoToDialog *dialog = form.targetControls->goToDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->txtPlace, QStringLiteral("Toky"));
    const QAbstractItemModel *offers = dialog->txtPlace->completer()->model();
    ASSERT_GE(offers->rowCount(), 1);
    EXPECT_EQ(offers->index(0, 0).data().toString(), QStringLiteral("Tokyo, JP"));
    dialog->cmdTarget->click();
    ASSERT_TRUE(form.targetControls->Target());
    EXPECT_NEAR(form.targetControls->Target()->lat, 35.69, 0.01);
    EXPECT_NEAR(form.targetControls->Target()->lon, 139.69, 0.01);
    QApplication::processEvents();

    for (const char *text : {"JA1ABC", "Koln", "USA"}) {
        form.targetControls->ShowGoTo();
        dialog = form.targetControls->goToDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->txtPlace->setText(QString::fromUtf8(text));
        dialog->cmdTarget->click();
        EXPECT_FALSE(dialog->isVisible()) << text << ": " << dialog->lblMessage->text().toStdString();
        QApplication::processEvents();
    }
    EXPECT_NEAR(form.targetControls->Target()->lat, 39.2, 1);  // the United States' one point

    // Moving the top point, the groove says what was understood; a reading
    // longer than the groove ends in an ellipsis within it.
    const struct {
        const char *typed, *groove;
    } tops[] = {{"Tokyo", "Tokyo, Japan (35.69\u00B0 N, 139.69\u00B0 E)"},
                {"JA1ABC", "JA1ABC: Japan (cty.dat, 36.40\u00B0 N, 138.38\u00B0 E)"},
                {"51.5, -0.12", "51.50\u00B0 N, 0.12\u00B0 W"},
                {"USA", "United States (3"}};
    for (const auto &top : tops) {
        form.targetControls->ShowGoTo();
        dialog = form.targetControls->goToDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->txtPlace->setText(QString::fromUtf8(top.typed));
        dialog->cmdTopPoint->click();
        const QString groove = form.lblReadout->text();
        EXPECT_TRUE(groove.startsWith(QString::fromUtf8(top.groove))) << groove.toStdString();
        EXPECT_LE(form.lblReadout->fontMetrics().horizontalAdvance(groove),
                  form.lblReadout->contentsRect().width());
        QApplication::processEvents();
    }
    EXPECT_TRUE(form.lblReadout->text().endsWith(QChar(0x2026)));  // the country's long reading
}

// "Beam headings…": one row per place with the bearings and distances of
// the path from the top point and the WGS84 azimuth beside the sphere's; the
// filter hides rows, a chosen row becomes the target and the shown rows are
// saved as CSV.
TEST_F(Target, BeamHeadingsTable) {
    form.SetTopPoint(-51.5, -0.12);  // screen latitude: 51.5° N
    form.targetControls->mnuBeamHeadings->trigger();
    BeamDialog *dialog = form.targetControls->beamDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->cboList->setCurrentIndex(1);  // cty.dat's entities
    QTableWidget *grid = dialog->grdRows;
    ASSERT_GT(grid->rowCount(), 300);
    const LatLon from = TopPointOf({form.session.dTopLat(), form.session.dTopLon(), 0});
    for (int r = 0; r < grid->rowCount(); ++r) {
        const LatLon at{grid->item(r, 0)->data(Qt::UserRole).toDouble(),
                        grid->item(r, 0)->data(Qt::UserRole + 1).toDouble()};
        const GreatCircle gc = Solve(from, at);
        EXPECT_NEAR(grid->item(r, 2)->data(Qt::DisplayRole).toDouble(), gc.shortBearing.value_or(0), 0.051);
        EXPECT_NEAR(grid->item(r, 3)->data(Qt::DisplayRole).toDouble(), ArcLength(gc.sigma, Units::Km),
                    0.051);
    }
    dialog->txtFilter->setText(QStringLiteral("japan"));
    int shown = 0, japan = -1;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (!grid->isRowHidden(r)) {
            ++shown;
            japan = r;
        }
    }
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(grid->item(japan, 1)->text(), QStringLiteral("JA"));
    // GeographicLib's GeodSolve -i from 51.5 -0.12 to 36.40 138.38 gives the
    // azimuth 32.3397° (the sphere's bearing: 32.3758°).
    EXPECT_EQ(grid->item(japan, 6)->data(Qt::DisplayRole).toDouble(), 32.3);
    EXPECT_EQ(grid->item(japan, 2)->data(Qt::DisplayRole).toDouble(), 32.4);
    const QString csv = dialog->Csv();
    EXPECT_TRUE(csv.startsWith(
        QStringLiteral("Name,Prefix,Short \u00B0,Short km,Long \u00B0,Long km,WGS84 \u00B0\nJapan,JA,")))
        << csv.toStdString();
    EXPECT_EQ(csv.count(QLatin1Char('\n')), 2);
    const QString path = QDir::temp().filePath(QStringLiteral("quillon-beam-test.csv"));
    ASSERT_TRUE(dialog->SaveCsv(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), csv);
    saved.remove();
    dialog->ChooseRow(japan);
    ASSERT_TRUE(form.targetControls->Target());
    EXPECT_EQ(form.targetControls->Target()->lat, 36.40);
    EXPECT_EQ(form.targetControls->Target()->lon, 138.38);
    dialog->close();
    QApplication::processEvents();
}

// The country file chosen in the window is read for call signs from then on.
TEST_F(Target, CountryFileFromTheSettings) {
    const QString path = QDir::temp().filePath(QStringLiteral("quillon-window-cty.dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Testland: 14: 27: EU: 10.00: -20.00: -1.0: T9Z:\n    T9Z;\n");
    file.close();
    EXPECT_EQ(form.targetControls->SetCtyPath(path), QString());
    form.targetControls->ShowGoTo();
    GoToDialog *dialog = form.targetControls->goToDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->txtPlace->setText(QStringLiteral("T9ZAB"));
    dialog->cmdTarget->click();
    ASSERT_TRUE(form.targetControls->Target()) << dialog->lblMessage->text().toStdString();
    EXPECT_EQ(form.targetControls->Target()->lat, 10.0);
    EXPECT_EQ(form.targetControls->Target()->lon, 20.0);
    QApplication::processEvents();
    EXPECT_EQ(form.targetControls->SetCtyPath(QString()), QString());  // Debian's copy again
    file.remove();
}

// The target is kept with the window's choices: a new window starts with it.
TEST_F(Target, Persists) {
    form.targetControls->SetTarget({-41.3, 174.8});
    {
        Form1 second{gridPath, [this] { return now; }};
        ASSERT_FALSE(second.Load());
        ASSERT_TRUE(second.targetControls->Target());
        EXPECT_EQ(second.targetControls->Target()->lat, -41.3);
        EXPECT_EQ(second.targetControls->Target()->lon, 174.8);
    }
    form.targetControls->ClearTarget();
    Form1 third{gridPath, [this] { return now; }};
    ASSERT_FALSE(third.Load());
    EXPECT_FALSE(third.targetControls->Target());
}

}  // namespace
}  // namespace quillon
