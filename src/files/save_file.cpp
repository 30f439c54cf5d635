#include "files/save_file.h"
#include "fileio/file_io.h"
#include "files/png_writer.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QIODevice>
#include <QImageWriter>
#include <QString>

namespace quillon::files {

namespace {

namespace fs = std::filesystem;

// QuietLibraries may live on several threads at once (a map imported off
// the user-interface thread while the window saves a picture): the first one
// in silences stderr and installs the message handler, the last one out puts
// both back. Each thread keeps the warnings given on it while it holds one.
std::mutex g_quietMutex;
int g_quietCount = 0;
std::atomic<QtMessageHandler> g_previousHandler{nullptr};
int g_savedStderr = -1;
thread_local int t_quietDepth = 0;
thread_local QString t_libraryWarning;  // the first warning, on this thread

SaveError SystemError(int error) { return SaveError{std::strerror(error)}; }

// Linux gives up after 40 links in a row (ELOOP); so do we.
constexpr int MaxLinks = 40;

// Where a write to path lands: path with its own symbolic links followed
// (its folders' links need no following, the system does that), and what is
// there now.
struct Target {
    std::string path;
    bool exists = false;
    struct stat st {};
    SaveError error;  // a name that cannot be looked at
};

Target Resolve(const std::string &path) {
    Target t;
    t.path = path;
    for (int links = 0;; ++links) {
        if (::lstat(t.path.c_str(), &t.st) != 0) {
            // A name that does not exist yet is where the new file goes; a
            // missing folder above it is the folder check's to report.
            if (errno != ENOENT) t.error = SystemError(errno);
            return t;
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            return t;
        }
        if (links == MaxLinks) {
            t.error = SystemError(ELOOP);
            return t;
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(t.path, ec);
        if (ec) {
            t.error = SaveError{ec.message()};
            return t;
        }
        // A relative link is relative to the folder that holds it.
        const fs::path folder = fs::path(t.path).parent_path();
        t.path = (target.is_absolute() || folder.empty() ? target : folder / target).string();
    }
}

SaveError NotARegularFile(const std::string &path, const Target &t) {
    if (!t.exists || S_ISREG(t.st.st_mode)) return {};
    const std::string kind = FileKindName(t.st.st_mode);
    return SaveError{t.path == path ? "is " + kind + ", not a file"
                                    : "is a symbolic link to " + kind + ", not to a file"};
}

// The folder that receives a new file at path.
std::string FolderOf(const std::string &path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

SaveError OutputProblem(const std::string &path, const Target &t) {
    if (path.empty()) return SaveError{"the file name is empty"};
    if (t.error) return t.error;
    if (SaveError e = NotARegularFile(path, t)) return e;
    // Replacing needs no write permission on the old file, only on its
    // folder; but a file its owner made read-only is not ours to replace.
    if (t.exists && ::access(t.path.c_str(), W_OK) != 0) return SystemError(errno);
    const std::string folder = FolderOf(t.path);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return SystemError(errno);
    if (!S_ISDIR(st.st_mode)) return SystemError(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return SystemError(errno);
    return {};
}

// A file-size limit (ulimit -f) sends SIGXFSZ, which by default ends the
// process; ignored, the write fails with EFBIG ("File too large") and is
// reported like a full disk. A handler someone installed is left alone.
void FailInsteadOfDyingOnFileSizeLimit() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
}

// The temporary file beside the final one: removed unless committed.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_name.empty()) ::unlink(m_name.c_str());
    }

    SaveError Open(const std::string &path) {
        const Target t = Resolve(path);
        if (SaveError e = OutputProblem(path, t)) return e;
        FailInsteadOfDyingOnFileSizeLimit();
        m_final = t.path;
        // Hidden, in the same folder (so the rename stays on one file
        // system), and short enough whatever the final name's length.
        std::string base = fs::path(m_final).filename().string();
        if (base.size() > 200) base.resize(200);
        std::string name = FolderOf(m_final) + "/." + base + ".XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0) return SystemError(errno);
        m_name = name;
        // mkostemp makes the file private (0600). A replaced file keeps its
        // permission bits; a new one gets the usual 0666 less the umask.
        mode_t mode = t.st.st_mode & 07777;
        if (!t.exists) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(m_fd, mode) != 0) return SystemError(errno);
        return {};
    }

    int fd() const { return m_fd; }

