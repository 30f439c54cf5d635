// A map on a sheet: the PDF's media box and cross-reference table after
// FinishPdf, and a poster whose lines keep their width in points at any
// resolution.

#include <cstdint>
#include <string>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "geometry/page_layout.h"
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

}  // namespace
}  // namespace quillon
