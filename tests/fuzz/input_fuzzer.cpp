// libFuzzer target for the readers of what a user or a file hands the
// program besides grids and atlases. The first byte chooses the reader, the
// rest is its input:
//   0  a moment in ISO 8601 as --night reads it: refused, or a finite
//      number of seconds;
//   1  the settings file (INI) as the window reads its choices at start:
//      whatever it holds gives usable choices, and those stored and read
//      again are the same;
//   2  a map image as "Open map image…" and --grid read it (from memory, and
//      as a file for the check that tells images from grids): refused with
//      one line and an empty grid, or a grid of the image's size, 2:1 within
//      a pixel, with its margin.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSettings>
#include <QTemporaryDir>

#include "cli/moment.h"
#include "mainwindow/window_choices.h"
#include "mapimport/map_image.h"

namespace {

using namespace quillon;

// Images larger than this many pixels are skipped: the import checks their
// header like any other's, and decoding each would only spend the run.
constexpr std::int64_t SkippedAbove = std::int64_t{1} << 20;

void Check(bool ok) {
    if (!ok) std::abort();
}

bool WriteAll(int fd, const char *data, std::size_t size) {
    if (::ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void Moment(std::string_view text) {
    const std::optional<double> seconds = cli::ReadMoment(text);
    if (seconds) Check(std::isfinite(*seconds));
}

void Settings(const QByteArray &text) {
    static QTemporaryDir folder;
    static bool ready = [] {
        Check(folder.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
        QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        Check(QDir().mkpath(folder.path() + QStringLiteral("/Quillon")));
        return true;
    }();
    (void)ready;
    QFile file(folder.path() + QStringLiteral("/Quillon/Quillon.conf"));
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(text) == text.size());
    file.close();

    const WindowChoices read = LoadWindowChoices(QLocale::c());
    Check(read.units == Units::Km || read.units == Units::Mi || read.units == Units::Nmi);
    Check(!read.imageFile || !read.map.isEmpty());
    SaveWindowChoices(read);
    Check(LoadWindowChoices(QLocale::c()) == read);
}

void Image(const QByteArray &bytes) {
    {
        QBuffer probe;
        probe.setData(bytes);
        probe.open(QIODevice::ReadOnly);
        QImageReader reader(&probe);
        reader.setDecideFormatFromContent(true);
        const QSize dims = reader.size();
        if (dims.isValid() && std::int64_t(dims.width()) * dims.height() > SkippedAbove) return;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    Check(buffer.open(QIODevice::ReadOnly));
    WorldGrid grid;
    const GridError error = ImportMapImage(buffer, "image", grid);
    if (error) {
        Check(grid.lMapWidth == 0 && grid.lMapHeight == 0 && grid.cells.empty());
        Check(error.message.find('\n') == std::string::npos);
    } else {
        const std::int64_t w = grid.lMapWidth, h = grid.lMapHeight;
        Check(w >= 1 && h >= 1 && std::abs(w - 2 * h) <= MapImageAspectTolerance);
        Check(grid.cells.size() == std::size_t((w + 4) * (h + 4)));
    }
    // The same bytes as a file: told apart from a grid file by contents.
    static const int fd = ::memfd_create("map", MFD_CLOEXEC);
    Check(fd >= 0);
    Check(WriteAll(fd, bytes.constData(), std::size_t(bytes.size())));
    const bool image = IsMapImageFile("/proc/self/fd/" + std::to_string(fd));
    if (!error) Check(image);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // Image plugins and settings want an application object. The image
    // plugins' complaints about damaged input are expected: kept quiet.
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;
    switch (data[0] % 3) {
    case 0: Moment(std::string_view(rest, length)); break;
    case 1: Settings(QByteArray(rest, qsizetype(length))); break;
    default: Image(QByteArray(rest, qsizetype(length))); break;
    }
    return 0;
}
