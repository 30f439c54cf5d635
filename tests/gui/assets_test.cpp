// The artwork compiled into Quillon::assets: every picture loads from the
// resources of a linked executable at its exact size, and the main
// background's white areas lie exactly under the controls that cover them.
#include "assets.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include "layout/window_layout.h"

namespace {

namespace layout = quillon::layout;

struct Picture {
  const char* path;
  int width;
  int height;
  bool opaque; // drawn as a 24-bit background, no alpha channel
};

const Picture kPictures[] = {
    {":/quillon/main_background.png", 542, 680, true},
    {":/quillon/window_buttons.png", 40, 40, true},
    {":/quillon/export_buttons.png", 226, 66, true},
    {":/quillon/save_button.png", 226, 33, true},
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

} // namespace
