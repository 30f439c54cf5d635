/*
 * Parses the text of a country file into entities and two maps, one of prefixes and one of exact
 * calls, and looks call signs up in them. ReadCty cuts the text into records, stores each entity
 * and hands each item of its list to ReadAlias, which reads the overrides. Aliases refer to their
 * entity by index, so the entities must keep their order once read. LookUpCall tries the exact
 * calls, reduces a portable call to its decisive part, and then shortens that until a prefix fits;
 * whatever the alias does not override comes from the entity.
 */
#include "places/cty.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quillon {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the same text and owns nothing, so it is valid only as long as that
// text.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Changes a to z only, whatever the locale; the bytes of UTF-8 letters pass through untouched.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char &c : out) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}

// Lower case is refused, so callers convert with UpperAscii first.
bool IsCallChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'; }

// Text quoted for a message: at most 40 bytes, control bytes as "?".
std::string Shown(std::string_view s) {
    std::string out = "'";
    for (std::size_t i = 0; i < s.size() && i < 40; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    return out + (s.size() > 40 ? "…'" : "'");
}

// Succeeds only when the whole trimmed text is a number: "14" is read, "14x" and "" are not.
template <typename T>
bool ReadNumber(std::string_view s, T &value) {
    s = TrimBlanks(s);
    // from_chars does not accept a leading plus sign, so it is taken off first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || ptr != s.data() + s.size()) return false;
    // from_chars also reads "inf" and "nan", which are no use as coordinates or offsets.
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(value);
    return true;
}

bool ValidPosition(double lat, double westLon) { return std::fabs(lat) <= 90 && std::fabs(westLon) <= 180; }

bool ValidZones(int cq, int itu) { return cq >= 1 && cq <= 40 && itu >= 1 && itu <= 90; }

// Reads one prefix or call of the list with its overrides into name and
// alias; "" or the reason.
std::string ReadAlias(std::string_view token, std::string &name, bool &exact, CtyAlias &alias) {
    // The "=" is removed here and kept only as the flag, so the stored name is the bare call; the
    // caller picks the map by that flag.
    exact = !token.empty() && token.front() == '=';
    if (exact) token.remove_prefix(1);
    std::size_t i = 0;
    while (i < token.size() && std::string_view("([<{~").find(token[i]) == std::string_view::npos) ++i;
    // The name runs up to the first opening bracket: "ab1(5)[8]" gives "AB1" and leaves "(5)[8]"
    // for the loop below.
    name = UpperAscii(token.substr(0, i));
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsCallChar)) {
        return "the prefix " + Shown(token) + " is not letters and digits";
    }
    // Each pass reads one override and leaves i just past its closing mark, so overrides may come
    // in any order and number; of two of the same kind the later one stays.
    while (i < token.size()) {
        const char open = token[i];
        if (std::string_view("([<{~").find(open) == std::string_view::npos) {
            return "the prefix " + Shown(token) + " has text after its overrides";
        }
        const char close = open == '('   ? ')'
                           : open == '[' ? ']'
                           : open == '<' ? '>'
                           : open == '{' ? '}'
                                         : '~';
        // The search starts after the opening mark, which matters for "~", where the opening and
        // closing marks are the same character.
        const std::size_t end = token.find(close, i + 1);
        if (end == std::string_view::npos)
            return "the prefix " + Shown(token) + " has an unclosed " + std::string(1, open);
        const std::string_view inner = token.substr(i + 1, end - i - 1);
        int zone = 0;
        if (open == '(' || open == '[') {
            // The zone that is not being read is passed as 1, a valid value, so only the one in
            // the brackets is tested: "[8]" checks ValidZones(1, 8).
            if (!ReadNumber(inner, zone) || !ValidZones(open == '(' ? zone : 1, open == '[' ? zone : 1)) {
                return "the zone in " + Shown(token) + " is not a zone";
            }
            (open == '(' ? alias.cqZone : alias.ituZone) = zone;
        } else if (open == '<') {
            const std::size_t slash = inner.find('/');
            double lat = 0, lon = 0;
            if (slash == std::string_view::npos || !ReadNumber(inner.substr(0, slash), lat) ||
                !ReadNumber(inner.substr(slash + 1), lon) || !ValidPosition(lat, lon)) {
                return "the position in " + Shown(token) + " is not latitude/longitude";
            }
            // The sign turns the longitude to east positive; zero is handled apart because
            // negating 0.0 gives -0.0.
            alias.position = LatLon{lat, lon == 0 ? 0.0 : -lon};
        } else if (open == '{') {
            alias.continent = UpperAscii(inner);
        } else {
            // The offset must be a number but is not kept, since CtyAlias has no field for it.
            double offset = 0;
            if (!ReadNumber(inner, offset)) return "the UTC offset in " + Shown(token) + " is not a number";
        }
        i = end + 1;
    }
    return {};
}

