// libFuzzer target for the world atlas reader: every input is an atlas file.
// What the reader promises is checked: a refused file gives one line and an
// empty atlas; a file read holds exactly what it says (written again it gives
// the same bytes, or for a file of the first version the same in the
// current one), and every line has its trace, a tree with a node for each
// inner point whose importance never grows away from the root (the tracing
// work stays bounded whatever the lines' shapes: the run's time limit
// catches a line that makes it grow with the square of its points).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "overlay/atlas.h"

namespace {

using namespace quillon;

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckTrace(const AtlasLine &line, const Atlas::Trace &trace) {
    const std::size_t n = line.size();
    Check(trace.points.size() == n && trace.importance.size() == n && trace.tree.size() + 2 == n);
    struct Run {
        std::uint32_t node;
        std::size_t first, last;
        float limit;
    };
    std::vector<Run> runs;
    if (n > 2) runs.push_back({0, 0, n - 1, HUGE_VALF});
    std::size_t visited = 0;
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        Check(run.node < trace.tree.size());
        ++visited;
        const Atlas::Node &node = trace.tree[run.node];
        Check(node.point > run.first && node.point < run.last);
        Check(!(node.importance > run.limit));
        Check(trace.importance[node.point] == node.importance);
        const GlobeVector &p = trace.points[node.point];
        const double coordinates[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) Check(node.low[i] <= coordinates[i] && coordinates[i] <= node.high[i]);
        const Atlas::Halves halves = Atlas::HalvesOf(run.node, node, run.first, run.last);
        if (halves.first != Atlas::NoNode)
            runs.push_back({halves.first, run.first, node.point, node.importance});
        if (halves.second != Atlas::NoNode)
            runs.push_back({halves.second, node.point, run.last, node.importance});
    }
    Check(visited == trace.tree.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    Atlas atlas;
    const std::string problem = DecodeAtlas(bytes, "atlas", atlas);
    if (!problem.empty()) {
        Check(atlas.Empty() && atlas.coastTraces.empty() && atlas.borderTraces.empty());
        Check(problem.find('\n') == std::string::npos);
        return 0;
    }
    // A file of the current version is written again byte for byte; one of
    // the first (its countries without reach) comes back in the current
    // version, holding the same.
    const std::string written = EncodeAtlas(atlas);
    if (bytes.compare(0, 8, "QATLAS1\n") == 0) {
        Atlas again;
        Check(DecodeAtlas(written, "atlas", again).empty() && EncodeAtlas(again) == written);
        Check(again.countries.size() == atlas.countries.size());
        for (const AtlasCountry &c : again.countries) Check(c.reachDeg == 0);
    } else {
        Check(written == bytes);
    }
    Check(atlas.coastTraces.size() == atlas.coast.size());
    Check(atlas.borderTraces.size() == atlas.borders.size());
    for (std::size_t i = 0; i < atlas.coast.size(); ++i) CheckTrace(atlas.coast[i], atlas.coastTraces[i]);
    for (std::size_t i = 0; i < atlas.borders.size(); ++i)
        CheckTrace(atlas.borders[i], atlas.borderTraces[i]);
    return 0;
}
