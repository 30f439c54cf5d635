#include "geometry/map_projection.h"

#include <algorithm>
#include <cmath>

#include "geometry/distance_units.h"
#include "geometry/longitude.h"
#include "geometry/rounding.h"

namespace quillon {

GeoPoint ScreenPointOf(const GlobeVector &v) noexcept {
    // Screen latitude is the negated geographic latitude.
    return {-std::asin(std::clamp(v.z, -1.0, 1.0)), std::atan2(v.y, v.x)};
}

PixelPosition RotatedProjection::Forward(GeoPoint p) const noexcept {
    // Pixel (x, y) shows the point of row y and column x: their positions
    // move half a pixel onto the pixel centres.
    PixelPosition at = m_view.Position(p, m_width, m_height);
    at.x += 0.5;
    at.y += 0.5;
    if (at.x >= m_width) at.x -= m_width;
    return at;
}

bool RotatedProjection::Inverse(PixelPosition q, GeoPoint &p) const noexcept {
    if (!Visible(q)) return false;
    // Direction and Distance of the fractional column and row.
    const double x = q.x - 0.5, y = q.y - 0.5;
    double alpha = DegToRad((x * 360) / m_width - 180) + m_view.lonOffset;
    if (alpha >= Pi) alpha -= TwoPi;
    const double delta = DegToRad((std::max(y, 0.0) * 180) / m_height);
    p = ShownSourcePoint(m_view.topLat, m_view.topLon, delta, alpha);
    return true;
}

bool RoundProjection::Visible(PixelPosition q) const noexcept {
    const double c = m_n / 2.0, dx = q.x - c, dy = q.y - c;
    return dx * dx + dy * dy <= c * c;
}

bool RoundProjection::Inverse(PixelPosition q, GeoPoint &p) const noexcept {
    if (!Visible(q)) return false;
    const double c = m_n / 2.0, dx = q.x - c, dy = q.y - c;
    const double delta = std::sqrt(dx * dx + dy * dy) / c * ExactPi;
    const double psi = std::atan2(dx, -dy);  // clockwise from straight up
    p = ShownSourcePoint(m_view.topLat, m_view.topLon, delta, m_view.heading - psi);
    return true;
}

PixelPosition PlainProjection::Forward(GeoPoint p) const noexcept {
    const double lat = -p.dLat * DegreesPerRadian;
    const double lon = std::remainder(p.dLon * DegreesPerRadian, 360.0);
    double x = (lon + 180) * m_width / 360 + 0.5;
    if (x >= m_width) x -= m_width;
    return {x, (90 - lat) * m_height / 180 + 0.5};
}

bool PlainProjection::Inverse(PixelPosition q, GeoPoint &p) const noexcept {
    if (!Visible(q)) return false;
    const double lon = (q.x - 0.5) * 360 / m_width - 180;
    const double lat = 90 - (q.y - 0.5) * 180 / m_height;
    p = {-lat * Degree, std::remainder(lon, 360.0) * Degree};
    return true;
}

PixelPosition PlacedProjection::Forward(GeoPoint p) const noexcept {
    const PixelPosition at = m_map.Forward(p);
    return {m_offset.x + at.x * m_scale, m_offset.y + at.y * m_scale};
}

PixelPosition MapProjection::ForwardDegrees(double latDeg, double lonDeg) const noexcept {
    return Forward(GeoPoint{-latDeg * ExactPi / 180, lonDeg * ExactPi / 180});
}

// The rotated map's layers. Pixel (x, y) shows the point of row y and column
// x, and the painter takes a pixel's centre to lie at (x + 1/2, y + 1/2):
// rows and columns move by PixelCentre on the picture. A bearing line this
// close to a side edge (EdgeReach) is drawn at the other edge too, where the
// part of its width beyond the edge belongs.
namespace {
constexpr double PixelCentre = 0.5;
constexpr double EdgeReach = 2;
}  // namespace

double RotatedProjection::BearingColumn(double bearingDeg) const noexcept {
    // Column x looks in direction DegToRad(x·360/SW - 180) + lonOffset, and
    // the direction of bearing β is -β.
    const std::int32_t width = m_width;
    double x = (180 - bearingDeg - m_view.lonOffset * 180 / Pi) * width / 360;
    x -= std::floor(x / width) * width;
    if (x >= width) x -= width;
    return x;
}

double RotatedProjection::DistanceRow(double km) const noexcept { return km / EarthRadiusKm * m_height / Pi; }

PixelPosition RotatedProjection::MarkerPosition(double latDeg, double lonDeg) const noexcept {
    const PixelPosition at = ForwardDegrees(latDeg, lonDeg);
    return {ColumnMiddle(at.x), at.y};
}

double RotatedProjection::ColumnMiddle(double x) const noexcept {
    double k = RoundHalfEven(x - 0.5);
    k -= std::floor(k / m_width) * m_width;
    return k + 0.5;
}

PictureLine RotatedProjection::RingLine(double radius) const {
    const double y = radius + PixelCentre;
    return {{0, y}, {double(m_width), y}};
}

namespace {

// Where a ring's label at the edge x (on the ring at picture row y) may move
// when its own spot is taken: below the ring, then along it by step and up
// to seven times that, above and below.
std::vector<LabelSpot> RingLabelSpots(double x, double y, double step, HAlign align) {
    std::vector<LabelSpot> spots{{{x, y + 1}, align, VAlign::Top}};
    for (int k = 1; k <= 7; ++k) {
        spots.push_back({{x + k * step, y - 1}, align, VAlign::Bottom});
        spots.push_back({{x + k * step, y + 1}, align, VAlign::Top});
    }
    return spots;
}

// Where a bearing's label at column x, row y (at the top or bottom edge, by
// align) may move when its own spot is taken: beside the line, then a line
// and up to four lines further in from the edge.
std::vector<LabelSpot> BearingLabelSpots(double x, double y, VAlign align) {
    constexpr double Line = 18;
    const double inward = align == VAlign::Top ? Line : -Line;
    std::vector<LabelSpot> spots;
    for (int k = 0; k <= 4; ++k) {
        const double row = y + k * inward;
        if (k > 0) spots.push_back({{x, row}, HAlign::Center, align});
        spots.push_back({{x + 3, row}, HAlign::Left, align});
        spots.push_back({{x - 3, row}, HAlign::Right, align});
    }
    return spots;
}

// Whether bearing (whole degrees) is one of the 30° marks.
bool MajorBearing(double bearingDeg) noexcept { return std::fmod(bearingDeg, 30) == 0; }

}  // namespace

std::vector<LabelPlace> RotatedProjection::RingLabelPlaces(double radius) const {
    const double y = radius + PixelCentre;
    const double w = m_width;
    return {
        {{3, y - 1}, HAlign::Left, VAlign::Bottom, RingLabelSpots(3, y, w / 16, HAlign::Left)},
        {{w - 3, y - 1}, HAlign::Right, VAlign::Bottom, RingLabelSpots(w - 3, y, -w / 16, HAlign::Right)}};
}

PictureLine RotatedProjection::TopPointLine() const { return {{0, 0.5}, {double(m_width), 0.5}}; }

PictureLine RotatedProjection::AntipodeLine() const {
    const double h = m_height;
    return {{0, h - 0.5}, {double(m_width), h - 0.5}};
}

std::vector<PictureLine> RotatedProjection::BearingLines(double bearingDeg) const {
    const double h = m_height;
    double x = BearingColumn(bearingDeg) + PixelCentre;
    if (x >= m_width) x -= m_width;
    std::vector<PictureLine> lines{{{x, 0}, {x, h}}};
    if (x < EdgeReach) lines.push_back({{x + m_width, 0}, {x + m_width, h}});
    if (x > m_width - EdgeReach) lines.push_back({{x - m_width, 0}, {x - m_width, h}});
    return lines;
}

std::vector<LabelPlace> RotatedProjection::BearingLabelPlaces(double bearingDeg) const {
    if (!MajorBearing(bearingDeg)) return {};
    double x = BearingColumn(bearingDeg) + PixelCentre;
    if (x >= m_width) x -= m_width;
    const double h = m_height;
    return {{{x, 3}, HAlign::Center, VAlign::Top, BearingLabelSpots(x, 3, VAlign::Top)},
            {{x, h - 3}, HAlign::Center, VAlign::Bottom, BearingLabelSpots(x, h - 3, VAlign::Bottom)}};
}

void RotatedProjection::TopPathLines(double latDeg, double lonDeg, const GlobePath &, const GlobePath &,
                                     TopPaths &paths) const {
    // Every great circle through T is a column: the short path runs down the
    // point's column from the top edge to it; the long path leaves T down
    // the opposite column to the antipode (the bottom edge) and comes back
    // up the point's column. Both run down the middle of the whole pixel
    // columns nearest their directions, so that each part lies in one.
    const PixelPosition at = ForwardDegrees(latDeg, lonDeg);
    const double h = m_height;
    const double xs = ColumnMiddle(at.x);
    const double xl = ColumnMiddle(at.x + m_width / 2.0);
    paths.longPath.push_back({{xl, 0}, {xl, h}});
    paths.longPath.push_back({{xs, h}, {xs, at.y}});
    paths.shortPath.push_back({{xs, 0}, {xs, at.y}});
}

double RoundProjection::DistanceRadius(double km) const noexcept {
    return km / EarthRadiusKm * (m_n / 2.0) / ExactPi;
}

PixelPosition RoundProjection::BearingPoint(double bearingDeg, double r) const noexcept {
    // Clockwise from straight up: the heading (the direction α shown
    // straight up, α counting towards the west) plus the bearing.
    const double psi = m_view.heading + bearingDeg * Degree;
    const double c = m_n / 2.0;
    return {c + r * std::sin(psi), c - r * std::cos(psi)};
}

PictureLine RoundProjection::Circle(double r) const {
    const double tolerance = CurveTolerance();
    const double c = m_n / 2.0;
    int pieces = 16;
    if (r > tolerance) pieces = std::max(pieces, int(std::ceil(ExactPi / std::acos(1 - tolerance / r))));
    PictureLine line;
    line.reserve(static_cast<std::size_t>(pieces) + 1);
    for (int i = 0; i <= pieces; ++i) {
        const double a = (i % pieces) * 2 * ExactPi / pieces;
        line.push_back({c + r * std::sin(a), c - r * std::cos(a)});
    }
    return line;
}

PictureLine RoundProjection::RingLine(double radius) const { return Circle(radius); }

std::vector<LabelPlace> RoundProjection::RingLabelPlaces(double radius) const {
    // Just right of the top of the circle, and mirrored at its bottom; a
    // placer may move them to the left of the line, and inside the circle.
    const double c = m_n / 2.0, r = radius;
    return {{{c + 3, c - r - 1},
             HAlign::Left,
             VAlign::Bottom,
             {{{c - 3, c - r - 1}, HAlign::Right, VAlign::Bottom},
              {{c + 3, c - r + 1}, HAlign::Left, VAlign::Top},
              {{c - 3, c - r + 1}, HAlign::Right, VAlign::Top}}},
            {{c + 3, c + r + 1},
             HAlign::Left,
             VAlign::Top,
             {{{c - 3, c + r + 1}, HAlign::Right, VAlign::Top},
              {{c + 3, c + r - 1}, HAlign::Left, VAlign::Bottom},
              {{c - 3, c + r - 1}, HAlign::Right, VAlign::Bottom}}}};
}

PictureLine RoundProjection::TopPointLine() const { return Circle(std::min(3.0, m_n / 2.0)); }

PictureLine RoundProjection::AntipodeLine() const { return Circle(std::max(m_n / 2.0 - 0.5, 0.5)); }

std::vector<PictureLine> RoundProjection::BearingLines(double bearingDeg) const {
    // From a little off the centre, where the radii would crowd, to the rim.
    const double rim = m_n / 2.0;
    return {{BearingPoint(bearingDeg, std::min(6.0, rim)), BearingPoint(bearingDeg, rim)}};
}

std::vector<LabelPlace> RoundProjection::BearingLabelPlaces(double bearingDeg) const {
    // Every 10° inside the rim, moved in by steps of 4 px until it lies
    // wholly inside the disc and clear of the labels placed before it:
    // every 30° first (up to 36 px in), the others after the rings' labels
    // (up to 24 px in), where they fit.
    const bool major = MajorBearing(bearingDeg);
    const double rim = m_n / 2.0;
    LabelPlace place{BearingPoint(bearingDeg, rim - 12), HAlign::Center, VAlign::Middle};
    for (int k = 1; k <= (major ? 6 : 3); ++k) {
        place.others.push_back({BearingPoint(bearingDeg, rim - 12 - 4 * k), HAlign::Center, VAlign::Middle});
    }
    if (!major) place.importance = -1;
    return {std::move(place)};
}

void RoundProjection::TopPathLines(double latDeg, double lonDeg, const GlobePath &, const GlobePath &,
                                   TopPaths &paths) const {
    // Every great circle through T is a diameter: the short path is the
    // radius out to the point; the long path leaves the centre the opposite
    // way, out to the rim (the antipode), and comes back in from the rim
    // along the point's direction. The direction is the point's own,
    // clockwise from straight up as Position takes it, not the disc's
    // nearest step.
    const GeoPoint p{-latDeg * ExactPi / 180, lonDeg * ExactPi / 180};
    const PixelPosition at = Forward(p);
    const double psi = m_view.heading - m_view.Rotated().BearingOf(p).alpha;
    const double c = m_n / 2.0;
    const PixelPosition centre{c, c};
    const PixelPosition rim{c + c * std::sin(psi), c - c * std::cos(psi)};
    const PixelPosition opposite{c - c * std::sin(psi), c + c * std::cos(psi)};
    paths.longPath.push_back({centre, opposite});
    paths.longPath.push_back({rim, at});
    paths.shortPath.push_back({centre, at});
}

RotatedView PlainAsRotated() noexcept { return {-ExactPi / 2, 0, -ExactPi}; }

bool PlainProjection::RowsAndColumns(RotatedView &view) const noexcept {
    view = PlainAsRotated();
    return true;
}

PixelPosition PlainProjection::ForwardDegrees(double latDeg, double lonDeg) const noexcept {
    double x = (WrapLongitude(lonDeg) + 180) * m_width / 360 + 0.5;
    if (x >= m_width) x -= m_width;
    return {x, (90 - latDeg) * m_height / 180 + 0.5};
}

void PlainProjection::TopPathLines(double, double, const GlobePath &shortPath, const GlobePath &longPath,
                                   TopPaths &paths) const {
    PathLines(longPath, paths.longPath);
    PathLines(shortPath, paths.shortPath);
}

void PlainProjection::PathLines(const GlobePath &path, std::vector<PictureLine> &lines) const {
    // At most this many degrees of arc a step: under 0.6 px on a 1600-pixel
    // wide map, so that the polyline hugs the curve.
    constexpr double StepDeg = 0.25;
    const std::int32_t w = m_width, h = m_height;
    const int steps = std::max(1, int(std::ceil(path.length * 180 / ExactPi / StepDeg)));
    PictureLine piece;
    const auto flush = [&] {
        if (piece.size() >= 2) lines.push_back(piece);
        piece.clear();
    };
    // The longitude is followed without wrapping, so that a path along the
    // date line stays at one edge instead of flickering between the two.
    // Points lie on the centres of the pixels that show them
    // (ForwardDegrees), so the picture's side edges are the longitudes half
    // a pixel west of 180°: west … west + 360.
    const auto at = [w, h](double lon, double lat) {
        return PixelPosition{(lon + 180) * w / 360 + 0.5, (90 - lat) * h / 180 + 0.5};
    };
    const double west = -180 - 180.0 / w, east = west + 360;
    const auto onMap = [west, east](double lon) {
        lon = WrapLongitude(lon);
        return lon >= east ? lon - 360 : (lon < west ? lon + 360 : lon);
    };
    double previousLat = path.startLat, previousLon = onMap(path.startLon);
    piece.push_back(at(previousLon, previousLat));
    for (int i = 1; i <= steps; ++i) {
        double pLat = 0, pLon = 0;
        path.pointAt(path.length * i / steps, pLat, pLon);
        // The step's change of longitude the short way round.
        const double dLon = WrapLongitude(pLon - previousLon);
        double lon = previousLon + dLon;
        if (std::fabs(dLon) > 90) {
            // Over (or right beside) a pole: the meridian turns round. Up to
            // the map's edge and down again on the far side.
            const double edge = (pLat + previousLat) > 0 ? 0.0 : double(h);
            piece.push_back({at(previousLon, previousLat).x, edge});
            flush();
            lon = onMap(pLon);
            piece.push_back({at(lon, pLat).x, edge});
        } else if (lon >= east || lon < west) {
            // Across the side edges: to the edge at the latitude where the
            // step crosses it, and on from the other edge.
            const double edgeLon = lon >= east ? east : west;
            const double turn = lon >= east ? 360.0 : -360.0;
            const double t = (edgeLon - previousLon) / dLon;
            const double lat = previousLat + t * (pLat - previousLat);
            const double y = at(edgeLon, lat).y;
            piece.push_back({turn > 0 ? double(w) : 0.0, y});
            flush();
            piece.push_back({turn > 0 ? 0.0 : double(w), y});
            lon -= turn;
        }
        piece.push_back(at(lon, pLat));
        previousLat = pLat;
        previousLon = lon;
    }
    flush();
}

PictureLine PlacedProjection::OnSheet(PictureLine line) const {
    for (PixelPosition &p : line) p = OnSheet(p);
    return line;
}

std::vector<PictureLine> PlacedProjection::OnSheet(std::vector<PictureLine> lines) const {
    for (PictureLine &line : lines) line = OnSheet(std::move(line));
    return lines;
}

std::vector<LabelPlace> PlacedProjection::OnSheet(std::vector<LabelPlace> places) const {
    for (LabelPlace &place : places) {
        place.anchor = OnSheet(place.anchor);
        for (LabelSpot &spot : place.others) spot.anchor = OnSheet(spot.anchor);
    }
    return places;
}

void PlacedProjection::TopPathLines(double latDeg, double lonDeg, const GlobePath &shortPath,
                                    const GlobePath &longPath, TopPaths &paths) const {
    TopPaths onMap;
    m_map.TopPathLines(latDeg, lonDeg, shortPath, longPath, onMap);
    for (PictureLine &line : onMap.shortPath) paths.shortPath.push_back(OnSheet(std::move(line)));
    for (PictureLine &line : onMap.longPath) paths.longPath.push_back(OnSheet(std::move(line)));
}

}  // namespace quillon
