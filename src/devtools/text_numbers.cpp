/*
 * Parses and prints numbers independently of the locale; both parsers answer nullopt rather than a
 * partial value.
 */
#include "devtools/text_numbers.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace devtools {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<int> ParseInt(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses leftovers: "12a" stops after 12 and fails. A number beyond the range
    // of int sets error, so it is refused and not clamped.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", hence the finiteness check. "1e3" passes, while "1,5"
    // stops at the comma and fails.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatFixed2(float value) {
    return fmt::format("{:.2f}", value);
}

}  // namespace devtools
