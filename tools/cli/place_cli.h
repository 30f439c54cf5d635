#pragma once

// Places on the command line: quillon-path's FROM and TO, quillon-render's
// --at and --target. One reader (places/place_text.h) for them all; country
// names come from the bundled world atlas, read only when a name is given.

#include <string>
#include <string_view>

#include "places/place_text.h"

namespace quillon::cli {

// A place read from text. what names the argument in messages ("FROM",
// "--at"). Text that is not understood is a UsageError: "<what>: <why>",
// the reason quoting the text. A country name without a usable atlas file is a Failure naming
// the file.
PlaceReading PlaceArgument(std::string_view what, const std::string &text);

}  // namespace quillon::cli
