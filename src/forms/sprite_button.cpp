#include "forms/sprite_button.h"

namespace quillon::forms {

SpriteButton::SpriteButton(QWidget *parent, const SpriteSheet &sheet, QRect normalCell, QRect pressedCell)
    : PictureBox(parent, Kind::Persistent, 0x00000000),
      m_sheet(sheet.Picture()),
      m_normalCell(normalCell),
      m_pressedCell(pressedCell) {
    resize(normalCell.size());
}

void SpriteButton::PaintNormal() { PaintCell(m_normalCell); }

void SpriteButton::PaintPressed() { PaintCell(m_pressedCell); }

void SpriteButton::SetCells(QRect normalCell, QRect pressedCell) {
    m_normalCell = normalCell;
    m_pressedCell = pressedCell;
    PaintNormal();
}

void SpriteButton::PaintCell(const QRect &cell) {
    PaintPicture(m_sheet, QRect(QPoint(0, 0), cell.size()), cell);
}

bool SpriteButton::Inside(float x, float y) const {
    return x >= 0 && x < float(m_normalCell.width()) && y >= 0 && y < float(m_normalCell.height());
}

void SpriteButton::MouseDown(std::int16_t button, float, float) {
    if (button != LeftButton) return;
    PaintPressed();
}

void SpriteButton::MouseMove(std::int16_t button, float x, float y) {
    if (button != LeftButton) return;
    if (Inside(x, y)) {
        PaintPressed();
    } else {
        PaintNormal();
    }
}

void SpriteButton::MouseUp(std::int16_t button, float x, float y) {
    if (button != LeftButton) return;
    PaintNormal();
    if (Inside(x, y) && action) action();
}

}  // namespace quillon::forms
