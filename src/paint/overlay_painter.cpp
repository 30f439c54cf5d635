#include "paint/overlay_painter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPointF>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The lines' coverage, for any number of pixels at a time. Where the build
// has line_lanes_avx2.cpp (QUILLON_WIDE_LINES, x86-64), it is also worked out
// eight pixels at a time with AVX2, chosen at run time when the processor
// has it.
#include "overlay/line_style.h"
#include "paint/line_lanes.h"
#include "render/vector_level.h"
#include "testing/test_hooks.h"

namespace quillon {

namespace {

// Lines are drawn by LineRaster below (its coverage steps in line_lanes.h)
// rather than by QPainter's stroker, which takes hundreds of milliseconds for
// the tens of thousands of short pieces of the coastlines: every pixel takes
// the coverage of the nearest line of its kind (the distance from the pixel's
// centre to the line, box-filtered over one pixel), so joins between pieces
// neither gap nor darken, and a pixel's value depends on the lines alone,
// never on the band it is drawn in nor on the thread that draws it. The
// coverage is blended straight into the pixels of the usual map formats, or
// for other devices drawn into a transparent layer (premultiplied ARGB) that
// QPainter lays over them in one step.

// Every kind of line is drawn in its style (overlay/line_style.h): its
// colour at its alpha, its width and its dark halo, which reaches HaloReach
// pixels beyond the line on either side; kinds of higher rank are drawn over
// those of lower rank.
constexpr QRgb LabelColour = 0xFFFFFFFF;
const QColor LabelHalo(0, 0, 0, 190);

// t / 255 rounded to nearest, for t in 0 … 255 · 255: (t + 127) / 255.
inline std::uint32_t Div255(std::uint32_t t) {
    t += 128;
    return (t + (t >> 8)) >> 8;
}

// A bit for each of the 16 bytes at p that is not zero. The buffers hold
// at least 16 bytes past any row's last pixel read (see LineRaster::Pad).
inline std::uint32_t NonZero16(const std::uint8_t *p) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return ~std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xFFFFu;
#else
    std::uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= std::uint32_t(p[i] != 0) << i;
    return bits;
#endif
}

// The premultiplied colour of a line pixel by its key (rank << 8 |
// coverage): the kind's colour at coverage/255 of its alpha. Key 0 (no
// line, only halo) is transparent.
const std::array<QRgb, (MaxLineRank + 1) << 8> &ColourTable() {
    static const std::array<QRgb, (MaxLineRank + 1) << 8> table = [] {
        std::array<QRgb, (MaxLineRank + 1) << 8> t{};
        for (LineKind kind :
             {LineKind::GridSquare, LineKind::GridField, LineKind::Graticule, LineKind::Bearing,
              LineKind::BearingMajor, LineKind::Border, LineKind::Coast, LineKind::Ring, LineKind::TopEdge,
              LineKind::Antipode, LineKind::Terminator, LineKind::TargetLong, LineKind::TargetShort,
              LineKind::TargetMarker, LineKind::Sun}) {
            const QRgb c = StyleOf(kind, 1).colour;
            for (int coverage = 1; coverage < 256; ++coverage) {
                const int a = (qAlpha(c) * coverage + 127) / 255;
                t[std::size_t(RankOf(kind) << 8 | coverage)] = qRgba(
                    (qRed(c) * a + 127) / 255, (qGreen(c) * a + 127) / 255, (qBlue(c) * a + 127) / 255, a);
            }
        }
        return t;
    }();
    return table;
}

using lines::Cluster;
using lines::ClusterSize;
using lines::LineRows;
using lines::Piece;

// The lanes of the baseline instruction set for line_lanes.h: four pixels
// at a time with SSE2, else one.
#if defined(__SSE2__)
struct Lanes {
    static constexpr int N = 4;
    using F = __m128;
    using I = __m128i;

