#pragma once

// quillon-render's output: the rotated map drawn and written band by band, so
// that a map of any size needs the grid, one band and a few MB of memory.
//
// Painting over the map (marks, overlays, shading) happens per band through a
// BandHook, called after a band is drawn and before it is written. A painter
// that draws on the whole map paints onto a band with its origin moved up by
// firstRow:
//
//     [&](QImage &band, std::int32_t firstRow) {
//         QPainter painter(&band);
//         painter.translate(0, -firstRow);  // map coordinates from here on
//         DrawMarks(painter);               // clipped to the band
//     };
//
// Whatever is drawn across a band edge must be drawn by both bands (the
// clipping of each keeps its own rows), so a hook draws everything that
// touches its rows, not only what starts in them. Drawn so, the bands make
// exactly the picture painted whole, except with antialiasing: Qt's
// antialiased lines (not its ellipses) come out up to a few levels different
// once the painter is translated, near band edges or not.

#include <cstdint>
#include <functional>
#include <string>

#include <QByteArray>
#include <QImage>

#include "cli/cli.h"
#include "cli/georef.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"
#include "mapdata/world_grid.h"

namespace quillon::cli {

// The largest width or height quillon-render draws. The map's definition
// forms x·360 and y·180 as signed 32-bit products, so a side stays below
// 2^31 / 360; the formats allow more (a PNG side 2^31 - 1, a BMP side 2^31 - 1
// with the whole file below 4 GiB, which CheckBandedOutput checks).
inline constexpr std::int32_t MaxRenderSide = 5965232;

// Bytes of one band (at least one row): about 8 MiB, the rows of a
// 1600 × 800 map in one band.
inline constexpr std::int64_t BandBytes = std::int64_t{8} << 20;

// Rows of a band for a map width pixels wide.
std::int32_t BandRows(std::int32_t width);

// Called with each band of the map, drawn and not yet written: band holds
// map rows firstRow … firstRow + band.height() - 1, the full width, in
// MapImageFormat. It may be painted on, not resized or replaced.
using BandHook = std::function<void(QImage &band, std::int32_t firstRow)>;

// A Failure, before any work, when a width × height map cannot be written in
// format ("bmp" or "png"): a BMP file of 4 GiB or more.
void CheckBandedOutput(const QByteArray &format, std::int32_t width, std::int32_t height,
                       const std::string &path);

// Whether maps in format are written band by band: BMP and PNG.
bool WrittenInBands(const QByteArray &format);

// Draws the size.width × size.height map of view on grid (RenderMap's pixels)
// and writes it to path in format, through a temporary file as SaveImage
// does: BMP and PNG band by band, with the bytes SaveImage writes for the
// whole map; any other format Qt writes (JPEG, WebP, TIFF, at quality for
// the lossy ones) drawn whole, as one band, and written by SaveImage. hook,
// if given, paints on each band before it is written; progress, if given,
// shows the share of pixels drawn. With georef, a TIFF is written as a
// GeoTIFF that carries it (SaveGeoTiff); other formats are written as
// without it.
void SaveRenderedMap(const WorldGrid &grid, const RotatedView &view, Size size, const QByteArray &format,
                     const std::string &path, Progress *progress, const BandHook &hook = {}, int quality = -1,
                     const Georeference *georef = nullptr);

// The round map of view in a size.width × size.height picture (RenderRound's
// pixels, 0 outside the disc) written to path as SaveRenderedMap writes the
// rectangle: BMP and PNG band by band, PNG with the outside transparent, BMP
// with it black; other formats drawn whole and written by SaveImageWithAlpha.
// The files are those of the whole picture written by SaveImageWithAlpha.
// hook, progress and georef as for SaveRenderedMap (the band in
// MapImageFormat, its top byte the opacity: 0 outside the disc).
void SaveRenderedRound(const WorldGrid &grid, const RoundView &view, Size size, const QByteArray &format,
                       const std::string &path, Progress *progress, const BandHook &hook = {},
                       int quality = -1, const Georeference *georef = nullptr);

}  // namespace quillon::cli
