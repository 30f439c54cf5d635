// The main window: start-up, the plain map's click handler, the overlay, the
// preview render and the window chrome, driven by synthetic events on a small
// grid file written by the tests.
#include <QApplication>
#include <QLocale>
#include <QSplashScreen>
#include <QTest>

#include <clocale>
#include <cmath>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "assets.h"
#include "geometry/plain_view.h"
#include "geometry/rounding.h"
#include "geometry/sphere.h"
#include "gui_support.h"
#include "mainwindow/form1.h"
#include "paint/image_target.h"
#include "render/render_map.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::ShowCounter;
using test::TempFolder;

// Opaque red. QImage::pixel() returns the alpha in the top byte, 0xFF for a pixel without
// transparency, so the constant needs that byte to compare equal.
constexpr QRgb Red = 0xFFFF0000;

QImage NewImage(int w, int h) { return NewMapImage(w, h); }

PixelTarget TargetOf(QImage &image) { return ImageTarget(image); }

// The preview as the engine draws it for the top point (lat, lon), degrees.
QImage EngineRender(const WorldGrid &grid, double lat, double lon) {
    // The angles arrive in degrees and the engine takes radians. The third value stays 0 whatever
    // the window's heading, because the heading only slides the strip: the start-up picture must
    // match this render although the heading is then Pi.
    QImage image = NewImage(PlainMapWidth, PlainMapHeight);
    RenderMap(grid, {DegToRad(lat), DegToRad(lon), 0}, TargetOf(image));
    return image;
}

QImage EngineThumbnail(const WorldGrid &grid) {
    QImage image = NewImage(PlainMapWidth, PlainMapHeight);
    DrawThumbnail(grid, TargetOf(image));
    return image;
}

// Pixels of the plain map that differ from the thumbnail: all must be marker
// pixels within 8 pixels of one centre.
void ExpectOneMarkerAt(const QImage &plain, const QImage &thumbnail, QPointF centre) {
    // Counts the differing pixels. A second marker left behind elsewhere would break the distance
    // check below, and a wrong colour the check against Red.
    int marker = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == thumbnail.pixel(x, y)) continue;
            ++marker;
            EXPECT_EQ(plain.pixel(x, y), Red) << x << ", " << y;
            EXPECT_LE(std::hypot(x - centre.x(), y - centre.y()), 8.0) << x << ", " << y;
        }
    }
    // Without a lower bound, a plain map equal to the thumbnail would pass, since the loop would
    // then have nothing to check.
    EXPECT_GT(marker, 20) << "the marker circle is missing";
}

// Gives each test a shown, loaded window together with the test's own copy of the same grid, from
// which the expected pictures are computed through the engine and not read back from the window.
class MainWindowTest : public ::testing::Test {
protected:
    // The window was constructed with only the path, so the file must be written before Load()
    // reads it. Both loaders return an error that is true on failure, hence ASSERT_FALSE. The
    // window is shown last, after a successful load.
    void SetUp() override {
        test::WriteGrid(gridPath, 360, 180);
        ASSERT_FALSE(LoadWorldGrid(gridPath, grid));
        ASSERT_FALSE(form.Load());
        form.show();
    }

    // Where the marker belongs, in pixels of the 500 x 250 map, with the latitude negative in the
    // upper half. At start-up, -88° gives 250 * -88 / 180 + 125 = 2.8 and longitude 0° gives 250,
    // so the circle sits at the top edge.
    QPointF MarkerCentre() const {
        return {float(500 * form.session.dTopLon() / TwoPi + 250.0),
                float(250 * form.session.dTopLat() / Pi + 125.0)};
    }

    void Click(Qt::MouseButton button, QPoint at) {
        test::Mouse::Press(form.pctNormal, button, at);
        test::Mouse::Release(form.pctNormal, button, at);
    }

    // The order of these members matters: gridPath is built from folder and form from gridPath,
    // and destruction runs in reverse, so the window is gone before its folder object.
    TempFolder folder;
    std::string gridPath = folder.Path("Zarnscr.dat");
    WorldGrid grid;
    Form1 form{gridPath};
    // No test here expects a modal window: a release that wrongly starts an
    // export fails at once instead of waiting for a close that never comes.
    test::ModalWatch modals;
};

