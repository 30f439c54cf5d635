/*
 * Turns the text of the city file and of the ISO country list into vectors of records, and reads
 * small files whole for such parsers. Both parsers clear the caller's vector first, fill a local
 * one and hand it over only when the whole text has been accepted, so one broken row or entry
 * refuses the file. Errors come back as text, with "" for success.
 */
#include "places/gazetteer.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "places/place_text.h"

namespace quillon {

namespace {

// The whole field must be a number and blanks are not trimmed, so " 5" fails. The plus sign is
// removed because from_chars refuses it, and "inf" and "nan" are turned away at the end.
template <typename T>
bool ReadNumber(std::string_view s, T &value) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || ptr != s.data() + s.size()) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(value);
    return true;
}

bool IsUpperCode(std::string_view s, std::size_t n) {
    if (s.size() != n) return false;
    for (const char c : s) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

}  // namespace

std::string ReadCities(std::string_view text, std::vector<City> &cities) {
    cities.clear();
    if (text.size() > MaxCityBytes) {
        return "it is " + std::to_string(text.size()) + " bytes long; a city file has at most " +
               std::to_string(MaxCityBytes);
    }
    std::vector<City> out;
    std::size_t line = 0;
    bool header = true;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view row = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        // Counted before empty rows are skipped, so the number in a message matches the line in
        // the file.
        ++line;
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (row.empty()) continue;
        if (header) {
            header = false;
            // Only the first column's name is compared; the order of the other columns is taken as
            // fixed.
            if (row.substr(0, 9) != "geonameid") {
                return "line " + std::to_string(line) + " is not the city file's header";
            }
            continue;
        }
        // Exactly eight tab-separated fields.
        std::string_view f[8];
        std::size_t n = 0;
        // n counts the tabs, and counting goes on past the eighth field without storing, so a row
        // with too many fields is noticed instead of cut short.
        for (std::size_t from = 0;; ++n) {
            const std::size_t tab = row.find('\t', from);
            if (n < 8) f[n] = row.substr(from, tab == std::string_view::npos ? tab : tab - from);
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        // The loop stops before counting the last field: seven tabs leave n at 7, and this makes
        // it 8.
        ++n;
        City city;
        double lat = 0, lon = 0;
        const auto broken = [&](const char *why) {
            cities.clear();
            return "line " + std::to_string(line) + " " + why;
        };
        if (n != 8) return broken("does not have the eight fields of a city");
        if (f[1].empty() || f[1].size() > 200) return broken("has no usable name");
        if (!IsUpperCode(f[2], 2)) return broken("has no two-letter country code");
        if (!ReadNumber(f[5], city.population) || city.population < 0) {
            return broken("has no population");
        }
        if (!ReadNumber(f[6], lat) || !ReadNumber(f[7], lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) {
            return broken("has no latitude and longitude");
        }
        city.name = std::string(f[1]);
        // Folded once here, so that searches by name need not fold every city again.
        city.folded = FoldName(city.name);
        city.country = std::string(f[2]);
        city.admin1 = std::string(f[3].substr(0, 20));
        city.capital = f[4] == "PPLC";
        // Unlike in cty.dat, the longitude is stored with the sign it has in the file.
        city.position = {lat, lon};
        out.push_back(std::move(city));
    }
    if (out.empty()) return "it holds no cities";
    // Most populous first, whatever the file's order; ties keep it.
    std::stable_sort(out.begin(), out.end(),
                     [](const City &a, const City &b) { return a.population > b.population; });
    cities = std::move(out);
    return {};
}

std::string ReadIsoCountries(std::string_view json, std::vector<Country> &countries) {
    countries.clear();
    // The last argument turns exceptions off, so bad JSON gives a discarded value, tested on the
    // next line, instead of a throw.
    const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) return "it is not JSON";
    const auto list = doc.find("3166-1");
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        return "it has no \"3166-1\" list of countries";
    }
    std::vector<Country> out;
    // A key that is missing or not a string gives "". The check below then refuses an entry
    // without codes or name, while the official and common names may stay empty.
    const auto text = [](const nlohmann::json &entry, const char *key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    for (const nlohmann::json &entry : *list) {
        if (!entry.is_object()) return "an entry of its list is not an object";
        Country c;
        c.alpha2 = text(entry, "alpha_2");
        c.alpha3 = text(entry, "alpha_3");
        c.name = text(entry, "name");
        c.officialName = text(entry, "official_name");
        c.commonName = text(entry, "common_name");
        if (!IsUpperCode(c.alpha2, 2) || !IsUpperCode(c.alpha3, 3) || c.name.empty()) {
            return "the entry of '" + c.name.substr(0, 40) + "' lacks its codes or name";
        }
        out.push_back(std::move(c));
    }
    if (out.empty()) return "its list of countries is empty";
    countries = std::move(out);
    return {};
}

// The limit is tested before text is resized, so an oversized file costs no memory. On every
// failure text is left empty.
std::string ReadSmallFile(const std::string &path, std::size_t limit, std::string &text) {
    text.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + " cannot be read";
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return path + " cannot be read";
    if (std::uintmax_t(size) > limit) {
        return path + " is " + std::to_string(size) + " bytes long; at most " + std::to_string(limit) +
               " are read";
    }
    in.seekg(0);
    text.resize(static_cast<std::size_t>(size));
    if (!in.read(text.data(), size)) {
        text.clear();
        return path + " cannot be read";
    }
    return {};
}

}  // namespace quillon
