// quillon-artgen OUTDIR
//
// Draws the artwork of Quillon's windows (backgrounds, sprite sheets, the
// progress face, the splash picture and the icon) into OUTDIR as PNG files.
// Everything comes from a fixed seed and a self-contained noise generator,
// and the lettering from the DejaVu fonts loaded by file, so the same build
// on the same Qt draws the same pixels every time.
//
// Sizes and positions below are those the windows place their controls on;
// src/assets/README.md says how the output is used.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/save_file.h"
#include "geometry/angles.h"
#include "layout/window_layout.h"
#include "quillon_version.h"

namespace {

namespace layout = quillon::layout;

using quillon::ExactPi;

// ---------------------------------------------------------------------------
// Deterministic noise

// A well-mixed 32-bit hash of a lattice point and a seed.
std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return hash3(x, y, seed) * (1.0 / 4294967295.0);
}

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Smooth value noise in [0, 1], one lattice cell per unit.
double noise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const double u = fade(x - fx), v = fade(y - fy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    const double top = a + (b - a) * u, bottom = c + (d - c) * u;
    return top + (bottom - top) * v;
}

// Fractal sum of `octaves` layers of noise, normalised to [0, 1].
double fbm(double x, double y, int octaves, std::uint32_t seed) {
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise(x, y, seed + 977u * static_cast<std::uint32_t>(i));
        norm += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / norm;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

// ---------------------------------------------------------------------------
// Pixel helpers on Format_RGB32 images

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

QRgb toQRgb(Rgb c) {
    auto ch = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return qRgb(ch(c.r), ch(c.g), ch(c.b));
}

Rgb fromQRgb(QRgb c) { return {double(qRed(c)), double(qGreen(c)), double(qBlue(c))}; }

// The warm light and the deep shadow that bevels blend towards.
constexpr Rgb kLight{255, 232, 190};
constexpr Rgb kShadow{8, 4, 2};

void blendPixel(QImage& img, int x, int y, Rgb target, double a) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    img.setPixel(x, y, toQRgb(mix(fromQRgb(img.pixel(x, y)), target, a)));
}

// Multiplies every pixel of `r` by `factor` (below 1 darkens).
void scaleRect(QImage& img, const QRect& r, double factor) {
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
            const Rgb p = fromQRgb(img.pixel(x, y));
            img.setPixel(x, y, toQRgb({p.r * factor, p.g * factor, p.b * factor}));
        }
}

// A bevel of `width` rings just inside `r`. Raised: light top and left,
// dark bottom and right; sunken: the reverse. The outermost ring is the
// strongest; each ring keeps the grain below it.
void bevel(QImage& img, const QRect& r, int width, bool raised, double strength) {
    for (int i = 0; i < width; ++i) {
        const QRect ring = r.adjusted(i, i, -i, -i);
        const double a = strength * (1.0 - 0.45 * i / std::max(1, width - 1));
        const Rgb hi = raised ? kLight : kShadow;
        const Rgb lo = raised ? kShadow : kLight;
        const double aHi = raised ? a * 0.55 : a * 0.75;
        const double aLo = raised ? a * 0.75 : a * 0.45;
        for (int x = ring.left(); x < ring.right(); ++x) blendPixel(img, x, ring.top(), hi, aHi);
        for (int y = ring.top() + 1; y < ring.bottom(); ++y) blendPixel(img, ring.left(), y, hi, aHi);
        for (int x = ring.left(); x <= ring.right(); ++x) blendPixel(img, x, ring.bottom(), lo, aLo);
        for (int y = ring.top(); y < ring.bottom(); ++y) blendPixel(img, ring.right(), y, lo, aLo);
    }
}

// A soft shadow cast inward from the top and left edges of `r`, as inside
// a recess lit from the top left.
void innerShadow(QImage& img, const QRect& r, int depth, double strength) {
    for (int i = 0; i < depth; ++i) {
        const double a = strength * (1.0 - double(i) / depth);
        for (int x = r.left() + i; x <= r.right(); ++x) blendPixel(img, x, r.top() + i, kShadow, a);
        for (int y = r.top() + i + 1; y <= r.bottom(); ++y) blendPixel(img, r.left() + i, y, kShadow, a);
    }
}

void fill(QImage& img, const QRect& r, QRgb c) {
    const QRect cl = r.intersected(img.rect());
    for (int y = cl.top(); y <= cl.bottom(); ++y)
        for (int x = cl.left(); x <= cl.right(); ++x) img.setPixel(x, y, c);
}

// ---------------------------------------------------------------------------
// Wood

struct WoodStyle {
    Rgb dark{30, 16, 8};
    Rgb mid{72, 42, 21};
    Rgb light{118, 74, 38};
    double ringSpacing = 9.0;  // pixels between growth rings, before warping
    double warp = 22.0;        // how far the rings wander, in pixels
    double brightness = 1.0;
};

