/*
 * Turns text into other values and back: a stable hash, index lists, wildcard matches, exact
 * dates, Base64, split lists and display forms of numbers and durations. The functions share no
 * state, so their call order does not matter. Hash and Like walk their input through DecodeUtf8,
 * which moves the caller's position on by at least one byte, so their loops end on malformed input
 * as well. QueryToIndices relies on ReadInteger to reject anything but a whole number and logs the
 * pieces it cannot use, while Base64Decode and ToExactDateTime throw.
 */
#include "foundation/utility/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "host/core/codec.h"
#include "host/core/log.h"

namespace foundation {
namespace {

// Decodes one UTF-8 sequence; a malformed byte stands for itself.
char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    int length = byte < 0x80           ? 1
                 : (byte >> 5) == 0x6  ? 2
                 : (byte >> 4) == 0xe  ? 3
                 : (byte >> 3) == 0x1e ? 4
                                       : 0;
    // A stray continuation byte, or a sequence cut off by the end of the text, yields its first
    // byte as the code and moves on by one, without reading past the end.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return byte;
    }
    // Keeps the payload bits of the lead byte: for C3 A9 the mask is 0x1f, leaving 3, and the next
    // byte adds 0x29, so the code is 3 * 64 + 41 = 233.
    char32_t code = length == 1 ? byte : byte & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) {
            ++at;
            return byte;
        }
        code = (code << 6) | (next & 0x3f);
    }
    at += length;
    return code;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A whole signed decimal integer with optional surrounding white space and sign.
std::optional<std::int32_t> ReadInteger(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // std::from_chars takes a minus but no plus, so a plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void LogQuery(const std::string& line) {
    host::Log(host::LogLevel::Info, {}, line);
}

}  // namespace

std::uint64_t Hash(std::string_view utf8) {
    std::uint64_t hash = 5381;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t code = DecodeUtf8(utf8, at);
        if (code >= 0x10000) {
            // Code points past U+FFFF count as two UTF-16 units, high surrogate first: U+1F600
            // adds 0xd83d and then 0xde00. Hashing the code point itself would change the keys.
            hash = hash * 33 + (0xd800 + ((code - 0x10000) >> 10));
            hash = hash * 33 + (0xdc00 + ((code - 0x10000) & 0x3ff));
        } else {
            hash = hash * 33 + code;
        }
    }
    return hash;
}

std::vector<std::int32_t> QueryToIndices(std::string_view query, std::int32_t min, std::int32_t max) {
    std::vector<std::int32_t> result;
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto comma = query.find(',', start);
        const auto piece =
            query.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        start = comma == std::string_view::npos ? query.size() + 1 : comma + 1;
        if (piece.empty()) continue;
        // Tried before the range form, so "-5" is the number minus five and not a range from min
        // to 5.
        if (const auto single = ReadInteger(piece)) {
            result.push_back(*single);
            continue;
        }
        const std::string text(piece);
        const auto fail = [&](const std::string& reason) {
            LogQuery(reason);
            LogQuery(text + "은 변환할 수 없습니다.");
        };
        const auto hyphen = piece.find('-');
        if (hyphen == std::string_view::npos || piece.find('-', hyphen + 1) != std::string_view::npos) {
            fail("나눠진 부분이 하이픈으로 연결되어 있지 않습니다: " + text);
            continue;
        }
        const auto front = piece.substr(0, hyphen);
        const auto back = piece.substr(hyphen + 1);
        const auto first = front.empty() ? std::optional(min) : ReadInteger(front);
        if (!first) {
            fail("하이픈 앞을 숫자로 변환할 수 없습니다: " + text + " -> " + std::string(front));
            continue;
        }
        const auto last = back.empty() ? std::optional(max) : ReadInteger(back);
        if (!last) {
            fail("하이픈 뒤를 숫자로 변환할 수 없습니다: " + text + " -> " + std::string(back));
            continue;
        }
        // Also catches an open end whose bound is on the wrong side: "12-" with max 10 becomes 12
        // to 10 and is skipped.
        if (*last < *first) {
            fail("시작 숫자가 뒤 숫자보다 큽니다. " + text);
            continue;
        }
        // The counter is 64 bits wide because a last of 2147483647 would overflow a 32-bit one
        // before the loop could end. Results keep the query's order and its duplicates.
        for (std::int64_t value = *first; value <= *last; ++value)
            result.push_back(static_cast<std::int32_t>(value));
    }
    return result;
}

