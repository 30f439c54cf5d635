#pragma once

// The amateur radio country file cty.dat: one record per DXCC entity (and a
// few entities of other award lists, marked with "*"), each with its
// reference point, zones and continent and the prefixes and exact calls
// that belong to it. Read from text; a call sign or prefix is then looked
// up the way the ham world reads it. Plain C++.
//
// A record is
//   name: CQ zone: ITU zone: continent: latitude: longitude: UTC offset: primary prefix:
// followed by its prefixes and exact calls ("=CALL"), separated by commas
// and ended by ";". The file's longitudes and UTC offsets are positive to
// the west; here they are turned to east positive. After a prefix or call,
// "(n)" overrides the CQ zone, "[n]" the ITU zone, "<lat/lon>" the position
// (longitude west positive as well), "{cc}" the continent and "~n~" the UTC
// offset.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "places/great_circle.h"

namespace quillon {

struct CtyEntity {
    std::string name;           // "Japan"
    std::string primaryPrefix;  // "JA", without the "*"
    bool dxcc = true;           // false for a "*" entity (not on the DXCC list)
    int cqZone = 0, ituZone = 0;
    std::string continent;  // "AS"
    LatLon position;        // east positive
    double utcOffset = 0;   // hours, east positive
};

// A prefix or an exact call of an entity, with what it overrides.
struct CtyAlias {
    std::size_t entity = 0;  // index into CtyFile::entities
    std::optional<int> cqZone, ituZone;
    std::optional<LatLon> position;
    std::optional<std::string> continent;
};

struct CtyFile {
    std::vector<CtyEntity> entities;
    std::unordered_map<std::string, CtyAlias> prefixes;  // upper case
    std::unordered_map<std::string, CtyAlias> calls;     // "=" calls, upper case
    std::size_t longestPrefix = 0;
};

// Reads cty.dat text into file. Returns "" when read, else one sentence
// (no full stop) naming the record and line that could not be read; file is
// then left empty. Text of more than MaxCtyBytes is refused unread.
inline constexpr std::size_t MaxCtyBytes = std::size_t{16} << 20;
std::string ReadCty(std::string_view text, CtyFile &file);

// Reads the file at path; "" or the reason, naming path.
std::string LoadCty(const std::string &path, CtyFile &file);

// Where Debian's hamradio-files package puts the file.
inline constexpr const char *DefaultCtyPath = "/usr/share/hamradio-files/cty.dat";

// What a call sign or prefix was found to be.
struct CallMatch {
    const CtyEntity *entity = nullptr;
    std::string matched;   // the prefix or exact call that decided, "=" for an exact call
    std::string decisive;  // the part of the text that was looked up ("KH6" of "KH6/K1ABC")
    int cqZone = 0, ituZone = 0;
    std::string continent;
    LatLon position;
};

// Looks call up (any case): an exact "=" call first, then the longest
// prefix. Portable forms are read as the ham world reads them: of
// "PREFIX/CALL" and "CALL/PREFIX" the shorter part decides, "/P", "/M",
// "/MM", "/AM", "/QRP" and "/A" are ignored, and "CALL/n" with one digit
// replaces the call's first digit ("VK2ABC/9" is looked up as "VK9ABC").
// None when nothing matches or call is not made of letters, digits and "/".
std::optional<CallMatch> LookUpCall(const CtyFile &file, std::string_view call);

}  // namespace quillon
