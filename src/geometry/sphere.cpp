#include "geometry/sphere.h"

#include <algorithm>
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

namespace {

// FindSourcePoint's steps. When secondPasses is given and the first candidate
// is taken, it is set to whether the second candidate would pass its own
// test as well (and to false otherwise).
GeoPoint SourcePointSteps(double a, double b, double delta, double alpha,
                          bool *secondPasses) noexcept {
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
    const double lon2 = phi >= 0 ? (b + Pi) - phi : (b - Pi) - phi;
    const auto passes2 = [&] {
        return std::fabs(AngularDistance(a, dLat, b, lon2) - delta) < CandidateTolerance;
    };
    if (std::fabs(AngularDistance(a, dLat, b, lon1) - delta) <= CandidateTolerance) {
        if (secondPasses != nullptr) *secondPasses = passes2();
        return {dLat, lon1};
    }
    if (secondPasses != nullptr) *secondPasses = false;
    if (passes2()) return {dLat, lon2};
    return {dLat, NoLongitude};
}

}  // namespace

GeoPoint FindSourcePoint(double a, double b, double delta, double alpha) noexcept {
    return SourcePointSteps(a, b, delta, alpha, nullptr);
}

double TrueSourceLongitude(double a, double b, double delta, double alpha) noexcept {
    const double u = -alpha;
    const double theta = a + HalfPi;
    const double sd = std::sin(delta);
    const double across = std::sin(u) * sd;
    const double down = std::sin(theta) * std::cos(delta) - std::cos(theta) * sd * std::cos(u);
    return b + std::atan2(across, down);
}

GeoPoint ShownSourcePoint(double a, double b, double delta, double alpha) noexcept {
    bool ambiguous = false;
    const GeoPoint p = SourcePointSteps(a, b, delta, alpha, &ambiguous);
    if (!ambiguous) return p;
    const double lon = TrueSourceLongitude(a, b, delta, alpha);
    // The two points share the latitude: their distance is
    // 2·asin(sin X·|sin(Δλ/2)|), sin X = cos(dLat).
    const double chord = std::cos(p.dLat) * std::fabs(std::sin((p.dLon - lon) / 2));
    if (2 * std::asin(std::min(chord, 1.0)) <= CandidateTolerance) return p;
    return {p.dLat, lon};
}

}  // namespace quillon
