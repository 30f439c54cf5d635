/*
 * Carries what command-line tools share: error reporting, option and number parsing, file name
 * handling, checks on inputs and outputs, saving and a progress display. A problem is thrown as a
 * ToolError by UsageError or Failure and travels up to Run, which prints it as one line and
 * returns its exit code. Arguments and LocalPath are a pair: the first hides undecodable bytes in
 * the QString, the second restores them, so file names must pass through both. The savers here do
 * not call OutputFormat, CheckFormatHolds, CheckOutput or CheckNotTheInput; a caller that needs
 * those checks makes them first.
 */
#include "cli/cli.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include "fileio/file_io.h"
#include "files/save_file.h"

namespace quillon::cli {

// Must not return: ParseNumberIn dereferences its optional right after calling this, and ParseSize
// goes on to split the text.
void UsageError(const std::string &message) { throw ToolError(ExitUsage, message); }

void Failure(const std::string &message) { throw ToolError(ExitFailure, message); }

namespace {

// Messages go out as exactly one line, whatever a library put into them.
std::string OneLine(std::string text) {
    for (char &c : text) {
        // Line breaks become spaces, so words on both sides stay apart; the loop below then trims
        // the spaces left by a trailing newline.
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string OptionName(const QString &name) { return (name.size() == 1 ? "-" : "--") + name.toStdString(); }

}  // namespace

// The body's own return value is the exit code when nothing is thrown. Handlers are tried in
// order, so std::bad_alloc has to stand before std::exception, its base class, to get its own
// wording.
int Run(const char *tool, const std::function<int()> &body) {
    std::string message;
    // Stays in force for exceptions other than ToolError, which brings its own code.
    int code = ExitFailure;
    try {
        return body();
    } catch (const ToolError &e) {
        message = e.what();
        code = e.code();
    } catch (const std::bad_alloc &) {
        message = "not enough memory";
    } catch (const std::exception &e) {
        message = e.what();
    }
    std::fprintf(stderr, "%s: %s\n", tool, OneLine(message).c_str());
    return code;
}

// The whole text must be one finite number. "12px" fails because parsing stops before the end, "
// 5" because from_chars skips no spaces, "1e999" through ec, and "inf" or "nan", which from_chars
// accepts, through isfinite. Failure is returned, not thrown, so the caller words the message.
std::optional<double> ParseNumber(std::string_view text) {
    // from_chars reads the C locale's format whatever the user's locale is,
    // but takes no "+" sign: allow one in front of a digit or point.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would be read as -5, since from_chars does take a minus sign.
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Both bounds are allowed values: with lo 0 and hi 1, "1" passes and "1.01" is refused.
double ParseNumberIn(std::string_view option, std::string_view text, double lo, double hi) {
    const std::optional<double> value = ParseNumber(text);
    if (!value) UsageError(std::string(option) + " " + Quoted(text) + " is not a number");
    if (!(*value >= lo && *value <= hi)) {
        // %g needs at most 13 characters for a double, as in -1.23457e+308, so two of them and "
        // and " fit easily.
        char range[64];
        std::snprintf(range, sizeof range, "%g and %g", lo, hi);
        UsageError(std::string(option) + " " + std::string(text) + " is not between " + range);
    }
    return *value;
}

// "640x480" splits at index 3 into "640" and "480". In "640x480x2" the second part is "480x2",
// where parsing stops at the x before the end, so it is refused.
Size ParseSize(std::string_view option, std::string_view text, std::int32_t maxSide) {
    const auto bad = [&]() {
        UsageError(std::string(option) + " " + Quoted(text) +
                   " is not a size WxH with 1 <= W, H <= " + std::to_string(maxSide));
    };
    const std::size_t cross = text.find('x');
    // bad() throws, so npos never reaches the substr calls below, where npos + 1 would wrap round
    // to 0.
    if (cross == std::string_view::npos) bad();
    const auto side = [&](std::string_view digits) -> std::int32_t {
        // Unsigned parsing refuses a sign; the range check refuses 0 and
        // anything too large (an overflow is an error of its own).
        std::uint32_t v = 0;
        const char *end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, v);
        if (digits.empty() || ec != std::errc() || ptr != end || v < 1 || v > std::uint32_t(maxSide)) {
            bad();
        }
        return std::int32_t(v);
    };
    return Size{side(text.substr(0, cross)), side(text.substr(cross + 1))};
}

// Returns false when the help text was printed and the caller should stop. The value of
// positionals is a maximum; too few arguments are not reported here. Help comes before the checks
// for repeats and surplus arguments, but an unknown option is an error even beside --help.
bool Options::Parse(const QStringList &args, const QString &help, int positionals) {
    if (!m_parser.parse(args)) {
        std::string error = m_parser.errorText().toStdString();  // "Unknown option 'x'."
        if (!error.empty() && error.back() == '.') error.pop_back();
        UsageError(error + " (see --help)");
    }
    if (m_parser.isSet(QStringLiteral("help"))) {
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return false;
    }
    const QStringList names = m_parser.optionNames();
    for (const QString &name : names) {
        // The parser lists a name once for each time it was given, and its value() would silently
        // take the last one.
        if (names.count(name) > 1) UsageError(OptionName(name) + " is given more than once");
    }
    const QStringList rest = m_parser.positionalArguments();
    if (rest.size() > positionals) {
        // Index positionals is the first surplus argument: with 1 allowed and "a b" given, rest[1]
        // is "b".
        UsageError("unexpected argument " + Quoted(rest[positionals].toStdString()) + " (see --help)");
    }
    return true;
}

// The result is plain UTF-8, in which bytes kept by Arguments are not restored; file names go
// through LocalPath or PathArgument instead.
std::string Options::Value(const QString &name) const { return m_parser.value(name).toStdString(); }

std::string Options::Required(const QString &name) const {
    // Tests whether the option was given, not what it holds: an empty value passes.
    if (!m_parser.isSet(name)) UsageError(OptionName(name) + " is missing (see --help)");
    return Value(name);
}

namespace {

// Length of the valid UTF-8 sequence at the start of s (n bytes), or 0 when
// s does not start with one: a stray continuation byte, a truncated or
// overlong sequence, an encoded surrogate or a value beyond U+10FFFF.
std::size_t Utf8Length(const unsigned char *s, std::size_t n) {
    // Needs n of at least 1, which the loop in DecodeArgument guarantees.
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    std::size_t length = 0;
    // least is the smallest value that needs this many bytes. C0 AF decodes to 0x2F, below 0x80,
    // and is refused as overlong.
    char32_t value = 0, least = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2, value = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, value = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, value = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (n < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = value << 6 | (s[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// One argument: valid UTF-8 decoded, every other byte b kept as U+DC00 + b.
QString DecodeArgument(const char *arg) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(arg);
    const std::size_t n = std::strlen(arg);
    QString text;
    // start marks the first byte not yet copied to text, i the scan position; valid bytes between
    // them are converted in one run.
    std::size_t start = 0, i = 0;
    while (i < n) {
        const std::size_t length = Utf8Length(bytes + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(arg + start, qsizetype(i - start));
        // Bytes below 0x80 are valid by themselves, so the result lies in U+DC80 to U+DCFF, the
        // range LocalPath looks for. For the bytes 61 FF 62 the text becomes "a", U+DCFF, "b".
        text += QChar(char16_t(0xDC00 + bytes[i]));
        start = ++i;
    }
    text += QString::fromUtf8(arg + start, qsizetype(n - start));
    return text;
}

}  // namespace

QStringList Arguments(int argc, char **argv) {
    QStringList args;
    // The program name in argv[0] is kept, as QCommandLineParser::parse expects it first in the
    // list.
    for (int i = 0; i < argc; ++i) args.append(DecodeArgument(argv[i]));
    return args;
}

// Undoes DecodeArgument: "a", U+DCFF, "b" gives 61 FF 62 again. This is unambiguous because
// Utf8Length refuses encoded surrogates, so a lone low surrogate from Arguments can come only from
// an undecodable byte.
std::string LocalPath(const QString &path) {
    std::string bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        // A low surrogate U+DC80 … U+DCFF on its own stands for one byte
        // (see Arguments); in a surrogate pair it is part of a character.
        if (u < 0xDC80 || u > 0xDCFF || (i > 0 && path[i - 1].isHighSurrogate())) continue;
        bytes += path.mid(start, i - start).toUtf8().toStdString();
        bytes += char(u - 0xDC00);
        start = i + 1;
    }
    bytes += path.mid(start).toUtf8().toStdString();
    return bytes;
}

std::string PathArgument(std::string_view option, const QString &path) {
    if (path.isEmpty()) UsageError(std::string(option) + " is an empty file name (see --help)");
    return LocalPath(path);
}

bool PathExists(const std::string &path) {
    struct stat st {};
    // Anything but ENOENT counts as existing, so a path that cannot be examined, for example for
    // lack of permission, is not taken for a free name.
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

int OpenInputFile(const std::string &path, const char *what) {
    RegularFile file(path);
    // Cases without a break end in Failure, which throws; Failed leaves the switch for the message
    // built from the system error.
    switch (file.status()) {
    case RegularFile::Status::Opened: return file.release();
    case RegularFile::Status::Missing: Failure(path + ": no such file");
    case RegularFile::Status::NotRegular:
        if (file.failedAfterOpen()) {
            Failure(path + ": cannot open: " + FileKindName(file.info().st_mode));
        }
        Failure(path + ": is " + FileKindName(file.info().st_mode) + ", not " + what);
    case RegularFile::Status::Failed: break;
    }
    Failure(path + ": cannot open: " + std::strerror(file.error()));
}

WorldGrid LoadUsableGrid(const std::string &path) {
    WorldGrid grid;
    if (const GridError e = LoadWorldGrid(path, grid, ThumbnailSize{ThumbWidth, ThumbHeight})) {
        Failure(e.message);
    }
    return grid;
}

// Returns the first problem instead of throwing, the grid's own limits before the thumbnail's. The
// thumbnail size must stay the one LoadUsableGrid passes, or the two would disagree on which sizes
// are usable.
GridError GridSizeProblem(std::int32_t width, std::int32_t height, const std::string &path) {
    if (GridError e = CheckGridSize(width, height, path)) return e;
    return CheckThumbnailSize(width, height, ThumbnailSize{ThumbWidth, ThumbHeight}, path);
}

namespace {

// Formats Qt writes that would not keep a map whole, and why.
struct LossyFormat {
    // Lower case without the dot, since LossyReason compares exactly.
    const char *suffix;
    const char *why;
};
constexpr LossyFormat LossyFormats[] = {
    {"ico", "icons are at most 256 pixels a side"},
    {"cur", "cursors are at most 256 pixels a side"},
    {"icns", "icons come in a few small sizes only"},
    {"pbm", "it holds black and white only"},
    {"xbm", "it holds black and white only"},
    {"wbmp", "it holds black and white only"},
    {"pgm", "it holds greys only"},
};

const char *LossyReason(const QByteArray &suffix) {
    for (const LossyFormat &f : LossyFormats) {
        if (suffix == f.suffix) return f.why;
    }
    return nullptr;
}

// An output path as messages show it.
std::string Shown(const std::string &path) { return files::QuotedPath(path); }

[[noreturn]] void CannotWrite(const std::string &path, const files::SaveError &e) {
    Failure(Shown(path) + ": cannot write: " + e.reason);
}

}  // namespace

// Returns the lower-case suffix, which also serves as the format name: "map.PNG" gives "png". An
// empty allowed list admits whatever Qt can write.
QByteArray OutputFormat(const QString &path, const QList<QByteArray> &allowed) {
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
    const QList<QByteArray> formats = allowed.isEmpty() ? QImageWriter::supportedImageFormats() : allowed;
    if (suffix.isEmpty() || !formats.contains(suffix)) {
        std::string list;
        for (const QByteArray &f : formats) list += (list.empty() ? "." : ", .") + f.toStdString();
        const std::string shown = Shown(LocalPath(path));
        // Reached just for suffixes outside the list, so a caller that wants icons or
        // black-and-white formats refused has to pass FullSizeFormats() as allowed.
        if (const char *why = LossyReason(suffix)) {
            UsageError(shown + ": a ." + suffix.toStdString() + " picture cannot hold the whole map (" + why +
                       "); use " + list);
        }
        UsageError(shown + ": unknown image type " +
                   (suffix.isEmpty() ? std::string("(no extension)")
                                     : Quoted("." + files::QuotedPath(suffix.toStdString()))) +
                   "; use " + list);
    }
    return suffix;
}

QList<QByteArray> FullSizeFormats() {
    QList<QByteArray> formats;
    for (const QByteArray &f : QImageWriter::supportedImageFormats()) {
        if (!LossyReason(f)) formats.append(f);
    }
    return formats;
}

void CheckFormatHolds(const QByteArray &format, std::int32_t width, std::int32_t height,
                      const std::string &path) {
    struct Limit {
        const char *format;
        std::int32_t side;
    };
    // The encoders' own limits (WEBP_MAX_DIMENSION; Qt's JPEG writer).
    constexpr Limit limits[] = {{"webp", 16383}, {"jpeg", 65500}, {"jpg", 65500}};
    // The limit itself is allowed: a webp side of 16383 passes, 16384 fails. Formats not in the
    // table pass unchecked.
    for (const Limit &l : limits) {
        if (format == l.format && (width > l.side || height > l.side)) {
            Failure(Shown(path) + ": a ." + l.format + " picture has at most " + std::to_string(l.side) +
                    " pixels a side, and the map is " + std::to_string(width) + " x " +
                    std::to_string(height));
        }
    }
}

void CheckOutput(const std::string &path) {
    if (const files::SaveError e = files::OutputProblem(path)) CannotWrite(path, e);
}

void CheckNotTheInput(const std::string &output, const std::string &input) {
    struct stat in {
    }, out{};
    // Comparing device and inode recognises the same file through links or another spelling of its
    // path. If either stat fails, as for an output that does not exist yet, there is no match.
    if (::stat(input.c_str(), &in) == 0 && ::stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino) {
        UsageError(Shown(output) + ": is the input file " + Shown(input) +
                   "; writing it would destroy the input, so choose another output");
    }
}

void CheckGridOutputName(const std::string &path) {
    const QByteArray suffix = QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower().toUtf8();
    if (suffix.isEmpty()) return;
    // Whatever Qt reads or writes here, and the common types it may lack a
    // plugin for.
    QList<QByteArray> images = QImageReader::supportedImageFormats();
    // Duplicates do no harm, as the list is only searched.
    images += QImageWriter::supportedImageFormats();
    for (const char *common : {"png",  "jpg", "jpeg", "jpe",  "jfif", "bmp",  "dib",  "gif",  "tif", "tiff",
                               "webp", "ico", "svg",  "svgz", "tga",  "heic", "heif", "avif", "jp2", "jxl",
                               "psd",  "exr", "hdr",  "pnm",  "ppm",  "pgm",  "pbm",  "xpm",  "xbm"}) {
        images.append(common);
    }
    if (images.contains(suffix)) {
        UsageError(Shown(path) + ": ." + suffix.toStdString() +
                   " is an image extension, but the output is grid data, not a picture; "
                   "give it another name, such as one ending in .dat");
    }
}

QImage::Format WriteFormat(const QByteArray &format) {
    // Qt writes an RGB32 image as a 24-bit BMP; other writers get plain
    // 8-bit RGB so that no alpha channel is invented.
    return format == "bmp" ? QImage::Format_RGB32 : QImage::Format_RGB888;
}

void SaveImage(const QImage &image, const std::string &path, const QByteArray &format, int quality) {
    const QImage out = image.convertToFormat(WriteFormat(format));
    // A null result is treated as a failed allocation, which Run reports as "not enough memory".
    if (out.isNull()) throw std::bad_alloc();
    if (const files::SaveError e = files::SaveImage(out, path, format, quality)) {
        CannotWrite(path, e);
    }
}

// Skips the conversion that SaveImage does, so the image is handed on in its own pixel format,
// with any alpha channel it has.
void SaveImageAsIs(const QImage &image, const std::string &path, const QByteArray &format, int quality) {
    if (const files::SaveError e = files::SaveImage(image, path, format, quality)) {
        CannotWrite(path, e);
    }
}

// Concerns compression that changes pixels, not the LossyFormats table above, which is about size
// and colour limits.
bool IsLossyFormat(const QByteArray &format) {
    return format == "jpg" || format == "jpeg" || format == "webp";
}

void SaveGrid(const WorldGrid &grid, const std::string &path) {
    const files::SaveError e =
        files::SaveWritten(path, [&](const files::ByteWriter &write) { return WriteWorldGrid(grid, write); });
    if (e) CannotWrite(path, e);
}

Progress::Progress(const char *tool, const char *what)
    : m_prefix(std::string("\r") + tool + ": " + what + " "), m_enabled(::isatty(STDERR_FILENO) == 1) {}

// When an exception leaves Run's body, this runs during unwinding, before Run prints, so the error
// message starts on an empty line.
Progress::~Progress() {
    if (m_enabled && m_shown >= 0) {
        std::fputs("\r\033[K", stderr);  // erase the line
        std::fflush(stderr);
    }
}

void Progress::Show(std::int64_t done, std::int64_t total) {
    // A total of zero would divide by zero below.
    if (!m_enabled || total <= 0) return;
    // Rounds down, so 999 of 1000 shows 99% and 100% waits for done to reach total.
    const int percent = int(done * 100 / total);
    // Frequent calls stay cheap, since the terminal is written to just when the whole percentage
    // changes.
    if (percent == m_shown) return;
    m_shown = percent;
    std::fprintf(stderr, "%s%3d%%", m_prefix.c_str(), percent);
    std::fflush(stderr);
}

}  // namespace quillon::cli
