#include "overlay/label_placer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace quillon {

namespace {

// The order of the labels by kind: bearings and rings first (they say how
// to read the map; a bearing at the edge before a ring that reaches it, a
// bearing of less than no importance, such as the disc's every 10°, after
// the rings), then the names, the larger places first.
int KindRank(const OverlayLabel &label) noexcept {
    switch (label.kind) {
    case LabelKind::Bearing: return label.importance < 0 ? 2 : 0;
    case LabelKind::Ring: return 1;
    case LabelKind::Place: return 3;
    case LabelKind::Country: return 4;
    case LabelKind::City: return 5;
    case LabelKind::Prefix: return 6;
    case LabelKind::Grid: return 7;
    }
    return 8;
}

// How far a marker's halo reaches beyond its line's middle, besides half
// its width: the halo (0.7 px), the edge's smoothing and a pixel to spare.
constexpr double MarkerReach = 3;

// Where the picture wraps, labels on either side of the seam keep this much
// farther apart, so that two of them do not read as one ("5,000 km 5,000
// km").
constexpr double SeamGap = 24;

// The boxes taken so far, in square cells of the picture, so that a box is
// tested only against those near it.
class TakenBoxes {
public:
    TakenBoxes(double width, double height)
        : m_columns(std::max(1, int(std::ceil(width / Cell)))),
          m_rows(std::max(1, int(std::ceil(height / Cell)))),
          m_cells(std::size_t(m_columns) * std::size_t(m_rows)) {}

    void Add(const LabelBox &box) {
        const std::size_t index = m_boxes.size();
        m_boxes.push_back(box);
        ForCells(box, [&](std::vector<std::size_t> &cell) {
            cell.push_back(index);
            return false;
        });
    }

    bool Hits(const LabelBox &box) const {
        bool hit = false;
        const_cast<TakenBoxes *>(this)->ForCells(box, [&](const std::vector<std::size_t> &cell) {
            for (std::size_t index : cell) {
                if (m_boxes[index].Overlaps(box)) return hit = true;
            }
            return false;
        });
        return hit;
    }

private:
    static constexpr double Cell = 48;

    // visit(cell) for every cell box reaches, until it returns true; a box
    // beyond the picture reaches the cells at its edges.
    template <class Visit>
    void ForCells(const LabelBox &box, Visit visit) {
        const auto clampTo = [](double v, int count) {
            if (!(v >= 0)) return 0;
            return std::min(count - 1, int(v / Cell));
        };
        const int c0 = clampTo(box.left, m_columns), c1 = clampTo(box.right, m_columns);
        const int r0 = clampTo(box.top, m_rows), r1 = clampTo(box.bottom, m_rows);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                if (visit(m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)])) return;
            }
        }
    }

    int m_columns, m_rows;
    std::vector<std::vector<std::size_t>> m_cells;
    std::vector<LabelBox> m_boxes;
};

LabelBox Shifted(LabelBox box, double dx) noexcept {
    box.left += dx;
    box.right += dx;
    return box;
}

}  // namespace

PixelPosition LabelOrigin(const OverlayLabel &label, const LabelLettering &lettering, double width) noexcept {
    const double w = lettering.advance;
    double x = label.anchor.x;
    if (label.hAlign == HAlign::Center) x -= w / 2;
    if (label.hAlign == HAlign::Right) x -= w;
    x = std::clamp(x, 2.0, std::max(2.0, width - 2 - w));
    double y = label.anchor.y;  // the baseline
    if (label.vAlign == VAlign::Top) y += lettering.ascent;
    if (label.vAlign == VAlign::Middle) y += (lettering.ascent - lettering.descent) / 2;
    if (label.vAlign == VAlign::Bottom) y -= lettering.descent;
    return {double(std::lround(x)), double(std::lround(y))};
}

LabelBox LabelBoxAt(PixelPosition origin, const LabelLettering &lettering) noexcept {
    return {origin.x - LabelMargin, origin.y - LabelMargin - std::ceil(lettering.ascent),
            origin.x + std::ceil(lettering.advance) + LabelMargin,
            origin.y + std::ceil(lettering.descent) + LabelMargin};
}

LabelBox DotBox(PixelPosition place) noexcept {
    const double x = std::floor(place.x), y = std::floor(place.y);
    return {x - 2, y - 2, x + 3, y + 3};
}

std::vector<LabelBox> MarkerBoxes(const std::vector<OverlayLine> &lines) {
    std::vector<LabelBox> boxes;
    for (const OverlayLine &line : lines) {
        if (line.kind != LineKind::TargetMarker && line.kind != LineKind::Sun) continue;
        if (line.points.empty()) continue;
        LabelBox box{line.points[0].x, line.points[0].y, line.points[0].x, line.points[0].y};
        for (const PixelPosition &p : line.points) {
            box.left = std::min(box.left, p.x);
            box.right = std::max(box.right, p.x);
            box.top = std::min(box.top, p.y);
            box.bottom = std::max(box.bottom, p.y);
        }
        box.left -= MarkerReach, box.top -= MarkerReach, box.right += MarkerReach, box.bottom += MarkerReach;
        boxes.push_back(box);
    }
    return boxes;
}

