// The shared file writer: only regular files are replaced, links to them
// stay links, a failed write keeps the old file whole and says why in the
// system's words, and paths are quoted for one-line messages.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "files/band_image.h"
#include "files/save_file.h"
#include "support/file_nodes.h"
#include "support/test_folder.h"

namespace quillon::files {
namespace {

using test::MakeSocket;
using test::Node;
using test::NodeAt;

namespace fs = std::filesystem;

using test::ReadAll;

// A folder of its own per test, removed afterwards.
class SaveFile : public test::FolderTest {
protected:
    SaveFile() : FolderTest("quillon-save") {}

    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }
};

QImage SmallPicture() {
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 30 * x));
    return image;
}

// Both writers, so that every case runs through each.
struct Writer {
    const char *name;
    std::function<SaveError(const std::string &)> save;
};
const Writer Writers[] = {
    {"SaveBytes", [](const std::string &path) { return SaveBytes("grid data", 9, path); }},
    {"SaveImage", [](const std::string &path) { return SaveImage(SmallPicture(), path, "png"); }},
    {"SaveWrittenAt",
     [](const std::string &path) {
         return SaveWrittenAt(
             path, [](const PositionedWriter &write) { return write(4, "data", 4) && write(0, "grid", 4); });
     }},
    {"SaveImageInBands",
     [](const std::string &path) {
         return SaveImageInBands(path, "bmp", 6, 4, 3,
                                 [](QImage &band, std::int32_t) { band.fill(Qt::red); });
     }},
};

