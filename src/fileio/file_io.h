#pragma once

// Small POSIX file helpers shared by the readers and writers of the core, the
// windows and the tools: what a refused file is, reading only regular files
// without ever waiting on one, and reading or writing a whole buffer.

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

// What a file that is not a regular file is, for one-line messages such as
// "<path>: is a named pipe (FIFO), not a grid file". mode is st_mode from
// stat or lstat; a regular file or a link gives "a special file", since the
// callers name only what they refuse after following links.
inline const char *FileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// A file opened for reading only when it is a regular file, closed when this
// goes. The type is checked before opening: opening a FIFO would wait for a
// writer, and opening a device may do something. The open itself does not
// wait either (O_NONBLOCK, cleared once the descriptor is known to be a
// regular file), in case the path has meanwhile become a FIFO.
class RegularFile {
public:
    enum class Status {
        Opened,      // fd() reads the file
        Missing,     // nothing at the path
        NotRegular,  // info() tells what is there instead
        Failed,      // error() is the errno
    };

    explicit RegularFile(const std::string &path) {
        if (::stat(path.c_str(), &m_info) != 0) {
            Fail(errno == ENOENT ? Status::Missing : Status::Failed);
            return;
        }
        if (!S_ISREG(m_info.st_mode)) {
            m_status = Status::NotRegular;
            return;
        }
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (m_fd < 0) {
            Fail(errno == ENOENT ? Status::Missing : Status::Failed);
            return;
        }
        m_opened = true;
        if (::fstat(m_fd, &m_info) != 0) {
            Fail(Status::Failed);
            return;
        }
        if (!S_ISREG(m_info.st_mode)) {
            m_status = Status::NotRegular;
            return;
        }
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            Fail(Status::Failed);
            return;
        }
        m_status = Status::Opened;
    }
    ~RegularFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    Status status() const noexcept { return m_status; }
    // The open descriptor (status Opened), else -1 or a descriptor that is
    // of no use.
    int fd() const noexcept { return m_fd; }
    // The file's stat data (status Opened), or what stands at the path
    // (status NotRegular).
    const struct stat &info() const noexcept { return m_info; }
    // errno of the step that failed (status Failed).
    int error() const noexcept { return m_error; }
    // Whether the failure came after the path was opened: the path was a
    // regular file when looked at, and reading it is what failed.
    bool failedAfterOpen() const noexcept { return m_opened; }
    // Hands the descriptor over to the caller, who closes it.
    int release() noexcept { return std::exchange(m_fd, -1); }

private:
    void Fail(Status status) {
        m_error = errno;
        m_status = status;
    }

    Status m_status = Status::Failed;
    int m_fd = -1;
    struct stat m_info {};
    int m_error = 0;
    bool m_opened = false;
};

// Writes all size bytes from data to fd, going on after interruptions and
// short writes. Returns false, with errno set, when a write fails.
inline bool WriteFully(int fd, const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Reads up to n bytes, as many as the file holds; the rest of buf is left as
// it was. Returns false on a read error.
inline bool ReadFully(int fd, void *buf, std::size_t n) {
    auto *p = static_cast<unsigned char *>(buf);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got == 0) return true;  // end of file: the rest reads as 0
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace quillon