// Dark wood with its grain running along x: growth rings bent by
// low-frequency noise (dark late wood at the end of each ring), long thin
// fibre streaks, scattered pores and broad colour blotches.
QImage wood(int w, int h, std::uint32_t seed, const WoodStyle& s = {}) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double blotch = fbm(x / 170.0, y / 55.0, 3, seed + 11);
            const double bend = fbm(x / 240.0, y / 45.0, 4, seed + 23);
            const double wobble = fbm(x / 55.0, y / 14.0, 2, seed + 37);
            const double v = y + (bend - 0.5) * s.warp * 2.0 + (wobble - 0.5) * 5.0;
            // Ring profile: early wood light, darkening towards the late wood
            // band, then a sharp step to the next ring. Averaged over four
            // heights within the pixel, so the step does not staircase where a
            // ring crosses the pixel rows at a shallow angle.
            double late = 0;
            for (const double dy : {-0.375, -0.125, 0.125, 0.375}) {
                const double phase = (v + dy) / s.ringSpacing;
                const double r = phase - std::floor(phase);
                late += std::pow(r, 4.0) * (0.6 + 0.8 * lattice(int(std::floor(phase)), 7, seed));
            }
            late *= 0.25;
            const double fibre = noise(x / 38.0, y * 0.85, seed + 41);
            const double fine = noise(x / 9.0, y * 1.6, seed + 53);
            const double pore = noise(x / 4.5, y * 1.2, seed + 67);
            double t =
                0.55 + 0.36 * (blotch - 0.5) - 0.40 * late + 0.16 * (fibre - 0.5) + 0.08 * (fine - 0.5);
            if (pore > 0.83) t -= (pore - 0.83) * 1.4;
            t = clamp01(t);
            Rgb c = t < 0.5 ? mix(s.dark, s.mid, t * 2.0) : mix(s.mid, s.light, (t - 0.5) * 2.0);
            c = {c.r * s.brightness, c.g * s.brightness, c.b * s.brightness};
            img.setPixel(x, y, toQRgb(c));
        }
    }
    return img;
}

// A piece of wood whose grain runs down the picture.
QImage woodVertical(int w, int h, std::uint32_t seed, const WoodStyle& s = {}) {
    QImage across = wood(h, w, seed, s);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, across.pixel(y, x));
    return img;
}

void paste(QImage& dst, const QImage& src, QPoint at) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const int dx = at.x() + x, dy = at.y() + y;
            if (dst.rect().contains(dx, dy)) dst.setPixel(dx, dy, src.pixel(x, y));
        }
}

// ---------------------------------------------------------------------------
// Lettering

QString g_family;  // "DejaVu Sans", as registered from the font files

QFont font(int pixelSize, bool bold) {
    QFont f(g_family);
    f.setPixelSize(pixelSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(true);
    return f;
}

// The rectangle of pixels that `text` inks when drawn with its baseline
// origin at (0, 0).
QRect inkBounds(const QFont& f, const QString& text) {
    const int pad = f.pixelSize() * 2;
    QImage probe(pad * 2 + f.pixelSize() * text.size(), pad * 2, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter p(&probe);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPoint(pad, pad), text);
    }
    QRect box;
    for (int y = 0; y < probe.height(); ++y)
        for (int x = 0; x < probe.width(); ++x)
            if (qAlpha(probe.pixel(x, y)) > 24) box |= QRect(x, y, 1, 1);
    return box.translated(-pad, -pad);
}

// Draws `text` with its baseline origin at `origin`, over a soft dark
// shadow one pixel down and right that keeps it legible on the grain.
void drawText(QImage& img, const QFont& f, const QString& text, QPoint origin, QColor colour,
              int shadowAlpha = 150) {
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(f);
    if (shadowAlpha > 0) {
        p.setPen(QColor(8, 4, 2, shadowAlpha));
        p.drawText(origin + QPoint(1, 1), text);
    }
    p.setPen(colour);
    p.drawText(origin, text);
}

// The baseline origin that puts the ink of `text` at the top left `at`.
QPoint originForInkTopLeft(const QFont& f, const QString& text, QPoint at) {
    return at - inkBounds(f, text).topLeft();
}

// The baseline origin that centres the ink of `text` in `r` (rounded to
// whole pixels, so a shifted copy shifts by exactly the same pixels).
QPoint originForInkCentre(const QFont& f, const QString& text, const QRect& r) {
    const QRect ink = inkBounds(f, text);
    const int x = r.left() + (r.width() - ink.width()) / 2 - ink.left();
    const int y = r.top() + (r.height() - ink.height()) / 2 - ink.top();
    return {x, y};
}

// ---------------------------------------------------------------------------
// Sprite tiles

// A wooden button face of `size`: raised (normal) or sunken (pressed).
// Both looks of one button share the same piece of wood, so pressing it
// changes only the light.
QImage tile(QSize size, std::uint32_t seed, bool raised) {
    WoodStyle s;
    s.ringSpacing = 6.5;
    s.brightness = raised ? 1.12 : 0.92;
    QImage img = wood(size.width(), size.height(), seed, s);
    // A dark outline separates the tile from whatever it sits on.
    const QRect all = img.rect();
    for (int x = 0; x < all.width(); ++x) {
        blendPixel(img, x, 0, kShadow, 0.75);
        blendPixel(img, x, all.height() - 1, kShadow, 0.75);
    }
    for (int y = 1; y < all.height() - 1; ++y) {
        blendPixel(img, 0, y, kShadow, 0.75);
        blendPixel(img, all.width() - 1, y, kShadow, 0.75);
    }
    bevel(img, all.adjusted(1, 1, -1, -1), 2, raised, raised ? 0.85 : 0.9);
    if (!raised) innerShadow(img, all.adjusted(3, 3, -3, -3), 2, 0.25);
    return img;
}

// Draws a white glyph with its dark shadow, through `draw`, on `img`.
template <typename Draw>
void glyph(QImage& img, QPoint offset, Draw draw) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(offset);
    draw(p, QColor(8, 4, 2, 140), QPointF(1, 1));
    draw(p, QColor(255, 255, 255), QPointF(0, 0));
}

