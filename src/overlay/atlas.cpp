#include "overlay/atlas.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

#include "fileio/file_io.h"
#include "mapdata/world_grid.h"

namespace quillon {

namespace {

constexpr char Magic[8] = {'Q', 'A', 'T', 'L', 'A', 'S', '2', '\n'};
// The first version's countries carry no reach.
constexpr char MagicWithoutReach[8] = {'Q', 'A', 'T', 'L', 'A', 'S', '1', '\n'};
constexpr std::int64_t Micro = 1000000;

// Reads the little-endian fields of an atlas file, refusing to run past its
// end.
class Reader {
public:
    explicit Reader(const std::string &bytes) : m_bytes(bytes) {}

    std::size_t Left() const noexcept { return m_bytes.size() - m_pos; }
    bool AtEnd() const noexcept { return m_pos == m_bytes.size(); }

    bool Bytes(void *out, std::size_t n) {
        if (Left() < n) return false;
        std::memcpy(out, m_bytes.data() + m_pos, n);
        m_pos += n;
        return true;
    }
    bool U16(std::uint32_t &v) {
        unsigned char b[2];
        if (!Bytes(b, 2)) return false;
        v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8;
        return true;
    }
    bool U32(std::uint32_t &v) {
        unsigned char b[4];
        if (!Bytes(b, 4)) return false;
        v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
        return true;
    }
    bool I32(std::int32_t &v) {
        std::uint32_t u;
        if (!U32(u)) return false;
        v = std::int32_t(u);
        return true;
    }

private:
    const std::string &m_bytes;
    std::size_t m_pos = 0;
};

void PutU16(std::string &out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8 & 0xFF));
}

void PutU32(std::string &out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char(v >> shift & 0xFF));
}

void PutDegrees(std::string &out, double degrees) {
    PutU32(out, std::uint32_t(std::int32_t(std::nearbyint(degrees * Micro))));
}

bool ReadPoint(Reader &in, AtlasPoint &p) {
    std::int32_t lon, lat;
    if (!in.I32(lon) || !in.I32(lat)) return false;
    if (lon < -180 * Micro || lon > 180 * Micro || lat < -90 * Micro || lat > 90 * Micro) {
        return false;
    }
    p = {double(lat) / Micro, double(lon) / Micro};
    return true;
}

// One line; false when the file is damaged there. total counts the points
// read so far, against AtlasMaxPoints.
bool ReadLine(Reader &in, std::uint64_t &total, AtlasLine &line) {
    std::uint32_t count;
    if (!in.U32(count)) return false;
    total += count;
    // Each point takes 8 bytes: a count the rest of the file cannot hold is
    // refused before anything is allocated.
    if (count < 2 || total > AtlasMaxPoints || std::uint64_t(count) * 8 > in.Left()) return false;
    line.resize(count);
    for (AtlasPoint &p : line) {
        if (!ReadPoint(in, p)) return false;
    }
    return true;
}

}  // namespace

GlobeVector GlobeVectorOf(const AtlasPoint &p) noexcept { return UnitVector(p.lat, p.lon); }

namespace {

// How far points lie off the great-circle piece a–b: the sine of a point's
// angle from the circle, or the chord to the nearer end when it lies beyond
// one. What depends on a and b alone is worked out once for all points.
class OffPiece {
public:
    OffPiece(const GlobeVector &a, const GlobeVector &b) : m_a(a), m_b(b) {
        // The pole of the piece's great circle.
        m_n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const double length = std::sqrt(m_n.x * m_n.x + m_n.y * m_n.y + m_n.z * m_n.z);
        m_degenerate = length < 1e-15;
        if (m_degenerate) return;
        const GlobeVector n{m_n.x / length, m_n.y / length, m_n.z / length};
        m_n = n;
        m_na = {n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x};
        m_nb = {n.y * b.z - n.z * b.y, n.z * b.x - n.x * b.z, n.x * b.y - n.y * b.x};
    }

