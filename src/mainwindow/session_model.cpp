#include "mainwindow/session_model.h"

#include <utility>

namespace quillon {

void SessionModel::Listen(Change what, std::function<void()> listener) {
    m_listeners[int(what)].push_back(std::move(listener));
}

void SessionModel::Notify(Change what) {
    // By index: a listener may add listeners while the list is walked.
    auto &listeners = m_listeners[int(what)];
    for (std::size_t i = 0; i < listeners.size(); ++i) listeners[i]();
}

void SessionModel::SetTopPoint(const TopPoint &top) {
    m_top = top;
    Notify(Change::TopPoint);
}

void SessionModel::SetHeading(double radians) {
    m_heading = radians;
    Notify(Change::Heading);
}

void SessionModel::SetTarget(std::optional<LatLon> target) {
    m_target = target;
    Notify(Change::Target);
}

void SessionModel::SetChoices(const WindowChoices &choices) {
    const WindowChoices before = std::exchange(m_choices, choices);
    const WindowChoices &c = m_choices;
    // The layers and units are whatever differs besides the parts named
    // below, so that a layer added to the choices is covered by itself.
    WindowChoices layers = c;
    layers.map = before.map;
    layers.imageFile = before.imageFile;
    layers.night = before.night;
    layers.terminator = before.terminator;
    layers.station = before.station;
    layers.turnDiscWithDial = before.turnDiscWithDial;
    if (!(layers == before)) Notify(Change::Layers);
    if (c.map != before.map || c.imageFile != before.imageFile) Notify(Change::Map);
    if (c.night != before.night) Notify(Change::Night);
    if (c.terminator != before.terminator) Notify(Change::Terminator);
    if (c.station != before.station) Notify(Change::Station);
    if (c.turnDiscWithDial != before.turnDiscWithDial) Notify(Change::TurnDisc);
}

void SessionModel::SetMoment(std::optional<double> shown, std::optional<double> chosen) {
    m_nightMoment = shown;
    m_chosenMoment = chosen;
    Notify(Change::Moment);
}

std::optional<double> SessionModel::TerminatorMoment() const {
    if (!m_choices.terminator) return std::nullopt;
    return m_nightMoment;
}

bool SessionModel::AtStation() const {
    return m_choices.station && m_choices.station->lat == -m_top.LatitudeDegrees() &&
           m_choices.station->lon == m_top.LongitudeDegrees();
}

}  // namespace quillon
