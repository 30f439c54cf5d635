#pragma once

// What the command-line tools share: reading numbers and sizes from the
// command line, failing with one line on stderr, loading a grid the way the
// program does, writing a file atomically and a progress line on a terminal.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QCommandLineParser>
#include <QImage>
#include <QString>
#include <QStringList>

#include "geometry/plain_view.h"
#include "mapdata/world_grid.h"

namespace quillon::cli {

// Exit codes: 0 success, 1 an input or output that cannot be used, 2 a bad
// command line.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// A failure that ends the tool. Thrown rather than exiting on the spot so
// that a half-written output (QSaveFile) is discarded by its destructor.
class ToolError : public std::runtime_error {
public:
    ToolError(int code, const std::string &message) : std::runtime_error(message), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

[[noreturn]] void UsageError(const std::string &message);
[[noreturn]] void Failure(const std::string &message);

// Runs body and turns what it throws into "<tool>: <message>" on one line of
// stderr and the matching exit code. body returns the exit code.
int Run(const char *tool, const std::function<int()> &body);

// A decimal number as typed: optional sign, digits with "." as the decimal
// point whatever the locale, optional exponent; nothing before or after it.
// Infinities and NaN are refused.
std::optional<double> ParseNumber(std::string_view text);

// The value of option (named in messages) as a number in [lo, hi].
double ParseNumberIn(std::string_view option, std::string_view text, double lo, double hi);

// The largest width or height any tool accepts: keeps x·360, the pixel
// buffer and the image writers far inside their limits.
inline constexpr std::int32_t MaxSide = 20000;

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// "WxH" with 1 <= W, H <= maxSide, decimal digits only.
Size ParseSize(std::string_view option, std::string_view text, std::int32_t maxSide = MaxSide);

// Command-line parsing on top of QCommandLineParser: a bad command line is a
// UsageError naming the problem, an option given twice is refused, and the
// number of positional arguments is checked.
class Options {
public:
    explicit Options(QCommandLineParser &parser) : m_parser(parser) {}
    // Parses args (args[0] is the program). help is shown on stdout for
    // -h/--help, after which Parse returns false and the tool exits with 0.
    bool Parse(const QStringList &args, const QString &help, int positionals);
    bool IsSet(const QString &name) const { return m_parser.isSet(name); }
    // The option's value as UTF-8 ("" when not given).
    std::string Value(const QString &name) const;
    // The value of a required option; a UsageError when it is missing.
    std::string Required(const QString &name) const;
    QStringList Positionals() const { return m_parser.positionalArguments(); }

private:
    QCommandLineParser &m_parser;
};

// The command line as the tool was given it. File names are byte strings that
// need not be valid UTF-8: each byte that is not part of valid UTF-8 is held
// as the lone surrogate U+DC80 … U+DCFF, so that LocalPath gives back exactly
// the bytes typed (QCoreApplication::arguments() would turn them into U+FFFD).
QStringList Arguments(int argc, char **argv);

// A path from the command line (see Arguments) as the file system's bytes.
std::string LocalPath(const QString &path);

// A path argument named option in messages: its bytes, or a UsageError when
// it is empty.
std::string PathArgument(std::string_view option, const QString &path);

// Whether anything (a file, a folder, …) exists at path, following links.
bool PathExists(const std::string &path);

// Opens the input file at path (bytes) for reading. Only a regular file is
// opened, without waiting on the way: a missing path, a folder, a FIFO, a
// device or a socket is a Failure naming the file and what it is; what names
// the content expected ("an image"). The result owns the descriptor.
int OpenInputFile(const std::string &path, const char *what);

// Loads the grid at path as the program does: a missing file is an empty,
// black grid; a file the program would refuse at start-up (not a regular file,
// unreadable, impossible sizes, too large, too large for the 500 × 250
// thumbnail) is a Failure with the loader's message. Every limit is checked
// on the header before the cells are allocated.
WorldGrid LoadUsableGrid(const std::string &path);

// Size of the program's plain map, the thumbnail of the grid.
inline constexpr std::int32_t ThumbWidth = PlainMapWidth;
inline constexpr std::int32_t ThumbHeight = PlainMapHeight;

// Why a grid of width × height cells cannot be used by the program (empty
// when it can): beyond MaxGridBytes, or too large for the thumbnail. path
// names the file in the message.
GridError GridSizeProblem(std::int32_t width, std::int32_t height, const std::string &path);

// The image format of path, from its extension in lower case ("bmp", "png",
// …). A UsageError when there is no extension or it is not one of allowed;
// an empty allowed list means every format Qt can write.
QByteArray OutputFormat(const QString &path, const QList<QByteArray> &allowed);

// The formats Qt writes here that keep a map whole: its full size and its
// colours. Icons (shrunk to a few small sizes) and black-and-white or grey
// formats are left out; OutputFormat says why when one is asked for.
QList<QByteArray> FullSizeFormats();

// The pixel format in which SaveImage writes an image of format: an image
// made in it is written as it is, without a converted copy.
QImage::Format WriteFormat(const QByteArray &format);

// A Failure when a picture in format cannot be width × height pixels (a
// WebP picture has at most 16383 pixels a side, a JPEG 65500), before any
// work is done for it.
void CheckFormatHolds(const QByteArray &format, std::int32_t width, std::int32_t height,
                      const std::string &path);

// A Failure, before any work, when path cannot be written: it names
// something that is not a regular file (after following links), an existing
// file that may not be written, or a folder that is missing or not writable.
// path is in the file system's own encoding.
void CheckOutput(const std::string &path);

// A UsageError when output and input name the same file (links followed):
// writing would destroy the input.
void CheckNotTheInput(const std::string &output, const std::string &input);

// A UsageError when path ends in an image extension (.png, .jpg, …): grid
// data written under such a name would pass for a picture, and an import
// could replace its own source.
void CheckGridOutputName(const std::string &path);

// Writes image to path in format through a temporary file that replaces path
// only once it is complete; only a regular file (or a link to one, which
// stays a link) is replaced. A BMP is written with 24 bits per pixel. path is
// in the file system's own encoding.
// quality: the lossy formats' (JPEG, WebP), 0 … 100; -1 the writer's default.
void SaveImage(const QImage &image, const std::string &path, const QByteArray &format, int quality = -1);

// SaveImage without the conversion: image is written in its own format (a
// PNG with an alpha channel keeps it).
void SaveImageAsIs(const QImage &image, const std::string &path, const QByteArray &format, int quality = -1);

// Whether format is written with loss, so that --quality means something:
// JPEG and WebP.
bool IsLossyFormat(const QByteArray &format);

// Writes grid as a grid file (WriteWorldGrid) to path the same way.
void SaveGrid(const WorldGrid &grid, const std::string &path);

// A progress line on stderr, shown only when stderr is a terminal and erased
// when the work ends.
class Progress {
public:
    Progress(const char *tool, const char *what);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // done of total steps are complete.
    void Show(std::int64_t done, std::int64_t total);

private:
    std::string m_prefix;
    bool m_enabled = false;
    int m_shown = -1;
};

}  // namespace quillon::cli
