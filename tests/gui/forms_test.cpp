// The form layer: sprite buttons, the drag zone of a skinned form, picture
// boxes and text boxes, driven by synthetic mouse and key events.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "forms/picture_box.h"
#include "forms/skinned_form.h"
#include "forms/sprite_button.h"
#include "forms/text_box.h"

#include <gtest/gtest.h>

namespace quillon::forms {
namespace {

// A 40 × 20 sheet: normal cell (0, 0, 20, 20) green, pressed cell
// (20, 0, 20, 20) blue, each with a mark in its top-left pixel so that an
// offset copy would show.
SpriteSheet TwoCellSheet() {
    QImage sheet(40, 20, QImage::Format_RGB32);
    sheet.fill(Qt::green);
    QPainter(&sheet).fillRect(20, 0, 20, 20, Qt::blue);
    sheet.setPixel(0, 0, qRgb(1, 2, 3));
    sheet.setPixel(20, 0, qRgb(4, 5, 6));
    return SpriteSheet(sheet);
}

QImage Face(const SpriteSheet &sheet, int cellX) {
    return sheet.Picture().copy(cellX, 0, 20, 20).convertToFormat(QImage::Format_RGBX8888);
}

class SpriteButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        button = new SpriteButton(&window, sheet, {0, 0, 20, 20}, {20, 0, 20, 20});
        button->move(10, 10);
        button->action = [this] { ++actions; };
        button->PaintNormal();
        window.resize(100, 100);
        window.show();
    }
    void TearDown() override {
        // Leave no button held for the next test.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (QApplication::mouseButtons() & b) QTest::mouseRelease(button, b, {}, {-50, -50});
        }
    }

    bool ShowsNormal() const { return button->Image() == Face(sheet, 0); }
    bool ShowsPressed() const { return button->Image() == Face(sheet, 20); }

    SpriteSheet sheet = TwoCellSheet();
    QWidget window;
    SpriteButton *button = nullptr;
    int actions = 0;
};

TEST_F(SpriteButtonTest, PressShowsPressedReleaseShowsNormalAndActsOnce) {
    EXPECT_EQ(button->size(), QSize(20, 20));
    EXPECT_TRUE(ShowsNormal());
    QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(ShowsPressed());
    EXPECT_EQ(actions, 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(ShowsNormal());
    EXPECT_EQ(actions, 1);
}

TEST_F(SpriteButtonTest, MovingOutAndBackInTogglesTheFace) {
    QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
    QTest::mouseMove(button, {25, 5});
    EXPECT_TRUE(ShowsNormal());
    QTest::mouseMove(button, {6, 6});
    EXPECT_TRUE(ShowsPressed());
    QTest::mouseMove(button, {5, -1});
    EXPECT_TRUE(ShowsNormal());
    QTest::mouseMove(button, {19, 19});
    EXPECT_TRUE(ShowsPressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, {19, 19});
    EXPECT_EQ(actions, 1);
}

TEST_F(SpriteButtonTest, ReleaseActsOnlyInsideTheCell) {
    struct Case {
        QPoint at;
        int actions;
    };
    const Case cases[] = {
        {{19, 0}, 1}, {{0, 19}, 1}, {{20, 0}, 0}, {{0, 20}, 0}, {{-1, 5}, 0}, {{5, -1}, 0},
    };
    for (const Case &c : cases) {
        actions = 0;
        QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
        QTest::mouseRelease(button, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(actions, c.actions) << c.at.x() << ", " << c.at.y();
        EXPECT_TRUE(ShowsNormal());
    }
}

TEST_F(SpriteButtonTest, RightAndMiddleButtonsChangeNothing) {
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(button, b, {}, {5, 5});
        EXPECT_TRUE(ShowsNormal());
        QTest::mouseRelease(button, b, {}, {5, 5});
        EXPECT_TRUE(ShowsNormal());
    }
    EXPECT_EQ(actions, 0);
}

TEST_F(SpriteButtonTest, SecondButtonDuringALeftPressChangesNothing) {
    QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
    QTest::mousePress(button, Qt::RightButton, {}, {5, 5});
    // Left and right held: the value is 3, not a left move, so no repaint.
    QTest::mouseMove(button, {30, 30});
    EXPECT_TRUE(ShowsPressed());
    QTest::mouseRelease(button, Qt::RightButton, {}, {30, 30});
    EXPECT_TRUE(ShowsPressed());
    EXPECT_EQ(actions, 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(actions, 1);
}

class DragZoneTest : public ::testing::Test {
protected:
    DragZoneTest() : form(Background()) {}
    void SetUp() override {
        form.show();
        start = form.pos();
    }
    static QString Background() {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        picture.save(dir.path() + "/bg.png");
        return dir.path() + "/bg.png";
    }
    static inline QTemporaryDir dir;
    SkinnedForm form;
    QPoint start;
};

TEST_F(DragZoneTest, FormTakesItsPictureSizeAndIsCentred) {
    EXPECT_EQ(form.size(), QSize(200, 100));
    const QRect area = form.screen()->availableGeometry();
    EXPECT_EQ(form.geometry().center(), area.center());
}

TEST_F(DragZoneTest, LeftPressInTheBandDragsByThePointerDisplacement) {
    QTest::mousePress(&form, Qt::LeftButton, {}, {50, 28});
    EXPECT_EQ(form.iMouseMode, 1);
    EXPECT_EQ(form.sngDragX, 50);
    EXPECT_EQ(form.sngDragY, 28);
    QTest::mouseMove(&form, {60, 33});
    EXPECT_EQ(form.pos(), start + QPoint(10, 5));
    // Measured from the moved window the pressed point is under the pointer
    // again; a move back by 20 moves the window by 20.
    QTest::mouseMove(&form, {30, 28});
    EXPECT_EQ(form.pos(), start + QPoint(-10, 5));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {30, 28});
    EXPECT_EQ(form.iMouseMode, 0);
}

TEST_F(DragZoneTest, PressBelowTheBandDoesNotDrag) {
    QTest::mousePress(&form, Qt::LeftButton, {}, {50, 29});
    EXPECT_EQ(form.iMouseMode, 0);
    QTest::mouseMove(&form, {60, 10});  // into the band: still nothing
    EXPECT_EQ(form.pos(), start);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {60, 10});
}

