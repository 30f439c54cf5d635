#pragma once

// A map on a sheet of paper: the paper sizes, where the map and its title
// block go, how many pixels the map's picture has at a resolution, and the
// scale bar. Plain arithmetic in points (1/72 inch), origin at the sheet's
// top left corner, x right, y down; the drawing is done by paint/page_painter.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr double MmPerInch = 25.4;
inline constexpr double PointsPerInch = 72;

// Millimetres as points, mm·72/25.4.
inline double PointsOfMm(double mm) noexcept { return mm * PointsPerInch / MmPerInch; }

// A sheet's size in millimetres, portrait (width <= height for the named
// sizes; a size typed as WxH is kept as typed).
struct PaperSize {
    double widthMm = 0;
    double heightMm = 0;
};

// The largest sheet side a page takes, 5 m (a wall; above A0's 1189 mm).
inline constexpr double MaxPaperMm = 5000;

// A paper size as typed: A5, A4, A3, A2, A1, A0, Letter, Legal, Tabloid
// (case ignored), or "WxHmm" / "WxHin" with W and H decimal numbers ("." as
// the point) of at least 10 mm and at most MaxPaperMm. Nothing, with why set
// to a sentence, for anything else.
std::optional<PaperSize> ParsePaper(std::string_view text, std::string *why = nullptr);

// A4, or Letter where the user's measures are in inches.
PaperSize DefaultPaper(bool inches) noexcept;

// A rectangle on the sheet, points.
struct PageRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// Where the title block goes: under the map across the sheet, or in a column
// beside it (right of the map), whichever leaves the larger map.
enum class TitlePlace : std::uint8_t { Below, Beside };

// The title block's height under the map and its width beside it, and the
// gap between block and map, points.
inline constexpr double TitleBlockHeight = 118;
inline constexpr double TitleBlockWidth = 200;
inline constexpr double TitleGap = 14;

struct PageLayout {
    double width = 0, height = 0;  // the sheet, points
    double margin = 0;             // on every side, points
    PageRect map;                  // the map's picture, its aspect kept
    PageRect title;                // the title block
    TitlePlace place = TitlePlace::Below;
};

// The sheet paper (turned when landscape: the longer side across) with a
// margin of marginPt on every side, holding a map whose width / height is
// aspect (> 0) as large as it fits beside or under the title block, centred
// in the space left to it, and the title block beside or under it.
// Nothing when no map of at least 36 pt a side fits.
std::optional<PageLayout> LayOutPage(PaperSize paper, bool landscape, double marginPt, double aspect);

// Pixels for lengthPt points at dpi pixels per inch: lengthPt·dpi/72
// rounded half to even, at least 1.
std::int32_t PixelsOf(double lengthPt, double dpi) noexcept;

// The size in pixels of a whole sheet at dpi (turned when landscape):
// each side in millimetres ·dpi/25.4, rounded half to even. A2 at 300 dpi is
// 4961 × 7016.
struct PixelSize {
    std::int32_t width = 0, height = 0;
};
PixelSize SheetPixels(PaperSize paper, bool landscape, double dpi) noexcept;

// A scale bar: length units drawn lengthPt points long, cut into parts
// equal parts with a tick at each end of every part.
struct ScaleBar {
    double length = 0;    // in the map's units: 1, 2 or 5 × 10ⁿ
    double lengthPt = 0;  // on the sheet
    int parts = 0;        // 5 for 1 and 5 × 10ⁿ, 4 for 2 × 10ⁿ
};

// The longest bar of 1, 2 or 5 × 10ⁿ units at most maxPt points long on a
// map where one point is unitsPerPoint units (> 0).
ScaleBar ScaleBarFor(double unitsPerPoint, double maxPt) noexcept;

// A table set in columns side by side, page after page, inside a
// width × height area (points): rows of rowPt under a heading of headingPt,
// columns at least minColumnPt wide with gapPt between them, as many as fit.
struct TableGrid {
    int rowsPerColumn = 0;
    int columnsPerPage = 0;
    double columnWidthPt = 0;  // the columns share the width
};

// Nothing when not one row in one column fits.
std::optional<TableGrid> LayOutTable(double widthPt, double heightPt, double headingPt, double rowPt,
                                     double minColumnPt, double gapPt) noexcept;

// The pages that rows rows take (at least 1: a table without rows still
// has its page).
int TablePages(std::size_t rows, const TableGrid &grid) noexcept;

}  // namespace quillon
