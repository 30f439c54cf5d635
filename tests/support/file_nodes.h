#pragma once

// Names in the file system that are not plain files, and what lstat says of
// them, for the tests of what the program refuses to read or overwrite.

#include <cstring>
#include <filesystem>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillon::test {

// What lstat says of a name: its type, inode and, for a link, its target.
// A missing name gives the default Node.
struct Node {
    mode_t type = 0;
    ino_t inode = 0;
    std::string target;
    bool operator==(const Node &) const = default;
};

inline Node NodeAt(const std::string &path) {
    struct stat st {};
    Node n;
    if (::lstat(path.c_str(), &st) != 0) return n;
    n.type = st.st_mode & S_IFMT;
    n.inode = st.st_ino;
    if (S_ISLNK(st.st_mode)) n.target = std::filesystem::read_symlink(path).string();
    return n;
}

// A socket bound to path, with nobody listening; false when the path is too
// long for a socket address or the bind fails.
inline bool MakeSocket(const std::string &path) {
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

}  // namespace quillon::test