// Checks the state left by Load() before any input: texts, heading, needle, strip, focus and
// pictures.
TEST_F(MainWindowTest, StartUpState) {
    EXPECT_EQ(form.txtLat->text(), "90");
    EXPECT_EQ(form.txtLon->text(), "0");
    for (forms::TextBox *box : {form.txtLat, form.txtLon}) {
        EXPECT_EQ(box->BackColor(), 0x00FFFFFFu);
        EXPECT_EQ(box->ForeColor(), 0x00000000u);
    }
    EXPECT_EQ(form.session.dHeading(), Pi);
    // The session counts north as negative while the box shows north as positive. The box keeps
    // the 90 that was set, but the render has raised the stored -90° to -88°.
    EXPECT_EQ(form.session.dTopLat(), DegToRad(-88));
    EXPECT_EQ(form.session.dTopLon(), 0);
    EXPECT_EQ(form.iMouseMode, 0);
    EXPECT_EQ(form.iWaitDepth, 0);
    EXPECT_FALSE(form.bUpdating);
    EXPECT_EQ(form.lThumbWidth, 500);
    EXPECT_EQ(form.lThumbHeight, 250);
    // A heading of Pi scrolls the strip by half its width. The two copies, each 500 pixels wide,
    // lie end to end from -250 and from 250, so together they leave no gap between 0 and 500.
    EXPECT_EQ(form.pctNew->x(), -250);
    EXPECT_EQ(form.pctTwo->x(), 250);
    // Needle straight down, tip 36 pixels below the centre.
    EXPECT_FLOAT_EQ(form.Line1->X2, 276);
    EXPECT_FLOAT_EQ(form.Line1->Y2, 646);
    EXPECT_FALSE(form.pctProgress->isVisible());
    EXPECT_FALSE(form.pctSourceSmall->isVisible());
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(form.pctNormal->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(form.focusWidget(), form.pctNormal);
    EXPECT_EQ(form.windowTitle(), "Quillon");
    EXPECT_EQ(form.size(), QSize(542, 680));
    for (QWidget *w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QSplashScreen *>(w)) << "the splash must be gone";
    }

    // pctSourceSmall holds the bare thumbnail, and pctNormal the same picture with the marker
    // drawn on it.
    const QImage thumbnail = EngineThumbnail(grid);
    EXPECT_EQ(form.pctSourceSmall->Image(), thumbnail);
    ExpectOneMarkerAt(form.pctNormal->Image(), thumbnail, MarkerCentre());
    EXPECT_EQ(form.pctNew->Image(), EngineRender(grid, -88, 0));
    EXPECT_EQ(form.pctTwo->Picture(), form.pctNew->Image());

    const QImage buttons(assets::windowButtons);
    const QImage exports(assets::exportButtons);
    // Two images of different formats compare unequal even when their pixels look the same, so the
    // cell cut from the sheet is converted to RGBX8888 before it is compared.
    auto face = [](const QImage &sheet, QRect cell) {
        return sheet.copy(cell).convertToFormat(QImage::Format_RGBX8888);
    };
    EXPECT_EQ(form.pctClose->Image(), face(buttons, {0, 0, 20, 20}));
    EXPECT_EQ(form.pctMinimize->Image(), face(buttons, {0, 20, 20, 20}));
    EXPECT_EQ(form.pct1000->Image(), face(exports, {0, 33, 113, 33}));
    EXPECT_EQ(form.pct1600->Image(), face(exports, {0, 0, 113, 33}));
}

