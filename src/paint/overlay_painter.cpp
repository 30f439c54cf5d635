#include "paint/overlay_painter.h"

#include <algorithm>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

namespace quillon {

namespace {

// How each kind of line is drawn: its colour and width in pixels, over a
// dark halo haloWidth wider (all halos go under all strokes).
struct LineStyle {
    QColor colour;
    double width;
    QColor halo;
    double haloWidth;
};

const QColor LabelColour(255, 255, 255);
const QColor LabelHalo(0, 0, 0, 170);

LineStyle StyleOf(LineKind kind) {
    const QColor strong(0, 0, 0, 140), faint(0, 0, 0, 70);
    switch (kind) {
    case LineKind::Ring: return {QColor(255, 214, 92), 1.0, strong, 1.5};
    case LineKind::TopEdge: return {QColor(255, 80, 64), 2.0, strong, 1.5};
    case LineKind::Antipode: return {QColor(110, 200, 255), 2.0, strong, 1.5};
    case LineKind::Bearing: return {QColor(255, 255, 255, 110), 0.6, faint, 1.0};
    case LineKind::BearingMajor: return {QColor(255, 255, 255, 200), 1.0, strong, 1.5};
    case LineKind::Graticule: return {QColor(200, 225, 255, 120), 0.6, faint, 1.0};
    case LineKind::Coast: return {QColor(255, 255, 255), 0.9, strong, 1.5};
    case LineKind::Border: return {QColor(255, 160, 110), 0.8, strong, 1.2};
    }
    return {QColor(255, 255, 255), 1.0, strong, 1.5};
}

// Lettering that fits the map: larger on the large exports.
QFont LabelFont(const Overlay &overlay) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(overlay.height < 400 ? 10 : 13);
    font.setBold(true);
    return font;
}

void StrokeLines(QPainter &painter, const Overlay &overlay, bool halo) {
    std::vector<QPointF> points;
    for (const OverlayLine &line : overlay.lines) {
        const LineStyle style = StyleOf(line.kind);
        QPen pen(halo ? style.halo : style.colour, style.width + (halo ? style.haloWidth : 0));
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        points.clear();
        for (const PixelPosition &p : line.points) points.emplace_back(p.x, p.y);
        painter.drawPolyline(points.data(), int(points.size()));
    }
}

// The label's text as an outline, placed by its anchor and alignment and
// kept inside the map's width.
QPainterPath LabelPath(const OverlayLabel &label, const QFont &font, const QFontMetricsF &metrics,
                       double width) {
    const QString text = QString::fromUtf8(label.text.data(), qsizetype(label.text.size()));
    const double w = metrics.horizontalAdvance(text);
    double x = label.anchor.x;
    if (label.hAlign == HAlign::Center) x -= w / 2;
    if (label.hAlign == HAlign::Right) x -= w;
    x = std::clamp(x, 2.0, std::max(2.0, width - 2 - w));
    double y = label.anchor.y;  // the baseline
    if (label.vAlign == VAlign::Top) y += metrics.ascent();
    if (label.vAlign == VAlign::Middle) y += (metrics.ascent() - metrics.descent()) / 2;
    if (label.vAlign == VAlign::Bottom) y -= metrics.descent();
    QPainterPath path;
    path.addText(QPointF(x, y), font, text);
    return path;
}

}  // namespace

void PaintOverlay(QPainter &painter, const Overlay &overlay, int bandTop) {
    if (overlay.Empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(0, -bandTop);
    painter.setBrush(Qt::NoBrush);
    StrokeLines(painter, overlay, true);
    StrokeLines(painter, overlay, false);

    const QFont font = LabelFont(overlay);
    const QFontMetricsF metrics(font);
    QPen halo(LabelHalo, 2.5);
    halo.setJoinStyle(Qt::RoundJoin);
    for (const OverlayLabel &label : overlay.labels) {
        const QPainterPath path = LabelPath(label, font, metrics, overlay.width);
        painter.strokePath(path, halo);
        painter.fillPath(path, LabelColour);
    }
    painter.restore();
}

void PaintOverlay(QImage &image, const Overlay &overlay, int bandTop) {
    if (overlay.Empty() || image.isNull()) return;
    QPainter painter(&image);
    PaintOverlay(painter, overlay, bandTop);
}

}  // namespace quillon
