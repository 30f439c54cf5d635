#pragma once

// The station: the top point and heading a user keeps as their own, and the
// way the export window's round map is turned. "Make this my station" (H, in
// the rotated map's menu) keeps the top point as given and the heading,
// "Go to my station" (Home) returns to them, and once one is kept the
// program starts there. "Turn round map with the dial" (W, kept) turns the
// export window's round map by the heading, as the rectangle is; unchecked
// it is north up, as the command line draws it.
//
// Works through the session model: the station and the turn are choices
// there (stored by the window when they change), and going to the station
// sets the top point and the heading.

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include "mainwindow/session_model.h"

class QAction;

namespace quillon {

class Form1;

class StationControls : public QObject {
    // Its texts are the main window's.
    Q_DECLARE_TR_FUNCTIONS(Form1)

public:
    // Adds the three actions to window, so that their keys work while the
    // menu is closed, and a section to its menu.
    StationControls(SessionModel &session, Form1 &window);

    // Keeps the top point (geographic degrees, as the boxes show it) and the
    // heading (degrees, as the dial turns it) as the station.
    void MakeStation();
    // Returns to the station's top point and heading; nothing without one.
    void GoToStation();

    QAction *mnuMakeStation;
    QAction *mnuGoToStation;
    QAction *mnuTurnDisc;

private:
    SessionModel &m_session;
    Form1 &m_window;
};

// The station's locator ("IO91wm") while the top point of session is the
// station's, "" otherwise.
QString StationLocator(const SessionModel &session);

}  // namespace quillon
