#pragma once

// The top point of the maps, as a user gives it and as the rotated map is
// drawn for it.
//
// Given as a screen latitude (-90° at the north pole, +90° at the south pole)
// and a longitude (east positive), degrees, taken as they come: no range test.
// The rotated map cannot be drawn for a top point further north than
// TopLatitudeLimit() (-88°): the constructor raises the latitude to it once,
// and every mark drawn over a rotated map reads the raised value, so that the
// marks agree with the map. The round map and the station keep the point as
// given (north of 88° N too).

#include "geometry/rotated_view.h"
#include "geometry/round_view.h"

namespace quillon {

class TopPoint {
public:
    // The north pole, longitude 0, raised: the top point before one is set.
    TopPoint() noexcept : TopPoint(-90, 0) {}

    // Screen latitude lat and longitude lon in degrees, as given; the
    // radians are DegToRad of each, and the raised latitude
    // RaiseTopLatitude of the given one's radians.
    TopPoint(double lat, double lon) noexcept;

    // As given, degrees: screen latitude and longitude.
    double LatitudeDegrees() const noexcept { return m_latDeg; }
    double LongitudeDegrees() const noexcept { return m_lonDeg; }

    // Screen latitude as given, radians: DegToRad(LatitudeDegrees()).
    double GivenLatitude() const noexcept { return m_givenLat; }
    // Screen latitude the rotated map is drawn for, radians: the given one,
    // or TopLatitudeLimit() when that lies further north.
    double RaisedLatitude() const noexcept { return m_raisedLat; }
    // Longitude, radians: DegToRad(LongitudeDegrees()).
    double Longitude() const noexcept { return m_lon; }
    // Whether the latitude was raised (the given one lies north of the limit).
    bool Raised() const noexcept { return m_givenLat < m_raisedLat; }

    // The rotated map of this top point (raised), every column turned by
    // lonOffset radians.
    RotatedView Rotated(double lonOffset = 0) const noexcept { return {m_raisedLat, m_lon, lonOffset}; }
    // The round map of this top point as given, turned by heading radians.
    RoundView Round(double heading = 0) const noexcept { return {m_givenLat, m_lon, heading}; }

    friend bool operator==(const TopPoint &, const TopPoint &) = default;

private:
    double m_latDeg;
    double m_lonDeg;
    double m_givenLat;
    double m_raisedLat;
    double m_lon;
};

}  // namespace quillon