    static F Set(float v) noexcept { return _mm_set1_ps(v); }
    static I SetI(int v) noexcept { return _mm_set1_epi32(v); }
    static F Add(F a, F b) noexcept { return _mm_add_ps(a, b); }
    static F Sub(F a, F b) noexcept { return _mm_sub_ps(a, b); }
    static F Mul(F a, F b) noexcept { return _mm_mul_ps(a, b); }
    static F Min(F a, F b) noexcept { return _mm_min_ps(a, b); }
    static F Max(F a, F b) noexcept { return _mm_max_ps(a, b); }
    static F Sqrt(F a) noexcept { return _mm_sqrt_ps(a); }
    static I Truncate(F a) noexcept { return _mm_cvttps_epi32(a); }
    // float(x) + 0.5, exactly, for the four pixels from x on.
    static F Centres(int x) noexcept {
        return _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_set_epi32(3, 2, 1, 0))),
                          _mm_set1_ps(0.5f));
    }
    static I KeyOf(I l, I rankKey) noexcept {
        return _mm_and_si128(_mm_cmpgt_epi32(l, _mm_setzero_si128()), _mm_or_si128(l, rankKey));
    }
    // Halo bytes and keys (within int16), each pixel keeping the larger.
    static void Keep(std::uint8_t *halo, std::uint16_t *key, I h, I k) noexcept {
        const __m128i zero = _mm_setzero_si128();
        const __m128i h8 = _mm_packus_epi16(_mm_packs_epi32(h, zero), zero);
        const __m128i k16 = _mm_packs_epi32(k, zero);
        std::int32_t oldHalo;
        std::memcpy(&oldHalo, halo, 4);
        const std::int32_t newHalo = _mm_cvtsi128_si32(_mm_max_epu8(_mm_cvtsi32_si128(oldHalo), h8));
        std::memcpy(halo, &newHalo, 4);
        const __m128i oldKey = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(key));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(key), _mm_max_epi16(oldKey, k16));
    }
};
#else
struct Lanes {
    static constexpr int N = 1;
    using F = float;
    using I = int;

    static F Set(float v) noexcept { return v; }
    static I SetI(int v) noexcept { return v; }
    static F Add(F a, F b) noexcept { return a + b; }
    static F Sub(F a, F b) noexcept { return a - b; }
    static F Mul(F a, F b) noexcept { return a * b; }
    static F Min(F a, F b) noexcept { return a < b ? a : b; }
    static F Max(F a, F b) noexcept { return a > b ? a : b; }
    static F Sqrt(F a) noexcept { return std::sqrt(a); }
    static I Truncate(F a) noexcept { return int(a); }
    static F Centres(int x) noexcept { return float(x) + 0.5f; }
    static I KeyOf(I l, I rankKey) noexcept { return l > 0 ? l | rankKey : 0; }
    static void Keep(std::uint8_t *halo, std::uint16_t *key, I h, I k) noexcept {
        *halo = std::uint8_t(std::max(int(*halo), h));
        *key = std::uint16_t(std::max(int(*key), k));
    }
};
#endif

// Whether LineRaster may draw lines eight pixels at a time (AVX2).
std::atomic<bool> &WideLinesWanted() {
    static std::atomic<bool> wanted{true};
    return wanted;
}

bool WideLinesSupported() {
#if defined(QUILLON_WIDE_LINES)
    return ActiveVectorLevel() >= VectorLevel::Avx2;
#else
    return false;
#endif
}

// The lines of a band, as coverage per pixel: the halo under all lines and
// the line of the highest rank that covers each pixel. Every pixel takes the
// largest coverage any piece gives it, so the order in which pieces are
// drawn does not matter. The buffers are kept from one call to the next (per
// thread) and cleared after each band where it touched them.
class LineRaster {
public:
    // Columns past the right edge: a group of eight pixels may write up to
    // seven past the last, Compose reads sixteen at a time.
    static constexpr int Pad = LineRows::Pad;
    // Rows start at multiples of 8 pixels (so groups of four are aligned).

