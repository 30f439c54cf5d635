#pragma once

// Everything a place may be called by: the world atlas's country names and
// label points, ISO 3166-1 countries by every name and code, the cities of
// the bundled GeoNames file and the call signs and prefixes of cty.dat. The
// place reader looks names up here. Plain C++.
//
// A name is looked up in this order: a country (ISO code, name, official or
// common name, or one of a few everyday names such as "UK" and "Russia");
// a country of the atlas; a city ("London", "London, Canada", "London, CA",
// "Paris, TX": a country by any name or code, or a first-level division
// code, after the comma), the most populous of that name taken and the
// others named; a call sign or prefix of cty.dat. A two-letter text that is
// both an ISO country code and a locator field is the country; any other
// locator stays a locator. A name that stands for several countries
// ("Korea") is refused with them named.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "places/cty.h"
#include "places/gazetteer.h"
#include "places/place_text.h"

namespace quillon {

class PlaceBook {
public:
    // Each source is optional: an empty list, or a country file that could
    // not be read, leaves that kind of name out (ctyProblem says why, for
    // the message of a call that is not found).
    PlaceBook(std::vector<NamedPlace> atlas, std::vector<Country> countries, std::vector<City> cities,
              CtyFile cty, std::string ctyProblem = {});

    PlaceReading Read(std::string_view text) const;

    // The position of country i: the atlas's label point when one of its
    // names is an atlas name, else its capital, else its most populous city;
    // none when the book knows no place of it.
    const std::optional<LatLon> &CountryPosition(std::size_t i) const { return m_countryPosition[i]; }

    // The shown name of the country with alpha-2 code, or the code.
    std::string CountryName(std::string_view alpha2) const;

    const std::vector<Country> &Countries() const { return m_countries; }
    const std::vector<City> &Cities() const { return m_cities; }
    const CtyFile &Cty() const { return m_cty; }
    const std::string &CtyProblem() const { return m_ctyProblem; }

    // Up to limit names that begin with text (case and accents ignored):
    // countries first, then cities by population, then cty.dat prefixes;
    // each as the text that reads back as that place.
    std::vector<std::string> Complete(std::string_view text, std::size_t limit = 10) const;

private:
    std::vector<std::size_t> CountriesCalled(const std::string &folded) const;
    std::vector<std::size_t> CitiesCalled(const std::string &folded, std::string_view qualifier,
                                          bool &qualifierKnown) const;
    std::string CityLabel(const City &c, bool withAdmin) const;
    PlaceReading ReadName(std::string_view text) const;
    PlaceReading ReadCall(std::string_view text) const;
    PlaceReading Suggest(std::string_view text, std::string why) const;

    std::vector<NamedPlace> m_atlas;
    std::vector<Country> m_countries;
    std::vector<City> m_cities;
    CtyFile m_cty;
    std::string m_ctyProblem;
    std::vector<std::optional<LatLon>> m_countryPosition;
    std::unordered_map<std::string, std::vector<std::size_t>> m_countryByName;  // exact names, codes
    std::unordered_map<std::string, std::vector<std::size_t>>
        m_countryByShort;  // "Korea" of "Korea, Republic of"
    std::unordered_map<std::string, std::vector<std::size_t>> m_cityByName;
    std::unordered_map<std::string, std::size_t> m_countryByAlpha2;
    std::vector<NamedPlace> m_suggestions;  // names offered when nothing matches
};

// A book read from files: the ISO 3166-1 JSON at isoPath, the city file at
// cityPath and the country file at ctyPath, with atlas's countries. A file
// that cannot be read is left out; problems receives the reasons for the
// ISO and city files ("; " between them, "" when both were read), the book
// itself the country file's.
PlaceBook LoadPlaceBook(std::vector<NamedPlace> atlas, const std::string &isoPath,
                        const std::string &cityPath, const std::string &ctyPath, std::string &problems);

}  // namespace quillon
