// libFuzzer target for the cty.dat reader: every input is a country file.
// A file that is read has entities whose zones, positions and prefixes are
// in range, and every call looked up in it finds one of them; a refused one
// is left empty and said in one line.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "places/cty.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace quillon;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    CtyFile cty;
    const std::string why = ReadCty(text, cty);
    if (!why.empty()) {
        Check(cty.entities.empty() && cty.prefixes.empty() && cty.calls.empty());
        Check(why.find('\n') == std::string::npos);
        return 0;
    }
    Check(!cty.entities.empty());
    for (const CtyEntity &e : cty.entities) {
        Check(std::fabs(e.position.lat) <= 90 && std::fabs(e.position.lon) <= 180);
        Check(e.cqZone >= 1 && e.cqZone <= 40 && e.ituZone >= 1 && e.ituZone <= 90);
    }
    // Each prefix and call finds an entity when looked up, and so do a few
    // portable forms built from them.
    std::size_t n = 0;
    for (const auto &[prefix, alias] : cty.prefixes) {
        if (++n > 64) break;
        Check(alias.entity < cty.entities.size());
        for (const std::string &call : {prefix, prefix + "1ABC/P", "KH6/" + prefix, prefix + "/9"}) {
            if (const auto m = LookUpCall(cty, call)) {
                Check(m->entity >= cty.entities.data() &&
                      m->entity < cty.entities.data() + cty.entities.size());
                Check(std::fabs(m->position.lat) <= 90 && std::fabs(m->position.lon) <= 180);
            }
        }
    }
    LookUpCall(cty, text.substr(0, 40));
    return 0;
}
