#include "paint/overlay_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPointF>

namespace quillon {

namespace {

// The overlay is drawn into a transparent layer of its own (premultiplied
// ARGB), which is then laid over the map in one step. Lines are drawn by the
// routine below rather than by QPainter's stroker, which takes hundreds of
// milliseconds for the tens of thousands of short pieces of the coastlines:
// every pixel takes the coverage of the nearest line of its kind (the
// distance from the pixel's centre to the line, box-filtered over one pixel),
// so joins between pieces neither gap nor darken, and a pixel's value depends
// on the lines alone, never on the band it is drawn in.

// How each kind of line is drawn: its colour (alpha included), its width in
// pixels and the alpha of its dark halo, which reaches HaloReach pixels
// beyond the line on either side. Kinds later in the table are drawn over
// earlier ones.
struct LineStyle {
    QRgb colour;  // non-premultiplied ARGB
    double width;
    int haloAlpha;
};

constexpr double HaloReach = 0.7;
constexpr QRgb LabelColour = 0xFFFFFFFF;
const QColor LabelHalo(0, 0, 0, 190);

LineStyle StyleOf(LineKind kind) {
    switch (kind) {
    case LineKind::Graticule: return {0x90C8E1FF, 0.7, 60};
    case LineKind::Bearing: return {0x90FFFFFF, 0.7, 60};
    case LineKind::BearingMajor: return {0xE0FFFFFF, 1.1, 130};
    case LineKind::Border: return {0xFFFFA06E, 0.9, 130};
    case LineKind::Coast: return {0xFFFFFFFF, 0.9, 140};
    case LineKind::Ring: return {0xFFFFD65C, 1.1, 140};
    case LineKind::TopEdge: return {0xFFFF5040, 2.0, 140};
    case LineKind::Antipode: return {0xFF6EC8FF, 2.0, 140};
    // The target, over everything: the short path one opaque pixel column
    // wide (see overlay/target_overlay.h), the long path translucent.
    case LineKind::TargetLong: return {0x7050FF78, 1.0, 50};
    case LineKind::TargetShort: return {0xFF50FF78, 1.0, 150};
    case LineKind::TargetMarker: return {0xFF50FF78, 2.0, 150};
    // The line between day and night, under the target.
    case LineKind::Terminator: return {0xFFFF8C1A, 1.6, 150};
    }
    return {0xFFFFFFFF, 1.0, 140};
}

// The order in which kinds are laid over each other: the rank of a kind.
int RankOf(LineKind kind) {
    switch (kind) {
    case LineKind::Graticule: return 1;
    case LineKind::Bearing: return 2;
    case LineKind::BearingMajor: return 3;
    case LineKind::Border: return 4;
    case LineKind::Coast: return 5;
    case LineKind::Ring: return 6;
    case LineKind::TopEdge: return 7;
    case LineKind::Antipode: return 8;
    case LineKind::Terminator: return 9;
    case LineKind::TargetLong: return 10;
    case LineKind::TargetShort: return 11;
    case LineKind::TargetMarker: return 12;
    }
    return 0;
}

// The lines of a band, as coverage per pixel: the halo under all lines and
// the line of the highest rank that covers each pixel. The buffers are kept
// from one call to the next (per thread) and cleared for each band.
class LineRaster {
public:
    LineRaster(int width, int top, int height) : m_width(width), m_top(top), m_height(height) {
        const std::size_t size = std::size_t(width) * std::size_t(height);
        Buffers &b = TheBuffers();
        if (b.halo.size() < size) {
            b.halo.resize(size);
            b.key.resize(size);
        }
        std::fill_n(b.halo.begin(), size, 0);
        std::fill_n(b.key.begin(), size, 0);
        m_halo = b.halo.data();
        m_key = b.key.data();
        for (LineKind kind : {LineKind::Graticule, LineKind::Bearing, LineKind::BearingMajor,
                              LineKind::Border, LineKind::Coast, LineKind::Ring, LineKind::TopEdge,
                              LineKind::Antipode, LineKind::Terminator, LineKind::TargetLong,
                              LineKind::TargetShort, LineKind::TargetMarker}) {
            m_colours[RankOf(kind)] = StyleOf(kind).colour;
        }
    }
    LineRaster(const LineRaster &) = delete;
    LineRaster &operator=(const LineRaster &) = delete;

