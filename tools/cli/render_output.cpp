#include "cli/render_output.h"

#include <algorithm>

#include "files/band_image.h"
#include "paint/image_target.h"
#include "render/render_map.h"
#include "cli/views.h"

namespace quillon::cli {

static_assert(files::BandFormat == MapImageFormat, "bands are map images");

std::int32_t BandRows(std::int32_t width) {
    return std::int32_t(std::clamp<std::int64_t>(BandBytes / (4 * std::int64_t{width}), 1,
                                                 MaxRenderSide));
}

void CheckBandedOutput(const QByteArray &format, std::int32_t width, std::int32_t height,
                       const std::string &path) {
    if (const files::SaveError e = files::BandImageProblem(format, width, height)) {
        Failure(files::QuotedPath(path) + ": " + e.reason);
    }
}

bool WrittenInBands(const QByteArray &format) { return format == "bmp" || format == "png"; }

void SaveRenderedMap(const WorldGrid &grid, const RotatedView &view, Size size,
                     const QByteArray &format, const std::string &path, Progress *progress,
                     const BandHook &hook, int quality) {
    BandRenderer renderer(grid, view, size.width, size.height);
    const std::int64_t total = std::int64_t{size.width} * size.height;
    const auto fill = [&](QImage &band, std::int32_t firstRow) {
        const std::int64_t before = std::int64_t{firstRow} * size.width;
        const std::int64_t rows = band.height();
        renderer.RenderNext(ImageTarget(band), 0, [&](std::int32_t x) {
            if (progress) progress->Show(before + (x + 1) * rows, total);
        });
        if (hook) hook(band, firstRow);
    };
    if (!WrittenInBands(format)) {
        QImage image = NewMapImage(size.width, size.height);
        if (image.isNull()) throw std::bad_alloc();
        fill(image, 0);
        SaveImage(image, path, format, quality);
        return;
    }
    const files::SaveError e = files::SaveImageInBands(path, format, size.width, size.height,
                                                       BandRows(size.width), fill);
    if (e) Failure(files::QuotedPath(path) + ": cannot write: " + e.reason);
}

}  // namespace quillon::cli