    LineRaster(int width, int top, int height)
        : m_width(width), m_stride((width + Pad + 7) / 8 * 8), m_top(top), m_height(height) {
        const std::size_t size = std::size_t(m_stride) * std::size_t(height);
        Buffers &b = TheBuffers();
        // The buffers are all zero between bands (each band clears what it
        // touched when it is done).
        if (b.halo.size() < size) {
            b.halo.assign(size, 0);
            b.key.assign(size, 0);
        }
        b.first.assign(std::size_t(height), width);
        b.last.assign(std::size_t(height), -1);
        m_halo = b.halo.data();
        m_key = b.key.data();
        m_first = b.first.data();
        m_last = b.last.data();
        m_colours = ColourTable().data();
        m_wide = WideLinesSupported() && WideLinesWanted().load(std::memory_order_relaxed);
        m_rows = {m_halo, m_key, m_first, m_last, std::size_t(m_stride), m_width, m_top, m_height};
    }
    ~LineRaster() {
        for (int y = 0; y < m_height; ++y) {
            if (m_last[y] < m_first[y]) continue;
            // Groups of pixels write up to Pad - 1 columns past the last.
            const std::size_t start = std::size_t(y) * std::size_t(m_stride) + std::size_t(m_first[y]);
            const std::size_t count = std::size_t(m_last[y] - m_first[y] + Pad);
            std::fill_n(m_halo + start, count, 0);
            std::fill_n(m_key + start, count, 0);
        }
    }
    LineRaster(const LineRaster &) = delete;
    LineRaster &operator=(const LineRaster &) = delete;

    void Draw(const Piece &piece) {
#if defined(QUILLON_WIDE_LINES)
        if (m_wide) {
            lines::DrawPieceAvx2(m_rows, piece);
            return;
        }
#endif
        lines::DrawPieceOf<Lanes>(m_rows, piece);
    }

    void Draw(const Cluster &cluster) {
#if defined(QUILLON_WIDE_LINES)
        if (m_wide) {
            lines::DrawClusterAvx2(m_rows, cluster);
            return;
        }
#endif
        lines::DrawClusterOf<Lanes>(m_rows, cluster);
    }

    // Lays the band's lines over its pixels through put, row by row, y
    // counted from the band's top: put.One(x, y, premultiplied ARGB) for a
    // pixel, and (with SSE2) put.Four(x, y, four premultiplied ARGB) for the
    // four pixels from x on, where some of them are touched (an untouched
    // pixel comes as 0, transparent) and all lie in the picture.
    template <typename Put>
    void Compose(Put &put) const {
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t *halo = m_halo + std::size_t(y) * std::size_t(m_stride);
            const std::uint16_t *key = m_key + std::size_t(y) * std::size_t(m_stride);
            const int last = std::min(m_last[y], m_width - 1);
            // Every pixel a line covers has a halo too: the pixels without
            // one are passed over sixteen at a time.
            for (int x0 = m_first[y]; x0 <= last; x0 += 16) {
                std::uint32_t touched = NonZero16(halo + x0);
                if (last - x0 < 15) touched &= (2u << (last - x0)) - 1;
#if defined(__SSE2__)
                for (int group = 0; group < 16 && touched != 0; group += 4) {
                    const std::uint32_t four = touched >> group & 0xF;
                    const int x = x0 + group;
                    if (four == 0) continue;
                    if (x + 3 < m_width) {
                        put.Four(x, y, Pixels4(halo + x, key + x));
                        touched &= ~(0xFu << group);
                    }
                }
#endif
                while (touched != 0) {
                    const int x = x0 + std::countr_zero(touched);
                    touched &= touched - 1;
                    put.One(x, y, Pixel(halo[x], key[x]));
                }
            }
        }
    }

private:
    // The line's premultiplied colour over its black halo.
    QRgb Pixel(std::uint32_t halo, std::uint16_t key) const {
        const QRgb line = m_colours[key];
        const std::uint32_t a = qAlpha(line);
        const std::uint32_t alpha = a + Div255(halo * (255 - a));
        return (line & 0x00FFFFFF) | alpha << 24;
    }

