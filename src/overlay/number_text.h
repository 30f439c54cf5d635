#pragma once

// Numbers as the overlay and the readout write them: "." as the decimal
// point and "," between groups of three digits, whatever the locale.

#include <string>

namespace quillon {

// |value| with decimals decimals (0 … 9), rounded ties to even; digits
// grouped by three with "," when grouped; trailing zeros (and a bare ".")
// dropped when trim. For magnitudes below 1e12.
std::string FixedText(double value, int decimals, bool grouped, bool trim);

// A bearing label: "N", "E", "S" and "W" at 0, 90, 180 and 270, else the
// whole degrees with a degree sign ("30°").
std::string BearingText(int bearing);

// Whether value is negative and not written as 0 at that many decimals.
bool NegativeText(double value, int decimals);

}  // namespace quillon