TEST_F(DragZoneTest, RightPressOrAnyReleaseEndsTheDrag) {
    QTest::mousePress(&form, Qt::LeftButton, {}, {50, 10});
    QTest::mousePress(&form, Qt::RightButton, {}, {50, 10});
    EXPECT_EQ(form.iMouseMode, 0);
    QTest::mouseRelease(&form, Qt::RightButton, {}, {50, 10});
    QTest::mouseMove(&form, {70, 20});
    EXPECT_EQ(form.pos(), start);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {70, 20});

    QTest::mousePress(&form, Qt::LeftButton, {}, {50, 10});
    QTest::mousePress(&form, Qt::MiddleButton, {}, {50, 10});
    QTest::mouseRelease(&form, Qt::MiddleButton, {}, {50, 10});
    EXPECT_EQ(form.iMouseMode, 0);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {50, 10});
}

TEST_F(DragZoneTest, RightPressInTheBandDoesNotDragAndMovesWithoutButtonsNeverMove) {
    QTest::mousePress(&form, Qt::RightButton, {}, {50, 10});
    EXPECT_EQ(form.iMouseMode, 0);
    QTest::mouseRelease(&form, Qt::RightButton, {}, {50, 10});
    form.iMouseMode = forms::MouseWindowDrag;  // whatever the mode holds
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 20), form.mapToGlobal(QPointF(80, 20)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &move);
    EXPECT_EQ(form.pos(), start);
}

TEST(PictureBox, PersistentImageFollowsTheSizeAndKeepsItsDrawing) {
    PictureBox box(nullptr, PictureBox::Kind::Persistent, 0x00FFFFFF);
    box.resize(4, 3);  // hidden: no resize event, the image follows anyway
    box.SetPixel(1, 2, 0x00332211);
    box.SetPixel(9, 9, 0x00332211);  // outside: ignored
    QImage image = box.Image();
    ASSERT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixel(1, 2), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xFF, 0xFF, 0xFF));

    box.resize(5, 3);
    image = box.Image();
    EXPECT_EQ(image.pixel(1, 2), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(image.pixel(4, 2), qRgb(0xFF, 0xFF, 0xFF));

    // The pixel target writes the same memory as 0xFFBBGGRR.
    const PixelTarget target = box.Target();
    target.At(4, 0) = PixelOf(0x00665544);
    EXPECT_EQ(box.Image().pixel(4, 0), qRgb(0x44, 0x55, 0x66));
    EXPECT_EQ(image.pixel(4, 0), qRgb(0xFF, 0xFF, 0xFF)) << "a snapshot must not change";

    box.Cls();
    EXPECT_EQ(box.Image().pixel(1, 2), qRgb(0xFF, 0xFF, 0xFF));
}