#if defined(__SSE2__)
    // Pixel for four pixels at once.
    __m128i Pixels4(const std::uint8_t *halo, const std::uint16_t *key) const {
        std::int32_t bytes;
        std::memcpy(&bytes, halo, 4);
        const __m128i zero = _mm_setzero_si128();
        const __m128i h = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
        const __m128i line = _mm_set_epi32(int(m_colours[key[3]]), int(m_colours[key[2]]),
                                           int(m_colours[key[1]]), int(m_colours[key[0]]));
        const __m128i a = _mm_srli_epi32(line, 24);
        // halo · (255 - a) fits the low half of each lane.
        __m128i t =
            _mm_add_epi32(_mm_mullo_epi16(h, _mm_sub_epi32(_mm_set1_epi32(255), a)), _mm_set1_epi32(128));
        t = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
        const __m128i alpha = _mm_add_epi32(a, t);
        return _mm_or_si128(_mm_and_si128(line, _mm_set1_epi32(0x00FFFFFF)), _mm_slli_epi32(alpha, 24));
    }
#endif

    // halo: the halo's alpha; key: rank << 8 | coverage of the line drawn
    // (so that the larger key wins: the higher rank, then the fuller
    // coverage). first and last: the columns touched in each row.
    struct Buffers {
        std::vector<std::uint8_t> halo;
        std::vector<std::uint16_t> key;
        std::vector<int> first, last;
    };
    static Buffers &TheBuffers() {
        thread_local Buffers buffers;
        return buffers;
    }

    int m_width, m_stride, m_top, m_height;
    std::uint8_t *m_halo;
    std::uint16_t *m_key;
    int *m_first, *m_last;
    const QRgb *m_colours;  // ColourTable()
    bool m_wide;            // lines drawn eight pixels at a time
    LineRows m_rows;        // the buffers above, for drawing lines into
};

// How a kind of label is lettered: the ring and bearing labels (and named
// points) in bold white, the names each in a style of their own (the
// locator names in a light tint of the grid's lines, line_style.h).
struct LabelStyle {
    int id;  // one for each style, for the caches
    bool bold;
    QRgb colour;
};

LabelStyle LabelStyleOf(LabelKind kind) {
    switch (kind) {
    case LabelKind::Ring:
    case LabelKind::Bearing:
    case LabelKind::Place: return {0, true, LabelColour};
    case LabelKind::Country: return {1, true, 0xFFFFF0C8};
    case LabelKind::City: return {2, false, 0xFFFFFFFF};
    case LabelKind::Prefix: return {3, true, 0xFFFFB464};
    case LabelKind::Grid: return {4, false, 0xFFA0E6CD};
    }
    return {0, true, LabelColour};
}

