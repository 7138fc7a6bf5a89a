/*
 * Parses a number without consulting the locale: the view is narrowed past blanks and one leading
 * plus, then std::from_chars reads what remains.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>

namespace korvel::NumberText {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::optional<double> toDouble(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // from_chars takes no plus sign, which XML numbers may carry.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Stopping short is a failure too: "12 mm" ends at the inner blank. from_chars also accepts
    // "inf" and "nan", hence the isfinite test.
    if (error != std::errc() || stop != end || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double toDouble(std::string_view text, double fallback)
{
    return toDouble(text).value_or(fallback);
}

} // namespace korvel::NumberText
