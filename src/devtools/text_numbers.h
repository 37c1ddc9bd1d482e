#pragma once
// Numbers as developers type them into the tools' fields and tables.

#include <optional>
#include <string>
#include <string_view>

namespace devtools {

// A whole number: blanks around it and a sign allowed, nothing else.
std::optional<int> ParseInt(std::string_view text);
// A decimal number, with a point.
std::optional<float> ParseFloat(std::string_view text);
// Two decimals, "16.67".
std::string FormatFixed2(float value);

}  // namespace devtools
