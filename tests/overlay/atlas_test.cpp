// The world atlas file: what the reader accepts, that a missing or damaged
// file gives one message and an empty atlas, and what the bundled atlas
// holds.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "overlay/atlas.h"
#include "overlay/name_layers.h"
#include "support/test_folder.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

Atlas SmallAtlas() {
    Atlas atlas;
    atlas.coast = {{{10, 20}, {10.5, 20.25}, {11, 21}, {10, 20}}, {{-89.5, -180}, {-80, 180}}};
    atlas.borders = {{{45.123456, 7.654321}, {46, 8}}};
    atlas.countries = {{"Ruritania", {45.5, 7.75}, 1.5}, {"C\xC3\xB4te", {-1.25, 0.000001}, 0.000002}};
    return atlas;
}

TEST(Atlas, WrittenAndReadBackKeepsEveryPointToAMillionthOfADegree) {
    Atlas read;
    ASSERT_EQ(DecodeAtlas(EncodeAtlas(SmallAtlas()), "test", read), "");
    const Atlas original = SmallAtlas();
    ASSERT_EQ(read.coast.size(), 2u);
    ASSERT_EQ(read.borders.size(), 1u);
    ASSERT_EQ(read.countries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(read.coast[i].size(), original.coast[i].size());
        for (std::size_t j = 0; j < read.coast[i].size(); ++j) {
            EXPECT_NEAR(read.coast[i][j].lat, original.coast[i][j].lat, 5e-7);
            EXPECT_NEAR(read.coast[i][j].lon, original.coast[i][j].lon, 5e-7);
        }
    }
    EXPECT_NEAR(read.borders[0][0].lat, 45.123456, 5e-7);
    EXPECT_EQ(read.countries[1].name, "C\xC3\xB4te");
    EXPECT_NEAR(read.countries[1].label.lon, 0.000001, 1e-12);
    EXPECT_NEAR(read.countries[0].reachDeg, 1.5, 1e-12);
    EXPECT_NEAR(read.countries[1].reachDeg, 0.000002, 1e-12);
    // Ready for drawing: one globe vector and one importance per point, the
    // ends of every line kept whatever the scale.
    ASSERT_EQ(read.coastTraces.size(), 2u);
    EXPECT_EQ(read.coastTraces[0].points.size(), 4u);
    EXPECT_TRUE(std::isinf(read.coastTraces[0].importance.front()));
    EXPECT_TRUE(std::isinf(read.coastTraces[0].importance.back()));
    EXPECT_GT(read.coastTraces[0].importance[2], 0);
}

// A file of the first version (its countries without reach) still reads;
// a reach outside 0° … 180° is damage.
TEST(Atlas, ReadsBothVersionsOfTheCountries) {
    // An atlas of no lines and one country, "Q" at 1° N, 2° E.
    const auto micro = [](std::int32_t v) {  // little-endian
        const auto u = std::uint32_t(v);
        return std::string{char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF), char(u >> 24)};
    };
    const auto file = [&](const char *magic, const std::string &tail) {
        return std::string(magic, 8) + micro(0) + micro(0) + micro(1) + std::string("\x01\x00Q", 3) +
               micro(2000000) + micro(1000000) + tail;
    };
    const struct {
        const char *what;
        std::string bytes;
        bool read;
        double reach;
    } cases[] = {
        {"first version", file("QATLAS1\n", ""), true, 0},
        {"with reach", file("QATLAS2\n", micro(250000)), true, 0.25},
        {"reach a half turn", file("QATLAS2\n", micro(180000000)), true, 180},
        {"reach missing", file("QATLAS2\n", ""), false, 0},
        {"reach negative", file("QATLAS2\n", micro(-1)), false, 0},
        {"reach beyond a half turn", file("QATLAS2\n", micro(180000001)), false, 0},
        {"first version with a reach after it", file("QATLAS1\n", micro(250000)), false, 0},
        {"a later version", file("QATLAS3\n", micro(250000)), false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Atlas atlas;
        const std::string problem = DecodeAtlas(c.bytes, "test", atlas);
        EXPECT_EQ(problem.empty(), c.read) << problem;
        if (!c.read) continue;
        ASSERT_EQ(atlas.countries.size(), 1u);
        EXPECT_EQ(atlas.countries[0].name, "Q");
        EXPECT_NEAR(atlas.countries[0].label.lat, 1, 1e-12);
        EXPECT_NEAR(atlas.countries[0].reachDeg, c.reach, 1e-12);
    }
}

