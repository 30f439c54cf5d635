// Writes the atlas fuzzer's seed corpus into the folder given as argument: a
// few small atlas files with coastlines, borders and countries, and a
// zig-zag whose every split falls next to a run's end.

#include <cstdio>
#include <string>

#include "overlay/atlas.h"

namespace {

using namespace quillon;

bool Write(const std::string &path, const std::string &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    Atlas small;
    small.coast = {{{10, 20}, {11, 21}, {12, 20.5}, {10, 20}}, {{-89.5, -180}, {-89.5, 0}, {-89.5, 180}}};
    small.borders = {{{10.5, 20.2}, {11.2, 20.9}, {11.5, 20.5}}};
    small.countries = {{"Ruritania", {10.8, 20.6}, 0.4}, {"Ö", {-45, 170}, 0.01}};
    Atlas zigzag;
    AtlasLine line;
    constexpr int n = 300;
    for (int i = 0; i < n; ++i) {
        const double tooth = double(n - i) * 60 / n;
        line.push_back({i % 2 == 0 ? tooth : -tooth, -170 + 340.0 * i / n});
    }
    zigzag.coast = {line};
    const bool ok = Write(dir + "empty.dat", EncodeAtlas(Atlas{})) &&
                    Write(dir + "small.dat", EncodeAtlas(small)) &&
                    Write(dir + "zigzag.dat", EncodeAtlas(zigzag));
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    if (std::FILE *f = std::fopen((dir + "complete").c_str(), "wb")) std::fclose(f);
    return 0;
}
