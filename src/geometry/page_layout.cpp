/*
 * Turns a typed paper size into millimetres and computes from it the rectangles, pixel counts,
 * scale bar and table grid of a printed page. ParsePaper or DefaultPaper supplies the PaperSize
 * that LayOutPage places a map and title block on and that SheetPixels measures in pixels.
 * LayOutTable yields the grid that TablePages needs to count pages. The functions keep no state
 * between calls; sizes that cannot be laid out come back as an empty optional.
 */
#include "geometry/page_layout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "geometry/rounding.h"

namespace quillon {

namespace {

// Names are in lower case because ParsePaper compares them with lowered text. DefaultPaper picks
// rows by index, so their order matters.
struct NamedPaper {
    const char *name;
    PaperSize size;
};

// ISO 216 and the North American sizes (ANSI: Letter 8.5 × 11 in, Legal
// 8.5 × 14 in, Tabloid 11 × 17 in).
constexpr NamedPaper Papers[] = {
    {"a5", {148, 210}},
    {"a4", {210, 297}},
    {"a3", {297, 420}},
    {"a2", {420, 594}},
    {"a1", {594, 841}},
    {"a0", {841, 1189}},
    {"letter", {8.5 * MmPerInch, 11 * MmPerInch}},
    {"legal", {8.5 * MmPerInch, 14 * MmPerInch}},
    {"tabloid", {11 * MmPerInch, 17 * MmPerInch}},
};

// The error text in ParsePaper spells out this limit and MaxPaperMm as numbers; change them
// together.
constexpr double MinPaperMm = 10;
constexpr double MinMapPt = 36;

std::string Lower(std::string_view text) {
    std::string s(text);
    // The cast matters: std::tolower is undefined for negative char values other than EOF, which
    // non-ASCII bytes can be.
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A decimal number of digits with at most one "." (no sign, no exponent).
std::optional<double> PlainNumber(std::string_view text) {
    // from_chars by itself would accept a minus sign, "inf" and "nan"; this filter keeps them out.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return {};
    double v = 0;
    const auto [ptr, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    // Parsing stops at a second point, so "1.2.3" leaves text over and is refused, as is "."
    // alone.
    if (ec != std::errc() || ptr != text.data() + text.size()) return {};
    return v;
}

// The map of width / height aspect as large as fits in w × h.
void Fit(double aspect, double w, double h, double &mapW, double &mapH) {
    // h · aspect is the width at full height: aspect 2 in 500 × 200 gives min(500, 400) = 400, so
    // 400 × 200.
    mapW = std::min(w, h * aspect);
    mapH = mapW / aspect;
}

}  // namespace

std::optional<PaperSize> ParsePaper(std::string_view text, std::string *why) {
    const std::string lower = Lower(text);
    for (const NamedPaper &paper : Papers) {
        if (lower == paper.name) return paper.size;
    }
    const auto fail = [&](const std::string &reason) -> std::optional<PaperSize> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // 0 stands for no unit recognised.
    double unitMm = 0;
    if (lower.size() > 2 && lower.ends_with("mm")) unitMm = 1;
    if (lower.size() > 2 && lower.ends_with("in")) unitMm = MmPerInch;
    const std::size_t x = lower.find('x');
    if (unitMm == 0 || x == std::string::npos) {
        return fail("'" + std::string(text) +
                    "' is not a paper size: A5, A4, A3, A2, A1, A0, Letter, Legal, Tabloid, "
                    "WxHmm or WxHin");
    }
    const std::optional<double> w = PlainNumber(std::string_view(lower).substr(0, x));
    // Takes what lies between the x and the two unit letters: in "8.5x11in" x is 3 and the count 8
    // - 3 - 3 = 2, giving "11". A second x ends up in this part and fails PlainNumber.
    const std::optional<double> h = PlainNumber(std::string_view(lower).substr(x + 1, lower.size() - x - 3));
    if (!w || !h) {
        return fail("'" + std::string(text) + "' is not a size WxHmm or WxHin with decimal numbers");
    }
    const PaperSize size{*w * unitMm, *h * unitMm};
    if (!(size.widthMm >= MinPaperMm && size.heightMm >= MinPaperMm && size.widthMm <= MaxPaperMm &&
          size.heightMm <= MaxPaperMm)) {
        return fail("'" + std::string(text) + "' is outside 10 mm ... 5000 mm a side");
    }
    return size;
}

PaperSize DefaultPaper(bool inches) noexcept { return inches ? Papers[6].size : Papers[1].size; }

// Fits the map both ways and compares the areas, a tie going to the block below. A4 with a 36 pt
// margin and aspect 1: upright, the map is 523 pt wide above the block against 309 pt beside it;
// turned, 391 pt against 523 pt, so the block goes beside.
std::optional<PageLayout> LayOutPage(PaperSize paper, bool landscape, double marginPt, double aspect) {
    PageLayout page;
    page.margin = marginPt;
    page.width = PointsOfMm(paper.widthMm);
    page.height = PointsOfMm(paper.heightMm);
    // A sheet already wider than high stays as it is.
    if (landscape && page.width < page.height) std::swap(page.width, page.height);
    const double w = page.width - 2 * marginPt, h = page.height - 2 * marginPt;
    // Written as negated comparisons so that NaN is refused too; Fit divides by aspect.
    if (!(aspect > 0) || !(marginPt >= 0)) return std::nullopt;

    // Under the map: the map and the block, one above the other, centred
    // down the sheet.
    double belowW = 0, belowH = 0;
    Fit(aspect, w, h - TitleBlockHeight - TitleGap, belowW, belowH);
    // Beside it: the map and a column, side by side, centred across.
    double besideW = 0, besideH = 0;
    Fit(aspect, w - TitleBlockWidth - TitleGap, h, besideW, besideH);

    const bool below = belowW * belowH >= besideW * besideH;
    if (below) {
        if (!(belowW >= MinMapPt && belowH >= MinMapPt)) return std::nullopt;
        const double group = belowH + TitleGap + TitleBlockHeight;
        page.map = {marginPt + (w - belowW) / 2, marginPt + (h - group) / 2, belowW, belowH};
        // The block spans the full width between the margins even where the map is narrower.
        page.title = {marginPt, page.map.y + belowH + TitleGap, w, TitleBlockHeight};
        page.place = TitlePlace::Below;
    } else {
        if (!(besideW >= MinMapPt && besideH >= MinMapPt)) return std::nullopt;
        const double group = besideW + TitleGap + TitleBlockWidth;
        page.map = {marginPt + (w - group) / 2, marginPt + (h - besideH) / 2, besideW, besideH};
        page.title = {page.map.x + besideW + TitleGap, page.map.y, TitleBlockWidth, besideH};
        page.place = TitlePlace::Beside;
    }
    return page;
}

std::int32_t PixelsOf(double lengthPt, double dpi) noexcept {
    return std::max<std::int32_t>(1, RoundToInt32(lengthPt * dpi / PointsPerInch));
}

// Works from millimetres directly, without going through points: A4 at 300 dpi is 2480 × 3508.
PixelSize SheetPixels(PaperSize paper, bool landscape, double dpi) noexcept {
    double w = paper.widthMm, h = paper.heightMm;
    if (landscape && w < h) std::swap(w, h);
    return {RoundToInt32(w * dpi / MmPerInch), RoundToInt32(h * dpi / MmPerInch)};
}

// With 10 units a point and 250 pt, most is 2500 and decade 1000: 5000 is too long, 2000 fits, so
// the bar is 200 pt in 4 parts of 500. Unusable input returns the zero bar.
ScaleBar ScaleBarFor(double unitsPerPoint, double maxPt) noexcept {
    ScaleBar bar;
    if (!(unitsPerPoint > 0) || !(maxPt > 0)) return bar;
    const double most = unitsPerPoint * maxPt;
    double decade = std::pow(10.0, std::floor(std::log10(most)));
    // log10 may land a hair off a power of ten: step the decade so that
    // decade <= most < 10·decade holds.
    if (decade > most) decade /= 10;
    if (decade * 10 <= most) decade *= 10;
    // Longest first; since decade <= most, lead 1 fits at the latest.
    for (const int lead : {5, 2, 1}) {
        if (lead * decade <= most) {
            bar.length = lead * decade;
            bar.parts = lead == 2 ? 4 : 5;
            break;
        }
    }
    bar.lengthPt = bar.length / unitsPerPoint;
    return bar;
}

std::optional<TableGrid> LayOutTable(double widthPt, double heightPt, double headingPt, double rowPt,
                                     double minColumnPt, double gapPt) noexcept {
    if (!(rowPt > 0) || !(minColumnPt > 0) || !(gapPt >= 0)) return std::nullopt;
    const double rows = std::floor((heightPt - headingPt) / rowPt);
    // n columns need n · minColumnPt + (n - 1) · gapPt, hence the extra gap on the width: 500 pt
    // with columns of 150 and gaps of 10 gives 510 / 160, so 3 columns, each widened to 160.
    const double columns = std::floor((widthPt + gapPt) / (minColumnPt + gapPt));
    if (!(rows >= 1) || !(columns >= 1)) return std::nullopt;
    TableGrid grid;
    // The caps keep the conversions to int in range.
    grid.rowsPerColumn = int(std::min(rows, 1e6));
    grid.columnsPerPage = int(std::min(columns, 1e3));
    grid.columnWidthPt = (widthPt - (grid.columnsPerPage - 1) * gapPt) / grid.columnsPerPage;
    return grid;
}

int TablePages(std::size_t rows, const TableGrid &grid) noexcept {
    const std::size_t perPage = std::size_t(grid.rowsPerColumn) * std::size_t(grid.columnsPerPage);
    // A default TableGrid holds zeros; this avoids dividing by them.
    if (perPage == 0) return 1;
    // Rounds up: with 120 rows a page, 121 rows take 2 pages.
    return int(std::max<std::size_t>(1, (rows + perPage - 1) / perPage));
}

}  // namespace quillon
