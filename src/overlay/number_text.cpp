/*
 * Magnitudes are written without their sign; NegativeText reruns the same formatting to tell
 * whether a minus belongs in front.
 */
#include "overlay/number_text.h"

#include <cmath>
#include <cstdint>

#include "geometry/rounding.h"

namespace quillon {

std::string FixedText(double value, int decimals, bool grouped, bool trim) {
    std::int64_t one = 1;
    for (int i = 0; i < decimals; ++i) one *= 10;
    // Rounding once, before the split, carries into the whole part: 9.996 at 2 decimals is 1000
    // units, so "10.00".
    const auto units = static_cast<std::int64_t>(RoundHalfEven(std::fabs(value) * double(one)));
    std::string digits = std::to_string(units / one);
    if (grouped) {
        // Going right to left keeps the remaining positions valid.
        for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(std::size_t(i), ",");
    }
    if (decimals > 0) {
        std::string fraction = std::to_string(units % one);
        // Restores zeros the remainder lost: 305 units leave 5, padded to "05".
        fraction.insert(0, std::size_t(decimals) - fraction.size(), '0');
        if (trim) {
            while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        }
        if (!fraction.empty()) digits += "." + fraction;
    }
    return digits;
}

bool NegativeText(double value, int decimals) {
    // Trimming leaves a bare "0" for -0.04 at 1 decimal.
    return value < 0 && FixedText(value, decimals, false, true) != "0";
}

std::string BearingText(int bearing) {
    switch (bearing) {
    case 0: return "N";
    case 90: return "E";
    case 180: return "S";
    case 270: return "W";
    // Nothing is wrapped: 360 gives "360°", not "N".
    default: return std::to_string(bearing) + "\u00B0";
    }
}

}  // namespace quillon
