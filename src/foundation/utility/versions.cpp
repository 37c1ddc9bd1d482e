/*
 * Pulls three numbers out of a version text and orders versions that carry such a text, a bundle
 * code or both. SemanticVersion does its parsing in the constructor, and NorvVersion builds on its
 * equality and ordering. The comparison operators of NorvVersion go through CompareTo, which asks
 * Equals first and throws when one side has just a text and the other just a code.
 */
#include "foundation/utility/versions.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>

namespace foundation {
namespace {

// Digits at `at`, or none; `at` moves past them.
std::optional<std::string_view> DigitsAt(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    if (at == start) return std::nullopt;
    return text.substr(start, at - start);
}

int ToNumber(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Callers pass digits alone, so overflow is the error that can occur here.
    if (error != std::errc()) throw std::overflow_error("version number beyond 32 bits");
    return value;
}

int Three(int a, int b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

SemanticVersion::SemanticVersion(std::string versionString) : versionString_(std::move(versionString)) {
    // Views the member, since the parameter has been moved from.
    const std::string_view text = versionString_;
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (!std::isdigit(static_cast<unsigned char>(text[start]))) continue;
        // A match may not begin inside a run of digits: after "12" fails, "2" is not tried on its
        // own.
        if (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) continue;
        std::size_t at = start;
        const auto first = DigitsAt(text, at);
        if (at >= text.size() || text[at] != '.') continue;
        ++at;
        const auto second = DigitsAt(text, at);
        // In "1.2 build 3.4.5" the attempt at 1.2 ends here, and the outer loop goes on to find
        // 3.4.5.
        if (!second || at >= text.size() || text[at] != '.') continue;
        ++at;
        const auto third = DigitsAt(text, at);
        if (!third) continue;
        major_ = ToNumber(*first);
        minor_ = ToNumber(*second);
        patch_ = ToNumber(*third);
        return;
    }
    throw std::invalid_argument("Version string is not semVer format! " + versionString_);
}

NorvVersion::NorvVersion(std::optional<std::string> versionString, std::optional<std::int32_t> versionCode)
    : versionCode(versionCode) {
    if (versionString) {
        semanticVersion.emplace(std::move(*versionString));
    } else if (!versionCode) {
        throw std::invalid_argument("Both cannot be null!");
    }
}

bool NorvVersion::Equals(const NorvVersion& other) const {
    if (HasSemanticVersion() != other.HasSemanticVersion()) return false;
    if (HasSemanticVersion() && *semanticVersion != *other.semanticVersion) return false;
    return versionCode == other.versionCode;
}

int NorvVersion::CompareTo(const NorvVersion& other) const {
    if (Equals(other)) return 0;
    const bool bothCodes = HasVersionCode() && other.HasVersionCode();
    if (!HasSemanticVersion() || !other.HasSemanticVersion()) {
        if (bothCodes) return Three(*versionCode, *other.versionCode);
        const bool semanticOnly = HasSemanticVersion() && !HasVersionCode();
        const bool otherSemanticOnly = other.HasSemanticVersion() && !other.HasVersionCode();
        const bool codeOnly = !HasSemanticVersion() && HasVersionCode();
        const bool otherCodeOnly = !other.HasSemanticVersion() && other.HasVersionCode();
        if ((semanticOnly && otherCodeOnly) || (codeOnly && otherSemanticOnly))
            throw std::logic_error("The SemVer and the Code are not comparable!");
        // Reached when one side has neither part, as a default-made NorvVersion does. Such a pair
        // counts as equal for operator==, though Equals says false.
        return 0;
    }
    // Differing codes outrank the texts: 1.2.0 with code 10 comes before 1.1.0 with code 11. With
    // equal codes, or a code missing on either side, the three numbers decide.
    if (bothCodes && *versionCode != *other.versionCode) return Three(*versionCode, *other.versionCode);
    const auto order = *semanticVersion <=> *other.semanticVersion;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::string NorvVersion::ToString() const {
    if (HasSemanticVersion() && HasVersionCode())
        return fmt::format("Version: {}, BundleVersionCode: {}", semanticVersion->ToString(), *versionCode);
    if (HasSemanticVersion()) return semanticVersion->ToString();
    if (HasVersionCode()) return std::to_string(*versionCode);
    return {};
}

}  // namespace foundation
