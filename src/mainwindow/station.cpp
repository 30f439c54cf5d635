// The station: the top point and heading a user keeps as their own, and the
// way the export window's round map is turned.
#include <QAction>
#include <QMenu>

#include "mainwindow/form1.h"
#include "places/place_text.h"

namespace quillon {

void Form1::AddStationSection() {
    mnuMakeStation = NewMenuAction(tr("Make this my &station"), Qt::Key_H, false);
    connect(mnuMakeStation, &QAction::triggered, this, [this] { MakeStation(); });
    mnuGoToStation = NewMenuAction(tr("Go to my station"), Qt::Key_Home, false);
    connect(mnuGoToStation, &QAction::triggered, this, [this] { GoToStation(); });
    mnuTurnDisc = NewMenuAction(tr("Turn round map &with the dial"), Qt::Key_W, true);
    connect(mnuTurnDisc, &QAction::triggered, this, [this](bool on) {
        WindowChoices next = session.Choices();
        next.turnDiscWithDial = on;
        session.SetChoices(next);  // stored when it changes
    });
    previewMenuSections.Add([this](QMenu &menu) {
        mnuGoToStation->setEnabled(session.Choices().station.has_value());
        mnuTurnDisc->setChecked(session.Choices().turnDiscWithDial);
        menu.addActions({mnuMakeStation, mnuGoToStation, mnuTurnDisc});
    });
}

void Form1::MakeStation() {
    // Geographic degrees, as the boxes show them; the heading in degrees as
    // the dial turns it.
    WindowChoices next = session.Choices();
    next.station = WindowChoices::Station{-session.Top().LatitudeDegrees(),
                                          session.Top().LongitudeDegrees(), session.dHeading() * 180 / Pi};
    session.SetChoices(next);  // stored when it changes
    RefreshIdleReadout();
}

void Form1::GoToStation() {
    // Enabled only with a station, but its key works with the menu closed.
    const std::optional<WindowChoices::Station> station = session.Choices().station;
    if (!station) return;
    session.SetHeading(DegToRad(station->heading));
    SetTopPoint(-station->lat, station->lon);
    RefreshIdleReadout();
}

QString Form1::StationLocator() const {
    if (!session.AtStation()) return QString();
    const WindowChoices::Station &station = *session.Choices().station;
    return QString::fromStdString(Locator({station.lat, station.lon}));
}

}  // namespace quillon