TEST(PictureBox, CircleIsAOnePixelOutline) {
    PictureBox box(nullptr, PictureBox::Kind::Persistent, 0x00FFFFFF);
    box.resize(40, 40);
    box.Circle(QPointF(20, 20), 7, 0x000000FF);
    const QImage image = box.Image();
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 255, 255)) << "no fill";
    EXPECT_EQ(image.pixel(27, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(20, 13), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(26, 20), qRgb(255, 255, 255)) << "one pixel wide";
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_TRUE(p == qRgb(255, 255, 255) || p == qRgb(255, 0, 0)) << "no antialiasing";
        }
    }
}

TEST(PictureBox, PaintPictureCopiesExactlyOrScales) {
    QImage source(4, 2, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 2; ++y) source.setPixel(x, y, qRgb(x * 60, y * 100, 7));
    }
    PictureBox box(nullptr, PictureBox::Kind::Persistent, 0x00000000);
    box.resize(8, 4);
    box.PaintPicture(source, {1, 1, 2, 1}, {2, 1, 2, 1});
    QImage image = box.Image();
    EXPECT_EQ(image.pixel(1, 1), source.pixel(2, 1));
    EXPECT_EQ(image.pixel(2, 1), source.pixel(3, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));

    box.PaintPicture(source, {0, 0, 8, 4}, {0, 0, 4, 2});  // doubled, nearest pixel
    image = box.Image();
    EXPECT_EQ(image.pixel(7, 3), source.pixel(3, 1));
    EXPECT_EQ(image.pixel(2, 0), source.pixel(1, 0));
}

TEST(PictureBox, PictureBoxShowsItsPictureOverItsBackground) {
    PictureBox box(nullptr, PictureBox::Kind::ShowsPicture, 0x00000000);
    box.resize(6, 2);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    box.SetPicture(picture);
    QImage shown = box.grab().toImage();
    EXPECT_EQ(shown.pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(3, 1), qRgb(0, 0, 0));
    box.SetPicture(QImage());
    shown = box.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0)) << "an empty picture shows the background";
}

TEST(PictureBox, MouseHandlersGetButtonValuesAndOwnCoordinates) {
    PictureBox box(nullptr, PictureBox::Kind::Persistent, 0);
    box.resize(50, 50);
    box.show();
    std::vector<std::tuple<char, int, float, float>> seen;
    box.onMouseDown = [&](std::int16_t b, float x, float y) { seen.emplace_back('d', b, x, y); };
    box.onMouseMove = [&](std::int16_t b, float x, float y) { seen.emplace_back('m', b, x, y); };
    box.onMouseUp = [&](std::int16_t b, float x, float y) { seen.emplace_back('u', b, x, y); };
    QTest::mousePress(&box, Qt::LeftButton, {}, {3, 4});
    QTest::mousePress(&box, Qt::RightButton, {}, {3, 4});
    QTest::mouseMove(&box, {-5, 60});
    QTest::mouseRelease(&box, Qt::LeftButton, {}, {-5, 60});
    QTest::mousePress(&box, Qt::MiddleButton, {}, {1, 1});
    QTest::mouseRelease(&box, Qt::MiddleButton, {}, {1, 1});
    QTest::mouseRelease(&box, Qt::RightButton, {}, {1, 1});
    const std::vector<std::tuple<char, int, float, float>> expected = {
        {'d', 1, 3, 4}, {'d', 2, 3, 4}, {'m', 3, -5, 60}, {'u', 1, -5, 60},
        {'d', 4, 1, 1}, {'u', 4, 1, 1}, {'u', 2, 1, 1},
    };
    EXPECT_EQ(seen, expected);
}

TEST(TextBox, ColoursAndChangeEvents) {
    TextBox box;
    int changes = 0;
    box.onChange = [&] { ++changes; };
    box.setText("12");  // a program write is a change too
    EXPECT_EQ(changes, 1);
    QTest::keyClick(&box, Qt::Key_3);
    EXPECT_EQ(changes, 2);
    box.SetBackColor(0x00C0FFFF);
    box.SetForeColor(0x00FFFFFF);
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(box.palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(box.BackColor(), 0x00C0FFFFu);
}

}  // namespace
}  // namespace quillon::forms
