#pragma once
// An enumeration's names as one table of {name, value} pairs, read both ways: the table a type's
// name function keeps, and the form of foundation::JsonEnumNames tables.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace foundation {

template <class E>
using EnumName = std::pair<std::string_view, E>;

// The name of `value` in `table`, if it has one.
template <class E, std::size_t N>
constexpr std::optional<std::string_view> NameOf(const EnumName<E> (&table)[N], E value) noexcept {
    for (const auto& [name, member] : table)
        if (member == value) return name;
    return std::nullopt;
}

// The value named `name` in `table`, if any.
template <class E, std::size_t N>
constexpr std::optional<E> ValueOf(const EnumName<E> (&table)[N], std::string_view name) noexcept {
    for (const auto& [entry, member] : table)
        if (entry == name) return member;
    return std::nullopt;
}

}  // namespace foundation
