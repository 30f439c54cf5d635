// quillon-atlasgen LAND COUNTRIES -o OUT: turns the Natural Earth TopoJSON
// files land-50m.json (coastlines) and countries-50m.json (borders and
// country names) into the compact world atlas file that the program reads
// (format in src/overlay/atlas.h). Run by the build, not installed.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <queue>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include "geometry/angles.h"
#include "overlay/atlas.h"

namespace {

using quillon::Atlas;
using quillon::AtlasCountry;
using quillon::AtlasLine;
using quillon::AtlasPoint;
using quillon::Degree;

[[noreturn]] void Fail(const std::string &message) { throw std::runtime_error(message); }

QJsonObject ReadTopology(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail(path.toStdString() + ": cannot be read");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (doc.isNull() || !doc.isObject() || doc.object().value("type").toString() != "Topology") {
        Fail(path.toStdString() + ": not a TopoJSON topology");
    }
    return doc.object();
}

// The arcs of a topology in degrees: quantized positions are deltas from the
// previous point, scaled and translated by the transform.
std::vector<AtlasLine> DecodeArcs(const QJsonObject &topology) {
    const QJsonObject transform = topology.value("transform").toObject();
    const QJsonArray scale = transform.value("scale").toArray();
    const QJsonArray translate = transform.value("translate").toArray();
    const bool quantized = scale.size() == 2 && translate.size() == 2;
    std::vector<AtlasLine> arcs;
    for (const QJsonValue &arcValue : topology.value("arcs").toArray()) {
        AtlasLine arc;
        double x = 0, y = 0;
        for (const QJsonValue &positionValue : arcValue.toArray()) {
            const QJsonArray position = positionValue.toArray();
            if (quantized) {
                x += position.at(0).toDouble();
                y += position.at(1).toDouble();
                arc.push_back({y * scale.at(1).toDouble() + translate.at(1).toDouble(),
                               x * scale.at(0).toDouble() + translate.at(0).toDouble()});
            } else {
                arc.push_back({position.at(1).toDouble(), position.at(0).toDouble()});
            }
        }
        for (AtlasPoint &p : arc) {
            p.lon = std::clamp(p.lon, -180.0, 180.0);
            p.lat = std::clamp(p.lat, -90.0, 90.0);
        }
        arcs.push_back(std::move(arc));
    }
    return arcs;
}

// An arc index as the geometries write it: ~i (that is -i-1) for arc i
// followed backwards.
int ArcIndex(int i) { return i < 0 ? ~i : i; }

// The polygons (rings of arc references) of a Polygon or MultiPolygon.
std::vector<QJsonArray> PolygonsOf(const QJsonObject &geometry) {
    const QString type = geometry.value("type").toString();
    const QJsonArray arcs = geometry.value("arcs").toArray();
    std::vector<QJsonArray> polygons;
    if (type == "Polygon") polygons.push_back(arcs);
    if (type == "MultiPolygon") {
        for (const QJsonValue &p : arcs) polygons.push_back(p.toArray());
    }
    return polygons;
}

// The pieces of an arc that are real coast or border: the edges that the
// data set adds along the date line and along the south pole, where the globe
// was cut open, are left out.
//
// The data join their points by straight lines in longitude and latitude (a
// border along a parallel has only its ends), while the atlas joins them by
// great circles: pieces longer than MaxStep degrees get points in between,
// evenly in longitude and latitude, so that both ways of joining agree.
constexpr double MaxStep = 0.5;

void AddWithoutCuts(const AtlasLine &arc, std::vector<AtlasLine> &out) {
    const auto cut = [](const AtlasPoint &a, const AtlasPoint &b) {
        const bool dateLine =
            std::fabs(a.lon) >= 179.9999 && std::fabs(b.lon) >= 179.9999 && (a.lon > 0) == (b.lon > 0);
        const bool southPole = a.lat <= -89.99 && b.lat <= -89.99;
        return dateLine || southPole;
    };
    AtlasLine piece;
    for (std::size_t i = 0; i < arc.size(); ++i) {
        if (i > 0 && cut(arc[i - 1], arc[i])) {
            if (piece.size() >= 2) out.push_back(piece);
            piece.clear();
        }
        if (!piece.empty()) {
            const AtlasPoint a = piece.back(), b = arc[i];
            // A piece that crosses the date line (Fiji, Chukotka) runs the
            // short way, across ±180°, not back around the whole globe.
            double dLon = b.lon - a.lon;
            if (dLon > 180) dLon -= 360;
            if (dLon < -180) dLon += 360;
            const int steps = int(std::ceil(std::max(std::fabs(dLon), std::fabs(b.lat - a.lat)) / MaxStep));
            for (int k = 1; k < steps; ++k) {
                const double t = double(k) / steps;
                double lon = a.lon + t * dLon;
                if (lon > 180) lon -= 360;
                if (lon < -180) lon += 360;
                piece.push_back({a.lat + t * (b.lat - a.lat), lon});
            }
        }
        piece.push_back(arc[i]);
    }
    if (piece.size() >= 2) out.push_back(piece);
}

// A ring of a polygon in degrees, from its arc references.
AtlasLine RingOf(const QJsonArray &refs, const std::vector<AtlasLine> &arcs) {
    AtlasLine ring;
    for (const QJsonValue &refValue : refs) {
        const int ref = refValue.toInt();
        const int index = ArcIndex(ref);
        if (index < 0 || std::size_t(index) >= arcs.size()) Fail("an arc reference is out of range");
        AtlasLine arc = arcs[std::size_t(index)];
        if (ref < 0) std::reverse(arc.begin(), arc.end());
        // Consecutive arcs share their joining point.
        ring.insert(ring.end(), arc.begin() + (ring.empty() ? 0 : 1), arc.end());
    }
    return ring;
}

// Planar coordinates for the label search: x stretched by the cosine of a
// middle latitude so that distances are roughly true.
struct Planar {
    double x, y;
};

using Polygon = std::vector<std::vector<Planar>>;  // outer ring, then holes

// Area on the cylindrical equal-area projection (x = lon, y = sin lat), for
// choosing a country's largest piece.
double EqualArea(const std::vector<AtlasLine> &rings) {
    double area = 0;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        double a = 0;
        const AtlasLine &ring = rings[r];
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            a += ring[i].lon * Degree * std::sin(ring[i + 1].lat * Degree) -
                 ring[i + 1].lon * Degree * std::sin(ring[i].lat * Degree);
        }
        area += r == 0 ? std::fabs(a) / 2 : -std::fabs(a) / 2;
    }
    return area;
}