TEST(Atlas, FindsCountriesWhateverTheirCase) {
    const Atlas atlas = SmallAtlas();
    ASSERT_NE(FindCountry(atlas, "ruRITANIA"), nullptr);
    EXPECT_EQ(FindCountry(atlas, "ruRITANIA")->name, "Ruritania");
    EXPECT_EQ(FindCountry(atlas, "Ruritani"), nullptr);
    EXPECT_EQ(FindCountry(atlas, ""), nullptr);
}

// How far p lies off the great-circle piece a–b (the sine of the angle).
double OffPiece(const GlobeVector &p, const GlobeVector &a, const GlobeVector &b) {
    GlobeVector n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return std::fabs(p.x * n.x + p.y * n.y + p.z * n.z) / length;
}

// Importance: leaving out every point that matters less than a threshold
// leaves each point left out within that threshold of the line kept.
TEST(Atlas, PointsLeftOutLieWithinTheThresholdOfTheLineKept) {
    Atlas atlas;
    AtlasLine line;
    for (int i = 0; i <= 40; ++i) line.push_back({std::sin(i * 0.7) * (i % 7) * 0.3, i * 0.25});
    atlas.coast = {line};
    atlas.PrepareVectors();
    const Atlas::Trace &trace = atlas.coastTraces[0];
    for (const double threshold : {1e-4, 1e-3, 5e-3, 1e-2, 0.03}) {
        std::vector<std::size_t> kept;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (trace.importance[i] > threshold) kept.push_back(i);
        }
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), line.size() - 1);
        for (std::size_t k = 1; k < kept.size(); ++k) {
            for (std::size_t i = kept[k - 1] + 1; i < kept[k]; ++i) {
                EXPECT_LE(OffPiece(trace.points[i], trace.points[kept[k - 1]], trace.points[kept[k]]),
                          threshold + 1e-12)
                    << "point " << i << " at threshold " << threshold;
            }
        }
    }
    // The one point of a spike off a straight run matters as much as the
    // spike is high.
    atlas.coast = {{{0, 0}, {0, 1}, {0, 2}, {1, 3}, {0, 4}, {0, 5}}};
    atlas.PrepareVectors();
    constexpr double OneDegree = 3.14159265358979323846 / 180;
    EXPECT_NEAR(atlas.coastTraces[0].importance[3], std::sin(OneDegree), 1e-4);
}

// A zig-zag of n points across the globe whose teeth shrink towards its last
// point: the farthest point of every run from a point to the last is the
// point next to it, so that each Douglas–Peucker split takes off one point.
AtlasLine ShrinkingZigZag(int n) {
    AtlasLine line;
    for (int i = 0; i < n; ++i) {
        const double tooth = double(n - i) * 60 / n;
        line.push_back({i % 2 == 0 ? tooth : -tooth, -170 + 340.0 * i / n});
    }
    return line;
}

// Importance that only grows towards the root of each run: every node
// matters at least as much as the nodes of its halves, and each node's point
// as much as its node.
void ExpectTreeOrdered(const Atlas::Trace &trace) {
    const std::size_t n = trace.points.size();
    ASSERT_EQ(trace.tree.size() + 2, n);
    struct Run {
        std::uint32_t node;
        std::size_t first, last;
        float limit;
    };
    std::vector<Run> runs{{0, 0, n - 1, HUGE_VALF}};
    std::size_t visited = 0;
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        ++visited;
        const Atlas::Node &node = trace.tree[run.node];
        ASSERT_GT(node.point, run.first);
        ASSERT_LT(node.point, run.last);
        ASSERT_LE(node.importance, run.limit);
        ASSERT_EQ(trace.importance[node.point], node.importance);
        const Atlas::Halves halves = Atlas::HalvesOf(run.node, node, run.first, run.last);
        if (halves.first != Atlas::NoNode)
            runs.push_back({halves.first, run.first, node.point, node.importance});
        if (halves.second != Atlas::NoNode)
            runs.push_back({halves.second, node.point, run.last, node.importance});
    }
    EXPECT_EQ(visited, trace.tree.size());
}