// A left click takes the point itself: (100, 50) gives 50 * 180 / 250 - 90 = -54 and 100 * 360 /
// 500 - 180 = -108. A right click takes the opposite point, with the row mirrored and the column
// moved by half the width: (250 - 50) * 180 / 250 - 90 = 54 and 350 * 360 / 500 - 180 = 72.
TEST_F(MainWindowTest, ClicksSetTheTopPointAndTheBoxes) {
    struct Case {
        Qt::MouseButton button;
        QPoint at;
        double lat, lon;  // passed to SetTopPoint, degrees
        const char *latText, *lonText;
    };
    // The stored radians are compared exactly, so the uneven values are written out as arithmetic
    // and not as rounded decimals. The boxes round to one decimal: -89.28 is shown as 89.3, with
    // the sign turned.
    const Case cases[] = {
        {Qt::LeftButton, {250, 125}, 0, 0, "0", "0"},
        {Qt::LeftButton, {0, 0}, -90, -180, "90", "-180"},
        {Qt::LeftButton, {100, 50}, -54, -108, "54", "-108"},
        {Qt::RightButton, {100, 50}, 54, 72, "-54", "72"},
        {Qt::RightButton, {0, 0}, 90, 0, "-90", "0"},
        {Qt::RightButton, {250, 125}, 0, -180, "0", "-180"},
        {Qt::RightButton,
         {499, 10},
         (250 - 10.0) * 180 / 250 - 90,
         (249 * 360) / 500.0 - 180,
         "-82.8",
         "-0.7"},
        {Qt::LeftButton, {1, 1}, 1 * 180.0 / 250 - 90, 1 * 360.0 / 500 - 180, "89.3", "-179.3"},
        {Qt::LeftButton, {499, 249}, 249 * 180.0 / 250 - 90, 499 * 360.0 / 500 - 180, "-89.3", "179.3"},
    };
    // The clicks all go to the same window, so each one must fully replace the point and texts of
    // the one before.
    for (const Case &c : cases) {
        Click(c.button, c.at);
        EXPECT_EQ(form.txtLat->text(), c.latText) << c.at.x() << ", " << c.at.y();
        EXPECT_EQ(form.txtLon->text(), c.lonText) << c.at.x() << ", " << c.at.y();
        // The full value is stored; a render raises it to -88° at most.
        EXPECT_EQ(form.session.dTopLat(), std::max(DegToRad(c.lat), DegToRad(-88)));
        EXPECT_EQ(form.session.dTopLon(), DegToRad(c.lon));
    }
}

TEST_F(MainWindowTest, MiddleClickAndDragMovesChangeNothing) {
    // A render shows the progress bar, so counting the times pctProgress is shown counts the
    // renders.
    ShowCounter renders(form.pctProgress);
    const double lat = form.session.dTopLat();
    Click(Qt::MiddleButton, {100, 50});
    EXPECT_EQ(renders.count, 0);
    EXPECT_EQ(form.session.dTopLat(), lat);
    EXPECT_EQ(form.txtLat->text(), "90");

    // A press sets the point once; the drag and the release do nothing more.
    QTest::mousePress(form.pctNormal, Qt::LeftButton, {}, {100, 50});
    QTest::mouseMove(form.pctNormal, {300, 200});
    // This point lies outside the 500 x 250 map. The boxes must still show the pressed point
    // afterwards, not one clamped to the edge.
    QTest::mouseMove(form.pctNormal, {600, -20});
    QTest::mouseRelease(form.pctNormal, Qt::LeftButton, {}, {600, -20});
    EXPECT_EQ(renders.count, 1);
    EXPECT_EQ(form.txtLat->text(), "54");
    EXPECT_EQ(form.txtLon->text(), "-108");
}

TEST_F(MainWindowTest, PreviewIsTheEngineRenderAndOneMarkerRemains) {
    Click(Qt::LeftButton, {400, 30});
    Click(Qt::RightButton, {100, 180});
    // The second click is a right click at (100, 180), so the point is its opposite: 70 * 180 /
    // 250 - 90 = -39.6 and 350 * 360 / 500 - 180 = 72.
    const double lat = (250 - 180) * 180.0 / 250 - 90;
    const double lon = (350 * 360) / 500.0 - 180;
    EXPECT_EQ(form.pctNew->Image(), EngineRender(grid, lat, lon));
    EXPECT_EQ(form.pctTwo->Picture(), form.pctNew->Image());
    // The first click put the marker at (400, 30), the second puts it at (350, 70). They are far
    // more than 8 pixels apart, so any rest of the first would be found.
    ExpectOneMarkerAt(form.pctNormal->Image(), EngineThumbnail(grid), MarkerCentre());
    // The strip keeps its place: the heading did not change.
    EXPECT_EQ(form.pctNew->x(), -250);
}