// Signed distance from p to the polygon's outline: positive inside.
double SignedDistance(Planar p, const Polygon &polygon) {
    bool inside = false;
    double best = 1e300;
    for (const auto &ring : polygon) {
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Planar a = ring[i], b = ring[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
        }
    }
    return inside ? best : -best;
}

// The pole of inaccessibility: the point inside the polygon farthest from
// its outline, found by splitting cells that could still hold a better point
// until none can by more than precision.
Planar PoleOfInaccessibility(const Polygon &polygon, double precision) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Planar &p : polygon[0]) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    struct Cell {
        Planar centre;
        double half, distance, potential;
        bool operator<(const Cell &other) const { return potential < other.potential; }
    };
    const auto makeCell = [&](Planar c, double half) {
        const double d = SignedDistance(c, polygon);
        return Cell{c, half, d, d + half * std::sqrt(2.0)};
    };
    const double size = std::min(maxX - minX, maxY - minY);
    Cell best = makeCell({(minX + maxX) / 2, (minY + maxY) / 2}, 0);
    if (size <= 0) return best.centre;
    std::priority_queue<Cell> queue;
    const double half = size / 2;
    for (double x = minX; x < maxX; x += size) {
        for (double y = minY; y < maxY; y += size) queue.push(makeCell({x + half, y + half}, half));
    }
    while (!queue.empty()) {
        const Cell cell = queue.top();
        queue.pop();
        if (cell.distance > best.distance) best = cell;
        if (cell.potential - best.distance <= precision) continue;
        const double h = cell.half / 2;
        for (const Planar offset : {Planar{-h, -h}, Planar{h, -h}, Planar{-h, h}, Planar{h, h}}) {
            queue.push(makeCell({cell.centre.x + offset.x, cell.centre.y + offset.y}, h));
        }
    }
    return best.centre;
}

