#include "cli/georef.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "files/save_file.h"
#include "geometry/sphere.h"

namespace quillon::cli {

namespace {

// Degrees of an angle in radians, through the same Pi the views convert with.
double Degrees(double radians) { return radians * 180 / Pi; }

// d wrapped into [-180, 180).
double WrapDegrees(double d) {
    d = std::fmod(d, 360.0);
    if (d < -180) d += 360;
    if (d >= 180) d -= 360;
    return d;
}

// The shortest text that reads back as v, independent of the locale.
std::string Number(double v) {
    if (v == 0) v = 0;  // no "-0"
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::string SphereProj() { return "+R=" + Number(GeorefSphereRadius) + " +units=m +no_defs"; }

// Metres on the sphere of an angle in degrees.
double Metres(double degrees) { return GeorefSphereRadius * (degrees * (Pi / 180)); }

std::string Extension(const std::string &path, std::size_t &dot) {
    const std::size_t slash = path.rfind('/');
    dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        dot = path.size();
        return "";
    }
    return path.substr(dot + 1);
}

}  // namespace

Georeference RectangleGeoreference(const RotatedView &view, Size size) {
    const double w = size.width, h = size.height;
    const double topLat = -Degrees(view.topLat);  // geographic
    const double topLon = WrapDegrees(Degrees(view.topLon));
    // ob_tran puts the new pole at o_lat_p on the meridian lon_0 + 180, and
    // its longitude then is the direction α from the pole (counter-clockwise
    // from the meridian towards the true north pole).
    Georeference g;
    g.proj = "+proj=ob_tran +o_proj=eqc +o_lat_p=" + Number(topLat) +
             " +o_lon_p=0 +lon_0=" + Number(WrapDegrees(topLon + 180)) + " " + SphereProj();
    // Column x's direction at the centre x + 1/2: the picture's left edge
    // lies half a column before column 0's direction.
    const double left = WrapDegrees(Degrees(view.lonOffset) - 180);
    g.transform = {Metres(left - 180 / w), Metres(360 / w), 0, Metres(90 + 90 / h), 0, -Metres(180 / h)};
    return g;
}

Georeference RoundGeoreference(const RoundView &view, std::int32_t n) {
    const double topLat = -Degrees(view.topLat);
    const double topLon = WrapDegrees(Degrees(view.topLon));
    Georeference g;
    g.proj = "+proj=aeqd +lat_0=" + Number(topLat) + " +lon_0=" + Number(topLon) + " +x_0=0 +y_0=0 " +
             SphereProj();
    g.esriWkt =
        "PROJCS[\"Quillon_Azimuthal_Equidistant\",GEOGCS[\"GCS_Sphere\","
        "DATUM[\"D_Sphere\",SPHEROID[\"Sphere\"," +
        Number(GeorefSphereRadius) +
        ",0.0]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
        "PROJECTION[\"Azimuthal_Equidistant\"],PARAMETER[\"False_Easting\",0.0],"
        "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\"," +
        Number(topLon) + "],PARAMETER[\"Latitude_Of_Origin\"," + Number(topLat) + "],UNIT[\"Meter\",1.0]]";
    g.azimuthal = true;
    g.centreLat = topLat;
    g.centreLon = topLon;
    // A pixel is 360/N degrees of great circle. Straight up is the direction
    // α = heading (counter-clockwise from north): up is (-sin h, cos h) in
    // east and north, right (cos h, sin h). With (u, v) the offset right and
    // down from the centre, x = k(u cos h + v sin h), y = k(u sin h - v cos h).
    const double k = Metres(360.0 / n);
    const double c = std::cos(view.heading), s = std::sin(view.heading);
    const double half = n / 2.0;
    g.transform = {-k * half * (c + s), k * c, k * s, k * half * (c - s), k * s, -k * c};
    return g;
}

std::string WorldFileText(const Georeference &georef) {
    const auto &t = georef.transform;
    const double x = t[0] + 0.5 * t[1] + 0.5 * t[2];
    const double y = t[3] + 0.5 * t[4] + 0.5 * t[5];
    std::string text;
    for (const double v : {t[1], t[4], t[2], t[5], x, y}) text += Number(v) + "\n";
    return text;
}

std::string AuxXmlText(const Georeference &georef) {
    std::string transform;
    for (const double v : georef.transform) {
        if (!transform.empty()) transform += ", ";
        transform += Number(v);
    }
    return "<PAMDataset>\n  <SRS dataAxisToSRSAxisMapping=\"1,2\">" + georef.proj +
           "</SRS>\n  <GeoTransform>" + transform + "</GeoTransform>\n</PAMDataset>\n";
}

std::vector<std::string> GeoreferencePaths(const std::string &picturePath, bool withPrj) {
    std::size_t dot = 0;
    const std::string ext = Extension(picturePath, dot);
    const std::string stem = picturePath.substr(0, dot);
    const std::string world = ext.empty() ? "wld" : std::string{ext.front(), ext.back(), 'w'};
    std::vector<std::string> paths{stem + "." + world};
    if (withPrj) paths.push_back(stem + ".prj");
    paths.push_back(picturePath + ".aux.xml");
    return paths;
}

void WriteGeoreference(const Georeference &georef, const std::string &picturePath) {
    const bool withPrj = !georef.esriWkt.empty();
    const std::vector<std::string> paths = GeoreferencePaths(picturePath, withPrj);
    std::vector<std::string> texts{WorldFileText(georef)};
    if (withPrj) texts.push_back(georef.esriWkt + "\n");
    texts.push_back(AuxXmlText(georef));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (const files::SaveError e = files::SaveBytes(texts[i].data(), texts[i].size(), paths[i])) {
            Failure(files::QuotedPath(paths[i]) + ": cannot write: " + e.reason);
        }
    }
}

}  // namespace quillon::cli
