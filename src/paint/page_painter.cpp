#include "paint/page_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QSvgGenerator>

#include "overlay/line_style.h"
#include "overlay/name_layers.h"
#include "overlay/number_text.h"

namespace quillon {

namespace {

// How a kind of line is drawn on the page: colour, width in points, and
// whether a dark halo 0.2 pt wider on each side goes under it. Every colour
// is opaque: a PDF strokes an opaque pen as the path itself, a translucent
// one only as the outline of its stroke, many times larger and slower.
struct PageLineStyle {
    QRgb colour;
    double widthPt;
    bool halo;
    Qt::PenStyle pen = Qt::SolidLine;
};

constexpr QRgb HaloColour = 0xFF202020;
constexpr double HaloReachPt = 0.2;

// The screen's colours (overlay/line_style.h), made opaque, at widths in
// points: the short path as bold as the top point's line, the boldest. The
// long path comes cut into dashes (CutIntoDashes), on paper as on screen.
PageLineStyle ScreenStyle(LineKind kind) {
    const QRgb colour = 0xFF000000 | (StyleOf(kind, 800).colour & 0xFFFFFF);
    switch (kind) {
    case LineKind::Graticule: return {colour, 0.3, false};
    case LineKind::Bearing: return {colour, 0.3, false};
    case LineKind::BearingMajor: return {colour, 0.5, true};
    case LineKind::Border: return {colour, 0.4, true};
    case LineKind::Coast: return {colour, 0.4, true};
    case LineKind::Ring: return {colour, 0.5, true};
    case LineKind::TopEdge: return {colour, 0.8, true};
    case LineKind::Antipode: return {colour, 0.8, true};
    case LineKind::TargetLong: return {colour, 0.6, true};
    case LineKind::TargetShort: return {colour, 0.8, true};
    case LineKind::TargetMarker: return {colour, 0.8, true};
    case LineKind::Terminator: return {colour, 0.7, true};
    case LineKind::Sun: return {colour, 0.6, true};
    case LineKind::GridField: return {colour, 0.3, false};
    case LineKind::GridSquare: return {colour, 0.2, false};
    }
    return {colour, 0.5, true};
}

// Black and greys on white, told apart by width and dashes where colour
// would have done it.
PageLineStyle PrintStyle(LineKind kind) {
    switch (kind) {
    case LineKind::Graticule: return {0xFFB0B0B0, 0.3, false, Qt::DotLine};
    case LineKind::Bearing: return {0xFFA0A0A0, 0.3, false};
    case LineKind::BearingMajor: return {0xFF707070, 0.5, false};
    case LineKind::Border: return {0xFF808080, 0.4, false};
    case LineKind::Coast: return {0xFF000000, 0.5, false};
    case LineKind::Ring: return {0xFF404040, 0.5, false, Qt::DashLine};
    case LineKind::TopEdge: return {0xFF000000, 0.8, false};
    case LineKind::Antipode: return {0xFF000000, 0.8, false};
    case LineKind::TargetLong: return {0xFF606060, 0.6, false};
    case LineKind::TargetShort: return {0xFF000000, 0.7, false};
    case LineKind::TargetMarker: return {0xFF000000, 0.8, false};
    case LineKind::Terminator: return {0xFF303030, 0.7, false, Qt::DashDotLine};
    case LineKind::Sun: return {0xFF000000, 0.6, false};
    case LineKind::GridField: return {0xFFB0B0B0, 0.3, false, Qt::DashDotDotLine};
    case LineKind::GridSquare: return {0xFFC8C8C8, 0.2, false, Qt::DotLine};
    }
    return {0xFF000000, 0.5, false};
}

// The label sizes, points (PageLabelPoints): ring and bearing labels and
// named points; country names by size class; capitals, other cities,
// prefixes and locator names.
constexpr double EdgeLabelPt = 8;
constexpr double CountryLabelPt[] = {7, 8, 9, 10};
constexpr double CapitalLabelPt = 7;
constexpr double CityLabelPt = 6;
constexpr double PrefixLabelPt = 6.5;
constexpr double GridLabelPt = 6.5;
// The labels' metrics are read at this pixel size and scaled: large enough
// that they are the outline's own, not rounded to a small size's pixels.
constexpr int ReferencePixels = 1024;
// The corners of a label's faint background box, points.
constexpr double LabelBoxRadiusPt = 1.2;
constexpr double TitlePt = 24;
constexpr double LinePt = 9;
constexpr double CreditsPt = 6.5;
constexpr double ScaleLabelPt = 7;

// The sheet's lettering, without its size.
QFont SheetFont(bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The sheet's own lettering, sized pt points on the painter's device.
QFont PageFont(const QPainter &painter, double pt, bool bold) {
    QFont font = SheetFont(bold);
    // A point size is laid out at the device's dots per inch and then scaled
    // by the painter's transform to points: undo the first.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    font.setPointSizeF(pt * 72.0 / std::max(dpi, 1));
    return font;
}

QString Text(const std::string &utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// A map picture point (pixels) on the sheet (points).
struct PictureToSheet {
    double x0, y0, sx, sy;
    QPointF operator()(PixelPosition p) const { return {x0 + p.x * sx, y0 + p.y * sy}; }
};

// The shortest piece of a line drawn, points: a tenth of a millimetre's
// third, below what the thinnest line (0.3 pt) shows.
constexpr double MinStepPt = 0.1;

void DrawLines(QPainter &painter, const Overlay &overlay, const PictureToSheet &to, PageLook look) {
    // The lines of each kind, in the painter's order of kinds: halos first,
    // then the lines over them. Points closer than MinStepPt to the last one
    // kept add nothing a printer shows; a line's last point is always kept.
    std::vector<std::pair<LineKind, std::vector<QPolygonF>>> kinds;
    for (const OverlayLine &line : overlay.lines) {
        if (line.points.size() < 2) continue;
        auto found =
            std::find_if(kinds.begin(), kinds.end(), [&](const auto &k) { return k.first == line.kind; });
        if (found == kinds.end()) {
            kinds.emplace_back(line.kind, std::vector<QPolygonF>());
            found = kinds.end() - 1;
        }
        QPolygonF polygon;
        polygon.reserve(qsizetype(line.points.size()));
        QPointF last = to(line.points.front());
        polygon.append(last);
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            const QPointF p = to(line.points[i]);
            const QPointF d = p - last;
            if (i + 1 < line.points.size() && d.x() * d.x() + d.y() * d.y() < MinStepPt * MinStepPt) continue;
            polygon.append(p);
            last = p;
        }
        found->second.push_back(std::move(polygon));
    }
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto &a, const auto &b) { return RankOf(a.first) < RankOf(b.first); });
    // A vector device takes a kind as one path; a raster one strokes each
    // line on its own, as a path across the whole picture makes Qt's
    // rasterizer walk every row for every piece.
    const bool raster = painter.device() && painter.device()->devType() == QInternal::Image;
    painter.setBrush(Qt::NoBrush);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &[kind, polygons] : kinds) {
            const PageLineStyle style = look == PageLook::Print ? PrintStyle(kind) : ScreenStyle(kind);
            if (pass == 0 && !style.halo) continue;
            QPen pen(QColor::fromRgba(pass == 0 ? HaloColour : style.colour),
                     pass == 0 ? style.widthPt + 2 * HaloReachPt : style.widthPt);
            pen.setStyle(pass == 0 ? Qt::SolidLine : style.pen);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            if (raster) {
                for (const QPolygonF &polygon : polygons) painter.drawPolyline(polygon);
            } else {
                QPainterPath path;
                for (const QPolygonF &polygon : polygons) path.addPolygon(polygon);
                painter.drawPath(path);
            }
        }
    }
}

