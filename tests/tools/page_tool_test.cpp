// quillon-render's pages, read by the programs people read them with:
// poppler's pdfinfo (the exact sheet, one page, the document information),
// pdffonts (every font embedded), pdftotext (the title, the centre's locator
// and the ring labels are text), pdfimages (the map's picture at the asked
// resolution, none in the print style) and pdftoppm (lines drawn without any
// picture are vectors); xmllint and rsvg-convert for the SVG; the poster's
// PNG header for its size and resolution. Skipped where those programs are
// missing.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/grid_files.h"
#include "support/run_program.h"
#include "support/test_folder.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::RunProgram;

bool Have(const std::vector<std::string> &tools) {
    for (const std::string &tool : tools) {
        if (RunProgram({tool, tool == "xmllint" ? "--version" : "-v"}, "/dev/null") < 0 ||
            RunProgram({"sh", "-c", "command -v " + tool}, "/dev/null") != 0) {
            return false;
        }
    }
    return true;
}

// The lines of text.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value after "key:" in pdfinfo's output, blanks trimmed.
std::string InfoField(const std::string &info, const std::string &key) {
    for (const std::string &line : Lines(info)) {
        if (line.rfind(key + ":", 0) == 0) {
            const std::size_t start = line.find_first_not_of(' ', key.size() + 1);
            return start == std::string::npos ? "" : line.substr(start);
        }
    }
    return "";
}

class PageTool : public test::FolderTest {
protected:
    PageTool() : FolderTest("quillon-page-tool") {}

    void SetUp() override {
        FolderTest::SetUp();
        // Cells of distinct colours: a small grid keeps the renders quick.
        test::WriteGrid(Path("grid.dat"), test::MakeGrid(90, 45, [](std::int32_t x, std::int32_t y) {
                            return ColorRef(x * 2 + 5) | ColorRef(y * 5 + 5) << 8 | ColorRef(90) << 16;
                        }));
    }

    // quillon-render with args; its exit status, stderr in err.
    int Render(std::vector<std::string> args, std::string *err = nullptr) const {
        args.insert(args.begin(),
                    {QUILLON_RENDER, "--grid", Path("grid.dat"), "--atlas", QUILLON_WORLD_ATLAS});
        const int status = RunProgram(args, Path("render.out"), Path("render.err"));
        if (err) *err = ReadAll(Path("render.err"));
        return status;
    }

    // The standard output of a program run on the page.
    std::string Output(const std::vector<std::string> &args) const {
        EXPECT_EQ(RunProgram(args, Path("tool.out")), 0) << args[0];
        return ReadAll(Path("tool.out"));
    }
};