TEST_F(SaveFile, RefusesWhatIsNotARegularFileAndLeavesItAlone) {
    struct Case {
        const char *name;          // made in the folder, then written to
        const char *kindInReason;  // what the reason must say
    };
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    const bool socket = MakeSocket(Path("socket"));
    // A device node of our own (the same numbers as /dev/null), so that a
    // fault replaces nothing outside this folder. Only root may make one.
    const bool device = ::mknod(Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    fs::create_symlink("folder", dir_ / "link-to-folder");
    fs::create_symlink(dir_ / "fifo", dir_ / "link-to-fifo");
    fs::create_symlink("link-to-fifo", dir_ / "link-to-link-to-fifo");
    fs::create_symlink("device", dir_ / "link-to-device");
    const Case cases[] = {
        {"folder", "is a folder, not a file"},
        {"fifo", "is a named pipe (FIFO), not a file"},
        {"socket", "is a socket, not a file"},
        {"device", "is a character device, not a file"},
        {"link-to-folder", "is a symbolic link to a folder, not to a file"},
        {"link-to-fifo", "is a symbolic link to a named pipe (FIFO), not to a file"},
        {"link-to-link-to-fifo", "is a symbolic link to a named pipe (FIFO), not to a file"},
        {"link-to-device", "is a symbolic link to a character device, not to a file"},
    };
    for (const Case &c : cases) {
        const std::string name = c.name;
        if ((name.ends_with("socket") && !socket) || (name.ends_with("device") && !device)) continue;
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        EXPECT_EQ(NotARegularFile(path).reason, c.kindInReason);
        EXPECT_EQ(OutputProblem(path).reason, c.kindInReason);
        for (const Writer &w : Writers) {
            SCOPED_TRACE(w.name);
            const std::set<std::string> before = Listing();
            const Node node = NodeAt(path);
            EXPECT_EQ(w.save(path).reason, c.kindInReason);
            EXPECT_EQ(NodeAt(path), node);
            EXPECT_EQ(Listing(), before);  // no temporary file left
        }
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(SaveFile, ALinkToAFileStaysALinkAndItsFileIsReplaced) {
    fs::create_directory(dir_ / "maps");
    struct Case {
        const char *link;
        fs::path target;   // as the link holds it
        const char *file;  // the file that must receive the data
    };
    const Case cases[] = {
        {"relative", "maps/a.dat", "maps/a.dat"},
        {"absolute", dir_ / "maps" / "b.dat", "maps/b.dat"},
        {"chain", "relative", "maps/a.dat"},           // a link to the first link
        {"dangling", "maps/new.dat", "maps/new.dat"},  // creates the file it names
    };
    Write("maps/a.dat", "old a");
    Write("maps/b.dat", "old b");
    for (const Case &c : cases) fs::create_symlink(c.target, dir_ / c.link);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        const std::string data = std::string("new ") + c.link;
        EXPECT_FALSE(NotARegularFile(Path(c.link)));
        ASSERT_FALSE(SaveBytes(data.data(), data.size(), Path(c.link))) << c.link;
        EXPECT_TRUE(fs::is_symlink(dir_ / c.link));
        EXPECT_EQ(fs::read_symlink(dir_ / c.link), c.target);
        EXPECT_EQ(ReadAll(dir_ / c.file), data);
    }
    // Nothing else appeared: no temporary file, no file in place of a link.
    std::set<std::string> maps;
    for (const auto &e : fs::directory_iterator(dir_ / "maps")) maps.insert(e.path().filename().string());
    EXPECT_EQ(maps, (std::set<std::string>{"a.dat", "b.dat", "new.dat"}));
}

// A file written in pieces is their concatenation; a producer that gives up
// part-way leaves the old file whole and no temporary file behind.
TEST_F(SaveFile, WrittenPiecesMakeTheFileAndGivingUpKeepsTheOldOne) {
    const std::string path = Path("pieces.dat");
    ASSERT_FALSE(SaveWritten(path, [](const ByteWriter &write) {
        return write("grid", 4) && write("", 0) && write(" cells", 6);
    }));
    EXPECT_EQ(ReadAll(path), "grid cells");

    const std::set<std::string> before = Listing();
    const SaveError e = SaveWritten(path, [](const ByteWriter &write) { return write("half", 4) && false; });
    ASSERT_TRUE(e);
    EXPECT_EQ(e.reason, "the data could not be made");
    EXPECT_EQ(ReadAll(path), "grid cells");
    EXPECT_EQ(Listing(), before);

    // Pieces at their offsets, in any order; a gap reads as zeros.
    ASSERT_FALSE(SaveWrittenAt(path, [](const PositionedWriter &write) {
        return write(5, "cells", 5) && write(0, "grid", 4) && write(12, "!", 1);
    }));
    EXPECT_EQ(ReadAll(path), std::string("grid\0cells\0\0!", 13));
    EXPECT_FALSE(SaveWrittenAt(path, [](const PositionedWriter &write) {
                     return write(100, "x", 1) && false;
                 }).reason.empty());
    EXPECT_EQ(ReadAll(path), std::string("grid\0cells\0\0!", 13));
    EXPECT_EQ(Listing(), before);
}

TEST_F(SaveFile, PermissionsOfANewFileFollowTheUmaskAndAReplacedFileKeepsItsOwn) {
    const mode_t old = ::umask(027);
    ASSERT_FALSE(SaveBytes("x", 1, Path("new.dat")));
    Write("kept.dat", "old");
    ASSERT_EQ(::chmod(Path("kept.dat").c_str(), 0604), 0);
    ASSERT_FALSE(SaveImage(SmallPicture(), Path("kept.dat"), "bmp"));
    ::umask(old);
    EXPECT_EQ(fs::status(dir_ / "new.dat").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(dir_ / "kept.dat").permissions(), fs::perms(0604));
    EXPECT_EQ(QImage(QString::fromStdString(Path("kept.dat")), "bmp").convertToFormat(QImage::Format_RGB32),
              SmallPicture());
}

TEST_F(SaveFile, PlacesThatCannotTakeAFileGiveTheSystemsReason) {
    Write("plain", "a plain file");
    fs::create_symlink("loop-b", dir_ / "loop-a");
    fs::create_symlink("loop-a", dir_ / "loop-b");
    struct Case {
        const char *what;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"missing folder", Path("missing/map.png"), std::strerror(ENOENT)},
        {"folder that is a file", Path("plain/map.png"), std::strerror(ENOTDIR)},
        {"link loop", Path("loop-a"), std::strerror(ELOOP)},
        {"empty name", "", "the file name is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> before = Listing();
        EXPECT_EQ(OutputProblem(c.path).reason, c.reason);
        for (const Writer &w : Writers) {
            SCOPED_TRACE(w.name);
            EXPECT_EQ(w.save(c.path).reason, c.reason);
            EXPECT_EQ(Listing(), before);
        }
    }
    EXPECT_EQ(ReadAll(dir_ / "plain"), "a plain file");
}

// Lowers the limit on the size of files this process writes while it lives,
// so that a write stops part-way as on a full disk. The writer itself must
// keep SIGXFSZ from ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
};

// Runs f with stderr (the file descriptor) captured, and gives what went
// there.
std::string StderrOf(const std::function<void()> &f, const fs::path &capture) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    f();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    return ReadAll(capture);
}

