/*
 * Turns typed text into a place, or into a refusal that says why, by looking it up among
 * countries, atlas names, cities and call sign prefixes. The constructor builds the indexes, keyed
 * by folded name and holding positions in the vectors, and the lookups after it are const. Read
 * decides by the shape of the text whether it goes to ReadName, to the locator and degrees reader
 * or to ReadCall. ReadName tries its sources in turn and ends in suggestions. LoadPlaceBook reads
 * the files and builds a book from what they gave.
 */
#include "places/place_book.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace quillon {

namespace {

// Everyday names that none of ISO 3166-1's names gives, with the code they
// stand for.
struct Alias {
    const char *name;
    const char *alpha2;
};
constexpr Alias Aliases[] = {
    {"UK", "GB"},
    {"Great Britain", "GB"},
    {"Britain", "GB"},
    {"Russia", "RU"},
    {"America", "US"},
    {"United States of America", "US"},
    {"Vatican", "VA"},
    {"Vatican City", "VA"},
    {"Ivory Coast", "CI"},
    {"Burma", "MM"},
    {"Laos", "LA"},
    {"Syria", "SY"},
    {"Vietnam", "VN"},
    {"East Timor", "TL"},
    {"Cape Verde", "CV"},
    {"Swaziland", "SZ"},
    {"Macedonia", "MK"},
    {"Holland", "NL"},
    {"Czech Republic", "CZ"},
    {"Turkey", "TR"},
    {"Brunei", "BN"},
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Cuts spaces and tabs off both ends without copying, so the result views the caller's text and
// lives no longer than it.
std::string_view TrimText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A reading that carries only the reason and the names to choose from, if there are any; kind and
// position keep their defaults.
PlaceReading Refusal(std::string why, std::vector<std::string> candidates = {}) {
    PlaceReading r;
    r.error = std::move(why);
    r.others = std::move(candidates);
    return r;
}

// Joins the first limit names with "; " and counts the rest: seven names with a limit of 5 give
// five names and "; and 2 more".
std::string Listed(const std::vector<std::string> &names, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < limit; ++i) out += (i ? "; " : "") + names[i];
    if (names.size() > limit) out += "; and " + std::to_string(names.size() - limit) + " more";
    return out;
}

// True for 1 to 32 ASCII letters, digits and slashes; a blank anywhere makes it false.
bool IsCallText(std::string_view s) {
    if (s.empty() || s.size() > 32) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/';
    });
}

// Changes ASCII letters alone, whatever the locale, so UTF-8 sequences pass through whole.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char &c : out) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