TEST_F(PageTool, PdfSheetIsTheExactPaperSizeOnOnePage) {
    if (!Have({"pdfinfo"})) GTEST_SKIP() << "pdfinfo is not installed";
    struct Case {
        std::vector<std::string> paper;
        const char *shape;
        const char *size;  // as pdfinfo prints it
    };
    const Case cases[] = {
        {{"--paper", "A3"}, "round", "841.89 x 1190.55 pts (A3)"},
        {{"--paper", "a4", "--landscape"}, "rect", "841.89 x 595.276 pts (A4)"},
        {{"--paper", "Letter"}, "round", "612 x 792 pts (letter)"},
        {{"--paper", "Tabloid", "--landscape"}, "rect", "1224 x 792 pts"},
        {{"--paper", "300x200mm", "--margin", "0"}, "rect", "850.394 x 566.929 pts"},
        {{"--paper", "A0"}, "round", "2383.94 x 3370.39 pts (A0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper.at(1));
        std::vector<std::string> args = {"--lat", "51.5",  "--lon", "-0.13", "--shape",
                                         c.shape, "--dpi", "20",    "-o",    Path("page.pdf")};
        args.insert(args.end(), c.paper.begin(), c.paper.end());
        std::string err;
        ASSERT_EQ(Render(args, &err), 0) << err;
        const std::string info = Output({"pdfinfo", Path("page.pdf")});
        EXPECT_EQ(InfoField(info, "Page size"), c.size);
        EXPECT_EQ(InfoField(info, "Pages"), "1");
    }
}

TEST_F(PageTool, PdfTextIsSearchableWithEmbeddedFonts) {
    if (!Have({"pdfinfo", "pdffonts", "pdftotext"})) GTEST_SKIP() << "poppler-utils is not installed";
    std::string err;
    ASSERT_EQ(Render({"--at", "IO91wm", "--target", "Tokyo", "--shape", "round", "--overlay",
                      "rings,bearings,coast", "--units", "km", "--title", "G4ABC Radio Club", "--dpi", "30",
                      "-o", Path("page.pdf")},
                     &err),
              0)
        << err;
    const std::string info = Output({"pdfinfo", Path("page.pdf")});
    EXPECT_EQ(InfoField(info, "Title"), "G4ABC Radio Club");
    EXPECT_NE(InfoField(info, "Subject").find("IO91wm"), std::string::npos) << info;
    EXPECT_EQ(InfoField(info, "Creator").rfind("quillon-render (Quillon) ", 0), 0u) << info;

    // Every font is embedded: the "emb" column (the third from the right
    // end before object number and generation) says yes.
    const std::vector<std::string> fonts = Lines(Output({"pdffonts", Path("page.pdf")}));
    ASSERT_GT(fonts.size(), 2u);
    for (std::size_t i = 2; i < fonts.size(); ++i) {
        std::istringstream row(fonts[i]);
        std::vector<std::string> words;
        for (std::string w; row >> w;) words.push_back(w);
        ASSERT_GE(words.size(), 7u) << fonts[i];
        EXPECT_EQ(words[words.size() - 5], "yes") << fonts[i];
    }

    const std::string text = Output({"pdftotext", Path("page.pdf"), "-"});
    for (const char *wanted :
         {"G4ABC Radio Club", "IO91wm", "51.52° N, 0.13° W", "2,000 km", "10,000 km", "30°",
          "Azimuthal equidistant projection", "Natural Earth", "GeoNames", "km"}) {
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " in\n" << text;
    }
}

// A word of pdftotext -bbox-layout: its box on the sheet, points.
struct Word {
    double left, top, right, bottom;
    std::string text;
};

// The words of an XHTML page that pdftotext -bbox-layout wrote.
std::vector<Word> WordsOf(const std::string &html) {
    std::vector<Word> words;
    static const std::string tag = "<word xMin=\"";
    for (std::size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1)) {
        Word w;
        char text[256] = {};
        if (std::sscanf(html.c_str() + at,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]", &w.left, &w.top,
                        &w.right, &w.bottom, text) == 5) {
            w.text = text;
            words.push_back(w);
        }
    }
    return words;
}

// The names on a page: country names that must show on a map centred on
// FN31pr (the largest countries, round or rectangle, small sheet or large),
// the ring and bearing labels, the title and the centre's locator, all as
// text; and no two words' boxes overlap anywhere on the sheet (poppler's
// boxes of the lettering itself), so that every label was placed clear of
// the others and drawn where it was placed, at the size it was measured at.
// The credits name the names' source and show whole, however many
// sources they name.
TEST_F(PageTool, PdfNamesAreTextAndNeverOverlap) {
    if (!Have({"pdftotext"})) GTEST_SKIP() << "pdftotext is not installed";
    const std::vector<std::string> cases[] = {
        {"--paper", "A4", "--shape", "round", "--dpi", "150"},
        {"--paper", "A5", "--shape", "rect", "--dpi", "150"},  // a narrow title block
        {"--paper", "A4", "--shape", "rect", "--landscape", "--dpi", "150"},
        {"--paper", "A0", "--shape", "round", "--style", "print"},
        {"--paper", "A0", "--shape", "rect", "--style", "print"},
    };
    for (const std::vector<std::string> &c : cases) {
        std::string trace;
        for (const std::string &a : c) trace += a + " ";
        SCOPED_TRACE(trace);
        std::vector<std::string> args = {"--at",      "FN31pr",
                                         "--overlay", "all,names,cities,prefixes",
                                         "--night",   "2026-06-21T12:00Z",
                                         "--units",   "km",
                                         "--title",   "W1AW",
                                         "--target",  "Tokyo",
                                         "-o",        Path("page.pdf")};
        args.insert(args.end(), c.begin(), c.end());
        std::string err;
        ASSERT_EQ(Render(args, &err), 0) << err;
        ASSERT_EQ(RunProgram({"pdftotext", "-bbox-layout", "-f", "1", "-l", "1", Path("page.pdf"),
                              Path("page.html")},
                             "/dev/null"),
                  0);
        const std::vector<Word> words = WordsOf(ReadAll(Path("page.html")));
        ASSERT_GT(words.size(), 50u);
        for (const char *wanted :
             {"Brazil", "Australia", "Russia", "10,000", "km", "30°", "W1AW", "FN31pr"}) {
            const bool found = std::any_of(words.begin(), words.end(), [&](const Word &w) {
                return w.text == wanted || w.text.rfind(std::string(wanted) + " ", 0) == 0;
            });
            EXPECT_TRUE(found) << wanted;
        }
        // Poppler's boxes of neighbouring words on one line meet but do not
        // overlap; a hundredth of a point allows for its rounding.
        constexpr double Slack = 0.01;
        int overlaps = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            for (std::size_t j = i + 1; j < words.size(); ++j) {
                const Word &a = words[i], &b = words[j];
                if (a.left < b.right - Slack && b.left < a.right - Slack && a.top < b.bottom - Slack &&
                    b.top < a.bottom - Slack) {
                    if (++overlaps <= 5) ADD_FAILURE() << "'" << a.text << "' overlaps '" << b.text << "'";
                }
            }
        }
        EXPECT_EQ(overlaps, 0);
        // The names' source among the credits.
        std::string text = Output({"pdftotext", "-f", "1", "-l", "1", Path("page.pdf"), "-"});
        std::replace(text.begin(), text.end(), '\n', ' ');
        EXPECT_NE(text.find("borders and country names: Natural Earth"), std::string::npos) << text;
        // The credits whole: their last sentence is on the sheet.
        EXPECT_NE(text.find("Made with Quillon (quillon-render)."), std::string::npos) << text;
    }
}

