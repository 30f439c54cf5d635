#pragma once

// SessionModel: what the main window shows, in one place. The top point, the
// heading, the target, the choices that outlive a run (layers, units, map,
// day and night, terminator, station, the round map's turn) and the moment
// of day and night. The window's feature parts (the coordinate boxes and the
// plain map's clicks, the dial, the target, day and night, the map choice,
// the station, the export) read it and change it; they do not reach into
// each other. A part that must follow a change listens for it.
//
// A plain observer, not a QObject: the model needs no event loop, no thread
// and no meta-object, only a list of callbacks per change. Listeners run in
// the order they were added, at once, inside the setter.
//
// Notation: dTopLat, dTopLon and dHeading are the main window's names, in
// radians; dTopLat is the raised screen latitude the rotated map is drawn
// for (see TopPoint), the heading counts counter-clockwise from straight up.

#include <functional>
#include <optional>
#include <vector>

#include "geometry/top_point.h"
#include "mainwindow/window_choices.h"
#include "places/great_circle.h"

namespace quillon {

class SessionModel {
public:
    // What changed. Layers covers the layer switches and the units.
    enum class Change {
        TopPoint,
        Heading,
        Target,
        Layers,
        Map,
        Night,
        Terminator,
        Station,
        TurnDisc,
        Moment,
    };
    static constexpr int ChangeCount = int(Change::Moment) + 1;

    // Calls listener after every change of the kind what, after the
    // listeners added before it; added while that change is being told, it
    // is told of it too.
    void Listen(Change what, std::function<void()> listener);

    // The top point. Every set notifies, an equal one too: setting the top
    // point again redraws, as a second click on the same point does.
    const TopPoint &Top() const { return m_top; }
    void SetTopPoint(const TopPoint &top);
    double dTopLat() const { return m_top.RaisedLatitude(); }
    double dTopLon() const { return m_top.Longitude(); }

    // The heading, radians. Every set notifies.
    double dHeading() const { return m_heading; }
    void SetHeading(double radians);
    // The heading the export window's round map is turned by: dHeading()
    // while the choices turn it with the dial, 0 (north up) otherwise.
    double RoundHeading() const { return m_choices.turnDiscWithDial ? m_heading : 0.0; }

    // The target, geographic degrees (north and east positive); none at
    // first. Every set notifies, an equal one too.
    const std::optional<LatLon> &Target() const { return m_target; }
    void SetTarget(std::optional<LatLon> target);

    // The choices that outlive a run. A set notifies the changes of each
    // part that differs (Layers, Map, Night, Terminator, Station, TurnDisc,
    // in that order) and nothing when none does.
    const WindowChoices &Choices() const { return m_choices; }
    void SetChoices(const WindowChoices &choices);

    // The moment the maps are shaded for (POSIX seconds, a whole minute),
    // none while day and night is off; and the moment chosen by the user,
    // none while the maps follow the clock. Every set notifies.
    std::optional<double> NightMoment() const { return m_nightMoment; }
    std::optional<double> ChosenMoment() const { return m_chosenMoment; }
    bool FollowingClock() const { return !m_chosenMoment; }
    void SetMoment(std::optional<double> shown, std::optional<double> chosen);
    // The moment the terminator is drawn for: the shading's while the
    // terminator is chosen, none otherwise.
    std::optional<double> TerminatorMoment() const;

    // The station's geographic top point equals the top point as given.
    bool AtStation() const;

private:
    void Notify(Change what);

    TopPoint m_top;
    double m_heading = 0;
    std::optional<LatLon> m_target;
    WindowChoices m_choices;
    std::optional<double> m_nightMoment;
    std::optional<double> m_chosenMoment;
    std::vector<std::function<void()>> m_listeners[ChangeCount];
};

}  // namespace quillon
