#include "forms/text_box.h"

#include <QPalette>
#include <QTimer>

namespace quillon::forms {

TextBox::TextBox(QWidget *parent) : QLineEdit(parent) {
    setFrame(false);
    SetBackColor(m_backColor);
    SetForeColor(m_foreColor);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (onChange) onChange();
    });
}

void TextBox::SetBackColor(ColorRef color) {
    m_backColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(color));
    setPalette(p);
}

void TextBox::SetForeColor(ColorRef color) {
    m_foreColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, ToQColor(color));
    setPalette(p);
}

void TextBox::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // Deferred: the mouse press that gave the focus places the caret after
    // this event, which would undo a selection made here.
    QTimer::singleShot(0, this, [this] {
        if (onGotFocus) onGotFocus();
    });
}

}  // namespace quillon::forms
