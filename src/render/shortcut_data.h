#pragma once

// The plain data of the proven shortcut (shortcut.h): what depends on one
// column or one row of a render, and what an arithmetic pass finds out about
// its pixels. Data only, no code, so that the vector passes (compiled for
// other instruction sets, shortcut_vector.h) can share it.

#include <cstdint>

#include "mapdata/pixel_target.h"

namespace quillon::shortcut {

// Everything that depends on one column (direction) only.
struct Column {
    double alpha;  // direction, exactly as the reference computes it
    double su;     // sin u, u = -alpha
    double cu;     // cos u
};

// Everything that depends on one row (distance) only.
struct Row {
    double delta;       // distance, exactly as the reference computes it
    double sd;          // sin δ
    double cd;          // cos δ
    double sdSinTheta;  // sin δ · sin θ, the first product of s
    double cosThetaCd;  // cos θ · cos δ, the second term of s
    // Candidate test thresholds on S (see SetTestThresholds).
    double passLo, passHi, failLo, failHi;
};

// Most pixels an arithmetic pass takes.
constexpr std::int32_t MaxChunk = 16;

// What the arithmetic pass found out about one pixel.
// (Both candidates failing, NoLongitude, needs a top longitude beyond 2^43
// radians; within |b| <= 64 it does not happen, so it is left to the exact
// path with the other undecided pixels.)
enum Decision : std::int32_t {
    Candidate1 = 1,  // the first candidate certainly passes
    Candidate2 = 2,  // the first certainly fails, the second certainly passes
    Unsure = 3,      // take the exact path
};

// The arithmetic pass's findings for each pixel of a pass (plain arrays, so
// that the vector passes can use them without any library code).
struct RowPass {
    double s[MaxChunk], d[MaxChunk], q[MaxChunk], eq[MaxChunk];
    std::int32_t row[MaxChunk], column[MaxChunk];  // where the searches start
    std::int32_t decision[MaxChunk];
};

// What the vector passes read of a render: the values and tables of
// ShortcutFrame as plain numbers and pointers.
struct VectorFrame {
    double sinTheta = 0, cosTheta = 0;
    double sinC1 = 0, cosC1 = 0;
    double rowsPerRadian = 0;
    double base1 = 0, perRadian1 = 0, offset1 = 0;  // lon1
    double base2 = 0, perRadian2 = 0, offset2 = 0;  // lon2
    std::int32_t h = 0;
    std::int32_t columns1 = 0, columns2 = 0;            // the tables' sizes less one
    std::int32_t start2 = 0;                            // where lon2 begins in the joined tables
    std::int32_t stride = 0;                            // cells from one grid row to the next
    const double *rowSin = nullptr, *rowCos = nullptr;  // as ShortcutFrame's
    // lon1's and lon2's lo, hi and label joined, lon2 from start2 on.
    const double *lo = nullptr, *hi = nullptr;
    const std::int32_t *label = nullptr;
    const ColorRef *cells = nullptr;  // map cell (0, 0)
};

// The pixels of a vector pass: pixel i has the distance rows[ring[i]], or
// rows[i / lanesPerRow] when ring is null (lanesPerRow a multiple of 8), and
// the direction directions[step[i]], or (su[i], cu[i]) when step is null.
struct PassPixels {
    const Row *rows = nullptr;
    const std::int32_t *ring = nullptr;
    std::int32_t lanesPerRow = MaxChunk;
    const Column *directions = nullptr;
    const std::int32_t *step = nullptr;
    const double *su = nullptr, *cu = nullptr;
};

// A vector pass over the pixels 0 … n-1 of a pass (n <= MaxChunk). Fills out
// as PixelPass does for every pixel, and returns as a bit mask (bit i for
// pixel i) the pixels whose first guesses of both searches are already
// certain, with the index of each one's cell (from map cell (0, 0), as
// ShortcutCell gives it) in cells[i]; for every other pixel cells[i] is the
// cell where its searches start, always a cell of the grid. The arrays are
// read and written up to MaxChunk entries whatever n is (entries n …
// MaxChunk-1 of ring, step, su and cu must hold valid values; their results
// are not used).
using VectorPass = std::uint32_t (*)(const VectorFrame &f, const PassPixels &in, std::int32_t n, RowPass &out,
                                     std::int32_t *cells);

}  // namespace quillon::shortcut