void PlaceLabels(Overlay &overlay, const LabelMeasure &measure, const PlacerOptions &options) {
    if (overlay.labels.empty()) return;
    const double width = overlay.width, height = overlay.height;
    TakenBoxes taken(width, height);
    for (const LabelBox &box : options.covered) taken.Add(box);
    for (const LabelBox &box : MarkerBoxes(overlay.lines)) taken.Add(box);
    const auto hits = [&](const LabelBox &box) {
        if (taken.Hits(box)) return true;
        if (!options.wraps) return false;
        LabelBox wide = box;
        wide.left -= SeamGap;
        wide.right += SeamGap;
        return taken.Hits(Shifted(wide, width)) || taken.Hits(Shifted(wide, -width));
    };
    const double cx = width / 2, cy = height / 2, rim2 = cx * cx;
    const auto inDisc = [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rim2; };
    const auto inside = [&](const LabelBox &box) {
        if (!(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height)) return false;
        return !options.disc || (inDisc(box.left, box.top) && inDisc(box.right, box.top) &&
                                 inDisc(box.left, box.bottom) && inDisc(box.right, box.bottom));
    };

    std::vector<std::size_t> order(overlay.labels.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const OverlayLabel &la = overlay.labels[a], &lb = overlay.labels[b];
        const int ra = KindRank(la), rb = KindRank(lb);
        if (ra != rb) return ra < rb;
        return la.importance > lb.importance;
    });
    std::vector<bool> kept(overlay.labels.size(), false);
    for (std::size_t index : order) {
        OverlayLabel &label = overlay.labels[index];
        const LabelLettering lettering = measure.MeasureLabel(label, LabelPixels(label, overlay.height));
        // A city's dot goes with its name: both fit, or neither is drawn.
        const bool dot = label.kind == LabelKind::City && label.hasPlace;
        const LabelBox dotBox = dot ? DotBox(label.place) : LabelBox{};
        if (dot && (!inside(dotBox) || hits(dotBox))) continue;
        const std::size_t spots = 1 + label.others.size();
        for (std::size_t s = 0; s < spots; ++s) {
            if (s > 0) {
                const LabelSpot &spot = label.others[s - 1];
                label.anchor = spot.anchor;
                label.hAlign = spot.hAlign;
                label.vAlign = spot.vAlign;
            }
            const LabelBox box = LabelBoxAt(LabelOrigin(label, lettering, width), lettering);
            if (!inside(box) || hits(box) || (dot && box.Overlaps(dotBox))) continue;
            taken.Add(box);
            if (dot) taken.Add(dotBox);
            kept[index] = true;
            break;
        }
        label.others.clear();
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < overlay.labels.size(); ++i) {
        if (!kept[i]) continue;
        if (out != i) overlay.labels[out] = std::move(overlay.labels[i]);
        ++out;
    }
    overlay.labels.resize(out);
}

std::vector<LabelBox> LabelBoxes(const Overlay &overlay, const LabelMeasure &measure) {
    std::vector<LabelBox> boxes;
    boxes.reserve(overlay.labels.size());
    for (const OverlayLabel &label : overlay.labels) {
        const LabelLettering lettering = measure.MeasureLabel(label, LabelPixels(label, overlay.height));
        boxes.push_back(LabelBoxAt(LabelOrigin(label, lettering, overlay.width), lettering));
    }
    return boxes;
}

const char *LabelKindName(LabelKind kind) noexcept {
    switch (kind) {
    case LabelKind::Ring: return "ring";
    case LabelKind::Bearing: return "bearing";
    case LabelKind::Place: return "place";
    case LabelKind::Country: return "country";
    case LabelKind::City: return "city";
    case LabelKind::Prefix: return "prefix";
    case LabelKind::Grid: return "grid";
    }
    return "label";
}

namespace {

// text as a JSON string (UTF-8 passed through, quotes, backslashes and
// control characters escaped).
std::string JsonString(const std::string &text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// A number as the shortest text that reads back as the same double.
std::string JsonNumber(double v) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

}  // namespace

std::string LabelsJson(const Overlay &overlay, const LabelMeasure &measure) {
    const std::vector<LabelBox> boxes = LabelBoxes(overlay, measure);
    std::string out = "{\"labels\": [";
    for (std::size_t i = 0; i < overlay.labels.size(); ++i) {
        const OverlayLabel &label = overlay.labels[i];
        const LabelBox &box = boxes[i];
        out += i == 0 ? "\n" : ",\n";
        out += "{\"text\": " + JsonString(label.text) + ", \"kind\": \"" + LabelKindName(label.kind) +
               "\", \"box\": [" + JsonNumber(box.left) + ", " + JsonNumber(box.top) + ", " +
               JsonNumber(box.right) + ", " + JsonNumber(box.bottom) + "], \"place\": ";
        out += label.hasPlace ? "[" + JsonNumber(label.place.x) + ", " + JsonNumber(label.place.y) + "]"
                              : "null";
        out += "}";
    }
    out += "\n]}\n";
    return out;
}

}  // namespace quillon