bool Like(std::string_view text, std::string_view wildcard) {
    // One row of the usual matching table, over code points so that "?" takes a whole character.
    std::vector<char32_t> chars, pattern;
    for (std::size_t at = 0; at < text.size();)
        chars.push_back(DecodeUtf8(text, at));
    for (std::size_t at = 0; at < wildcard.size();)
        pattern.push_back(DecodeUtf8(wildcard, at));
    const auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    std::vector<bool> row(chars.size() + 1, false), next(chars.size() + 1);
    row[0] = true;
    // After each pattern character, row[i] says whether the pattern so far matches the first i
    // characters. For "abc" and "a*", the "a" leaves just row[1] true and the star carries that on
    // to row[2] and row[3], so the whole text matches. The work is bounded by text length times
    // pattern length, whatever the number of stars.
    for (const char32_t p : pattern) {
        // The swap below leaves old values in next, and next[0] must be false for anything but a
        // star.
        next.assign(chars.size() + 1, false);
        if (p == '*') {
            bool reachable = false;
            for (std::size_t i = 0; i <= chars.size(); ++i) {
                reachable = reachable || row[i];
                next[i] = reachable;
            }
        } else {
            for (std::size_t i = 0; i < chars.size(); ++i)
                next[i + 1] = row[i] && (p == '?' || lower(p) == lower(chars[i]));
        }
        row.swap(next);
    }
    return row[chars.size()];
}

std::string Base64Encode(std::string_view text) {
    return host::Base64Encode(host::AsBytes(text));
}

std::string Base64Decode(std::string_view base64) {
    const auto bytes = host::Base64Decode(base64);
    if (!bytes) throw std::invalid_argument("not Base64 text");
    return host::AsText(*bytes);
}

bool IsBase64String(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.size() % 4 != 0) return false;
    std::size_t at = 0;
    while (at < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '+' || text[at] == '/'))
        ++at;
    const std::size_t padding = text.size() - at;
    // Whatever follows the alphabet run must be "=" and no longer than three, so "====" fails even
    // though its length fits.
    return padding <= 3 && text.substr(at).find_first_not_of('=') == std::string_view::npos;
}

std::string ToExactString(host::DateTime time) {
    return time.Format(kExactDateTimeForm);
}

host::DateTime ToExactDateTime(std::string_view text) {
    const auto parsed = host::DateTime::ParseExact(text, kExactDateTimeForm);
    if (!parsed) throw std::invalid_argument("not a yyyy-MM-dd HH:mm:ss date: " + std::string(text));
    return *parsed;
}

host::DateTime ToExactDateTimeOrDefault(std::string_view text) {
    return host::DateTime::ParseExact(text, kExactDateTimeForm).value_or(host::DateTime());
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without another separator find gives npos; capping it at the size makes the last item
        // end there and puts start past the loop's limit.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        std::string_view item = text.substr(start, end - start);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (!item.empty()) items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

std::string GroupThousands(std::int64_t number) {
    // Digits of the magnitude, unsigned so that the smallest number has one too.
    const std::uint64_t magnitude =
        number < 0 ? ~static_cast<std::uint64_t>(number) + 1 : static_cast<std::uint64_t>(number);
    const std::string digits = std::to_string(magnitude);
    std::string grouped = number < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: in 48250 that is at i = 2,
        // with 3 left.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string ToPrettyString(std::chrono::duration<double> duration) {
    const double seconds = duration.count();
    // Exactly one day is not above one, so 86400 seconds give "24:00:00", while 90000 give "1
    // days".
    if (seconds / 86400.0 > 1.0) return fmt::format("{} days", static_cast<std::int64_t>(seconds / 86400.0));
    // Whole seconds toward zero, then hours, minutes and seconds parts.
    const auto whole = static_cast<std::int64_t>(std::trunc(seconds));
    return fmt::format("{:02}:{:02}:{:02}", whole / 3600, (whole / 60) % 60, whole % 60);
}

}  // namespace foundation
