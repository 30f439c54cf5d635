/*
 * Holds the page layout to worked numbers, from the text that names a paper to the sheet's pixels,
 * the places of map and title block, the scale bar and the pages of a table. ParsePaper feeds the
 * sheet and page tests, so a fault in it shows up in several of them. Papers are measured in
 * millimetres and the layout in points of 1/72 inch, so margins are converted before each call.
 */
#include "geometry/page_layout.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(PageLayout, PaperSizesByNameAndMeasure) {
    struct Case {
        const char *text;
        double widthMm, heightMm;
    };
    // Names and units are read in either case, and inches become millimetres at 25.4 each: 11 x 17
    // in is 279.4 x 431.8 mm. The last case has both ends of the accepted range, 10 and 5000 mm.
    const Case cases[] = {
        {"A4", 210, 297},          {"a3", 297, 420},
        {"A0", 841, 1189},         {"a5", 148, 210},
        {"Letter", 215.9, 279.4},  {"LEGAL", 215.9, 355.6},
        {"tabloid", 279.4, 431.8}, {"300x200mm", 300, 200},
        {"11x17in", 279.4, 431.8}, {"420.5x594MM", 420.5, 594},
        {"10x5000mm", 10, 5000},
    };
    for (const Case &c : cases) {
        const std::optional<PaperSize> paper = ParsePaper(c.text);
        ASSERT_TRUE(paper) << c.text;
        EXPECT_DOUBLE_EQ(paper->widthMm, c.widthMm) << c.text;
        EXPECT_DOUBLE_EQ(paper->heightMm, c.heightMm) << c.text;
    }
}

TEST(PageLayout, PaperSizesRefused) {
    // Sides of 9 and 6000 mm fall outside the range accepted above. Signs, exponents, decimal
    // commas, a missing unit and a trailing space are refused too, not skipped over.
    for (const char *text : {"", "A6", "B4", "x200mm", "200xmm", "-3x40mm", "9x40mm", "100x200", "100x200cm",
                             "1e3x200mm", "6000x200mm", "100x200x300mm", "100,5x200mm", "mm", "in", "A4 "}) {
        // Declared inside the loop, so that a message left by an earlier text cannot satisfy the
        // check for this one.
        std::string why;
        EXPECT_FALSE(ParsePaper(text, &why)) << text;
        EXPECT_NE(why.find('\''), std::string::npos) << text << ": " << why;
    }
}

TEST(PageLayout, DefaultPaperFollowsTheMeasures) {
    EXPECT_DOUBLE_EQ(DefaultPaper(false).widthMm, 210);
    EXPECT_DOUBLE_EQ(DefaultPaper(true).heightMm, 279.4);
}

TEST(PageLayout, PointsAndPixelsOfTheSheet) {
    // The sizes a PDF reader reports for A3 and A4, and the posters' pixels.
    EXPECT_NEAR(PointsOfMm(297), 841.89, 0.005);
    EXPECT_NEAR(PointsOfMm(420), 1190.55, 0.005);
    EXPECT_NEAR(PointsOfMm(210), 595.28, 0.005);
    struct Case {
        const char *paper;
        bool landscape;
        double dpi;
        std::int32_t width, height;
    };
    // Pixels are millimetres / 25.4 x dpi, rounded to the nearest: A4 at 300 dpi is 2480.3 x
    // 3507.9, so 2480 x 3508. Landscape swaps the sides of an upright sheet, but 300x200mm is
    // already wide and stays 3000 x 2000 with either setting.
    const Case cases[] = {
        {"A2", false, 300, 4961, 7016},        {"A2", true, 300, 7016, 4961},
        {"A4", false, 300, 2480, 3508},        {"Letter", false, 300, 2550, 3300},
        {"A0", false, 150, 4967, 7022},        {"300x200mm", true, 254, 3000, 2000},
        {"300x200mm", false, 254, 3000, 2000},
    };
    for (const Case &c : cases) {
        const PixelSize size = SheetPixels(*ParsePaper(c.paper), c.landscape, c.dpi);
        EXPECT_EQ(size.width, c.width) << c.paper;
        EXPECT_EQ(size.height, c.height) << c.paper;
    }
    EXPECT_EQ(PixelsOf(72, 300), 300);
    // A tenth of a point is 0.42 px, which would round to 0; the result is kept at 1 or more.
    EXPECT_EQ(PixelsOf(0.1, 300), 1);
    EXPECT_EQ(PixelsOf(538.5826771653543, 300), 2244);  // 190 mm: 2243.9 px
}

