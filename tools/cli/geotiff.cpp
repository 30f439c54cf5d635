/*
 * Builds a GeoTIFF of a picture and its Georeference in memory and then saves it in one step.
 * SaveGeoTiff takes the library's entry points from GeoTiff(), GeoTiffBytes sets tags, keys and
 * rows on a handle whose reads, writes and seeks land in a MemoryFile, and the finished bytes go
 * to files::SaveBytes. Steps that fail report it as nullptr, false or an empty string; only
 * SaveGeoTiff turns that into a Failure, so path is not touched before the whole file exists.
 */
#include "cli/geotiff.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <geotiff/geo_normalize.h>
#include <geotiff/geotiff.h>
#include <geotiff/geotiffio.h>
#include <geotiff/xtiffio.h>
#include <tiffio.h>

#include <dlfcn.h>

#include "files/save_file.h"

namespace quillon::cli {

namespace {

// The TIFF file in memory, as libtiff reads, writes and seeks it; written to
// its place whole once complete.
struct MemoryFile {
    std::string bytes;
    // The position Read, Write and Seek share. It may lie past the end of bytes: Read then returns
    // 0 and Write fills the gap with zeros.
    toff_t at = 0;

    // handle is the &file given to clientOpen, so the MemoryFile must outlive the TIFF.
    static MemoryFile &Of(thandle_t handle) { return *static_cast<MemoryFile *>(handle); }

