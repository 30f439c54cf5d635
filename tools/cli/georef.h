#pragma once

// Where a map lies on the globe, written beside the picture in the forms GIS
// programs read (GDAL, QGIS): a world file with the affine transform from
// pixels to projected metres, a GDAL .aux.xml with the transform and the
// projection as a PROJ string, and for the round map an ESRI .prj.
//
// Both maps are projections of a sphere of radius 6371008.8 m (the mean
// Earth radius) in metres. Picture coordinates run from (0, 0) at the top
// left corner of the top left pixel; pixel (x, y) has its centre at
// (x + 1/2, y + 1/2), and that centre shows what ReadPixel (ReadRoundPixel)
// reads for the pixel.
//
// The rectangle is an oblique equirectangular map: the top point T is the
// pole of a turned graticule (PROJ's ob_tran of eqc), whose latitude is 90°
// less the distance from T and whose longitude is the direction α from T
// (counter-clockwise from north, as the heading counts). Column x shows
// α = x·360/W - 180 + heading and row y the distance y·180/H, at the pixel
// centre.
//
// The round map is the azimuthal equidistant projection around T (aeqd),
// turned by the heading: straight up is the direction α = heading, one pixel
// is 360/N degrees of great circle. Its pixels show the nearest of its rings
// and directions (round_view.h): up to 1/8 pixel across the rings and 0.2
// pixel along them from the exact point.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>

#include "cli/cli.h"
#include "geometry/rotated_view.h"
#include "geometry/round_view.h"

namespace quillon::cli {

// The sphere the maps are drawn on, in metres.
inline constexpr double GeorefSphereRadius = 6371008.8;

struct Georeference {
    // GDAL's geotransform: projected x = t[0] + px·t[1] + py·t[2],
    // y = t[3] + px·t[4] + py·t[5], with (px, py) picture coordinates.
    std::array<double, 6> transform{};
    std::string proj;     // the projection as a PROJ string
    std::string esriWkt;  // the projection as ESRI WKT, "" when it has none
    // The round map's: the centre of its azimuthal equidistant projection,
    // geographic degrees; the rectangle's is no GeoTIFF projection.
    bool azimuthal = false;
    double centreLat = 0, centreLon = 0;
};

// The rectangle of view (as drawn: its top point possibly raised) at size.
Georeference RectangleGeoreference(const RotatedView &view, Size size);

// The n × n round map of view.
Georeference RoundGeoreference(const RoundView &view, std::int32_t n);

// The six lines of a world file: t[1], t[4], t[2], t[5], then the centre of
// the top left pixel.
std::string WorldFileText(const Georeference &georef);

// GDAL's .aux.xml for the picture: the projection and the geotransform.
std::string AuxXmlText(const Georeference &georef);

// Writes the world file (the picture's name with the extension's first and
// last letters and "w": map.pgw, map.bpw, map.jgw, map.tfw), map.prj when
// the projection has ESRI WKT, and map.png.aux.xml, each through a temporary
// file. A Failure when one cannot be written.
void WriteGeoreference(const Georeference &georef, const std::string &picturePath);

// The names WriteGeoreference writes for picturePath, in order; the .prj is
// among them only when withPrj.
std::vector<std::string> GeoreferencePaths(const std::string &picturePath, bool withPrj);

}  // namespace quillon::cli
