#pragma once

#include <string>

// The text of the two coordinate boxes, both ways. Plain C++, independent of
// the user's locale: the decimal separator is always ".".

namespace quillon {

// A coordinate in degrees as the boxes show it: rounded to one decimal place
// (an exact half goes to the even tenth: 45.25 -> "45.2", 45.75 -> "45.8"),
// plain notation with "." and a leading "-" for negative values, no exponent,
// no trailing zeros ("88", "-180", "89.3", "0.7"). A value that rounds to
// zero is written "0", without a sign.
std::string FormatCoordinate(double degrees);

// Reads a typed coordinate. Blanks are skipped anywhere; digits and one "."
// are kept; a "-" is accepted only before every digit and point. Any other
// character, a second point or a late minus gives false and leaves dCoord
// unchanged. A text with no digit at all ("", "-", ".", "-.") reads as 0.
bool GetCoordinate(const std::string &inpString, double &dCoord);

}  // namespace quillon