// The order of the steps matters: aliases, atlas labels and capitals are matched against the
// country indexes, which therefore come first, and the suggestions copy the country positions,
// which must be settled by then.
PlaceBook::PlaceBook(std::vector<NamedPlace> atlas, std::vector<Country> countries, std::vector<City> cities,
                     CtyFile cty, std::string ctyProblem)
    : m_atlas(std::move(atlas)),
      m_countries(std::move(countries)),
      m_cities(std::move(cities)),
      m_cty(std::move(cty)),
      m_ctyProblem(std::move(ctyProblem)) {
    // Several countries may share a folded name, but one country enters a list only once.
    // Otherwise a country whose name and common name fold alike would look ambiguous to ReadName,
    // which refuses a list longer than one.
    const auto add = [](auto &map, const std::string &name, std::size_t i) {
        if (name.empty()) return;
        std::vector<std::size_t> &list = map[FoldName(name)];
        if (std::find(list.begin(), list.end(), i) == list.end()) list.push_back(i);
    };
    for (std::size_t i = 0; i < m_countries.size(); ++i) {
        const Country &c = m_countries[i];
        // emplace keeps the first country should a code come twice.
        m_countryByAlpha2.emplace(c.alpha2, i);
        for (const std::string *name : {&c.alpha2, &c.alpha3, &c.name, &c.officialName, &c.commonName}) {
            add(m_countryByName, *name, i);
        }
        // "Korea" of "Korea, Republic of": weaker than the names themselves.
        if (const std::size_t comma = c.name.find(','); comma != std::string::npos) {
            add(m_countryByShort, c.name.substr(0, comma), i);
        }
    }
    for (const Alias &a : Aliases) {
        // An alias whose code the loaded list lacks is dropped, so an empty country list leaves no
        // alias that points nowhere.
        if (const auto found = m_countryByAlpha2.find(a.alpha2); found != m_countryByAlpha2.end()) {
            add(m_countryByName, a.name, found->second);
        }
    }
    for (std::size_t i = 0; i < m_cities.size(); ++i) {
        // The city's own folded form spares a FoldName call; a city without one is folded here.
        std::string folded = m_cities[i].folded.empty() ? FoldName(m_cities[i].name) : m_cities[i].folded;
        // Indices keep the order of m_cities. ReadName takes the first as the most populous, which
        // holds only while m_cities is sorted by falling population.
        m_cityByName[std::move(folded)].push_back(i);
    }
    // Each country's place: its atlas label, else its capital, else its
    // most populous city.
    m_countryPosition.resize(m_countries.size());
    for (const NamedPlace &p : m_atlas) {
        const std::string folded = FoldName(p.name);
        // Full names are tried before short ones, and only a name that stands for a single country
        // gives it a point. The first label to match stays, as a country with a position is passed
        // over.
        for (const auto *map : {&m_countryByName, &m_countryByShort}) {
            const auto found = map->find(folded);
            if (found != map->end() && found->second.size() == 1 && !m_countryPosition[found->second[0]]) {
                m_countryPosition[found->second[0]] = p.position;
                break;
            }
        }
    }
    // Pass 0 takes capitals only, pass 1 any city, and both skip countries that already have a
    // point. The first city met wins, so pass 1 too relies on the order of m_cities.
    for (int pass = 0; pass < 2; ++pass) {
        for (const City &city : m_cities) {
            const auto found = m_countryByAlpha2.find(city.country);
            if (found == m_countryByAlpha2.end() || m_countryPosition[found->second]) continue;
            if (pass == 1 || city.capital) m_countryPosition[found->second] = city.position;
        }
    }
    // Suggestions: every country's shown name, the atlas's names and each
    // city name once.
    std::unordered_set<std::string> seen;
    // seen holds folded names, so a city that folds like a country is not suggested again; the
    // first spelling and its position stay.
    const auto suggest = [&](const std::string &name, LatLon p) {
        if (seen.insert(FoldName(name)).second) m_suggestions.push_back({name, p});
    };
    for (std::size_t i = 0; i < m_countries.size(); ++i) {
        // A country without a position goes in at 0, 0. NearestNames returns names alone, so this
        // point does not reach a reading.
        suggest(m_countries[i].Shown(), m_countryPosition[i].value_or(LatLon{}));
    }
    for (const NamedPlace &p : m_atlas) suggest(p.name, p.position);
    for (const City &c : m_cities) suggest(c.name, c.position);
}

std::string PlaceBook::CountryName(std::string_view alpha2) const {
    const auto found = m_countryByAlpha2.find(std::string(alpha2));
    return found == m_countryByAlpha2.end() ? std::string(alpha2) : m_countries[found->second].Shown();
}

// Expects folded text. Short names count only when no full name, code or alias matches, so a
// country's full name is not made ambiguous by the part before the comma in another's.
std::vector<std::size_t> PlaceBook::CountriesCalled(const std::string &folded) const {
    if (const auto found = m_countryByName.find(folded); found != m_countryByName.end()) {
        return found->second;
    }
    if (const auto found = m_countryByShort.find(folded); found != m_countryByShort.end()) {
        return found->second;
    }
    return {};
}

// With the division the label has three parts: city, division code, country. A city that has no
// division code gets two even then.
std::string PlaceBook::CityLabel(const City &c, bool withAdmin) const {
    std::string label = c.name;
    if (withAdmin && !c.admin1.empty()) label += ", " + c.admin1;
    return label + ", " + CountryName(c.country);
}