    void Draw(const OverlayLine &line) {
        const LineStyle style = StyleOf(line.kind);
        const int rank = RankOf(line.kind);
        const float r = float(style.width / 2);
        const float rh = r + float(HaloReach);
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            Segment(line.points[i - 1], line.points[i], r, rh, style.haloAlpha, rank);
        }
    }

    // Calls put(x, y, premultiplied ARGB of the band's lines) for every pixel
    // they touch, row by row, y counted from the band's top.
    template <typename Put>
    void Compose(Put put) const {
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t *halo = m_halo + std::size_t(y) * std::size_t(m_width);
            const std::uint16_t *key = m_key + std::size_t(y) * std::size_t(m_width);
            for (int x = 0; x < m_width; ++x) {
                // Every pixel a line covers has a halo too.
                if (halo[x] == 0) continue;
                const int rank = key[x] >> 8;
                int a = 0, red = 0, green = 0, blue = 0;
                if (rank != 0) {
                    const QRgb c = m_colours[rank];
                    a = (qAlpha(c) * (key[x] & 0xFF) + 127) / 255;
                    red = (qRed(c) * a + 127) / 255;
                    green = (qGreen(c) * a + 127) / 255;
                    blue = (qBlue(c) * a + 127) / 255;
                }
                // The black halo under the line.
                a += (halo[x] * (255 - a) + 127) / 255;
                put(x, y, qRgba(red, green, blue, a));
            }
        }
    }

private:
    // halo: the halo's alpha; key: rank << 8 | coverage of the line drawn
    // (so that the larger key wins: the higher rank, then the fuller
    // coverage).
    struct Buffers {
        std::vector<std::uint8_t> halo;
        std::vector<std::uint16_t> key;
    };
    static Buffers &TheBuffers() {
        thread_local Buffers buffers;
        return buffers;
    }

    // Coverage, 0 … scale, of a pixel whose centre lies d pixels from the
    // middle of a line reaching r pixels either side: the overlap of a
    // one-pixel box with the line, taken across the line (full no more than
    // 2r, for lines thinner than a pixel).
    static int Coverage(float d, float r, float scale) {
        const float c = std::clamp(r + 0.5f - d, 0.0f, std::min(1.0f, 2 * r));
        return int(c * scale + 0.5f);
    }

    // Whole pixels below and above v, for |v| well inside the int range
    // (std::floor is a library call on the baseline x86-64 instruction set).
    static int Floor(float v) {
        const int i = int(v);
        return float(i) > v ? i - 1 : i;
    }
    static int Ceil(float v) {
        const int i = int(v);
        return float(i) < v ? i + 1 : i;
    }

    void Segment(PixelPosition pa, PixelPosition pb, float r, float rh, int haloAlpha, int rank) {
        // Pieces far outside the picture (as a curve's cut ends may lie) are
        // passed over before any conversion to int.
        if (std::max(pa.y, pb.y) < m_top - 8 || std::min(pa.y, pb.y) > m_top + m_height + 8 ||
            std::max(pa.x, pb.x) < -8 || std::min(pa.x, pb.x) > m_width + 8) {
            return;
        }
        const float reach = rh + 0.5f;  // a pixel centre farther than this is not touched
        const float haloScale = float(haloAlpha);
        const int rankKey = rank << 8;
        const float ax = float(pa.x), ay = float(pa.y), bx = float(pb.x), by = float(pb.y);
        // Rows and columns whose centres (y + 0.5) lie within reach.
        const int y0 = std::max(m_top, Ceil(std::min(ay, by) - reach - 0.5f));
        const int y1 = std::min(m_top + m_height - 1, Floor(std::max(ay, by) + reach - 0.5f));
        if (y0 > y1) return;
        const float dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        const float inv = len2 > 0 ? 1 / len2 : 0;
        for (int y = y0; y <= y1; ++y) {
            const float cy = float(y) + 0.5f;
            // The part of the segment within reach of this row, in x.
            float t0 = 0, t1 = 1;
            if (len2 < 4) {
                // A short piece: its whole width in every row (cheaper than
                // working out the part near the row).
            } else if (dy != 0) {
                float ta = (cy - reach - ay) / dy, tb = (cy + reach - ay) / dy;
                if (ta > tb) std::swap(ta, tb);
                t0 = std::max(0.0f, ta);
                t1 = std::min(1.0f, tb);
                if (t0 > t1) continue;
            } else if (std::fabs(cy - ay) > reach) {
                continue;
            }
            const float xa = ax + t0 * dx, xb = ax + t1 * dx;
            const int x0 = std::max(0, Ceil(std::min(xa, xb) - reach - 0.5f));
            const int x1 = std::min(m_width - 1, Floor(std::max(xa, xb) + reach - 0.5f));
            const std::size_t rowStart = std::size_t(y - m_top) * std::size_t(m_width);
            const float py = cy - ay;
            for (int x = x0; x <= x1; ++x) {
                const float px = float(x) + 0.5f - ax;
                const float t = std::clamp((px * dx + py * dy) * inv, 0.0f, 1.0f);
                const float ex = px - t * dx, ey = py - t * dy;
                // Written without branches: which pixels come out near a line
                // is too irregular to predict.
                const float d = std::sqrt(ex * ex + ey * ey);
                const int halo = Coverage(d, rh, haloScale);
                const int line = Coverage(d, r, 255);
                const std::size_t index = rowStart + std::size_t(x);
                const int key = line > 0 ? rankKey | line : 0;
                m_halo[index] = std::uint8_t(std::max(int(m_halo[index]), halo));
                m_key[index] = std::uint16_t(std::max(int(m_key[index]), key));
            }
        }
    }