// The map keeps its aspect, lies inside the margins, clear of the title block
// and centred across (under the block) or down (beside it).
TEST(PageLayout, MapAsLargeAsTheSheetAllows) {
    struct Case {
        const char *paper;
        bool landscape;
        double marginMm, aspect;
        TitlePlace place;
        double mapWidthPt;
    };
    // Landscape A4 is 297 mm wide and 210 mm high, so the disc beside the block is limited by the
    // height: 210 - 2 x 10 = 190 mm across.
    const double a4w = PointsOfMm(210), a4h = PointsOfMm(297), m10 = PointsOfMm(10);
    const Case cases[] = {
        // A round map on portrait A4: as wide as the sheet within the margins.
        {"A4", false, 10, 1, TitlePlace::Below, a4w - 2 * m10},
        // On landscape A4 the disc is as high as the sheet, the block beside.
        {"A4", true, 10, 1, TitlePlace::Beside, a4w - 2 * m10},
        // The rectangle across a landscape sheet, the block under it.
        {"A4", true, 10, 2, TitlePlace::Below, a4h - 2 * m10},
        {"A4", false, 10, 2, TitlePlace::Below, a4w - 2 * m10},
        {"A0", false, 0, 1, TitlePlace::Below, PointsOfMm(841)},
        // A tall narrow strip: the height limits the map beside the block.
        {"400x150mm", false, 5, 1, TitlePlace::Beside, PointsOfMm(140)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.paper) + (c.landscape ? " landscape" : ""));
        const double margin = PointsOfMm(c.marginMm);
        const std::optional<PageLayout> page =
            LayOutPage(*ParsePaper(c.paper), c.landscape, margin, c.aspect);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->place, c.place);
        EXPECT_NEAR(page->map.width, c.mapWidthPt, 1e-9);
        EXPECT_NEAR(page->map.width / page->map.height, c.aspect, 1e-12);
        // Only landscape pages must be at least as wide as high. The 400x150mm sheet is wide
        // without being landscape, so the opposite cannot be asked of the others.
        EXPECT_GE(page->width, c.landscape ? page->height : 0);
        for (const PageRect &r : {page->map, page->title}) {
            EXPECT_GE(r.x, margin - 1e-9);
            EXPECT_GE(r.y, margin - 1e-9);
            EXPECT_LE(r.x + r.width, page->width - margin + 1e-9);
            EXPECT_LE(r.y + r.height, page->height - margin + 1e-9);
        }
        // Below the map the block has a fixed height, beside it a fixed width. The gap is measured
        // along the side where the two meet, and the centring across the other direction.
        if (page->place == TitlePlace::Below) {
            EXPECT_NEAR(page->title.y - (page->map.y + page->map.height), TitleGap, 1e-9);
            EXPECT_NEAR(page->map.x - margin, page->width - margin - (page->map.x + page->map.width), 1e-9);
            EXPECT_EQ(page->title.height, TitleBlockHeight);
        } else {
            EXPECT_NEAR(page->title.x - (page->map.x + page->map.width), TitleGap, 1e-9);
            EXPECT_NEAR(page->map.y - margin, page->height - margin - (page->map.y + page->map.height), 1e-9);
            EXPECT_EQ(page->title.width, TitleBlockWidth);
        }
    }
}

TEST(PageLayout, NoPageWhereNoMapFits) {
    const PaperSize a4 = *ParsePaper("A4");
    // Margins of 100 mm leave only 10 mm of the 210 mm width. The last check, with 40 mm margins,
    // leaves 130 mm and does get a page.
    EXPECT_FALSE(LayOutPage(a4, false, PointsOfMm(100), 1));
    EXPECT_FALSE(LayOutPage(a4, false, -1, 1));
    EXPECT_FALSE(LayOutPage(a4, false, 0, 0));
    EXPECT_FALSE(LayOutPage(*ParsePaper("50x50mm"), false, 0, 1));
    EXPECT_TRUE(LayOutPage(a4, false, PointsOfMm(40), 1));
}

