#include "cli/cli.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace quillon::cli {

void UsageError(const std::string &message) { throw ToolError(ExitUsage, message); }

void Failure(const std::string &message) { throw ToolError(ExitFailure, message); }

namespace {

// Messages go out as exactly one line, whatever a library put into them.
std::string OneLine(std::string text) {
    for (char &c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string OptionName(const QString &name) {
    return (name.size() == 1 ? "-" : "--") + name.toStdString();
}

}  // namespace

int Run(const char *tool, const std::function<int()> &body) {
    std::string message;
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

std::optional<double> ParseNumber(std::string_view text) {
    // from_chars reads the C locale's format whatever the user's locale is,
    // but takes no "+" sign: allow one in front of a digit or point.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

double ParseNumberIn(std::string_view option, std::string_view text, double lo, double hi) {
    const std::optional<double> value = ParseNumber(text);
    if (!value) UsageError(std::string(option) + " " + Quoted(text) + " is not a number");
    if (!(*value >= lo && *value <= hi)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g and %g", lo, hi);
        UsageError(std::string(option) + " " + std::string(text) + " is not between " + range);
    }
    return *value;
}

Size ParseSize(std::string_view option, std::string_view text) {
    const auto bad = [&]() {
        UsageError(std::string(option) + " " + Quoted(text) + " is not a size WxH with 1 <= W, H <= " +
                   std::to_string(MaxSide));
    };
    const std::size_t cross = text.find('x');
    if (cross == std::string_view::npos) bad();
    const auto side = [&](std::string_view digits) -> std::int32_t {
        // Unsigned parsing refuses a sign; the range check refuses 0 and
        // anything too large (an overflow is an error of its own).
        std::uint32_t v = 0;
        const char *end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, v);
        if (digits.empty() || ec != std::errc() || ptr != end || v < 1 ||
            v > std::uint32_t(MaxSide)) {
            bad();
        }
        return std::int32_t(v);
    };
    return Size{side(text.substr(0, cross)), side(text.substr(cross + 1))};
}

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
        if (names.count(name) > 1) UsageError(OptionName(name) + " is given more than once");
    }
    const QStringList rest = m_parser.positionalArguments();
    if (rest.size() > positionals) {
        UsageError("unexpected argument " + Quoted(rest[positionals].toStdString()) +
                   " (see --help)");
    }
    return true;
}

std::string Options::Value(const QString &name) const { return m_parser.value(name).toStdString(); }

std::string Options::Required(const QString &name) const {
    if (!m_parser.isSet(name)) UsageError(OptionName(name) + " is missing (see --help)");
    return Value(name);
}

namespace {

// Length of the valid UTF-8 sequence at the start of s (n bytes), or 0 when
// s does not start with one: a stray continuation byte, a truncated or
// overlong sequence, an encoded surrogate or a value beyond U+10FFFF.
std::size_t Utf8Length(const unsigned char *s, std::size_t n) {
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    std::size_t length = 0;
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
    std::size_t start = 0, i = 0;
    while (i < n) {
        const std::size_t length = Utf8Length(bytes + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(arg + start, qsizetype(i - start));
        text += QChar(char16_t(0xDC00 + bytes[i]));
        start = ++i;
    }
    text += QString::fromUtf8(arg + start, qsizetype(n - start));
    return text;
}

const char *KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

}  // namespace

QStringList Arguments(int argc, char **argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args.append(DecodeArgument(argv[i]));
    return args;
}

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
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

int OpenInputFile(const std::string &path, const char *what) {
    // The type is checked before opening: opening a FIFO would wait for a
    // writer, and opening a device may do something. O_NONBLOCK keeps the
    // open from waiting should the path have become a FIFO meanwhile.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) Failure(path + ": no such file");
        Failure(path + ": cannot open: " + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) Failure(path + ": is " + KindOf(st.st_mode) + ", not " + what);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) Failure(path + ": cannot open: " + std::strerror(errno));
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const std::string reason = S_ISREG(st.st_mode) ? std::strerror(errno) : KindOf(st.st_mode);
        ::close(fd);
        Failure(path + ": cannot open: " + reason);
    }
    return fd;
}

WorldGrid LoadUsableGrid(const std::string &path) {
    WorldGrid grid;
    if (const GridError e = LoadWorldGrid(path, grid, ThumbnailSize{ThumbWidth, ThumbHeight})) {
        Failure(e.message);
    }
    return grid;
}

GridError GridSizeProblem(std::int32_t width, std::int32_t height, const std::string &path) {
    if (GridError e = CheckGridSize(width, height, path)) return e;
    return CheckThumbnailSize(width, height, ThumbnailSize{ThumbWidth, ThumbHeight}, path);
}

QByteArray OutputFormat(const QString &path, const QList<QByteArray> &allowed) {
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
    const QList<QByteArray> formats = allowed.isEmpty() ? QImageWriter::supportedImageFormats()
                                                        : allowed;
    if (suffix.isEmpty() || !formats.contains(suffix)) {
        std::string list;
        for (const QByteArray &f : formats) list += (list.empty() ? "." : ", .") + f.toStdString();
        UsageError(LocalPath(path) + ": unknown image type " +
                   (suffix.isEmpty() ? std::string("(no extension)") : Quoted("." + suffix.toStdString())) +
                   "; use " + list);
    }
    return suffix;
}