// The labels as text, each over a faint box of the background's colour so
// that it reads over lines and land: the box the label placer took for it
// (PageLabels), its text starting where the placer's box has it; a city's
// dot in the place the placer kept for it.
void DrawLabels(QPainter &painter, const Overlay &overlay, const PictureToSheet &to, PageLook look) {
    const PageLabels measure(1 / to.sx);
    const QColor ink = look == PageLook::Print ? QColor(Qt::black) : QColor(Qt::white);
    const QColor fill = look == PageLook::Print ? QColor(255, 255, 255, 200) : QColor(0, 0, 0, 120);
    const QColor dotRing = look == PageLook::Print ? QColor(Qt::black) : QColor(0, 0, 0, 190);
    std::vector<std::pair<double, QFont>> fonts;  // by size, points
    for (const OverlayLabel &label : overlay.labels) {
        const double pt = PageLabelPoints(label.kind, label.importance);
        auto font = std::find_if(fonts.begin(), fonts.end(), [&](const auto &f) { return f.first == pt; });
        if (font == fonts.end()) {
            fonts.emplace_back(pt, PageFont(painter, pt, true));
            font = fonts.end() - 1;
        }
        const LabelLettering lettering = measure.MeasureLabel(label, 0);
        const PixelPosition origin = LabelOrigin(label, lettering, overlay.width);
        const LabelBox box = LabelBoxAt(origin, lettering);
        painter.setPen(Qt::NoPen);
        if (label.kind == LabelKind::City && label.hasPlace) {
            // A city's dot in the box the placer kept for it: a white disc
            // three fifths as wide over a dark one.
            const LabelBox dot = DotBox(label.place);
            const QRectF outer(to({dot.left, dot.top}), to({dot.right, dot.bottom}));
            const QPointF centre = outer.center();
            painter.setBrush(dotRing);
            painter.drawEllipse(outer);
            painter.setBrush(QColor(Qt::white));
            painter.drawEllipse(centre, outer.width() * 0.3, outer.height() * 0.3);
        }
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(to({box.left, box.top}), to({box.right, box.bottom})),
                                LabelBoxRadiusPt, LabelBoxRadiusPt);
        painter.setFont(font->second);
        painter.setPen(ink);
        painter.drawText(to(origin), Text(label.text));
    }
}

