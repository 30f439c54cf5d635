#include "mapimport/map_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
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

#include <png.h>
#include <tiffio.h>

#include "fileio/file_io.h"
#include "files/save_file.h"
#include "geometry/plain_view.h"
#include "mapdata/map_resample.h"

namespace quillon {

namespace {

GridError Fail(const std::string &name, const std::string &why) { return GridError{name + ": " + why}; }

std::string Pixels(std::int64_t w, std::int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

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
                          "wide as high (such as " +
                          Pixels(2 * h, h) + ")");
}

// Why a grid of w × h cells cannot be used by the program.
GridError CheckGrid(const std::string &name, std::int32_t w, std::int32_t h) {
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
                          " pixels is too large to read: it needs " + ByteSize(bytes) + "; at most " +
                          ByteSize(MaxGridBytes));
}

ColorRef CellOf(QRgb p) {
    return ColorRef(qRed(p)) | ColorRef(qGreen(p)) << 8 | ColorRef(qBlue(p)) << 16;  // 0x00BBGGRR
}

// Makes grid a w × h grid of the imageWidth × imageHeight picture whose
// rows read gives, top first: each cell the picture's colour at the cell's
// point (see mapdata/map_resample.h), the margin filled from the map itself.
// Only a few picture rows are held at a time. False when read fails.
bool FillGrid(std::int32_t imageWidth, std::int32_t imageHeight, std::int32_t w, std::int32_t h,
              const SourceRowReader &read, WorldGrid &grid, const MapImageOptions &options) {
    grid.cells = CellStorage(GridCells(w, h));
    grid.lMapWidth = w;
    grid.lMapHeight = h;
    const auto line = [&](std::int32_t y) { return grid.cells.data() + grid.Index(-2, y); };
    const bool made =
        ResampleRows(SampleGrid{imageWidth, imageHeight, PixelCentreOffset},
                     SampleGrid{w, h, GridPointOffset}, read, [&](std::int32_t y, const ColorRef *row) {
                         // Columns past either end wrap around the globe.
                         ColorRef *cells = line(y) + 2;
                         std::copy_n(row, w, cells);
                         for (const std::int32_t x : {-2, -1, w, w + 1}) cells[x] = row[((x % w) + w) % w];
                         if (options.progress) options.progress(y + 1, h);
                         return true;
                     });
    if (!made) return false;
    // Rows above the north pole and below the south pole repeat the edge row.
    const std::size_t stride = grid.Stride();
    for (const std::int32_t y : {-2, -1}) std::copy_n(line(0), stride, line(y));
    for (const std::int32_t y : {h, h + 1}) std::copy_n(line(h - 1), stride, line(y));
    return true;
}

// Why libtiff cannot decode the TIFF on device as colours, in its own words
// ("Sorry, can not handle images with 64-bit samples"), or "" when it can,
// or when device cannot be read again from its start. Qt reads TIFFs through
// libtiff and refuses the same layouts without saying why.
std::string TiffLayoutProblem(QIODevice &device) {
    if (device.isSequential() || !device.seek(0)) return {};
    const auto io = [](thandle_t handle) { return static_cast<QIODevice *>(handle); };
    const TIFFReadWriteProc read = [](thandle_t h, void *data, tmsize_t n) -> tmsize_t {
        return tmsize_t(static_cast<QIODevice *>(h)->read(static_cast<char *>(data), n));
    };
    const TIFFReadWriteProc write = [](thandle_t, void *, tmsize_t) -> tmsize_t { return 0; };
    const TIFFSeekProc seek = [](thandle_t h, toff_t offset, int whence) -> toff_t {
        auto *device = static_cast<QIODevice *>(h);
        const qint64 base = whence == SEEK_CUR ? device->pos() : whence == SEEK_END ? device->size() : 0;
        const qint64 to = base + qint64(offset);
        return device->seek(to) ? toff_t(to) : toff_t(-1);
    };
    const TIFFCloseProc close = [](thandle_t) { return 0; };
    const TIFFSizeProc size = [](thandle_t h) { return toff_t(static_cast<QIODevice *>(h)->size()); };
    const TIFFMapFileProc map = [](thandle_t, void **, toff_t *) { return 0; };
    const TIFFUnmapFileProc unmap = [](thandle_t, void *, toff_t) {};
    // libtiff's complaints on the way go nowhere: its verdict is asked for.
    const TIFFErrorHandlerExtR quiet = [](TIFF *, void *, const char *, const char *, va_list) { return 1; };
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return {};
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    // "m": read through the procedures above, never mapped.
    TIFF *tiff =
        TIFFClientOpenExt("image", "rm", io(&device), read, write, seek, close, size, map, unmap, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) return {};
    char message[1024] = "";
    const bool decodable = TIFFRGBAImageOK(tiff, message) != 0;
    TIFFClose(tiff);
    return decodable ? std::string() : std::string(message);
}

