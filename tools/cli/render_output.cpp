/*
 * Renders the rectangular or round map and writes it to a file, in bands where the format allows
 * it. Each public save function wraps a renderer, the progress display and the caller's hook in
 * one fill callback, and SaveDrawnMap decides whether that callback runs per band or once for the
 * whole picture. The renderer keeps its own position between calls, so bands have to be filled
 * from the top down, without gaps.
 */
#include "cli/render_output.h"

#include <algorithm>

#include "cli/geotiff.h"
#include "cli/views.h"
#include "files/band_image.h"
#include "paint/image_target.h"
#include "render/render_map.h"
#include "render/render_round.h"

namespace quillon::cli {

static_assert(files::BandFormat == MapImageFormat, "bands are map images");

std::int32_t BandRows(std::int32_t width) {
    // A width of 1600 gives 8388608 / 6400 = 1310 rows. Above 2097152 pixels the quotient is 0,
    // and the clamp raises it to one row. The width must not be 0, as it is a divisor.
    return std::int32_t(std::clamp<std::int64_t>(BandBytes / (4 * std::int64_t{width}), 1, MaxRenderSide));
}

void CheckBandedOutput(const QByteArray &format, std::int32_t width, std::int32_t height,
                       const std::string &path) {
    if (const files::SaveError e = files::BandImageProblem(format, width, height)) {
        Failure(files::QuotedPath(path) + ": " + e.reason);
    }
}

bool WrittenInBands(const QByteArray &format) { return format == "bmp" || format == "png"; }

namespace {

// Writes the size.width × size.height picture that draw makes band by band:
// BMP and PNG in bands, any other format drawn as one band and written
// whole; with alpha, the pixels' top byte is their opacity (SaveImageWithAlpha).
// A TIFF with georef is a GeoTIFF.
void SaveDrawnMap(Size size, const QByteArray &format, const std::string &path, const BandHook &draw,
                  int quality, bool alpha, const Georeference *georef) {
    // The whole picture is one band starting at row 0, so the same callback serves both paths.
    // Here a georeferenced TIFF takes precedence over alpha.
    if (!WrittenInBands(format)) {
        QImage image = NewMapImage(size.width, size.height);
        if (image.isNull()) throw std::bad_alloc();
        draw(image, 0);
        if (georef && (format == "tif" || format == "tiff"))
            SaveGeoTiff(image, *georef, path);
        else if (alpha)
            SaveImageWithAlpha(std::move(image), path, format, quality);
        else
            SaveImage(image, path, format, quality);
        return;
    }
    // The quality is not passed on, so it has no effect on BMP and PNG.
    const files::SaveError e =
        files::SaveImageInBands(path, format, size.width, size.height, BandRows(size.width), draw, alpha);
    if (e) Failure(files::QuotedPath(path) + ": cannot write: " + e.reason);
}

}  // namespace

void SaveRenderedMap(const WorldGrid &grid, const RotatedView &view, Size size, const QByteArray &format,
                     const std::string &path, Progress *progress, const BandHook &hook, int quality,
                     const Georeference *georef) {
    BandRenderer renderer(grid, view, size.width, size.height);
    const std::int64_t total = std::int64_t{size.width} * size.height;
    const auto fill = [&](QImage &band, std::int32_t firstRow) {
        // Pixels finished in earlier bands. Within a band progress arrives by column, each worth
        // the band's rows: at width 1600, a band of 490 rows starting at row 1310 shows 2096000 +
        // 490 after its first column.
        const std::int64_t before = std::int64_t{firstRow} * size.width;
        const std::int64_t rows = band.height();
        renderer.RenderNext(ImageTarget(band), 0, [&](std::int32_t x) {
            if (progress) progress->Show(before + (x + 1) * rows, total);
        });
        // The hook runs last, since rendering afterwards would overwrite what it painted.
        if (hook) hook(band, firstRow);
    };
    SaveDrawnMap(size, format, path, fill, quality, false, georef);
}

void SaveRenderedRound(const WorldGrid &grid, const RoundView &view, Size size, const QByteArray &format,
                       const std::string &path, Progress *progress, const BandHook &hook, int quality,
                       const Georeference *georef) {
    RoundBandRenderer renderer(grid, view, size.width, size.height, 0);
    // Progress counts rows against the full height here, not pixels as in SaveRenderedMap.
    const auto fill = [&](QImage &band, std::int32_t firstRow) {
        renderer.RenderNext(ImageTarget(band), [&](std::int32_t y) {
            if (progress) progress->Show(y + 1, size.height);
        });
        if (hook) hook(band, firstRow);
    };
    SaveDrawnMap(size, format, path, fill, quality, true, georef);
}

}  // namespace quillon::cli
