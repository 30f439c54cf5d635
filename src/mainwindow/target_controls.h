#pragma once

// The main window's target: a place whose great-circle paths from the top
// point are drawn on both maps and in the exports, with its bearings and
// distances in the readout groove, and the "Go to…" dialog that names a place
// in words.
//
// Setting it: Ctrl+click on the plain map, or a left click on the rotated
// preview; "Go to…" (Ctrl+L, or the preview's menu) with its "Target"
// button. Clearing it: Escape, or "Clear target" in the menu. The plain
// map's plain left and right clicks keep their meaning (top point, its
// antipode). The target is kept with the window's other choices.
//
// The target itself lies in the window's SessionModel: these controls set
// and clear it there, store it when it changes, and read the top point and
// the units from it. The window redraws its maps when the target changes.

#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDialog>
#include <QObject>
#include <QString>

#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "mainwindow/session_model.h"
#include "overlay/overlay.h"
#include "places/great_circle.h"
#include "places/place_book.h"
#include "places/place_text.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon {

class Form1;

// "Go to…": one line of text and two buttons that take the place it names,
// as the top point or as the target. Text that is not a place leaves the
// dialog open with the reason under the line. Borderless, on a piece of the
// main window's artwork, dragged by its title band.
class GoToDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(GoToDialog)

public:
    explicit GoToDialog(Form1 &form);

    QLineEdit *txtPlace;
    QLabel *lblMessage;
    QPushButton *cmdTopPoint;
    QPushButton *cmdTarget;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Reads the line: the place and what was understood, or no place with
    // the reason shown.
    PlaceReading Place();

    Form1 &m_form;
    QPointF m_dragFrom;
    bool m_dragging = false;
};

// Every name of a place for the window: the countries of the atlas at
// atlasPath, ISO 3166-1 names and codes, the bundled cities and cty.dat's
// call signs, read once for each atlas.
const PlaceBook &WindowPlaces(const std::string &atlasPath);

// The country file cty.dat the window reads call signs from: the one chosen
// (Country file…), else Debian's.
std::string WindowCtyPath();

class BeamDialog;

class TargetControls : public QObject {
    Q_DECLARE_TR_FUNCTIONS(TargetControls)

public:
    // Made by the window's constructor before it installs its own readout
    // filters on the maps, so that this one sees their events after the
    // window's: it fills the groove with the target's figures once the
    // window has cleared it. Takes the stored target into session.
    TargetControls(SessionModel &session, Form1 &form);

    std::optional<LatLon> Target() const { return m_session.Target(); }

    // Sets the target (geographic degrees) in the session, which stores it
    // and redraws the maps.
    void SetTarget(LatLon target);
    // Clears it, when there is one.
    void ClearTarget();

    // Adds the target to the overlay of a rotated map of view (its size is
    // the overlay's); nothing without a target.
    void AddToRotated(const RotatedView &view, Overlay &overlay) const;
    // Adds the target to the overlay of an N × N round map of view (N the
    // overlay's width); nothing without a target.
    void AddToRound(const RoundView &view, Overlay &overlay) const;
    // Paints the target's paths onto the plain map (pctNormal) as it stands;
    // the caller has just restored it from the thumbnail.
    void DrawOnPlain();

    // The readout for the target: its position, then the short path's
    // bearing and distance and the long path's, in the window's units;
    // "" without a target.
    QString Readout() const;

    // Opens "Go to…" (without waiting; the window stays modal-blocked while
    // it is open); the dialog, or nullptr once it has closed.
    void ShowGoTo();
    GoToDialog *goToDialog() const { return m_goTo; }

    // Opens "Beam headings…" for the top point; the dialog, or nullptr once
    // it has closed.
    void ShowBeamHeadings();
    BeamDialog *beamDialog() const { return m_beams; }

    // Makes path the country file that call signs are read from (kept with
    // the window's choices; "" is Debian's copy); the file's problem, shown
    // in a message box, or "" when it was read.
    QString SetCtyPath(const QString &path);

    QAction *mnuGoTo;
    QAction *mnuBeamHeadings;
    QAction *mnuCountryFile;
    QAction *mnuClearTarget;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Keeps the session's target with the window's choices.
    void Store() const;

    SessionModel &m_session;
    Form1 &m_form;
    GoToDialog *m_goTo = nullptr;
    BeamDialog *m_beams = nullptr;
};

}  // namespace quillon
