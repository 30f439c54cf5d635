#include "render/night.h"

#include <cmath>
#include <vector>

#include "geometry/rotated_view.h"
#include "geometry/sphere.h"

namespace quillon {
namespace {

struct Weights {
    std::uint32_t day, light;
};

constexpr Weights BandWeights[] = {
    {256, 0},    // Day
    {180, 64},   // Civil
    {128, 128},  // Nautical
    {90, 192},   // Astronomical
    {64, 256},   // Night
};

}  // namespace

Twilight TwilightOf(double sinElevation) noexcept {
    // The sines of 0°, -6°, -12° and -18°: the sine rises with the angle, so
    // the bands are told apart without an arc sine.
    static const double sin6 = std::sin(-6 * Degree);
    static const double sin12 = std::sin(-12 * Degree);
    static const double sin18 = std::sin(-18 * Degree);
    if (sinElevation >= 0) return Twilight::Day;
    if (sinElevation >= sin6) return Twilight::Civil;
    if (sinElevation >= sin12) return Twilight::Nautical;
    if (sinElevation >= sin18) return Twilight::Astronomical;
    return Twilight::Night;
}

ColorRef ShadeCell(ColorRef day, ColorRef light, Twilight band) noexcept {
    if (band == Twilight::Day) return day;
    const Weights w = BandWeights[static_cast<int>(band)];
    ColorRef out = day & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t d = (day >> shift) & 0xFF;
        const std::uint32_t l = (light >> shift) & 0xFF;
        std::uint32_t v = (d * w.day + l * w.light + 128) >> 8;
        if (v > 255) v = 255;
        out |= v << shift;
    }
    return out;
}

WorldGrid ShadeGrid(const WorldGrid &day, const WorldGrid &lights, SubsolarPoint sun) {
    WorldGrid out = day;
    const std::int32_t w = day.lMapWidth;
    const std::int32_t h = day.lMapHeight;
    if (w <= 0 || h <= 0) return out;
    const bool haveLights = lights.lMapWidth > 0 && lights.lMapHeight > 0;

    // sin e = sin φ·sin δ + cos φ·cos δ·cos(λ - λs), split into what depends
    // on the row (φ) and on the column (λ) alone.
    const double sinDecl = std::sin(sun.latDeg * Degree);
    const double cosDecl = std::cos(sun.latDeg * Degree);
    std::vector<double> cosLon(static_cast<std::size_t>(w) + 4);
    std::vector<std::int32_t> lightColumn(static_cast<std::size_t>(w) + 4, 0);
    for (std::int32_t i = -2; i < w + 2; ++i) {
        const double lonDeg = (double(i) * 360) / w - 180;
        cosLon[i + 2] = std::cos((lonDeg - sun.lonDeg) * Degree);
        if (haveLights) {
            std::int32_t lx = 0, ly = 0;
            GridCell(GeoPoint{0, DegToRad(lonDeg)}, lights.lMapWidth, lights.lMapHeight, lx, ly);
            lightColumn[i + 2] = lx;
        }
    }
    for (std::int32_t j = -2; j < h + 2; ++j) {
        const double screenLatDeg = (double(j) * 180) / h - 90;
        const double latDeg = -screenLatDeg;  // geographic
        const double a = std::sin(latDeg * Degree) * sinDecl;
        const double b = std::cos(latDeg * Degree) * cosDecl;
        std::int32_t lightRow = 0;
        if (haveLights) {
            // Rows beyond the poles (the margins) take the pole rows.
            const double clamped = std::fmax(-90.0, std::fmin(90.0, screenLatDeg));
            std::int32_t lx = 0;
            GridCell(GeoPoint{DegToRad(clamped), 0}, lights.lMapWidth, lights.lMapHeight, lx, lightRow);
        }
        for (std::int32_t i = -2; i < w + 2; ++i) {
            const Twilight band = TwilightOf(a + b * cosLon[i + 2]);
            if (band == Twilight::Day) continue;
            const ColorRef light = haveLights ? lights.lMap(lightColumn[i + 2], lightRow) : ColorRef{0};
            ColorRef &cell = out.cells[out.Index(i, j)];
            cell = ShadeCell(cell, light, band);
        }
    }
    return out;
}

}  // namespace quillon