// "10,000", "2.5", "0.1": a scale bar's number as the ring labels write
// theirs, without trailing zeros.
QString BarNumber(double v) { return QString::fromStdString(FixedText(v, 6, true, true)); }

// The scale bar with its left end at (x, y), the bar's top edge.
void DrawScaleBar(QPainter &painter, const ScaleBar &bar, const QString &units, double x, double y) {
    if (bar.parts <= 0) return;
    const double h = 4, part = bar.lengthPt / bar.parts;
    painter.setPen(QPen(Qt::black, 0.5));
    for (int i = 0; i < bar.parts; ++i) {
        painter.setBrush(i % 2 == 0 ? QColor(Qt::black) : QColor(Qt::white));
        painter.drawRect(QRectF(x + i * part, y, part, h));
    }
    const QFont font = PageFont(painter, ScaleLabelPt, false);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    for (int i = 0; i <= bar.parts; ++i) {
        QString label = BarNumber(bar.length * i / bar.parts);
        if (i == bar.parts) label += QLatin1Char(' ') + units;
        const double w = metrics.horizontalAdvance(label);
        const double lx = i == bar.parts ? x + i * part - metrics.horizontalAdvance(BarNumber(bar.length)) / 2
                                         : x + i * part - w / 2;
        // Only every other inner number where they would crowd, and none
        // that would crowd the last.
        const double room = metrics.horizontalAdvance(BarNumber(bar.length)) + 4;
        if (i > 0 && i < bar.parts && ((part < room && i % 2 == 1) || (bar.parts - i) * part < room)) {
            continue;
        }
        painter.drawText(QPointF(lx, y + h + 1.5 + metrics.ascent()), label);
    }
}

