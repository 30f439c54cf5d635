#pragma once

// The sphere that distances are measured on, and the units they are shown
// in. The overlay, the readout and the great-circle paths all measure alike
// through these.

#include <string>

namespace quillon {

// The mean Earth radius, km: all distances are on this sphere.
inline constexpr double EarthRadiusKm = 6371.0088;

enum class Units { Km, Mi, Nmi };

// Kilometres in one unit: 1, 1.609344, 1.852.
double KmPerUnit(Units units) noexcept;
// "km", "mi", "nmi".
const char *UnitName(Units units) noexcept;
// Reads "km", "mi" or "nmi" (exact, lower case); false for anything else.
bool ParseUnits(const std::string &text, Units &units) noexcept;

}  // namespace quillon
