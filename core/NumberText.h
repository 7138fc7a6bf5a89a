#pragma once

// Numbers in the text of files, settings and arguments are always in the C form ("0.6",
// "1e-3"), whatever the desk's locale: the C library's parsers follow LC_NUMERIC, which Qt
// sets from the desktop, so under a Russian locale they would read "0.6" as 0.

#include <optional>
#include <string_view>

namespace korvel::NumberText {

// The finite number the whole text spells (blanks around it allowed), or nothing.
std::optional<double> toDouble(std::string_view text);
// Likewise, with fallback for a missing or malformed number.
double toDouble(std::string_view text, double fallback);

} // namespace korvel::NumberText