void DrawTitleBlock(QPainter &painter, const MapPage &page) {
    const PageRect &r = page.layout.title;
    const bool below = page.layout.place == TitlePlace::Below;
    // Under the map the scale bar takes the block's right end; beside it the
    // bar goes under the text.
    const double barRoom = below ? std::min(190.0, r.width / 3) : r.width;
    const double textWidth = below ? r.width - barRoom - 12 : r.width;
    painter.setPen(Qt::black);
    double y = r.y;

    const QFont title = PageFont(painter, TitlePt, true);
    painter.setFont(title);
    const QFontMetricsF titleMetrics(title, painter.device());
    const QRectF titleRect(r.x, y, textWidth, r.height);
    QRectF used = painter.boundingRect(titleRect, Qt::TextWordWrap, Text(page.text.title));
    painter.drawText(titleRect, Qt::TextWordWrap, Text(page.text.title));
    y += std::max(used.height(), titleMetrics.height()) + 4;

    const QFont line = PageFont(painter, LinePt, false);
    painter.setFont(line);
    for (const std::string &text : page.text.lines) {
        const QRectF rect(r.x, y, textWidth, r.y + r.height - y);
        used = painter.boundingRect(rect, Qt::TextWordWrap, Text(text));
        painter.drawText(rect, Qt::TextWordWrap, Text(text));
        y += used.height() + 1;
    }

    const double barMax = std::max(20.0, barRoom - 40);
    const ScaleBar bar = ScaleBarFor(page.unitsPerPoint, barMax);
    double barY = below ? r.y + 10 : y + 8;
    if (!below) y = barY + 26;
    DrawScaleBar(painter, bar, Text(page.text.units), below ? r.x + r.width - barRoom : r.x, barY);

    const QFont credits = PageFont(painter, CreditsPt, false);
    painter.setFont(credits);
    painter.setPen(QColor(60, 60, 60));
    QRectF rect(r.x, y + 3, textWidth, std::max(0.0, r.y + r.height - y - 3));
    // Credits longer than the text's column holds take the block's whole
    // width where they start below the scale bar, and run on below the
    // block (into the sheet's free paper) rather than be cut.
    if (below && rect.y() >= barY + 26) {
        const QRectF needed = painter.boundingRect(QRectF(rect.x(), rect.y(), rect.width(), r.height),
                                                   Qt::TextWordWrap, Text(page.text.credits));
        if (needed.height() > rect.height()) rect.setWidth(r.width);
    }
    painter.drawText(rect, Qt::TextWordWrap | Qt::TextDontClip, Text(page.text.credits));
}

}  // namespace

double PageLabelPoints(LabelKind kind, double importance) noexcept {
    switch (kind) {
    case LabelKind::Ring:
    case LabelKind::Bearing:
    case LabelKind::Place: return EdgeLabelPt;
    case LabelKind::Country: return CountryLabelPt[CountrySizeClass(importance)];
    case LabelKind::City: return importance >= CapitalImportance ? CapitalLabelPt : CityLabelPt;
    case LabelKind::Prefix: return PrefixLabelPt;
    case LabelKind::Grid: return GridLabelPt;
    }
    return EdgeLabelPt;
}

LabelLettering PageLabels::Measure(const std::string &text, LabelKind kind, int) const {
    OverlayLabel label{kind, {}, text};
    return MeasureLabel(label, 0);
}

LabelLettering PageLabels::MeasureLabel(const OverlayLabel &label, int) const {
    QFont reference = SheetFont(true);
    reference.setPixelSize(ReferencePixels);
    const QFontMetricsF metrics(reference);
    const double scale = PageLabelPoints(label.kind, label.importance) * m_pixelsPerPoint / ReferencePixels;
    return {metrics.horizontalAdvance(Text(label.text)) * scale, metrics.ascent() * scale,
            metrics.descent() * scale};
}

