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
        if (choices.turnDiscWithDial == on) return;
        choices.turnDiscWithDial = on;
        SaveWindowChoices(choices);
    });
    previewMenuSections.Add([this](QMenu &menu) {
        mnuGoToStation->setEnabled(choices.station.has_value());
        mnuTurnDisc->setChecked(choices.turnDiscWithDial);
        menu.addActions({mnuMakeStation, mnuGoToStation, mnuTurnDisc});
    });
}

void Form1::MakeStation() {
    // Geographic degrees, as the boxes show them; the heading in degrees as
    // the dial turns it.
    choices.station = WindowChoices::Station{-m_topLatDeg, m_topLonDeg, dHeading * 180 / Pi};
    SaveWindowChoices(choices);
    RefreshIdleReadout();
}

void Form1::GoToStation() {
    // Enabled only with a station, but its key works with the menu closed.
    if (!choices.station) return;
    dHeading = DegToRad(choices.station->heading);
    SetTopPoint(-choices.station->lat, choices.station->lon);
    RefreshIdleReadout();
}

QString Form1::StationLocator() const {
    if (!choices.station || choices.station->lat != -m_topLatDeg ||
        choices.station->lon != m_topLonDeg) {
        return QString();
    }
    return QString::fromStdString(Locator({choices.station->lat, choices.station->lon}));
}

}  // namespace quillon
