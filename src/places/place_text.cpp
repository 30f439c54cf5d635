/*
 * Turns typed text into a position, reading it as a listed name, a locator or degrees, and formats
 * positions back into text. ReadPlace checks length and encoding first, picks a reader by the
 * shape of the text, and has DescribePlace say how it was understood. Degrees pass through
 * Tokenize, SplitCoordinates and ReadCoordinate, each of which stops at the first fault with a
 * message in why. Tokens view the typed text and groups view the token vector, so both must
 * outlive them. Names are compared in the form FoldName gives, with one ICU transliterator per
 * thread.
 */
#include "places/place_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace quillon {

namespace {

// ---- Text helpers -------------------------------------------------------

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Plain ASCII arithmetic, so the locale has no say; digits and other bytes come back unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Blanks: ASCII space and tab, and the no-break space U+00A0.
std::size_t BlankLength(std::string_view s, std::size_t i) {
    // i must be below s.size(), as s[i] is read without a check.
    if (s[i] == ' ' || s[i] == '\t') return 1;
    // substr stops at the end of the text, so a lone last byte compares unequal instead of being
    // read past.
    if (s.substr(i, 2) == "\xC2\xA0") return 2;
    return 0;
}

// to_chars ignores the locale, so the decimal separator is a point everywhere. The 64 bytes are
// ample for a latitude or longitude; a number too long for them comes out as "nan".
std::string FixedTwo(double v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return ec == std::errc{} ? std::string(buf, end) : std::string("nan");
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && BlankLength(s, 0) > 0) s.remove_prefix(BlankLength(s, 0));
    // BlankLength looks forward only, so the end needs its own loop, which recognises the two-byte
    // blank by the last two bytes together.
    for (;;) {
        if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
            s.remove_suffix(1);
        } else if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xA0") {
            s.remove_suffix(2);
        } else {
            return s;
        }
    }
}

// ---- Degrees: tokens ------------------------------------------------------

enum class Tok { Number, Mark, Hemisphere, Comma };

// One piece of a degrees text. mark, hemisphere and the number fields mean something only for
// their own kind. The offsets count from the start of the view given to Tokenize, and
// ReadCoordinate uses them to cut out a coordinate as it was typed.
struct Token {
    Tok kind;
    std::string_view text;           // as typed
    std::size_t begin = 0, end = 0;  // byte offsets into the whole text
    int mark = 0;                    // Mark: 0 degrees, 1 minutes, 2 seconds
    char hemisphere = 0;             // Hemisphere: 'N', 'S', 'E' or 'W'
    bool negative = false;           // Number: typed with a minus
    bool signed_ = false;            // Number: typed with a sign
    bool fraction = false;           // Number: has a decimal point
    double value = 0;                // Number: its magnitude
};

// The marks, longest first so that '' is seconds rather than two minutes.
struct MarkSpelling {
    std::string_view text;
    int mark;
};
constexpr MarkSpelling Marks[] = {
    {"''", 2},
    {"\xC2\xB0", 0},
    {"\xC2\xBA", 0},  // ° º
    {"\xE2\x80\xB2", 1},
    {"\xE2\x80\xB3", 2},  // ′ ″
    {"\xE2\x80\x99", 1},
    {"\xE2\x80\x9D", 2},  // ’ ”
    {"'", 1},
    {"\"", 2},
};
// U+2212 takes three bytes in UTF-8, so Tokenize steps over it by its size and not by one.
constexpr std::string_view MinusSign = "\xE2\x88\x92";  // −

const char *MarkName(int mark) { return mark == 0 ? "degrees" : mark == 1 ? "minutes" : "seconds"; }

