#pragma once

// Sprite buttons: picture boxes that act as push buttons by painting one of
// two cells of a sprite sheet.
//
// Only the left button acts (button value exactly 1; a move with left and
// right held is 3 and changes nothing):
//   press    paints the pressed cell, wherever the press is;
//   move     paints the pressed cell while the pointer is on the button
//            (0 <= x < w and 0 <= y < h), the normal cell otherwise;
//   release  paints the normal cell, then runs the action if the pointer is
//            on the button. The normal face is therefore already shown while
//            the action runs.

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

#include "forms/picture_box.h"

namespace quillon::forms {

// A hidden picture holding button cells: each row one button, the normal cell
// at x = 0 and the pressed cell one cell width to the right.
class SpriteSheet {
public:
    SpriteSheet() = default;
    explicit SpriteSheet(const QString &path) : m_picture(path) {}
    explicit SpriteSheet(QImage picture) : m_picture(std::move(picture)) {}

    const QImage &Picture() const { return m_picture; }

private:
    QImage m_picture;
};

class SpriteButton : public PictureBox {
public:
    // A button the size of one cell, black behind its face, showing nothing
    // until PaintNormal. Cells are rectangles of the sheet's picture.
    SpriteButton(QWidget *parent, const SpriteSheet &sheet, QRect normalCell, QRect pressedCell);

    void PaintNormal();
    void PaintPressed();

    // Takes other cells of the sheet (a button whose label changes with what
    // it does) and paints the new normal cell.
    void SetCells(QRect normalCell, QRect pressedCell);

    // Run by a left release on the button, inside its release event. It may
    // close the window but must not delete the button synchronously (use
    // deleteLater for that).
    std::function<void()> action;

protected:
    void MouseDown(std::int16_t button, float x, float y) override;
    void MouseMove(std::int16_t button, float x, float y) override;
    void MouseUp(std::int16_t button, float x, float y) override;

private:
    bool Inside(float x, float y) const;
    void PaintCell(const QRect &cell);

    QImage m_sheet;
    QRect m_normalCell;
    QRect m_pressedCell;
};

}  // namespace quillon::forms
