/*
 * Keeps a box's drawing in m_image and copies the exposed part to the screen in paintEvent.
 * Drawing, snapshots and painting call FitImage first, so the image takes the widget's size when
 * it is next used, not in a resize handler. Mouse events become button values and box coordinates,
 * pass through the virtual MouseDown, MouseMove and MouseUp, and end in the callbacks that are
 * set.
 */
#include "forms/picture_box.h"

#include <QPaintEvent>
#include <QPainter>

#include "paint/image_target.h"

namespace quillon::forms {

namespace {

// A negative side is clamped to 0, which gives a null image.
QImage BlankImage(QSize size, ColorRef color) {
    QImage image(size.expandedTo(QSize(0, 0)), MapImageFormat);
    image.fill(ToQColor(color));
    return image;
}

}  // namespace

PictureBox::PictureBox(QWidget *parent, Kind kind, ColorRef backColor)
    : QWidget(parent), m_kind(kind), m_backColor(backColor) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

// Growing from 100×80 to 120×80 keeps the old pixels at the top left and adds 20 columns of
// background; shrinking loses what is cut off.
void PictureBox::FitImage() const {
    if (!IsPersistent() || m_image.size() == size()) return;
    QImage fitted = BlankImage(size(), m_backColor);
    {
        // The block ends the painter before the image is handed on: a QImage copied while being
        // painted is copied in full.
        QPainter painter(&fitted);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), m_image);
    }
    m_image = fitted;
}

QImage PictureBox::Image() const {
    FitImage();
    // The copy shares its pixels until the next fill, scanLine or painter on m_image detaches it.
    return m_image;
}

void PictureBox::Cls() {
    FitImage();
    m_image.fill(ToQColor(m_backColor));
    update();
}

void PictureBox::SetPixel(int x, int y, ColorRef color) {
    FitImage();
    // Guards the raw write below, which has no bounds check of its own; it must follow FitImage to
    // test against the current size.
    if (!m_image.valid(x, y)) return;
    reinterpret_cast<std::uint32_t *>(m_image.scanLine(y))[x] = PixelOf(color);
    update(x, y, 1, 1);
}

void PictureBox::PaintPicture(const QImage &picture, const QRect &to, const QRect &from, bool smooth) {
    FitImage();
    {
        QPainter painter(&m_image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(QRectF(to), picture, QRectF(from));
    }
    update(to);
}

void PictureBox::Circle(QPointF centre, double radius, ColorRef color) {
    FitImage();
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(ToQColor(color), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
    }
    update();
}

PixelTarget PictureBox::Target() {
    FitImage();
    return ImageTarget(m_image);  // detaches snapshots
}

void PictureBox::SetPicture(const QImage &picture) {
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (IsPersistent()) {
        FitImage();
        painter.drawImage(area.topLeft(), m_image, area);
        return;
    }
    // WA_OpaquePaintEvent stops Qt from erasing first, so whatever the picture leaves uncovered
    // must be filled here.
    painter.fillRect(area, ToQColor(m_backColor));
    if (!m_picture.isNull()) painter.drawImage(QPoint(0, 0), m_picture);
}

void PictureBox::MouseDown(std::int16_t button, float x, float y) {
    if (onMouseDown) onMouseDown(button, x, y);
}

void PictureBox::MouseMove(std::int16_t button, float x, float y) {
    if (onMouseMove) onMouseMove(button, x, y);
}

void PictureBox::MouseUp(std::int16_t button, float x, float y) {
    if (onMouseUp) onMouseUp(button, x, y);
}

void PictureBox::mousePressEvent(QMouseEvent *event) {
    event->accept();
    MouseDown(ChangedButton(event), float(event->position().x()), float(event->position().y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent *event) {
    // Without mouse tracking, which the constructor does not turn on, Qt sends moves only while a
    // button is held.
    event->accept();
    MouseMove(HeldButtons(event), float(event->position().x()), float(event->position().y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    MouseUp(ChangedButton(event), float(event->position().x()), float(event->position().y()));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event) {
    // A quick second press is a press like any other.
    mousePressEvent(event);
}

}  // namespace quillon::forms