// Splits text into tokens; false with why set on anything else.
bool Tokenize(std::string_view s, std::vector<Token> &out, std::string &why) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Blanks leave no token, so they only keep neighbouring numbers apart.
        if (const std::size_t n = BlankLength(s, i)) {
            i += n;
            continue;
        }
        const std::size_t start = i;
        // A semicolon counts as a comma. Either one separates coordinates and is not read as a
        // decimal point.
        if (s[i] == ',' || s[i] == ';') {
            out.push_back({Tok::Comma, s.substr(i, 1), i, i + 1});
            ++i;
            continue;
        }
        bool matched = false;
        for (const MarkSpelling &m : Marks) {
            if (s.substr(i, m.text.size()) == m.text) {
                Token t{Tok::Mark, s.substr(i, m.text.size()), i, i + m.text.size()};
                t.mark = m.mark;
                out.push_back(t);
                i += m.text.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // A number: optional sign, digits with at most one point.
        Token t{Tok::Number, {}, start, start};
        // j runs ahead while i stays at the start, so a faulty piece can be quoted whole, and the
        // letter test below still sees the first character.
        std::size_t j = i;
        if (s[j] == '+' || s[j] == '-') {
            // The sign is kept apart from the value: in "-0° 30'" the number is 0, and only the
            // flag lets ReadCoordinate arrive at -0.5.
            t.signed_ = true;
            t.negative = s[j] == '-';
            ++j;
        } else if (s.substr(j, MinusSign.size()) == MinusSign) {
            t.signed_ = t.negative = true;
            j += MinusSign.size();
        }
        const std::size_t digitsFrom = j;
        bool digits = false;
        while (j < s.size() && (IsDigit(s[j]) || s[j] == '.')) {
            if (s[j] == '.') {
                if (t.fraction) {
                    // The quote ends with the second point: "12.5.3" is reported as '12.5.'.
                    why = Quoted(s.substr(start, j + 1 - start)) + " has two decimal points";
                    return false;
                }
                t.fraction = true;
            } else {
                digits = true;
            }
            ++j;
        }
        if (digits) {
            // from_chars reads "12", "12.", ".5" and "12.5" whole, never
            // looking at the locale.
            const char *first = s.data() + digitsFrom;
            // The range ends before any letter, so the E of "5E" is left to be read as a
            // hemisphere and not as an exponent.
            const char *last = s.data() + j;
            const auto [ptr, ec] = std::from_chars(first, last, t.value);
            // Digits beyond the range of a double come back as an error too and are refused here.
            if (ec != std::errc{} || ptr != last) {
                why = Quoted(s.substr(start, j - start)) + " is not a number";
                return false;
            }
            t.text = s.substr(start, j - start);
            t.end = j;
            out.push_back(t);
            i = j;
            continue;
        }
        // Reached by a sign or a point with no digit after it, such as "-" or ".".
        if (j > start) {
            why = Quoted(s.substr(start, j - start)) + " is not a number";
            return false;
        }
        // A hemisphere letter standing alone (not part of a word).
        if (IsAsciiLetter(s[i])) {
            std::size_t k = i;
            while (k < s.size() && IsAsciiLetter(s[k])) ++k;
            const char h = Upper(s[i]);
            if (k == i + 1 && (h == 'N' || h == 'S' || h == 'E' || h == 'W')) {
                Token h1{Tok::Hemisphere, s.substr(i, 1), i, i + 1};
                h1.hemisphere = h;
                out.push_back(h1);
                i = k;
                continue;
            }
            // A longer word, or a letter other than the four, ends the reading. IsNameText relies
            // on this failure to recognise a name.
            why = Quoted(s.substr(i, k - i)) + " is not understood";
            return false;
        }
        // One UTF-8 character that is none of the above.
        std::size_t k = i + 1;
        while (k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) ++k;
        // The quote takes in the continuation bytes, so a message about "é" or "€" does not cut
        // the character in two.
        why = Quoted(s.substr(i, k - i)) + " is not understood";
        return false;
    }
    return true;
}

// ---- Degrees: one coordinate ------------------------------------------------

struct Coordinate {
    double value = 0;     // signed degrees
    char hemisphere = 0;  // 0, 'N', 'S', 'E' or 'W'
    std::string text;     // as typed, for messages
};

// False for 0, no letter, as well; a caller must rule that out before it takes the other case for
// a longitude.
bool IsLatitudeLetter(char h) { return h == 'N' || h == 'S'; }

