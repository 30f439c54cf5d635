#include "overlay/line_style.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace quillon {

namespace {

// The palette, non-premultiplied RGB; each layer's lines take its colour at
// their own alpha.
constexpr std::uint32_t Coasts = 0xFFFFFF;
constexpr std::uint32_t Graticule = 0xBEBEBE;
constexpr std::uint32_t Bearings = 0xC9FFB2;
constexpr std::uint32_t Rings = 0x00EAFF;
constexpr std::uint32_t Borders = 0xCC529D;
constexpr std::uint32_t Terminator = 0xFF8C1A;
constexpr std::uint32_t Target = 0xE866FF;
constexpr std::uint32_t TopPoint = 0xE63C22;
constexpr std::uint32_t Sun = 0xFFE040;
constexpr std::uint32_t Grid = 0x009B6E;

constexpr std::uint32_t Opaque(std::uint32_t rgb, std::uint32_t alpha = 0xFF) { return alpha << 24 | rgb; }

// Pictures are measured against this many rows: the rows of the largest
// export (1600 × 800).
constexpr double ReferenceRows = 800;

}  // namespace

LineStyle StyleOf(LineKind kind, std::int32_t height) noexcept {
    switch (kind) {
    case LineKind::Graticule: return {Opaque(Graticule, 0x90), 0.7, 60};
    case LineKind::Bearing: return {Opaque(Bearings, 0x90), 0.7, 60};
    case LineKind::BearingMajor: return {Opaque(Bearings, 0xE0), 1.1, 130};
    case LineKind::Border: return {Opaque(Borders), 0.9, 160};
    case LineKind::Coast: return {Opaque(Coasts), 0.9, 140};
    case LineKind::Ring: return {Opaque(Rings), 1.1, 140};
    case LineKind::TopEdge: return {Opaque(TopPoint), 2.0, 170};
    case LineKind::Antipode: return {Opaque(Rings), 2.0, 140};
    case LineKind::Terminator: return {Opaque(Terminator), 1.6, 150};
    // The target, over everything but the sun: the short path the boldest
    // line of all, the long path dashed and thin.
    case LineKind::TargetLong: return {Opaque(Target, 0xD0), 1.0, 110};
    case LineKind::TargetShort: return {Opaque(Target), std::max(2.0, 3 * (height / ReferenceRows)), 190};
    case LineKind::TargetMarker: return {Opaque(Target), 2.0, 190};
    case LineKind::Sun: return {Opaque(Sun), 1.4, 170};
    // The locator grid, under every other line: its fields clear, its
    // squares fainter.
    case LineKind::GridField: return {Opaque(Grid, 0xB0), 0.9, 70};
    case LineKind::GridSquare: return {Opaque(Grid, 0x70), 0.6, 40};
    }
    return {Opaque(Coasts), 1.0, 140};
}

int RankOf(LineKind kind) noexcept {
    switch (kind) {
    case LineKind::GridSquare: return 1;
    case LineKind::GridField: return 2;
    case LineKind::Graticule: return 3;
    case LineKind::Bearing: return 4;
    case LineKind::BearingMajor: return 5;
    case LineKind::Border: return 6;
    case LineKind::Coast: return 7;
    case LineKind::Ring: return 8;
    case LineKind::TopEdge: return 9;
    case LineKind::Antipode: return 10;
    case LineKind::Terminator: return 11;
    case LineKind::TargetLong: return 12;
    case LineKind::TargetShort: return 13;
    case LineKind::TargetMarker: return 14;
    case LineKind::Sun: return 15;
    }
    return 1;
}

DashPattern DashesOf(LineKind kind, std::int32_t height) noexcept {
    if (kind != LineKind::TargetLong) return {};
    const double scale = height / ReferenceRows;
    return {std::max(4.0, 12 * scale), std::max(3.0, 6 * scale)};
}

void CutIntoDashes(Overlay &overlay, std::size_t first) {
    if (first >= overlay.lines.size()) return;
    // The pattern of the first dashed line, and the length of all of them.
    DashPattern pattern;
    double total = 0;
    for (std::size_t i = first; i < overlay.lines.size(); ++i) {
        const OverlayLine &line = overlay.lines[i];
        const DashPattern p = DashesOf(line.kind, overlay.height);
        if (p.Solid()) continue;
        if (pattern.Solid()) pattern = p;
        for (std::size_t k = 1; k < line.points.size(); ++k) {
            total +=
                std::hypot(line.points[k].x - line.points[k - 1].x, line.points[k].y - line.points[k - 1].y);
        }
    }
    if (pattern.Solid() || !(total > 0)) return;
    // Dash j covers [j·period, j·period + dash] along the path, j = 0 … last,
    // the whole pattern scaled so that the last dash ends where the path does.
    const int last = std::max(0, int(std::lround((total - pattern.dash) / (pattern.dash + pattern.gap))));
    const double scale = total / (last * (pattern.dash + pattern.gap) + pattern.dash);
    const double dash = pattern.dash * scale, period = (pattern.dash + pattern.gap) * scale;
    const auto startOf = [&](int j) { return j * period; };
    const auto endOf = [&](int j) { return j == last ? total : j * period + dash; };

    std::vector<OverlayLine> out;
    int j = 0;          // the dash the path is in, or the next one
    bool open = false;  // whether the path is in dash j
    double s0 = 0;      // the distance along the path to the segment's start
    for (std::size_t i = first; i < overlay.lines.size(); ++i) {
        OverlayLine &line = overlay.lines[i];
        if (DashesOf(line.kind, overlay.height).Solid()) {
            out.push_back(std::move(line));
            continue;
        }
        OverlayLine piece{line.kind, {}};
        for (std::size_t k = 1; k < line.points.size(); ++k) {
            const PixelPosition a = line.points[k - 1], b = line.points[k];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            if (!(length > 0)) continue;
            const double s1 = s0 + length;
            const auto at = [&](double s) {
                const double t = (s - s0) / length;
                return t >= 1 ? b : PixelPosition{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            };
            if (open && piece.points.empty()) piece.points.push_back(a);
            while (j <= last) {
                if (!open) {
                    if (startOf(j) >= s1) break;
                    piece.points.push_back(at(std::max(startOf(j), s0)));
                    open = true;
                }
                if (j < last && endOf(j) <= s1) {
                    piece.points.push_back(at(endOf(j)));
                    if (piece.points.size() >= 2) out.push_back(piece);
                    piece.points.clear();
                    open = false;
                    ++j;
                    continue;
                }
                piece.points.push_back(b);
                break;
            }
            s0 = s1;
        }
        if (piece.points.size() >= 2) out.push_back(std::move(piece));
    }
    overlay.lines.erase(overlay.lines.begin() + std::ptrdiff_t(first), overlay.lines.end());
    overlay.lines.insert(overlay.lines.end(), std::make_move_iterator(out.begin()),
                         std::make_move_iterator(out.end()));
}

}  // namespace quillon