    static tmsize_t Read(thandle_t handle, void *data, tmsize_t size) {
        MemoryFile &f = Of(handle);
        // toff_t is unsigned: without this test the subtraction below would wrap once at is past
        // the end. With 10 bytes and at = 8, a read of 4 gives 2, and the next gives 0.
        if (f.at >= f.bytes.size()) return 0;
        const auto n = std::min<toff_t>(toff_t(size), f.bytes.size() - f.at);
        std::memcpy(data, f.bytes.data() + f.at, std::size_t(n));
        f.at += n;
        return tmsize_t(n);
    }
    static tmsize_t Write(thandle_t handle, void *data, tmsize_t size) {
        MemoryFile &f = Of(handle);
        const toff_t end = f.at + toff_t(size);
        // Grows only past the end, so going back to overwrite earlier bytes keeps what follows
        // them. With 8 bytes and at = 4, writing 10 makes 14.
        if (end > f.bytes.size()) f.bytes.resize(std::size_t(end));
        std::memcpy(f.bytes.data() + f.at, data, std::size_t(size));
        f.at = end;
        return size;
    }
    // A negative offset arrives wrapped in the unsigned toff_t, and the addition wraps it back: -4
    // from the end of 100 bytes gives 96. SEEK_SET uses offset unchanged.
    static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
        MemoryFile &f = Of(handle);
        if (whence == SEEK_CUR)
            offset += f.at;
        else if (whence == SEEK_END)
            offset += f.bytes.size();
        f.at = offset;
        return f.at;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) { return Of(handle).bytes.size(); }
    // 0 means the file cannot be mapped, so libtiff goes through Read instead.
    static int Map(thandle_t, void **, toff_t *) { return 0; }
    static void Unmap(thandle_t, void *, toff_t) {}
};

// libgeotiff, loaded when a GeoTIFF is first written: linked, it would bring
// PROJ and its own libraries into every run of the tools (some 8 MB and
// 50 ms at each start) for the few runs that write a GeoTIFF.
struct GeoTiffLibrary {
    // decltype takes only the type from the header, so naming the function here does not make the
    // program link against libgeotiff.
    decltype(&XTIFFClientOpen) clientOpen = nullptr;
    decltype(&XTIFFClose) close = nullptr;
    decltype(&GTIFNew) newKeys = nullptr;
    decltype(&GTIFKeySet) keySet = nullptr;
    decltype(&GTIFWriteKeys) writeKeys = nullptr;
    decltype(&GTIFFree) free = nullptr;
};

// The library, or nullptr when it cannot be loaded.
const GeoTiffLibrary *GeoTiff() {
    // Initialised on the first call only; a failed load is remembered too. The handle stays open
    // because the pointers in l lead into the library.
    static const GeoTiffLibrary *const library = []() -> const GeoTiffLibrary * {
        // RTLD_NOW makes unresolved symbols fail here, as nullptr, rather than in a later call.
        void *handle = ::dlopen(QUILLON_GEOTIFF_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
        static GeoTiffLibrary l;
        const auto find = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            return function != nullptr;
        };
        if (!find(l.clientOpen, "XTIFFClientOpen") || !find(l.close, "XTIFFClose") ||
            !find(l.newKeys, "GTIFNew") || !find(l.keySet, "GTIFKeySet") ||
            !find(l.writeKeys, "GTIFWriteKeys") || !find(l.free, "GTIFFree")) {
            return nullptr;
        }
        return &l;
    }();
    return library;
}

// The GeoKeys of georef: the round map's projection in full, the
// rectangle's named in the citation only.
bool SetGeoKeys(const GeoTiffLibrary &lib, TIFF *tif, const Georeference &georef) {
    // GTIFKeySet is variadic: the type argument decides how the value is read, so a TYPE_DOUBLE
    // key needs a real double (0.0, not 0). RasterPixelIsArea matches the transform, which counts
    // from the outer corner of the top left pixel.
    const auto set = lib.keySet;
    GTIF *keys = lib.newKeys(tif);
    if (keys == nullptr) return false;
    set(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    // RectangleGeoreference leaves the centre at 0, 0, so the centre keys make sense only in this
    // branch.
    if (georef.azimuthal) {
        set(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeProjected);
        set(keys, GTCitationGeoKey, TYPE_ASCII, 0, "Quillon round map");
        set(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
        set(keys, GeogCitationGeoKey, TYPE_ASCII, 0, "Sphere");
        set(keys, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
        set(keys, GeogEllipsoidGeoKey, TYPE_SHORT, 1, KvUserDefined);
        set(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, GeorefSphereRadius);
        set(keys, GeogSemiMinorAxisGeoKey, TYPE_DOUBLE, 1, GeorefSphereRadius);
        set(keys, GeogPrimeMeridianGeoKey, TYPE_SHORT, 1, PM_Greenwich);
        set(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
        set(keys, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
        set(keys, PCSCitationGeoKey, TYPE_ASCII, 0, "Azimuthal Equidistant");
        set(keys, ProjectionGeoKey, TYPE_SHORT, 1, KvUserDefined);
        set(keys, ProjCoordTransGeoKey, TYPE_SHORT, 1, CT_AzimuthalEquidistant);
        set(keys, ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
        set(keys, ProjCenterLatGeoKey, TYPE_DOUBLE, 1, georef.centreLat);
        set(keys, ProjCenterLongGeoKey, TYPE_DOUBLE, 1, georef.centreLon);
        set(keys, ProjFalseEastingGeoKey, TYPE_DOUBLE, 1, 0.0);
        set(keys, ProjFalseNorthingGeoKey, TYPE_DOUBLE, 1, 0.0);
    } else {
        set(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
        set(keys, GTCitationGeoKey, TYPE_ASCII, 0, georef.proj.c_str());
    }
    const bool written = lib.writeKeys(keys) != 0;
    lib.free(keys);
    return written;
}

// The whole file in memory, or "" when libtiff failed.
std::string GeoTiffBytes(const GeoTiffLibrary &lib, const QImage &image, const Georeference &georef) {
    MemoryFile file;
    // XTIFFClientOpen also registers the GeoTIFF tags, which TIFFTAG_GEOTRANSMATRIX below needs.
    // "map.tif" is only a label for messages.
    TIFF *tif = lib.clientOpen("map.tif", "w", &file, MemoryFile::Read, MemoryFile::Write, MemoryFile::Seek,
                               MemoryFile::Close, MemoryFile::Size, MemoryFile::Map, MemoryFile::Unmap);
    if (tif == nullptr) return {};
    const std::uint32_t width = std::uint32_t(image.width()), height = std::uint32_t(image.height());
    // Order matters: the predictor tag exists only once the compression is chosen, and the default
    // strip size is worked out from the width and sample layout.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
              TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    // Picture coordinates (column, row) to projected metres, as a 4 × 4
    // matrix over (column, row, 0, 1).
    const auto &t = georef.transform;
    // For a round map with n = 360 and heading 0, t[1] is about 111195 m and t[0] is -180 times
    // that, so column 180 lands on x = 0.
    double matrix[16] = {t[1], t[2], 0, t[0], t[4], t[5], 0, t[3], 0, 0, 0, 0, 0, 0, 0, 1};
    ok = ok && TIFFSetField(tif, TIFFTAG_GEOTRANSMATRIX, 16, matrix) && SetGeoKeys(lib, tif, georef);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (std::uint32_t y = 0; ok && y < height; ++y) {
        // The image must hold four bytes a pixel with R, G, B first, as QImage's RGBX8888 does.
        // Pixel 2 goes from source bytes 8 to 10 into row bytes 6 to 8.
        const uchar *src = image.constScanLine(int(y));
        for (std::uint32_t x = 0; x < width; ++x) {  // R G B X -> R G B
            std::memcpy(&row[3 * std::size_t(x)], src + 4 * std::size_t(x), 3);
        }
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    // Closing returns no status, so flushing first is what brings a late write error into ok.
    ok = ok && TIFFFlush(tif) == 1;
    // Runs after a failure as well, to release tif, and before bytes is moved out, since closing
    // may still write through the callbacks.
    lib.close(tif);
    return ok ? std::move(file.bytes) : std::string();
}

}  // namespace

void SaveGeoTiff(const QImage &image, const Georeference &georef, const std::string &path) {
    const GeoTiffLibrary *lib = GeoTiff();
    if (lib == nullptr) {
        Failure(files::QuotedPath(path) + ": cannot write a GeoTIFF: " QUILLON_GEOTIFF_SONAME
                                          " (libgeotiff) cannot be loaded");
    }
    const std::string bytes = GeoTiffBytes(*lib, image, georef);
    // A complete TIFF has at least its header, so empty can only mean failure.
    if (bytes.empty()) Failure(files::QuotedPath(path) + ": cannot write: libtiff failed");
    if (const files::SaveError e = files::SaveBytes(bytes.data(), bytes.size(), path)) {
        Failure(files::QuotedPath(path) + ": cannot write: " + e.reason);
    }
}

}  // namespace quillon::cli