// Reads one coordinate from its tokens (no commas among them).
bool ReadCoordinate(std::string_view whole, std::span<const Token> toks, Coordinate &c, std::string &why) {
    // toks must not be empty, as its front and back are read. SplitCoordinates makes no empty
    // group.
    c.text = std::string(Trim(whole.substr(toks.front().begin, toks.back().end - toks.front().begin)));
    std::size_t first = 0, last = toks.size();
    if (toks.front().kind == Tok::Hemisphere) {
        c.hemisphere = toks.front().hemisphere;
        ++first;
    }
    // last > first keeps a lone letter, as in "N", from counting as both the leading and the
    // closing one; it then fails for want of a number.
    if (last > first && toks[last - 1].kind == Tok::Hemisphere) {
        if (c.hemisphere != 0) {
            why = Quoted(c.text) + " has two hemisphere letters";
            return false;
        }
        c.hemisphere = toks[last - 1].hemisphere;
        --last;
    }
    // Numbers, each with an optional mark.
    struct Part {
        // Points into the token span, so a part is good only while the tokens are.
        const Token *number;
        // Counted like Token's mark: 0 degrees, 1 minutes, 2 seconds.
        int position;
    };
    std::vector<Part> parts;
    for (std::size_t i = first; i < last; ++i) {
        const Token &t = toks[i];
        if (t.kind == Tok::Hemisphere) {
            why = "the hemisphere letter " + Quoted(t.text) + " stands inside " + Quoted(c.text);
            return false;
        }
        if (t.kind == Tok::Mark) {
            why = "the mark " + Quoted(t.text) + " in " + Quoted(c.text) + " follows no number";
            return false;
        }
        // A number without a mark takes the place after the one before it: "51 30' 12" gives the
        // positions 0, 1 and 2.
        int position = parts.empty() ? 0 : parts.back().position + 1;
        if (i + 1 < last && toks[i + 1].kind == Tok::Mark) {
            position = toks[i + 1].mark;
            // Steps over the mark that belongs to this number; a second mark in a row is then met
            // by the loop and refused.
            ++i;
        }
        parts.push_back({&t, position});
    }
    if (parts.empty()) {
        why = Quoted(c.text) + " has no number";
        return false;
    }
    if (parts.size() > 3) {
        why = Quoted(c.text) + " has more than degrees, minutes and seconds";
        return false;
    }
    double minutes = 0, seconds = 0, degrees = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Part &p = parts[k];
        // The parts must begin with degrees and leave no gap: in 51° 12" the second part has
        // position 2 where k is 1, so it is refused for having seconds where minutes belong.
        if (p.position != int(k)) {
            why = Quoted(c.text) + " has " + MarkName(p.position) + " where " + MarkName(int(k)) + " belong";
            return false;
        }
        // 12.5° 30' would state the half degree twice over, so a fraction is allowed only where
        // nothing finer follows.
        if (p.number->fraction && k + 1 < parts.size()) {
            why = "only the last number of " + Quoted(c.text) + " may have a fraction";
            return false;
        }
        if (k > 0 && p.number->signed_) {
            why = "the " + std::string(MarkName(p.position)) + " " + Quoted(p.number->text) + " in " +
                  Quoted(c.text) + " have a sign";
            return false;
        }
        // Only minutes and seconds are limited here. The degrees wait for InRange, once it is
        // known whether they are a latitude or a longitude.
        if (k > 0 && !(p.number->value < 60)) {
            why = "the " + std::string(MarkName(p.position)) + " " + Quoted(p.number->text) + " in " +
                  Quoted(c.text) + " are not below 60";
            return false;
        }
        (k == 0 ? degrees : k == 1 ? minutes : seconds) = p.number->value;
    }
    const Token &head = *parts.front().number;
    // "-33 S" could mean either side of the equator, so sign and letter together are refused
    // rather than one preferred.
    if (head.signed_ && c.hemisphere != 0) {
        why = Quoted(c.text) + " has both a sign and a hemisphere letter";
        return false;
    }
    // The sign goes on after the sum: -33° 30' is -(33 + 30 / 60) = -33.5, while adding the
    // minutes to -33 would give -32.5.
    double value = degrees;
    if (parts.size() > 1) value = value + minutes / 60;
    if (parts.size() > 2) value = value + seconds / 3600;
    const bool negative = head.negative || c.hemisphere == 'S' || c.hemisphere == 'W';
    c.value = negative ? -value : value;
    return true;
}