void PaintPage(QPainter &painter, const MapPage &page, double unitsPerPoint) {
    painter.save();
    painter.scale(unitsPerPoint, unitsPerPoint);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const PageRect &map = page.layout.map;
    const QRectF mapRect(map.x, map.y, map.width, map.height);

    if (!page.picture.isNull()) {
        // On an image whose pixels meet the picture's one to one, the picture
        // is laid in at whole pixels, unscaled.
        const QRectF device = painter.transform().mapRect(mapRect);
        if (painter.device()->devType() == QInternal::Image &&
            std::abs(device.width() - page.picture.width()) < 1 &&
            std::abs(device.height() - page.picture.height()) < 1) {
            painter.save();
            painter.resetTransform();
            painter.drawImage(QPoint(int(std::lround(device.x())), int(std::lround(device.y()))),
                              page.picture);
            painter.restore();
        } else {
            painter.drawImage(mapRect, page.picture);
        }
    }
    painter.save();
    if (page.round) {
        QPainterPath disc;
        disc.addEllipse(mapRect);
        painter.setClipPath(disc);
    } else {
        painter.setClipRect(mapRect);
    }
    for (const Overlay &overlay : page.overlays) {
        if (overlay.width < 1 || overlay.height < 1) continue;
        const PictureToSheet to{map.x, map.y, map.width / overlay.width, map.height / overlay.height};
        DrawLines(painter, overlay, to, page.look);
    }
    painter.restore();
    for (const Overlay &overlay : page.overlays) {
        if (overlay.width < 1 || overlay.height < 1) continue;
        const PictureToSheet to{map.x, map.y, map.width / overlay.width, map.height / overlay.height};
        DrawLabels(painter, overlay, to, page.look);
    }
    // The map's edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(Qt::black), 0.6));
    if (page.round) {
        painter.drawEllipse(mapRect);
    } else {
        painter.drawRect(mapRect);
    }
    DrawTitleBlock(painter, page);
    painter.restore();
}

namespace {

constexpr double TablePt = 6.5;        // the table's lettering
constexpr double TableRowPt = 8.5;     // one row
constexpr double TableHeadingPt = 30;  // the heading and the columns' titles
constexpr double TableGapPt = 14;      // between columns of rows
constexpr double CellGapPt = 4;        // between cells

// The table's columns on the sheet of page; nothing when they do not fit.
std::optional<TableGrid> TableGridOf(const MapPage &page) {
    if (page.table.Empty()) return std::nullopt;
    double least = 0;
    for (const double w : page.table.widthsPt) least += (w > 0 ? w : 60) + CellGapPt;
    const PageLayout &l = page.layout;
    return LayOutTable(l.width - 2 * l.margin, l.height - 2 * l.margin, TableHeadingPt, TableRowPt, least,
                       TableGapPt);
}

}  // namespace

int TablePageCount(const MapPage &page) {
    const std::optional<TableGrid> grid = TableGridOf(page);
    return grid ? TablePages(page.table.rows.size(), *grid) : 0;
}