TEST(PageLayout, ScaleBarOfRoundLengths) {
    struct Case {
        double unitsPerPoint, maxPt;
        double length;
        int parts;
    };
    // The longest bar allowed is unitsPerPoint x maxPt, cut down to 1, 2 or 5 times a power of
    // ten. Lengths starting with 2 get four parts and the others five, so each part is round as
    // well: 20000 splits into steps of 5000, and 50 into steps of 10.
    const Case cases[] = {
        {10, 100, 1000, 5},    // exactly 1000 fits
        {10, 99.9, 500, 5},    // just under 1000: 500
        {3, 100, 200, 4},      // 300: 200 in four parts of 50
        {0.7, 100, 50, 5},     // 70: 50
        {0.001, 100, 0.1, 5},  // below one unit
        {250, 150, 20000, 4},  // 37 500: 20 000
    };
    for (const Case &c : cases) {
        const ScaleBar bar = ScaleBarFor(c.unitsPerPoint, c.maxPt);
        EXPECT_DOUBLE_EQ(bar.length, c.length) << c.unitsPerPoint;
        EXPECT_EQ(bar.parts, c.parts) << c.unitsPerPoint;
        EXPECT_DOUBLE_EQ(bar.lengthPt, c.length / c.unitsPerPoint) << c.unitsPerPoint;
        // The tiny relative slack covers rounding in the division when the bar fills the whole
        // width, as 1000 / 10 = 100 does.
        EXPECT_LE(bar.lengthPt, c.maxPt * (1 + 1e-12)) << c.unitsPerPoint;
    }
    // A scale of 0 has no usable length, and a bar with no parts reports that.
    EXPECT_EQ(ScaleBarFor(0, 100).parts, 0);
}

// Columns side by side: as many as fit at their least width, sharing the
// width with the gaps between them; rows under the heading; pages enough
// for every row.
TEST(PageLayout, TableColumnsAndPages) {
    struct Case {
        double width, height, heading, row, minColumn, gap;
        int rows, columns;
        double columnWidth;
    };
    // n columns need n x 250 + (n - 1) x 12 points. At 785 wide, three need 774 and fit, and each
    // gets (785 - 24) / 3 = 253.67. Rows are whole ones only: (538 - 30) / 9 = 56.4 gives 56.
    const Case cases[] = {
        {538, 785, 30, 9, 250, 12, 83, 2, 263},  // A4 portrait: 755 / 9 = 83.9 rows
        {785, 538, 30, 9, 250, 12, 56, 3, 253.666666666666657},
        {250, 39, 30, 9, 250, 12, 1, 1, 250},    // exactly one row in one column
        {511, 100, 0, 10, 250, 12, 10, 1, 511},  // 2 columns need 512
        {512, 100, 0, 10, 250, 12, 10, 2, 250},
    };
    for (const Case &c : cases) {
        const std::optional<TableGrid> grid =
            LayOutTable(c.width, c.height, c.heading, c.row, c.minColumn, c.gap);
        ASSERT_TRUE(grid) << c.width;
        EXPECT_EQ(grid->rowsPerColumn, c.rows) << c.width;
        EXPECT_EQ(grid->columnsPerPage, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(grid->columnWidthPt, c.columnWidth) << c.width;
    }
    // Each call fails for one reason: a width one point under the least column, 8.9 points left
    // for a row of 9, and a row height of 0, by which no row count can be divided out.
    EXPECT_FALSE(LayOutTable(249, 100, 0, 10, 250, 12));
    EXPECT_FALSE(LayOutTable(300, 38.9, 30, 9, 250, 12));
    EXPECT_FALSE(LayOutTable(300, 100, 0, 0, 250, 12));

    const TableGrid grid{83, 2, 263};
    struct Pages {
        std::size_t rows;
        int pages;
    };
    // A page holds 83 x 2 = 166 rows, so 166 and 498 fill their pages exactly and one row more
    // starts another. An empty table still takes one page.
    for (const Pages p : {Pages{0, 1}, Pages{1, 1}, Pages{166, 1}, Pages{167, 2}, Pages{340, 3},
                          Pages{498, 3}, Pages{499, 4}}) {
        EXPECT_EQ(TablePages(p.rows, grid), p.pages) << p.rows;
    }
}

}  // namespace
}  // namespace quillon