namespace {

// The name under which QSaveFile writes the file that path (see Arguments)
// names. Qt spells file names in UTF-8, so it cannot be handed a name that is
// not valid UTF-8. Such a file is written under a temporary UTF-8 name in the
// same folder, reached through the folder's descriptor, and Finish renames it
// to the real name; as with QSaveFile alone, the old file is replaced at once
// and only by a complete new one. Symbolic links are followed first, as
// QSaveFile follows them.
class SaveName {
public:
    explicit SaveName(const QString &path) : m_qtName(path) {
        const std::string target = LocalPath(path);
        if (QFile::encodeName(path).toStdString() == target) return;  // Qt can spell it
        try {
            Reserve(target);
        } catch (...) {
            Release();
            throw;
        }
    }
    ~SaveName() { Release(); }
    SaveName(const SaveName &) = delete;
    SaveName &operator=(const SaveName &) = delete;

    const QString &QtName() const { return m_qtName; }

    // Called once QSaveFile has committed the file under QtName().
    void Finish(const QString &path) {
        if (m_temporary.empty()) return;
        if (::renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str()) != 0) {
            Failure(LocalPath(path) + ": cannot write: " + std::strerror(errno));
        }
        m_temporary.clear();
    }

private:
    void Reserve(std::string target) {
        for (int depth = 0; depth < 40; ++depth) {
            struct stat st {};
            if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
            std::string link(std::size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
            const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
            if (n < 0 || std::size_t(n) >= link.size()) break;
            link.resize(std::size_t(n));
            const std::size_t slash = target.rfind('/');
            target = link.starts_with('/') || slash == std::string::npos
                         ? link
                         : target.substr(0, slash + 1) + link;
        }
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
        m_name = slash == std::string::npos ? target : target.substr(slash + 1);
        m_folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) Failure(target + ": cannot write: " + std::strerror(errno));
        // Reserve a temporary name of our own. QSaveFile gives the new file
        // the permissions of the file it replaces: those of the real file if
        // there is one, else the default ones.
        mode_t mode = 0;
        if (struct stat st {}; ::fstatat(m_folder, m_name.c_str(), &st, 0) == 0) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        for (int attempt = 0; attempt < 100 && m_temporary.empty(); ++attempt) {
            const std::string name = ".quillon-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(attempt) + ".part";
            const int fd = ::openat(m_folder, name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                m_temporary = name;
                const bool moded = ::fchmod(fd, mode) == 0;
                ::close(fd);
                if (!moded) Failure(target + ": cannot write: " + std::strerror(errno));
            } else if (errno != EEXIST) {
                Failure(target + ": cannot write: " + std::strerror(errno));
            }
        }
        if (m_temporary.empty()) Failure(target + ": cannot write: no free temporary name");
        m_qtName = QStringLiteral("/proc/self/fd/%1/").arg(m_folder) +
                   QString::fromStdString(m_temporary);
    }

    void Release() noexcept {
        if (!m_temporary.empty()) ::unlinkat(m_folder, m_temporary.c_str(), 0);
        m_temporary.clear();
        if (m_folder >= 0) ::close(m_folder);
        m_folder = -1;
    }

    QString m_qtName;
    int m_folder = -1;
    std::string m_name;       // the real name in the folder, as bytes
    std::string m_temporary;  // the temporary name in the folder, while it exists
};

}  // namespace

QImage::Format WriteFormat(const QByteArray &format) {
    // Qt writes an RGB32 image as a 24-bit BMP; other writers get plain
    // 8-bit RGB so that no alpha channel is invented.
    return format == "bmp" ? QImage::Format_RGB32 : QImage::Format_RGB888;
}

void SaveImage(const QImage &image, const QString &path, const QByteArray &format) {
    const QImage out = image.convertToFormat(WriteFormat(format));
    if (out.isNull()) throw std::bad_alloc();
    SaveName name(path);
    QSaveFile file(name.QtName());
    if (!file.open(QIODevice::WriteOnly)) {
        Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
    }
    QImageWriter writer(&file, format);
    if (!writer.write(out)) {
        Failure(LocalPath(path) + ": cannot write: " + writer.errorString().toStdString());
    }
    if (!file.commit()) {
        Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
    }
    name.Finish(path);
}

void SaveGrid(const WorldGrid &grid, const QString &path) {
    SaveName name(path);
    QSaveFile file(name.QtName());
    if (!file.open(QIODevice::WriteOnly)) {
        Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
    }
    // WriteWorldGrid hands over pieces small enough for QIODevice::write's
    // signed length.
    const bool written = WriteWorldGrid(grid, [&](const char *data, std::size_t size) {
        return file.write(data, qint64(size)) == qint64(size);
    });
    if (!written || !file.commit()) {
        Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
    }
    name.Finish(path);
}

Progress::Progress(const char *tool, const char *what)
    : m_prefix(std::string("\r") + tool + ": " + what + " "),
      m_enabled(::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() {
    if (m_enabled && m_shown >= 0) {
        std::fputs("\r\033[K", stderr);  // erase the line
        std::fflush(stderr);
    }
}

void Progress::Show(std::int64_t done, std::int64_t total) {
    if (!m_enabled || total <= 0) return;
    const int percent = int(done * 100 / total);
    if (percent == m_shown) return;
    m_shown = percent;
    std::fprintf(stderr, "%s%3d%%", m_prefix.c_str(), percent);
    std::fflush(stderr);
}

}  // namespace quillon::cli
