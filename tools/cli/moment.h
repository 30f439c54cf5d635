#pragma once

// A moment in ISO 8601 as the tools read it, apart from the rest of the
// command line so that the reading can be fuzzed on its own (it needs only
// Qt Core).

#include <optional>
#include <string_view>

namespace quillon::cli {

// text as a moment in POSIX seconds: ISO 8601, "2026-06-21T12:00Z",
// "2026-06-21T14:00+02:00", seconds and milliseconds optional; a time
// without a zone is UTC; a date alone is its midnight UTC. Nothing for any
// other text (text need not be valid UTF-8). The result is always finite.
std::optional<double> ReadMoment(std::string_view text);

}  // namespace quillon::cli
