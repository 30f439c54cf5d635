#pragma once

// One map shape as the layers over it see it: globe point ↔ picture point,
// which picture points show the globe, and where the picture cuts a line.
// The rotated rectangle, the round map and the plain map implement it; a
// projection placed on a sheet at any scale and offset (PlacedProjection) is
// one too, so that a page takes any of them.
//
// Picture coordinates: pixel (x, y) covers [x, x+1) × [y, y+1), origin top
// left, x right, y down; a layer is drawn at the positions Forward gives,
// so that it covers the pixels that show its place.

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/globe_vector.h"
#include "geometry/pixel_position.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "geometry/sphere.h"

namespace quillon {

// Where a picture cuts a line that runs on across its edge.
enum class MapCut : std::uint8_t {
    SideEdges,  // the left and right edges are one line on the globe: a
                // line leaving at one goes on at the other (the rectangle,
                // the plain map)
    Rim,        // the whole rim is one point, the antipode: a line through
                // it jumps across the picture (the round map)
};

// The screen point (screen latitude, longitude, radians) of a unit vector.
GeoPoint ScreenPointOf(const GlobeVector &v) noexcept;

// A great-circle path on the globe that starts at a point given in
// geographic degrees (north and east positive): its length in radians and
// the point s radians along it, 0 < s <= length, in degrees.
struct GlobePath {
    double startLat, startLon;
    double length;
    std::function<void(double s, double &latDeg, double &lonDeg)> pointAt;
};

// The lines of the great circle from a map's top point T through a point P
// (TopPathLines): the short path T–P and the long path (from T away from P,
// through the antipode and back to P), each as one or more lines.
struct TopPaths {
    std::vector<PictureLine> shortPath;
    std::vector<PictureLine> longPath;
};

class MapProjection {
public:
    virtual ~MapProjection() = default;

    // The picture's size in pixels.
    virtual double Width() const noexcept = 0;
    virtual double Height() const noexcept = 0;

    // The picture's top left corner: (0, 0), or where a placed map's
    // picture starts on its sheet.
    virtual PixelPosition Origin() const noexcept { return {0, 0}; }

    // Where globe point p (screen latitude and longitude, radians) is
    // drawn on the picture.
    virtual PixelPosition Forward(GeoPoint p) const noexcept = 0;
    PixelPosition Forward(const GlobeVector &v) const noexcept { return Forward(ScreenPointOf(v)); }

    // Whether the picture shows the globe at q.
    virtual bool Visible(PixelPosition q) const noexcept = 0;

    // The globe point shown at q, where Visible(q): by the maps' own
    // inverse (ShownSourcePoint), so within CandidateTolerance of the point
    // that Forward takes to q, and its longitude NoLongitude where that
    // inverse has none.
    // False, p untouched, where the picture shows no globe point.
    virtual bool Inverse(PixelPosition q, GeoPoint &p) const noexcept = 0;

    // Where the picture cuts a line.
    virtual MapCut Cut() const noexcept = 0;

    // What the layers over the map ask of it. Where a shape draws a layer
    // its own way (a distance ring is a whole row of the rectangle and a
    // circle on the disc), the shape says how here, so that each layer is
    // written once for every map.

    // The curves of the layers are followed within this many pixels.
    virtual double CurveTolerance() const noexcept = 0;

    // Where the globe point at geographic latitude latDeg and longitude
    // lonDeg (degrees, north and east positive) is drawn: by default
    // Forward of the screen point (-latDeg·π/180, lonDeg·π/180).
    virtual PixelPosition ForwardDegrees(double latDeg, double lonDeg) const noexcept;

    // Where a marker of the point at latDeg, lonDeg goes: ForwardDegrees
    // unless the map says otherwise.
    virtual PixelPosition MarkerPosition(double latDeg, double lonDeg) const noexcept {
        return ForwardDegrees(latDeg, lonDeg);
    }

    // The rotated map whose rows and columns (moved half a pixel onto the
    // pixel centres) this picture's pixels are, into view: the curves over
    // such a map are followed in its rows and columns. False for any other
    // picture, view untouched: its curves are followed through Forward.
    virtual bool RowsAndColumns(RotatedView & /*view*/) const noexcept { return false; }

    // The maps drawn around a top point T (the rotated and the round map)
    // have distance rings and bearing lines; a map without one draws none
    // (spacing height 0, no lines, no labels).

