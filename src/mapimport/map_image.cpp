#include "mapimport/map_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include "files/save_file.h"
#include "geometry/plain_view.h"
#include "mapdata/file_io.h"

namespace quillon {

namespace {

GridError Fail(const std::string &name, const std::string &why) {
    return GridError{name + ": " + why};
}

std::string Pixels(std::int64_t w, std::int64_t h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// Qt's default limit (256 MB) would refuse images that still make grids the
// program accepts. The limit is one setting for the whole process: set once,
// before any import reads, so that no two threads write it at once.
void RaiseAllocationLimit() {
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(MaxGridBytes >> 20)); });
}

// Why a world map of w × h pixels is not one: a plate carrée map of the
// whole globe spans 360° across and 180° down.
GridError CheckAspect(const std::string &name, std::int64_t w, std::int64_t h) {
    if (std::llabs(w - 2 * h) <= MapImageAspectTolerance) return {};
    return Fail(name, "the image is " + Pixels(w, h) +
                          " pixels, not a world map: a plate carrée world map is twice as "
                          "wide as high (such as " + Pixels(2 * h, h) + ")");
}

// Why a grid of w × h cells cannot be used by the program.
GridError CheckGrid(const std::string &name, std::int32_t w, std::int32_t h) {
    if (GridCells(w, h) > MaxGridBytes / 4) {
        return Fail(name, "a grid of " + Pixels(w, h) + " cells is too large (more than " +
                              std::to_string(MaxGridBytes >> 20) + " MiB)");
    }
    if (GridError e = CheckGridSize(w, h, name)) return e;
    return CheckThumbnailSize(w, h, ThumbnailSize{PlainMapWidth, PlainMapHeight}, name);
}

// Why an image of dims cannot even be decoded here: its pixels would take
// more than MaxGridBytes.
GridError CheckDecodable(const std::string &name, QSize dims, QImage::Format decoded) {
    const std::uint64_t depth =
        decoded != QImage::Format_Invalid ? QImage::toPixelFormat(decoded).bitsPerPixel() : 32;
    const std::uint64_t line = (std::uint64_t(dims.width()) * depth + 31) / 32 * 4;
    const std::uint64_t bytes = line * std::uint64_t(dims.height());
    if (bytes <= MaxGridBytes) return {};
    return Fail(name, "the image of " + Pixels(dims.width(), dims.height()) +
                          " pixels is too large to read: it needs " +
                          std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB, more than the " +
                          std::to_string(MaxGridBytes >> 20) + " MiB allowed");
}

// The grid of image's pixels, margins filled from the map.
void FillGrid(const QImage &image, WorldGrid &grid, const MapImageOptions &options) {
    const std::int32_t w = image.width();
    const std::int32_t h = image.height();
    grid.cells = CellStorage(GridCells(w, h));
    ColorRef *cell = grid.cells.data();
    for (std::int32_t y = -2; y <= h + 1; ++y) {
        // Rows above the north pole and below the south pole repeat the edge
        // row; columns past either end wrap around the globe.
        const auto *line =
            reinterpret_cast<const QRgb *>(image.constScanLine(std::clamp(y, 0, h - 1)));
        for (std::int32_t x = -2; x <= w + 1; ++x) {
            const QRgb p = line[((x % w) + w) % w];
            *cell++ = ColorRef(qRed(p)) | ColorRef(qGreen(p)) << 8 |
                      ColorRef(qBlue(p)) << 16;  // COLORREF 0x00BBGGRR
        }
        if (options.progress) options.progress(y + 3, std::int64_t(h) + 4);
    }
    grid.lMapWidth = w;
    grid.lMapHeight = h;
}