// Finds cities by folded name and keeps those whose country or first-level division the qualifier
// names. qualifierKnown lets ReadName choose its refusal when nothing is left: it is true for an
// empty qualifier, for a known country name or code, and for a division code that a city of this
// name carries.
std::vector<std::size_t> PlaceBook::CitiesCalled(const std::string &folded, std::string_view qualifier,
                                                 bool &qualifierKnown) const {
    qualifierKnown = true;
    const auto found = m_cityByName.find(folded);
    std::vector<std::size_t> all = found == m_cityByName.end() ? std::vector<std::size_t>() : found->second;
    if (qualifier.empty()) return all;
    // A country by any name or code, or a first-level division code.
    std::vector<std::string> codes;
    // A qualifier that stands for several countries lets the cities of each of them through.
    for (const std::size_t i : CountriesCalled(FoldName(qualifier))) codes.push_back(m_countries[i].alpha2);
    const std::string admin = UpperAscii(qualifier);
    qualifierKnown = !codes.empty();
    std::vector<std::size_t> out;
    for (const std::size_t i : all) {
        const City &c = m_cities[i];
        const bool inCountry = std::find(codes.begin(), codes.end(), c.country) != codes.end();
        // Both readings of a code count: "London, CA" keeps a London in Canada as well as one in a
        // division coded CA. An empty admin1 cannot match, since an empty qualifier has returned
        // above.
        const bool inAdmin = UpperAscii(c.admin1) == admin;
        if (inAdmin) qualifierKnown = true;
        if (inCountry || inAdmin) out.push_back(i);
    }
    return out;
}

// Puts the near names both into the message and into others, where a caller finds them as a list.
PlaceReading PlaceBook::Suggest(std::string_view text, std::string why) const {
    // Edit distances over every name cost time by the text's length: long
    // text is not matched.
    std::vector<std::string> near;
    if (text.size() <= 40) near = NearestNames(text, m_suggestions);
    if (!near.empty()) why += "; nearest names: " + Listed(near, near.size());
    return Refusal(std::move(why), std::move(near));
}

// A call without a match gives a refusal with an empty reason: ReadName and Read then go on and
// word their own.
PlaceReading PlaceBook::ReadCall(std::string_view text) const {
    const std::optional<CallMatch> m = LookUpCall(m_cty, text);
    if (!m) return Refusal({});
    PlaceReading r;
    r.kind = PlaceKind::CallSign;
    r.position = m->position;
    r.name = m->entity->name;
    r.prefix = m->matched;
    r.continent = m->continent;
    r.cqZone = m->cqZone;
    r.ituZone = m->ituZone;
    // Must come after kind, position and name are set, since the description is made from them.
    DescribePlace(r, UpperAscii(text));
    return r;
}