    // The height that the rings' step is chosen for (RingStep).
    virtual std::int32_t RingSpacingHeight() const noexcept { return 0; }
    // How far from T, in pixels, the ring at distance km (>= 0) lies, and
    // the antipode.
    virtual double RingRadius(double /*km*/) const noexcept { return 0; }
    virtual double AntipodeRadius() const noexcept { return 0; }
    // The line of the ring radius pixels from T (a RingRadius), and where
    // its labels go.
    virtual PictureLine RingLine(double /*radius*/) const { return {}; }
    virtual std::vector<LabelPlace> RingLabelPlaces(double /*radius*/) const { return {}; }
    // The lines that mark T and its antipode.
    virtual PictureLine TopPointLine() const { return {}; }
    virtual PictureLine AntipodeLine() const { return {}; }
    // The lines of compass bearing bearingDeg (degrees clockwise from north
    // at T), and where its labels go (none where the map labels no such
    // bearing).
    virtual std::vector<PictureLine> BearingLines(double /*bearingDeg*/) const { return {}; }
    virtual std::vector<LabelPlace> BearingLabelPlaces(double /*bearingDeg*/) const { return {}; }

    // The lines of the great circle from T through the point at latDeg,
    // lonDeg (neither T nor its antipode), added to paths. Maps on which
    // every great circle through T is straight draw them from the point
    // alone; shortPath and longPath (the two paths from T on the globe) are
    // for the maps that follow them point by point. Nothing on a map
    // without a top point.
    virtual void TopPathLines(double /*latDeg*/, double /*lonDeg*/, const GlobePath & /*shortPath*/,
                              const GlobePath & /*longPath*/, TopPaths & /*paths*/) const {}
};

// A map that fills its W × H picture (W, H >= 1) and wraps at the side
// edges: the rotated map and the plain map.
class RectangleProjection : public MapProjection {
public:
    double Width() const noexcept final { return m_width; }
    double Height() const noexcept final { return m_height; }
    bool Visible(PixelPosition q) const noexcept final {
        return q.x >= 0 && q.x < m_width && q.y >= 0 && q.y < m_height;
    }
    MapCut Cut() const noexcept final { return MapCut::SideEdges; }

protected:
    RectangleProjection(std::int32_t width, std::int32_t height) noexcept
        : m_width(width), m_height(height) {}

    std::int32_t m_width, m_height;
};

// The rotated map of view on an SW × SH picture (SW, SH >= 1): Forward is
// RotatedView::Position moved onto the pixel centres, half a pixel right and
// down, x taken into [0, SW); Inverse the map's own steps (Direction and
// Distance with the decimal Pi, ShownSourcePoint) at any position, so that
// a pixel's centre gives the point the renderer draws there.
class RotatedProjection final : public RectangleProjection {
public:
    RotatedProjection(const RotatedView &view, std::int32_t width, std::int32_t height) noexcept
        : RectangleProjection(width, height), m_view(view) {}

    const RotatedView &View() const noexcept { return m_view; }
    using MapProjection::Forward;
    PixelPosition Forward(GeoPoint p) const noexcept override;
    bool Inverse(PixelPosition q, GeoPoint &p) const noexcept override;

    // Curves within 0.1 px, followed in the map's rows and columns.
    double CurveTolerance() const noexcept override { return 0.1; }
    bool RowsAndColumns(RotatedView &view) const noexcept override {
        view = m_view;
        return true;
    }
    // A marker lies on the middle of the pixel column whose direction is
    // nearest the point's, as the target's paths do.
    PixelPosition MarkerPosition(double latDeg, double lonDeg) const noexcept override;

    // The column of compass bearing β (degrees clockwise from north), in
    // [0, SW): the column whose direction is -β.
    double BearingColumn(double bearingDeg) const noexcept;
    // The row of distance km, km·SH/(π·EarthRadiusKm) with the decimal Pi.
    double DistanceRow(double km) const noexcept;

    // Rings are whole rows, labelled at both side edges, spaced for SH;
    // a label taken may move below its ring, then along it by SW/16 and up
    // to seven times that, above and below. The top edge and the bottom row
    // mark T and its antipode. Bearings are whole columns (drawn again
    // beyond the other side edge when they lie within 2 px of one),
    // labelled every 30° at the top and bottom edges; a label taken may
    // move beside its line, then one and up to four lines of 18 px further
    // in from the edge. A path from T runs down the middle of a whole pixel
    // column.
    std::int32_t RingSpacingHeight() const noexcept override { return m_height; }
    double RingRadius(double km) const noexcept override { return DistanceRow(km); }
    double AntipodeRadius() const noexcept override { return m_height; }
    PictureLine RingLine(double radius) const override;
    std::vector<LabelPlace> RingLabelPlaces(double radius) const override;
    PictureLine TopPointLine() const override;
    PictureLine AntipodeLine() const override;
    std::vector<PictureLine> BearingLines(double bearingDeg) const override;
    std::vector<LabelPlace> BearingLabelPlaces(double bearingDeg) const override;
    void TopPathLines(double latDeg, double lonDeg, const GlobePath &shortPath, const GlobePath &longPath,
                      TopPaths &paths) const override;

private:
    // The middle of the pixel column nearest x, in [0, SW).
    double ColumnMiddle(double x) const noexcept;