// imgButtons: 40 x 40, close row y 0 (a white cross), minimize row y 20
// (a short white bar near the bottom); normal x 0, pressed x 20, the
// pressed glyph one pixel lower and one further right.
QImage windowButtons() {
    QImage sheet(40, 40, QImage::Format_RGB32);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const bool raised = col == 0;
            QImage t = tile(QSize(20, 20), 5100 + row, raised);
            const QPoint shift = raised ? QPoint(0, 0) : QPoint(1, 1);
            if (row == 0) {
                glyph(t, shift, [](QPainter& p, QColor c, QPointF d) {
                    QPen pen(c, 2.2, Qt::SolidLine, Qt::FlatCap);
                    p.setPen(pen);
                    p.drawLine(QPointF(5.5, 5.5) + d, QPointF(13.5, 13.5) + d);
                    p.drawLine(QPointF(13.5, 5.5) + d, QPointF(5.5, 13.5) + d);
                });
            } else {
                glyph(t, shift, [](QPainter& p, QColor c, QPointF d) {
                    p.fillRect(QRectF(QPointF(5, 12) + d, QSizeF(9, 2)), c);
                });
            }
            paste(sheet, t, QPoint(col * 20, row * 20));
        }
    }
    return sheet;
}

// A sheet of labelled 113 x 33 plates, one row per label; normal x 0,
// pressed x 113, the pressed label `pressedShift` further down and right.
QImage labelledButtons(const QStringList& labels, QPoint pressedShift, std::uint32_t seed) {
    const QSize cell(113, 33);
    QImage sheet(cell.width() * 2, cell.height() * int(labels.size()), QImage::Format_RGB32);
    const QFont f = font(13, true);
    for (int row = 0; row < labels.size(); ++row) {
        const QPoint normal = originForInkCentre(f, labels[row], QRect(QPoint(0, 0), cell));
        for (int col = 0; col < 2; ++col) {
            const bool raised = col == 0;
            QImage t = tile(cell, seed + std::uint32_t(row), raised);
            drawText(t, f, labels[row], raised ? normal : normal + pressedShift, Qt::white, 160);
            paste(sheet, t, QPoint(col * cell.width(), row * cell.height()));
        }
    }
    return sheet;
}

// ---------------------------------------------------------------------------
// The globe: the Americas, as coarse outlines in degrees (longitude east,
// latitude north).

using Ring = std::vector<std::array<double, 2>>;

const std::vector<Ring>& americas() {
    static const std::vector<Ring> land = {
        // North and Central America
        {{-168, 66},     {-162, 70},     {-156, 71.3},   {-141, 69.7},   {-128, 70.3},   {-115, 68.5},
         {-100, 68},     {-90, 69},      {-82, 69.5},    {-81, 66},      {-78.5, 62.3},  {-72, 61.5},
         {-64.5, 60.3},  {-61, 56},      {-56, 52},      {-59, 48},      {-65, 49},      {-64, 46},
         {-60, 46},      {-66, 44},      {-70, 42},      {-74, 40.5},    {-76, 37},      {-76, 35},
         {-81, 31.5},    {-80, 27},      {-80.2, 25.3},  {-81.8, 26.5},  {-83, 29.5},    {-85, 29.8},
         {-89, 30.3},    {-94, 29.6},    {-97.2, 27.5},  {-97.5, 22},    {-96, 19},      {-94.5, 18.2},
         {-91, 18.8},    {-90.4, 21},    {-87, 21.5},    {-88, 16},      {-84, 15.5},    {-83.3, 11},
         {-81.5, 9},     {-79.5, 9.4},   {-77.4, 8.6},   {-78, 7.4},     {-80.5, 7.3},   {-83, 8.3},
         {-85.7, 10},    {-87.5, 13},    {-91.5, 14},    {-94.5, 16},    {-96.5, 15.7},  {-101, 17.5},
         {-105.5, 20},   {-105.5, 22.6}, {-109, 26},     {-112, 29.5},   {-114.7, 31.7}, {-113, 29},
         {-110.5, 24.2}, {-109.9, 22.9}, {-112, 25},     {-114.5, 28},   {-116.7, 31.8}, {-117.2, 32.7},
         {-120.6, 34.5}, {-122.5, 37.7}, {-124.2, 40.4}, {-124, 46.3},   {-124.7, 48.4}, {-123, 49},
         {-128, 51},     {-130, 54.5},   {-133, 57.2},   {-137, 58.5},   {-140, 59.8},   {-146, 60.5},
         {-151.5, 59.2}, {-154, 57.5},   {-158, 56.5},   {-162, 55},     {-164.5, 54.5}, {-157, 58.7},
         {-162, 58.6},   {-164.8, 60.5}, {-165.5, 62.5}, {-164.5, 63.2}, {-161, 64.4},   {-166, 65.4}},
        // South America
        {{-77.4, 8.6},  {-75.5, 10.5},  {-72, 12.3},    {-71.5, 11},    {-68, 10.6},    {-63, 10.7},
         {-61, 10},     {-58, 7},       {-54, 5.8},     {-51.5, 4.2},   {-50, 1.8},     {-48.5, -1},
         {-44.5, -2.5}, {-39.5, -3},    {-35, -5.5},    {-35, -9},      {-37.5, -12.5}, {-39, -17.5},
         {-40, -20.5},  {-42, -23},     {-45, -23.8},   {-48.5, -26.5}, {-48.8, -28.5}, {-52, -32.5},
         {-54, -34.7},  {-57.5, -35.5}, {-57, -38},     {-62, -39},     {-65, -41},     {-64, -42.5},
         {-65.5, -45},  {-67.5, -46.5}, {-66, -48},     {-69, -50.5},   {-68.3, -52.5}, {-66.5, -55},
         {-70, -55.2},  {-74, -52},     {-75.5, -48},   {-73.8, -44},   {-73.5, -39},   {-71.5, -32},
         {-71.5, -28},  {-70.5, -23},   {-70.3, -18.3}, {-75, -15.3},   {-78, -10},     {-81, -6},
         {-80.5, -3},   {-80, -1},      {-80, 1},       {-78.8, 1.8},   {-77.3, 4},     {-77.5, 7}},
        // Greenland
        {{-73, 78},
         {-60, 82},
         {-35, 83.5},
         {-20, 82},
         {-18, 77},
         {-20, 72},
         {-22, 70},
         {-26, 68.5},
         {-33, 66.5},
         {-40, 65},
         {-43, 60},
         {-48, 61},
         {-51, 64},
         {-53.5, 67},
         {-54, 70},
         {-58, 75.5},
         {-66, 76.5}},
        // Baffin Island
        {{-80, 73.7},
         {-71, 71.5},
         {-67, 69.5},
         {-62, 66.5},
         {-64.5, 63},
         {-68.5, 62.4},
         {-73.5, 64.5},
         {-77.5, 65.5},
         {-74, 67.8},
         {-79, 70},
         {-88, 70.5},
         {-89, 73}},
        // Cuba and Hispaniola
        {{-84.9, 21.9}, {-80.5, 23.2}, {-77, 21.8}, {-74.2, 20.2}, {-77.5, 19.8}, {-81, 21.6}},
        {{-74.5, 19.9}, {-70, 19.8}, {-68.4, 18.6}, {-71.5, 17.6}, {-74.4, 18.3}},
    };
    return land;
}

