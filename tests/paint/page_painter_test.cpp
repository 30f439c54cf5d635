// A map on a sheet: the PDF's media box and cross-reference table after
// FinishPdf, a poster whose lines keep their width in points at any
// resolution, and labels measured in points, drawn inside the boxes the
// label placer is given for them.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "support/gui_application.h"

#include "geometry/angles.h"
#include "geometry/page_layout.h"
#include "overlay/label_placer.h"
#include "overlay/name_layers.h"
#include "paint/page_painter.h"

namespace quillon {
namespace {

void NeedFonts() {
    static int argc = 1;
    static char name[] = "page_painter_test";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

// A 100 × 50 px rectangle on an A5 sheet with one horizontal top-edge line
// across its middle row and a label.
MapPage SmallPage(bool landscape) {
    MapPage page;
    page.layout = *LayOutPage(*ParsePaper("A5"), landscape, PointsOfMm(10), 2);
    page.picture = QImage(100, 50, QImage::Format_RGB32);
    page.picture.fill(Qt::darkBlue);
    Overlay overlay;
    overlay.width = 100;
    overlay.height = 50;
    overlay.lines.push_back({LineKind::TopEdge, {{10, 25}, {90, 25}}});
    overlay.labels.push_back({LabelKind::Ring, {50, 10}, "1,000 km"});
    page.overlays.push_back(overlay);
    page.unitsPerPoint = 10;
    page.text = {"Title", {"Centre: IO91wm"}, "Map: a test", "km"};
    return page;
}

// Every entry of the table points at its object, and startxref at the table.
void ExpectTableHolds(const QByteArray &pdf) {
    const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
    ASSERT_GT(xref, 0);
    const qsizetype start = pdf.indexOf("startxref\n", xref) + 10;
    EXPECT_EQ(pdf.mid(start, pdf.indexOf('\n', start) - start).toLongLong(), xref);
    const qsizetype first = pdf.indexOf('\n', xref + 5) + 1;
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    int object = 0, checked = 0;
    for (qsizetype e = first; e + 20 <= trailer; e += 20, ++object) {
        if (pdf.at(e + 17) != 'n') continue;
        const qsizetype at = pdf.mid(e, 10).toLongLong();
        EXPECT_TRUE(pdf.mid(at).startsWith(QByteArray::number(object) + " 0 obj")) << object;
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

TEST(PagePdf, ExactSheetWithItsTableIntact) {
    NeedFonts();
    struct Case {
        bool landscape;
        const char *mediaBox;
    };
    // A5: 419.527559 × 595.275591 pt; Qt writes 420 × 595.
    for (const Case c : {Case{false, "/MediaBox [0 -0.275591 419.527559 595.000000]"},
                         Case{true, "/MediaBox [0 0.472441 595.275591 420.000000]"}}) {
        const QByteArray pdf = PdfOfPage(SmallPage(c.landscape), {"T", "the subject", "C"});
        EXPECT_TRUE(pdf.contains(c.mediaBox)) << c.mediaBox;
        EXPECT_TRUE(pdf.contains("/Subject <FEFF007400680065"));  // "the" in UTF-16BE
        ExpectTableHolds(pdf);
    }
}

TEST(PagePdf, FinishRefusesWhatIsNotQtsLayout) {
    for (const char *text :
         {"", "%PDF-1.4\n1 0 obj\n<<\n/Creator ()\n>>\nendobj\n",
          "%PDF-1.4\n/MediaBox [0 0 595.000000 842.000000]\nxref\n0 1\n0000000000 65535 f \ntrailer\n",
          "%PDF-1.4\n/Creator ()\nxref\n0 1\n0000000000 65535 f \ntrailer\nstartxref\n9\n"}) {
        QByteArray pdf(text);
        EXPECT_FALSE(FinishPdf(pdf, 100, 100, QStringLiteral("s"))) << text;
        EXPECT_EQ(pdf, QByteArray(text));
    }
}

// A line of 0.8 pt is about 0.8/72 inch wide at any resolution: twice as
// many pixels at twice the dots per inch.
TEST(PagePoster, LinesAreSizedInPoints) {
    NeedFonts();
    const MapPage page = SmallPage(false);
    const auto thickness = [&](double dpi) {
        const PixelSize size = SheetPixels(*ParsePaper("A5"), false, dpi);
        const QImage poster = PosterOfPage(page, size, dpi);
        EXPECT_EQ(poster.size(), QSize(size.width, size.height));
        EXPECT_EQ(poster.dotsPerMeterX(), int(std::lround(dpi / 0.0254)));
        // Down the column through the line's middle: the red line's rows.
        const double s = dpi / 72;
        const int x = int((page.layout.map.x + page.layout.map.width / 2) * s);
        int rows = 0;
        for (int y = 0; y < poster.height(); ++y) {
            const QColor c = poster.pixelColor(x, y);
            rows += c.red() > 140 && c.green() < 140 && c.blue() < 120;
        }
        return rows;
    };
    const int at150 = thickness(150), at300 = thickness(300);
    EXPECT_GE(at150, 1);
    EXPECT_LE(at150, 3);  // 0.8 pt at 150 dpi: 1.7 px
    EXPECT_GE(at300, 3);
    EXPECT_LE(at300, 5);  // 3.3 px
}

// Labels of every kind, with the size in points each has on a page.
struct SizedLabel {
    OverlayLabel label;
    double points;
};

std::vector<SizedLabel> LabelsOfEveryKind() {
    const auto label = [](LabelKind kind, const char *text, double importance) {
        OverlayLabel l{kind, {}, text};
        l.importance = importance;
        return l;
    };
    return {
        {label(LabelKind::Ring, "10,000 km", 0), 8},
        {label(LabelKind::Bearing, "30°", 0), 8},
        {label(LabelKind::Bearing, "350°", -1), 8},  // the rim's between the 30° ones
        {label(LabelKind::Place, "Tokyo", 0), 8},
        // Countries by the room round their label point: under 1.5°, 4°
        // and 8°, and more.
        {label(LabelKind::Country, "Belize", 1 * Degree), 7},
        {label(LabelKind::Country, "Uruguay", 2 * Degree), 8},
        {label(LabelKind::Country, "Kazakhstan", 5 * Degree), 9},
        {label(LabelKind::Country, "Brazil", 10 * Degree), 10},
        {label(LabelKind::City, "Canberra", CapitalImportance + 400000), 7},
        {label(LabelKind::City, "Sydney", 5000000), 6},
        {label(LabelKind::Prefix, "VK9L", 0), 6.5},
        {label(LabelKind::Grid, "FN", 1), 6.5},
    };
}

TEST(PageLabels, SizesByKindAndImportance) {
    for (const SizedLabel &c : LabelsOfEveryKind()) {
        EXPECT_EQ(PageLabelPoints(c.label.kind, c.label.importance), c.points) << c.label.text;
    }
}

// A label's lettering in points is the same whatever the layers' pixels
// (a page at 150 dpi and one at 600 dpi), and its height is in proportion
// to its size in points.
TEST(PageLabels, MeasureIsInPointsAtAnyResolution) {
    test::NeedApplication();
    const double at150 = 150 / PointsPerInch, at600 = 600 / PointsPerInch;
    const PageLabels coarse(at150), fine(at600);
    double perPoint = 0;  // the lettering's height over its size in points
    for (const SizedLabel &c : LabelsOfEveryKind()) {
        SCOPED_TRACE(c.label.text);
        // The pixel size the placer passes does not matter.
        const LabelLettering a = coarse.MeasureLabel(c.label, 10), b = fine.MeasureLabel(c.label, 40);
        EXPECT_GT(a.advance, 0);
        EXPECT_NEAR(a.advance / at150, b.advance / at600, 1e-9);
        EXPECT_NEAR(a.ascent / at150, b.ascent / at600, 1e-9);
        EXPECT_NEAR(a.descent / at150, b.descent / at600, 1e-9);
        const double height = (a.ascent + a.descent) / at150 / c.points;
        if (perPoint == 0) perPoint = height;
        EXPECT_NEAR(height, perPoint, 1e-9);
    }
    EXPECT_GT(perPoint, 1);  // ascent and descent span more than the size
    EXPECT_LT(perPoint, 1.4);
    // Measure takes the kind's size.
    const LabelLettering ring = coarse.Measure("10,000 km", LabelKind::Ring, 13);
    EXPECT_DOUBLE_EQ(ring.advance, coarse.MeasureLabel(LabelsOfEveryKind()[0].label, 13).advance);
}

// Every label of every kind drawn on posters of 150 and 600 dpi lies inside
// the box the placer is given for it (LabelBoxes with PageLabels), and each
// box holds its lettering: the page draws with the metrics it measures by,
// on any device. A city's dot is drawn inside its own box (DotBox).
TEST(PageLabels, LetteringLiesInsideItsBox) {
    test::NeedApplication();
    MapPage page;
    page.layout = *LayOutPage(*ParsePaper("A5"), false, PointsOfMm(10), 2);
    page.look = PageLook::Print;  // black lettering on white
    page.unitsPerPoint = 10;
    Overlay overlay;
    overlay.width = 400;
    overlay.height = 200;
    const std::vector<SizedLabel> labels = LabelsOfEveryKind();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        OverlayLabel label = labels[i].label;
        label.anchor = {80.0 + 120 * double(i % 3), 30.0 + 40 * double(i / 3)};
        if (label.kind == LabelKind::City) {
            // Its dot to the left of its name.
            label.hAlign = HAlign::Left;
            label.hasPlace = true;
            label.place = {label.anchor.x - 6, label.anchor.y};
        }
        overlay.labels.push_back(label);
    }
    page.overlays.push_back(overlay);
    const PageRect &map = page.layout.map;
    std::vector<LabelBox> boxes = LabelBoxes(overlay, PageLabels(overlay.width / map.width));
    std::vector<std::string> names;
    for (const OverlayLabel &label : overlay.labels) names.push_back(label.text);
    for (const OverlayLabel &label : overlay.labels) {
        if (!label.hasPlace) continue;
        boxes.push_back(DotBox(label.place));
        names.push_back(label.text + "'s dot");
    }
    for (const double dpi : {150.0, 600.0}) {
        SCOPED_TRACE(dpi);
        const QImage poster = PosterOfPage(page, SheetPixels(*ParsePaper("A5"), false, dpi), dpi);
        const double s = dpi / PointsPerInch;
        // The boxes in the poster's pixels.
        std::vector<QRectF> drawn;
        for (const LabelBox &b : boxes) {
            const double sx = map.width / overlay.width, sy = map.height / overlay.height;
            drawn.push_back(QRectF(QPointF((map.x + b.left * sx) * s, (map.y + b.top * sy) * s),
                                   QPointF((map.x + b.right * sx) * s, (map.y + b.bottom * sy) * s)));
        }
        std::vector<int> ink(drawn.size(), 0);
        int outside = 0;
        // Inside the map's edge, which is drawn in black too.
        const int x0 = int((map.x + 3) * s), x1 = int((map.x + map.width - 3) * s);
        const int y0 = int((map.y + 3) * s), y1 = int((map.y + map.height - 3) * s);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (qGray(poster.pixel(x, y)) >= 128) continue;
                bool in = false;
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    if (drawn[i].contains(x + 0.5, y + 0.5)) {
                        ++ink[i];
                        in = true;
                    }
                }
                outside += in ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0);
        for (std::size_t i = 0; i < ink.size(); ++i) EXPECT_GT(ink[i], 2) << names[i];
    }
}

}  // namespace
}  // namespace quillon
