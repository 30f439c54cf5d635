#include "cli/cli.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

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

std::string LocalPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

WorldGrid LoadUsableGrid(const std::string &path) {
    WorldGrid grid;
    if (const GridError e = LoadWorldGrid(path, grid)) Failure(e.message);
    if (const GridError e = CheckThumbnail(grid, ThumbWidth, ThumbHeight, path)) Failure(e.message);
    return grid;
}

GridError GridSizeProblem(std::int32_t width, std::int32_t height, const std::string &path) {
    if (GridError e = CheckGridSize(width, height, path)) return e;
    WorldGrid sizes;  // CheckThumbnail looks at the sizes only
    sizes.lMapWidth = width;
    sizes.lMapHeight = height;
    return CheckThumbnail(sizes, ThumbWidth, ThumbHeight, path);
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

void SaveImage(const QImage &image, const QString &path, const QByteArray &format) {
    // Qt writes an RGB32 image as a 24-bit BMP; other writers get plain
    // 8-bit RGB so that no alpha channel is invented.
    const QImage out = image.convertToFormat(format == "bmp" ? QImage::Format_RGB32
                                                             : QImage::Format_RGB888);
    if (out.isNull()) throw std::bad_alloc();
    QSaveFile file(path);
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
}

void SaveBytes(const char *data, std::size_t size, const QString &path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
    }
    // QIODevice::write takes a signed length: write in pieces.
    constexpr std::size_t Piece = std::size_t{1} << 26;
    while (size > 0) {
        const std::size_t n = std::min(size, Piece);
        if (file.write(data, qint64(n)) != qint64(n)) {
            Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
        }
        data += n;
        size -= n;
    }
    if (!file.commit()) {
        Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
    }
}

void SaveGrid(const WorldGrid &grid, const QString &path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
    }
    const bool written = WriteWorldGrid(grid, [&](const char *data, std::size_t size) {
        return file.write(data, qint64(size)) == qint64(size);
    });
    if (!written || !file.commit()) {
        Failure(LocalPath(path) + ": cannot write: " + file.errorString().toStdString());
    }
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
