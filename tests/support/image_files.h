#pragma once

// Image files for tests that only need a reader to see a size.

#include <cstdint>
#include <string>

#include <QByteArray>

namespace quillon::test {

// A PNG file whose header says width × height (8-bit RGB), with a little
// image data: enough for a reader to tell its size, far too little to decode.
inline std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    const auto crc32 = [](const std::string &bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto big = [](std::uint32_t v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return std::string(b, 4);
    };
    const auto chunk = [&](const std::string &type, const std::string &data) {
        return big(std::uint32_t(data.size())) + type + data + big(crc32(type + data));
    };
    const std::string ihdr = big(width) + big(height) + std::string("\x08\x02\x00\x00\x00", 5);
    const QByteArray zlib = qCompress(QByteArray(1000, '\0')).mid(4);  // without Qt's length
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlib.toStdString()) +
           chunk("IEND", "");
}

}  // namespace quillon::test