    double operator()(const GlobeVector &p) const {
        const auto chord = [](const GlobeVector &u, const GlobeVector &v) {
            const double dx = u.x - v.x, dy = u.y - v.y, dz = u.z - v.z;
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        if (m_degenerate) return std::min(chord(p, m_a), chord(p, m_b));
        // Within the piece when p lies between a and b along the circle.
        const bool between = (p.x * m_na.x + p.y * m_na.y + p.z * m_na.z) >= 0 &&
                             (p.x * m_nb.x + p.y * m_nb.y + p.z * m_nb.z) <= 0;
        // The sine of the angle off the circle: as good as the angle for the
        // small angles that matter, and cheaper.
        if (between) return std::fabs(p.x * m_n.x + p.y * m_n.y + p.z * m_n.z);
        return std::min(chord(p, m_a), chord(p, m_b));
    }

private:
    GlobeVector m_a, m_b, m_n{}, m_na{}, m_nb{};
    bool m_degenerate = false;
};

}  // namespace

Atlas::Trace TraceLine(const AtlasLine &line, std::uint64_t *steps) {
    Atlas::Trace trace;
    trace.points.reserve(line.size());
    for (const AtlasPoint &p : line) trace.points.push_back(GlobeVectorOf(p));
    const std::size_t n = line.size();
    trace.importance.assign(n, 0);
    if (n == 0) return trace;
    trace.importance.front() = trace.importance.back() = HUGE_VALF;
    // Douglas–Peucker: each run's farthest point matters as much as its
    // distance from the run's chord, but no more than the point that split
    // the run off (so that leaving out all points below a threshold leaves
    // the lines Douglas–Peucker keeps for it).
    //
    // The runs of one depth do not overlap, so each depth of the tree costs
    // at most n steps; but a line can make every split fall next to a run's
    // end (a zig-zag whose teeth shrink towards its last point), n depths in
    // all. A run deeper than Deepest is therefore split at its middle point
    // instead, which still matters as much as the run's farthest point (up
    // to the limit), so that leaving out the points below a threshold keeps
    // the line within it; below such a run every depth halves the runs. Real
    // coastlines stay far above that depth (the bundled atlas's trees are at
    // most 2 log2 n + 2 deep) and keep their Douglas–Peucker splits.
    struct Run {
        std::size_t first, last;
        float limit;
        std::size_t depth;
    };
    const std::size_t Deepest = 2 * std::size_t(std::bit_width(n - 1)) + 16;
    trace.tree.reserve(n);
    std::vector<Atlas::Halves> halves;  // each node's, for the bounds below
    halves.reserve(n);
    std::vector<Run> runs{{0, n - 1, HUGE_VALF, 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        if (run.last <= run.first + 1) continue;
        double farthest = -1;
        std::size_t index = run.first + 1;
        const OffPiece off(trace.points[run.first], trace.points[run.last]);
        for (std::size_t i = run.first + 1; i < run.last; ++i) {
            const double d = off(trace.points[i]);
            if (d > farthest) {
                farthest = d;
                index = i;
            }
        }
        if (steps) *steps += run.last - run.first - 1;
        if (run.depth >= Deepest) index = run.first + (run.last - run.first) / 2;
        const float importance = std::min(run.limit, float(farthest));
        trace.importance[index] = importance;
        const auto node = std::uint32_t(trace.tree.size());
        trace.tree.push_back({{0, 0, 0}, {0, 0, 0}, std::uint32_t(index), importance});
        halves.push_back(Atlas::HalvesOf(node, trace.tree.back(), run.first, run.last));
        // The first half next, so that the nodes lie in the order in which
        // drawing visits them (a node, its first half, its second half).
        runs.push_back({index, run.last, importance, run.depth + 1});
        runs.push_back({run.first, index, importance, run.depth + 1});
    }
    // Each run's bounds from its point's and its halves', halves first.
    // Single precision rounds a coordinate (at most 1) by less than 6e-8:
    // the margin keeps the point inside.
    for (std::size_t k = trace.tree.size(); k-- > 0;) {
        Atlas::Node *node = &trace.tree[k];
        const GlobeVector &p = trace.points[node->point];
        const double coordinates[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            node->low[i] = float(coordinates[i] - 1e-7);
            node->high[i] = float(coordinates[i] + 1e-7);
        }
        for (const std::uint32_t half : {halves[k].first, halves[k].second}) {
            if (half == Atlas::NoNode) continue;
            const Atlas::Node &inner = trace.tree[half];
            for (int i = 0; i < 3; ++i) {
                node->low[i] = std::min(node->low[i], inner.low[i]);
                node->high[i] = std::max(node->high[i], inner.high[i]);
            }
        }
    }
    return trace;
}

void Atlas::PrepareVectors() {
    const std::size_t count = coast.size() + borders.size();
    coastTraces.assign(coast.size(), Trace{});
    borderTraces.assign(borders.size(), Trace{});
    // Lines are independent: with more than one core a helper thread works
    // beside the calling one, each taking the next of Blocks runs of lines
    // (of about as many points each) when it is done with one, so that
    // neither waits long for the other. Coast lines, then border lines, by
    // one index.
    constexpr std::size_t Blocks = 16;
    const bool helped = std::thread::hardware_concurrency() > 1;
    std::vector<std::size_t> starts;
    if (helped) {
        std::size_t total = 0, seen = 0;
        for (const auto *lines : {&coast, &borders}) {
            for (const AtlasLine &line : *lines) total += line.size();
        }
        for (std::size_t i = 0; i < count; ++i) {
            while (starts.size() < Blocks && seen >= total * starts.size() / Blocks) starts.push_back(i);
            seen += i < coast.size() ? coast[i].size() : borders[i - coast.size()].size();
        }
    }
    if (starts.empty()) starts.push_back(0);
    starts.push_back(count);
    std::atomic<std::size_t> next{0};
    const auto prepare = [&] {
        for (std::size_t b = next++; b + 1 < starts.size(); b = next++) {
            for (std::size_t i = starts[b]; i < starts[b + 1]; ++i) {
                if (i < coast.size()) {
                    coastTraces[i] = TraceLine(coast[i]);
                } else {
                    borderTraces[i - coast.size()] = TraceLine(borders[i - coast.size()]);
                }
            }
        }
    };
    std::jthread helper;
    if (helped && starts.size() > 2) helper = std::jthread(prepare);
    prepare();
}

std::string EncodeAtlas(const Atlas &atlas) {
    std::string out(Magic, sizeof Magic);
    PutU32(out, std::uint32_t(atlas.coast.size()));
    PutU32(out, std::uint32_t(atlas.borders.size()));
    PutU32(out, std::uint32_t(atlas.countries.size()));
    for (const auto *lines : {&atlas.coast, &atlas.borders}) {
        for (const AtlasLine &line : *lines) {
            PutU32(out, std::uint32_t(line.size()));
            for (const AtlasPoint &p : line) {
                PutDegrees(out, p.lon);
                PutDegrees(out, p.lat);
            }
        }
    }
    for (const AtlasCountry &c : atlas.countries) {
        PutU16(out, std::uint32_t(c.name.size()));
        out += c.name;
        PutDegrees(out, c.label.lon);
        PutDegrees(out, c.label.lat);
        PutDegrees(out, c.reachDeg);
    }
    return out;
}

std::string DecodeAtlas(const std::string &bytes, const std::string &what, Atlas &atlas) {
    atlas = Atlas{};
    const auto damaged = [&](const char *where) {
        atlas = Atlas{};
        return what + " is damaged (" + where + "); coastlines and borders are left out";
    };
    Reader in(bytes);
    char magic[sizeof Magic];
    if (!in.Bytes(magic, sizeof magic)) {
        return what + " is not a world atlas file; coastlines and borders are left out";
    }
    const bool reach = std::memcmp(magic, Magic, sizeof Magic) == 0;
    if (!reach && std::memcmp(magic, MagicWithoutReach, sizeof Magic) != 0) {
        return what + " is not a world atlas file; coastlines and borders are left out";
    }
    std::uint32_t coastCount, borderCount, countryCount;
    if (!in.U32(coastCount) || !in.U32(borderCount) || !in.U32(countryCount)) {
        return damaged("header");
    }
    // Every line takes at least 20 bytes and every country 11 (15 with its
    // reach).
    const std::uint64_t countryBytes = reach ? 15 : 11;
    if (coastCount > AtlasMaxLines || borderCount > AtlasMaxLines || countryCount > AtlasMaxCountries ||
        (std::uint64_t(coastCount) + borderCount) * 20 + std::uint64_t(countryCount) * countryBytes >
            in.Left()) {
        return damaged("counts");
    }
    std::uint64_t total = 0;
    atlas.coast.resize(coastCount);
    for (AtlasLine &line : atlas.coast) {
        if (!ReadLine(in, total, line)) return damaged("coastlines");
    }
    atlas.borders.resize(borderCount);
    for (AtlasLine &line : atlas.borders) {
        if (!ReadLine(in, total, line)) return damaged("borders");
    }
    atlas.countries.resize(countryCount);
    for (AtlasCountry &c : atlas.countries) {
        std::uint32_t length;
        if (!in.U16(length) || length == 0 || length > 255 || in.Left() < length) {
            return damaged("countries");
        }
        c.name.resize(length);
        in.Bytes(c.name.data(), length);
        if (!ReadPoint(in, c.label)) return damaged("countries");
        if (reach) {
            std::int32_t micro;
            if (!in.I32(micro) || micro < 0 || micro > 180 * Micro) return damaged("countries");
            c.reachDeg = double(micro) / Micro;
        }
    }
    if (!in.AtEnd()) return damaged("data after the end");
    atlas.PrepareVectors();
    return "";
}

std::string LoadAtlas(const std::string &path, Atlas &atlas) {
    atlas = Atlas{};
    const std::string what = "the world atlas " + path;
    const std::string leftOut = "; coastlines and borders are left out";
    RegularFile file(path);
    switch (file.status()) {
    case RegularFile::Status::Opened: break;
    case RegularFile::Status::Missing: return what + " does not exist" + leftOut;
    case RegularFile::Status::NotRegular:
        return what + " is " + FileKindName(file.info().st_mode) + ", not a file" + leftOut;
    case RegularFile::Status::Failed:
        return what + " cannot be read (" + std::strerror(file.error()) + ")" + leftOut;
    }
    // Far more than the atlas needs; keeps a wrong file from filling memory.
    constexpr off_t MaxBytes = 256 << 20;
    // The whole file is read into memory: a refusal names what that would take.
    const std::string limit = ", at most " + ByteSize(MaxBytes) + ")";
    if (file.info().st_size > MaxBytes) {
        return what + " is too large (" + ByteSize(std::uint64_t(file.info().st_size)) + limit + leftOut;
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return what + " cannot be read (" + std::strerror(errno) + ")" + leftOut;
        }
        if (got == 0) break;
        bytes.append(buffer, std::size_t(got));
        if (off_t(bytes.size()) > MaxBytes) {
            return what + " is too large (more than " + ByteSize(MaxBytes) + " as it was read" + limit +
                   leftOut;
        }
    }
    return DecodeAtlas(bytes, what, atlas);
}

const AtlasCountry *FindCountry(const Atlas &atlas, const std::string &name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const AtlasCountry &c : atlas.countries) {
        if (c.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(c.name[i]) == lower(name[i]);
        if (same) return &c;
    }
    return nullptr;
}

}  // namespace quillon
