#pragma once

// SkinnedForm: a borderless window whose look is a background picture.
//
// It draws its background picture at (0, 0) and its line shapes over it (under
// the child controls), centres itself on the screen when first shown, and
// keeps the window mouse state of the drag zone:
//
//   press    iMouseMode = MouseNone whatever the button; a left press (value
//            exactly 1) with y < DragZoneHeight starts a window drag:
//            iMouseMode = MouseWindowDrag,
//            sngDragX, sngDragY = the press point;
//   move     with exactly the left button held and MouseWindowDrag, moves the
//            window by the pointer's displacement from the press point, so
//            the pressed point stays under the pointer;
//   release  iMouseMode = MouseNone whatever the button.
//
// Subclasses extend FormMouseDown / FormMouseMove / FormMouseUp (calling the
// base first) for other modes. x and y are pixels of the client area; while a
// press holds the capture they may lie outside it.
//
// On X11 (and offscreen) the window is moved by the program. A Wayland client
// cannot place its own window, so there a drag is handed to the compositor
// (QWindow::startSystemMove) instead.

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "forms/form_types.h"

class QEventLoop;

namespace quillon::forms {

// A line drawn by its form: end points in form pixels (single precision),
// colour and width in pixels. Change the fields, then call the form's
// RedrawLines().
struct LineShape {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    ColorRef BorderColor = 0x00000000;
    int BorderWidth = 1;
};

class SkinnedForm : public QWidget {
public:
    static constexpr float DragZoneHeight = 29;  // rows 0 … 28

    // A top-level frameless window of the picture's size. flags adds window
    // flags (for example Qt::Dialog for a window kept out of the taskbar).
    explicit SkinnedForm(const QString &backgroundPath, QWidget *parent = nullptr,
                         Qt::WindowFlags flags = {});
    ~SkinnedForm() override;

    const QImage &Background() const { return m_background; }

    // Adds a line shape; the form owns it for its lifetime.
    LineShape *AddLine(const LineShape &line);
    // Schedules the repaint of the lines' old and new places.
    void RedrawLines();

    // Shows the window modally (application modal) and returns once it has
    // been closed or hidden.
    void ShowModal();

    // Window mouse state.
    MouseMode iMouseMode = MouseNone;  // MouseWindowDrag here; subclasses add more
    float sngDragX = 0;
    float sngDragY = 0;

protected:
    virtual void FormMouseDown(std::int16_t button, float x, float y);
    virtual void FormMouseMove(std::int16_t button, float x, float y);
    virtual void FormMouseUp(std::int16_t button, float x, float y);

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPointF ClientPoint(const QMouseEvent *event) const;
    QRect LinesBounds() const;

    QImage m_background;
    std::vector<std::unique_ptr<LineShape>> m_lines;
    QRect m_paintedLines;  // where the lines were last drawn
    bool m_centred = false;
    QEventLoop *m_modalLoop = nullptr;
};

}  // namespace quillon::forms
