#include "geometry/sphere.h"

#include <cmath>

namespace quillon {

double DegToRad(double v) noexcept { return (v * Pi) / 180; }

double ArcCos(double x) noexcept {
    if (x == 1) return 0;
    if (x == -1) return Pi;
    const double r = 1 - x * x;
    // For |x| > 1 the square root has no value: take the nearer end.
    // (1 - x*x rounds to 0 only for |x| == 1, handled above.)
    if (r <= 0) return x > 0 ? 0 : Pi;
    return HalfPi - std::atan(x / std::sqrt(r));
}

double ArcSin(double x) noexcept {
    const double r = 1 - x * x;
    // |x| == 1 divides by zero, |x| > 1 has no square root. 1 - x*x rounds
    // to 0 only for |x| == 1, so r > 0 is exactly "can be evaluated".
    if (!(r > 0)) {
        if (std::isnan(x)) return x;
        return x > 0 ? HalfPi : (x < 0 ? -HalfPi : 0.0);
    }
    return std::atan(x / std::sqrt(r));
}

double AngularDistance(double lat1, double lat2, double lon1, double lon2) noexcept {
    const double c1 = HalfPi - lat1;
    const double c2 = HalfPi - lat2;
    return ArcCos(((std::sin(c1) * std::sin(c2)) * std::cos(lon2 - lon1)) +
                  (std::cos(c1) * std::cos(c2)));
}

GeoPoint FindSourcePoint(double a, double b, double delta, double alpha) noexcept {
    const double u = -alpha;
    const double theta = a + HalfPi;
    const double sd = std::sin(delta);
    const double X = ArcCos(((sd * std::sin(theta)) * std::cos(u)) +
                            (std::cos(theta) * std::cos(delta)));
    const double dLat = X - HalfPi;
    const double sX = std::sin(X);
    const double su = std::sin(u);
    const double phi = sX != 0 ? ArcSin((su * sd) / sX) : ArcSin(su * sd);

    const double lon1 = phi + b;
    if (std::fabs(AngularDistance(a, dLat, b, lon1) - delta) <= CandidateTolerance) {
        return {dLat, lon1};
    }
    const double lon2 = phi >= 0 ? (b + Pi) - phi : (b - Pi) - phi;
    if (std::fabs(AngularDistance(a, dLat, b, lon2) - delta) < CandidateTolerance) {
        return {dLat, lon2};
    }
    return {dLat, NoLongitude};
}

}  // namespace quillon
