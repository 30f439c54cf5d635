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

class MapProjection {
public:
    virtual ~MapProjection() = default;

    // The picture's size in pixels.
    virtual double Width() const noexcept = 0;
    virtual double Height() const noexcept = 0;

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
    RectangleProjection(std::int32_t width, std::int32_t height) noexcept : m_width(width), m_height(height) {}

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

private:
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

private:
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
};

// A projection placed on a sheet: its picture scaled by scale (> 0) and its
// top left corner at offset, in the sheet's pixels. The sheet shows the
// globe where the placed picture does.
class PlacedProjection final : public MapProjection {
public:
    PlacedProjection(const MapProjection &map, double scale, PixelPosition offset) noexcept
        : m_map(map), m_scale(scale), m_offset(offset) {}

    double Width() const noexcept override { return m_map.Width() * m_scale; }
    double Height() const noexcept override { return m_map.Height() * m_scale; }
    using MapProjection::Forward;
    PixelPosition Forward(GeoPoint p) const noexcept override;
    bool Visible(PixelPosition q) const noexcept override { return m_map.Visible(OnMap(q)); }
    bool Inverse(PixelPosition q, GeoPoint &p) const noexcept override { return m_map.Inverse(OnMap(q), p); }
    MapCut Cut() const noexcept override { return m_map.Cut(); }

private:
    PixelPosition OnMap(PixelPosition q) const noexcept {
        return {(q.x - m_offset.x) / m_scale, (q.y - m_offset.y) / m_scale};
    }

    const MapProjection &m_map;
    double m_scale;
    PixelPosition m_offset;
};

}  // namespace quillon
