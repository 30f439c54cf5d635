/*
 * Keeps the current top point and heading as a station, returns to it, and names its locator. The
 * constructor makes the actions, ties them to handlers and gives the window a callback that adds
 * them to its menu. MakeStation() and GoToStation() are inverses, so a change of sign or unit in
 * one must be matched in the other.
 */
#include "mainwindow/station.h"

#include <QAction>
#include <QMenu>

#include "geometry/angles.h"
#include "geometry/sphere.h"
#include "mainwindow/form1.h"
#include "places/place_text.h"

namespace quillon {

StationControls::StationControls(SessionModel &session, Form1 &window)
    : QObject(&window), m_session(session), m_window(window) {
    mnuMakeStation = window.NewMenuAction(tr("Make this my &station"), Qt::Key_H, false);
    connect(mnuMakeStation, &QAction::triggered, this, [this] { MakeStation(); });
    mnuGoToStation = window.NewMenuAction(tr("Go to my station"), Qt::Key_Home, false);
    connect(mnuGoToStation, &QAction::triggered, this, [this] { GoToStation(); });
    mnuTurnDisc = window.NewMenuAction(tr("Turn round map &with the dial"), Qt::Key_W, true);
    connect(mnuTurnDisc, &QAction::triggered, this, [this](bool on) {
        WindowChoices next = m_session.Choices();
        next.turnDiscWithDial = on;
        m_session.SetChoices(next);
    });
    window.previewMenuSections.Add([this](QMenu &menu) {
        mnuGoToStation->setEnabled(m_session.Choices().station.has_value());
        // setChecked() emits toggled(), not triggered(), so setting the mark here does not run the
        // handler above and write the choices again.
        mnuTurnDisc->setChecked(m_session.Choices().turnDiscWithDial);
        menu.addActions({mnuMakeStation, mnuGoToStation, mnuTurnDisc});
    });
}

void StationControls::MakeStation() {
    const TopPoint &top = m_session.Top();
    WindowChoices next = m_session.Choices();
    // Screen latitude is negative to the north: a top point at -51.5 is kept as 51.5, and a
    // heading of Pi / 2 as 90.
    next.station = WindowChoices::Station{-top.LatitudeDegrees(), top.LongitudeDegrees(),
                                          m_session.dHeading() * 180 / Pi};
    m_session.SetChoices(next);
    m_window.RefreshIdleReadout();
}

void StationControls::GoToStation() {
    // Enabled only with a station, but its key works with the menu closed.
    const std::optional<WindowChoices::Station> station = m_session.Choices().station;
    if (!station) return;
    m_session.SetHeading(DegToRad(station->heading));
    m_window.SetTopPoint(-station->lat, station->lon);
    m_window.RefreshIdleReadout();
}

QString StationLocator(const SessionModel &session) {
    // This test has to come first, because the next line dereferences the optional station without
    // one of its own.
    if (!session.AtStation()) return QString();
    const WindowChoices::Station &station = *session.Choices().station;
    return QString::fromStdString(Locator({station.lat, station.lon}));
}

}  // namespace quillon
