#pragma once

// TextBox: a one-line text box without a frame.
//
// Colours are set as ColorRef values (background, text). onChange runs on
// every change of the text, typed or written by the program; onGotFocus runs
// when the box receives the keyboard focus, after the event that focused it
// (a mouse press included) has been handled, so a selection made there stays.

#include <QLineEdit>

#include <functional>

#include "forms/form_types.h"

namespace quillon::forms {

class TextBox : public QLineEdit {
public:
    explicit TextBox(QWidget *parent = nullptr);

    void SetBackColor(ColorRef color);
    void SetForeColor(ColorRef color);
    ColorRef BackColor() const { return m_backColor; }
    ColorRef ForeColor() const { return m_foreColor; }

    std::function<void()> onChange;
    std::function<void()> onGotFocus;

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    ColorRef m_backColor = 0x00FFFFFF;
    ColorRef m_foreColor = 0x00000000;
};

}  // namespace quillon::forms