void PaintTablePage(QPainter &painter, const MapPage &page, int index, double unitsPerPoint) {
    const std::optional<TableGrid> grid = TableGridOf(page);
    if (!grid) return;
    const PageTable &table = page.table;
    painter.save();
    painter.scale(unitsPerPoint, unitsPerPoint);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double x0 = page.layout.margin, y0 = page.layout.margin;
    const int pages = TablePages(table.rows.size(), *grid);

    const QFont heading = PageFont(painter, LinePt, true);
    painter.setFont(heading);
    painter.setPen(Qt::black);
    QString title = Text(table.heading);
    if (pages > 1) title += QStringLiteral(" (%1/%2)").arg(index + 1).arg(pages);
    painter.drawText(QRectF(x0, y0, page.layout.width - 2 * page.layout.margin, TableHeadingPt - 10),
                     Qt::TextWordWrap, title);

    // The columns' widths: the fixed ones, the rest shared by the others.
    double fixed = 0;
    int shared = 0;
    for (const double w : table.widthsPt) {
        fixed += w + CellGapPt;
        shared += w > 0 ? 0 : 1;
    }
    const double share = shared > 0 ? std::max(0.0, grid->columnWidthPt - fixed) / shared : 0;
    const auto widthOf = [&](std::size_t c) { return table.widthsPt[c] > 0 ? table.widthsPt[c] : share; };

    const QFont bold = PageFont(painter, TablePt, true);
    const QFont plain = PageFont(painter, TablePt, false);
    const QFontMetricsF metrics(plain, painter.device());
    const std::size_t perPage = std::size_t(grid->rowsPerColumn) * std::size_t(grid->columnsPerPage);
    const std::size_t first = std::size_t(index) * perPage;
    const double top = y0 + TableHeadingPt;
    // A row's cells from x, its baseline at y.
    const auto drawRow = [&](const std::vector<std::string> &cells, double x, double y) {
        for (std::size_t c = 0; c < cells.size() && c < table.header.size(); ++c) {
            const double w = widthOf(c);
            const QString text = metrics.elidedText(Text(cells[c]), Qt::ElideRight, w);
            const bool right = c < table.numeric.size() && table.numeric[c];
            const double tx = right ? x + w - painter.fontMetrics().horizontalAdvance(text) : x;
            painter.drawText(QPointF(tx, y), text);
            x += w + CellGapPt;
        }
    };
    for (int column = 0; column < grid->columnsPerPage; ++column) {
        const std::size_t from = first + std::size_t(column) * std::size_t(grid->rowsPerColumn);
        if (from >= table.rows.size() && column > 0) break;
        const double x = x0 + column * (grid->columnWidthPt + TableGapPt);
        painter.setFont(bold);
        drawRow(table.header, x, top - 4);
        painter.setPen(QPen(Qt::black, 0.4));
        painter.drawLine(QPointF(x, top - 2), QPointF(x + grid->columnWidthPt, top - 2));
        painter.setFont(plain);
        for (int r = 0; r < grid->rowsPerColumn; ++r) {
            const std::size_t i = from + std::size_t(r);
            if (i >= table.rows.size()) break;
            const double y = top + r * TableRowPt;
            if (r % 2 == 1) {
                painter.fillRect(QRectF(x, y, grid->columnWidthPt, TableRowPt), QColor(236, 236, 236));
            }
            drawRow(table.rows[i], x, y + metrics.ascent() + (TableRowPt - metrics.height()) / 2);
        }
    }
    painter.restore();
}

