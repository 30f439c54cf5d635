/*
 * Builds a table of headings in three steps: collect the rows of one list from the place book,
 * solve the path from the given place to each row, then sort. Fields that a list has no value for
 * keep their defaults.
 */
#include "places/beam_table.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace quillon {

std::vector<BeamRow> BeamRows(const PlaceBook &book, LatLon from, BeamList list, std::int64_t minPopulation,
                              BeamSort sort) {
    std::vector<BeamRow> rows;
    switch (list) {
    case BeamList::Countries:
        for (std::size_t i = 0; i < book.Countries().size(); ++i) {
            // The same index i serves Countries() and CountryPosition(), so the position is tested
            // here before it is dereferenced below.
            if (!book.CountryPosition(i)) continue;
            BeamRow row;
            row.name = book.Countries()[i].Shown();
            row.position = *book.CountryPosition(i);
            rows.push_back(std::move(row));
        }
        break;
    case BeamList::Prefixes:
        for (const CtyEntity &e : book.Cty().entities) {
            BeamRow row;
            row.name = e.name;
            row.prefix = e.primaryPrefix;
            row.continent = e.continent;
            row.cqZone = e.cqZone;
            row.ituZone = e.ituZone;
            row.position = e.position;
            rows.push_back(std::move(row));
        }
        break;
    case BeamList::Capitals:
    case BeamList::Cities:
        for (const City &c : book.Cities()) {
            // Strictly less, so the default minimum of 0 keeps places listed with no population.
            if (c.population < minPopulation) continue;
            if (list == BeamList::Capitals && !c.capital) continue;
            BeamRow row;
            row.name = c.name;
            row.country = book.CountryName(c.country);
            row.population = c.population;
            row.position = c.position;
            rows.push_back(std::move(row));
        }
        break;
    }
    // The paths must be solved before the sort, which compares their bearings and distances.
    for (BeamRow &row : rows) row.path = Solve(from, row.position);
    // Rows without a bearing (the place itself, its antipode) sort last by
    // bearing.
    const auto bearing = [](const BeamRow &r) { return r.path.shortBearing.value_or(360.0); };
    std::stable_sort(rows.begin(), rows.end(), [&](const BeamRow &a, const BeamRow &b) {
        switch (sort) {
        case BeamSort::Bearing:
            // bearing() returns a temporary, which std::tie cannot bind; make_tuple stores that
            // number and, through cref, only a reference to the name, so no string is copied per
            // comparison.
            return std::make_tuple(bearing(a), std::cref(a.name)) <
                   std::make_tuple(bearing(b), std::cref(b.name));
        case BeamSort::Distance: return std::tie(a.path.sigma, a.name) < std::tie(b.path.sigma, b.name);
        case BeamSort::Name: break;
        }
        // The country separates cities of the same name; rows equal in both keep the book's order.
        return std::tie(a.name, a.country) < std::tie(b.name, b.country);
    });
    return rows;
}

}  // namespace quillon
