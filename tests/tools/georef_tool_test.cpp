// quillon-render --georef, read by GDAL itself: gdalinfo finds the
// projection and the geotransform, and gdaltransform takes the centre of a
// pixel to the latitude and longitude that --describe prints for it, within
// a hundredth of a degree, on both shapes, for several top points (a pole, a
// top point the rectangle raises to 88° N), headings and sizes; a GeoTIFF
// carries the transform and the disc's projection inside. Skipped when
// GDAL's programs are not installed.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include "support/grid_files.h"
#include "support/run_program.h"
#include "support/test_folder.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::RunProgram;

bool HaveGdal() {
    for (const char *tool : {"gdaltransform", "gdalinfo"}) {
        if (RunProgram({tool, "--version"}, "/dev/null") != 0) return false;
    }
    return true;
}

// The great-circle angle between two points, degrees.
double AngleBetween(double lat1, double lon1, double lat2, double lon2) {
    const double r = 3.14159265358979323846 / 180;
    const double s1 = std::sin((lat2 - lat1) * r / 2), s2 = std::sin((lon2 - lon1) * r / 2);
    const double a = s1 * s1 + std::cos(lat1 * r) * std::cos(lat2 * r) * s2 * s2;
    return 2 * std::asin(std::min(1.0, std::sqrt(a))) / r;
}

