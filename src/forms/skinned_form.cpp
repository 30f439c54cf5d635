/*
 * Shows a frameless window that takes its size from a background image and draws line shapes over
 * it. A left press in the top band starts a window drag, kept in iMouseMode from FormMouseDown
 * through FormMouseMove to FormMouseUp. ShowModal waits in an event loop of its own, which
 * hideEvent ends.
 */
#include "forms/skinned_form.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "geometry/rounding.h"

namespace quillon::forms {

namespace {

// Wayland clients cannot place their own windows, so there the compositor has to carry out the
// drag. The prefix also matches names such as wayland-egl.
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

SkinnedForm::SkinnedForm(const QString &backgroundPath, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | flags), m_background(backgroundPath) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(m_background.size());
}

SkinnedForm::~SkinnedForm() = default;

// The form keeps the line; the pointer stays good as more are added, since each line is allocated
// separately. After changing a line through it, call RedrawLines.
LineShape *SkinnedForm::AddLine(const LineShape &line) {
    m_lines.push_back(std::make_unique<LineShape>(line));
    RedrawLines();
    return m_lines.back().get();
}

QRect SkinnedForm::LinesBounds() const {
    QRectF bounds;
    for (const auto &line : m_lines) {
        // Leaves room for the pen's width, round caps and antialiasing: a line from (10, 20) to
        // (50, 20) of width 2 gives (7, 17) to (53, 23).
        const qreal margin = line->BorderWidth + 1;
        bounds |= QRectF(QPointF(line->X1, line->Y1), QPointF(line->X2, line->Y2))
                      .normalized()
                      .adjusted(-margin, -margin, margin, margin);
    }
    return bounds.toAlignedRect();
}

void SkinnedForm::RedrawLines() {
    const QRect now = LinesBounds();
    // The old bounds are repainted too, or a line that moved would leave its former image behind.
    update(m_paintedLines | now);
    m_paintedLines = now;
}

void SkinnedForm::ShowModal() {
    // Must come before show(): Qt does not apply a new modality to a visible window.
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    // The window may be deleted while the loop runs; m_modalLoop is then gone and must not be
    // written.
    QPointer<SkinnedForm> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (self) m_modalLoop = nullptr;
}

void SkinnedForm::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), m_background, event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &line : m_lines) {
        painter.setPen(QPen(ToQColor(line->BorderColor), line->BorderWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QLineF(line->X1, line->Y1, line->X2, line->Y2));
    }
}

void SkinnedForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Later shows keep the place the user chose. A window first shown minimized is centred at a
    // later show.
    if (m_centred || isMinimized()) return;
    // Centred on the screen the first time the window is shown.
    m_centred = true;
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // For an area of 1920×1040 at (0, 0) and a 400×300 window: (959, 519) - (199, 149) = (760,
        // 370).
        move(area.center() - rect().center());
    }
}

void SkinnedForm::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Minimizing must not end the modal call.
    if (m_modalLoop && !isMinimized()) m_modalLoop->quit();
}

void SkinnedForm::FormMouseDown(std::int16_t button, float x, float y) {
    iMouseMode = MouseNone;
    if (button != LeftButton) return;
    if (y < DragZoneHeight) {
        iMouseMode = MouseWindowDrag;
        sngDragX = x;
        sngDragY = y;
        if (OnWayland() && windowHandle()) windowHandle()->startSystemMove();
    }
}

void SkinnedForm::FormMouseMove(std::int16_t button, float x, float y) {
    if (button != LeftButton || iMouseMode != MouseWindowDrag || OnWayland()) return;
    // The grab point stays fixed: grabbed at x = 30 with the pointer now at 42, the window moves
    // by 12, and the pointer is at 30 again.
    const QPoint by(RoundToInt32(double(x - sngDragX)), RoundToInt32(double(y - sngDragY)));
    move(pos() + by);
}

void SkinnedForm::FormMouseUp(std::int16_t, float, float) { iMouseMode = MouseNone; }

QPointF SkinnedForm::ClientPoint(const QMouseEvent *event) const {
    // Measured from where the window is now: after a move that the window
    // system has not carried out yet, the event's own local position would
    // still be relative to the old place and make the window jump.
    return event->globalPosition() - QPointF(mapToGlobal(QPoint(0, 0)));
}

void SkinnedForm::mousePressEvent(QMouseEvent *event) {
    const QPointF p = ClientPoint(event);
    FormMouseDown(ChangedButton(event), float(p.x()), float(p.y()));
}

void SkinnedForm::mouseMoveEvent(QMouseEvent *event) {
    const QPointF p = ClientPoint(event);
    FormMouseMove(HeldButtons(event), float(p.x()), float(p.y()));
}

void SkinnedForm::mouseReleaseEvent(QMouseEvent *event) {
    const QPointF p = ClientPoint(event);
    FormMouseUp(ChangedButton(event), float(p.x()), float(p.y()));
}

// Qt sends a double click in place of the second press, so without this a quick second press could
// not start a drag.
void SkinnedForm::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

}  // namespace quillon::forms
