#pragma once

// A map written as a GeoTIFF: the picture with where it lies on the globe
// inside the file, for GDAL and QGIS.
//
// The geotransform goes into the ModelTransformation tag (a turned disc needs
// its rotation terms). The round map's projection, the azimuthal equidistant
// around the top point on the sphere of GeorefSphereRadius, goes into the
// GeoKeys in full. The rectangle's, an oblique equirectangular map (PROJ's
// ob_tran), has no GeoKeys: the file names it by its PROJ string in the
// citation, and GDAL reads it from the .aux.xml written beside the picture.

#include <string>

#include <QImage>

#include "cli/georef.h"

namespace quillon::cli {

// Writes image (a map picture in MapImageFormat; the top byte, the opacity
// of a round map, is dropped, so the outside of the disc is black) as an
// 8-bit RGB GeoTIFF of georef to path, deflated with the horizontal
// predictor, through a temporary file as SaveImage writes. A Failure when it
// cannot be written.
void SaveGeoTiff(const QImage &image, const Georeference &georef, const std::string &path);

}  // namespace quillon::cli