const std::vector<Ring>& lakes() {
    static const std::vector<Ring> water = {
        // Hudson Bay
        {{-94.2, 58.8},
         {-92.5, 62},
         {-90.5, 63.5},
         {-86.8, 64.5},
         {-85.5, 66.3},
         {-81.5, 64},
         {-78.5, 62.3},
         {-77.5, 60},
         {-76.8, 56.5},
         {-79, 54.5},
         {-80, 51.3},
         {-82.2, 52.9},
         {-85, 55.2},
         {-88, 56.5},
         {-92.5, 57.1}},
    };
    return water;
}

bool inside(const Ring& ring, double lon, double lat) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double xi = ring[i][0], yi = ring[i][1], xj = ring[j][0], yj = ring[j][1];
        if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

bool isLand(double lon, double lat) {
    bool land = false;
    for (const Ring& r : americas()) land = land || inside(r, lon, lat);
    if (!land) return false;
    for (const Ring& r : lakes())
        if (inside(r, lon, lat)) return false;
    return true;
}

// A point of the orthographic disc: u, v in [-1, 1] (v up). Returns false
// off the disc; otherwise the longitude and latitude in degrees, and the
// surface normal's component towards a light at the upper left front.
struct GlobeView {
    double lon0 = -78, lat0 = 12;
    bool look(double u, double v, double& lon, double& lat, double& light) const {
        const double rho2 = u * u + v * v;
        if (rho2 > 1.0) return false;
        const double z = std::sqrt(1.0 - rho2);
        const double p0 = lat0 * ExactPi / 180.0;
        // Rotate the view vector back to the globe's frame.
        const double y = v * std::cos(p0) + z * std::sin(p0);
        const double zz = -v * std::sin(p0) + z * std::cos(p0);
        lat = std::asin(std::clamp(y, -1.0, 1.0)) * 180.0 / ExactPi;
        lon = lon0 + std::atan2(u, zz) * 180.0 / ExactPi;
        const double lx = -0.45, ly = 0.55, lz = 0.70;
        light = u * lx + v * ly + z * lz;
        return true;
    }
};

// The icon: a 16-colour globe, the Americas in green on blue, with a
// transparent surround. Each pixel is decided from 8 x 8 samples.
QImage icon(int size) {
    // The classic 16-colour palette, and a transparent entry.
    const QRgb black = qRgb(0, 0, 0), navy = qRgb(0, 0, 128), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0),
               darkGreen = qRgb(0, 128, 0), cyan = qRgb(0, 255, 255), white = qRgb(255, 255, 255);
    QVector<QRgb> palette = {black,
                             qRgb(128, 0, 0),
                             darkGreen,
                             qRgb(128, 128, 0),
                             navy,
                             qRgb(128, 0, 128),
                             qRgb(0, 128, 128),
                             qRgb(192, 192, 192),
                             qRgb(128, 128, 128),
                             qRgb(255, 0, 0),
                             green,
                             qRgb(255, 255, 0),
                             blue,
                             qRgb(255, 0, 255),
                             cyan,
                             white,
                             qRgba(0, 0, 0, 0)};
    auto index = [&](QRgb c) { return int(palette.indexOf(c)); };
    QImage img(size, size, QImage::Format_Indexed8);
    img.setColorTable(palette);
    const GlobeView view;
    const int ss = 8;
    const double radius = size / 2.0 - 1.0;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int onDisc = 0, land = 0;
            double light = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const double u = (px + (sx + 0.5) / ss - size / 2.0) / radius;
                    const double v = -(py + (sy + 0.5) / ss - size / 2.0) / radius;
                    double lon, lat, l;
                    if (!view.look(u, v, lon, lat, l)) continue;
                    ++onDisc;
                    land += isLand(lon, lat);
                    light += l;
                }
            int colour;
            if (onDisc * 2 < ss * ss) {
                colour = 16;
            } else {
                light /= onDisc;
                const bool isLandPixel = land * 2 >= onDisc;
                const bool rim = onDisc < ss * ss;  // the disc's edge pixels
                if (rim && size >= 32) {
                    colour = index(isLandPixel ? darkGreen : navy);
                } else if (isLandPixel) {
                    colour = index(light > 0.28 ? green : darkGreen);
                } else if (light > 0.96 && size >= 32) {
                    colour = index(cyan);
                } else {
                    colour = index(light > 0.18 ? blue : navy);
                }
            }
            img.setPixel(px, py, uint(colour));
        }
    }
    return img;
}

