#pragma once

// Reading a place from what people type: decimal degrees, degrees, minutes
// and seconds, Maidenhead grid locators and country names. One reader for
// the windows and every tool. Plain C++, independent of the locale: the
// decimal separator is always ".".
//
// What is read (blanks are free between the parts):
//   decimal degrees   "51.5, -0.12"  "51.5 -0.12"  "51.5N 0.12W"  "N51.5 W0.12"
//   degrees, minutes  "51°30'26"N 0°7'39"W"  "51 30 26 N 0 7 39 W"
//   and seconds       marks ° (or º), ' ′ ’ for minutes, " ″ ” '' for seconds
//   locators          "IO", "IO91", "IO91wm", "IO91wm42", "JN18du56hd",
//                     "JN18du56hd12" (2 to 12 characters), any case
//   country names     "New Zealand", any case, accents optional
// With a place book (places/place_book.h) also cities, countries by every
// ISO 3166-1 name and code, and call signs and prefixes.
// The latitude comes first unless hemisphere letters say otherwise
// ("0.12W 51.5N"). Text that could be read in two ways, or only in part, is
// refused with a message naming the part not understood; nothing is guessed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "places/great_circle.h"

namespace quillon {

// A place that can be named: a country and its label point.
struct NamedPlace {
    std::string name;  // as listed, UTF-8
    LatLon position;
};

enum class PlaceKind { Degrees, Locator, Country, City, CallSign };

struct PlaceReading {
    std::optional<LatLon> position;  // set when the text was understood
    PlaceKind kind = PlaceKind::Degrees;
    std::string name;  // the country's listed name (kind Country), "Tokyo,
                       // Japan" (kind City), the entity (kind CallSign),
                       // else ""
    // What was understood, for the user: "Tokyo, Japan (35.69° N,
    // 139.69° E)"; set with position.
    std::string understood;
    // The other places the text names, when the most populous was taken
    // ("London, Canada"); the candidates when it was refused as ambiguous.
    std::vector<std::string> others;
    // Kind CallSign: the prefix or "=call" that decided, and the zones and
    // continent there.
    std::string prefix, continent;
    int cqZone = 0, ituZone = 0;
    std::string error;  // why the text was refused, one sentence without a
                        // full stop; "" when position is set

    explicit operator bool() const noexcept { return position.has_value(); }
};

// The longest text read as a place, in bytes; longer text is refused unread.
inline constexpr std::size_t MaxPlaceBytes = 256;

// Reads text as a place. names are the places that may be named (countries);
// an empty list refuses every name. Latitudes beyond ±90 and longitudes
// beyond ±180 are refused; minutes and seconds must be below 60; a
// fraction is allowed on the last number of a coordinate only.
PlaceReading ReadPlace(std::string_view text, std::span<const NamedPlace> names = {});

// Whether ReadPlace reads text as a name (no digit, not a locator, not
// hemisphere letters), so that a caller may load the names only then.
bool IsNameText(std::string_view text);

// The centre of the Maidenhead square named by locator (2, 4, 6, 8, 10 or
// 12 characters, any case); none when it is not a locator. why, when given,
// receives the reason.
std::optional<LatLon> LocatorCentre(std::string_view locator, std::string *why = nullptr);

// The Maidenhead locator of p with length 2, 4, 6 or 8 characters (other
// lengths give 6): fields and squares upper case, subsquares lower case
// ("IO91wm"). Latitude 90 lies in the top row of squares; longitude 180 is
// -180. Latitudes are clamped into -90 … 90; a position that is not finite
// gives "".
std::string Locator(LatLon p, int length = 6);

// A place as decimal degrees, "51.520833, -0.125000", with decimals places
// after the point, "." always, no "-" on a value that prints as zero.
std::string FormatDegrees(LatLon p, int decimals = 6);

// Lower case, accents and other combining marks dropped, Latin letters that
// do not decompose spelt in ASCII (by ICU: "São" and "Sa\u0303o" both fold to
// "sao", "Łódź" to "lodz", "İzmir" to "izmir"), runs of blanks as one space:
// names compare in this form.
std::string FoldName(std::string_view s);

// "35.69° N, 139.69° E": two decimals and hemisphere letters.
std::string FormatLatLonShort(LatLon p);

// "" when text may be read: at most MaxPlaceBytes, valid UTF-8, no control
// characters; else why not.
std::string CheckPlaceText(std::string_view text);

// Sets r.understood from its kind, name and position when it has a position
// and no such text yet; typed is the text as given.
void DescribePlace(PlaceReading &r, std::string_view typed);

// Whether text is a Maidenhead locator that LocatorCentre reads.
bool IsLocatorText(std::string_view text);

// The listed names nearest to text (case and accents ignored): those it is
// a part of, and those within a few typing errors, best first, at most
// limit of them.
std::vector<std::string> NearestNames(std::string_view text, std::span<const NamedPlace> names,
                                      std::size_t limit = 3);

}  // namespace quillon
