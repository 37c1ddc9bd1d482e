#pragma once
// Composite text formats: "{0}", "{1:D2}", "{0:N0}", "{0,-8}", "{0:yyyy-MM-dd}" with "{{" and "}}"
// for braces, and the number formats they use: D (zero-padded integer), N (grouped thousands), F
// (fixed), E, G, P, X, R, and patterns of 0 # . , % such as "0.00" or "#,##0". Text is that of the
// invariant culture. Rounding is half away from zero on the exact value (0.125 with F2 is 0.13).

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "host/core/date_time.h"

namespace host {

// A bad composite pattern, a missing argument, or a format that does not apply to the value.
class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One argument of a composite format.
class FormatArg {
  public:
    FormatArg(bool value) : value_(value) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T value) {
        if constexpr (std::is_signed_v<T>) {
            value_ = static_cast<std::int64_t>(value);
        } else {
            value_ = static_cast<std::uint64_t>(value);
        }
    }
    template <class T>
        requires std::is_enum_v<T>
    FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}
    FormatArg(char value) : value_(std::string(1, value)) {}
    FormatArg(float value) : value_(static_cast<double>(value)), single_(true) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(std::string_view value) : value_(std::string(value)) {}
    FormatArg(const char* value) : value_(std::string(value ? value : "")) {}
    FormatArg(const std::string& value) : value_(value) {}
    FormatArg(DateTime value) : value_(value) {}
    FormatArg(TimeSpan value) : value_(value) {}

    // The value's text by `format` (empty: its general form).
    std::string Format(std::string_view format) const;

  private:
    std::variant<bool, std::int64_t, std::uint64_t, double, std::string, DateTime, TimeSpan> value_;
    bool single_ = false;  // a float: its shortest form is that of a float
};

std::string FormatCompositeArgs(std::string_view pattern, std::span<const FormatArg> args);

// Fills `pattern` from `args`; throws FormatError as described above.
template <class... Args>
std::string FormatComposite(std::string_view pattern, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatCompositeArgs(pattern, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatCompositeArgs(pattern, list);
    }
}

// A number's text by a number format ("D2", "N0", "0.00", ...); empty for the general form.
std::string FormatNumber(std::int64_t value, std::string_view format);
std::string FormatNumber(double value, std::string_view format);

}  // namespace host