namespace {

// The page size as Qt takes it: portrait in millimetres, turned by the
// orientation.
QPageLayout PageLayoutOf(const PageLayout &layout) {
    const bool landscape = layout.width > layout.height;
    const double shortMm = std::min(layout.width, layout.height) * MmPerInch / PointsPerInch;
    const double longMm = std::max(layout.width, layout.height) * MmPerInch / PointsPerInch;
    return QPageLayout(
        QPageSize(QSizeF(shortMm, longMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// text as a PDF hexadecimal string in UTF-16BE with its byte order mark.
QByteArray Utf16Hex(const QString &text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text) hex += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

}  // namespace

bool FinishPdf(QByteArray &pdf, double widthPt, double heightPt, const QString &subject) {
    // The edits, in the order of their places in the file: offset, bytes
    // removed, bytes put in.
    struct Edit {
        qsizetype at, removed;
        QByteArray text;
    };
    std::vector<Edit> edits;
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    if (xref < 0) return false;
    const qsizetype creator = pdf.indexOf("/Creator ");
    if (creator < 0 || creator > xref) return false;
    edits.push_back({creator, 0, "/Subject " + Utf16Hex(subject) + "\n"});
    // Every "/MediaBox [0 0 W H]" before the table.
    static const QByteArray key = "/MediaBox [0 0 ";
    for (qsizetype at = pdf.indexOf(key); at >= 0 && at < xref; at = pdf.indexOf(key, at + 1)) {
        const qsizetype end = pdf.indexOf(']', at);
        if (end < 0 || end > xref) return false;
        const QList<QByteArray> numbers = pdf.mid(at + key.size(), end - at - key.size()).split(' ');
        bool ok = numbers.size() == 2;
        // Qt's content puts the sheet's top left corner at (0, its height).
        const double qtHeight = ok ? numbers[1].toDouble(&ok) : 0;
        if (!ok) return false;
        char text[128];
        std::snprintf(text, sizeof text, "/MediaBox [0 %.6f %.6f %.6f]", qtHeight - heightPt, widthPt,
                      qtHeight);
        edits.push_back({at, end + 1 - at, QByteArray(text)});
    }
    if (edits.size() < 2) return false;
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });
    // The new place of old offset at.
    const auto moved = [&](qsizetype at) {
        qsizetype shift = 0;
        for (const Edit &e : edits) {
            if (e.at < at) shift += e.text.size() - e.removed;
        }
        return at + shift;
    };
    // The cross-reference table: "xref", "0 N", then N entries of 20 bytes,
    // "trailer" and the dictionary, "startxref" and the table's offset.
    QByteArray tail = pdf.mid(xref + 1);
    const qsizetype first = tail.indexOf('\n', 5) + 1;  // after "xref\n0 N\n"
    const qsizetype trailer = tail.indexOf("trailer");
    if (first <= 0 || trailer < first || (trailer - first) % 20 != 0) return false;
    for (qsizetype e = first; e < trailer; e += 20) {
        if (tail.at(e + 17) != 'n') continue;
        bool ok = false;
        const qsizetype offset = tail.mid(e, 10).toLongLong(&ok);
        if (!ok) return false;
        const QByteArray text = QByteArray::number(moved(offset)).rightJustified(10, '0');
        tail.replace(e, 10, text);
    }
    const qsizetype start = tail.indexOf("startxref\n");
    if (start < 0) return false;
    const qsizetype numberEnd = tail.indexOf('\n', start + 10);
    tail.replace(start + 10, numberEnd - start - 10, QByteArray::number(moved(xref + 1)));

    QByteArray out;
    out.reserve(pdf.size() + 256);
    qsizetype from = 0;
    for (const Edit &e : edits) {
        out += pdf.mid(from, e.at - from);
        out += e.text;
        from = e.at + e.removed;
    }
    out += pdf.mid(from, xref + 1 - from);
    out += tail;
    pdf = std::move(out);
    return true;
}

QByteArray PdfOfPage(const MapPage &page, const PdfInfo &info) {
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(PageLayoutOf(page.layout));
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        QPainter painter(&writer);
        // Qt places the sheet's top at its height rounded to whole points:
        // the content moves by the difference, so that it lies where the
        // exact media box (FinishPdf) puts the sheet.
        const double scale = writer.resolution() / PointsPerInch;
        const double qtHeight = writer.pageLayout().fullRectPoints().height();
        painter.translate(0, (qtHeight - page.layout.height) * scale);
        PaintPage(painter, page, scale);
        for (int i = 0; i < TablePageCount(page); ++i) {
            writer.newPage();
            PaintTablePage(painter, page, i, scale);
        }
        painter.end();
    }
    FinishPdf(pdf, page.layout.width, page.layout.height, info.subject);
    return pdf;
}

QByteArray SvgOfPage(const MapPage &page, const QString &title, const QString &description) {
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(72);
    generator.setSize(QSize(int(std::ceil(page.layout.width)), int(std::ceil(page.layout.height))));
    generator.setViewBox(QRectF(0, 0, page.layout.width, page.layout.height));
    generator.setTitle(title);
    generator.setDescription(description);
    QPainter painter(&generator);
    painter.fillRect(QRectF(0, 0, page.layout.width, page.layout.height), Qt::white);
    PaintPage(painter, page, 1);
    painter.end();
    return svg;
}

QImage PosterOfPage(const MapPage &page, PixelSize size, double dpi) {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    if (image.isNull()) return image;
    const int dpm = int(std::lround(dpi / MmPerInch * 1000));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page, dpi / PointsPerInch);
    painter.end();
    return image;
}

}  // namespace quillon
