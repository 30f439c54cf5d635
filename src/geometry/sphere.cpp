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
    return ArcCos(((std::sin(c1) * std::sin(c2)) * std::cos(lon2 - lon1)) + (std::cos(c1) * std::cos(c2)));
}

namespace {

// FindSourcePoint's steps. With mend set, where the first candidate is taken
// and the second passes its test too, the second is taken instead when the
// true point lies on its side (cos Δλ < 0: atan2's second argument below) and
// the first lies more than the tolerance from it (see ShownSourcePoint).
GeoPoint SourcePointSteps(double a, double b, double delta, double alpha, bool mend) noexcept {
    const double u = -alpha;
    const double theta = a + HalfPi;
    const double sd = std::sin(delta);
    const double cd = std::cos(delta);
    const double st = std::sin(theta);
    const double ct = std::cos(theta);
    const double cu = std::cos(u);
    const double X = ArcCos(((sd * st) * cu) + (ct * cd));
    const double dLat = X - HalfPi;
    const double sX = std::sin(X);
    const double su = std::sin(u);
    const double q = sX != 0 ? (su * sd) / sX : su * sd;
    const double phi = ArcSin(q);

    const double lon1 = phi + b;
    const double lon2 = phi >= 0 ? (b + Pi) - phi : (b - Pi) - phi;
    const auto passes2 = [&] {
        return std::fabs(AngularDistance(a, dLat, b, lon2) - delta) < CandidateTolerance;
    };
    if (std::fabs(AngularDistance(a, dLat, b, lon1) - delta) <= CandidateTolerance) {
        if (mend && sX != 0 && passes2()) {
            // The true point's direction from T's meridian: across · cos and
            // down · sin of its longitude difference, with sin θ divided out,
            // so that it holds on the poles too.
            const double down = st * cd - (ct * sd) * cu;
            // The candidates lie 2·asin(sin X·|cos φ|) apart.
            const double chord = sX * std::sqrt(std::fmax(0.0, 1 - q * q));
            if (down < 0 && 2 * std::asin(std::fmin(chord, 1.0)) > CandidateTolerance) {
                return {dLat, lon2};
            }
        }
        return {dLat, lon1};
    }
    if (passes2()) return {dLat, lon2};
    return {dLat, NoLongitude};
}

}  // namespace

GeoPoint FindSourcePoint(double a, double b, double delta, double alpha) noexcept {
    return SourcePointSteps(a, b, delta, alpha, false);
}

GeoPoint ShownSourcePoint(double a, double b, double delta, double alpha) noexcept {
    return SourcePointSteps(a, b, delta, alpha, true);
}

}  // namespace quillon