// A number after "key": in a line of JSON.
double JsonValue(const std::string &json, const std::string &key) {
    const std::size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return NAN;
    return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

class GeorefTool : public test::FolderTest {
protected:
    GeorefTool() : FolderTest("quillon-georef") {}

    void SetUp() override {
        FolderTest::SetUp();
        if (!HaveGdal()) GTEST_SKIP() << "GDAL's gdaltransform and gdalinfo are not installed";
        test::WriteGrid(Path("grid.dat"), test::MakeGrid(36, 18, [](std::int32_t x, std::int32_t y) {
                            return ColorRef(x * 7) | ColorRef(y * 13) << 8;
                        }));
    }
};

struct Case {
    bool round;
    const char *lat, *lon, *heading;
    std::int32_t w, h;  // the round map: w = h = N
    const char *ext;
};

TEST_F(GeorefTool, GdalTakesPixelCentresToWhatDescribePrints) {
    const Case cases[] = {
        {false, "51.5", "-0.13", "30", 360, 180, "png"},
        {false, "-33.9", "151.2", "180", 200, 100, "bmp"},
        {false, "0", "0", "0", 97, 61, "png"},
        {false, "89.5", "100", "-120", 300, 150, "png"},  // raised to 88° N
        {false, "-70", "-179.5", "300", 400, 200, "png"},
        {false, "35", "139.7", "90", 120, 60, "tif"},
        {false, "-12", "-60", "200", 150, 75, "tif"},
        {true, "51.5", "-0.13", "0", 201, 201, "png"},
        {true, "-33.9", "151.2", "45", 301, 301, "bmp"},
        {true, "90", "0", "200", 101, 101, "png"},
        {true, "-90", "30", "-75", 151, 151, "png"},
        {true, "-1", "-45", "10", 99, 99, "jpg"},
        {true, "48.9", "2.35", "0", 101, 101, "tif"},
        {true, "-45", "170", "123", 201, 201, "tif"},
        {true, "12", "-170", "333", 1001, 1001, "png"},
    };
    const std::string render = QUILLON_RENDER;
    for (const Case &c : cases) {
        const std::string shape = c.round ? "round" : "rect";
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(shape + " " + c.lat + "," + c.lon + " heading " + c.heading + " " + size);
        const std::vector<std::string> view{
            render,  "--grid", Path("grid.dat"), "--shape", shape,    "--lat", c.lat,
            "--lon", c.lon,    "--heading",      c.heading, "--size", size};
        const std::string map = Path(std::string("map.") + c.ext);
        std::vector<std::string> draw = view;
        for (const char *a : {"--georef", "-o"}) draw.push_back(a);
        draw.push_back(map);
        ASSERT_EQ(RunProgram(draw, Path("out")), 0);
        const std::string world = Path(std::string("map.") + c.ext[0] + c.ext[2] + "w");
        EXPECT_TRUE(fs::exists(world));
        EXPECT_EQ(fs::exists(Path("map.prj")), c.round);
        ASSERT_TRUE(fs::exists(map + ".aux.xml"));

        // gdalinfo reads the projection and the transform.
        ASSERT_EQ(RunProgram({"gdalinfo", map}, Path("info")), 0);
        const std::string info = ReadAll(Path("info"));
        EXPECT_NE(info.find(c.round ? "Azimuthal Equidistant" : "ob_tran"), std::string::npos) << info;
        // A turned transform is printed whole, an upright one as its origin.
        EXPECT_TRUE(info.find("Origin = ") != std::string::npos ||
                    info.find("GeoTransform =") != std::string::npos)
            << info;

        // A GeoTIFF carries the transform and, for the disc, the projection
        // inside: gdalinfo finds them with the files beside it moved aside,
        // and the disc's pixel centres below are placed by the GeoTIFF alone.
        // The rectangle's projection has no GeoKeys: the file names it.
        if (std::string(c.ext) == "tif") {
            // Its pixels are the map's, as the BMP holds them.
            std::vector<std::string> bmp = view;
            bmp.insert(bmp.end(), {"-o", Path("map.bmp")});
            ASSERT_EQ(RunProgram(bmp, Path("out")), 0);
            const QImage tiff(QString::fromStdString(map));
            ASSERT_FALSE(tiff.isNull());
            EXPECT_EQ(tiff.convertToFormat(QImage::Format_RGB32),
                      QImage(QString::fromStdString(Path("map.bmp"))).convertToFormat(QImage::Format_RGB32));
            fs::create_directory(Path("aside"));
            const std::vector<std::string> beside{world, Path("map.prj"), map + ".aux.xml"};
            for (const std::string &path : beside) {
                if (fs::exists(path)) fs::rename(path, Path("aside") / fs::path(path).filename());
            }
            ASSERT_EQ(RunProgram({"gdalinfo", map}, Path("info")), 0);
            const std::string alone = ReadAll(Path("info"));
            EXPECT_NE(alone.find("GTiff/GeoTIFF"), std::string::npos) << alone;
            EXPECT_NE(alone.find(c.round ? "Azimuthal Equidistant" : "+proj=ob_tran"), std::string::npos)
                << alone;
            EXPECT_TRUE(alone.find("Origin = ") != std::string::npos ||
                        alone.find("GeoTransform =") != std::string::npos)
                << alone;
            if (!c.round) {
                for (const std::string &path : beside) {
                    const fs::path moved = Path("aside") / fs::path(path).filename();
                    if (fs::exists(moved)) fs::rename(moved, path);
                }
            }
        }

        // The pixels: on the rectangle a spread over the whole picture, corners
        // included; on the disc (N odd) along its two axes through the
        // centre, where a pixel's centre lies exactly on its ring and
        // direction.
        std::vector<std::pair<std::int32_t, std::int32_t>> pixels;
        const std::int32_t n = c.w, mid = (n - 1) / 2;
        for (const double f : {0.0, 0.13, 0.25, 0.5, 0.61, 0.75, 1.0}) {
            if (c.round) {
                const std::int32_t k = std::int32_t(std::lround(f * (n - 1)));
                pixels.push_back({mid, k});
                pixels.push_back({k, mid});
            } else {
                for (const double g : {0.0, 0.3, 0.5, 0.77, 1.0}) {
                    pixels.push_back(
                        {std::int32_t(std::lround(f * (c.w - 1))), std::int32_t(std::lround(g * (c.h - 1)))});
                }
            }
        }
        {
            std::ofstream in(Path("centres"));
            for (const auto &[x, y] : pixels) in << x + 0.5 << " " << y + 0.5 << "\n";
        }
        ASSERT_EQ(RunProgram({"gdaltransform", "-t_srs", "+proj=longlat +R=6371008.8 +no_defs", map},
                             Path("places"), "", Path("centres")),
                  0);
        std::istringstream places(ReadAll(Path("places")));
        for (const auto &[x, y] : pixels) {
            SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
            double lon = NAN, lat = NAN, z = 0;
            ASSERT_TRUE(places >> lon >> lat >> z);
            std::vector<std::string> describe = view;
            describe.push_back("--describe");
            describe.push_back(std::to_string(x) + "," + std::to_string(y));
            describe.push_back("--json");
            ASSERT_EQ(RunProgram(describe, Path("describe")), 0);
            const std::string json = ReadAll(Path("describe"));
            const double wantLat = JsonValue(json, "latitude"), wantLon = JsonValue(json, "longitude");
            EXPECT_LE(AngleBetween(lat, lon, wantLat, wantLon), 0.01)
                << "GDAL " << lat << "," << lon << "; --describe " << json;
        }
        for (const auto &e : fs::directory_iterator(dir_)) {
            if (e.path().filename() != "grid.dat") fs::remove_all(e.path());
        }
    }
}

}  // namespace
}  // namespace quillon
