// The overlay's palette and widths: every layer in a colour of its own, apart
// from every other under each simulated colour-vision deficiency, light
// enough to read over its dark halo; the short path the boldest line at
// every size; the long path cut into dashes that start at the top point and
// end at the target.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <lcms2.h>

#include <gtest/gtest.h>

#include "overlay/line_style.h"
#include "overlay/overlay.h"

namespace quillon {
namespace {

constexpr LineKind AllKinds[] = {
    LineKind::Ring,         LineKind::TopEdge,    LineKind::Antipode,     LineKind::Bearing,
    LineKind::BearingMajor, LineKind::Graticule,  LineKind::Coast,        LineKind::Border,
    LineKind::TargetShort,  LineKind::TargetLong, LineKind::TargetMarker, LineKind::Terminator,
    LineKind::Sun,          LineKind::GridField,  LineKind::GridSquare,
};

// The layers a user tells apart, each with the kinds of line it draws (all
// in one colour); the first kind stands for the layer.
struct Layer {
    const char *name;
    std::vector<LineKind> kinds;
};

const std::vector<Layer> &Layers() {
    static const std::vector<Layer> layers = {
        {"rings", {LineKind::Ring, LineKind::Antipode}},
        {"bearings", {LineKind::Bearing, LineKind::BearingMajor}},
        {"graticule", {LineKind::Graticule}},
        {"coasts", {LineKind::Coast}},
        {"borders", {LineKind::Border}},
        {"terminator", {LineKind::Terminator}},
        {"target", {LineKind::TargetShort, LineKind::TargetLong, LineKind::TargetMarker}},
        {"top point", {LineKind::TopEdge}},
        {"sun", {LineKind::Sun}},
        {"grid", {LineKind::GridField, LineKind::GridSquare}},
    };
    return layers;
}

std::uint32_t Rgb(LineKind kind) { return StyleOf(kind, 800).colour & 0xFFFFFFu; }

// Colour vision with each deficiency at full strength: the matrices of
// Machado, Oliveira and Fernandes (2009) for severity 1, on linear RGB.
using Matrix = std::array<std::array<double, 3>, 3>;
struct Vision {
    const char *name;
    Matrix m;
};
constexpr Vision Visions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// Colours as a person with a vision sees them, in CIELAB, through Little
// CMS: sRGB to linear RGB (the sRGB primaries and white with linear tone
// curves), the vision's matrix, then to CIELAB.
class Colours {
public:
    Colours() {
        cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve *curves[3] = {linear, linear, linear};
        cmsCIExyY white;
        cmsWhitePointFromTemp(&white, 6504);
        const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE linearRgb = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        m_toLinear = cmsCreateTransform(srgb, TYPE_RGB_DBL, linearRgb, TYPE_RGB_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        m_toLab = cmsCreateTransform(linearRgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                     cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        cmsCloseProfile(srgb);
        cmsCloseProfile(linearRgb);
        cmsCloseProfile(lab);
        cmsFreeToneCurve(linear);
    }
    ~Colours() {
        cmsDeleteTransform(m_toLinear);
        cmsDeleteTransform(m_toLab);
    }
    Colours(const Colours &) = delete;
    Colours &operator=(const Colours &) = delete;

    bool Ready() const { return m_toLinear && m_toLab; }

    cmsCIELab Seen(std::uint32_t rgb, const Vision &vision) const {
        const double in[3] = {(rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
        double lin[3];
        cmsDoTransform(m_toLinear, in, lin, 1);
        double seen[3];
        for (int i = 0; i < 3; ++i) {
            seen[i] = std::clamp(vision.m[i][0] * lin[0] + vision.m[i][1] * lin[1] + vision.m[i][2] * lin[2],
                                 0.0, 1.0);
        }
        cmsCIELab lab;
        cmsDoTransform(m_toLab, seen, &lab, 1);
        return lab;
    }

private:
    cmsHTRANSFORM m_toLinear = nullptr, m_toLab = nullptr;
};

// Little CMS itself: an sRGB white is L* 100, and the colour difference is
// CIEDE2000 (a pair of Sharma, Wu and Dalal's test data).
TEST(LineStyle, ColourMeasureIsCiede2000) {
    const Colours colours;
    ASSERT_TRUE(colours.Ready());
    EXPECT_NEAR(colours.Seen(0xFFFFFF, Visions[0]).L, 100, 0.01);
    cmsCIELab a{50, 2.6772, -79.7751}, b{50, 0, -82.7485};
    EXPECT_NEAR(cmsCIE2000DeltaE(&a, &b, 1, 1, 1), 2.0425, 1e-4);
}

// Every layer has a colour of its own, and no two layers come closer than
// a clear difference (CIEDE2000 10) for normal vision or for any of the
// three dichromacies: none is told apart from another only by red against
// green. The kinds of one layer share its colour.
TEST(LineStyle, LayersStayApartUnderEveryColourVision) {
    const Colours colours;
    ASSERT_TRUE(colours.Ready());
    constexpr double Apart = 10;
    for (const Layer &layer : Layers()) {
        for (const LineKind kind : layer.kinds) {
            EXPECT_EQ(Rgb(kind), Rgb(layer.kinds[0])) << layer.name << ", kind " << int(kind);
        }
    }
    // Every kind belongs to a layer.
    for (const LineKind kind : AllKinds) {
        EXPECT_TRUE(std::any_of(Layers().begin(), Layers().end(),
                                [kind](const Layer &layer) {
                                    return std::find(layer.kinds.begin(), layer.kinds.end(), kind) !=
                                           layer.kinds.end();
                                }))
            << "kind " << int(kind);
    }
    for (const Vision &vision : Visions) {
        double closest = 1e9;
        std::string pair;
        for (std::size_t i = 0; i < Layers().size(); ++i) {
            for (std::size_t j = i + 1; j < Layers().size(); ++j) {
                const Layer &a = Layers()[i], &b = Layers()[j];
                cmsCIELab la = colours.Seen(Rgb(a.kinds[0]), vision);
                cmsCIELab lb = colours.Seen(Rgb(b.kinds[0]), vision);
                const double d = cmsCIE2000DeltaE(&la, &lb, 1, 1, 1);
                EXPECT_GE(d, Apart) << a.name << " and " << b.name << " under " << vision.name;
                if (d < closest) closest = d, pair = std::string(a.name) + " and " + b.name;
            }
        }
        RecordProperty(std::string("closest_") + vision.name, pair + ": " + std::to_string(closest));
    }
}

// Lines are light over a dark halo (near black, L* 0 to about 20 over a
// dark map): each colour at least L* 40 for every vision (reds are darkest
// to protanopes), so that the halo sets it off on light ground as the line
// itself does on dark.
TEST(LineStyle, EveryLayerIsLightOverItsHalo) {
    const Colours colours;
    ASSERT_TRUE(colours.Ready());
    for (const Vision &vision : Visions) {
        for (const Layer &layer : Layers()) {
            EXPECT_GE(colours.Seen(Rgb(layer.kinds[0]), vision).L, 40)
                << layer.name << " under " << vision.name;
        }
    }
    for (const LineKind kind : AllKinds) {
        const LineStyle style = StyleOf(kind, 800);
        EXPECT_GT(style.haloAlpha, 0) << int(kind);
        EXPECT_GT(style.colour >> 24, 0u) << int(kind);
    }
}

// The short path is 3 px per 800 rows, at least 2 px, and never narrower
// than any other line; the others keep their widths at every size.
TEST(LineStyle, ShortPathIsTheBoldestLineAtEverySize) {
    const struct {
        std::int32_t height;
        double width;
    } cases[] = {{1, 2}, {250, 2}, {500, 2}, {640, 2.4}, {800, 3}, {801, 3.00375}, {1600, 6}, {20000, 75}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        const double boldest = StyleOf(LineKind::TargetShort, c.height).width;
        EXPECT_DOUBLE_EQ(boldest, c.width);
        for (const LineKind kind : AllKinds) {
            EXPECT_LE(StyleOf(kind, c.height).width, boldest) << int(kind);
            if (kind != LineKind::TargetShort) {
                EXPECT_EQ(StyleOf(kind, c.height).width, StyleOf(kind, 800).width) << int(kind);
            }
        }
    }
}

// Every kind has a rank of its own within 1 … MaxLineRank (the painter
// keys its colours by rank), the target over every layer but the sun.
TEST(LineStyle, EveryKindHasARankOfItsOwn) {
    std::vector<int> ranks;
    for (const LineKind kind : AllKinds) {
        const int rank = RankOf(kind);
        EXPECT_GE(rank, 1) << int(kind);
        EXPECT_LE(rank, MaxLineRank) << int(kind);
        EXPECT_EQ(std::count(ranks.begin(), ranks.end(), rank), 0) << int(kind);
        ranks.push_back(rank);
    }
    for (const LineKind kind : AllKinds) {
        if (kind == LineKind::Sun || kind == LineKind::TargetShort || kind == LineKind::TargetLong ||
            kind == LineKind::TargetMarker) {
            continue;
        }
        EXPECT_LT(RankOf(kind), RankOf(LineKind::TargetLong)) << int(kind);
    }
    EXPECT_LT(RankOf(LineKind::TargetShort), RankOf(LineKind::TargetMarker));
}

// Only the long path is dashed: 12 px dashes with 6 px gaps per 800 rows,
// never under 4 and 3 px.
TEST(LineStyle, LongPathDashesScaleWithThePicture) {
    const struct {
        std::int32_t height;
        double dash, gap;
    } cases[] = {{1, 4, 3}, {250, 4, 3}, {400, 6, 3}, {800, 12, 6}, {1600, 24, 12}};
    for (const auto &c : cases) {
        const DashPattern p = DashesOf(LineKind::TargetLong, c.height);
        EXPECT_EQ(p.dash, c.dash) << c.height;
        EXPECT_EQ(p.gap, c.gap) << c.height;
        for (const LineKind kind : AllKinds) {
            if (kind != LineKind::TargetLong) {
                EXPECT_TRUE(DashesOf(kind, c.height).Solid()) << int(kind);
            }
        }
    }
}

// Where along a dashed path its dashes lie: each dash as [from, to] in
// pixels along the path, its pieces' lengths added up.
struct Span {
    double from, to;
};

double Length(const OverlayLine &line) {
    double length = 0;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        length +=
            std::hypot(line.points[i].x - line.points[i - 1].x, line.points[i].y - line.points[i - 1].y);
    }
    return length;
}

Overlay OverlayOf(std::int32_t height, std::vector<OverlayLine> lines) {
    Overlay overlay;
    overlay.width = 2 * height;
    overlay.height = height;
    overlay.lines = std::move(lines);
    return overlay;
}

// Cut straight and bent paths into dashes: the pattern is fitted to the
// path (whole dashes at both ends), runs on from one line into the next, and
// follows the path's corners; lines of solid kinds and lines before the
// first are left alone.
TEST(LineStyle, DashesFitThePathAndFollowIt) {
    struct Case {
        const char *what;
        std::vector<OverlayLine> lines;
        std::vector<Span> dashes;  // along the dashed lines taken as one path
    };
    const LineKind L = LineKind::TargetLong;
    // 800 rows: 12 px dashes, 6 px gaps.
    const Case cases[] = {
        // 66 = 3 periods and a dash: the pattern fits as it is.
        {"fits", {{L, {{0.5, 0}, {0.5, 66}}}}, {{0, 12}, {18, 30}, {36, 48}, {54, 66}}},
        // 69: three periods and a dash, stretched by 69/66.
        {"stretched",
         {{L, {{0.5, 0}, {0.5, 69}}}},
         {{0, 12.545454}, {18.818181, 31.363636}, {37.636363, 50.181818}, {56.454545, 69}}},
        // Shorter than a dash: one dash, the whole path.
        {"short", {{L, {{3, 4}, {3, 9}}}}, {{0, 5}}},
        // Two lines: the dash that reaches past the first line's end goes on
        // at the second one's start (two pieces, one dash).
        {"two lines",
         {{L, {{0.5, 0}, {0.5, 20}}}, {L, {{9.5, 100}, {9.5, 54}}}},
         {{0, 12}, {18, 30}, {36, 48}, {54, 66}}},
        // A corner inside a dash, a dash ending at a corner and one ending
        // half a pixel before it.
        {"corner", {{L, {{0, 0}, {10, 0}, {10, 56}}}}, {{0, 12}, {18, 30}, {36, 48}, {54, 66}}},
        {"ends at a corner", {{L, {{0, 0}, {12, 0}, {12, 54}}}}, {{0, 12}, {18, 30}, {36, 48}, {54, 66}}},
        {"ends before a corner",
         {{L, {{0, 0}, {12.5, 0}, {12.5, 53.5}}}},
         {{0, 12}, {18, 30}, {36, 48}, {54, 66}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const OverlayLine before{LineKind::Coast, {{0, 0}, {1000, 1000}}};
        std::vector<OverlayLine> lines{before};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back({LineKind::TargetShort, {{5, 5}, {6, 6}}});
        Overlay overlay = OverlayOf(800, lines);
        CutIntoDashes(overlay, 1);
        // The line before first untouched, the solid line kept (after the
        // dashes, in its order), the dashes between.
        ASSERT_GE(overlay.lines.size(), 2u);
        EXPECT_EQ(overlay.lines.front().kind, LineKind::Coast);
        EXPECT_EQ(overlay.lines.front().points.size(), 2u);
        EXPECT_EQ(overlay.lines.back().kind, LineKind::TargetShort);
        const std::vector<OverlayLine> dashes(overlay.lines.begin() + 1, overlay.lines.end() - 1);
        // The path's points in order, to place the dashes' points along it.
        std::vector<PixelPosition> path;
        std::vector<double> along;
        std::vector<bool> startsALine;
        for (const OverlayLine &line : c.lines) {
            for (std::size_t i = 0; i < line.points.size(); ++i) {
                startsALine.push_back(i == 0);
                const double d = path.empty() ? 0
                                 : i == 0     ? along.back()
                                              : along.back() + std::hypot(line.points[i].x - path.back().x,
                                                                          line.points[i].y - path.back().y);
                path.push_back(line.points[i]);
                along.push_back(d);
            }
        }
        // Where a point lies along the path (it must lie on it).
        const auto place = [&](PixelPosition p) {
            for (std::size_t i = 1; i < path.size(); ++i) {
                const PixelPosition a = path[i - 1], b = path[i];
                const double ab = std::hypot(b.x - a.x, b.y - a.y);
                if (ab == 0 || startsALine[i]) continue;
                const double ap = std::hypot(p.x - a.x, p.y - a.y), pb = std::hypot(b.x - p.x, b.y - p.y);
                if (std::fabs(ap + pb - ab) < 1e-9) return along[i - 1] + ap;
            }
            ADD_FAILURE() << "point " << p.x << ", " << p.y << " off the path";
            return -1.0;
        };
        // Pieces that join (the end of one is the start of the next one at a
        // line's end) make one dash.
        std::vector<Span> found;
        for (const OverlayLine &dash : dashes) {
            EXPECT_EQ(dash.kind, L);
            ASSERT_GE(dash.points.size(), 2u);
            const double from = place(dash.points.front());
            const double to = from + Length(dash);
            EXPECT_NEAR(place(dash.points.back()), to, 1e-9);
            if (!found.empty() && std::fabs(found.back().to - from) < 1e-9) {
                found.back().to = to;
            } else {
                found.push_back({from, to});
            }
        }
        ASSERT_EQ(found.size(), c.dashes.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].from, c.dashes[i].from, 1e-5) << "dash " << i;
            EXPECT_NEAR(found[i].to, c.dashes[i].to, 1e-5) << "dash " << i;
        }
        // The path's ends are the first dash's start and the last one's end.
        EXPECT_EQ(dashes.front().points.front().x, c.lines.front().points.front().x);
        EXPECT_EQ(dashes.front().points.front().y, c.lines.front().points.front().y);
        EXPECT_EQ(dashes.back().points.back().x, c.lines.back().points.back().x);
        EXPECT_EQ(dashes.back().points.back().y, c.lines.back().points.back().y);
    }
}

// Without a dashed line from first on, nothing changes.
TEST(LineStyle, SolidLinesAreLeftAsTheyAre) {
    const std::vector<OverlayLine> lines = {{LineKind::TargetLong, {{0, 0}, {0, 50}}},
                                            {LineKind::TargetShort, {{1, 0}, {1, 50}}},
                                            {LineKind::TargetMarker, {{0, 0}, {3, 3}, {0, 6}}}};
    Overlay overlay = OverlayOf(250, lines);
    CutIntoDashes(overlay, 1);
    CutIntoDashes(overlay, 3);
    ASSERT_EQ(overlay.lines.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(overlay.lines[i].kind, lines[i].kind);
        EXPECT_EQ(overlay.lines[i].points.size(), lines[i].points.size());
    }
}

}  // namespace
}  // namespace quillon