// Splits the tokens into coordinates; false with why when that cannot be
// done without guessing.
bool SplitCoordinates(std::string_view text, const std::vector<Token> &toks,
                      std::vector<std::span<const Token>> &groups, std::string &why) {
    // The groups are views into toks, so the vector must not change while they are in use.
    const std::span<const Token> all(toks);
    const auto commas =
        std::count_if(toks.begin(), toks.end(), [](const Token &t) { return t.kind == Tok::Comma; });
    // Decimal commas end here: "51,5, 0,12" has three commas and is refused rather than guessed
    // at.
    if (commas > 1) {
        why = Quoted(text) + " has more than one comma";
        return false;
    }
    if (commas == 1) {
        const auto at = std::size_t(
            std::find_if(toks.begin(), toks.end(), [](const Token &t) { return t.kind == Tok::Comma; }) -
            toks.begin());
        if (at == 0 || at + 1 == toks.size()) {
            why = "the comma in " + Quoted(text) + " separates nothing from one coordinate";
            return false;
        }
        // The comma alone settles the split, so either side may hold several bare numbers: "51 30,
        // 0 7" is 51°30' and 0°7'.
        groups = {all.subspan(0, at), all.subspan(at + 1)};
        return true;
    }
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind == Tok::Hemisphere) letters.push_back(i);
    }
    if (!letters.empty()) {
        const bool suffix = toks.back().kind == Tok::Hemisphere;
        const bool prefix = toks.front().kind == Tok::Hemisphere;
        // The letters must stand all behind or all before their numbers. "51 N 0 E" and "N 51 E 0"
        // pass; "N 51 0 E" has a letter at both ends and "51 N 0" at neither, so both are refused.
        if (suffix == prefix || letters.size() > 2) {
            why = "in " + Quoted(text) + " it is not clear which hemisphere letter belongs to which number";
            return false;
        }
        std::size_t from = 0;
        for (const std::size_t at : letters) {
            // A closing letter ends its group: "51 30 N 0 7 W" has letters at 2 and 5 and gives
            // tokens 0 to 2 and 3 to 5. A leading letter instead ends the group before it, so the
            // last group is added after the loop.
            if (suffix) {
                groups.push_back(all.subspan(from, at + 1 - from));
                from = at + 1;
            } else if (at > 0) {
                groups.push_back(all.subspan(from, at - from));
                from = at;
            }
        }
        if (!suffix) groups.push_back(all.subspan(from));
        return true;
    }
    const bool marked =
        std::any_of(toks.begin(), toks.end(), [](const Token &t) { return t.kind == Tok::Mark; });
    if (!marked) {
        // Two bare numbers are one coordinate each. Three can be cut in two ways: "51 30 7" may be
        // 51°30' and 7°, or 51° and 30°7'.
        if (toks.size() > 2) {
            why = "in " + Quoted(text) +
                  " it is not clear where the latitude ends; put a comma between the two, "
                  "or N/S and E/W after them";
            return false;
        }
        for (std::size_t i = 0; i < toks.size(); ++i) groups.push_back(all.subspan(i, 1));
        return true;
    }
    // With marks: a new coordinate begins at a marked number that cannot go
    // on the current one (degrees again, or minutes after seconds).
    std::size_t from = 0;
    // Starting at -1 keeps the first number, marked or not, from opening a second group.
    int position = -1;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != Tok::Number) continue;
        const bool hasMark = i + 1 < toks.size() && toks[i + 1].kind == Tok::Mark;
        const int p = hasMark ? toks[i + 1].mark : position + 1;
        // In 51° 30' 0° 7' the positions run 0, 1 and then 0 again, which starts the second
        // coordinate. An unmarked number continues the current one.
        if (hasMark && p <= position) {
            groups.push_back(all.subspan(from, i - from));
            from = i;
        }
        position = p;
    }
    groups.push_back(all.subspan(from));
    return true;
}

// Sets the error alone. The position stays empty, and DescribePlace adds nothing to such a
// reading.
PlaceReading Refuse(std::string why) {
    PlaceReading r;
    r.error = std::move(why);
    return r;
}

// The limits themselves pass, so the poles and ±180 are accepted. why is written only on failure
// and quotes the coordinate as typed.
bool InRange(const Coordinate &c, bool latitude, std::string &why) {
    const double limit = latitude ? 90 : 180;
    if (std::fabs(c.value) <= limit) return true;
    why = std::string(latitude ? "the latitude " : "the longitude ") + Quoted(c.text) + " is beyond " +
          (latitude ? "90" : "180") + " degrees";
    return false;
}

// Expects text with at least one token, since it indexes the first coordinates without a check for
// none; ReadPlaceText ensures that by asking for a digit first.
PlaceReading ReadDegrees(std::string_view text) {
    std::vector<Token> toks;
    std::string why;
    if (!Tokenize(text, toks, why)) return Refuse(why);
    std::vector<std::span<const Token>> groups;
    if (!SplitCoordinates(text, toks, groups, why)) return Refuse(why);
    // Only the form with marks can come to this, as in 1° 2° 3°; the other ways of splitting yield
    // at most two groups.
    if (groups.size() > 2) {
        return Refuse(Quoted(text) + " has more than two coordinates");
    }
    std::vector<Coordinate> coords(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!ReadCoordinate(text, groups[i], coords[i], why)) return Refuse(why);
    }
    // Hemisphere letters decide which is which; without them the latitude
    // comes first.
    const auto isLat = [](const Coordinate &c) { return IsLatitudeLetter(c.hemisphere); };
    const auto isLon = [](const Coordinate &c) {
        return c.hemisphere != 0 && !IsLatitudeLetter(c.hemisphere);
    };
    for (const Coordinate &c : coords) {
        // Checked before the count of coordinates, so that "95 N" alone is told that its latitude
        // is out of range and not that the longitude is missing.
        if (isLat(c) && !InRange(c, true, why)) return Refuse(why);
        if (isLon(c) && !InRange(c, false, why)) return Refuse(why);
    }
    if (coords.size() == 1) {
        const Coordinate &c = coords.front();
        return Refuse(Quoted(c.text) + " is only one coordinate; " +
                      (isLat(c)   ? "the longitude is missing"
                       : isLon(c) ? "the latitude is missing"
                                  : "give latitude and longitude"));
    }
    // One letter is enough to set the order: "2 E, 48" is swapped because its first coordinate can
    // only be a longitude.
    if (isLon(coords[0]) || isLat(coords[1])) std::swap(coords[0], coords[1]);
    // Still wrong after the swap means that both are of the same kind.
    if (isLon(coords[0]) || isLat(coords[1])) {
        return Refuse(Quoted(text) + (isLat(coords[0]) ? " has two latitudes" : " has two longitudes"));
    }
    // Coordinates without letters learn their role only here: in "120, 30" the 120 is taken as the
    // latitude and refused.
    if (!InRange(coords[0], true, why) || !InRange(coords[1], false, why)) return Refuse(why);
    PlaceReading r;
    r.kind = PlaceKind::Degrees;
    r.position = LatLon{coords[0].value, coords[1].value};
    return r;
}