// The line of text on which byte at lies, counting from 1.
std::size_t LineOf(std::string_view text, std::size_t at) {
    // Counts from the start of the text each time, which is cheap enough because it is called only
    // when reading fails.
    return 1 + std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
}

}  // namespace

// Everything is gathered in a local CtyFile and moved into file only at the end, so a failure in
// the last record leaves none of the earlier ones behind.
std::string ReadCty(std::string_view text, CtyFile &file) {
    file = {};
    if (text.size() > MaxCtyBytes) {
        return "it is " + std::to_string(text.size()) + " bytes long; a country file has at most " +
               std::to_string(MaxCtyBytes);
    }
    CtyFile out;
    std::size_t at = 0;
    // The position passed in is the start of the record, so a fault in a long list is reported at
    // the line where its record begins.
    const auto fail = [&](std::size_t where, const std::string &why) {
        file = {};
        return "line " + std::to_string(LineOf(text, where)) + ": " + why;
    };
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        // Blanks after the last ";" end here; without this test they would count as a record that
        // is not ended.
        if (at >= text.size()) break;
        // The end of the record is found before its fields, so a record with too few colons cannot
        // borrow them from the next one.
        const std::size_t end = text.find(';', at);
        if (end == std::string_view::npos) {
            return fail(at, "the record is not ended by ';' (is the file cut short?)");
        }
        const std::string_view record = text.substr(at, end - at);
        // Eight fields ended by ':', then the list.
        std::string_view fields[8];
        std::size_t from = 0;
        // After the eighth field, from stands just past its colon, which is where the list of
        // prefixes starts.
        for (std::string_view &field : fields) {
            const std::size_t colon = record.find(':', from);
            if (colon == std::string_view::npos) {
                return fail(at, "the record " + Shown(TrimBlanks(record)) +
                                    " does not have the eight fields of a country record");
            }
            field = TrimBlanks(record.substr(from, colon - from));
            from = colon + 1;
        }
        CtyEntity entity;
        entity.name = std::string(fields[0]);
        double lat = 0, westLon = 0, westOffset = 0;
        if (entity.name.empty()) return fail(at, "a record has no name");
        if (!ReadNumber(fields[1], entity.cqZone) || !ReadNumber(fields[2], entity.ituZone) ||
            !ValidZones(entity.cqZone, entity.ituZone)) {
            return fail(at, "the zones of " + Shown(entity.name) + " are not zone numbers");
        }
        if (!ReadNumber(fields[4], lat) || !ReadNumber(fields[5], westLon) || !ValidPosition(lat, westLon)) {
            return fail(at, "the position of " + Shown(entity.name) + " is not latitude and longitude");
        }
        if (!ReadNumber(fields[6], westOffset) || std::fabs(westOffset) > 24) {
            return fail(at, "the UTC offset of " + Shown(entity.name) + " is not a number of hours");
        }
        entity.continent = UpperAscii(fields[3]);
        if (entity.continent.size() != 2) {
            return fail(at, "the continent of " + Shown(entity.name) + " is not two letters");
        }
        // The file counts west as positive, so -138.5 becomes 138.5 east; zero is kept apart to
        // avoid -0.0. The offset on the next line is treated the same way.
        entity.position = {lat, westLon == 0 ? 0.0 : -westLon};
        entity.utcOffset = westOffset == 0 ? 0.0 : -westOffset;
        std::string_view primary = fields[7];
        if (!primary.empty() && primary.front() == '*') {
            entity.dxcc = false;
            primary.remove_prefix(1);
        }
        // The primary prefix is stored for display as written. It is not added to the prefix map,
        // so a lookup finds it only if the list names it too.
        entity.primaryPrefix = std::string(primary);
        if (entity.primaryPrefix.empty()) return fail(at, Shown(entity.name) + " has no primary prefix");
        // Taken before push_back, so it is the index the new entity receives. An index stays right
        // when the vector grows and moves its elements, and when out is moved into file.
        const std::size_t index = out.entities.size();
        out.entities.push_back(std::move(entity));
        std::string_view list = record.substr(from);
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string_view token = TrimBlanks(list.substr(0, comma));
            // Without a further comma the list becomes empty and the loop ends after this item.
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            // Empty items, such as one left by a trailing comma, are passed over without an error.
            if (token.empty()) continue;
            CtyAlias alias;
            alias.entity = index;
            std::string name;
            bool exact = false;
            if (std::string why = ReadAlias(token, name, exact, alias); !why.empty()) {
                return fail(at, why);
            }
            // The length must be read before the next statement moves name away. Exact calls do
            // not count, because only the prefix search uses this limit. A prefix or call listed
            // twice keeps its last entry, even if that belongs to another entity.
            if (!exact) out.longestPrefix = std::max(out.longestPrefix, name.size());
            (exact ? out.calls : out.prefixes).insert_or_assign(std::move(name), alias);
        }
        at = end + 1;
    }
    if (out.entities.empty()) {
        file = {};
        return "it holds no country records";
    }
    file = std::move(out);
    return {};
}

