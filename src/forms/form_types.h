#pragma once

// Small types shared by the form layer: colours as the windows store them and
// mouse events as their handlers receive them.

#include <QColor>
#include <QMouseEvent>

#include <cstdint>
#include <functional>

#include "mapdata/pixel_target.h"

namespace quillon::forms {

// A colour laid out 0x00BBGGRR, red in the low byte (the core's type).
using quillon::ColorRef;

inline QColor ToQColor(ColorRef c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline ColorRef ToColorRef(const QColor &c) {
    return ColorRef(c.red()) | (ColorRef(c.green()) << 8) | (ColorRef(c.blue()) << 16);
}

// Mouse button values as handlers see them: 1 left, 2 right, 4 middle, or-ed
// together for a move with several buttons held. Other buttons count as none.
inline constexpr std::int16_t LeftButton = 1;
inline constexpr std::int16_t RightButton = 2;
inline constexpr std::int16_t MiddleButton = 4;

inline std::int16_t ButtonValue(Qt::MouseButtons buttons) {
    std::int16_t value = 0;
    if (buttons & Qt::LeftButton) value |= LeftButton;
    if (buttons & Qt::RightButton) value |= RightButton;
    if (buttons & Qt::MiddleButton) value |= MiddleButton;
    return value;
}

// Press and release report the button that changed; a move the buttons held.
inline std::int16_t ChangedButton(const QMouseEvent *e) { return ButtonValue(e->button()); }
inline std::int16_t HeldButtons(const QMouseEvent *e) { return ButtonValue(e->buttons()); }

// The window mouse state (a form's iMouseMode), shared by the form layer and
// the main window: none, a drag of the window by its top band, a drag of the
// main window's dial. Unscoped with 16-bit values, so that a mode reads and
// compares as the number the windows' description gives it (0, 1, 2).
enum MouseMode : std::int16_t {
    MouseNone = 0,
    MouseWindowDrag = 1,
    MouseDialDrag = 2,
};

// A mouse handler: button value and the pointer in pixels of the receiving
// control, which lie outside it while a press holds the capture.
using MouseHandler = std::function<void(std::int16_t button, float x, float y)>;

}  // namespace quillon::forms