// A PNG that is not interlaced, told by its first bytes (left unread): its
// rows can be decoded one at a time.
bool IsRowByRowPng(QIODevice &device) {
    static constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
    // The signature, IHDR's length and type, width, height, depth, colour
    // type, compression, filter, and the interlace method last.
    const QByteArray head = device.peek(29);
    return head.size() == 29 && head.startsWith(QByteArray::fromRawData(Signature, 8)) &&
           head.mid(12, 4) == "IHDR" && head[28] == 0;
}

// A PNG decoded a row at a time by libpng, each row as 0x00BBGGRR colours:
// palettes and grey expanded, 16-bit samples scaled to 8, alpha dropped (the
// colours kept as they are, as a conversion to an opaque image keeps them).
// libpng reports errors by a long jump back into the function that called
// it, so each function that calls libpng sets its own jump point and holds
// nothing with a destructor.
class PngRows {
public:
    explicit PngRows(QIODevice &device) : m_device(device) {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Error, Warning);
        if (m_png != nullptr) m_info = png_create_info_struct(m_png);
        if (m_info == nullptr) {
            png_destroy_read_struct(&m_png, nullptr, nullptr);
            throw std::bad_alloc();
        }
        png_set_read_fn(m_png, this, Read);
    }
    ~PngRows() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngRows(const PngRows &) = delete;
    PngRows &operator=(const PngRows &) = delete;

    // Reads the header and sets the decoding up; false on an error.
    bool Start() {
        if (setjmp(png_jmpbuf(m_png))) return false;
        png_read_info(m_png, m_info);
        png_set_expand(m_png);
        png_set_scale_16(m_png);
        png_set_strip_alpha(m_png);
        png_set_gray_to_rgb(m_png);
        // R, G, B and a zero byte: 0x00BBGGRR on a little-endian machine.
        png_set_filler(m_png, 0, PNG_FILLER_AFTER);
        png_read_update_info(m_png, m_info);
        if (png_get_rowbytes(m_png, m_info) != 4 * std::size_t(Width())) {
            png_error(m_png, "unexpected row layout");
        }
        return true;
    }
    std::int32_t Width() const { return std::int32_t(png_get_image_width(m_png, m_info)); }
    std::int32_t Height() const { return std::int32_t(png_get_image_height(m_png, m_info)); }

    // Decodes the next row into row (Width() colours); false on an error.
    bool Row(ColorRef *row) {
        if (setjmp(png_jmpbuf(m_png))) return false;
        png_read_row(m_png, reinterpret_cast<png_bytep>(row), nullptr);
        return true;
    }
    // Reads the rest of the file after the rows (the end of the compressed
    // data and its checksum); false on an error.
    bool End() {
        if (setjmp(png_jmpbuf(m_png))) return false;
        png_read_end(m_png, nullptr);
        return true;
    }
    // What went wrong, after a false.
    const char *Message() const { return m_message; }

private:
    static void Read(png_structp png, png_bytep data, std::size_t length) {
        auto *self = static_cast<PngRows *>(png_get_io_ptr(png));
        if (self->m_device.read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length)) {
            png_error(png, "the file ends before the image does");
        }
    }
    static void Error(png_structp png, png_const_charp message) {
        auto *self = static_cast<PngRows *>(png_get_error_ptr(png));
        std::snprintf(self->m_message, sizeof self->m_message, "%s", message);
        png_longjmp(png, 1);
    }
    // Warnings are about chunks the decoding does not use (colour profiles,
    // text), not about the pixels.
    static void Warning(png_structp, png_const_charp) {}

    QIODevice &m_device;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    char m_message[200] = "";
};

