// Writes the input fuzzer's seed corpus into the folder given as argument:
// each seed is the reader's byte (0 moments, 1 settings, 2 map images)
// followed by an input it reads: moments in the forms --night takes, a
// settings file with every key, and small world map images in the common
// formats, with one that is not 2:1.

#include <cstdio>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

namespace {

bool Write(const std::string &path, char reader, const QByteArray &input) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes(1, reader);
    bytes += input;
    return file.write(bytes) == bytes.size();
}

// A w × h image in format whose pixels differ from their neighbours.
QByteArray Image(int w, int h, const char *format) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 40 & 0xFF, y * 60 & 0xFF, 0x80));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);  // for the image plugins
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const QByteArray settings =
        "[layers]\nrings=true\nbearings=false\ngraticule=true\ncoast=perhaps\nborders=true\n"
        "[map]\nname=satellite\nfile=/home/someone/map.png\n"
        "[view]\nnight=true\nterminator=1\n"
        "[General]\nunits=nmi\n";
    const bool ok = Write(dir + "moment-zone", 0, "2026-06-21T12:00Z") &&
                    Write(dir + "moment-offset", 0, "2026-06-21T14:00:30.250+02:00") &&
                    Write(dir + "moment-date", 0, "2026-06-21") && Write(dir + "settings", 1, settings) &&
                    Write(dir + "settings-empty", 1, "") && Write(dir + "image-png", 2, Image(8, 4, "png")) &&
                    Write(dir + "image-bmp", 2, Image(9, 4, "bmp")) &&
                    Write(dir + "image-jpeg", 2, Image(16, 8, "jpeg")) &&
                    Write(dir + "image-square", 2, Image(5, 5, "png"));
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return Write(dir + "complete", 0, "now") ? 0 : 1;
}
