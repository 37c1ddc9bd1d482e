#pragma once
// Small text helpers: the stable 64-bit hash of a text, the query form of index lists used by
// developer tools ("1,3-5,8-"), numbers as the screens show them, and the short form of a
// duration.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/date_time.h"

namespace foundation {

// djb2 in its additive form over the UTF-16 code units of the text: h = h * 33 + unit, from 5381,
// wrapping. Stored keys depend on it, so it must not change.
std::uint64_t Hash(std::string_view utf8);

// "1,3-5,,8-" with min 0 and max 10 gives 1 3 4 5 8 9 10. A lone number is taken as it is (also
// outside [min, max]); an open end of a range is min or max. A bad piece is logged and skipped.
std::vector<std::int32_t> QueryToIndices(std::string_view query, std::int32_t min = 0,
                                         std::int32_t max = 2147483646);

// The whole text matches a wildcard pattern, ignoring ASCII case: "*" is any run of characters
// (line breaks too), "?" exactly one character.
bool Like(std::string_view text, std::string_view wildcard);
// Standard Base64 text: after trimming blanks, a multiple of 4 long, only the alphabet, then up
// to three "=".
bool IsBase64String(std::string_view text);

// The one culture-free date-time text of stored records: "yyyy-MM-dd HH:mm:ss", whole seconds,
// no zone. ToExactDateTime throws std::invalid_argument on any other text; the OrDefault form
// answers 0001-01-01 00:00:00 instead.
inline constexpr std::string_view kExactDateTimeForm = "yyyy-MM-dd HH:mm:ss";
std::string ToExactString(host::DateTime time);
host::DateTime ToExactDateTime(std::string_view text);
host::DateTime ToExactDateTimeOrDefault(std::string_view text);

// The text's bytes as standard Base64, and back; malformed Base64 throws std::invalid_argument.
std::string Base64Encode(std::string_view text);
std::string Base64Decode(std::string_view base64);

// Equal but for the case of the ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The items between separators, spaces trimmed from both ends; empty items are dropped.
std::vector<std::string> SplitList(std::string_view text, char separator);

// The number with its thousands grouped by commas: "48,250", "-1,000", "7".
std::string GroupThousands(std::int64_t number);

// "N days" above one day, else "HH:MM:SS" with the hours uncapped.
std::string ToPrettyString(std::chrono::duration<double> duration);

}  // namespace foundation