// The PNG on device made into a grid band by band: the decoded picture is
// never whole in memory, only the grid and a few rows.
GridError ImportPng(QIODevice &device, const std::string &name, WorldGrid &grid,
                    const MapImageOptions &options) {
    PngRows png(device);
    if (!png.Start()) return Fail(name, std::string("cannot read the image: ") + png.Message());
    const bool resample = options.width != 0 || options.height != 0;
    const std::int32_t iw = png.Width();
    const std::int32_t ih = png.Height();
    if (GridError e = CheckAspect(name, iw, ih)) return e;
    const std::int32_t w = resample ? options.width : iw;
    const std::int32_t h = resample ? options.height : ih;
    if (!resample) {
        if (GridError e = CheckGrid(name, w, h)) return e;
    }
    const bool read = FillGrid(
        iw, ih, w, h, [&](ColorRef *row) { return png.Row(row); }, grid, options);
    if (!read || !png.End()) {
        return Fail(name, std::string("the image is damaged: ") + png.Message());
    }
    return {};
}

GridError Import(QIODevice &device, const std::string &name, WorldGrid &grid,
                 const MapImageOptions &options) {
    const bool resample = options.width != 0 || options.height != 0;
    if (resample) {
        // A size that cannot be used is refused before the image is read.
        if (options.width <= 0 || options.height <= 0) {
            return Fail(name, "the grid size " + Pixels(options.width, options.height) + " is not a size");
        }
        if (GridError e = CheckGrid(name, options.width, options.height)) return e;
    }
    if (IsRowByRowPng(device)) return ImportPng(device, name, grid, options);

    RaiseAllocationLimit();
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);

    QImage image;
    std::string warning;
    bool sized = false;  // the header was read and told the size
    QByteArray type;     // the image's type, as Qt's reader names it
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
        type = reader.format();
        image = reader.read();
        warning = files::QuietLibraries::Warning();
    }
    if (image.isNull() && !sized) {
        return Fail(name, "cannot read the image: " + reader.errorString().toStdString());
    }
    // Qt's reader may decode into a wider format than the one its header
    // check named (a one-bit TIFF into 32-bit colours) and refuse it then,
    // with a warning that is about the size, not damage.
    if (sized && image.isNull() && warning.find("allocation limit") != std::string::npos) {
        return Fail(name, "the image is too large to read: Qt's reader asks for more than " +
                              ByteSize(MaxGridBytes) + " to decode it; at most " + ByteSize(MaxGridBytes));
    }
    if (!warning.empty()) return Fail(name, "the image is damaged: " + warning);
    // A picture whose header reads but whose pixels do not (a PNG cut short)
    // is damaged too, even when its reader gave no warning of its own,
    // unless it is a TIFF whose layout (bits a sample, sample format) Qt
    // cannot read at all.
    if (image.isNull() && type == "tiff") {
        if (const std::string why = TiffLayoutProblem(device); !why.empty()) {
            return Fail(name, "this kind of TIFF image is not supported: " + why);
        }
    }
    if (image.isNull()) {
        return Fail(name, "the image is damaged: " + reader.errorString().toStdString());
    }
    if (GridError e = CheckAspect(name, image.width(), image.height())) return e;
    const std::int32_t w = resample ? options.width : image.width();
    const std::int32_t h = resample ? options.height : image.height();
    if (!resample) {
        if (GridError e = CheckGrid(name, w, h)) return e;
    }

    // Each row is converted on its own as it is needed, so that no converted
    // copy of the whole picture is made.
    std::int32_t next = 0;
    const auto readRow = [&](ColorRef *row) {
        const QImage line = image.copy(0, next++, image.width(), 1).convertToFormat(QImage::Format_RGB32);
        if (line.isNull()) throw std::bad_alloc();
        const auto *pixels = reinterpret_cast<const QRgb *>(line.constScanLine(0));
        for (std::int32_t x = 0; x < image.width(); ++x) row[x] = CellOf(pixels[x]);
        return true;
    };
    FillGrid(image.width(), image.height(), w, h, readRow, grid, options);
    return {};
}

// Runs Import with grid emptied first and again on any failure, out of
// memory included.
GridError Guarded(WorldGrid &grid, const std::string &name, const std::function<GridError()> &import) {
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
        case RegularFile::Status::Opened: break;
        case RegularFile::Status::Missing: return Fail(path, "no such file");
        case RegularFile::Status::NotRegular:
            if (file.failedAfterOpen()) {
                return Fail(path, std::string("cannot open: ") + FileKindName(file.info().st_mode));
            }
            return Fail(path, std::string("is ") + FileKindName(file.info().st_mode) + ", not an image");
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