    RotatedView m_view;
};

// The round map of view on an N × N picture (N >= 1): Forward is
// RoundView::Position; Inverse takes the radius and the direction from the
// centre with the exact π (as Position does) to ShownSourcePoint; the disc
// of radius N/2 is visible.
class RoundProjection final : public MapProjection {
public:
    RoundProjection(const RoundView &view, std::int32_t n) noexcept : m_view(view), m_n(n) {}

    const RoundView &View() const noexcept { return m_view; }
    double Width() const noexcept override { return m_n; }
    double Height() const noexcept override { return m_n; }
    using MapProjection::Forward;
    PixelPosition Forward(GeoPoint p) const noexcept override { return m_view.Position(p, m_n); }
    bool Visible(PixelPosition q) const noexcept override;
    bool Inverse(PixelPosition q, GeoPoint &p) const noexcept override;
    MapCut Cut() const noexcept override { return MapCut::Rim; }

    // Curves within 0.25 px, followed through Forward.
    double CurveTolerance() const noexcept override { return 0.25; }

    // The radius of the ring at distance km, km / EarthRadiusKm · (N/2) / π.
    double DistanceRadius(double km) const noexcept;
    // The point r pixels from the centre in compass bearing β (degrees
    // clockwise from north at T).
    PixelPosition BearingPoint(double bearingDeg, double r) const noexcept;

    // Rings are circles around the centre (in chords within the
    // tolerance) spaced as on a rotated map as high as the radius, N/2 (at
    // least 1), labelled just right of their top and bottom (a label taken
    // may move left of the line, and inside the circle); a small circle at
    // the centre marks T, the rim its antipode. Bearings are radii from
    // 6 px off the centre to the rim, labelled every 10° 12 px inside it; a
    // label taken moves in by steps of 4 px, up to 36 px in every 30° and
    // up to 24 px in between, where those are of less than no importance
    // (placed after the rings' labels, where they fit). A path from T is a
    // radius in the exact direction of the point.
    std::int32_t RingSpacingHeight() const noexcept override { return m_n / 2 > 1 ? m_n / 2 : 1; }
    double RingRadius(double km) const noexcept override { return DistanceRadius(km); }
    double AntipodeRadius() const noexcept override { return m_n / 2.0; }
    PictureLine RingLine(double radius) const override;
    std::vector<LabelPlace> RingLabelPlaces(double radius) const override;
    PictureLine TopPointLine() const override;
    PictureLine AntipodeLine() const override;
    std::vector<PictureLine> BearingLines(double bearingDeg) const override;
    std::vector<LabelPlace> BearingLabelPlaces(double bearingDeg) const override;
    void TopPathLines(double latDeg, double lonDeg, const GlobePath &shortPath, const GlobePath &longPath,
                      TopPaths &paths) const override;

private:
    // A circle of radius r around the centre, in chords within the tolerance.
    PictureLine Circle(double r) const;

    RoundView m_view;
    std::int32_t m_n;
};

// The plain map (plate carrée, longitude -180° … 180° across, latitude 90°
// … -90° down) on a W × H picture: the point at longitude λ and geographic
// latitude φ is drawn at ((λ + 180)·W/360 + 1/2, (90 - φ)·H/180 + 1/2) with
// λ taken into [-180, 180) and x into [0, W), as the target's marker.
class PlainProjection final : public RectangleProjection {
public:
    PlainProjection(std::int32_t width, std::int32_t height) noexcept : RectangleProjection(width, height) {}

    using MapProjection::Forward;
    PixelPosition Forward(GeoPoint p) const noexcept override;
    bool Inverse(PixelPosition q, GeoPoint &p) const noexcept override;

