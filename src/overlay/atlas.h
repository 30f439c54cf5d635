#pragma once

// The world atlas: coastlines, country borders and one named place per
// country, read from the compact file world-atlas.dat in the data folder
// (made at build time by quillon-atlasgen from Natural Earth vector data).
//
// File format (all integers little-endian, no padding):
//
//   offset  size  field
//   0       8     magic "QATLAS2\n" (or "QATLAS1\n": the same without the
//                 countries' reach)
//   8       4     uint32 number of coast lines C
//   12      4     uint32 number of border lines B
//   16      4     uint32 number of countries N
//   20      …     C coast lines, then B border lines, each:
//                   uint32 number of points P (2 … AtlasMaxPoints)
//                   P × (int32 longitude, int32 latitude) in millionths of a
//                   degree, geographic (north positive), longitude
//                   -180e6 … 180e6, latitude -90e6 … 90e6
//         …     N countries, each:
//                   uint16 length L of the name (1 … 255), L bytes of UTF-8
//                   name, int32 longitude, int32 latitude of its label point
//                   (millionths of a degree, as above), int32 its reach
//                   (millionths of a degree, 0 … 180e6; not in QATLAS1)
//
// Nothing follows the last country: a file longer or shorter than its counts
// say is damaged. Lines are open polylines; consecutive points are joined by
// the shortest great-circle arc. A coastline is closed when its last point
// equals its first. Borders are the arcs that two countries share.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/globe_vector.h"

namespace quillon {

// The atlas file's name in the data folder.
inline constexpr const char *AtlasFileName = "world-atlas.dat";

// Limits the reader enforces before allocating anything.
inline constexpr std::uint32_t AtlasMaxLines = 1000000;
inline constexpr std::uint32_t AtlasMaxPoints = 10000000;
inline constexpr std::uint32_t AtlasMaxCountries = 10000;

// A point of the atlas: geographic degrees, north and east positive.
struct AtlasPoint {
    double lat;
    double lon;
};

using AtlasLine = std::vector<AtlasPoint>;

// A point of the atlas as a unit vector from the globe's centre
// (UnitVector).
GlobeVector GlobeVectorOf(const AtlasPoint &p) noexcept;

// A country of the atlas: its name (UTF-8), a point well inside its
// largest piece of land, where a label or a search lands, and that point's
// reach: the great-circle angle to the nearest point of that piece's own
// outline, degrees (0: not known). The outline of a small island may be
// missing from the coastlines; its reach still says how small it is.
struct AtlasCountry {
    std::string name;
    AtlasPoint label;
    double reachDeg = 0;
};

struct Atlas {
    std::vector<AtlasLine> coast;
    std::vector<AtlasLine> borders;
    std::vector<AtlasCountry> countries;

    // The points of coast and borders as globe vectors, and how much each
    // point matters: the angle (radians) by which the line would move if the
    // point were left out together with every point that matters less (the
    // Douglas–Peucker order; the ends of a line matter infinitely). Worked out
    // once when the atlas is read (PrepareVectors), so that drawing needs no
    // sines and can pass over what a small map cannot show. An atlas whose
    // traces do not match its lines is drawn all the same.
    //
    // The runs of that order form a tree, so that drawing can pass over a
    // whole run of points that matter too little at once. A node stands for
    // a run with inner points: point is the inner point that split it, and
    // no other inner point matters more (importance is its importance, kept
    // beside it for the walk), and low … high bounds the globe vectors of all
    // its inner points, coordinate by coordinate (rounded outwards to single
    // precision). The first node stands for the whole line (a line of two
    // points has none); the nodes lie in the order node, its first half's
    // nodes, its second half's, so that the halves need not be stored: with
    // the run first … last at node k, the first half (first … point) is node
    // k + 1 and the second (point … last) node k + point - first, each where
    // it has an inner point (HalvesOf).
    static constexpr std::uint32_t NoNode = 0xFFFFFFFF;
    struct Node {
        float low[3], high[3];
        std::uint32_t point;
        float importance;
    };
    struct Halves {
        std::uint32_t first, second;  // NoNode where the half has no inner point
    };
    static constexpr Halves HalvesOf(std::uint32_t node, const Node &n, std::size_t first,
                                     std::size_t last) noexcept {
        return {n.point - first >= 2 ? node + 1 : NoNode,
                last - n.point >= 2 ? std::uint32_t(node + n.point - first) : NoNode};
    }
    struct Trace {
        std::vector<GlobeVector> points;
        std::vector<float> importance;
        std::vector<Node> tree;
    };
    std::vector<Trace> coastTraces;
    std::vector<Trace> borderTraces;
    void PrepareVectors();

    bool Empty() const noexcept { return coast.empty() && borders.empty() && countries.empty(); }
};

// The trace of one line, as PrepareVectors makes it for each. steps, when
// given, is raised by the number of times a point's distance from a run's
// chord is measured: at most n · (3 ⌈log2 n⌉ + 18) for a line of n points,
// whatever its shape (a run more than 2 ⌈log2 n⌉ + 16 splits deep is split at
// its middle point rather than its farthest).
Atlas::Trace TraceLine(const AtlasLine &line, std::uint64_t *steps = nullptr);

// Reads the atlas file at path into atlas. Returns "" when it is read, or a
// one-line message naming the file and the fault (missing, unreadable,
// damaged); then atlas is left empty, and the map is drawn without coasts and
// borders. Never throws for a bad file.
std::string LoadAtlas(const std::string &path, Atlas &atlas);

// The atlas in the file format above, as bytes (what quillon-atlasgen
// writes). Coordinates are rounded to millionths of a degree, ties to even.
std::string EncodeAtlas(const Atlas &atlas);

// Reads the bytes of an atlas file; "" or a message as LoadAtlas ("what"
// names the source in the message).
std::string DecodeAtlas(const std::string &bytes, const std::string &what, Atlas &atlas);

// The country whose name equals name, ignoring ASCII case; nullptr when there
// is none.
const AtlasCountry *FindCountry(const Atlas &atlas, const std::string &name);

}  // namespace quillon