// ---- Locators -----------------------------------------------------------------

// Whether text is meant as a locator: two letters, then nothing or a digit,
// and only letters and digits.
bool LooksLikeLocator(std::string_view s) {
    // Judges the shape only. "ZZ99" passes, and LocatorCentre then gives the exact reason, that
    // field letters end at R.
    if (s.size() < 2 || !IsAsciiLetter(s[0]) || !IsAsciiLetter(s[1])) return false;
    // A letter in third place marks a word such as "London", not a locator.
    if (s.size() > 2 && !IsDigit(s[2])) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return IsAsciiLetter(c) || IsDigit(c); });
}

// ---- Names --------------------------------------------------------------------

std::string Fold(std::string_view s) { return FoldName(s); }

}  // namespace

namespace {

// Text beyond ASCII in the form names compare in, by ICU: compatibility
// decomposition, lower case, accents and other combining marks dropped, and
// Latin letters that do not decompose spelt in ASCII ("Łódź" → "lodz",
// "İzmir" → "izmir", "Ørsted" → "orsted", "Straße" → "strasse"). Other
// scripts stay as they are, in lower case. Empty when ICU cannot make the
// transliterator; invalid UTF-8 reads as U+FFFD.
std::string IcuFold(std::string_view s) {
    // A transliterator is not to be shared between threads: one per thread.
    thread_local const std::unique_ptr<icu::Transliterator> fold = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            "NFKD; Lower; [:Nonspacing Mark:] Remove; Latin-ASCII; NFC", UTRANS_FORWARD, status));
        // Without the object IcuFold returns an empty string and FoldName falls back on its own
        // table. The initialiser runs once in a thread, so a failure is not tried again there.
        if (U_FAILURE(status)) t.reset();
        return t;
    }();
    if (!fold) return {};
    // The length is cast to 32 bits, which FoldName's limit of 4096 bytes keeps exact.
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
    fold->transliterate(text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

// Makes the key by which names are compared: lower case, without accents, with single blanks and
// none at the ends, so " Île  de France" becomes "ile de france". Names stored in an index and
// names looked up in it must both pass through here, or they will not meet. Hyphens and
// apostrophes stay.
std::string FoldName(std::string_view s) {
    // Beyond ASCII, ICU folds first; the loop below then only lowers ASCII
    // and joins blanks (and still folds Latin-1 should ICU be unable to, or
    // the text be longer than any name).
    constexpr std::size_t IcuFoldLimit = 4096;
    std::string icu;
    // Plain ASCII text needs no ICU and goes straight to the loop.
    if (s.size() <= IcuFoldLimit &&
        std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        icu = IcuFold(s);
        // From here s views icu, which is why that string is declared outside the block.
        if (!icu.empty()) s = icu;
    }
    // Base letters of U+00C0 … U+00FF; '\0' for the few with none.
    static constexpr char Base[] =
        "aaaaaaaceeeeiiii"
        "dnooooo\0ouuuuyts"  // U+00C0 … U+00DF
        "aaaaaaaceeeeiiii"
        "dnooooo\0ouuuuyty";  // U+00E0 … U+00FF
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (const std::size_t n = BlankLength(s, i)) {
            // A run of blanks becomes one space, and none is written at the start.
            if (!out.empty() && out.back() != ' ') out += ' ';
            i += n;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        // Lead byte CC covers U+0300 to U+033F, and CD up to a second byte of AF the rest to
        // U+036F; CD above that begins other characters, which are kept.
        if (i + 1 < s.size() && (c == 0xCC || (c == 0xCD && static_cast<unsigned char>(s[i + 1]) <= 0xAF))) {
            i += 2;  // a combining mark U+0300 … U+036F
            continue;
        }
        if (c == 0xC3 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            // The lead byte C3 stands for U+00C0 to U+00FF, and the second byte less 0x80 is the
            // index: "é" is C3 A9, which gives 41 and so an 'e'.
            if (d >= 0x80 && d <= 0xBF && Base[d - 0x80] != '\0') {
                out += Base[d - 0x80];
                i += 2;
                continue;
            }
        }
        // Other bytes are copied one at a time, so characters of other scripts come out whole.
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
        ++i;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

namespace {

// The Levenshtein distance, counted in bytes and held in a single row: after round i, row[j] is
// the cost of turning the first i bytes of a into the first j of b. "pariss" and "paris" are 1
// apart. The time grows with the product of the two lengths.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The value above and to the left, kept aside because the single row overwrites it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before row[j] changes, since it is the diagonal of the next column.
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The first place whose folded name equals the folded text wins. The description is left to
// ReadPlace, which calls DescribePlace on the result.
PlaceReading ReadName(std::string_view text, std::span<const NamedPlace> names) {
    const std::string folded = Fold(text);
    for (const NamedPlace &place : names) {
        if (Fold(place.name) == folded) {
            PlaceReading r;
            r.kind = PlaceKind::Country;
            r.name = place.name;
            r.position = place.position;
            return r;
        }
    }
    std::string why = "no country called " + Quoted(text) + " was found";
    // Runs only after the exact search has failed, as it measures the distance to each name in the
    // list.
    const std::vector<std::string> near = NearestNames(text, names);
    if (!near.empty()) {
        why += "; nearest names: ";
        for (std::size_t i = 0; i < near.size(); ++i) {
            why += (i ? ", " : "") + near[i];
        }
    }
    return Refuse(why);
}

}  // namespace

// Starts at the south-west corner of the world and adds the steps of each pair, then half of the
// last step to reach the middle of the square.
std::optional<LatLon> LocatorCentre(std::string_view s, std::string *why) {
    const auto fail = [&](std::string reason) -> std::optional<LatLon> {
        // why may be null, for callers that only ask whether the text is a locator.
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // These bounds also guard the table below: two characters at least make pairs - 1 a valid
    // index, and twelve at most use its six rows.
    if (s.size() < 2 || s.size() > 12 || s.size() % 2 != 0) {
        return fail(Quoted(s) + " is not a locator: a locator has 2, 4, 6, 8, 10 or 12 characters");
    }
    // Each pair: longitude step then latitude step, in degrees; the letters
    // or digits allowed.
    struct Pair {
        double lonStep, latStep;
        char from, to;
        const char *what;
    };
    // Each step is the one above it divided by 10 or by 24, in turn, and longitude steps are twice
    // the latitude steps throughout.
    static constexpr Pair Pairs[] = {
        {20, 10, 'A', 'R', "field letters run from A to R"},
        {2, 1, '0', '9', "square digits run from 0 to 9"},
        {2.0 / 24, 1.0 / 24, 'A', 'X', "subsquare letters run from A to X"},
        {2.0 / 240, 1.0 / 240, '0', '9', "extended square digits run from 0 to 9"},
        {2.0 / 5760, 1.0 / 5760, 'A', 'X', "extended subsquare letters run from A to X"},
        {2.0 / 57600, 1.0 / 57600, '0', '9', "the eleventh and twelfth characters run from 0 to 9"},
    };
    double lon = -180, lat = -90;
    std::size_t pairs = s.size() / 2;
    for (std::size_t k = 0; k < pairs; ++k) {
        const Pair &p = Pairs[k];
        // Letters may be typed in either case; digits pass through Upper unchanged.
        const char a = Upper(s[2 * k]), b = Upper(s[2 * k + 1]);
        for (const char c : {a, b}) {
            if (c < p.from || c > p.to) {
                return fail(Quoted(s) + " is not a locator: " + p.what);
            }
        }
        // For "JN18": J is 9, so -180 + 9 * 20 = 0, and N is 13, so -90 + 13 * 10 = 40. The digits
        // add 1 * 2 and 8 * 1, which gives 2 and 48, and the half steps make it latitude 48.5,
        // longitude 3.
        lon += (a - p.from) * p.lonStep;
        lat += (b - p.from) * p.latStep;
    }
    // The centre: half of the last pair's step.
    lon += Pairs[pairs - 1].lonStep / 2;
    lat += Pairs[pairs - 1].latStep / 2;
    return LatLon{lat, lon};
}

std::string Locator(LatLon p, int length) {
    // Lengths other than 2, 4 and 8 give six characters, 5 and 10 included.
    if (length != 2 && length != 4 && length != 8) length = 6;
    // NaN and infinities lie in no square, and casting them to long would be undefined.
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon)) return {};
    // Whole units of the finest square (30" of longitude, 15" of latitude),
    // so that the characters follow by integer division.
    const double lat = std::clamp(p.lat, -90.0, 90.0);
    const double lon = WrapLongitude(p.lon);
    // A position typed on a boundary (40.7 is 40°42') is a hair off it in
    // binary; within a billionth of a unit it counts as on it, and so lies
    // in the square to its north-east like every boundary point.
    const auto units = [](double v) {
        // Latitude 40.7 is (40.7 + 90) * 240 = 31368 units. Should binary rounding leave the
        // product a hair below that, floor alone would give 31367, one square too far south.
        const double whole = std::nearbyint(v);
        return static_cast<long>(std::fabs(v - whole) < 1e-9 ? whole : std::floor(v));
    };
    const auto n = std::clamp(units((lon + 180) * 120), 0L, 43199L);
    // The north pole would be unit 43200, one past the last; the clamp puts it in the northernmost
    // row.
    const auto m = std::clamp(units((lat + 90) * 240), 0L, 43199L);
    std::string out;
    // A field is 2400 units, a square 240 and a subsquare 10. Latitude 48.5, longitude 3 is n =
    // 21960 and m = 33240: 9 and 13 give "JN", 91 % 10 and 138 % 10 give "18", and 2196 % 24 and
    // 3324 % 24 are both 12, so the result is "JN18mm".
    out += char('A' + n / 2400);
    out += char('A' + m / 2400);
    if (length >= 4) {
        out += char('0' + n / 240 % 10);
        out += char('0' + m / 240 % 10);
    }
    if (length >= 6) {
        out += char('a' + n / 10 % 24);
        out += char('a' + m / 10 % 24);
    }
    if (length >= 8) {
        out += char('0' + n % 10);
        out += char('0' + m % 10);
    }
    return out;
}

std::string FormatDegrees(LatLon p, int decimals) {
    const auto one = [decimals](double v) {
        char buf[64];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        std::string s = ec == std::errc{} ? std::string(buf, end) : std::string("nan");
        // A small negative value may round to zero and keep its sign: -0.001 with two decimals is
        // "-0.00" and is shown as "0.00".
        if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
        return s;
    };
    return one(p.lat) + ", " + one(p.lon);
}

std::vector<std::string> NearestNames(std::string_view text, std::span<const NamedPlace> names,
                                      std::size_t limit) {
    const std::string folded = Fold(text);
    // A name that contains the text counts as one typing error away; others
    // within about a quarter of their length.
    std::vector<std::pair<std::size_t, const std::string *>> scored;
    for (const NamedPlace &place : names) {
        const std::string name = Fold(place.name);
        std::size_t d = EditDistance(folded, name);
        // An empty text is contained in any name and would bring them all within one error, hence
        // the first test.
        if (!folded.empty() && name.find(folded) != std::string::npos) d = std::min<std::size_t>(d, 1);
        // The allowance grows with the text: up to 11 bytes allow 2 errors, 12 allow 3 and 40
        // allow 10.
        if (d <= std::max<std::size_t>(2, folded.size() / 4)) scored.push_back({d, &place.name});
    }
    // The stable sort leaves names at equal distance in the order of the list, so a list with
    // countries first also suggests them first.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < scored.size() && i < limit; ++i) out.push_back(*scored[i].second);
    return out;
}

// Takes text as a name when no other reading fits: no digit in it, no valid locator, and not made
// up of tokens that the degrees reader knows.
bool IsNameText(std::string_view text) {
    const std::string_view s = Trim(text);
    if (s.empty() || std::any_of(s.begin(), s.end(), IsDigit)) return false;
    // "JN" is a locator field and so no name, while "ZZ" lies outside the field letters and stays
    // one.
    if (LooksLikeLocator(s) && LocatorCentre(s)) return false;
    // Lone hemisphere letters ("N", "N W") are coordinates without numbers.
    std::vector<Token> toks;
    std::string why;
    // A failure of Tokenize is what a name should cause: "Paris" stops it at the word, while "N W"
    // is split to the end and so is no name.
    return !Tokenize(s, toks, why) || toks.empty();
}

std::string FormatLatLonShort(LatLon p) {
    const auto one = [](double v, char positive, char negative) {
        const std::string digits = FixedTwo(std::fabs(v));
        // Tested on the rounded digits, so that -0.001 reads "0.00° N" rather than "0.00° S".
        const bool zero = digits.find_first_not_of("0.") == std::string::npos;
        return digits + "\u00B0 " + (zero || v >= 0 ? positive : negative);
    };
    return one(p.lat, 'N', 'S') + ", " + one(p.lon, 'E', 'W');
}

// Returns an empty string for text that may be read on, else the reason, with byte positions
// counted from 1. The readers run it before they fold or split, so they work on valid UTF-8 of
// limited length.
std::string CheckPlaceText(std::string_view s) {
    if (s.size() > MaxPlaceBytes) {
        return "the text is " + std::to_string(s.size()) + " bytes long; a place has at most " +
               std::to_string(MaxPlaceBytes);
    }
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                return "the text holds a control character at byte " + std::to_string(i + 1);
            }
            ++i;
            continue;
        }
        // The length of a UTF-8 sequence from its lead byte, and the range
        // its second byte must lie in (no overlong forms, no surrogates,
        // nothing beyond U+10FFFF).
        std::size_t n = 0;
        // The usual range of a continuation byte; four lead bytes narrow it for the second byte
        // only.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            n = 2;
        else if (c == 0xE0)
            n = 3, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC)
            n = 3;
        else if (c == 0xED)
            n = 3, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF)
            n = 3;
        else if (c == 0xF0)
            n = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3)
            n = 4;
        else if (c == 0xF4)
            n = 4, hi = 0x8F;
        // n is still 0 for a byte that cannot begin a sequence, such as a stray continuation byte.
        // The second test refuses a sequence cut off by the end of the text, before its bytes are
        // read.
        bool valid = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; valid && k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            valid = k == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
        }
        if (!valid) return "the text is not valid UTF-8 at byte " + std::to_string(i + 1);
        // C2 80 to C2 9F encode the control characters U+0080 to U+009F. The next byte exists, as
        // the sequence has just been found valid.
        if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
            return "the text holds a control character at byte " + std::to_string(i + 1);
        }
        i += n;
    }
    return {};
}

