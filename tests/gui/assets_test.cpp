// The artwork compiled into Quillon::assets: every picture loads from the
// resources of a linked executable at its exact size, and the main
// background's white areas lie exactly under the controls that cover them.
#include "assets.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>

#include <vector>

#include <gtest/gtest.h>

#include "layout/window_layout.h"

namespace {

namespace layout = quillon::layout;

struct Picture {
    const char* path;
    int width;
    int height;
    bool opaque;  // drawn as a 24-bit background, no alpha channel
};

const Picture kPictures[] = {
    {":/quillon/main_background.png", 542, 680, true},
    {":/quillon/window_buttons.png", 40, 40, true},
    {":/quillon/export_buttons.png", 226, 66, true},
    {":/quillon/save_button.png", 226, 99, true},
    {":/quillon/progress.png", 506, 12, true},
    {":/quillon/splash.png", 277, 156, true},
    {":/quillon/large_background.png", 1042, 580, true},
    {":/quillon/icon32.png", 32, 32, false},
    {":/quillon/icon16.png", 16, 16, false},
};

QImage load(const char* path) {
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
}

TEST(Assets, EveryPictureLoadsAtItsSize) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.path);
        const QImage image(QString::fromLatin1(p.path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), p.width);
        EXPECT_EQ(image.height(), p.height);
        if (p.opaque) {
            EXPECT_FALSE(image.hasAlphaChannel());
        }
    }
    // The header's list names the same pictures.
    for (const char* path : quillon::assets::allPaths) {
        EXPECT_FALSE(QImage(QString::fromLatin1(path)).isNull()) << path;
    }
}

// White exactly inside `rect`; every pixel of the one-pixel ring around it
// is something else, so a control placed on the rectangle hides all the white.
void expectWhiteExactly(const QImage& image, const QRect& rect) {
    const QRgb white = qRgb(255, 255, 255);
    int notWhite = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != white) ++notWhite;
    EXPECT_EQ(notWhite, 0) << "pixels inside that are not white";

    const QRect ring = rect.adjusted(-1, -1, 1, 1);
    int white_outside = 0;
    for (int x = ring.left(); x <= ring.right(); ++x) {
        white_outside += image.pixel(x, ring.top()) == white;
        white_outside += image.pixel(x, ring.bottom()) == white;
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        white_outside += image.pixel(ring.left(), y) == white;
        white_outside += image.pixel(ring.right(), y) == white;
    }
    EXPECT_EQ(white_outside, 0) << "white pixels just outside";
}

TEST(Assets, WhiteAreasLieExactlyUnderTheirControls) {
    struct Case {
        const char* path;
        QRect rect;
    };
    const Case cases[] = {
        {":/quillon/main_background.png", layout::PlainMap},
        {":/quillon/main_background.png", layout::PreviewFrame},
        {":/quillon/main_background.png", layout::LatitudeBox},
        {":/quillon/main_background.png", layout::LongitudeBox},
        {":/quillon/large_background.png", layout::LargePreview},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.rect.x() << "," << c.rect.y());
        expectWhiteExactly(load(c.path), c.rect);
    }
}

// The large-image window's buttons: "Save image", "Round map" and
// "Rectangle" rows of one sheet, each with white lettering and a pressed face
// of its own; the save button and the round map's switch side by side over
// the preview's corner, clear of each other.
TEST(Assets, LargeWindowButtonsShareOneSheetAndClearEachOther) {
    const QImage sheet = load(":/quillon/save_button.png");
    std::vector<QImage> normals;
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QImage normal = sheet.copy(0, 33 * row, 113, 33);
        const QImage pressed = sheet.copy(113, 33 * row, 113, 33);
        EXPECT_NE(normal, pressed);
        int light = 0;
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 113; ++x) light += qGray(normal.pixel(x, y)) > 200;
        EXPECT_GT(light, 40) << "white lettering";
        for (const QImage& other : normals) EXPECT_NE(normal, other);
        normals.push_back(normal);
    }

    for (const QRect button : {layout::SaveButton, layout::RoundButton}) {
        EXPECT_EQ(button.size(), QSize(113, 33));
        EXPECT_TRUE(layout::LargePreview.contains(button));
        EXPECT_FALSE(button.intersects(layout::LargeCloseButton));
    }
    EXPECT_FALSE(layout::SaveButton.intersects(layout::RoundButton));
    EXPECT_EQ(layout::RoundButton.top(), layout::SaveButton.top());
    EXPECT_GT(layout::RoundButton.left(), layout::SaveButton.right() + 1) << "a gap between them";
}

TEST(Assets, TitleCaptionIsDrawn) {
    const QImage image = load(":/quillon/main_background.png");
    QSet<QRgb> colours;
    int light = 0;
    for (int y = 8; y <= 20; ++y)
        for (int x = 13; x <= 60; ++x) {
            colours.insert(image.pixel(x, y));
            light += qGray(image.pixel(x, y)) > 200;
        }
    EXPECT_GT(colours.size(), 1);
    EXPECT_GT(light, 20) << "white lettering at the left of the title band";
}

}  // namespace