// The scalable icon: the same globe as icon() as SVG paths, drawn the way
// icon() colours its pixels at 256 x 256. The sea is navy, blue where the
// light exceeds 0.18 and cyan where it exceeds 0.96; the land dark green,
// green where the light exceeds 0.28; a rim one pixel of 256 wide keeps the
// dark colours. Each lit region is convex, so its outline is found along
// rays from the brightest point, and land and lakes are cut to it exactly.
using Outline = std::vector<QPointF>;  // (u, v) on the unit disc, v up

// The light of the visible point above (u, v), as GlobeView::look gives it.
double lightAt(double u, double v) {
    return u * -0.45 + v * 0.55 + std::sqrt(std::max(0.0, 1.0 - u * u - v * v)) * 0.70;
}

// The region of the disc of radius rMax where the light exceeds threshold.
Outline litRegion(double threshold, double rMax) {
    const double norm = std::sqrt(0.45 * 0.45 + 0.55 * 0.55 + 0.70 * 0.70);
    const QPointF top(-0.45 / norm, 0.55 / norm);  // where the light is brightest
    Outline out;
    const int steps = 720;
    for (int i = 0; i < steps; ++i) {
        const double a = 2.0 * ExactPi * i / steps;
        const double dx = std::cos(a), dy = std::sin(a);
        // Distance along the ray to the circle of radius rMax.
        const double b = top.x() * dx + top.y() * dy;
        const double c = top.x() * top.x() + top.y() * top.y() - rMax * rMax;
        double hi = -b + std::sqrt(b * b - c);
        if (lightAt(top.x() + hi * dx, top.y() + hi * dy) <= threshold) {
            double lo = 0.0;
            for (int k = 0; k < 60; ++k) {
                const double mid = 0.5 * (lo + hi);
                (lightAt(top.x() + mid * dx, top.y() + mid * dy) > threshold ? lo : hi) = mid;
            }
        }
        out.emplace_back(top.x() + hi * dx, top.y() + hi * dy);
    }
    return out;
}

// A ring of degrees seen on the globe: its edges followed in steps of at most
// half a degree; points on the far side are moved out to the limb.
Outline project(const Ring& ring) {
    const GlobeView view;
    const double p0 = view.lat0 * ExactPi / 180.0;
    Outline out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % ring.size()];
        const int n =
            std::max(1, int(std::ceil(std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1])) * 2.0)));
        for (int k = 0; k < n; ++k) {
            const double lon = a[0] + (b[0] - a[0]) * k / n, lat = a[1] + (b[1] - a[1]) * k / n;
            const double phi = lat * ExactPi / 180.0, lam = (lon - view.lon0) * ExactPi / 180.0;
            const double x = std::cos(phi) * std::sin(lam), y = std::sin(phi),
                         z = std::cos(phi) * std::cos(lam);
            double u = x, v = y * std::cos(p0) - z * std::sin(p0);
            if (y * std::sin(p0) + z * std::cos(p0) < 0) {
                const double r = std::hypot(u, v);
                u /= r;
                v /= r;
            }
            out.emplace_back(u, v);
        }
    }
    return out;
}

// The part of subject inside the convex outline clip (Sutherland-Hodgman).
Outline clipTo(const Outline& subject, const Outline& clip) {
    double area = 0;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const QPointF& a = clip[i];
        const QPointF& b = clip[(i + 1) % clip.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const double sign = area > 0 ? 1.0 : -1.0;
    Outline out = subject;
    for (std::size_t i = 0; i < clip.size() && !out.empty(); ++i) {
        const QPointF a = clip[i], b = clip[(i + 1) % clip.size()];
        auto side = [&](QPointF p) {
            return sign * ((b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x()));
        };
        const Outline in = out;
        out.clear();
        for (std::size_t j = 0; j < in.size(); ++j) {
            const QPointF p = in[j], q = in[(j + 1) % in.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0) out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) out.push_back(p + (q - p) * (sp / (sp - sq)));
        }
    }
    return out;
}