    // Curves within 0.1 px, followed in the rows and columns of the rotated
    // map that is the plain map (its top point the north pole, its left
    // edge looking along the date line: PlainAsRotated).
    double CurveTolerance() const noexcept override { return 0.1; }
    bool RowsAndColumns(RotatedView &view) const noexcept override;
    // From the degrees themselves: x = (λ + 180)·W/360 + 1/2 with λ taken
    // into [-180, 180) and x into [0, W), y = (90 - φ)·H/180 + 1/2.
    PixelPosition ForwardDegrees(double latDeg, double lonDeg) const noexcept override;
    // The plain map has no top point of its own; a path from a top point
    // is followed on the globe in steps of at most 0.25° and cut where it
    // crosses a side edge or passes over a pole.
    void TopPathLines(double latDeg, double lonDeg, const GlobePath &shortPath, const GlobePath &longPath,
                      TopPaths &paths) const override;

private:
    // The lines of path into lines.
    void PathLines(const GlobePath &path, std::vector<PictureLine> &lines) const;
};

// The rotated map that is the plain map: top point the north pole (screen
// latitude -π/2), longitude offset -π, so that row y lies (90 - y·180/H)° N
// and column x at longitude x·360/W - 180°.
RotatedView PlainAsRotated() noexcept;

// A projection placed on a sheet: its picture scaled by scale (> 0) and its
// top left corner at offset, in the sheet's pixels. The sheet shows the
// globe where the placed picture does.
class PlacedProjection final : public MapProjection {
public:
    PlacedProjection(const MapProjection &map, double scale, PixelPosition offset) noexcept
        : m_map(map), m_scale(scale), m_offset(offset) {}

    double Width() const noexcept override { return m_map.Width() * m_scale; }
    double Height() const noexcept override { return m_map.Height() * m_scale; }
    PixelPosition Origin() const noexcept override { return OnSheet(m_map.Origin()); }
    using MapProjection::Forward;
    PixelPosition Forward(GeoPoint p) const noexcept override;
    bool Visible(PixelPosition q) const noexcept override { return m_map.Visible(OnMap(q)); }
    bool Inverse(PixelPosition q, GeoPoint &p) const noexcept override { return m_map.Inverse(OnMap(q), p); }
    MapCut Cut() const noexcept override { return m_map.Cut(); }

    // The map's own layers, placed: the same tolerance (in the sheet's
    // pixels), curves followed through Forward, rings spaced as on the map
    // and their radii scaled.
    double CurveTolerance() const noexcept override { return m_map.CurveTolerance(); }
    PixelPosition ForwardDegrees(double latDeg, double lonDeg) const noexcept override {
        return OnSheet(m_map.ForwardDegrees(latDeg, lonDeg));
    }
    PixelPosition MarkerPosition(double latDeg, double lonDeg) const noexcept override {
        return OnSheet(m_map.MarkerPosition(latDeg, lonDeg));
    }
    std::int32_t RingSpacingHeight() const noexcept override { return m_map.RingSpacingHeight(); }
    double RingRadius(double km) const noexcept override { return m_map.RingRadius(km) * m_scale; }
    double AntipodeRadius() const noexcept override { return m_map.AntipodeRadius() * m_scale; }
    PictureLine RingLine(double radius) const override { return OnSheet(m_map.RingLine(radius / m_scale)); }
    std::vector<LabelPlace> RingLabelPlaces(double radius) const override {
        return OnSheet(m_map.RingLabelPlaces(radius / m_scale));
    }
    PictureLine TopPointLine() const override { return OnSheet(m_map.TopPointLine()); }
    PictureLine AntipodeLine() const override { return OnSheet(m_map.AntipodeLine()); }
    std::vector<PictureLine> BearingLines(double bearingDeg) const override {
        return OnSheet(m_map.BearingLines(bearingDeg));
    }
    std::vector<LabelPlace> BearingLabelPlaces(double bearingDeg) const override {
        return OnSheet(m_map.BearingLabelPlaces(bearingDeg));
    }
    void TopPathLines(double latDeg, double lonDeg, const GlobePath &shortPath, const GlobePath &longPath,
                      TopPaths &paths) const override;

private:
    PixelPosition OnMap(PixelPosition q) const noexcept {
        return {(q.x - m_offset.x) / m_scale, (q.y - m_offset.y) / m_scale};
    }
    PixelPosition OnSheet(PixelPosition q) const noexcept {
        return {m_offset.x + q.x * m_scale, m_offset.y + q.y * m_scale};
    }
    PictureLine OnSheet(PictureLine line) const;
    std::vector<PictureLine> OnSheet(std::vector<PictureLine> lines) const;
    std::vector<LabelPlace> OnSheet(std::vector<LabelPlace> places) const;

    const MapProjection &m_map;
    double m_scale;
    PixelPosition m_offset;
};

}  // namespace quillon