    int m_width, m_top, m_height;
    std::uint8_t *m_halo;
    std::uint16_t *m_key;
    QRgb m_colours[13] = {};  // by rank
};

// Lettering that fits the map: larger on the large exports.
QFont LabelFont(const Overlay &overlay) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(overlay.height < 400 ? 10 : 13);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A label's text drawn once over its halo (the same text shifted by one
// pixel in eight directions), cached by text and size: laying out text is
// the slow part of drawing it. The baseline starts at (Margin, baseline).
struct LabelSprite {
    QImage image;
    int baseline;
};

constexpr int Margin = 2;

const LabelSprite &SpriteOf(const QString &text, const QFont &font, const QFontMetricsF &metrics) {
    thread_local std::map<std::pair<QString, int>, LabelSprite> cache;
    const auto key = std::make_pair(text, font.pixelSize());
    const auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    if (cache.size() > 512) cache.clear();
    const int baseline = Margin + int(std::ceil(metrics.ascent()));
    const int width = int(std::ceil(metrics.horizontalAdvance(text))) + 2 * Margin;
    const int height = baseline + int(std::ceil(metrics.descent())) + Margin;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(LabelHalo);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx != 0 || dy != 0) painter.drawText(QPointF(Margin + dx, baseline + dy), text);
            }
        }
        painter.setPen(QColor::fromRgba(LabelColour));
        painter.drawText(QPointF(Margin, baseline), text);
    }
    return cache.emplace(key, LabelSprite{std::move(image), baseline}).first->second;
}

// The labels, at whole pixels, kept inside the map's width.
void DrawLabels(QPainter &painter, const Overlay &overlay) {
    const QFont font = LabelFont(overlay);
    const QFontMetricsF metrics(font);
    for (const OverlayLabel &label : overlay.labels) {
        const QString text = QString::fromUtf8(label.text.data(), qsizetype(label.text.size()));
        const double w = metrics.horizontalAdvance(text);
        double x = label.anchor.x;
        if (label.hAlign == HAlign::Center) x -= w / 2;
        if (label.hAlign == HAlign::Right) x -= w;
        x = std::clamp(x, 2.0, std::max(2.0, overlay.width - 2 - w));
        double y = label.anchor.y;  // the baseline
        if (label.vAlign == VAlign::Top) y += metrics.ascent();
        if (label.vAlign == VAlign::Middle) y += (metrics.ascent() - metrics.descent()) / 2;
        if (label.vAlign == VAlign::Bottom) y -= metrics.descent();
        const LabelSprite &sprite = SpriteOf(text, font, metrics);
        painter.drawImage(QPoint(int(std::lround(x)) - Margin, int(std::lround(y)) - sprite.baseline),
                          sprite.image);
    }
}