// A line that makes every split take off one point is traced with
// O(n log n) measurements, not n²/2, into a tree of the same kind: each
// point left out below a threshold lies within it of the line kept.
TEST(Atlas, ALineThatSplitsAtItsEndsTakesBoundedWork) {
    for (const int n : {1000, 10000, 40000}) {
        SCOPED_TRACE(n);
        const AtlasLine line = ShrinkingZigZag(n);
        std::uint64_t steps = 0;
        const Atlas::Trace trace = TraceLine(line, &steps);
        const std::uint64_t log2n = std::uint64_t(std::ceil(std::log2(n)));
        EXPECT_LE(steps, std::uint64_t(n) * (3 * log2n + 18));
        ExpectTreeOrdered(trace);
    }
    const AtlasLine line = ShrinkingZigZag(2000);
    const Atlas::Trace trace = TraceLine(line);
    for (const double threshold : {1e-3, 1e-2, 0.1, 0.5}) {
        std::vector<std::size_t> kept;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (trace.importance[i] > threshold) kept.push_back(i);
        }
        ASSERT_GE(kept.size(), 2u);
        for (std::size_t k = 1; k < kept.size(); ++k) {
            for (std::size_t i = kept[k - 1] + 1; i < kept[k]; ++i) {
                ASSERT_LE(OffPiece(trace.points[i], trace.points[kept[k - 1]], trace.points[kept[k]]),
                          threshold + 1e-12)
                    << "point " << i << " at threshold " << threshold;
            }
        }
    }
}

struct Damage {
    const char *name;
    std::function<void(std::string &)> apply;
};

void PutU32(std::string &bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (8 * i) & 0xFF);
}

TEST(Atlas, DamagedFilesGiveOneLineAndAnEmptyAtlas) {
    // Layout of SmallAtlas: header 20 bytes, coast line 0 (count + 4 points)
    // at 20, its first longitude at 24.
    const Damage damages[] = {
        {"empty", [](std::string &b) { b.clear(); }},
        {"wrong magic", [](std::string &b) { b[0] = 'X'; }},
        {"header cut short", [](std::string &b) { b.resize(14); }},
        {"last byte missing", [](std::string &b) { b.pop_back(); }},
        {"a byte too many", [](std::string &b) { b.push_back('\0'); }},
        {"cut inside the lines", [](std::string &b) { b.resize(40); }},
        {"too many coast lines", [](std::string &b) { PutU32(b, 8, 0xFFFFFFFF); }},
        {"more countries than bytes", [](std::string &b) { PutU32(b, 16, 5000); }},
        {"a line of one point", [](std::string &b) { PutU32(b, 20, 1); }},
        {"a line longer than the file", [](std::string &b) { PutU32(b, 20, 0x7FFFFFFF); }},
        {"longitude beyond 180°", [](std::string &b) { PutU32(b, 24, 180000001); }},
        {"latitude beyond -90°", [](std::string &b) { PutU32(b, 28, std::uint32_t(-90000001)); }},
        {"name of length 0",
         [](std::string &b) {
             // The countries close the file: "Ruritania" (2 + 9 + 12 bytes),
             // then "Côte" (2 + 5 + 12).
             const std::size_t at = b.size() - 19 - 23;
             b[at] = 0;
             b[at + 1] = 0;
         }},
    };
    const std::string good = EncodeAtlas(SmallAtlas());
    for (const Damage &d : damages) {
        std::string bytes = good;
        d.apply(bytes);
        Atlas atlas = SmallAtlas();
        const std::string message = DecodeAtlas(bytes, "the atlas x.dat", atlas);
        EXPECT_NE(message, "") << d.name;
        EXPECT_NE(message.find("the atlas x.dat"), std::string::npos) << d.name << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << d.name;
        EXPECT_TRUE(atlas.Empty()) << d.name;
        EXPECT_TRUE(atlas.coastTraces.empty()) << d.name;
    }
}

