// Painting the overlay: band by band gives the picture painted whole, an
// empty overlay leaves the map alone, lines read on dark and light ground,
// and nothing is touched away from the lines and labels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "geometry/sphere.h"
#include "overlay/atlas.h"
#include "overlay/overlay.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "support/bundled_atlas.h"
#include "support/gui_application.h"
#include "testing/test_hooks.h"

namespace quillon {
namespace {

using test::BundledAtlas;
using test::NeedApplication;

// A map-like picture: every pixel different from its neighbours.
QImage Background(int w, int h, QImage::Format format) {
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 5) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
    }
    return image;
}

Overlay AllLayers(int w, int h) {
    OverlayOptions options;
    EXPECT_TRUE(ParseLayers("all", options));
    return BuildOverlay(RotatedView{DegToRad(-51.5), DegToRad(-0.13), Pi}, w, h, options, &BundledAtlas());
}

bool SameRows(const QImage &a, int aTop, const QImage &b, int bTop, int rows) {
    const int bytes = a.width() * 4;
    for (int y = 0; y < rows; ++y) {
        if (std::memcmp(a.constScanLine(aTop + y), b.constScanLine(bTop + y), std::size_t(bytes)) != 0) {
            return false;
        }
    }
    return true;
}

TEST(OverlayPaint, BandByBandIsThePictureWhole) {
    NeedApplication();
    const int w = 400, h = 200;
    const Overlay overlay = AllLayers(w, h);
    for (const QImage::Format format :
         {MapImageFormat, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage whole = Background(w, h, format);
        PaintOverlay(whole, overlay);
        for (const int band : {1, 7, 64, 150}) {
            // Bands of one row only near the top, where the labels are.
            for (int top = 0; top < (band == 1 ? 20 : h); top += band) {
                const int rows = std::min(band, h - top);
                QImage part = Background(w, h, format).copy(0, top, w, rows);
                PaintOverlay(part, overlay, top);
                EXPECT_TRUE(SameRows(whole, top, part, 0, rows))
                    << "format " << int(format) << ", bands of " << band << ", band at " << top;
            }
        }
    }
}

TEST(OverlayPaint, BandByBandThroughAPainterIsThePictureWhole) {
    NeedApplication();
    const int w = 300, h = 150;
    const Overlay overlay = AllLayers(w, h);
    QImage whole = Background(w, h, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&whole);
        PaintOverlay(painter, overlay);
    }
    for (int top = 0; top < h; top += 40) {
        const int rows = std::min(40, h - top);
        QImage part = Background(w, h, QImage::Format_ARGB32_Premultiplied).copy(0, top, w, rows);
        {
            QPainter painter(&part);
            PaintOverlay(painter, overlay, top);
        }
        EXPECT_TRUE(SameRows(whole, top, part, 0, rows)) << "band at " << top;
    }
}

// The quick way (lines blended straight into the pixels of the usual map
// formats) lays the same colours as QPainter laying the lines' layer over the
// map: exactly the same in every byte order, within one level of QPainter's
// own blending. Widths that are not a multiple of four or sixteen pixels, so
// that the last pixels of a row are blended one by one.
TEST(OverlayPaint, QuickBlendIsWhatAPainterLays) {
    NeedApplication();
    for (const int w : {400, 333}) {
        const int h = w / 2;
        Overlay overlay = AllLayers(w, h);
        overlay.labels.clear();  // the labels are QPainter's in both ways
        QImage painted = Background(w, h, QImage::Format_RGB32);
        {
            QPainter painter(&painted);
            PaintOverlay(painter, overlay);
        }
        QImage previous;
        for (const QImage::Format format :
             {MapImageFormat, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage quick = Background(w, h, format);
            PaintOverlay(quick, overlay);
            quick = quick.convertToFormat(QImage::Format_RGB32);
            if (!previous.isNull()) {
                EXPECT_EQ(quick, previous) << "width " << w << ", format " << int(format);
            }
            previous = quick;
            int worst = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const QRgb a = quick.pixel(x, y), b = painted.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_LE(worst, 1) << "width " << w << ", format " << int(format);
        }
    }
}

// The overlay with every piece of its lines as a line of its own (no line
// then has short pieces to draw together).
Overlay PieceByPiece(const Overlay &overlay) {
    Overlay result = overlay;
    result.lines.clear();
    for (const OverlayLine &line : overlay.lines) {
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            result.lines.push_back({line.kind, {line.points[i - 1], line.points[i]}});
        }
    }
    return result;
}

