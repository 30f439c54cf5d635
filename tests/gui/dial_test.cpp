// The heading dial: the press test, the heading formula, the overlay that
// follows, and the mouse modes of a dial drag.
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <initializer_list>

#include "geometry/sphere.h"
#include "gui_support.h"
#include "mainwindow/form1.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

class DialTest : public test::LoadedMainWindow {
protected:
    void TearDown() override {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
            if (QApplication::mouseButtons() & b) QTest::mouseRelease(&form, b, {}, {5, 5});
        }
    }
};

TEST_F(DialTest, PressPointsTheNeedleAtThePointer) {
    const double left = -Pi - HalfPi;
    struct Case {
        const char *where;
        QPoint at;
        double heading;
    };
    const Case cases[] = {
        {"above", {276, 580}, 0},           {"centre", {276, 610}, 0},  {"right", {300, 610}, -HalfPi},
        {"below", {276, 640}, -2 * HalfPi}, {"left", {252, 610}, left},
    };
    for (const Case &c : cases) {
        form.session.SetHeading(1);
        QTest::mousePress(&form, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(form.iMouseMode, 2) << c.where;
        EXPECT_EQ(form.session.dHeading(), c.heading) << c.where;
        QTest::mouseRelease(&form, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(form.iMouseMode, 0) << c.where;
    }
    // Just above the left: just under +90°, not -270°.
    QTest::mousePress(&form, Qt::LeftButton, {}, {252, 609});
    EXPECT_LT(form.session.dHeading(), HalfPi);
    EXPECT_GT(form.session.dHeading(), HalfPi - 0.05);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {252, 609});
}

TEST_F(DialTest, OverlayFollowsTheHeading) {
    struct Case {
        QPoint at;
        int pctNew;
        float tipX, tipY;
    };
    const Case cases[] = {
        {{276, 580}, 0, 276, 574},     // up
        {{300, 610}, -375, 312, 610},  // right
        {{276, 640}, -250, 276, 646},  // down
        {{252, 610}, -125, 240, 610},  // left
    };
    for (const Case &c : cases) {
        QTest::mousePress(&form, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(&form, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(form.pctNew->x(), c.pctNew);
        EXPECT_EQ(form.pctTwo->x(), c.pctNew + 500);
        EXPECT_NEAR(form.Line1->X2, c.tipX, 1e-4);
        EXPECT_NEAR(form.Line1->Y2, c.tipY, 1e-4);
    }
}

TEST_F(DialTest, OnlyPressesWithin38PixelsStartADrag) {
    struct Case {
        QPoint at;
        bool onDial;
    };
    const Case cases[] = {
        {{314, 610}, true},  {{315, 610}, false}, {{276, 648}, true},
        {{276, 649}, false}, {{303, 637}, false},  // 38.18 pixels away
    };
    for (const Case &c : cases) {
        form.session.SetHeading(1);
        QTest::mousePress(&form, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(form.iMouseMode, c.onDial ? 2 : 0) << c.at.x() << ", " << c.at.y();
        EXPECT_EQ(form.session.dHeading() != 1, c.onDial) << c.at.x() << ", " << c.at.y();
        QTest::mouseRelease(&form, Qt::LeftButton, {}, c.at);
    }
    // The right button does nothing on the dial.
    QTest::mousePress(&form, Qt::RightButton, {}, {276, 600});
    EXPECT_EQ(form.iMouseMode, 0);
    EXPECT_EQ(form.session.dHeading(), 1);
    QTest::mouseRelease(&form, Qt::RightButton, {}, {276, 600});
}

TEST_F(DialTest, TurningNeverRenders) {
    test::ShowCounter renders(form.pctProgress);
    const QImage preview = form.pctNew->Image();
    QTest::mousePress(&form, Qt::LeftButton, {}, {276, 580});
    for (int i = 0; i < 36; ++i) {
        const double t = i * TwoPi / 36;
        QTest::mouseMove(&form, QPoint(276 + int(30 * std::sin(t)), 610 - int(30 * std::cos(t))));
    }
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {276, 580});
    EXPECT_EQ(renders.count, 0);
    EXPECT_EQ(form.pctNew->Image(), preview);
}

TEST_F(DialTest, DragKeepsTurningOutsideTheDialAndTheWindow) {
    QTest::mousePress(&form, Qt::LeftButton, {}, {276, 600});
    QTest::mouseMove(&form, {900, 610});
    EXPECT_EQ(form.session.dHeading(), -HalfPi);
    QTest::mouseMove(&form, {276, -300});
    EXPECT_EQ(form.session.dHeading(), 0);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {276, -300});
    EXPECT_EQ(form.iMouseMode, 0);
    // After the release moves change nothing.
    QTest::mouseMove(&form, {900, 610});
    EXPECT_EQ(form.session.dHeading(), 0);
}

TEST_F(DialTest, SecondButtonEndsTheDrag) {
    QTest::mousePress(&form, Qt::LeftButton, {}, {276, 600});
    QTest::mousePress(&form, Qt::RightButton, {}, {276, 600});
    EXPECT_EQ(form.iMouseMode, 0);
    QTest::mouseMove(&form, {300, 610});  // left and right held: value 3
    EXPECT_EQ(form.session.dHeading(), 0);
    QTest::mouseRelease(&form, Qt::RightButton, {}, {300, 610});
    QTest::mouseMove(&form, {300, 610});  // left alone again, but the drag is over
    EXPECT_EQ(form.session.dHeading(), 0);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {300, 610});
}

TEST_F(DialTest, MovesWithBothButtonsDoNotTurn) {
    QTest::mousePress(&form, Qt::LeftButton, {}, {276, 600});
    form.iMouseMode = forms::MouseDialDrag;  // even in dial mode, a value of 3 is not a left move
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 610), form.mapToGlobal(QPointF(300, 610)), Qt::NoButton,
                     Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &move);
    EXPECT_EQ(form.session.dHeading(), 0);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {276, 600});
}