// The lettering of a label style at a size.
QFont LabelFont(const LabelStyle &style, int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(style.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A label's text drawn once over its halo (the same text shifted by one
// pixel in eight directions), with its advance, cached by text, size and
// style: laying out text is the slow part of drawing it, and of measuring
// it. The baseline starts at (LabelMargin, baseline).
struct LabelSprite {
    QImage image;
    int baseline;
    double advance;
};

constexpr int Margin = LabelMargin;

// What a sprite is cached by: text, pixel size, style.
using SpriteKey = std::tuple<std::string, int, int>;

const LabelSprite &SpriteOf(const std::string &utf8, const LabelStyle &style, int pixelSize) {
    thread_local std::map<SpriteKey, LabelSprite> cache;
    SpriteKey key{utf8, pixelSize, style.id};
    const auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    if (cache.size() > 4096) cache.clear();
    const QFont font = LabelFont(style, pixelSize);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const double advance = metrics.horizontalAdvance(text);
    const int baseline = Margin + int(std::ceil(metrics.ascent()));
    const int width = int(std::ceil(advance)) + 2 * Margin;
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
        painter.setPen(QColor::fromRgba(style.colour));
        painter.drawText(QPointF(Margin, baseline), text);
    }
    return cache.emplace(std::move(key), LabelSprite{std::move(image), baseline, advance}).first->second;
}

// The ascent and descent of the lettering of a style and size, measured
// once per thread.
struct Lettering {
    double ascent, descent;
};

Lettering LetteringOf(const LabelStyle &style, int pixelSize) {
    thread_local std::map<std::pair<int, int>, Lettering> cache;
    const std::pair<int, int> key{pixelSize, style.id};
    const auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    const QFontMetricsF metrics(LabelFont(style, pixelSize));
    return cache.emplace(key, Lettering{metrics.ascent(), metrics.descent()}).first->second;
}

// The advance of a text in a style and size, measured once per thread
// (without drawing it: most names measured are never drawn).
double AdvanceOf(const std::string &utf8, const LabelStyle &style, int pixelSize) {
    thread_local std::map<SpriteKey, double> cache;
    SpriteKey key{utf8, pixelSize, style.id};
    const auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    if (cache.size() > 16384) cache.clear();
    const QFontMetricsF metrics(LabelFont(style, pixelSize));
    const double advance = metrics.horizontalAdvance(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return cache.emplace(std::move(key), advance).first->second;
}

// A city's dot: a white disc of three pixels across over a dark ring, drawn
// with its centre on the middle of the pixel that holds the city.
const QImage &DotSprite() {
    thread_local const QImage dot = [] {
        QImage image(5, 5, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const int ring = std::max(std::abs(x - 2), std::abs(y - 2));
                const bool corner = std::abs(x - 2) == 2 && std::abs(y - 2) == 2;
                QRgb pixel = 0;
                if (ring <= 1) {
                    pixel =
                        ring == 1 && std::abs(x - 2) == 1 && std::abs(y - 2) == 1 ? 0xFFB4B4B4 : 0xFFFFFFFF;
                } else if (!corner) {
                    pixel = qPremultiply(qRgba(0, 0, 0, 190));
                }
                image.setPixel(x, y, pixel);
            }
        }
        return image;
    }();
    return dot;
}

// The labels, at whole pixels, kept inside the map's width (LabelOrigin).
void DrawLabels(QPainter &painter, const Overlay &overlay) {
    for (const OverlayLabel &label : overlay.labels) {
        const LabelStyle style = LabelStyleOf(label.kind);
        const int pixelSize = LabelPixels(label, overlay.height);
        const LabelSprite &sprite = SpriteOf(label.text, style, pixelSize);
        const Lettering lettering = LetteringOf(style, pixelSize);
        const PixelPosition origin =
            LabelOrigin(label, {sprite.advance, lettering.ascent, lettering.descent}, overlay.width);
        if (label.kind == LabelKind::City && label.hasPlace) {
            const LabelBox dot = DotBox(label.place);
            painter.drawImage(QPoint(int(dot.left), int(dot.top)), DotSprite());
        }
        painter.drawImage(QPoint(int(origin.x) - Margin, int(origin.y) - sprite.baseline), sprite.image);
    }
}

// The lines of rows bandTop … bandTop + height - 1, laid over by put(x, y,
// premultiplied ARGB) with y counted from bandTop. The rows are worked in
// chunks of at most ChunkRows, whose coverage buffers stay in the
// processor's cache and bound the memory taken whatever the size of the map
// (every chunk gives exactly its rows of the whole: a pixel's value depends
// on the lines alone).
constexpr int ChunkRows = 128;

// What one chunk of rows draws: single pieces, and clusters of short ones.
struct ChunkWork {
    std::vector<Piece> pieces;
    std::vector<Cluster> clusters;
};

// Clusters gather short pieces (under 2 px) that follow each other along a
// line while all their ends lie within a square of this side.
constexpr float ClusterSpan = 4;

// The pieces of lines firstLine … lastLine - 1 of the overlay that reach
// rows bandTop … bandTop + height - 1, the short ones gathered into
// clusters, sorted into chunks by the chunks of chunkRows rows they reach
// (one across a chunk edge goes into both).
void WorkByChunk(const Overlay &overlay, std::size_t firstLine, std::size_t lastLine, int bandTop, int height,
                 int chunkRows, std::vector<ChunkWork> &chunks) {
    const std::size_t count = std::size_t((height + chunkRows - 1) / chunkRows);
    if (chunks.size() < count) chunks.resize(count);
    for (std::size_t c = 0; c < count; ++c) {
        chunks[c].pieces.clear();
        chunks[c].clusters.clear();
    }
    // The chunks that rows top … bottom (pixel coordinates, reach included)
    // fall into, as first and last index; false when none.
    const auto chunkRange = [&](float top, float bottom, float reach, int &first, int &last) {
        const int y0 = std::max(bandTop, lines::Ceil(top - reach - 0.5f));
        const int y1 = std::min(bandTop + height - 1, lines::Floor(bottom + reach - 0.5f));
        if (y0 > y1) return false;
        first = (y0 - bandTop) / chunkRows;
        last = (y1 - bandTop) / chunkRows;
        return true;
    };
    const double yLow = bandTop - 8, yHigh = double(bandTop) + height + 8, xHigh = overlay.width + 8;
    for (std::size_t index = firstLine; index < lastLine; ++index) {
        const OverlayLine &line = overlay.lines[index];
        const LineStyle style = StyleOf(line.kind, overlay.height);
        const float r = float(style.width / 2);
        const float rh = r + float(HaloReach);
        const float reach = rh + 0.5f;
        const int rankKey = RankOf(line.kind) << 8;
        Cluster cluster{{}, {}, {}, {}, r, rh, style.haloAlpha, rankKey, 0, 0, 0, 0, 0};
        int gathered = 0;
        float left = 0, right = 0, top = 0, bottom = 0;
        const auto addPiece = [&](const Piece &piece) {
            int first, last;
            if (!chunkRange(std::min(piece.ay, piece.by), std::max(piece.ay, piece.by), reach, first, last))
                return;
            for (int c = first; c <= last; ++c) chunks[std::size_t(c)].pieces.push_back(piece);
        };
        const auto flush = [&] {
            if (gathered == 1) {
                addPiece({cluster.ax[0], cluster.ay[0], cluster.bx[0], cluster.by[0], r, rh, style.haloAlpha,
                          rankKey});
            } else if (gathered > 1) {
                cluster.count = gathered;
                cluster.left = left, cluster.right = right, cluster.top = top, cluster.bottom = bottom;
                int first, last;
                if (chunkRange(top, bottom, reach, first, last)) {
                    for (int c = first; c <= last; ++c) chunks[std::size_t(c)].clusters.push_back(cluster);
                }
            }
            gathered = 0;
        };
        // Each point in single precision once: the piece before ends where
        // the next starts.
        float ax = 0, ay = 0;
        bool converted = false;
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            const PixelPosition pa = line.points[i - 1], pb = line.points[i];
            // Pieces far outside the picture (as a curve's cut ends may lie)
            // are passed over before any conversion.
            if (std::max(pa.y, pb.y) < yLow || std::min(pa.y, pb.y) > yHigh || std::max(pa.x, pb.x) < -8 ||
                std::min(pa.x, pb.x) > xHigh) {
                flush();
                converted = false;
                continue;
            }
            if (!converted) ax = float(pa.x), ay = float(pa.y);
            const Piece piece{ax, ay, float(pb.x), float(pb.y), r, rh, style.haloAlpha, rankKey};
            ax = piece.bx, ay = piece.by;
            converted = true;
            const float dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
            if (dx * dx + dy * dy >= 4) {
                flush();
                addPiece(piece);
                continue;
            }
            const float l = std::min(piece.ax, piece.bx), rt = std::max(piece.ax, piece.bx);
            const float t = std::min(piece.ay, piece.by), b = std::max(piece.ay, piece.by);
            if (gathered > 0 &&
                (gathered == ClusterSize || std::max(right, rt) - std::min(left, l) > ClusterSpan ||
                 std::max(bottom, b) - std::min(top, t) > ClusterSpan)) {
                flush();
            }
            if (gathered == 0) {
                left = l, right = rt, top = t, bottom = b;
            } else {
                left = std::min(left, l), right = std::max(right, rt);
                top = std::min(top, t), bottom = std::max(bottom, b);
            }
            cluster.ax[gathered] = piece.ax;
            cluster.ay[gathered] = piece.ay;
            cluster.bx[gathered] = piece.bx;
            cluster.by[gathered] = piece.by;
            ++gathered;
        }
        flush();
    }
}