class AtlasFiles : public test::FolderTest {
protected:
    AtlasFiles() : FolderTest("quillon-atlas") {}
};

TEST_F(AtlasFiles, MissingFolderFifoAndGoodFiles) {
    Atlas atlas = SmallAtlas();
    std::string message = LoadAtlas(Path("missing.dat"), atlas);
    EXPECT_NE(message.find("does not exist"), std::string::npos) << message;
    EXPECT_NE(message.find("missing.dat"), std::string::npos) << message;
    EXPECT_TRUE(atlas.Empty());

    message = LoadAtlas(dir_.string(), atlas);
    EXPECT_NE(message.find("folder"), std::string::npos) << message;

    // A FIFO without a writer would block a plain open: refused at once.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    message = LoadAtlas(Path("fifo"), atlas);
    EXPECT_NE(message.find("named pipe"), std::string::npos) << message;

    {
        std::ofstream out(Path("good.dat"), std::ios::binary);
        out << EncodeAtlas(SmallAtlas());
    }
    EXPECT_EQ(LoadAtlas(Path("good.dat"), atlas), "");
    EXPECT_EQ(atlas.countries.size(), 2u);
}

// The atlas is read whole into memory: a file longer than the limit is
// refused on its length, which the message names with the limit.
TEST_F(AtlasFiles, ATooLongFileIsRefusedSayingWhatItWouldTake) {
    { std::ofstream(Path("huge.dat"), std::ios::binary); }
    ASSERT_EQ(::truncate(Path("huge.dat").c_str(), off_t{300} << 20), 0);  // sparse: no disk
    Atlas atlas = SmallAtlas();
    EXPECT_EQ(LoadAtlas(Path("huge.dat"), atlas),
              "the world atlas " + Path("huge.dat") +
                  " is too large (300 MiB, at most 256 MiB); coastlines and borders are left out");
    EXPECT_TRUE(atlas.Empty());
}