// Short pieces that follow each other along a line are drawn together, each
// pixel at its distance from the nearest of them: the picture must be the
// one each piece gives alone (every pixel takes the fullest coverage). Runs
// of 2 to 9 short pieces (so that every size of group and what is left
// over come up), zigzags and tight turns, and the bundled coastlines.
TEST(OverlayPaint, ShortPiecesDrawnTogetherAreWhatEachDrawsAlone) {
    NeedApplication();
    const int w = 120, h = 60;
    Overlay overlay;
    overlay.width = w;
    overlay.height = h;
    for (int count = 2; count <= 9; ++count) {
        for (const LineKind kind : {LineKind::Coast, LineKind::Border, LineKind::Graticule}) {
            OverlayLine line{kind, {}};
            // A start spread over the picture; steps of 0.15 … 1.9 px turning
            // by 70° … 160°.
            double x = 5 + (count * 13 + int(kind) * 29) % (w - 20) + 0.37 * count;
            double y = 5 + (count * 7 + int(kind) * 11) % (h - 20) + 0.21 * count;
            double angle = 0.3 * count;
            line.points.push_back({x, y});
            for (int i = 0; i < count; ++i) {
                const double step = 0.15 + std::fmod(0.61 * (i + count), 1.75);
                angle += DegToRad(70 + (i * 37 + count * 11) % 90);
                x += step * std::cos(angle);
                y += step * std::sin(angle);
                line.points.push_back({x, y});
            }
            overlay.lines.push_back(line);
        }
    }
    Overlay coast = AllLayers(500, 250);
    for (const Overlay *o : std::initializer_list<const Overlay *>{&overlay, &coast}) {
        QImage together = Background(o->width, o->height, MapImageFormat);
        QImage alone = together;
        Overlay lines = *o;
        lines.labels.clear();
        PaintOverlay(together, lines);
        PaintOverlay(alone, PieceByPiece(lines));
        EXPECT_TRUE(SameRows(together, 0, alone, 0, o->height)) << o->width << " x " << o->height;
    }
}

// Lines are drawn eight pixels at a time where the processor has AVX2, four
// at a time otherwise: the same pixels, over maps of several sizes, headings
// and top points (odd widths too, where groups run into the padding past the
// right edge). Each map is drawn as built (clusters of short pieces, long
// pieces, rings and bearing lines alone) and piece by piece, so that every
// short piece also goes through the single-piece drawing.
TEST(OverlayPaint, EightPixelsAtATimeIsFourAtATime) {
    NeedApplication();
    struct Case {
        int w, h;
        RotatedView view;
    };
    const Case cases[] = {
        {500, 250, RotatedView{DegToRad(-51.5), 0, 0}},
        {1000, 500, RotatedView{DegToRad(-51.5), 0, 0.7}},
        {1600, 800, RotatedView{DegToRad(-51.5), 0, Pi}},
        {203, 101, RotatedView{DegToRad(33.9), DegToRad(151.2), 2.0}},
        {97, 48, RotatedView{DegToRad(-89.0), DegToRad(-179.9), 0}},
    };
    OverlayOptions options;
    ASSERT_TRUE(ParseLayers("all", options));
    for (const Case &c : cases) {
        Overlay overlay = BuildOverlay(c.view, c.w, c.h, options, &BundledAtlas());
        overlay.labels.clear();
        for (const Overlay &drawn : {overlay, PieceByPiece(overlay)}) {
            QImage narrow = Background(c.w, c.h, MapImageFormat);
            QImage wide = narrow;
            UseWideLines(false);
            PaintOverlay(narrow, drawn);
            UseWideLines(true);
            PaintOverlay(wide, drawn);
            EXPECT_TRUE(SameRows(narrow, 0, wide, 0, c.h))
                << c.w << " x " << c.h
                << (drawn.lines.size() > overlay.lines.size() ? ", piece by piece" : "");
        }
    }
}