TEST_F(MainWindowTest, StripAndNeedleFollowTheHeading) {
    struct Case {
        double degrees;
        int a;  // scroll in pixels
    };
    // The scroll is the heading, brought into one full turn, times 500 / 360. -45° counts as 315°
    // and gives 437.5, so 438. Halves go to the even number: 9° is 12.5 and gives 12, while 27° is
    // 37.5 and gives 38.
    const Case cases[] = {
        {0, 0},    {-45, 438}, {-90, 375}, {-180, 250}, {180, 250}, {-270, 125},
        {90, 125}, {9, 12},    {27, 38},   {359, 499},  {-1, 499},
    };
    for (const Case &c : cases) {
        form.session.SetHeading(DegToRad(c.degrees));
        form.DrawOverlay();
        EXPECT_EQ(form.pctNew->x(), -c.a) << c.degrees;
        EXPECT_EQ(form.pctTwo->x(), 500 - c.a) << c.degrees;
        EXPECT_EQ(form.pctNew->y(), 0);
        // The heading is read back from the session because the end points below are compared
        // exactly. The session may hold another turn of the angle, whose sine can differ in the
        // last bits.
        const double h = form.session.dHeading();
        EXPECT_EQ(form.Line1->X1, 276);
        EXPECT_EQ(form.Line1->Y1, 610);
        // Both terms are subtracted, so the needle turns anticlockwise as the heading grows: 0°
        // points up, and 90° points left, to x = 276 - 36 = 240. The cast matches the single
        // precision of the line's coordinates.
        EXPECT_EQ(form.Line1->X2, float(276 - std::sin(h) * 36)) << c.degrees;
        EXPECT_EQ(form.Line1->Y2, float(610 - std::cos(h) * 36)) << c.degrees;
        // Line2 and Line3 form the arrowhead. They start 30 pixels from the centre, Pi / 20 (9°)
        // to either side of the needle, and end at its tip.
        EXPECT_EQ(form.Line2->X1, float(276 - std::sin(h + Pi / 20) * 30)) << c.degrees;
        EXPECT_EQ(form.Line2->Y1, float(610 - std::cos(h + Pi / 20) * 30)) << c.degrees;
        EXPECT_EQ(form.Line3->X1, float(276 - std::sin(h - Pi / 20) * 30)) << c.degrees;
        EXPECT_EQ(form.Line3->Y1, float(610 - std::cos(h - Pi / 20) * 30)) << c.degrees;
        EXPECT_EQ(form.Line2->X2, form.Line1->X2);
        EXPECT_EQ(form.Line2->Y2, form.Line1->Y2);
        EXPECT_EQ(form.Line3->X2, form.Line1->X2);
        EXPECT_EQ(form.Line3->Y2, form.Line1->Y2);
    }
    // Heading 0: the needle points straight up.
    form.session.SetHeading(0);
    form.DrawOverlay();
    EXPECT_EQ(form.Line1->X2, 276);
    EXPECT_EQ(form.Line1->Y2, 574);
}

TEST_F(MainWindowTest, TitleBandDragsTheWindowFromRow28NotRow29) {
    const QPoint start = form.pos();
    // Row 29 is the first row below the band, so this press must not start a drag.
    QTest::mousePress(&form, Qt::LeftButton, {}, {100, 29});
    EXPECT_EQ(form.iMouseMode, 0);
    QTest::mouseMove(&form, {110, 29});
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {110, 29});
    EXPECT_EQ(form.pos(), start);

    QTest::mousePress(&form, Qt::LeftButton, {}, {100, 28});
    EXPECT_EQ(form.iMouseMode, 1);
    // Positions are relative to the window: from (100, 28) to (130, 8) is 30 right and 20 up. The
    // release below names the same local point after the window has moved, and must not shift it a
    // second time.
    QTest::mouseMove(&form, {130, 8});
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {130, 8});
    EXPECT_EQ(form.pos(), start + QPoint(30, -20));
    EXPECT_EQ(form.iMouseMode, 0);
}

