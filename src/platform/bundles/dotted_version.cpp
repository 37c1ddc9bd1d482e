/*
 * Parses dotted text into a fixed array of parts and writes it back, the constructor turning a
 * false from TryParse into an exception.
 */
#include "platform/bundles/dotted_version.h"

#include <fmt/format.h>

#include <charconv>
#include <stdexcept>

namespace platform {

bool DottedVersion::TryParse(std::string_view text, DottedVersion& out) {
    DottedVersion version;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? text.size() - start : dot - start);
        // Rejects a fifth part and empty parts, as in "1..2" or "1.".
        if (count == version.parts_.size() || part.empty()) return false;
        int value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The whole part has to be consumed, so "3b" fails. from_chars accepts a minus sign, and a
        // negative number would be mistaken for the -1 of an absent part.
        if (error != std::errc() || end != part.data() + part.size() || value < 0) return false;
        version.parts_[count++] = value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count < 2) return false;
    // Assigned only on success, so a failed parse leaves `out` untouched.
    out = version;
    return true;
}

DottedVersion::DottedVersion(std::string_view text) {
    if (!TryParse(text, *this))
        throw std::invalid_argument(fmt::format("not a dotted version number: \"{}\"", text));
}

std::string DottedVersion::ToString() const {
    std::string text = fmt::format("{}.{}", parts_[0], parts_[1]);
    for (std::size_t i = 2; i < parts_.size() && parts_[i] >= 0; ++i)
        text += fmt::format(".{}", parts_[i]);
    return text;
}

}  // namespace platform