TEST_F(SaveFile, AWriteCutShortKeepsTheOldFileAndSaysWhyAndNothingElse) {
    // Noise, which no format compresses below the limit.
    QImage large(300, 200, QImage::Format_RGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            large.setPixel(x, y, noise >> 8);
        }
    }
    const std::string bytes(200000, 'g');
    struct Case {
        const char *name;
        std::function<SaveError(const std::string &)> save;
    };
    const Case cases[] = {
        {"map.png", [&](const std::string &p) { return SaveImage(large, p, "png"); }},
        {"map.bmp", [&](const std::string &p) { return SaveImage(large, p, "bmp"); }},
        {"grid.dat", [&](const std::string &p) { return SaveBytes(bytes.data(), bytes.size(), p); }},
        // Band by band: the BMP's first band goes to the end of the file.
        {"bands.png",
         [&](const std::string &p) {
             return SaveImageInBands(p, "png", 300, 200, 16, [&](QImage &band, std::int32_t first) {
                 QPainter(&band).drawImage(0, -first, large);
             });
         }},
        {"bands.bmp",
         [&](const std::string &p) {
             return SaveImageInBands(p, "bmp", 300, 200, 16,
                                     [&](QImage &band, std::int32_t) { band.fill(Qt::blue); });
         }},
    };
    const fs::path capture =
        fs::temp_directory_path() / ("quillon-save-stderr-" + std::to_string(::getpid()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, "the old file");
        SaveError error;
        const std::string err = StderrOf(
            [&] {
                FileSizeLimit limit(16 * 1024);
                ASSERT_TRUE(limit.ok());
                error = c.save(Path(c.name));
            },
            capture);
        EXPECT_EQ(error.reason, std::strerror(EFBIG));  // not "Unknown error"
        EXPECT_EQ(err, "");                             // libpng's "Write Error" line kept out
        EXPECT_TRUE(ReadAll(dir_ / c.name) == "the old file");
        EXPECT_EQ(Listing(), std::set<std::string>{c.name});
        fs::remove(dir_ / c.name);
    }
    fs::remove(capture);
}

TEST(QuotedPath, LeavesPlainNamesAloneAndEscapesControlCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"map.png", "map.png"},
        {"/tmp/my maps/\"best\" map.png", "/tmp/my maps/\"best\" map.png"},
        {"caf\xc3\xa9.png", "caf\xc3\xa9.png"},  // UTF-8 passes
        {"a\nb.png", "\"a\\nb.png\""},
        {"tab\there\r", "\"tab\\there\\r\""},
        {"x\x1b[31m\x7f", "\"x\\x1B[31m\\x7F\""},
        {"back\\slash \"q\"\n", "\"back\\\\slash \\\"q\\\"\\n\""},
        {"", ""},
    };
    for (const auto &[path, shown] : cases) {
        EXPECT_EQ(QuotedPath(path), shown);
        EXPECT_EQ(QuotedPath(path).find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace quillon::files