// A pixel writer whose rows start at row top of another.
template <typename Put>
struct Shifted {
    const Put &put;
    int top;
    void One(int x, int y, QRgb argb) const { put.One(x, top + y, argb); }
#if defined(__SSE2__)
    void Four(int x, int y, __m128i argb) const { put.Four(x, top + y, argb); }
#endif
};

// At least this many chunks for each core: the lines crowd into some rows
// (the coasts near the top point), so that a core whose chunk has few of
// them takes the next chunk rather than wait.
constexpr int ChunksPerThread = 4;

// Draws the lines into rows bandTop … bandTop + height - 1 through put (see
// LineRaster::Compose), y counted from bandTop. The chunks are shared out
// among the processor's cores (the calling thread takes its part too), each
// core taking the next chunk when it is done with one, as many chunks of
// about equal height for each; put is called for different rows on
// different threads at once, each row from one thread only. Which thread
// draws a chunk does not change its pixels. A picture of no more than
// ChunkRows rows is drawn on the calling thread alone.
template <typename Put>
void DrawLines(const Overlay &overlay, int bandTop, int height, const Put &put) {
    int threads = 1, count = 1;
    if (height > ChunkRows) {
        threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        const int perThread =
            std::max(ChunksPerThread, (height + threads * ChunkRows - 1) / (threads * ChunkRows));
        count = threads * perThread;
    }
    const int chunkRows = (height + count - 1) / count;
    count = (height + chunkRows - 1) / chunkRows;
    threads = std::min(threads, count);
    // First the lines are cut into pieces and sorted into chunks, each
    // thread taking about as many points (a part of its own); then the
    // chunks are drawn, each from every part. Kept from one call to the next.
    // (The helpers reach the calling thread's store through this reference.)
    thread_local std::vector<std::vector<ChunkWork>> store;
    std::vector<std::vector<ChunkWork>> &parts = store;
    if (parts.size() < std::size_t(threads)) parts.resize(std::size_t(threads));
    std::vector<std::size_t> firstLines(std::size_t(threads) + 1, overlay.lines.size());
    firstLines[0] = 0;
    if (threads > 1) {
        std::size_t total = 0, seen = 0;
        for (const OverlayLine &line : overlay.lines) total += line.points.size();
        int part = 1;
        for (std::size_t i = 0; i < overlay.lines.size() && part < threads; ++i) {
            while (part < threads && seen >= total * std::size_t(part) / std::size_t(threads)) {
                firstLines[std::size_t(part++)] = i;
            }
            seen += overlay.lines[i].points.size();
        }
    }
    const auto sort = [&](int t) {
        WorkByChunk(overlay, firstLines[std::size_t(t)], firstLines[std::size_t(t) + 1], bandTop, height,
                    chunkRows, parts[std::size_t(t)]);
    };
    std::atomic<int> next{0};
    const auto draw = [&] {
        for (int c = next++; c < count; c = next++) {
            const int chunk = c * chunkRows;
            const int rows = std::min(chunkRows, height - chunk);
            LineRaster raster(overlay.width, bandTop + chunk, rows);
            for (int t = 0; t < threads; ++t) {
                const ChunkWork &work = parts[std::size_t(t)][std::size_t(c)];
                for (const Piece &piece : work.pieces) raster.Draw(piece);
                for (const Cluster &cluster : work.clusters) raster.Draw(cluster);
            }
            Shifted<Put> shifted{put, chunk};
            raster.Compose(shifted);
        }
    };
    // Each thread sorts its part, waits for the others to finish theirs and
    // draws chunks: one start of the helper threads for both.
    std::latch sorted(threads);
    const auto work = [&](int t) {
        sort(t);
        sorted.arrive_and_wait();
        draw();
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(std::size_t(threads - 1));
    for (int t = 1; t < threads; ++t) helpers.emplace_back([&work, t] { work(t); });
    work(0);
}

// Lays the premultiplied ARGB pixel src over the 0xAARRGGBB or R, G, B, A
// pixel at dst (rgba: the byte order of RGBX8888 and RGBA8888).
template <bool Rgba>
inline void Over(std::uint32_t &dst, QRgb src) {
    // Two channels at a time, one in each half of a 32-bit word (each
    // product below 2^16): (c · keep + 127) / 255 for every channel c.
    const std::uint32_t keep = 255 - qAlpha(src);
    const auto scale = [keep](std::uint32_t pair) {
        const std::uint32_t t = pair * keep + 0x00800080u;
        return ((t + (t >> 8 & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    };
    const std::uint32_t kept = scale(dst & 0x00FF00FFu) | scale(dst >> 8 & 0x00FF00FFu) << 8;
    if constexpr (Rgba) {
        // R, G, B, A in memory: 0xAABBGGRR as a word.
        dst = kept + ((src & 0xFF00FF00u) | (src >> 16 & 0xFFu) | (src & 0xFFu) << 16);
    } else {
        dst = kept + src;
    }
}

#if defined(__SSE2__)
// Over for the four pixels at dst.
template <bool Rgba>
inline void Over4(std::uint32_t *dst, __m128i src) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(src, 24));
    const __m128i keep2 = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst));
    // (c · keep + 127) / 255 for every channel, two pixels in each half.
    const auto scale = [&](__m128i channels, __m128i k) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, k), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const __m128i kept =
        _mm_packus_epi16(scale(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(keep2, keep2)),
                         scale(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(keep2, keep2)));
    if constexpr (Rgba) {
        // R, G, B, A in memory: red and blue change places.
        src = _mm_or_si128(_mm_and_si128(src, _mm_set1_epi32(int(0xFF00FF00u))),
                           _mm_or_si128(_mm_and_si128(_mm_srli_epi32(src, 16), _mm_set1_epi32(0xFF)),
                                        _mm_slli_epi32(_mm_and_si128(src, _mm_set1_epi32(0xFF)), 16)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_add_epi8(kept, src));
}
#endif

// Lays the lines over the pixels of an image in place (rgba: in the byte
// order of RGBX8888 and RGBA8888), or stores them into a transparent layer.
template <bool Rgba>
struct OverPixels {
    uchar *bits;
    qsizetype stride;
    std::uint32_t *Row(int y) const { return reinterpret_cast<std::uint32_t *>(bits + y * stride); }
    void One(int x, int y, QRgb argb) const { Over<Rgba>(Row(y)[x], argb); }
#if defined(__SSE2__)
    void Four(int x, int y, __m128i argb) const { Over4<Rgba>(Row(y) + x, argb); }
#endif
};

struct LayerPixels {
    uchar *bits;
    qsizetype stride;
    QRgb *Row(int y) const { return reinterpret_cast<QRgb *>(bits + y * stride); }
    void One(int x, int y, QRgb argb) const { Row(y)[x] = argb; }
#if defined(__SSE2__)
    void Four(int x, int y, __m128i argb) const {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(Row(y) + x), argb);
    }
#endif
};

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

