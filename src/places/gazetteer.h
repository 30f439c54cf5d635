#pragma once

// The named places that the place reader looks names up in: cities from the
// bundled GeoNames file, countries by every ISO 3166-1 name and code from
// Debian's iso-codes, and the countries of the world atlas with their label
// points. Plain C++; each reader takes the text of its file, so that tests
// and fuzzers need no files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "places/great_circle.h"

namespace quillon {

// A populated place of the city file.
struct City {
    std::string name;      // UTF-8, as listed
    std::string folded;    // FoldName(name)
    std::string country;   // ISO 3166-1 alpha-2
    std::string admin1;    // first-level division code ("TX", "ENG", "08")
    bool capital = false;  // a national capital (feature PPLC)
    std::int64_t population = 0;
    LatLon position;
};

// Reads the tab-separated city file (header line, then geonameid, name,
// country, admin1, feature, population, latitude, longitude) into cities,
// most populous first. Returns "" when read, else one sentence naming the
// first line that could not be read; cities is then empty. Text of more
// than MaxCityBytes is refused unread.
inline constexpr std::size_t MaxCityBytes = std::size_t{64} << 20;
std::string ReadCities(std::string_view text, std::vector<City> &cities);

// A country of ISO 3166-1.
struct Country {
    std::string alpha2, alpha3;  // "GB", "GBR"
    std::string name;            // "United Kingdom"
    std::string officialName;    // may be ""
    std::string commonName;      // may be ""
    // The shortest of the names people use: the common name if any, else
    // the name ("South Korea", "Russian Federation").
    const std::string &Shown() const { return commonName.empty() ? name : commonName; }
};

// Reads iso-codes' iso_3166-1.json text. Returns "" or one sentence saying
// what is wrong; countries is then empty.
std::string ReadIsoCountries(std::string_view json, std::vector<Country> &countries);

inline constexpr const char *DefaultIsoCountriesPath = "/usr/share/iso-codes/json/iso_3166-1.json";

// Reads a whole small file into text; "" or the reason, naming path.
std::string ReadSmallFile(const std::string &path, std::size_t limit, std::string &text);

}  // namespace quillon