// Asks for more than the shape: "ZZ99" looks like a locator but is none.
bool IsLocatorText(std::string_view text) {
    const std::string_view s = Trim(text);
    return LooksLikeLocator(s) && LocatorCentre(s).has_value();
}

// Writes understood once. A reading without a position, or one already described, is left as it
// is, so a later call does not undo text that a caller has added.
void DescribePlace(PlaceReading &r, std::string_view typed) {
    if (!r.position || !r.understood.empty()) return;
    const std::string at = FormatLatLonShort(*r.position);
    switch (r.kind) {
    case PlaceKind::Degrees: r.understood = at; break;
    case PlaceKind::Locator:
        r.understood = "locator " + std::string(Trim(typed)) + " (the centre of the square, " + at + ")";
        break;
    case PlaceKind::Country:
        r.understood = r.name + " (" + at +
                       "; one point for the whole country: a city or a call sign gives a finer place)";
        break;
    case PlaceKind::City: r.understood = r.name + " (" + at + ")"; break;
    case PlaceKind::CallSign:
        r.understood = std::string(Trim(typed)) + ": " + r.name + " (cty.dat, " + at + ")";
        break;
    }
}

namespace {

PlaceReading ReadPlaceText(std::string_view text, std::span<const NamedPlace> names) {
    if (std::string why = CheckPlaceText(text); !why.empty()) return Refuse(why);
    const std::string_view s = Trim(text);
    if (s.empty()) return Refuse("no place was given");
    // Comes before the locator test, since IsNameText turns down valid locators itself; two
    // letters that are no field are thus looked up as a name.
    if (IsNameText(s)) return ReadName(s, names);
    if (LooksLikeLocator(s)) {
        std::string why;
        // The shape fits but the content may not: "JN1" ends here, with the list of allowed
        // lengths as its reason.
        const std::optional<LatLon> centre = LocatorCentre(s, &why);
        if (!centre) return Refuse(why);
        PlaceReading r;
        r.kind = PlaceKind::Locator;
        r.position = centre;
        return r;
    }
    // Reached by bare hemisphere letters such as "N W", which IsNameText has turned down.
    if (std::none_of(s.begin(), s.end(), IsDigit)) return Refuse(Quoted(s) + " has no number");
    return ReadDegrees(s);
}

}  // namespace

PlaceReading ReadPlace(std::string_view text, std::span<const NamedPlace> names) {
    PlaceReading r = ReadPlaceText(text, names);
    // One call serves the three readers; a refusal has no position and passes through unchanged.
    DescribePlace(r, text);
    return r;
}

}  // namespace quillon