TEST_F(MainWindowTest, MinimizeAndCloseButtons) {
    QTest::mouseClick(form.pctMinimize, Qt::LeftButton, {}, {10, 10});
    EXPECT_TRUE(form.isMinimized());
    form.showNormal();
    // Once the window is restored, the button must show its unpressed face again.
    EXPECT_EQ(form.pctMinimize->Image(),
              QImage(assets::windowButtons).copy(0, 20, 20, 20).convertToFormat(QImage::Format_RGBX8888));

    QTest::mousePress(form.pctClose, Qt::LeftButton, {}, {10, 10});
    // The button is 20 pixels wide, so x = 25 lies outside it and the press is abandoned. The full
    // click that closes the window comes last because it hides the form.
    QTest::mouseRelease(form.pctClose, Qt::LeftButton, {}, {25, 10});  // released outside
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(form.pctClose, Qt::LeftButton, {}, {10, 10});
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, ExportButtonFacesFollowThePointer) {
    // The sheet has the unpressed faces at x = 0 and the pressed ones at x = 113.
    auto face = [](QRect cell) {
        return QImage(assets::exportButtons).copy(cell).convertToFormat(QImage::Format_RGBX8888);
    };
    // Pressed and moved off again: no export starts (the release is outside).
    QTest::mousePress(form.pct1600, Qt::LeftButton, {}, {50, 10});
    EXPECT_EQ(form.pct1600->Image(), face({113, 0, 113, 33}));
    // Column 113 is the first one off the button, and (112, 32) below is its last pixel. With the
    // mouse button still held, coming back must bring the pressed face back.
    QTest::mouseMove(form.pct1600, {113, 10});
    EXPECT_EQ(form.pct1600->Image(), face({0, 0, 113, 33}));
    QTest::mouseMove(form.pct1600, {112, 32});
    EXPECT_EQ(form.pct1600->Image(), face({113, 0, 113, 33}));
    QTest::mouseRelease(form.pct1600, Qt::LeftButton, {}, {50, 33});
    EXPECT_EQ(form.pct1600->Image(), face({0, 0, 113, 33}));
}