// A name layer whose file cannot be read draws nothing, and the credits do
// not name that file.
TEST_F(PageTool, CreditsNameOnlyTheFilesDrawnFrom) {
    if (!Have({"pdftotext"})) GTEST_SKIP() << "pdftotext is not installed";
    std::string err;
    ASSERT_EQ(Render({"--at", "FN31pr", "--overlay", "rings,prefixes", "--cty", Path("missing-cty.dat"),
                      "--dpi", "100", "-o", Path("page.pdf")},
                     &err),
              0)
        << err;
    EXPECT_NE(err.find("missing-cty.dat"), std::string::npos) << err;
    std::string text = Output({"pdftotext", "-f", "1", "-l", "1", Path("page.pdf"), "-"});
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_NE(text.find("Made with Quillon"), std::string::npos) << text;
    EXPECT_EQ(text.find("cty.dat"), std::string::npos) << text;
    EXPECT_EQ(text.find("country names"), std::string::npos) << text;
}

// The beam-heading table on the pages after the map, every row once, sorted
// as asked.
TEST_F(PageTool, PdfTablePagesFollowTheMap) {
    if (!Have({"pdfinfo", "pdftotext"})) GTEST_SKIP() << "poppler-utils is not installed";
    std::string err;
    ASSERT_EQ(Render({"--at", "JN18du", "--shape", "round", "--table", "countries", "--sort", "distance",
                      "--units", "km", "--dpi", "20", "-o", Path("page.pdf")},
                     &err),
              0)
        << err;
    const int pages = std::stoi(InfoField(Output({"pdfinfo", Path("page.pdf")}), "Pages"));
    EXPECT_GE(pages, 2);
    const std::string map = Output({"pdftotext", "-f", "1", "-l", "1", Path("page.pdf"), "-"});
    EXPECT_EQ(map.find("Beam headings"), std::string::npos);
    EXPECT_NE(map.find("iso-codes"), std::string::npos) << map;
    const std::string table =
        Output({"pdftotext", "-f", "2", "-l", std::to_string(pages), "-raw", Path("page.pdf"), "-"});
    EXPECT_NE(table.find("Beam headings from JN18du"), std::string::npos) << table.substr(0, 400);
    // Sorted by distance from Paris: France's neighbours long before Japan,
    // and each country once.
    const std::size_t belgium = table.find("Belgium"), japan = table.find("Japan");
    ASSERT_NE(belgium, std::string::npos);
    ASSERT_NE(japan, std::string::npos);
    EXPECT_LT(belgium, japan);
    EXPECT_EQ(table.find("Japan", japan + 1), std::string::npos);
}