LabelLettering PaintedLabels::Measure(const std::string &text, LabelKind kind, int pixelSize) const {
    const LabelStyle style = LabelStyleOf(kind);
    const Lettering lettering = LetteringOf(style, pixelSize);
    return {AdvanceOf(text, style, pixelSize), lettering.ascent, lettering.descent};
}

bool UseWideLines(bool wide) noexcept {
    WideLinesWanted().store(wide, std::memory_order_relaxed);
    return wide && WideLinesSupported();
}

void PaintOverlay(QPainter &painter, const Overlay &overlay, int bandTop) {
    if (overlay.Empty() || overlay.width < 1 || !painter.device()) return;
    const int height = std::min(painter.device()->height(), overlay.height - bandTop);
    if (height < 1) return;
    // The lines go into a transparent layer laid over in one step.
    QImage layer(overlay.width, height, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;
    layer.fill(Qt::transparent);
    uchar *bits = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    DrawLines(overlay, bandTop, height, LayerPixels{bits, stride});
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
        if (rgba) {
            DrawLines(overlay, bandTop, height, OverPixels<true>{bits, stride});
        } else {
            DrawLines(overlay, bandTop, height, OverPixels<false>{bits, stride});
        }
        QPainter painter(&image);
        PaintLabels(painter, overlay, bandTop);
        return;
    }
    QPainter painter(&image);
    PaintOverlay(painter, overlay, bandTop);
}

}  // namespace quillon