// A release exports only on the button itself (0 <= x < 113, 0 <= y < 33).
// The exports that do start are closed by the fixture's modal watch.
TEST_F(MainWindowTest, ExportButtonsExportOnlyOnReleasesOnThem) {
    ShowCounter renders(form.pctProgress);
    struct Case {
        const char *name;
        forms::SpriteButton *Form1::*button;
        QPointF at;  // the release
        int exports;
    };
    // The fractions guard the edges against conversion to whole pixels. Truncating -0.5 would give
    // 0 and export by mistake, and rounding 32.5 or 112.5 up would miss an export that is due.
    const Case cases[] = {
        {"pct1600", &Form1::pct1600, {56, 33}, 0},    {"pct1600", &Form1::pct1600, {113, 16}, 0},
        {"pct1600", &Form1::pct1600, {56, -1}, 0},    {"pct1600", &Form1::pct1600, {-1, 16}, 0},
        {"pct1600", &Form1::pct1600, {56, 32.5}, 1},  {"pct1600", &Form1::pct1600, {0, 0}, 1},
        {"pct1000", &Form1::pct1000, {56, 33}, 0},    {"pct1000", &Form1::pct1000, {113, 16}, 0},
        {"pct1000", &Form1::pct1000, {56, -0.5}, 0},  {"pct1000", &Form1::pct1000, {-0.5, 16}, 0},
        {"pct1000", &Form1::pct1000, {112.5, 32}, 1}, {"pct1000", &Form1::pct1000, {0, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 released at %2, %3")
                         .arg(QLatin1String(c.name))
                         .arg(c.at.x())
                         .arg(c.at.y())
                         .toStdString());
        forms::SpriteButton *button = form.*c.button;
        // Both counters run on through all the cases, so each case is judged by the difference
        // from the values taken here.
        const int opened = modals.opened;
        const int rendered = renders.count;
        // A modal window is permitted just for the cases that should export, and the permission is
        // withdrawn straight after the release.
        modals.allowed = c.exports > 0;
        // The press is the same in each case, at the middle of the button, so only the place of
        // the release decides.
        test::Mouse::Press(button, Qt::LeftButton, {56, 16});
        test::Mouse::Release(button, Qt::LeftButton, c.at);
        modals.allowed = false;
        EXPECT_EQ(modals.opened - opened, c.exports);
        EXPECT_EQ(renders.count - rendered, c.exports);
        EXPECT_FALSE(form.pctProgress->isVisible());
    }
}

TEST_F(MainWindowTest, WidestTextsShowWholeAndCentred) {
    for (const char *text : {"-188.8", "-179.3", "0"}) {
        form.bUpdating = true;  // a program write, as SetTopPoint makes it
        form.txtLon->setText(text);
        form.bUpdating = false;
        const QImage shown = form.txtLon->grab().toImage();
        // Start values for an empty range: if no dark pixel is found, left stays greater than
        // right and the ASSERT_LE below fails.
        int left = shown.width(), right = -1;
        for (int x = 0; x < shown.width(); ++x) {
            for (int y = 0; y < shown.height(); ++y) {
                // The text is black on white, so a grey value below 128 counts as ink and the
                // faint edges of smoothed letters are left out.
                if (qGray(shown.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_LE(left, right) << text;
        const int spaceLeft = left;
        const int spaceRight = shown.width() - 1 - right;
        // At least one free column on each side shows that the text is not cut off.
        EXPECT_GE(spaceLeft, 1) << text;
        EXPECT_GE(spaceRight, 1) << text;
        // An odd number of free columns cannot be split evenly, so a difference of one still
        // counts as centred.
        EXPECT_LE(std::abs(spaceLeft - spaceRight), 1) << text;
    }
}

TEST_F(MainWindowTest, TabVisitsTheControlsInTheirOrder) {
    // Keyboard focus belongs to the active window, so the window has to be active before Tab can
    // be followed.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.pctNormal->setFocus();
    // The list ends with pctNormal, where the walk began, so it also checks that the order closes
    // into a ring.
    const QWidget *expected[] = {form.pctFrame, form.pctNew,      form.pctTwo,  form.txtLat,  form.txtLon,
                                 form.pctClose, form.pctMinimize, form.pct1000, form.pct1600, form.pctNormal};
    for (const QWidget *w : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w) << w->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, RenderShowsProgressThenHidesItAndRestoresThePointer) {
    std::vector<int> widths;
    std::vector<Qt::CursorShape> pointers;  // the window's pointer at each width
    // Notes the bar's width and the window's pointer at the moment of each resize. It has to watch
    // from inside the render, because both have changed again by the time RenderMap returns.
    struct Recorder : QObject {
        std::vector<int> *widths;
        std::vector<Qt::CursorShape> *pointers;
        QWidget *window;
        bool eventFilter(QObject *o, QEvent *e) override {
            if (e->type() == QEvent::Resize) {
                widths->push_back(static_cast<QWidget *>(o)->width());
                pointers->push_back(window->cursor().shape());
            }
            // Returning false lets the bar handle the event as usual.
            return false;
        }
    } recorder;
    recorder.widths = &widths;
    recorder.pointers = &pointers;
    recorder.window = &form;
    form.pctProgress->installEventFilter(&recorder);
    // A pointer that is neither the wait cursor nor the arrow. The check at the end expects the
    // arrow, so the render sets that shape itself and does not bring back the one it found.
    form.setCursor(Qt::PointingHandCursor);
    const QImage pctTwoBefore = form.pctTwo->Picture();

    form.RenderMap(form.pctNew, false, 0.5);

    ASSERT_GE(widths.size(), 2u);
    EXPECT_EQ(widths.front(), 1);
    EXPECT_EQ(widths.back(), 505) << "504.988 pixels after the last column";
    for (int w : widths) EXPECT_TRUE(w >= 0 && w <= 505) << w;
    EXPECT_FALSE(form.pctProgress->isVisible());
    for (Qt::CursorShape shape : pointers) EXPECT_EQ(shape, Qt::WaitCursor);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    // Without the preview flag pctTwo keeps its picture.
    EXPECT_FALSE(pctTwoBefore.isNull());
    EXPECT_EQ(form.pctTwo->Picture(), pctTwoBefore);
    // Shows that the render did draw something new into pctNew. Otherwise an unchanged pctTwo
    // would prove nothing.
    EXPECT_NE(form.pctTwo->Picture(), form.pctNew->Image());
}

// A data file that is a FIFO used to keep the program on its splash for
// ever, waiting for a writer; the grid too wide for the thumbnail is refused
// on its header, before its cells are allocated.
TEST(MainWindowLoad, UnusableDataFileStopsWithItsMessageWhileTheSplashShows) {
    struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        const char *reason;
    };
    // The large width is just over a limit: 4303575 * 499 = 2,147,483,925 exceeds the largest
    // 32-bit int, 2,147,483,647, while a width one smaller would still fit. Its height of 0 means
    // that the file needs no cells.
    const Case cases[] = {
        {"negative width", [](const std::string &p) { test::WriteHeader(p, -1, 10); },
         "width -1 is negative"},
        {"too wide for the thumbnail", [](const std::string &p) { test::WriteHeader(p, 4303575, 0); },
         "width 4303575 is too large for the thumbnail"},
        {"a FIFO", [](const std::string &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is a named pipe (FIFO), not a grid file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.Path("Zarnscr.dat");
        c.make(path);
        Form1 form(path);
        ::alarm(120);  // should the load wait after all, fail instead of hanging
        // SIGALRM by default ends the whole process, which stops a load that blocks. The alarm is
        // cancelled directly after the call, or it could go off during a later test.
        const GridError error = form.Load();
        ::alarm(0);
        ASSERT_TRUE(error);
        EXPECT_EQ(error.message, path + ": " + c.reason);
        // The reverse of a good start: the main window stays hidden and the splash stays up.
        EXPECT_FALSE(form.isVisible());
        bool splashShowing = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QSplashScreen *>(w) && w->isVisible()) splashShowing = true;
        }
        EXPECT_TRUE(splashShowing);
    }
}

// A missing file is not an error, unlike an unusable one: Load() succeeds, the boxes get their
// usual start values and the pictures are plain black.
TEST(MainWindowLoad, MissingDataFileGivesBlackMaps) {
    TempFolder folder;
    Form1 form(folder.Path("Zarnscr.dat"));
    ASSERT_FALSE(form.Load());
    EXPECT_EQ(form.txtLat->text(), "90");
    QImage black = NewImage(PlainMapWidth, PlainMapHeight);
    black.fill(Qt::black);
    EXPECT_EQ(form.pctSourceSmall->Image(), black);
    EXPECT_EQ(form.pctNew->Image(), black);
    EXPECT_EQ(form.pctTwo->Picture(), black);
}

TEST(MainWindowLoad, BoxesUseAPointUnderADecimalCommaLocale) {
    // With a null pointer setlocale only reports the current locale. The string it returns may be
    // overwritten by the next call, so it is copied here.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // A default-constructed QLocale takes the current default, so it must be made before
    // setDefault changes it.
    const QLocale savedQ;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // when installed; QLocale at least
    TempFolder folder;
    Form1 form(folder.Path("Zarnscr.dat"));
    ASSERT_FALSE(form.Load());
    // Pixel (1, 1) gives -89.28° and -179.28°, which need a decimal, so a comma from the German
    // locale would show in the boxes.
    QTest::mouseClick(form.pctNormal, Qt::LeftButton, {}, {1, 1});
    EXPECT_EQ(form.txtLat->text(), "89.3");
    EXPECT_EQ(form.txtLon->text(), "-179.3");
    // Both locales are set for the whole process and would otherwise carry over into later tests.
    QLocale::setDefault(savedQ);
    std::setlocale(LC_ALL, savedC.c_str());
}

}  // namespace
}  // namespace quillon
