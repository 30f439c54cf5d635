// quillon-grid: makes world grid files from images, turns them back into
// images and tells what a grid file holds.
//
//   import  a plate carrée image (longitude -180 … 180 across, latitude 90 … -90
//           down) to a grid file, the margin filled from the map itself
//   export  a grid's map cells (W × H, no margin) to an image
//   info    the sizes and lengths of a grid file and whether the program can
//           use it

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>

#include "cli/cli.h"
#include "cli/render_output.h"
#include "files/band_image.h"
#include "files/save_file.h"
#include "mapdata/bundled_maps.h"
#include "mapdata/map_resample.h"
#include "mapdata/world_grid.h"
#include "mapimport/map_image.h"
#include "paths/install_paths.h"
#include "quillon_version.h"

namespace {

using namespace quillon;
using namespace quillon::cli;

constexpr const char *Tool = "quillon-grid";

const QString GeneralHelp = QStringLiteral(
    "Usage: quillon-grid import IMAGE -o FILE [--size WxH]\n"
    "       quillon-grid export FILE -o IMAGE\n"
    "       quillon-grid info FILE\n"
    "       quillon-grid list\n"
    "\n"
    "  import  turn a plate carree image that Qt reads (PNG, JPEG, BMP...) into a\n"
    "          world grid file\n"
    "  export  write the map cells of a world grid file as an image\n"
    "  info    tell the sizes and length of a world grid file and whether it is\n"
    "          complete, short or unusable\n"
    "  list    list the bundled maps with their sizes, sources and files\n"
    "\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n"
    "\n"
    "quillon-grid COMMAND --help tells more. Exit status: 0 done, 1 unusable input\n"
    "or unwritable output, 2 bad command line; on failure no output file is written.\n");

const QString ImportHelp = QStringLiteral(
    "Usage: quillon-grid import IMAGE -o FILE [--size WxH]\n"
    "\n"
    "Turns IMAGE, a plate carree map of the whole globe (longitude -180 to 180\n"
    "across, latitude 90 to -90 down), into the world grid file FILE. Each cell\n"
    "takes the image's colour at the cell's point, between the pixel centres\n"
    "around it (a wider filter when the grid is coarser than the image); the\n"
    "two-cell margin around the map is filled from the map itself: columns wrap\n"
    "around the globe, rows repeat the edge row. The image\n"
    "must be twice as wide as high, give or take one pixel, as a plate carree map\n"
    "of the whole globe is.\n"
    "\n"
    "  -o FILE     grid file to write; not IMAGE itself, and not a name with an\n"
    "              image extension (.png, .jpg...): use one such as world.dat\n"
    "  --size WxH  make a grid of W x H cells (default: the image's own size; at\n"
    "              most 20000 a side)\n"
    "  -h, --help  show this help\n");

const QString ExportHelp = QStringLiteral(
    "Usage: quillon-grid export FILE -o IMAGE\n"
    "\n"
    "Writes the W x H map of the world grid file FILE as a W x H image, each\n"
    "pixel sampled at its centre, between four cells (the inverse of import);\n"
    "the type follows the extension of IMAGE (.png, .bmp, .jpg...);\n"
    "types that would shrink the map or drop its colours (icons, black and white)\n"
    "are refused.\n"
    "A short file's missing cells are black, as in the program.\n"
    "\n"
    "  -o IMAGE    image to write\n"
    "  -h, --help  show this help\n");

const QString InfoHelp = QStringLiteral(
    "Usage: quillon-grid info FILE\n"
    "\n"
    "Prints what the world grid file FILE holds, one \"key: value\" a line:\n"
    "\n"
    "  width: W                 as stored in the file\n"
    "  height: H                as stored in the file\n"
    "  expected-bytes: N        length of a complete file, 8 + 4 (W + 4) (H + 4),\n"
    "                           or \"none\" when W or H is negative\n"
    "  actual-bytes: N          length of the file\n"
    "  status: S                complete, short or unusable\n"
    "  reason: TEXT             only when unusable: why the program refuses it\n"
    "\n"
    "A complete file may be longer than needed (the rest is ignored); a short\n"
    "file's missing cells read as black; an unusable file stops the program.\n"
    "Exit status: 0 complete or short, 1 unusable or unreadable, 2 bad command line.\n"
    "\n"
    "  -h, --help  show this help\n");

const QString ListHelp = QStringLiteral(
    "Usage: quillon-grid list\n"
    "\n"
    "Lists the world maps that come with Quillon, one a line after a heading:\n"
    "the short name that quillon-render --map takes, the size in cells, the name\n"
    "the program's menu shows, where the map comes from, and its grid file.\n"
    "\n"
    "  -h, --help  show this help\n");

QCommandLineOption HelpOption() {
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}

QCommandLineOption OutputOption(const QString &value) {
    return QCommandLineOption(QStringLiteral("o"), QString(), value);
}

// The one positional argument, a file name, as bytes; a UsageError when it is
// missing or empty.
std::string Positional(const Options &options, const char *name) {
    const QStringList rest = options.Positionals();
    if (rest.isEmpty()) UsageError(std::string(name) + " is missing (see --help)");
    return PathArgument(name, rest.front());
}

[[noreturn]] void NoSuchFile(const std::string &path) { Failure(path + ": no such file"); }

int Import(const QStringList &args) {
    QCommandLineParser parser;
    parser.addOptions({HelpOption(),
                       OutputOption(QStringLiteral("FILE")),
                       {QStringLiteral("size"), QString(), QStringLiteral("WxH")}});
    Options options(parser);
    if (!options.Parse(args, ImportHelp, 1)) return 0;
    const std::string imagePath = Positional(options, "IMAGE");
    options.Required(QStringLiteral("o"));
    const QString out = parser.value(QStringLiteral("o"));
    std::optional<Size> size;
    if (options.IsSet(QStringLiteral("size"))) {
        size = ParseSize("--size", options.Value(QStringLiteral("size")));
    }
    const std::string outPath = PathArgument("-o", out);
    CheckGridOutputName(outPath);
    CheckNotTheInput(outPath, imagePath);
    CheckOutput(outPath);

    // The image is read by its bytes, so that any file name works, and only
    // when it is a regular file; its type is told by its contents.
    MapImageOptions import;
    if (size) {
        import.width = size->width;
        import.height = size->height;
    }
    Progress progress(Tool, "importing");
    import.progress = [&](std::int64_t done, std::int64_t total) { progress.Show(done, total);
};
WorldGrid grid;
if (const GridError e = ImportMapImage(imagePath, grid, import)) Failure(e.message);
SaveGrid(grid, outPath);
return 0;
}  // namespace

// A w × h image of format whose bytes are all zero (black in RGB888), in
// fresh anonymous pages that take no memory until written.
QImage ZeroImage(std::int32_t w, std::int32_t h, QImage::Format format) {
    const qsizetype bytesPerLine =
        (qsizetype(w) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    struct Block {
        void *bytes;
        std::size_t size;
    };
    const std::size_t size = std::size_t(bytesPerLine) * std::size_t(h);
    void *bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    const auto release = [](void *info) {
        const auto *block = static_cast<Block *>(info);
        ::munmap(block->bytes, block->size);
        delete block;
    };
    auto *block = new Block{bytes, size};
    QImage image(static_cast<uchar *>(bytes), w, h, bytesPerLine, format, release, block);
    if (image.isNull()) {
        release(block);
        throw std::bad_alloc();
    }
    return image;
}

int Export(const QStringList &args) {
    QCommandLineParser parser;
    parser.addOptions({HelpOption(), OutputOption(QStringLiteral("IMAGE"))});
    Options options(parser);
    if (!options.Parse(args, ExportHelp, 1)) return 0;
    const std::string gridPath = Positional(options, "FILE");
    options.Required(QStringLiteral("o"));
    const QString out = parser.value(QStringLiteral("o"));
    const QByteArray format = OutputFormat(out, FullSizeFormats());
    const std::string outPath = PathArgument("-o", out);
    CheckNotTheInput(outPath, gridPath);
    CheckOutput(outPath);

    if (!PathExists(gridPath)) NoSuchFile(gridPath);
    const WorldGrid grid = LoadUsableGrid(gridPath);
    const std::int32_t w = grid.lMapWidth;
    const std::int32_t h = grid.lMapHeight;
    if (w == 0 || h == 0) {
        Failure(gridPath + ": the grid has no map cells (" + std::to_string(w) + " x " + std::to_string(h) +
                ")");
    }
    CheckFormatHolds(format, w, h, outPath);
    // Pixel k of the image covers the area whose centre lies half a cell
    // east (and south) of cell k: it is sampled there, between cells k and
    // k + 1, so that importing the image puts every feature back in place.
    // Cells past the end of a short file are black and are not read: even
    // reading untouched memory may make the system give it pages.
    GridHeader header;
    if (const GridError e = ReadGridHeader(gridPath, header)) Failure(e.message);
    const std::uint64_t held =
        header.fileBytes > GridHeaderBytes ? (header.fileBytes - GridHeaderBytes + 3) / 4 : 0;
    std::int32_t nextCell = 0;
    RowResampler cells(
        SampleGrid{w, h, GridPointOffset}, SampleGrid{w, h, PixelCentreOffset}, [&](ColorRef *row) {
            const std::size_t first = grid.Index(0, nextCell++);
            const std::size_t stored = static_cast<std::size_t>(
                std::clamp<std::uint64_t>(held > first ? held - first : 0, 0, std::uint64_t(w)));
            std::copy_n(&grid.cells[first], stored, row);
            std::fill(row + stored, row + w, ColorRef{0});
            return true;
        });
    std::vector<ColorRef> row(static_cast<std::size_t>(w));
    Progress progress(Tool, "exporting");
    if (format == "png" || format == "bmp") {
        // Written band by band: the picture is never whole in memory.
        CheckBandedOutput(format, w, h, outPath);
        const files::SaveError e = files::SaveImageInBands(
            outPath, format, w, h, BandRows(w), [&](QImage &band, std::int32_t firstRow) {
                for (std::int32_t y = 0; y < band.height(); ++y) {
                    cells.Next(row.data());
                    auto *line = reinterpret_cast<std::uint32_t *>(band.scanLine(y));
                    for (std::int32_t x = 0; x < w; ++x) line[x] = PixelOf(row[std::size_t(x)]);
                    progress.Show(firstRow + y + 1, h);
                }
            });
        if (e) Failure(files::QuotedPath(outPath) + ": cannot write: " + e.reason);
        return 0;
    }
    // The picture is made straight in the format it is written in, so that
    // saving makes no converted copy of it.
    const QImage::Format pixels = WriteFormat(format);
    QImage image = ZeroImage(w, h, pixels);
    for (std::int32_t y = 0; y < h; ++y) {
        cells.Next(row.data());
        uchar *line = image.scanLine(y);
        for (std::int32_t x = 0; x < w; ++x) {
            const ColorRef c = row[std::size_t(x)];  // 0x00BBGGRR
            if (pixels == QImage::Format_RGB888) {
                // Black is already there: leaving it unwritten keeps the
                // black rows of a short grid file out of memory.
                if ((c & 0xFFFFFFu) == 0) continue;
                line[3 * x] = uchar(c);
                line[3 * x + 1] = uchar(c >> 8);
                line[3 * x + 2] = uchar(c >> 16);
            } else {  // Format_RGB32
                reinterpret_cast<QRgb *>(line)[x] =
                    qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
            }
        }
        progress.Show(y + 1, h);
    }
    SaveImage(image, outPath, format);
    return 0;
}

int Info(const QStringList &args) {
    QCommandLineParser parser;
    parser.addOption(HelpOption());
    Options options(parser);
    if (!options.Parse(args, InfoHelp, 1)) return 0;
    const std::string path = Positional(options, "FILE");

    // The header and the file's length are all that is read: usable exactly
    // when the program would start with it, as far as the sizes tell.
    GridHeader header;
    if (const GridError e = ReadGridHeader(path, header)) Failure(e.message);
    if (!header.exists) NoSuchFile(path);
    const std::int32_t w = header.width;
    const std::int32_t h = header.height;
    const std::uint64_t actual = header.fileBytes;

    std::string reason;
    const GridError error = GridSizeProblem(w, h, path);
    if (error) {
        reason = error.message;
        if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
    }

    const bool sized = w >= 0 && h >= 0;
    // Exact even for sizes near 2^31, whose length passes 2^64.
    const unsigned __int128 expected =
        sized ? GridHeaderBytes + 4 * static_cast<unsigned __int128>(GridCells(w, h)) : 0;
    const char *status = error                                                ? "unusable"
                         : static_cast<unsigned __int128>(actual) >= expected ? "complete"
                                                                              : "short";
    std::printf("width: %d\nheight: %d\n", int(w), int(h));
    if (sized) {
        std::string digits;
        for (unsigned __int128 v = expected; v != 0 || digits.empty(); v /= 10) {
            digits.insert(digits.begin(), char('0' + int(v % 10)));
        }
        std::printf("expected-bytes: %s\n", digits.c_str());
    } else {
        std::printf("expected-bytes: none\n");
    }
    std::printf("actual-bytes: %llu\nstatus: %s\n", static_cast<unsigned long long>(actual), status);
    if (error) std::printf("reason: %s\n", reason.c_str());
    return error ? ExitFailure : 0;
}

int List(const QStringList &args) {
    QCommandLineParser parser;
    parser.addOption(HelpOption());
    Options options(parser);
    if (!options.Parse(args, ListHelp, 0)) return 0;
    std::vector<std::vector<std::string>> rows{{"NAME", "SIZE", "MAP", "SOURCE", "FILE"}};
    for (const BundledMap &map : BundledMaps()) {
        rows.push_back({map.shortName, std::to_string(map.width) + "x" + std::to_string(map.height),
                        map.displayName, map.source, files::QuotedPath(BundledMapPath(map))});
    }
    // Columns padded to their widest entry (all of them ASCII), the last one
    // not.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto &row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto &row : rows) {
        std::string line;
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
            line += row[i] + std::string(widths[i] - row[i].size() + 2, ' ');
        }
        line += row.back();
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int Main(const QStringList &args) {
    if (args.size() < 2) {
        UsageError("a command is missing: import, export, info or list (see --help)");
    }
    const QString command = args[1];
    if (command == QLatin1String("-h") || command == QLatin1String("--help")) {
        std::fputs(GeneralHelp.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("%s (Quillon) %s\n", Tool, Version);
        return 0;
    }
    // The command's own arguments, parsed as if it were a program of its own.
    QStringList rest = args.mid(2);
    rest.prepend(args[0] + QLatin1Char(' ') + command);
    if (command == QLatin1String("import")) return Import(rest);
    if (command == QLatin1String("export")) return Export(rest);
    if (command == QLatin1String("info")) return Info(rest);
    if (command == QLatin1String("list")) return List(rest);
    UsageError("unknown command '" + command.toStdString() +
               "': use import, export, info or list (see --help)");
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    return Run(Tool, [&] { return Main(Arguments(argc, argv)); });
}
