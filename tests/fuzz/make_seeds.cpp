// Writes the grid fuzzer's seed corpus into the folder given as argument: a
// few small grid files that reach each path of the reader.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Write(const std::string &path, const std::vector<std::int32_t> &words, std::size_t bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(words.data(), 1, bytes, f) == bytes;
    return std::fclose(f) == 0 && ok;
}

// A complete w × h grid whose cells count up.
std::vector<std::int32_t> Complete(std::int32_t w, std::int32_t h) {
    std::vector<std::int32_t> words{w, h};
    for (std::int32_t i = 0; i < (w + 4) * (h + 4); ++i) words.push_back(0x00102030 + i);
    return words;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const auto complete = Complete(3, 2);
    const auto wide = Complete(251, 1);  // the thumbnail reaches column W
    const std::vector<std::int32_t> negative{-1, 1}, overflow{2147483647, 1}, huge{1 << 20, 1 << 20};
    const bool ok = Write(dir + "complete", complete, complete.size() * 4) &&
                    Write(dir + "short", complete, 20) &&
                    Write(dir + "header-only", complete, 8) &&
                    Write(dir + "half-header", complete, 6) &&
                    Write(dir + "wide", wide, wide.size() * 4) &&
                    Write(dir + "negative", negative, 8) &&
                    Write(dir + "overflow", overflow, 8) &&
                    Write(dir + "too-large", huge, 8);
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