// The lines of rows bandTop … bandTop + height - 1, laid over by put(x, y,
// premultiplied ARGB) with y counted from bandTop. The rows are worked in
// chunks of ChunkRows, whose coverage buffers stay in the processor's cache
// and bound the memory taken whatever the size of the map (every chunk gives
// exactly its rows of the whole: a pixel's value depends on the lines alone).
constexpr int ChunkRows = 128;

template <typename Put>
void DrawLines(const Overlay &overlay, int bandTop, int height, Put put) {
    for (int chunk = 0; chunk < height; chunk += ChunkRows) {
        const int rows = std::min(ChunkRows, height - chunk);
        LineRaster raster(overlay.width, bandTop + chunk, rows);
        for (const OverlayLine &line : overlay.lines) raster.Draw(line);
        raster.Compose([&](int x, int y, QRgb argb) { put(x, chunk + y, argb); });
    }
}

// Lays the premultiplied ARGB pixel src over the 0xAARRGGBB or R, G, B, A
// pixel at dst (rgba: the byte order of RGBX8888 and RGBA8888).
template <bool Rgba>
inline void Over(std::uint32_t &dst, QRgb src) {
    const int a = qAlpha(src);
    const int keep = 255 - a;
    int r, g, b;
    if constexpr (Rgba) {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(&dst);
        r = bytes[0], g = bytes[1], b = bytes[2];
        const int da = bytes[3];
        auto *out = reinterpret_cast<std::uint8_t *>(&dst);
        out[0] = std::uint8_t(qRed(src) + (r * keep + 127) / 255);
        out[1] = std::uint8_t(qGreen(src) + (g * keep + 127) / 255);
        out[2] = std::uint8_t(qBlue(src) + (b * keep + 127) / 255);
        out[3] = std::uint8_t(a + (da * keep + 127) / 255);
    } else {
        r = qRed(dst), g = qGreen(dst), b = qBlue(dst);
        dst = qRgba(qRed(src) + (r * keep + 127) / 255, qGreen(src) + (g * keep + 127) / 255,
                    qBlue(src) + (b * keep + 127) / 255, a + (qAlpha(dst) * keep + 127) / 255);
    }
}

// The labels of the overlay painted onto device, whose row 0 is the map's
// row bandTop.
void PaintLabels(QPainter &painter, const Overlay &overlay, int bandTop) {
    if (overlay.labels.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(0, -bandTop);
    DrawLabels(painter, overlay);
    painter.restore();
}

}  // namespace

void PaintOverlay(QPainter &painter, const Overlay &overlay, int bandTop) {
    if (overlay.Empty() || overlay.width < 1 || !painter.device()) return;
    const int height = std::min(painter.device()->height(), overlay.height - bandTop);
    if (height < 1) return;
    // The lines go into a transparent layer laid over in one step.
    QImage layer(overlay.width, height, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;
    layer.fill(Qt::transparent);
    DrawLines(overlay, bandTop, height, [&](int x, int y, QRgb argb) {
        reinterpret_cast<QRgb *>(layer.scanLine(y))[x] = argb;
    });
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
    PaintLabels(painter, overlay, bandTop);
}

void PaintOverlay(QImage &image, const Overlay &overlay, int bandTop) {
    if (overlay.Empty() || image.isNull() || overlay.width < 1) return;
    const int height = std::min(image.height(), overlay.height - bandTop);
    if (height < 1) return;
    const QImage::Format format = image.format();
    const bool rgba = format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888_Premultiplied;
    const bool argb = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    if ((rgba || argb) && image.width() >= overlay.width) {
        // The lines straight into the pixels of the usual map formats.
        uchar *bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        const auto row = [&](int y) { return reinterpret_cast<std::uint32_t *>(bits + y * stride); };
        if (rgba) {
            DrawLines(overlay, bandTop, height,
                      [&](int x, int y, QRgb argb) { Over<true>(row(y)[x], argb); });
        } else {
            DrawLines(overlay, bandTop, height,
                      [&](int x, int y, QRgb argb) { Over<false>(row(y)[x], argb); });
        }
        QPainter painter(&image);
        PaintLabels(painter, overlay, bandTop);
        return;
    }
    QPainter painter(&image);
    PaintOverlay(painter, overlay, bandTop);
}

}  // namespace quillon
