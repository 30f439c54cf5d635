#pragma once

// Beam-heading tables: the bearing and distance from one place to every
// country, cty.dat entity, capital or city, by the short and the long path.
// The rows are computed here; the tools and the window format them. Plain
// C++.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "places/great_circle.h"
#include "places/place_book.h"

namespace quillon {

enum class BeamList { Countries, Prefixes, Capitals, Cities };
enum class BeamSort { Bearing, Distance, Name };

struct BeamRow {
    std::string name;             // the country, entity or city
    std::string country;          // the city's country (Capitals, Cities), else ""
    std::string prefix;           // the entity's primary prefix (Prefixes), else ""
    std::string continent;        // Prefixes: the entity's continent
    int cqZone = 0, ituZone = 0;  // Prefixes
    std::int64_t population = 0;  // Capitals, Cities
    LatLon position;
    GreatCircle path;  // from the table's place to position
};

// The rows of list seen from from, sorted by sort (ties by name). Cities of
// fewer than minPopulation people are left out (Cities and Capitals); a
// country without a known place is left out.
std::vector<BeamRow> BeamRows(const PlaceBook &book, LatLon from, BeamList list,
                              std::int64_t minPopulation = 0, BeamSort sort = BeamSort::Name);

}  // namespace quillon
