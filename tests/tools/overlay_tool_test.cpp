// quillon-render's overlay and readout options, run as a separate process:
// what it draws is the library's render with the library's overlay over it,
// every pixel away from the overlay is the plain render, --describe prints
// the readout, and a missing or damaged atlas leaves out coasts and borders
// with a note.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "geometry/sphere.h"
#include "overlay/atlas.h"
#include "overlay/label_placer.h"
#include "overlay/overlay.h"
#include "overlay/round_overlay.h"
#include "overlay/sun_symbol.h"
#include "overlay/target_overlay.h"
#include "overlay/terminator_overlay.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "render/render_map.h"
#include "render/render_round.h"
#include "support/grid_files.h"
#include "support/gui_application.h"
#include "support/test_folder.h"

namespace quillon {
namespace {

using test::NeedApplication;

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out, err;
};

using test::ReadAll;

// A small grid of distinct colours: every pixel of a render tells which cell
// it shows.
WorldGrid ColourGrid() {
    return test::MakeGrid(90, 45, [](std::int32_t x, std::int32_t y) {
        return ColorRef(x * 2 + 5) | ColorRef(y * 5 + 5) << 8 | ColorRef((x * y) & 0xFF) << 16;
    });
}

class OverlayTool : public test::FolderTest {
protected:
    OverlayTool() : FolderTest("quillon-overlay-tool") {}

    void SetUp() override {
        FolderTest::SetUp();
        test::WriteGrid(Path("grid.dat"), ColourGrid());
    }

    ToolRun Run(const std::vector<std::string> &args) const {
        const std::string tool = QUILLON_RENDER;
        const std::string outPath = Path("stdout"), errPath = Path("stderr");
        std::vector<char *> argv{const_cast<char *>(tool.c_str())};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
            ::alarm(300);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        ToolRun run;
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.out = ReadAll(outPath);
        run.err = ReadAll(errPath);
        fs::remove(outPath);
        fs::remove(errPath);
        return run;
    }

    // The common arguments of a 400 × 200 map around London.
    std::vector<std::string> MapArgs(const std::string &out) const {
        return {"--grid", Path("grid.dat"), "--lat",   "51.5", "--lon",  "-0.13", "--heading",
                "30",     "--size",         "400x200", "-o",   Path(out)};
    }
};

QImage Load(const std::string &path) {
    return QImage(QString::fromStdString(path)).convertToFormat(MapImageFormat);
}

TEST_F(OverlayTool, EveryPixelAwayFromTheOverlayIsThePlainRender) {
    NeedApplication();
    ToolRun plain = Run(MapArgs("plain.png"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> args = MapArgs("all.png");
    args.insert(args.end(), {"--overlay", "all", "--units", "nmi"});
    ToolRun all = Run(args);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "");
    const QImage plainImage = Load(Path("plain.png")), overlaid = Load(Path("all.png"));
    ASSERT_EQ(overlaid.size(), QSize(400, 200));

    // The same overlay, built and painted here, over two flat grounds: a
    // pixel that both leave alone lies away from every line and label.
    const RotatedView view{RaiseTopLatitude(DegToRad(-51.5)), DegToRad(-0.13), DegToRad(30)};
    OverlayOptions options;
    ASSERT_TRUE(ParseLayers("all", options));
    options.units = Units::Nmi;
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    Overlay overlay = BuildOverlay(view, 400, 200, options, &atlas);
    PlaceLabels(overlay, PaintedLabels());
    QImage black(400, 200, MapImageFormat), white(400, 200, MapImageFormat);
    black.fill(Qt::black);
    white.fill(Qt::white);
    PaintOverlay(black, overlay);
    PaintOverlay(white, overlay);
    int away = 0, changed = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool touched =
                black.pixel(x, y) != qRgb(0, 0, 0) || white.pixel(x, y) != qRgb(255, 255, 255);
            if (touched) {
                changed += overlaid.pixel(x, y) != plainImage.pixel(x, y);
                continue;
            }
            ++away;
            ASSERT_EQ(overlaid.pixel(x, y), plainImage.pixel(x, y)) << "pixel " << x << "," << y;
        }
    }
    // A good part of the map is away from the overlay (all layers on a
    // small map touch about two pixels in three), and the overlay shows.
    EXPECT_GT(away, 400 * 200 / 5);
    EXPECT_GT(changed, 2000);

    // And what the tool drew is the library's overlay over the library's map.
    QImage expected = plainImage;
    PaintOverlay(expected, overlay);
    EXPECT_EQ(overlaid, expected);
}