TEST(OverlayPaint, AnEmptyOverlayLeavesEveryPixel) {
    NeedApplication();
    const Overlay empty = BuildOverlay(RotatedView{}, 200, 100, OverlayOptions{}, nullptr);
    ASSERT_TRUE(empty.Empty());
    const QImage before = Background(200, 100, MapImageFormat);
    QImage image = before;
    PaintOverlay(image, empty);
    EXPECT_EQ(image, before);
    {
        QPainter painter(&image);
        PaintOverlay(painter, empty);
    }
    EXPECT_EQ(image, before);
}

int Brightness(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }

// A ring shows light over a black map and keeps a dark edge over a white
// one; rows well away from it and from its labels stay as they were.
TEST(OverlayPaint, LinesReadOnDarkAndLightGroundAndTouchNothingElse) {
    NeedApplication();
    OverlayOptions options;
    options.rings = true;
    options.ringStep = 12000;  // one ring, at row 12000/20015 × 200 ≈ 119.9
    Overlay overlay = BuildOverlay(RotatedView{}, 400, 200, options, nullptr);
    overlay.labels.clear();
    for (const QRgb ground : {qRgb(0, 0, 0), qRgb(255, 255, 255)}) {
        QImage image(400, 200, MapImageFormat);
        image.fill(ground);
        const QImage before = image;
        PaintOverlay(image, overlay);
        int brightest = 0, darkest = 255;
        for (int y = 117; y <= 122; ++y) {
            for (int x = 0; x < 400; ++x) {
                brightest = std::max(brightest, Brightness(image.pixel(x, y)));
                darkest = std::min(darkest, Brightness(image.pixel(x, y)));
            }
        }
        if (ground == qRgb(0, 0, 0)) {
            // A 1.1 px line across two rows: about two thirds on each.
            EXPECT_GT(brightest, 100);
        } else {
            EXPECT_LT(darkest, 200);
        }
        // Away from the ring, the top edge and the antipode row.
        for (int y = 5; y < 195; ++y) {
            if (y >= 116 && y <= 123) continue;
            for (int x = 0; x < 400; ++x) {
                ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

// The layers lie on the pixels the renderer uses: pixel (x, y) shows row y's
// distance and column x's direction, so a ring takes the row nearest its
// distance and a bearing line its own column at full strength (not half of
// it in each of two columns).
TEST(OverlayPaint, LayersLieOnThePixelsThatShowTheirPlace) {
    NeedApplication();
    constexpr int w = 1600, h = 800;
    const RotatedView view{DegToRad(-40), DegToRad(10), 0};
    const auto paint = [&](const char *layer) {
        OverlayOptions options;
        EXPECT_TRUE(ParseLayers(layer, options));
        options.units = Units::Km;
        QImage image(w, h, MapImageFormat);
        image.fill(Qt::black);
        PaintOverlay(image, BuildOverlay(view, w, h, options, nullptr));
        return image;
    };
    const auto level = [](const QImage &image, int x, int y) { return qGreen(image.pixel(x, y)); };

    const QImage rings = paint("rings");
    const double step = RingStep(Units::Km, 0, h);
    for (int i = 1; i <= 5; ++i) {
        const double row = DistanceRow(i * step, h);
        const int nearest = static_cast<int>(std::lround(row));
        for (int y = nearest - 3; y <= nearest + 3; ++y) {
            if (y == nearest) continue;
            EXPECT_GT(level(rings, w / 2, nearest), level(rings, w / 2, y))
                << "ring " << i << " at row " << row << ", row " << y;
        }
    }

    // With no heading north is the middle column and south column 0.
    const QImage bearings = paint("bearings");
    for (const int x : {w / 2, 0}) {
        const int on = level(bearings, x, h / 2);
        EXPECT_GT(on, 0) << x;
        for (const int beside : {(x + w - 1) % w, x + 1}) {
            EXPECT_LT(2 * level(bearings, beside, h / 2), on) << x << " beside " << beside;
        }
    }
}

}  // namespace
}  // namespace quillon