QString iconSvg() {
    const double centre = 128.0, radius = 127.0;
    const double inner = 1.0 - 1.0 / radius;  // inside the one-pixel rim
    auto path = [&](const Outline& o, const char* colour) {
        if (o.size() < 3) return QString();
        QString d;
        for (std::size_t i = 0; i < o.size(); ++i) {
            d += QLatin1String(i == 0 ? "M" : "L") + QString::number(centre + o[i].x() * radius, 'f', 2) +
                 QLatin1Char(' ') + QString::number(centre - o[i].y() * radius, 'f', 2);
        }
        return QStringLiteral("  <path fill=\"%1\" d=\"%2Z\"/>\n").arg(QLatin1String(colour), d);
    };
    const char *navy = "#000080", *blue = "#0000ff", *cyan = "#00ffff", *green = "#00ff00",
               *darkGreen = "#008000";
    const Outline sea = litRegion(0.18, inner), shine = litRegion(0.96, inner),
                  sunnyLand = litRegion(0.28, inner);
    QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Quillon's icon, drawn by quillon-artgen: the Americas on a 16-colour globe. -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <circle cx=\"128\" cy=\"128\" r=\"127\" fill=\"#000080\"/>\n");
    svg += path(sea, blue);
    svg += path(shine, cyan);
    for (const Ring& r : americas()) {
        const Outline land = project(r);
        svg += path(land, darkGreen);
        svg += path(clipTo(land, sunnyLand), green);
    }
    for (const Ring& r : lakes()) {
        const Outline lake = project(r);
        svg += path(lake, navy);
        svg += path(clipTo(lake, sea), blue);
        svg += path(clipTo(lake, shine), cyan);
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

// ---------------------------------------------------------------------------
// The pictures

// The 542 x 680 main window background.
QImage mainBackground() {
    WoodStyle body;
    QImage img = wood(542, 680, 1001, body);

    // Outer edge of the whole window and the title band over rows 0 … 28.
    WoodStyle band;
    band.brightness = 0.88;
    band.ringSpacing = 7.5;
    paste(img, wood(542, 29, 1002, band), QPoint(0, 0));
    for (int y = 0; y < 29; ++y)  // a rounded rail: light above, darker below
        scaleRect(img, QRect(0, y, 542, 1), 1.10 - 0.22 * y / 28.0);
    bevel(img, QRect(0, 0, 542, 29), 2, true, 0.9);
    bevel(img, QRect(0, 29, 542, 651), 2, true, 0.8);

    // Caption at the left of the title band.
    const QFont caption = font(14, true);
    drawText(img, caption, "Quillon", originForInkTopLeft(caption, "Quillon", QPoint(13, 8)), Qt::white);

    // A recessed slot behind the minimize and close buttons.
    const QRect slot = layout::MinimizeButton.united(layout::CloseButton).adjusted(-2, -2, 2, 2);
    scaleRect(img, slot.adjusted(1, 1, -1, -1), 0.7);
    bevel(img, slot, 1, false, 0.9);

    // The two white panels, each in a bevelled frame five pixels wide: a
    // raised outer lip, a flat band of lighter wood and a sunken inner edge.
    WoodStyle frameWood;
    frameWood.brightness = 1.15;
    frameWood.ringSpacing = 5.0;
    for (const QRect panel : {layout::PlainMap, layout::PreviewFrame}) {
        const QRect frame = panel.adjusted(-5, -5, 5, 5);
        const QImage rails = wood(frame.width(), frame.height(), 1003 + std::uint32_t(panel.y()), frameWood);
        const QImage stiles =
            woodVertical(frame.width(), frame.height(), 1013 + std::uint32_t(panel.y()), frameWood);
        // Rails (top, bottom) run across, stiles (sides) down, meeting at mitres.
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const int dl = x, dr = frame.width() - 1 - x, dt = y, db = frame.height() - 1 - y;
                const int side = std::min(dl, dr), rail = std::min(dt, db);
                img.setPixel(frame.x() + x, frame.y() + y,
                             side < rail ? stiles.pixel(x, y) : rails.pixel(x, y));
            }
        bevel(img, frame, 2, true, 0.9);
        bevel(img, panel.adjusted(-2, -2, 2, 2), 2, false, 0.95);
        fill(img, panel, qRgb(255, 255, 255));
    }

    // Labels and the sunken white boxes of the two coordinates.
    const QFont label = font(13, true);
    struct Entry {
        const char* text;
        int labelTop;
        QRect box;
    };
    for (const Entry& e : {Entry{"Top latitude", 586, layout::LatitudeBox},
                           Entry{"Top longitude", 615, layout::LongitudeBox}}) {
        const QString text = QString::fromLatin1(e.text);
        const QRect ink = inkBounds(label, text);
        const QPoint origin(142 - ink.right(), e.labelTop - ink.top());
        drawText(img, label, text, origin, Qt::white);
        bevel(img, e.box.adjusted(-2, -2, 2, 2), 2, false, 1.0);
        fill(img, e.box, qRgb(255, 255, 255));
    }

    // The dial: a round recess centred at (276, 610) holding a spun bronze
    // face with a dark rim and tick marks; the needle is drawn over it.
    {
        const double cx = 276.5, cy = 610.5;  // pixel centre of (276, 610)
        const double rOuter = 37.0, rWall = 35.0, rFace = 31.0;
        for (int y = 570; y <= 650; ++y) {
            for (int x = 236; x <= 316; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const double d = std::hypot(dx, dy);
                if (d > rOuter + 1.0) continue;
                const double cover = clamp01(rOuter + 0.5 - d);  // antialiased outer edge
                const double ang = std::atan2(dy, dx);
                // Direction to the light at the upper left: -1 facing it, +1 away.
                const double facing = std::cos(ang - (-3.0 * ExactPi / 4.0));
                Rgb c;
                if (d > rWall) {
                    // Sunken lip: shadowed at the top left, lit at the bottom right.
                    const Rgb here = fromQRgb(img.pixel(x, y));
                    c = facing > 0 ? mix(here, kShadow, 0.55 + 0.35 * facing)
                                   : mix(here, kLight, 0.35 * -facing);
                } else if (d > rFace) {
                    // The inner wall of the recess, dark bronze, lit opposite the lip.
                    const double t = (d - rFace) / (rWall - rFace);
                    const Rgb wall{40, 26, 14};
                    c = mix(wall, Rgb{88, 60, 32}, clamp01(0.5 - 0.5 * facing) * 0.9);
                    c = mix(c, Rgb{18, 11, 6}, 0.4 * (1.0 - t));
                } else {
                    // Spun bronze: concentric fine rings, brighter towards the top left.
                    const double spin = noise(d * 2.2, 0.5, 7001) - 0.5;
                    const double sheen = 0.5 + 0.5 * std::cos(ang * 2.0 + 0.9);
                    const Rgb centre{142, 102, 56}, edge{96, 66, 34};
                    c = mix(centre, edge, std::pow(d / rFace, 1.6));
                    const double k = 1.0 + 0.10 * spin + 0.08 * (sheen - 0.5) - 0.10 * facing * (d / rFace);
                    c = {c.r * k, c.g * k, c.b * k};
                    // Darkening into the rim, for the shadow of the wall.
                    c = mix(c, Rgb{30, 20, 10}, smoothstep(rFace - 4.0, rFace, d) * 0.6);
                }
                const Rgb under = fromQRgb(img.pixel(x, y));
                img.setPixel(x, y, toQRgb(mix(under, c, cover)));
            }
        }
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 24; ++i) {
            const double a = i * ExactPi / 12.0;
            const bool major = i % 6 == 0, mid = i % 2 == 0;
            const double r0 = major ? 22.5 : (mid ? 25.0 : 26.5), r1 = 29.0;
            p.setPen(
                QPen(QColor(34, 20, 9, major ? 230 : 170), major ? 1.6 : 1.0, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(cx + r0 * std::sin(a), cy - r0 * std::cos(a)),
                       QPointF(cx + r1 * std::sin(a), cy - r1 * std::cos(a)));
        }
        // The pivot: a small dark boss with a lit upper-left edge.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(52, 34, 18));
        p.drawEllipse(QPointF(cx, cy), 3.6, 3.6);
        p.setBrush(QColor(160, 120, 70));
        p.drawEllipse(QPointF(cx - 0.9, cy - 0.9), 1.1, 1.1);
    }

    // Shallow recesses behind the two export buttons.
    for (const QRect button : {layout::Export1000Button, layout::Export1600Button}) {
        const QRect slotRect = button.adjusted(-2, -2, 2, 2);
        scaleRect(img, slotRect, 0.7);
        bevel(img, slotRect, 2, false, 0.85);
    }

    // The groove along the bottom that the progress bar fills.
    const QRect groove = layout::ProgressBar.adjusted(-2, -2, 2, 2);  // x 16 … 525, y 655 … 670
    const QRect channel = groove.adjusted(2, 2, -2, -2);
    scaleRect(img, channel, 0.38);
    innerShadow(img, channel, 3, 0.45);
    bevel(img, groove, 2, false, 1.0);
    return img;
}

// The 506 x 12 progress face: polished dark wood, a rounded rod lit from above.
QImage progressFace() {
    WoodStyle s;
    s.brightness = 1.25;
    s.ringSpacing = 4.0;
    s.warp = 6.0;
    QImage img = wood(506, 12, 2001, s);
    for (int y = 0; y < 12; ++y) {
        const double t = (y + 0.5) / 12.0;
        scaleRect(img, QRect(0, y, 506, 1), 1.15 - 0.45 * t * t);
    }
    for (int x = 0; x < 506; ++x) {
        blendPixel(img, x, 0, kLight, 0.45);
        blendPixel(img, x, 1, kLight, 0.15);
        blendPixel(img, x, 11, kShadow, 0.5);
    }
    for (int y = 0; y < 12; ++y) blendPixel(img, 505, y, kShadow, 0.5);
    return img;
}

// The 277 x 156 splash: a faint globe on dark wood behind the title.
QImage splash() {
    WoodStyle s;
    s.brightness = 0.85;
    QImage img = wood(277, 156, 3001, s);
    // Vignette towards the edges.
    for (int y = 0; y < 156; ++y)
        for (int x = 0; x < 277; ++x) {
            const double dx = (x - 138.0) / 160.0, dy = (y - 78.0) / 110.0;
            const double k = 1.0 - 0.45 * std::min(1.0, dx * dx + dy * dy);
            const Rgb p = fromQRgb(img.pixel(x, y));
            img.setPixel(x, y, toQRgb({p.r * k, p.g * k, p.b * k}));
        }
    // The globe, faint: land a little lighter than the sea, the graticule as
    // thin lines, all blended lightly into the wood.
    const GlobeView view;
    const double gx = 138.5, gy = 78.0, gr = 66.0;
    const int ss = 4;
    for (int y = 0; y < 156; ++y)
        for (int x = 0; x < 277; ++x) {
            double landSum = 0, lineSum = 0, discSum = 0, lightSum = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const double u = (x + (sx + 0.5) / ss - gx) / gr;
                    const double v = -(y + (sy + 0.5) / ss - gy) / gr;
                    double lon, lat, l;
                    if (!view.look(u, v, lon, lat, l)) continue;
                    discSum += 1;
                    lightSum += l;
                    landSum += isLand(lon, lat);
                    // Graticule every 30 degrees, about 0.9 degrees wide.
                    const double mlon = std::fmod(lon + 360.0, 30.0), mlat = std::fmod(lat + 90.0, 30.0);
                    lineSum += (std::min(mlon, 30.0 - mlon) < 0.9 || std::min(mlat, 30.0 - mlat) < 0.9);
                }
            if (discSum == 0) continue;
            const double n = ss * ss;
            const double light = clamp01(lightSum / discSum);
            Rgb p = fromQRgb(img.pixel(x, y));
            p = mix(p, Rgb{20, 12, 8}, 0.25 * discSum / n);                       // the sphere
            p = mix(p, Rgb{200, 160, 110}, (0.05 + 0.10 * light) * discSum / n);  // its light
            p = mix(p, Rgb{215, 180, 125}, 0.22 * landSum / n);                   // land
            p = mix(p, Rgb{225, 190, 140}, 0.16 * lineSum / n);                   // graticule
            img.setPixel(x, y, toQRgb(p));
        }
    // The limb of the globe, a thin light circle.
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 185, 135, 60), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(gx, gy), gr, gr);
    }
    // The title, large and grey, with an engraved shadow.
    const QFont title = font(50, true);
    const QString text = QStringLiteral("Quillon");
    const QPoint origin = originForInkCentre(title, text, QRect(0, 0, 277, 156));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(title);
        p.setPen(QColor(0, 0, 0, 120));
        p.drawText(origin + QPoint(2, 2), text);
        p.setPen(QColor(0, 0, 0, 160));
        p.drawText(origin + QPoint(1, 1), text);
        p.setPen(QColor(176, 176, 176));
        p.drawText(origin, text);
    }
    bevel(img, img.rect(), 2, true, 0.85);
    return img;
}