GridError Import(QIODevice &device, const std::string &name, WorldGrid &grid,
                 const MapImageOptions &options) {
    const bool resample = options.width != 0 || options.height != 0;
    if (resample) {
        // A size that cannot be used is refused before the image is read.
        if (options.width <= 0 || options.height <= 0) {
            return Fail(name, "the grid size " + Pixels(options.width, options.height) +
                                  " is not a size");
        }
        if (GridError e = CheckGrid(name, options.width, options.height)) return e;
    }
    RaiseAllocationLimit();
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);

    QImage image;
    std::string warning;
    bool sized = false;  // the header was read and told the size
    {
        // Image plugins report damaged files (a truncated PNG or JPEG) as Qt
        // warnings and may still hand back a partly decoded picture, and
        // libpng prints its own errors straight to stderr: while decoding,
        // the warnings are caught and stderr is silenced, so that a damaged
        // image is an error and stderr keeps to the caller's one line.
        files::QuietLibraries quiet;
        // What the header tells is checked before anything is decoded: an
        // image beyond the limit is refused with the limit named (Qt would
        // only say that it cannot read the image data), and one that is no
        // world map, or too large a one, is not read at all.
        if (const QSize dims = reader.size(); dims.isValid()) {
            sized = true;
            if (GridError e = CheckDecodable(name, dims, reader.imageFormat())) return e;
            if (GridError e = CheckAspect(name, dims.width(), dims.height())) return e;
            if (!resample) {
                if (GridError e = CheckGrid(name, dims.width(), dims.height())) return e;
            }
        }
        image = reader.read();
        warning = files::QuietLibraries::Warning();
    }
    if (image.isNull() && !sized) {
        return Fail(name, "cannot read the image: " + reader.errorString().toStdString());
    }
    if (!warning.empty()) return Fail(name, "the image is damaged: " + warning);
    // A picture whose header reads but whose pixels do not (a PNG cut short)
    // is damaged too, even when its reader gave no warning of its own.
    if (image.isNull()) {
        return Fail(name, "the image is damaged: " + reader.errorString().toStdString());
    }
    if (GridError e = CheckAspect(name, image.width(), image.height())) return e;
    const std::int32_t w = resample ? options.width : image.width();
    const std::int32_t h = resample ? options.height : image.height();
    if (!resample) {
        if (GridError e = CheckGrid(name, w, h)) return e;
    }

    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.width() != w || image.height() != h) {
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull()) throw std::bad_alloc();
    FillGrid(image, grid, options);
    return {};
}

// Runs Import with grid emptied first and again on any failure, out of
// memory included.
GridError Guarded(WorldGrid &grid, const std::string &name,
                  const std::function<GridError()> &import) {
    grid = WorldGrid{};
    GridError error;
    try {
        error = import();
    } catch (const std::bad_alloc &) {
        error = Fail(name, "not enough memory to make a grid of the image");
    }
    if (error) grid = WorldGrid{};
    return error;
}

}  // namespace

GridError ImportMapImage(QIODevice &device, const std::string &name, WorldGrid &grid,
                         const MapImageOptions &options) {
    return Guarded(grid, name, [&] { return Import(device, name, grid, options); });
}

GridError ImportMapImage(const std::string &path, WorldGrid &grid, const MapImageOptions &options) {
    return Guarded(grid, path, [&]() -> GridError {
        // Only a regular file is opened, without waiting on a FIFO or
        // touching a device.
        RegularFile file(path);
        switch (file.status()) {
            case RegularFile::Status::Opened:
                break;
            case RegularFile::Status::Missing:
                return Fail(path, "no such file");
            case RegularFile::Status::NotRegular:
                if (file.failedAfterOpen()) {
                    return Fail(path, std::string("cannot open: ") +
                                          FileKindName(file.info().st_mode));
                }
                return Fail(path, std::string("is ") + FileKindName(file.info().st_mode) +
                                      ", not an image");
            case RegularFile::Status::Failed:
                return Fail(path, std::string("cannot open: ") + std::strerror(file.error()));
        }
        QFile device;
        const int fd = file.release();
        if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return Fail(path, "cannot read: " + device.errorString().toStdString());
        }
        return Import(device, path, grid, options);
    });
}

bool IsMapImageFile(const std::string &path) {
    RegularFile file(path);
    if (file.status() != RegularFile::Status::Opened) return false;
    // A complete grid file is a grid, whatever its first bytes look like.
    unsigned char header[GridHeaderBytes];
    if (::pread(file.fd(), header, sizeof header, 0) == ssize_t(sizeof header)) {
        const std::int32_t w = qFromLittleEndian<std::int32_t>(header);
        const std::int32_t h = qFromLittleEndian<std::int32_t>(header + 4);
        if (w >= 0 && h >= 0 && std::uint64_t(file.info().st_size) >= GridFileBytes(w, h)) {
            return false;
        }
    }
    QFile device;
    const int fd = file.release();
    if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    files::QuietLibraries quiet;
    return !QImageReader::imageFormat(&device).isEmpty();
}

}  // namespace quillon
