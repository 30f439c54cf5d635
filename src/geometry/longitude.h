#pragma once

// Longitudes in degrees taken into one turn.

namespace quillon {

// Longitude in degrees brought into [-180, 180) by whole turns; 180 becomes
// -180. Exact for every finite input (fmod is exact).
double WrapLongitude(double lon) noexcept;

}  // namespace quillon
