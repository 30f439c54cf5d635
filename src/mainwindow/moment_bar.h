#pragma once

// MomentBar: the moment of day and night, in the main window's title band
// while day and night is on. From left to right: a day back, an hour back,
// the moment as a date and time in UTC (typed, or stepped a field at a time
// with the arrow keys or the wheel), an hour on, a day on, and Now, which
// returns to the clock (greyed while the maps follow it).

#include <QCoreApplication>
#include <QWidget>

#include <functional>

class QDateTimeEdit;
class QLabel;
class QToolButton;

namespace quillon {

class MomentBar : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(MomentBar)

public:
    explicit MomentBar(QWidget *parent = nullptr);

    // Shows the moment t (POSIX seconds, UTC) and whether the maps follow
    // the clock; calls none of the actions below.
    void ShowMoment(double t, bool followingClock);

    // What the controls ask for: a step of seconds (±3600, ±86400) from the
    // shown moment, a moment typed into the field, the clock again.
    std::function<void(double seconds)> onStep;
    std::function<void(double t)> onChoose;
    std::function<void()> onNow;

    QToolButton *cmdDayBack;
    QToolButton *cmdHourBack;
    QDateTimeEdit *txtMoment;
    QLabel *lblZone;  // "UTC"
    QToolButton *cmdHourOn;
    QToolButton *cmdDayOn;
    QToolButton *cmdNow;

private:
    bool m_showing = false;  // set while ShowMoment writes the field
};

}  // namespace quillon
