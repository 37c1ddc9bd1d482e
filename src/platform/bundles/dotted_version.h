#pragma once
// A dotted version number of two to four numeric parts (major.minor[.build[.revision]]), compared
// part by part as numbers. A part that the text leaves out counts lower than any part present, so
// 1.2 < 1.2.0. Bundle catalogues, the ad targeting rule and the update notes compare app versions
// this way.

#include <array>
#include <compare>
#include <string>
#include <string_view>

namespace platform {

class DottedVersion {
  public:
    // Throws std::invalid_argument for a text that is not two to four dot-separated numbers.
    explicit DottedVersion(std::string_view text);
    static bool TryParse(std::string_view text, DottedVersion& out);

    int Major() const noexcept { return parts_[0]; }
    int Minor() const noexcept { return parts_[1]; }
    // -1 when left out.
    int Build() const noexcept { return parts_[2]; }
    int Revision() const noexcept { return parts_[3]; }

    // The parts present, without leading zeros: "22.0314.09" reads back as "22.314.9".
    std::string ToString() const;

    friend bool operator==(const DottedVersion&, const DottedVersion&) = default;
    friend std::strong_ordering operator<=>(const DottedVersion& a, const DottedVersion& b) noexcept {
        return a.parts_ <=> b.parts_;
    }

  private:
    DottedVersion() = default;
    std::array<int, 4> parts_{0, 0, -1, -1};
};

}  // namespace platform