TEST(BundledAtlas, HoldsCoastsBordersAndCountriesWithoutTheCutEdges) {
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    EXPECT_GT(atlas.coast.size(), 1000u);
    EXPECT_GT(atlas.borders.size(), 200u);
    EXPECT_GT(atlas.countries.size(), 200u);
    // The data are cut open along the date line and the south pole; those
    // edges are neither coast nor border.
    for (const auto *lines : {&atlas.coast, &atlas.borders}) {
        for (const AtlasLine &line : *lines) {
            ASSERT_GE(line.size(), 2u);
            for (std::size_t i = 1; i < line.size(); ++i) {
                const AtlasPoint a = line[i - 1], b = line[i];
                EXPECT_FALSE(std::fabs(a.lon) >= 179.9999 && std::fabs(b.lon) >= 179.9999 &&
                             (a.lon > 0) == (b.lon > 0))
                    << "along the date line at " << a.lat;
                EXPECT_FALSE(a.lat <= -89.99 && b.lat <= -89.99) << "along the south pole";
            }
        }
    }
    // Open ocean, far from any coast or border: a piece that went the long
    // way round the globe (across the date line the wrong way) passes here.
    struct Ocean {
        double lat, lon;
    } oceans[] = {{-18, -110}, {-18, -20}, {-40, -120}, {30, -40}};
    for (const auto *lines : {&atlas.coast, &atlas.borders}) {
        for (const AtlasLine &line : *lines) {
            for (const AtlasPoint &p : line) {
                for (const Ocean &o : oceans) {
                    EXPECT_FALSE(std::fabs(p.lat - o.lat) < 2 && std::fabs(p.lon - o.lon) < 2)
                        << "a point at " << p.lat << ", " << p.lon << " in open ocean";
                }
            }
        }
    }
    // Label points inside the largest piece of well-known countries.
    struct Box {
        const char *name;
        double south, north, west, east;
    } boxes[] = {
        {"France", 43, 49.5, -1, 6.5},                                     // not French Guiana or Réunion
        {"Chile", -45, -20, -73, -68}, {"Australia", -32, -19, 125, 145},  // not Tasmania
        {"Norway", 58, 71, 5, 31},                                         // not Svalbard
        {"Indonesia", -8, 6, 95, 141}, {"United States of America", 30, 48, -120, -75},  // not Alaska
    };
    for (const Box &box : boxes) {
        const AtlasCountry *country = FindCountry(atlas, box.name);
        ASSERT_NE(country, nullptr) << box.name;
        EXPECT_GE(country->label.lat, box.south) << box.name;
        EXPECT_LE(country->label.lat, box.north) << box.name;
        EXPECT_GE(country->label.lon, box.west) << box.name;
        EXPECT_LE(country->label.lon, box.east) << box.name;
    }
    // Each label point's reach: far from its outline in a large country,
    // close to it on a small island, whether or not the island's coast is
    // among the coastlines.
    const struct {
        const char *name;
        double least, most;  // degrees
    } reaches[] = {
        {"Russia", 5, 15},
        {"Brazil", 8, 20},
        {"France", 2, 5},
        {"Norfolk Island", 0, 0.2},
        {"Ashmore and Cartier Is.", 0, 0.2},
        {"Malta", 0, 0.2},
    };
    for (const auto &r : reaches) {
        const AtlasCountry *country = FindCountry(atlas, r.name);
        ASSERT_NE(country, nullptr) << r.name;
        EXPECT_GT(country->reachDeg, r.least) << r.name;
        EXPECT_LT(country->reachDeg, r.most) << r.name;
    }
    // The name layers letter a small island small, though no coastline is
    // drawn round it to measure it by.
    const NameSources names = PrepareNameSources(&atlas, nullptr, nullptr);
    const auto sizeClass = [&](const std::string &name) {
        for (const auto &country : names.countries) {
            if (country.name == name) return CountrySizeClass(country.size);
        }
        return -1;
    };
    EXPECT_EQ(sizeClass("Norfolk Island"), 0);
    EXPECT_EQ(sizeClass("Ashmore and Cartier Is."), 0);
    EXPECT_EQ(sizeClass("Brazil"), 3);
    EXPECT_EQ(sizeClass("United States of America"), 3);
}

// The bundled atlas is prepared in blocks of lines (on two threads where
// there are cores for it): every line's trace is the one it gets prepared on
// its own, none lost or swapped between coast and borders.
TEST(BundledAtlas, EveryLineIsPreparedAsOnItsOwn) {
    Atlas atlas;
    ASSERT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, atlas), "");
    ASSERT_EQ(atlas.coastTraces.size(), atlas.coast.size());
    ASSERT_EQ(atlas.borderTraces.size(), atlas.borders.size());
    for (const bool coast : {true, false}) {
        const std::vector<AtlasLine> &lines = coast ? atlas.coast : atlas.borders;
        const std::vector<Atlas::Trace> &traces = coast ? atlas.coastTraces : atlas.borderTraces;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Atlas single;
            single.coast.push_back(lines[i]);
            single.PrepareVectors();
            const Atlas::Trace &alone = single.coastTraces.front();
            ASSERT_EQ(traces[i].points.size(), alone.points.size()) << (coast ? "coast " : "border ") << i;
            ASSERT_EQ(traces[i].importance, alone.importance) << (coast ? "coast " : "border ") << i;
            ASSERT_EQ(traces[i].tree.size(), alone.tree.size()) << (coast ? "coast " : "border ") << i;
        }
    }
}

}  // namespace
}  // namespace quillon
