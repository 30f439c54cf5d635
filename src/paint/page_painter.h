#pragma once

// A map on a sheet of paper (geometry/page_layout.h), drawn for a PDF, an SVG,
// a printer or a poster image: the map's picture as one raster image, every
// overlay line as a vector path and every label as real text, all in points
// on the sheet, and the title block (title, what the map is, a scale bar and
// the credits). The sizes are in points, so that a map reads alike on A4 and
// on A0: ring and bearing labels 8 pt, names 6 to 10 pt, the title 24 pt,
// lines 0.3 to 0.8 pt. The labels are those a label placer kept
// (overlay/label_placer.h), each drawn at the spot it was placed at, measured
// by PageLabels.

#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QString>

#include "geometry/page_layout.h"
#include "overlay/label_placer.h"
#include "overlay/overlay.h"

namespace quillon {

// The colours of the page: as on the screen (light lines with dark halos over
// the map's picture), or for black-and-white printers and copiers (no
// picture, black coasts and labels, grey borders and lines).
enum class PageLook : std::uint8_t { Screen, Print };

// The text of the title block, UTF-8.
struct PageText {
    std::string title;               // 24 pt, bold
    std::vector<std::string> lines;  // what the map is, 9 pt, one a line
    std::string credits;             // 6.5 pt, wrapped
    std::string units;               // the scale bar's unit ("km")
};

// A table of pages after the map (the beam headings): rows of cells, set in
// columns side by side, page after page.
struct PageTable {
    std::string heading;                         // over every page's columns
    std::vector<std::string> header;             // the columns' titles
    std::vector<double> widthsPt;                // each column's width; 0: shares the rest
    std::vector<bool> numeric;                   // right-aligned columns
    std::vector<std::vector<std::string>> rows;  // header.size() cells each

    bool Empty() const noexcept { return header.empty(); }
};

// The size of a label's lettering on a page, points, by its kind and
// importance (OverlayLabel): ring and bearing labels and named points 8;
// country names 7, 8, 9 or 10 by their size class (CountrySizeClass of the
// importance); capitals (CapitalImportance and more) 7, other cities 6;
// call-sign prefixes and locator names 6.5. The same on every sheet and
// device.
double PageLabelPoints(LabelKind kind, double importance) noexcept;

// Measures labels as the page draws them: bold, PageLabelPoints large, in
// the pixels of an overlay that has pixelsPerPoint pixels to a point of the
// sheet (its width over the width of layout.map), so that the box the label
// placer gives a label (LabelBoxAt of LabelOrigin) is the box the page draws
// its lettering and faint background into. The metrics are read from the
// font at a fixed large reference size and scaled, unhinted: the same
// whatever device the page is drawn on, and the same in points at any
// pixelsPerPoint. The pixel size the placer passes is not used. Measures on
// the calling thread, which needs a QGuiApplication.
class PageLabels final : public LabelMeasure {
public:
    explicit PageLabels(double pixelsPerPoint) noexcept : m_pixelsPerPoint(pixelsPerPoint) {}

    // text at the size of kind with importance 0.
    LabelLettering Measure(const std::string &text, LabelKind kind, int pixelSize) const override;
    LabelLettering MeasureLabel(const OverlayLabel &label, int pixelSize) const override;

private:
    double m_pixelsPerPoint;
};

struct MapPage {
    PageLayout layout;
    // The map's picture, drawn into layout.map; null for none. The round
    // map's picture is opaque, its outside the page's white.
    QImage picture;
    // Lines and labels in the pixels of an overlay.width × overlay.height
    // picture of the map (the picture's size when there is one), drawn in
    // order, each scaled into layout.map: every overlay's lines, then every
    // overlay's labels, each where it stands (the labels as the label placer
    // left them, placed with PageLabels of the overlay's pixels per point).
    std::vector<Overlay> overlays;
    bool round = false;        // a disc: the rim drawn round the map
    double unitsPerPoint = 0;  // the scale bar's units per point on the sheet
    PageText text;
    PageLook look = PageLook::Screen;
    PageTable table;  // the pages after the map; none when empty
};

// Paints page on painter's device, whose units are unitsPerPoint device
// units a point, origin at the sheet's top left corner. The painter's state
// is saved and restored. Fonts are sized for the device's logical dots per
// inch, so that a ring label is 8 pt on any device.
void PaintPage(QPainter &painter, const MapPage &page, double unitsPerPoint);

// The pages of page.table on its sheet (0 without a table).
int TablePageCount(const MapPage &page);

// Paints the index-th page of page.table (0 … TablePageCount - 1) as
// PaintPage paints the map.
void PaintTablePage(QPainter &painter, const MapPage &page, int index, double unitsPerPoint);

// The document information of a PDF page.
struct PdfInfo {
    QString title, subject, creator;
};

// The page as a PDF, the map on the first page and its table on the pages
// after it, each sheet exactly layout.width × layout.height
// points (Qt rounds the media box to whole points; it is set to the exact
// size and the content kept at the top left corner). The text in the PDF
// is real text with its fonts embedded; the picture is compressed by Qt
// (JPEG for an opaque picture).
QByteArray PdfOfPage(const MapPage &page, const PdfInfo &info);

// The page as an SVG document of layout.width × layout.height points, its
// text as text and the picture inside as a PNG.
QByteArray SvgOfPage(const MapPage &page, const QString &title, const QString &description);

// The page as a width × height picture at dpi dots per inch (its resolution
// set in the image, for a PNG's pHYs), white where nothing is drawn.
QImage PosterOfPage(const MapPage &page, PixelSize size, double dpi);

// Sets the media boxes of the PDF document pdf (as QPdfWriter writes one) to
// widthPt × heightPt, keeping the top left corner where the content puts it,
// and adds subject to its document information; the cross-reference table
// follows. False, pdf unchanged, when pdf is not laid out so.
bool FinishPdf(QByteArray &pdf, double widthPt, double heightPt, const QString &subject);

}  // namespace quillon
