#include "mapdata/map_resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace quillon {

namespace {

std::int32_t Wrap(std::int64_t k, std::int32_t n) { return std::int32_t(((k % n) + n) % n); }

// A channel's filtered value as a byte: rounded to nearest, ties to even;
// within 0 … 255 although the weights' rounding may carry a sum a hair past
// either end.
ColorRef Channel(float v) { return ColorRef(std::clamp(std::nearbyint(v), 0.0f, 255.0f)); }

}  // namespace

AxisFilter::AxisFilter(std::int32_t n, double sourceOffset, std::int32_t N, double destOffset, bool wrap) {
    // Half-width of the tent in source samples: one sample (linear
    // interpolation between the two around u), widened to n/N when the
    // destination is coarser so that every source sample counts.
    const double s = n > N ? double(n) / double(N) : 1.0;
    m_start.reserve(std::size_t(N) + 1);
    m_start.push_back(0);
    std::vector<double> t;
    for (std::int32_t i = 0; i < N; ++i) {
        const double u = (double(i) + destOffset) * double(n) / double(N) - sourceOffset;
        const auto first = std::int64_t(std::ceil(u - s));
        const auto last = std::int64_t(std::floor(u + s));
        t.clear();
        double sum = 0.0;
        for (std::int64_t k = first; k <= last; ++k) {
            const double weight = 1.0 - std::fabs(double(k) - u) / s;
            t.push_back(weight);
            if (weight > 0.0) sum += weight;
        }
        for (std::int64_t k = first; k <= last; ++k) {
            const double weight = t[std::size_t(k - first)];
            if (weight <= 0.0) continue;  // the tent's ends: no part of the sample
            m_index.push_back(wrap ? Wrap(k, n) : std::int32_t(std::clamp<std::int64_t>(k, 0, n - 1)));
            m_weight.push_back(float(weight / sum));
        }
        m_start.push_back(m_index.size());
    }
}

std::int32_t AxisFilter::Lowest(std::int32_t i) const noexcept {
    std::int32_t low = m_index[Begin(i)];
    for (std::size_t tap = Begin(i); tap < End(i); ++tap) low = std::min(low, m_index[tap]);
    return low;
}

std::int32_t AxisFilter::Highest(std::int32_t i) const noexcept {
    std::int32_t high = m_index[Begin(i)];
    for (std::size_t tap = Begin(i); tap < End(i); ++tap) high = std::max(high, m_index[tap]);
    return high;
}

RowResampler::RowResampler(const SampleGrid &source, const SampleGrid &dest, SourceRowReader read)
    : m_source(source),
      m_dest(dest),
      m_read(std::move(read)),
      m_across(source.width, source.offset, dest.width, dest.offset, true),
      m_down(source.height, source.offset, dest.height, dest.offset, false),
      m_lineFloats(std::size_t(dest.width) * 3) {
    // The source rows one destination row reads lie within a window that
    // only moves down; each is kept filtered across, as three floats a
    // destination column, in a ring of as many rows as the widest window.
    for (std::int32_t y = 0; y < dest.height; ++y) {
        m_window = std::max(m_window, m_down.Highest(y) - m_down.Lowest(y) + 1);
    }
    m_ring.resize(std::size_t(m_window) * m_lineFloats);
    m_sum.resize(m_lineFloats);
    m_in.resize(std::size_t(source.width));
}

bool RowResampler::ReadRow() {
    if (!m_read(m_in.data())) return false;
    float *to = Line(m_rowsRead);
    for (std::int32_t x = 0; x < m_dest.width; ++x) {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        for (std::size_t tap = m_across.Begin(x); tap < m_across.End(x); ++tap) {
            const ColorRef c = m_in[std::size_t(m_across.Index(tap))];
            const float w = m_across.Weight(tap);
            r += w * float(c & 0xFF);
            g += w * float(c >> 8 & 0xFF);
            b += w * float(c >> 16 & 0xFF);
        }
        to[3 * x] = r;
        to[3 * x + 1] = g;
        to[3 * x + 2] = b;
    }
    ++m_rowsRead;
    return true;
}

bool RowResampler::Next(ColorRef *row) {
    const std::int32_t y = m_rowsMade;
    while (m_rowsRead <= m_down.Highest(y)) {
        if (!ReadRow()) return false;
    }
    // Down, a whole line of channels at a time (each channel's sum taken in
    // the taps' order, from zero).
    std::fill(m_sum.begin(), m_sum.end(), 0.0f);
    for (std::size_t tap = m_down.Begin(y); tap < m_down.End(y); ++tap) {
        const float *from = Line(m_down.Index(tap));
        const float w = m_down.Weight(tap);
        for (std::size_t k = 0; k < m_lineFloats; ++k) m_sum[k] += w * from[k];
    }
    for (std::int32_t x = 0; x < m_dest.width; ++x) {
        const float *c = m_sum.data() + 3 * std::size_t(x);
        row[x] = Channel(c[0]) | Channel(c[1]) << 8 | Channel(c[2]) << 16;
    }
    ++m_rowsMade;
    return true;
}

bool RowResampler::Finish() {
    for (; m_rowsRead < m_source.height; ++m_rowsRead) {
        if (!m_read(m_in.data())) return false;
    }
    return true;
}

bool ResampleRows(const SampleGrid &source, const SampleGrid &dest, const SourceRowReader &read,
                  const DestRowWriter &write) {
    RowResampler resampler(source, dest, read);
    std::vector<ColorRef> row(std::size_t(dest.width));
    for (std::int32_t y = 0; y < dest.height; ++y) {
        if (!resampler.Next(row.data()) || !write(y, row.data())) return false;
    }
    return resampler.Finish();
}

}  // namespace quillon
