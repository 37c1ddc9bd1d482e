#pragma once
// App versions: the three numbers of a version text, and a version paired with the package's
// bundle version code. The store-update check compares them.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace foundation {

class SemanticVersion {
  public:
    // The first "digits.digits.digits" anywhere in the text; throws std::invalid_argument when
    // there is none and std::overflow_error for a number beyond 32 bits.
    explicit SemanticVersion(std::string versionString);

    const std::string& VersionString() const noexcept { return versionString_; }
    const std::string& ToString() const noexcept { return versionString_; }
    int Major() const noexcept { return major_; }
    int Minor() const noexcept { return minor_; }
    int Patch() const noexcept { return patch_; }

    friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) noexcept {
        return a.major_ == b.major_ && a.minor_ == b.minor_ && a.patch_ == b.patch_;
    }
    friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) noexcept {
        if (auto c = a.major_ <=> b.major_; c != 0) return c;
        if (auto c = a.minor_ <=> b.minor_; c != 0) return c;
        return a.patch_ <=> b.patch_;
    }

  private:
    std::string versionString_;
    int major_ = 0;
    int minor_ = 0;
    int patch_ = 0;
};

class NorvVersion {
  public:
    NorvVersion() = default;
    // Throws std::invalid_argument "Both cannot be null!" when both are missing.
    NorvVersion(std::optional<std::string> versionString,
                std::optional<std::int32_t> versionCode = std::nullopt);
    explicit NorvVersion(std::int32_t versionCode) : versionCode(versionCode) {}

    bool HasSemanticVersion() const noexcept { return semanticVersion.has_value(); }
    bool HasVersionCode() const noexcept { return versionCode.has_value(); }

    // Both parts equal.
    bool Equals(const NorvVersion& other) const;
    // Codes decide when both sides have one and they differ, or when a semantic version is
    // missing; a semantic version alone against a code alone throws std::logic_error.
    int CompareTo(const NorvVersion& other) const;
    std::string ToString() const;

    friend bool operator==(const NorvVersion& a, const NorvVersion& b) { return a.CompareTo(b) == 0; }
    friend bool operator<(const NorvVersion& a, const NorvVersion& b) { return a.CompareTo(b) < 0; }
    friend bool operator>(const NorvVersion& a, const NorvVersion& b) { return a.CompareTo(b) > 0; }
    friend bool operator<=(const NorvVersion& a, const NorvVersion& b) { return a.CompareTo(b) <= 0; }
    friend bool operator>=(const NorvVersion& a, const NorvVersion& b) { return a.CompareTo(b) >= 0; }

    std::optional<SemanticVersion> semanticVersion;
    std::optional<std::int32_t> versionCode;
};

}  // namespace foundation