// The size is checked before memory is set aside for the text. Binary mode keeps the byte count
// equal to what is then read.
std::string LoadCty(const std::string &path, CtyFile &file) {
    file = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return "the country file " + path + " cannot be read";
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return "the country file " + path + " cannot be read";
    if (std::uintmax_t(size) > MaxCtyBytes) {
        return "the country file " + path + " is " + std::to_string(size) +
               " bytes long; a country file has at most " + std::to_string(MaxCtyBytes);
    }
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), size)) return "the country file " + path + " cannot be read";
    const std::string why = ReadCty(text, file);
    // The reason from ReadCty begins with "line ..." or "it ...", so it reads on after the path
    // and comma.
    return why.empty() ? why : "the country file " + path + ", " + why;
}

// The entity in the result points into file.entities, so file must outlive the match and stay
// unchanged while it is used.
std::optional<CallMatch> LookUpCall(const CtyFile &file, std::string_view text) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    const std::string call = UpperAscii(text);
    if (!std::all_of(call.begin(), call.end(), IsCallChar)) return std::nullopt;
    // Builds the answer from an alias: each value it overrides is taken from it, the others from
    // its entity.
    const auto result = [&](const CtyAlias &alias, std::string matched,
                            std::string decisive) -> std::optional<CallMatch> {
        CallMatch m;
        m.entity = &file.entities[alias.entity];
        m.matched = std::move(matched);
        m.decisive = std::move(decisive);
        m.cqZone = alias.cqZone.value_or(m.entity->cqZone);
        m.ituZone = alias.ituZone.value_or(m.entity->ituZone);
        m.continent = alias.continent.value_or(m.entity->continent);
        m.position = alias.position.value_or(m.entity->position);
        return m;
    };
    // The whole text comes first, slashes included, so an exact entry for a portable call wins
    // over any reading of its parts.
    if (const auto found = file.calls.find(call); found != file.calls.end()) {
        return result(found->second, "=" + call, call);
    }
    // The parts between slashes, without the suffixes that say nothing of
    // the place.
    std::vector<std::string> parts;
    std::string digit;
    // The bound includes call.size() so that a trailing slash yields one last empty part, which is
    // dropped; after the final part from is size + 1 and the loop ends.
    for (std::size_t from = 0; from <= call.size();) {
        const std::size_t slash = std::min(call.find('/', from), call.size());
        const std::string part = call.substr(from, slash - from);
        from = slash + 1;
        static constexpr std::string_view Ignored[] = {"P", "M", "MM", "AM", "QRP", "A"};
        if (part.empty() || std::find(std::begin(Ignored), std::end(Ignored), part) != std::end(Ignored)) {
            continue;
        }
        // A lone digit is not a place of its own; it is kept to be put into the decisive part
        // below. If there are several, the last counts.
        if (part.size() == 1 && part[0] >= '0' && part[0] <= '9') {
            digit = part;
            continue;
        }
        parts.push_back(part);
    }
    // Nothing remains of a text such as "/P", and with three or more parts there is no rule for
    // which one decides.
    if (parts.empty() || parts.size() > 2) return std::nullopt;
    // The second part wins only when strictly shorter: "K1ABC/KH6" gives "KH6", while two parts of
    // equal length give the first.
    std::string decisive = parts.size() == 2 && parts[1].size() < parts[0].size() ? parts[1] : parts[0];
    // "VK2ABC/9" becomes "VK9ABC"; a part without a digit gets it at the end, so "PA/9" becomes
    // "PA9".
    if (!digit.empty()) {
        const std::size_t d = decisive.find_first_of("0123456789");
        if (d != std::string::npos) {
            decisive[d] = digit[0];
        } else {
            decisive += digit;
        }
    }
    // The reduced form may be an exact call itself, as when "/P" was dropped; if nothing changed,
    // the search above has already failed.
    if (decisive != call) {
        if (const auto found = file.calls.find(decisive); found != file.calls.end()) {
            return result(found->second, "=" + decisive, decisive);
        }
    }
    // Tries the longest candidate first, so the most specific prefix wins. With longestPrefix at
    // 4, "VK9ABC" is tried as "VK9A", "VK9", "VK" and "V".
    for (std::size_t n = std::min(decisive.size(), file.longestPrefix); n > 0; --n) {
        const std::string prefix = decisive.substr(0, n);
        if (const auto found = file.prefixes.find(prefix); found != file.prefixes.end()) {
            return result(found->second, prefix, decisive);
        }
    }
    return std::nullopt;
}

}  // namespace quillon
