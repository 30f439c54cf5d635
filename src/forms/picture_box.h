#pragma once

// PictureBox: a rectangle of pixels inside a form.
//
// A persistent box owns an image the size of the widget: everything drawn
// into it stays until drawn over, and painting the widget only copies the
// image. A box that is not persistent shows its assigned picture at (0, 0),
// unscaled, over its background colour; an empty picture shows only the
// background. Boxes take the keyboard focus by Tab or click and report their
// own mouse events (they never pass them on to the form under them).

#include <QImage>
#include <QWidget>

#include "forms/form_types.h"
#include "mapdata/pixel_target.h"

namespace quillon::forms {

class PictureBox : public QWidget {
public:
    enum class Kind { Persistent, ShowsPicture };

    PictureBox(QWidget *parent, Kind kind, ColorRef backColor);

    bool IsPersistent() const { return m_kind == Kind::Persistent; }
    ColorRef BackColor() const { return m_backColor; }

    // Drawing into the persistent image. Each schedules a repaint; use
    // RefreshNow to show the result at once.

    // Fills the image with the background colour.
    void Cls();
    // One pixel, ignored outside the image.
    void SetPixel(int x, int y, ColorRef color);
    // Copies rectangle `from` of picture into rectangle `to` of the image,
    // scaled when the sizes differ: smoothly when smooth is set, otherwise
    // by nearest pixel. The copy replaces the pixels (no blending).
    void PaintPicture(const QImage &picture, const QRect &to, const QRect &from, bool smooth = false);
    // A circle outline with a 1-pixel pen, no fill, no antialiasing.
    void Circle(QPointF centre, double radius, ColorRef color);
    // A snapshot of the persistent image; later drawing does not change it.
    QImage Image() const;
    // The persistent image's pixels for the renderer, valid until the box is
    // resized or its image replaced. Writes show at the next repaint.
    PixelTarget Target();

    // The picture a box that is not persistent shows.
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }

    // Repaints the box now, without waiting for the event loop.
    void RefreshNow() { repaint(); }

    // Mouse events of the box, x and y in its own pixels.
    MouseHandler onMouseDown;
    MouseHandler onMouseMove;
    MouseHandler onMouseUp;

protected:
    virtual void MouseDown(std::int16_t button, float x, float y);
    virtual void MouseMove(std::int16_t button, float x, float y);
    virtual void MouseUp(std::int16_t button, float x, float y);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The image follows the size of the box (also while the box is hidden,
    // when Qt sends no resize events); what fits of the old image stays.
    void FitImage() const;

    Kind m_kind;
    ColorRef m_backColor;
    mutable QImage m_image;  // persistent boxes
    QImage m_picture;        // boxes that show a picture
};

}  // namespace quillon::forms