    // Puts the file on disk and gives it the final name.
    SaveError Commit() {
        // A failed flush (an I/O error, a full disk or quota on a network
        // file system) is a failed save; a file system that cannot sync at
        // all is not.
        if (::fsync(m_fd) != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return SystemError(errno);
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) return SystemError(errno);
        if (::rename(m_name.c_str(), m_final.c_str()) != 0) return SystemError(errno);
        m_name.clear();
        return {};
    }

private:
    int m_fd = -1;
    std::string m_name;   // the temporary file while it exists
    std::string m_final;  // where it goes, links followed
};

// The temporary file as an image writer's device. It keeps the errno of a
// failed write, the system's reason, which QFile may lose after a short
// write, and which the image writers never pass on ("Unknown error").
class FileDevice : public QIODevice {
public:
    explicit FileDevice(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    int systemError() const { return m_errno; }

    // Random access: some writers (TIFF) go back to fill in offsets.
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override {
        if (::lseek(m_fd, off_t(pos), SEEK_SET) < 0) {
            m_errno = errno;
            return false;
        }
        return QIODevice::seek(pos);
    }
    qint64 size() const override {
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : 0;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override {
        if (!WriteFully(m_fd, data, std::size_t(len))) {
            m_errno = errno;
            return -1;
        }
        return len;
    }

private:
    int m_fd;
    int m_errno = 0;
};

}  // namespace

QuietLibraries::QuietLibraries() {
    if (t_quietDepth++ == 0) t_libraryWarning.clear();
    const std::lock_guard lock(g_quietMutex);
    if (g_quietCount++ > 0) return;
    g_previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &msg) {
            if (t_quietDepth > 0) {
                if (type != QtDebugMsg && type != QtInfoMsg && t_libraryWarning.isEmpty()) {
                    t_libraryWarning = msg.simplified();
                }
            } else if (const QtMessageHandler previous = g_previousHandler) {
                // Another thread's message, not ours to keep.
                previous(type, context, msg);
            }
        });
    std::fflush(stderr);
    g_savedStderr = ::dup(STDERR_FILENO);
    if (const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC); devNull >= 0) {
        ::dup2(devNull, STDERR_FILENO);
        ::close(devNull);
    }
}

QuietLibraries::~QuietLibraries() {
    --t_quietDepth;
    const std::lock_guard lock(g_quietMutex);
    if (--g_quietCount > 0) return;
    std::fflush(stderr);
    if (g_savedStderr >= 0) {
        ::dup2(g_savedStderr, STDERR_FILENO);
        ::close(g_savedStderr);
        g_savedStderr = -1;
    }
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

std::string QuietLibraries::Warning() { return t_libraryWarning.toStdString(); }

SaveError NotARegularFile(const std::string &path) { return NotARegularFile(path, Resolve(path)); }

SaveError OutputProblem(const std::string &path) { return OutputProblem(path, Resolve(path)); }

SaveError SaveImage(const QImage &image, const std::string &path, const QByteArray &format, int quality) {
    // Every PNG goes through the one writer.
    if (format.compare("png", Qt::CaseInsensitive) == 0) {
        if (image.isNull()) return SaveError{"the picture has no pixels"};
        return SaveWritten(path, [&](const ByteWriter &write) { return WritePngImage(image, write); });
    }
    TempFile temp;
    if (SaveError e = temp.Open(path)) return e;
    FileDevice file(temp.fd());
    QImageWriter writer(&file, format);
    if (quality >= 0) writer.setQuality(quality);
    bool written = false;
    std::string warning;
    {
        QuietLibraries quiet;
        written = writer.write(image);
        warning = QuietLibraries::Warning();
    }
    if (!written) {
        // The system's reason names the cause (a full disk); the writer's
        // own is mostly "Unknown error".
        if (file.systemError() != 0) return SystemError(file.systemError());
        if (!warning.empty()) return SaveError{warning};
        return SaveError{writer.errorString().toStdString()};
    }
    file.close();
    return temp.Commit();
}

SaveError SaveBytes(const char *data, std::size_t size, const std::string &path) {
    return SaveWritten(path, [&](const ByteWriter &write) { return write(data, size); });
}

SaveError SaveWritten(const std::string &path, const std::function<bool(const ByteWriter &write)> &produce) {
    TempFile temp;
    if (SaveError e = temp.Open(path)) return e;
    int error = 0;
    const ByteWriter write = [&](const char *data, std::size_t size) {
        if (WriteFully(temp.fd(), data, size)) return true;
        error = errno;
        return false;
    };
    if (!produce(write)) {
        return error != 0 ? SystemError(error) : SaveError{"the data could not be made"};
    }
    return temp.Commit();
}

SaveError SaveWrittenAt(const std::string &path,
                        const std::function<bool(const PositionedWriter &write)> &produce) {
    TempFile temp;
    if (SaveError e = temp.Open(path)) return e;
    int error = 0;
    const PositionedWriter write = [&](std::uint64_t offset, const char *data, std::size_t size) {
        while (size > 0) {
            if (offset > std::uint64_t(std::numeric_limits<off_t>::max())) {
                error = EFBIG;
                return false;
            }
            const ssize_t put = ::pwrite(temp.fd(), data, size, off_t(offset));
            if (put < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            data += put;
            offset += std::uint64_t(put);
            size -= std::size_t(put);
        }
        return true;
    };
    if (!produce(write)) {
        return error != 0 ? SystemError(error) : SaveError{"the data could not be made"};
    }
    return temp.Commit();
}

std::string QuotedPath(std::string_view path) {
    const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
    bool plain = true;
    for (const char c : path) plain = plain && !control(static_cast<unsigned char>(c));
    if (plain) return std::string(path);
    std::string out = "\"";
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (control(c)) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

}  // namespace quillon::files