// Large maps are drawn, painted and written band by band (bands of about
// 8 MiB: 699 rows at 3000 columns, 806 at 2600), yet the layers and the
// target come out exactly as painted over the whole map at once: lines,
// labels and the marker that cross a band edge are painted in both bands.
// The target (-32.4, -0.13) lies due south of the top point, its marker
// across the first band edge of the 3000 × 1500 map (row 699).
TEST_F(OverlayTool, LayersAndTargetPaintedBandByBandAreTheWholeMapPainted) {
    NeedApplication();
    struct Case {
        std::int32_t w, h;
        const char *format;
    };
    const Case cases[] = {{3000, 1500, "bmp"}, {2600, 1300, "png"}};
    const WorldGrid grid = ColourGrid();
    const RotatedView view{RaiseTopLatitude(DegToRad(-51.5)), DegToRad(-0.13), DegToRad(180)};
    OverlayOptions options;
    ASSERT_TRUE(ParseLayers("all", options));
    options.units = Units::Km;
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    for (const Case &c : cases) {
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(size + " " + c.format);
        const std::string out = std::string("map.") + c.format;
        const ToolRun run =
            Run({"--grid", Path("grid.dat"), "--lat", "51.5", "--lon", "-0.13", "--size", size, "--overlay",
                 "all", "--units", "km", "--target", "-32.4, -0.13", "-o", Path(out)});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");

        QImage expected(c.w, c.h, MapImageFormat);
        RenderMap(grid, view, ImageTarget(expected));
        Overlay target;
        target.width = c.w;
        target.height = c.h;
        AddTargetToRotated(view, {-32.4, -0.13}, target);
        // The labels keep clear of the target's marker.
        Overlay layers = BuildOverlay(view, c.w, c.h, options, &atlas);
        PlaceLabels(layers, PaintedLabels(), {MarkerBoxes(target.lines)});
        PaintOverlay(expected, layers);
        PaintOverlay(expected, target);
        EXPECT_TRUE(Load(Path(out)) == expected);
    }
}

// The disc, too, is drawn, painted and written band by band (699 rows at
// 3000 px, 998 at 2100, 1398 at 1500: two to five bands), yet comes out
// exactly as the whole disc painted at once with the alpha channel:
// rings, bearings, the graticule, coasts, borders, labels and the target's
// marker across band edges, for several top points and headings. (A BMP
// drops the opacity: black outside, the rim's edge in its colour.)
TEST_F(OverlayTool, RoundLayersPaintedBandByBandAreTheWholeDiscPainted) {
    NeedApplication();
    struct Case {
        std::int32_t n;
        const char *format;
        double lat, lon, heading;
        LatLon target;
    };
    const Case cases[] = {
        {3000, "png", 51.5, -0.13, 0, {-32.4, -0.13}},
        {2100, "bmp", -33.9, 151.2, 30, {40.7, -74.0}},
        {1500, "png", 89.9, 170, -45, {0.5, 10.0}},
    };
    const WorldGrid grid = ColourGrid();
    OverlayOptions options;
    ASSERT_TRUE(ParseLayers("all", options));
    options.units = Units::Km;
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + c.format);
        const std::string out = std::string("disc.") + c.format;
        const std::string target = std::to_string(c.target.lat) + ", " + std::to_string(c.target.lon);
        const ToolRun run = Run({"--grid",    Path("grid.dat"),
                                 "--shape",   "round",
                                 "--lat",     std::to_string(c.lat),
                                 "--lon",     std::to_string(c.lon),
                                 "--heading", std::to_string(c.heading),
                                 "--size",    std::to_string(c.n),
                                 "--overlay", "all",
                                 "--units",   "km",
                                 "--target",  target,
                                 "-o",        Path(out)});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");

        const RoundView view{DegToRad(-c.lat), DegToRad(c.lon), DegToRad(c.heading)};
        QImage disc(c.n, c.n, QImage::Format_RGBA8888);
        RenderRound(grid, view, ImageTarget(disc), 0);
        Overlay overlay = BuildRoundOverlay(view, c.n, options, &atlas);
        AddTargetToRound(view, c.target, overlay);
        overlay.width = overlay.height = c.n;
        PlaceLabels(overlay, PaintedLabels(), DiscPlacer());
        QImage painted = disc.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        PaintOverlay(painted, overlay);
        QImage expected = painted.convertToFormat(QImage::Format_RGBA8888);
        const QImage written(QString::fromStdString(Path(out)));
        if (std::string(c.format) == "bmp") {
            // No alpha: the top byte is dropped, so the outside is black and
            // the rim's edge shows its colour opaque.
            for (int y = 0; y < expected.height(); ++y) {
                auto *line = reinterpret_cast<std::uint32_t *>(expected.scanLine(y));
                for (int x = 0; x < expected.width(); ++x) line[x] |= 0xFF000000u;
            }
        }
        EXPECT_TRUE(written.convertToFormat(QImage::Format_RGBA8888) == expected);
    }
}

