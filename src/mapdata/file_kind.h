#pragma once

#include <sys/stat.h>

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

}  // namespace quillon