TEST_F(PageTool, PdfPictureAtTheAskedResolution) {
    if (!Have({"pdfimages"})) GTEST_SKIP() << "pdfimages is not installed";
    struct Case {
        std::vector<std::string> args;
        int images;
        const char *width;  // the picture's pixels across, "" for none
        const char *ppi;
    };
    // A4 portrait with 10 mm margins: the disc is 190 mm, 538.58 pt.
    const Case cases[] = {
        {{"--shape", "round", "--dpi", "72"}, 1, "539", "72"},
        {{"--shape", "round", "--dpi", "150"}, 1, "1122", "150"},
        {{"--shape", "round", "--dpi", "150", "--style", "print"}, 0, "", ""},
        // The rectangle twice as wide as high across a landscape sheet.
        {{"--landscape", "--dpi", "100"}, 1, "1091", "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args = {"--lat",   "-33.9", "--lon", "151.2",
                                         "--paper", "A4",    "-o",    Path("page.pdf")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string err;
        ASSERT_EQ(Render(args, &err), 0) << err;
        const std::vector<std::string> list = Lines(Output({"pdfimages", "-list", Path("page.pdf")}));
        ASSERT_EQ(list.size(), 2u + c.images);
        if (c.images == 0) continue;
        std::istringstream row(list[2]);
        std::vector<std::string> words;
        for (std::string w; row >> w;) words.push_back(w);
        ASSERT_GE(words.size(), 14u) << list[2];
        EXPECT_EQ(words[3], c.width) << list[2];
        EXPECT_EQ(words[12], c.ppi) << list[2];
        EXPECT_EQ(words[13], c.ppi) << list[2];
    }
}

// With no picture at all (the print style), the coasts and rings still show
// on the rasterized page: they are vector paths.
TEST_F(PageTool, PdfLinesAreVectors) {
    if (!Have({"pdfimages", "pdftoppm"})) GTEST_SKIP() << "poppler-utils is not installed";
    std::string err;
    ASSERT_EQ(Render({"--lat", "0", "--lon", "0", "--shape", "round", "--overlay", "coast,rings", "--style",
                      "print", "--paper", "A4", "-o", Path("page.pdf")},
                     &err),
              0)
        << err;
    ASSERT_EQ(Lines(Output({"pdfimages", "-list", Path("page.pdf")})).size(), 2u);
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "36", "-gray", Path("page.pdf"), Path("page")}, "/dev/null"), 0);
    // A binary PGM: "P5\n<w> <h>\n255\n" then the pixels.
    std::ifstream in(Path("page-1.pgm"), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    ASSERT_EQ(magic, "P5");
    std::vector<unsigned char> pixels(std::size_t(w) * h);
    in.read(reinterpret_cast<char *>(pixels.data()), std::streamsize(pixels.size()));
    // The disc's middle third (the page's upper part, where the map is) has
    // dark pixels from the lines.
    int dark = 0;
    for (int y = h / 6; y < h / 2; ++y) {
        for (int x = w / 3; x < 2 * w / 3; ++x) dark += pixels[std::size_t(y) * w + x] < 128;
    }
    EXPECT_GT(dark, 100);
}

TEST_F(PageTool, SvgIsValidAndRenders) {
    if (!Have({"xmllint", "rsvg-convert"})) GTEST_SKIP() << "xmllint or rsvg-convert is not installed";
    std::string err;
    ASSERT_EQ(Render({"--at", "FN31pr", "--overlay", "rings,coast", "--title", "W1AW", "--dpi", "40",
                      "--paper", "Letter", "--landscape", "-o", Path("page.svg")},
                     &err),
              0)
        << err;
    EXPECT_EQ(RunProgram({"xmllint", "--noout", Path("page.svg")}, "/dev/null"), 0);
    const std::string svg = ReadAll(Path("page.svg"));
    EXPECT_NE(svg.find("viewBox=\"0 0 792 612\""), std::string::npos);
    EXPECT_NE(svg.find(">W1AW<"), std::string::npos);
    EXPECT_NE(svg.find("FN31pr"), std::string::npos);
    EXPECT_NE(svg.find("<image"), std::string::npos);
    ASSERT_EQ(
        RunProgram({"rsvg-convert", "-w", "400", "-o", Path("page.png"), Path("page.svg")}, "/dev/null"), 0);
    EXPECT_GT(fs::file_size(Path("page.png")), 1000u);
}

// A round page's rim is labelled every 10°, the labels between the 30° ones
// placed where they fit (with nothing else on the disc, everywhere), at the
// page's own size on a small sheet and a large one.
TEST_F(PageTool, RoundPageRimIsLabelledEvery10Degrees) {
    const std::vector<std::string> cases[] = {
        {"--paper", "A4", "--dpi", "40"},
        {"--paper", "A4", "--dpi", "150", "--style", "print"},
        {"--paper", "A0", "--dpi", "20", "--style", "print"},
    };
    for (const std::vector<std::string> &c : cases) {
        SCOPED_TRACE(c[1] + " at " + c[3] + " dpi");
        std::vector<std::string> args = {"--at",      "FN31pr",   "--shape", "round",
                                         "--overlay", "bearings", "-o",      Path("round.svg")};
        args.insert(args.end(), c.begin(), c.end());
        std::string err;
        ASSERT_EQ(Render(args, &err), 0) << err;
        const std::string svg = ReadAll(Path("round.svg"));
        for (int bearing = 0; bearing < 360; bearing += 10) {
            const std::string label = bearing == 0     ? "N"
                                      : bearing == 90  ? "E"
                                      : bearing == 180 ? "S"
                                      : bearing == 270 ? "W"
                                                       : std::to_string(bearing) + "\u00B0";
            EXPECT_NE(svg.find(">" + label + "<"), std::string::npos) << label;
        }
    }
}