// The 1042 x 580 large-image window background.
QImage largeBackground() {
    QImage img = wood(1042, 580, 4001);
    // Drag band, rows 0 … 28, with its caption.
    WoodStyle band;
    band.brightness = 0.88;
    band.ringSpacing = 7.5;
    paste(img, wood(1042, 29, 4002, band), QPoint(0, 0));
    for (int y = 0; y < 29; ++y) scaleRect(img, QRect(0, y, 1042, 1), 1.10 - 0.22 * y / 28.0);
    bevel(img, QRect(0, 0, 1042, 29), 2, true, 0.9);
    const QFont caption = font(14, true);
    const QString text = QStringLiteral("Your map is ready to save");
    drawText(img, caption, text, originForInkTopLeft(caption, text, QPoint(13, 8)), Qt::white);
    const QRect slot = layout::LargeCloseButton.adjusted(-2, -2, 2, 2);  // behind the close button
    scaleRect(img, slot.adjusted(1, 1, -1, -1), 0.7);
    bevel(img, slot, 1, false, 0.9);

    // The second band, rows 29 … 49, and the body below it.
    WoodStyle second;
    second.brightness = 1.02;
    second.ringSpacing = 6.0;
    paste(img, wood(1042, 21, 4003, second), QPoint(0, 29));
    bevel(img, QRect(0, 29, 1042, 21), 2, true, 0.75);
    bevel(img, QRect(0, 50, 1042, 530), 2, true, 0.8);

    // The white panel behind the 1000 x 500 preview, framed like the main
    // window's panels.
    const QRect panel = layout::LargePreview;
    const QRect frame = panel.adjusted(-5, -5, 5, 5);
    WoodStyle frameWood;
    frameWood.brightness = 1.15;
    frameWood.ringSpacing = 5.0;
    const QImage rails = wood(frame.width(), frame.height(), 4004, frameWood);
    const QImage stiles = woodVertical(frame.width(), frame.height(), 4005, frameWood);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const int side = std::min(x, frame.width() - 1 - x), rail = std::min(y, frame.height() - 1 - y);
            img.setPixel(frame.x() + x, frame.y() + y, side < rail ? stiles.pixel(x, y) : rails.pixel(x, y));
        }
    bevel(img, frame, 2, true, 0.9);
    bevel(img, panel.adjusted(-2, -2, 2, 2), 2, false, 0.95);
    fill(img, panel, qRgb(255, 255, 255));
    return img;
}