// The heading as a number: shown while the dial is dragged and while the
// pointer rests on it; Shift snaps a drag to whole 5°, a double-click turns
// the dial north up, and with the dial pressed last the arrow keys turn it
// by 1° (Shift: 10°).
TEST_F(DialTest, HeadingAsANumberSnapsAndKeys) {
    EXPECT_FALSE(form.lblHeading->isVisible());
    const QPoint centre(276, 610);
    // A drag towards the upper right: 37.2° clockwise of up.
    const double t = 37.2 * Pi / 180;
    const QPoint at(276 + int(std::lround(30 * std::sin(t))), 610 - int(std::lround(30 * std::cos(t))));
    QTest::mousePress(&form, Qt::LeftButton, {}, at);
    EXPECT_TRUE(form.lblHeading->isVisible());
    const int shown = std::lround(std::fmod(form.session.dHeading() * 180 / Pi + 720, 360.0)) % 360;
    EXPECT_EQ(form.lblHeading->text(), QString::number(shown) + QStringLiteral("\u00B0"));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, at);

    // With Shift the same press snaps to a multiple of 5°.
    QTest::mousePress(&form, Qt::LeftButton, Qt::ShiftModifier, at);
    const double degrees = form.session.dHeading() * 180 / Pi;
    EXPECT_NEAR(degrees, -35, 1e-9);
    QTest::mouseRelease(&form, Qt::LeftButton, Qt::ShiftModifier, at);

    // The arrow keys, the dial pressed last.
    QTest::keyClick(&form, Qt::Key_Left);
    EXPECT_NEAR(form.session.dHeading() * 180 / Pi, -34, 1e-9);
    QTest::keyClick(&form, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(form.session.dHeading() * 180 / Pi, -44, 1e-9);
    form.session.SetHeading(DegToRad(89.5));
    QTest::keyClick(&form, Qt::Key_Left);  // past 90°: taken round to -269.5°
    EXPECT_NEAR(form.session.dHeading() * 180 / Pi, -269.5, 1e-9);

    // A double-click: north up, and the strip unscrolled as for heading 0.
    QTest::mouseDClick(&form, Qt::LeftButton, {}, at);
    EXPECT_EQ(form.session.dHeading(), 0);
    EXPECT_EQ(form.pctNew->x(), 0);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, at);

    // Off the dial the number goes; on it, it shows.
    test::Mouse::Move(&form, QPoint(100, 700));
    EXPECT_FALSE(form.lblHeading->isVisible());
    test::Mouse::Move(&form, centre);
    EXPECT_TRUE(form.lblHeading->isVisible());
    EXPECT_EQ(form.lblHeading->text(), QStringLiteral("0\u00B0"));
    // The pointer straight from the dial onto a control beside it, with no
    // move over the window between: the number goes too.
    for (QWidget *control : std::initializer_list<QWidget *>{form.pct1000, form.txtLat}) {
        test::Mouse::Move(&form, centre);
        ASSERT_TRUE(form.lblHeading->isVisible());
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(control, &enter);
        EXPECT_FALSE(form.lblHeading->isVisible());
    }
}

}  // namespace
}  // namespace quillon