// --overlay terminator draws the line between day and night for the moment
// of --night over the shaded map, as the library builds and paints it: on
// the rectangle exactly, on the disc nowhere but along the line. With other
// layers it adds only itself.
TEST_F(OverlayTool, TerminatorIsDrawnForTheMomentOfTheNight) {
    NeedApplication();
    const char *moment = "2026-12-21T18:00Z";
    const SubsolarPoint sun = SubsolarPointAt(1797876000);  // that moment
    std::vector<std::string> night = MapArgs("night.png");
    night.insert(night.end(), {"--night", moment});
    ASSERT_EQ(Run(night).status, 0);
    std::vector<std::string> line = MapArgs("line.png");
    line.insert(line.end(), {"--night", moment, "--overlay", "terminator"});
    const ToolRun run = Run(line);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const RotatedView view{RaiseTopLatitude(DegToRad(-51.5)), DegToRad(-0.13), DegToRad(30)};
    Overlay terminator;
    terminator.width = 400;
    terminator.height = 200;
    AddTerminatorToRotated(view, sun, terminator);
    QImage expected = Load(Path("night.png"));
    PaintOverlay(expected, terminator);
    ASSERT_NE(expected, Load(Path("night.png")));
    EXPECT_EQ(Load(Path("line.png")), expected);

    // --night alone draws the sun at the subsolar point: every pixel its
    // symbol covers whole is the symbol's colour.
    {
        Overlay symbol;
        symbol.width = 400;
        symbol.height = 200;
        AddSunToRotated(view, sun, symbol);
        QImage probe(400, 200, MapImageFormat);
        probe.fill(Qt::black);
        PaintOverlay(probe, symbol);
        const QImage drawn = Load(Path("night.png"));
        int whole = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (probe.pixel(x, y) != qRgb(0xFF, 0xE0, 0x40)) continue;
                ++whole;
                EXPECT_EQ(drawn.pixel(x, y), qRgb(0xFF, 0xE0, 0x40)) << x << ", " << y;
            }
        }
        EXPECT_GE(whole, 8);
    }

    // With the rings: the rings' map with the line over it.
    std::vector<std::string> rings = MapArgs("rings.png");
    rings.insert(rings.end(), {"--night", moment, "--overlay", "rings"});
    ASSERT_EQ(Run(rings).status, 0);
    std::vector<std::string> both = MapArgs("both.png");
    both.insert(both.end(), {"--night", moment, "--overlay", "terminator,rings"});
    ASSERT_EQ(Run(both).status, 0);
    expected = Load(Path("rings.png"));
    PaintOverlay(expected, terminator);
    EXPECT_EQ(Load(Path("both.png")), expected);

    // The disc: every pixel away from the line is the shaded disc's.
    const std::vector<std::string> disc{"--grid", Path("grid.dat"), "--shape", "round", "--lat",   "51.5",
                                        "--lon",  "-0.13",          "--size",  "301",   "--night", moment};
    std::vector<std::string> args = disc;
    args.insert(args.end(), {"-o", Path("disc.png")});
    ASSERT_EQ(Run(args).status, 0);
    args = disc;
    args.insert(args.end(), {"--overlay", "terminator", "-o", Path("disc-line.png")});
    ASSERT_EQ(Run(args).status, 0);
    Overlay ring;
    ring.width = ring.height = 301;
    AddTerminatorToRound(RoundView{view.topLat, view.topLon, 0}, sun, ring);
    QImage black(301, 301, MapImageFormat), white(301, 301, MapImageFormat);
    black.fill(Qt::black);
    white.fill(Qt::white);
    PaintOverlay(black, ring);
    PaintOverlay(white, ring);
    const QImage plainDisc = QImage(QString::fromStdString(Path("disc.png")));
    const QImage lineDisc = QImage(QString::fromStdString(Path("disc-line.png")));
    int changed = 0;
    for (int y = 0; y < 301; ++y) {
        for (int x = 0; x < 301; ++x) {
            const bool touched =
                black.pixel(x, y) != qRgb(0, 0, 0) || white.pixel(x, y) != qRgb(255, 255, 255);
            if (touched) {
                changed += lineDisc.pixel(x, y) != plainDisc.pixel(x, y);
            } else {
                ASSERT_EQ(lineDisc.pixel(x, y), plainDisc.pixel(x, y)) << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_GT(changed, 300);
}

TEST_F(OverlayTool, AMissingOrDamagedAtlasLeavesOutCoastsAndBordersWithANote) {
    NeedApplication();
    ASSERT_EQ(Run(MapArgs("plain.png")).status, 0);
    {
        std::ofstream damaged(Path("damaged.dat"), std::ios::binary);
        damaged << "QATLAS1\n" << std::string(7, '\0');
    }
    for (const std::string &atlas : {Path("missing.dat"), Path("damaged.dat")}) {
        std::vector<std::string> args = MapArgs("coast.png");
        args.insert(args.end(), {"--overlay", "coast,borders", "--atlas", atlas});
        const ToolRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("note:"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(atlas), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("left out"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // Nothing else was asked for: the map is the plain render.
        EXPECT_EQ(Load(Path("coast.png")), Load(Path("plain.png"))) << atlas;
    }
}

struct DescribeCase {
    std::vector<std::string> args;
    std::string out;
};

TEST_F(OverlayTool, DescribePrintsWhatAPixelShows) {
    const std::vector<std::string> equator{"--lat", "0", "--lon", "0", "--heading", "0", "--size", "360x180"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = equator;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const DescribeCase cases[] = {
        {with({"--describe", "90,45", "--units", "km"}),
         "0.00\u00B0 N 45.00\u00B0 E \u00B7 5,004 km \u00B7 90\u00B0\n"},
        {with({"--describe", "180,30", "--units", "mi"}),
         "30.00\u00B0 N 0.00\u00B0 E \u00B7 2,073 mi \u00B7 0\u00B0\n"},
        {with({"--describe", "90,45", "--units", "km", "--json"}),
         "{\"x\":90,\"y\":45,\"latitude\":0,\"longitude\":45,\"distance\":5003.778611,\"units\":\"km\","
         "\"bearing\":90}\n"},
    };
    for (const DescribeCase &c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

// --describe takes any pixel of the map, however wide, and nothing outside
// it: past its last column or row, a sign, a number beyond 64 bits.
TEST_F(OverlayTool, DescribeTakesEveryPixelOfTheMap) {
    struct Case {
        const char *size;
        const char *pixel;
        int status;
    };
    const Case cases[] = {
        {"5965232x2", "5965231,1", 0},
        {"5965232x5965232", "0,5965231", 0},
        {"2000000x1000000", "1000000,999999", 0},
        {"400x200", "0000399,0199", 0},
        {"5965232x2", "5965232,1", 2},
        {"5965232x2", "1,2", 2},
        {"400x200", "+5,3", 2},
        {"400x200", "5,-3", 2},
        {"400x200", "99999999999999999999999,1", 2},
        {"400x200", "5,3,", 2},
    };
    for (const Case &c : cases) {
        const ToolRun run = Run({"--lat", "10", "--lon", "20", "--size", c.size, "--describe", c.pixel});
        const std::string what = std::string(c.size) + " " + c.pixel + ": " + run.err;
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), c.status == 0 ? 1 : 0) << what;
        if (c.status != 0) {
            EXPECT_NE(run.err.find("is not a pixel X,Y of the"), std::string::npos) << what;
        }
    }
}

TEST_F(OverlayTool, BadOverlayOptionsGiveOneLineAndExitStatus2) {
    const std::vector<std::string> base{"--lat", "10", "--lon", "10", "--size", "100x50"};
    const std::vector<std::vector<std::string>> bad{
        {"--overlay", "rings,contours", "-o", Path("x.png")},
        {"--overlay", "", "-o", Path("x.png")},
        {"--units", "furlongs", "--overlay", "rings", "-o", Path("x.png")},
        {"--overlay", "rings", "--ring-step", "0", "-o", Path("x.png")},
        {"--overlay", "rings", "--ring-step", "-5", "-o", Path("x.png")},
        {"--overlay", "coast", "--ring-step", "500", "-o", Path("x.png")},
        {"--json", "-o", Path("x.png")},
        {"--describe", "100,10"},
        {"--describe", "5"},
        {"--describe", "-1,3"},
        {"--describe", "5,5", "-o", Path("x.png")},
    };
    for (const auto &more : bad) {
        std::vector<std::string> args = base;
        args.insert(args.end(), more.begin(), more.end());
        const ToolRun run = Run(args);
        std::string line;
        for (const auto &a : more) line += a + " ";
        EXPECT_EQ(run.status, 2) << line << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line << ": " << run.err;
        EXPECT_FALSE(fs::exists(Path("x.png"))) << line;
    }
    const ToolRun thumb = Run({"--thumbnail", "--overlay", "all", "-o", Path("x.png")});
    EXPECT_EQ(thumb.status, 2) << thumb.err;
}

// --labels writes every label drawn as JSON: its text, kind, box in the
// picture's pixels and the point it names; no two boxes overlap, none is
// cut by the edge, and the boxes are those of the library's labels placed
// as the tool places them. With --thumbnail it is refused.
TEST_F(OverlayTool, LabelsFileListsEveryLabelDrawn) {
    NeedApplication();
    for (const bool round : {false, true}) {
        SCOPED_TRACE(round ? "disc" : "rectangle");
        std::vector<std::string> args{"--grid",    Path("grid.dat"),
                                      "--lat",     "51.5",
                                      "--lon",     "-0.13",
                                      "--size",    round ? "600" : "800x400",
                                      "--overlay", "rings,bearings,names,grid",
                                      "--units",   "km",
                                      "--labels",  Path("labels.json"),
                                      "-o",        Path("map.png")};
        if (round) args.insert(args.begin(), {"--shape", "round"});
        const ToolRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const QJsonDocument json =
            QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(Path("labels.json"))));
        const QJsonArray labels = json.object().value(QStringLiteral("labels")).toArray();
        ASSERT_GT(labels.size(), 20);
        std::vector<LabelBox> boxes;
        std::vector<std::string> kinds;
        for (const QJsonValue &value : labels) {
            const QJsonObject label = value.toObject();
            const QJsonArray box = label.value(QStringLiteral("box")).toArray();
            ASSERT_EQ(box.size(), 4);
            boxes.push_back({box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()});
            EXPECT_GE(boxes.back().left, 0);
            EXPECT_GE(boxes.back().top, 0);
            EXPECT_LE(boxes.back().right, round ? 600 : 800);
            EXPECT_LE(boxes.back().bottom, round ? 600 : 400);
            const std::string kind = label.value(QStringLiteral("kind")).toString().toStdString();
            kinds.push_back(kind);
            const bool named = kind == "country";
            EXPECT_EQ(label.value(QStringLiteral("place")).isArray(), named) << kind;
            EXPECT_FALSE(label.value(QStringLiteral("text")).toString().isEmpty());
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].Overlaps(boxes[j])) << i << " " << j;
        }
        for (const char *kind : {"ring", "bearing", "country", "grid"}) {
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
        }
    }
    const ToolRun thumb = Run({"--thumbnail", "--labels", Path("labels.json"), "-o", Path("x.png")});
    EXPECT_EQ(thumb.status, 2) << thumb.err;
}

struct RingStepCase {
    const char *units;
    const char *step;
    int status;  // 0 drawn, 2 refused
};

// A ring step below one row of the tallest map (5965232 rows: 0.0033553 km,
// 0.0020849 mi, 0.0018117 nmi) is refused with one line; one just above it
// grows until the rings stand apart and is drawn. The subnormal steps are
// those whose powers of ten underflow.
TEST_F(OverlayTool, RingStepsBelowAPixelOfTheLargestMapAreRefused) {
    const RingStepCase cases[] = {
        {"km", "5e-324", 2},  {"km", "1e-320", 2},   {"km", "1e-312", 2},   {"km", "1e-311", 2},
        {"km", "1e-300", 2},  {"km", "0.00335", 2},  {"km", "0.00336", 0},  {"mi", "0.00208", 2},
        {"mi", "0.00209", 0}, {"nmi", "0.00181", 2}, {"nmi", "0.00182", 0}, {"km", "1000", 0},
    };
    for (const RingStepCase &c : cases) {
        std::vector<std::string> args = MapArgs("rings.png");
        args.insert(args.end(), {"--overlay", "rings", "--units", c.units, "--ring-step", c.step});
        const ToolRun run = Run(args);
        const std::string what = std::string(c.step) + " " + c.units + ": " + run.err;
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(fs::exists(Path("rings.png")), c.status == 0) << what;
        if (c.status != 0) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what;
            EXPECT_NE(run.err.find("below one pixel of the largest map"), std::string::npos) << what;
        }
        fs::remove(Path("rings.png"));
    }
}

}  // namespace
}  // namespace quillon
