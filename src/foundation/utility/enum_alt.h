#pragma once
// An enumeration that other folders can extend: a class of named integer values. A module declares
// `struct TimerType : EnumAlt<TimerType> { using EnumAlt::EnumAlt; };` and the game adds members
// as constants of a subclass. Identity, order and hash are the value alone; the name is for
// display. The base keeps no list of members: a type that needs a lookup searches its own.

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace foundation {

template <class T>
class EnumAlt {
  public:
    // A value without a member's name: equal to, and sorting and hashing like, the member of the
    // same value, if any, but not of its type.
    static EnumAlt FromValue(std::int32_t value) { return EnumAlt(value, {}); }

    std::int32_t Value() const noexcept { return val_; }
    const std::string& ToString() const noexcept { return name_; }
    explicit operator std::int32_t() const noexcept { return val_; }

    friend bool operator==(const EnumAlt& a, const EnumAlt& b) noexcept { return a.val_ == b.val_; }
    friend bool operator==(const EnumAlt& a, std::int32_t b) noexcept { return a.val_ == b; }
    friend std::strong_ordering operator<=>(const EnumAlt& a, const EnumAlt& b) noexcept {
        return a.val_ <=> b.val_;
    }
    friend std::strong_ordering operator<=>(const EnumAlt& a, std::int32_t b) noexcept {
        return a.val_ <=> b;
    }

  protected:
    EnumAlt(std::int32_t val, std::string name) : val_(val), name_(std::move(name)) {}

  private:
    std::int32_t val_;
    std::string name_;
};

template <class E>
concept EnumAltType = requires(const E& e) {
    { e.Value() } -> std::same_as<std::int32_t>;
    { e.ToString() } -> std::convertible_to<std::string_view>;
};

// Hashes by value, for members used as keys.
struct EnumAltHash {
    template <EnumAltType E>
    std::size_t operator()(const E& e) const noexcept {
        return std::hash<std::int32_t>()(e.Value());
    }
};

}  // namespace foundation