// The first source that knows the name wins, so a city that shares a country's name is reached by
// adding a qualifier after a comma.
PlaceReading PlaceBook::ReadName(std::string_view text) const {
    const std::string folded = FoldName(text);
    // Countries, then the atlas's countries.
    const std::vector<std::size_t> countries = CountriesCalled(folded);
    if (countries.size() > 1) {
        std::vector<std::string> names;
        for (const std::size_t i : countries) names.push_back(m_countries[i].Shown());
        std::string list;
        for (std::size_t k = 0; k < names.size(); ++k) {
            // Two names read "A or B", three read "A, B or C".
            list += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
        }
        return Refusal(Quoted(text) + " may be " + list + ": say which", names);
    }
    if (countries.size() == 1) {
        const Country &c = m_countries[countries[0]];
        // A country without a position falls through to the atlas and the cities, which may still
        // supply a point.
        if (m_countryPosition[countries[0]]) {
            PlaceReading r;
            r.kind = PlaceKind::Country;
            r.name = c.Shown();
            r.position = m_countryPosition[countries[0]];
            DescribePlace(r, text);
            return r;
        }
    }
    // Catches atlas names that the country indexes do not know, or whose country has no position.
    for (const NamedPlace &p : m_atlas) {
        if (FoldName(p.name) == folded) {
            PlaceReading r;
            r.kind = PlaceKind::Country;
            r.name = p.name;
            r.position = p.position;
            DescribePlace(r, text);
            return r;
        }
    }
    // Cities: "name" or "name, country or division".
    std::string_view cityText = text, qualifier;
    // The last comma divides, so "a, b, c" asks for the city "a, b" in "c".
    if (const std::size_t comma = text.rfind(','); comma != std::string_view::npos) {
        cityText = TrimText(text.substr(0, comma));
        qualifier = TrimText(text.substr(comma + 1));
    }
    bool qualifierKnown = true;
    const std::vector<std::size_t> cities = CitiesCalled(FoldName(cityText), qualifier, qualifierKnown);
    if (!cities.empty()) {
        const City &best = m_cities[cities.front()];
        // The others, with their division where two share a country.
        const auto label = [&](const City &c) {
            // The division is shown only where it tells two cities apart: of two places in the US
            // and one in France, the two in the US carry it.
            const bool shared = std::count_if(cities.begin(), cities.end(), [&](std::size_t i) {
                                    return m_cities[i].country == c.country;
                                }) > 1;
            return CityLabel(c, shared);
        };
        PlaceReading r;
        r.kind = PlaceKind::City;
        r.name = label(best);
        r.position = best.position;
        for (std::size_t k = 1; k < cities.size(); ++k) r.others.push_back(label(m_cities[cities[k]]));
        DescribePlace(r, text);
        // The addition must follow DescribePlace, which leaves a reading alone once understood
        // holds text. With seven others the message shows five and "and 2 more", while r.others
        // keeps all seven.
        if (!r.others.empty()) {
            r.understood += "; the most populous of " + std::to_string(cities.size()) +
                            " places of that name, the others: " + Listed(r.others, 5);
        }
        return r;
    }
    // The city name exists, but not under this qualifier, so the refusal names the part that
    // failed instead of offering similar names.
    if (!qualifier.empty() && m_cityByName.count(FoldName(cityText)) > 0) {
        return Refusal(qualifierKnown ? "no city called " + Quoted(cityText) + " lies in " + Quoted(qualifier)
                                      : Quoted(qualifier) + " is no country, country code or division code");
    }
    // A word of letters alone is a prefix only when the file lists it
    // whole ("VK"), never by its beginning ("Londn" is no "LO" call).
    if (IsCallText(text) && m_cty.prefixes.count(UpperAscii(text)) > 0) {
        PlaceReading r = ReadCall(text);
        if (r) return r;
    }
    std::string why = "no place called " + Quoted(text) + " was found";
    return Suggest(text, std::move(why));
}

// The order of the tests settles texts with two meanings: country code, name, locator, call sign,
// and degrees last.
PlaceReading PlaceBook::Read(std::string_view typed) const {
    if (std::string why = CheckPlaceText(typed); !why.empty()) return Refusal(why);
    const std::string_view text = TrimText(typed);
    // A two-letter country code before the locator field it also spells.
    if (text.size() == 2 && IsLocatorText(text)) {
        // "DE" spells a locator field and Germany's code. Without this step IsNameText would turn
        // it down as a locator, and ReadPlace would give the centre of the field.
        const auto found = m_countryByAlpha2.find(UpperAscii(text));
        if (found != m_countryByAlpha2.end() && m_countryPosition[found->second]) {
            PlaceReading r = ReadName(text);
            if (r) {
                r.understood += "; " + UpperAscii(text) +
                                " is also a locator field: four characters or more name a square";
                return r;
            }
        }
    }
    if (IsNameText(text)) return ReadName(text);
    // Two letters and two digits are a locator, well formed or not
    // ("JN18DU56H" is no Japanese call).
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (IsLocatorText(text) ||
        (text.size() >= 4 && letter(text[0]) && letter(text[1]) && digit(text[2]) && digit(text[3]))) {
        return ReadPlace(text);
    }
    // Letters and digits: a call sign before degrees ("51N" is no call).
    if (IsCallText(text) && std::any_of(text.begin(), text.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        })) {
        // An unmatched call is no failure yet, since the same characters may be degrees.
        PlaceReading call = ReadCall(text);
        // Two letters and a digit begin a locator too: a call sign matched
        // by its first letter alone ("IO9" by Italy's "I") is too weak a
        // reading, and the locator's reason is given.
        const bool locatorLike = letter(text[0]) && text.size() >= 3 && letter(text[1]) && digit(text[2]);
        if (call && (!locatorLike || call.prefix.size() >= 2)) return call;
        PlaceReading degrees = ReadPlace(text);
        if (degrees) return degrees;
        const std::size_t letters = std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        }));
        // With one letter and no slash the reason from ReadPlace says more: an unmatched "51N" is
        // told that its longitude is missing.
        if (letters >= 2 || text.find('/') != std::string_view::npos) {
            return Refusal(
                m_cty.entities.empty()
                    ? Quoted(text) + " is read as a call sign, but " +
                          (m_ctyProblem.empty() ? std::string("no country file is loaded") : m_ctyProblem)
                    : "no prefix of cty.dat matches the call sign " + Quoted(text));
        }
        return degrees;
    }
    return ReadPlace(text);
}