// A poster: the sheet in pixels at the resolution, written in its pHYs.
TEST_F(PageTool, PosterHasTheSheetsPixelsAndResolution) {
    struct Case {
        std::vector<std::string> args;
        std::uint32_t width, height, dotsPerMetre;
    };
    const Case cases[] = {
        {{"--paper", "A5", "--dpi", "150"}, 874, 1240, 5906},
        {{"--paper", "A5", "--dpi", "150", "--landscape", "--shape", "round"}, 1240, 874, 5906},
        {{"--paper", "200x100mm", "--dpi", "254", "--margin", "2"}, 2000, 1000, 10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.at(1));
        std::vector<std::string> args = {"--lat",     "40",    "--lon", "-75",
                                         "--overlay", "rings", "-o",    Path("poster.png")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string err;
        ASSERT_EQ(Render(args, &err), 0) << err;
        const std::string png = ReadAll(Path("poster.png"));
        ASSERT_GT(png.size(), 33u);
        const auto be32 = [&](std::size_t at) {
            return std::uint32_t(std::uint8_t(png[at])) << 24 |
                   std::uint32_t(std::uint8_t(png[at + 1])) << 16 |
                   std::uint32_t(std::uint8_t(png[at + 2])) << 8 | std::uint32_t(std::uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), c.width);
        EXPECT_EQ(be32(20), c.height);
        const std::size_t phys = png.find("pHYs");
        ASSERT_NE(phys, std::string::npos);
        EXPECT_EQ(be32(phys + 4), c.dotsPerMetre);
        EXPECT_EQ(be32(phys + 8), c.dotsPerMetre);
        EXPECT_EQ(png[phys + 12], 1);  // metres
    }
}

TEST_F(PageTool, BadPageOptionsAreRefusedAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        const char *says;
    };
    const Case cases[] = {
        {{"-o", "page.pdf", "--paper", "B9"}, "not a paper size"},
        {{"-o", "page.pdf", "--paper", "5x5mm"}, "outside 10 mm"},
        {{"-o", "page.bmp", "--paper", "A4"}, "--paper is for pages"},
        {{"-o", "page.png", "--landscape"}, "--landscape is for pages"},
        {{"-o", "page.png", "--title", "X"}, "--title is for pages"},
        {{"-o", "page.pdf", "--margin", "120"}, "leaves no room"},
        {{"-o", "page.pdf", "--margin", "-1"}, "--margin"},
        {{"-o", "page.pdf", "--size", "400x200"}, "--size cannot be combined"},
        {{"-o", "page.svg", "--georef"}, "--georef cannot be combined"},
        {{"-o", "page.pdf", "--style", "ink"}, "neither screen nor print"},
        {{"-o", "page.pdf", "--dpi", "5"}, "--dpi"},
        {{"-o", "page.svg", "--table", "prefixes"}, "needs a .pdf output"},
        {{"-o", "page.pdf", "--table", "cities"}, "not prefixes, countries or capitals"},
        {{"-o", "page.pdf", "--sort", "name"}, "--sort belongs to --table"},
        {{"-o", "page.bmp", "--table", "prefixes"}, "--table is for pages"},
        {{"-o", "page.pdf", "--labels", "page.json"}, "--labels cannot be combined with a page"},
        {{"-o", "page.png", "--paper", "A0", "--dpi", "1200"},
         "at 1200 dpi (--dpi) the sheet is 39732x56173"},
        {{"-o", "page.pdf", "--paper", "2000x1000mm"},
         "at 300 dpi (--dpi) the sheet is 23622x11811 pixels, above 20000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"--lat", "10", "--lon", "20"};
        for (const std::string &a : c.args) args.push_back(a.rfind("page.", 0) == 0 ? Path(a) : a);
        std::string err;
        EXPECT_EQ(Render(args, &err), 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        for (const char *name : {"page.pdf", "page.svg", "page.png", "page.bmp"}) {
            EXPECT_FALSE(fs::exists(Path(name))) << name;
        }
    }
}

}  // namespace
}  // namespace quillon
