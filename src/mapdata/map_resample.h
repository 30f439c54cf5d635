#pragma once

// Resampling a plate carrée picture of the globe from one set of samples to
// another, row by row: a world map image into a grid (import) and a grid back
// into an image (export). Only a few source rows are held at a time, so a
// picture never needs to be whole in memory.
//
// Where the samples lie. Along each axis a picture's samples are spread
// evenly over the whole span (360° of longitude across, pole to pole down):
// sample k of n lies at the fraction (k + offset) / n of the span.
//   - An image's pixel covers an area and stands for its centre: offset 1/2.
//     Pixel k of a w-wide image covers longitudes [k·360/w - 180,
//     (k+1)·360/w - 180].
//   - A grid cell is a sample at a point: offset 0. Cell i of a W-wide grid
//     is longitude i·360/W - 180, row j latitude 90 - j·180/H.
// A destination sample takes the colour the source has at its point,
// u = (i + dOffset)·n/N - sOffset in the source's index space, filtered with
// a triangle (tent) whose half-width is one source sample, or n/N source
// samples when the destination has fewer (a downscale then averages every
// source sample it covers instead of skipping some). Across, the samples wrap
// around the globe; down, indices beyond the poles take the edge row.
//
// Notation: n, N source and destination counts; u the destination point in
// source index space; s the filter's half-width in source samples.

#include <cstdint>
#include <functional>
#include <vector>

#include "mapdata/pixel_target.h"

namespace quillon {

// Offsets of the samples along an axis, as fractions of one sample.
inline constexpr double PixelCentreOffset = 0.5;  // an image's pixels
inline constexpr double GridPointOffset = 0.0;    // a grid's cells

// The weights of one axis: for each destination sample, the source samples
// it reads (wrapped or clamped into 0 … n-1) and their weights, which sum to
// one.
class AxisFilter {
public:
    // From n source samples at sourceOffset to N destination samples at
    // destOffset; wrap: indices wrap around (longitude), else clamp
    // (latitude). n, N >= 1.
    AxisFilter(std::int32_t n, double sourceOffset, std::int32_t N, double destOffset, bool wrap);

    std::int32_t Count() const noexcept { return std::int32_t(m_start.size()) - 1; }
    // Taps of destination sample i: indices [Begin(i), End(i)) into Index and
    // Weight.
    std::size_t Begin(std::int32_t i) const noexcept { return m_start[std::size_t(i)]; }
    std::size_t End(std::int32_t i) const noexcept { return m_start[std::size_t(i) + 1]; }
    std::int32_t Index(std::size_t tap) const noexcept { return m_index[tap]; }
    float Weight(std::size_t tap) const noexcept { return m_weight[tap]; }
    // The smallest and largest source index destination sample i reads.
    std::int32_t Lowest(std::int32_t i) const noexcept;
    std::int32_t Highest(std::int32_t i) const noexcept;

private:
    std::vector<std::size_t> m_start;  // N + 1
    std::vector<std::int32_t> m_index;
    std::vector<float> m_weight;
};

// A picture's size and where its samples lie (see the top of this file).
struct SampleGrid {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double offset = GridPointOffset;
};

// Reads the next source row, top first: width colours, 0x00BBGGRR. False:
// the source failed (the resampling stops and returns false).
using SourceRowReader = std::function<bool(ColorRef *row)>;
// Takes destination row y (its width colours, 0x00BBGGRR), rows in order from
// the top. False: stop (ResampleRows returns false).
using DestRowWriter = std::function<bool(std::int32_t y, const ColorRef *row)>;

// Resamples the source picture, read row by row from the top, into the
// destination, made row by row from the top. Every source row is read once,
// in order, and only the rows the filter spans for one destination row are
// held (as floats, destination-wide): about 2·max(1, n/N) + 2 of them. Each
// colour channel is the filtered value rounded to nearest, ties to even.
class RowResampler {
public:
    // Sizes >= 1. std::bad_alloc when the row buffers cannot be had.
    RowResampler(const SampleGrid &source, const SampleGrid &dest, SourceRowReader read);

    // Makes the next destination row (dest.width colours, 0x00BBGGRR) in
    // row; false when reading the source failed. At most dest.height calls.
    bool Next(ColorRef *row);
    // Reads the source rows that no destination row reached, so that a source
    // damaged near its end is noticed whatever the sizes; false when reading
    // failed.
    bool Finish();

private:
    bool ReadRow();
    float *Line(std::int32_t row) noexcept {
        return m_ring.data() + std::size_t(row % m_window) * m_lineFloats;
    }

    SampleGrid m_source, m_dest;
    SourceRowReader m_read;
    AxisFilter m_across, m_down;
    std::int32_t m_window = 1;     // rows in the ring
    std::size_t m_lineFloats = 0;  // 3 a destination column
    std::vector<float> m_ring;     // source rows filtered across
    std::vector<float> m_sum;      // the destination row being made
    std::vector<ColorRef> m_in;    // one source row
    std::int32_t m_rowsRead = 0;
    std::int32_t m_rowsMade = 0;
};

// The whole resampling in one call: destination rows go to write in order.
// Returns false as soon as read or write does.
bool ResampleRows(const SampleGrid &source, const SampleGrid &dest, const SourceRowReader &read,
                  const DestRowWriter &write);

}  // namespace quillon