bool save(const QImage& img, const QDir& dir, const char* name) {
    const QImage out =
        img.format() == QImage::Format_Indexed8 ? img : img.convertToFormat(QImage::Format_RGB888);
    const std::string path = QFile::encodeName(dir.filePath(QString::fromLatin1(name))).toStdString();
    // Written whole or not at all, and never over something that is not a
    // regular file, like every output of Quillon's tools.
    if (const quillon::files::SaveError e = quillon::files::SaveImage(out, path, "png")) {
        std::fprintf(stderr, "quillon-artgen: %s: cannot write: %s\n",
                     quillon::files::QuotedPath(path).c_str(), e.reason.c_str());
        return false;
    }
    return true;
}

bool loadFonts() {
    const QString dir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(dir + QString::fromLatin1(file));
        if (id < 0) {
            std::fprintf(stderr, "quillon-artgen: cannot load %s%s (Debian package fonts-dejavu-core)\n",
                         qPrintable(dir), file);
            return false;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) g_family = families.first();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--version")) {
        std::printf("quillon-artgen (Quillon) %s\n", quillon::Version);
        return 0;
    }
    if (argc != 2 || QString::fromLocal8Bit(argv[1]).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr,
                     "usage: quillon-artgen OUTDIR\n"
                     "Draws Quillon's window artwork into OUTDIR as PNG files.\n");
        return argc == 2 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--help") ? 0 : 2;
    }
    // Fonts need a GUI application; no display is needed to draw into images.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!loadFonts()) return 1;

    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "quillon-artgen: no such folder %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    ok = save(mainBackground(), dir, "main_background.png") && ok;
    ok = save(windowButtons(), dir, "window_buttons.png") && ok;
    ok = save(labelledButtons({QStringLiteral("1600 x 800"), QStringLiteral("1000 x 500")}, QPoint(2, 1),
                              6001),
              dir, "export_buttons.png") &&
         ok;
    // The large-image window's buttons: "Save image", and the round map's
    // switch with its two labels.
    ok = save(labelledButtons(
                  {QStringLiteral("Save image"), QStringLiteral("Round map"), QStringLiteral("Rectangle")},
                  QPoint(1, 1), 6101),
              dir, "save_button.png") &&
         ok;
    ok = save(progressFace(), dir, "progress.png") && ok;
    ok = save(splash(), dir, "splash.png") && ok;
    ok = save(largeBackground(), dir, "large_background.png") && ok;
    ok = save(icon(32), dir, "icon32.png") && ok;
    ok = save(icon(16), dir, "icon16.png") && ok;
    // The program's icon for desktop menus, in the sizes of the hicolor theme.
    for (const int size : {48, 64, 128, 256}) {
        const QByteArray name = "icon" + QByteArray::number(size) + ".png";
        ok = save(icon(size), dir, name.constData()) && ok;
    }
    {
        const QByteArray bytes = iconSvg().toUtf8();
        const std::string path = QFile::encodeName(dir.filePath(QStringLiteral("icon.svg"))).toStdString();
        if (const quillon::files::SaveError e =
                quillon::files::SaveBytes(bytes.constData(), std::size_t(bytes.size()), path)) {
            std::fprintf(stderr, "quillon-artgen: %s: cannot write: %s\n",
                         quillon::files::QuotedPath(path).c_str(), e.reason.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
