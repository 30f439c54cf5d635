#include "mainwindow/moment_bar.h"

#include <QDateTimeEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>
#include <QToolButton>

#include <cstdint>

#include "geometry/sun_times.h"

namespace quillon {

namespace {

// Light lettering on dark wood, as the window's captions; the buttons sunk
// into the band like its window buttons.
const char *const BarStyle =
    "QWidget { color: #f0f0f0; background: transparent; }"
    "QToolButton { background: rgba(0, 0, 0, 70); border: 1px solid rgba(255, 230, 200, 60);"
    " border-radius: 3px; padding: 0px; }"
    "QToolButton:hover { background: rgba(255, 230, 200, 40); }"
    "QToolButton:pressed { background: rgba(0, 0, 0, 140); }"
    "QToolButton:disabled { color: rgba(240, 240, 240, 90); }"
    "QDateTimeEdit { background: rgba(0, 0, 0, 90); border: 1px solid rgba(255, 230, 200, 60);"
    " border-radius: 3px; padding: 0px 3px; selection-background-color: #a06a3a; }";

}  // namespace

MomentBar::MomentBar(QWidget *parent) : QWidget(parent) {
    setStyleSheet(QString::fromLatin1(BarStyle));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    setFont(font);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    const auto button = [&](const QString &text, const QString &name, int width) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(name);
        b->setFixedSize(width, 20);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);  // held down, the moment keeps stepping
        return b;
    };
    cmdDayBack = button(QStringLiteral("\u00AB"), QStringLiteral("dayBack"), 22);
    cmdHourBack = button(QStringLiteral("\u2039"), QStringLiteral("hourBack"), 22);
    txtMoment = new QDateTimeEdit(this);
    txtMoment->setTimeSpec(Qt::UTC);
    txtMoment->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    txtMoment->setButtonSymbols(QAbstractSpinBox::NoButtons);
    txtMoment->setKeyboardTracking(false);  // a moment once typed, not per key
    txtMoment->setAlignment(Qt::AlignCenter);
    txtMoment->setFixedSize(124, 20);
    lblZone = new QLabel(QStringLiteral("UTC"), this);
    lblZone->setFixedHeight(20);
    cmdHourOn = button(QStringLiteral("\u203A"), QStringLiteral("hourOn"), 22);
    cmdDayOn = button(QStringLiteral("\u00BB"), QStringLiteral("dayOn"), 22);
    cmdNow = button(tr("Now"), QStringLiteral("now"), 40);
    cmdNow->setAutoRepeat(false);
    // What each control does, for the pointer and for screen readers.
    const auto help = [](QWidget *w, const QString &name, const QString &tip) {
        w->setAccessibleName(name);
        w->setAccessibleDescription(tip);
        w->setToolTip(tip);
    };
    help(cmdDayBack, tr("A day earlier"), tr("Day and night a day earlier (Ctrl+Shift+Left)"));
    help(cmdHourBack, tr("An hour earlier"), tr("Day and night an hour earlier (Ctrl+Left)"));
    help(this, tr("Moment of day and night"), tr("The moment that day and night show"));
    help(txtMoment, tr("Moment of day and night"),
         tr("The moment that day and night show, in UTC: type a date and time"));
    // The field's own line edit, which the pointer and screen readers meet.
    for (QLineEdit *edit : txtMoment->findChildren<QLineEdit *>()) {
        help(edit, txtMoment->accessibleName(), txtMoment->toolTip());
    }
    help(lblZone, tr("Time zone"), tr("Moments are given in UTC"));
    help(cmdHourOn, tr("An hour later"), tr("Day and night an hour later (Ctrl+Right)"));
    help(cmdDayOn, tr("A day later"), tr("Day and night a day later (Ctrl+Shift+Right)"));
    help(cmdNow, tr("Now"), tr("Back to now, following the clock (Ctrl+N)"));
    for (QWidget *w : std::initializer_list<QWidget *>{cmdDayBack, cmdHourBack, txtMoment, lblZone, cmdHourOn,
                                                       cmdDayOn, cmdNow}) {
        row->addWidget(w);
    }

    const auto step = [this](double seconds) {
        return [this, seconds] {
            if (onStep) onStep(seconds);
        };
    };
    connect(cmdDayBack, &QToolButton::clicked, this, step(-DaySeconds));
    connect(cmdHourBack, &QToolButton::clicked, this, step(-HourSeconds));
    connect(cmdHourOn, &QToolButton::clicked, this, step(HourSeconds));
    connect(cmdDayOn, &QToolButton::clicked, this, step(DaySeconds));
    connect(cmdNow, &QToolButton::clicked, this, [this] {
        if (onNow) onNow();
    });
    connect(txtMoment, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &moment) {
        if (m_showing || !onChoose) return;
        onChoose(double(moment.toSecsSinceEpoch()));
    });
}

void MomentBar::ShowMoment(double t, bool followingClock) {
    m_showing = true;
    txtMoment->setDateTime(QDateTime::fromSecsSinceEpoch(std::int64_t(t), QTimeZone::utc()));
    m_showing = false;
    cmdNow->setEnabled(!followingClock);
}

}  // namespace quillon
