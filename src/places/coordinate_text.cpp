#include "places/coordinate_text.h"

#include <charconv>
#include <cstdint>

namespace quillon {

std::string FormatCoordinate(double degrees) {
    // to_chars rounds the exact binary value correctly, an exact tie to even,
    // and never looks at the locale.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, degrees, std::chars_format::fixed, 1);
    if (ec != std::errc{}) return "0";  // beyond any coordinate; not reachable
    std::string text(buf, end);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) {
        text.resize(text.size() - 2);
    }
    if (text == "-0") text.erase(0, 1);
    return text;
}

bool GetCoordinate(const std::string &inpString, double &dCoord) {
    std::string kept;
    std::int16_t points = 0;
    bool digits = false;
    for (const char c : inpString) {
        if (c >= '0' && c <= '9') {
            kept += c;
            digits = true;
        } else if (c == '.') {
            kept += c;
            ++points;
        } else if (c == '-' && kept.empty()) {
            kept += c;
        } else if (c == ' ') {
            continue;
        } else {
            return false;
        }
    }
    if (points > 1) return false;
    if (!digits) {
        dCoord = 0;
        return true;
    }
    double value = 0;
    const char *first = kept.data();
    const char *last = kept.data() + kept.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The kept text is "-"? digits "."? digits with at least one digit, which
    // from_chars reads whole. Out of range means a huge number of digits:
    // it fails the range test anyway, so reject it.
    if (ec != std::errc{} || ptr != last) return false;
    dCoord = value;
    return true;
}

}  // namespace quillon
