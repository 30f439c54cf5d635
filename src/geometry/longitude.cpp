#include "geometry/longitude.h"

#include <cmath>

namespace quillon {

double WrapLongitude(double lon) noexcept {
    if (lon >= -180 && lon < 180) return lon;
    // fmod is exact, and so are the corrections: r and 360 lie within a
    // factor of two of each other.
    double r = std::fmod(lon, 360);
    if (r >= 180) r -= 360;
    if (r < -180) r += 360;
    return r;
}

}  // namespace quillon