// A country's label point: a point well inside its largest piece, the pole
// of inaccessibility of that piece, and its reach, the great-circle angle
// (degrees) to the nearest point of that piece's outline.
AtlasCountry LabelOf(std::string name, const std::vector<std::vector<AtlasLine>> &pieces) {
    std::size_t largest = 0;
    double largestArea = -1;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const double area = EqualArea(pieces[i]);
        if (area > largestArea) {
            largestArea = area;
            largest = i;
        }
    }
    const std::vector<AtlasLine> &rings = pieces[largest];
    double minLat = 90, maxLat = -90;
    for (const AtlasPoint &p : rings[0]) {
        minLat = std::min(minLat, p.lat);
        maxLat = std::max(maxLat, p.lat);
    }
    const double stretch = std::max(0.05, std::cos((minLat + maxLat) / 2 * Degree));
    Polygon polygon;
    for (const AtlasLine &ring : rings) {
        std::vector<Planar> planar;
        for (const AtlasPoint &p : ring) planar.push_back({p.lon * stretch, p.lat});
        polygon.push_back(std::move(planar));
    }
    const Planar pole = PoleOfInaccessibility(polygon, 0.01);
    const AtlasPoint label{pole.y, pole.x / stretch};
    const quillon::GlobeVector at = quillon::GlobeVectorOf(label);
    double nearest = -1;  // the cosine of the angle to the nearest outline point
    for (const AtlasLine &ring : rings) {
        for (const AtlasPoint &p : ring)
            nearest = std::max(nearest, quillon::Dot(at, quillon::GlobeVectorOf(p)));
    }
    return {std::move(name), label, std::acos(std::clamp(nearest, -1.0, 1.0)) / Degree};
}

Atlas MakeAtlas(const QJsonObject &land, const QJsonObject &countries) {
    Atlas atlas;
    // Coasts: every arc of the land, once.
    const std::vector<AtlasLine> landArcs = DecodeArcs(land);
    for (const AtlasLine &arc : landArcs) AddWithoutCuts(arc, atlas.coast);

    // Borders: the arcs that two different countries use.
    const std::vector<AtlasLine> arcs = DecodeArcs(countries);
    const QJsonArray geometries =
        countries.value("objects").toObject().value("countries").toObject().value("geometries").toArray();
    std::vector<std::set<int>> users(arcs.size());
    for (int g = 0; g < geometries.size(); ++g) {
        const QJsonObject geometry = geometries.at(g).toObject();
        std::vector<std::vector<AtlasLine>> pieces;
        for (const QJsonArray &polygon : PolygonsOf(geometry)) {
            std::vector<AtlasLine> rings;
            for (const QJsonValue &ring : polygon) {
                for (const QJsonValue &ref : ring.toArray()) {
                    const int index = ArcIndex(ref.toInt());
                    if (index < 0 || std::size_t(index) >= arcs.size()) {
                        Fail("an arc reference is out of range");
                    }
                    users[std::size_t(index)].insert(g);
                }
                rings.push_back(RingOf(ring.toArray(), arcs));
            }
            if (!rings.empty() && rings[0].size() >= 4) pieces.push_back(std::move(rings));
        }
        const QString name = geometry.value("properties").toObject().value("name").toString().trimmed();
        const QByteArray utf8 = name.toUtf8();
        if (pieces.empty() || utf8.isEmpty() || utf8.size() > 255) continue;
        atlas.countries.push_back(LabelOf(utf8.toStdString(), pieces));
    }
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        if (users[i].size() >= 2) AddWithoutCuts(arcs[i], atlas.borders);
    }
    return atlas;
}

int Main(const QStringList &args) {
    if (args.size() != 5 || args.at(3) != "-o") {
        std::fprintf(stderr, "usage: quillon-atlasgen LAND.json COUNTRIES.json -o OUT\n");
        return 2;
    }
    const Atlas atlas = MakeAtlas(ReadTopology(args.at(1)), ReadTopology(args.at(2)));
    const std::string bytes = quillon::EncodeAtlas(atlas);
    // The file must read back as it was meant.
    Atlas check;
    const std::string problem = quillon::DecodeAtlas(bytes, "the new atlas", check);
    if (!problem.empty()) Fail(problem);
    QSaveFile out(args.at(4));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !out.commit()) {
        Fail(args.at(4).toStdString() + ": cannot be written");
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        return Main(QCoreApplication::arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quillon-atlasgen: %s\n", e.what());
        return 1;
    }
}
