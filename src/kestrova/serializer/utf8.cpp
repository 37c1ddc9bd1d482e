/*
 * Copies well-formed UTF-8 through unchanged and writes U+FFFD in place of what is malformed. The
 * copying loop asks a helper for the sequence length at each position and advances by that length
 * or by the count of bad bytes, which is at least 1, so it comes to an end.
 */
#include "kestrova/serializer/utf8.h"

#include <cstdint>

namespace kestrova {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `at`, or 0 with `bad` set to the bytes of its maximal
// ill-formed subpart.
std::size_t SequenceLength(std::string_view text, std::size_t at, std::size_t& bad) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t need = 0;
    // The second byte's range is narrowed for E0 and F0 to refuse overlong forms, and for F4 to
    // stay within U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        if (at + i >= text.size()) break;
        const auto next = byte(at + i);
        const auto lo = i == 1 ? low : std::uint8_t{0x80};
        const auto hi = i == 1 ? high : std::uint8_t{0xBF};
        if (next < lo || next > hi) break;
    }
    if (i > need) return need + 1;
    // E2 82 41 stops at i = 2, so two bytes become one replacement and 41 is read afresh as a
    // lead.
    bad = i;
    return 0;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t bad = 0;
        const auto length = SequenceLength(text, at, bad);
        if (length > 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            out.append(kReplacement);
            at += bad;
        }
    }
    return out;
}

}  // namespace kestrova