std::vector<std::string> PlaceBook::Complete(std::string_view text, std::size_t limit) const {
    std::vector<std::string> out;
    if (!CheckPlaceText(text).empty()) return out;
    const std::string folded = FoldName(TrimText(text));
    if (folded.empty()) return out;
    std::unordered_set<std::string> seen;
    // seen compares exact spellings, so two cities with the same name and country code are offered
    // once.
    const auto offer = [&](const std::string &name) {
        if (out.size() < limit && seen.insert(name).second) out.push_back(name);
    };
    // rfind from position 0 tests the beginning only, without searching the rest of the name.
    const auto begins = [&](const std::string &name) { return FoldName(name).rfind(folded, 0) == 0; };
    for (std::size_t i = 0; i < m_countries.size() && out.size() < limit; ++i) {
        const Country &c = m_countries[i];
        // ReadName gives no country reading without a position, so the name is not offered as one.
        if (!m_countryPosition[i]) continue;
        // One offer for a country: its common name if that begins with the text, otherwise its ISO
        // name.
        for (const std::string *name : {&c.commonName, &c.name}) {
            if (!name->empty() && begins(*name)) {
                offer(*name);
                break;
            }
        }
    }
    for (const City &c : m_cities) {
        if (out.size() >= limit) break;
        // The code after the comma is a qualifier that CitiesCalled understands, so the offer
        // leads back to a city of that country.
        if (c.folded.rfind(folded, 0) == 0) offer(c.name + ", " + c.country);
    }
    if (out.size() < limit && IsCallText(text)) {
        const std::string upper = UpperAscii(TrimText(text));
        std::vector<std::string> prefixes;
        for (const auto &[prefix, alias] : m_cty.prefixes) {
            if (prefix.rfind(upper, 0) == 0) prefixes.push_back(prefix);
        }
        // Sorted before the limit applies, so the prefixes kept are the first in byte order,
        // whatever order the table has.
        std::sort(prefixes.begin(), prefixes.end());
        for (const std::string &p : prefixes) offer(p);
    }
    return out;
}

PlaceBook LoadPlaceBook(std::vector<NamedPlace> atlas, const std::string &isoPath,
                        const std::string &cityPath, const std::string &ctyPath, std::string &problems) {
    problems.clear();
    // Drops empty reasons, so it may be called after a successful read too.
    const auto note = [&problems](const std::string &why) {
        if (!why.empty()) problems += (problems.empty() ? "" : "; ") + why;
    };
    std::string text;
    std::vector<Country> countries;
    std::string why = ReadSmallFile(isoPath, std::size_t{4} << 20, text);
    // Parses only when the read gave no reason. text is reused for the city file, so the countries
    // must be taken from it before the next read.
    if (why.empty() && !(why = ReadIsoCountries(text, countries)).empty()) why = isoPath + ": " + why;
    note(why.empty() ? why : "country codes need iso-codes: " + why);
    std::vector<City> cities;
    why = ReadSmallFile(cityPath, MaxCityBytes, text);
    if (why.empty() && !(why = ReadCities(text, cities)).empty()) {
        why = "the city file " + cityPath + ", " + why;
    }
    note(why);
    CtyFile cty;
    // This reason stays out of problems: the book keeps it and Read gives it when a call sign
    // finds no entities.
    std::string ctyProblem = LoadCty(ctyPath, cty);
    return PlaceBook(std::move(atlas), std::move(countries), std::move(cities), std::move(cty),
                     std::move(ctyProblem));
}

}  // namespace quillon
