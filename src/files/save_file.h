#pragma once

// Writing output files safely, for the large-image window and the tools alike.
//
// A file is written whole or not at all: into a temporary file beside its
// final place, which takes the final name only once it is complete and on
// disk. An existing file keeps its contents until then, and stays whole when
// anything fails.
//
// Only regular files are ever replaced. A name that, after following
// symbolic links, names a folder, a device, a named pipe or a socket is
// refused: renaming a new file over it would replace the node itself (a link
// to /dev/null would replace /dev/null). A symbolic link to a regular file
// stays a link: the file it names is replaced. A link to a name that does not
// exist yet creates that name.
//
// Paths are the bytes the file system sees (QFile::encodeName of a Qt
// string): no name is changed on its way to the system. Reasons are one line
// of text from the system where it has one ("No space left on device"),
// without the path, so callers put them into their own messages.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

namespace quillon::files {

// Why a file cannot be written as path, or "" when it can.
struct SaveError {
    std::string reason;  // one line, without the path
    explicit operator bool() const noexcept { return !reason.empty(); }
};

// Why the existing path is no place for a file: after following symbolic
// links it names something other than a regular file ("is a folder, not a
// file", …). "" when path does not exist, is a regular file or a link to one,
// and for every other problem (those are OutputProblem's).
SaveError NotARegularFile(const std::string &path);

// Everything that can be known about writing path without writing anything:
// NotARegularFile, an existing file that may not be written, and the folder
// that receives it (after following links) missing, not a folder or not
// writable. Tools ask this before their work, so that a long render does not
// end in "No such file or directory".
SaveError OutputProblem(const std::string &path);

// Writes image to path in format ("bmp", "png", …) as described above. Qt
// writes an RGB32 image as a 24-bit bitmap. A PNG goes through PngWriter
// (png_writer.h): indexed, 8-bit RGB, or RGBA when the image has an alpha
// channel, with the image's pixels and resolution. A library's own
// complaints (an image plugin's warnings on stderr) are kept out of stderr:
// the reason says what failed.
// quality (0 … 100, -1: the writer's default) is the lossy writers' (JPEG,
// WebP); the others ignore it.
SaveError SaveImage(const QImage &image, const std::string &path, const QByteArray &format, int quality = -1);

// Writes size bytes from data to path as described above.
SaveError SaveBytes(const char *data, std::size_t size, const std::string &path);

// Writes size bytes from data onwards; false when they cannot be written.
using ByteWriter = std::function<bool(const char *data, std::size_t size)>;

// Writes to path as described above what produce hands to its writer, in as
// many pieces as it likes; produce returns false to give up (after a failed
// write, whose system reason is then the error, or for a reason of its own:
// "the data could not be made").
SaveError SaveWritten(const std::string &path, const std::function<bool(const ByteWriter &write)> &produce);

// Writes size bytes from data at byte offset of the file; false when they
// cannot be written.
using PositionedWriter = std::function<bool(std::uint64_t offset, const char *data, std::size_t size)>;

// SaveWritten for producers that put their pieces out of order (a bitmap's
// rows go bottom up): the file is as long as its furthest piece, and a gap
// left unwritten reads as zeros.
SaveError SaveWrittenAt(const std::string &path,
                        const std::function<bool(const PositionedWriter &write)> &produce);

// While it lives, stderr goes nowhere and Qt's warnings are kept, not shown:
// image plugins report failures there (libpng prints "libpng error: Write
// Error" itself, a truncated JPEG draws a warning), and the caller reports
// them in one line of its own. Any thread may hold one, several at once:
// stderr comes back when the last of them ends.
class QuietLibraries {
public:
    QuietLibraries();
    ~QuietLibraries();
    QuietLibraries(const QuietLibraries &) = delete;
    QuietLibraries &operator=(const QuietLibraries &) = delete;

    // The first warning given on this thread meanwhile, on one line, or "".
    static std::string Warning();
};

// path as it may appear in a one-line message: unchanged when it holds no
// control characters, otherwise in double quotes with C escapes (\n, \t,
// \xHH; \\ and \" inside the quotes), so that a name with a newline can
// neither break the line nor pass for another name.
std::string QuotedPath(std::string_view path);

}  // namespace quillon::files
