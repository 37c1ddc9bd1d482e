/*
 * Turns parsed JSON values into the plain C++ values that the FromJsonValue template asks for, and
 * parser failures into JsonError. IntegerOf, NumberOf and BoolOf report a poor fit as an empty
 * optional, and the template then calls Mismatch, which throws. Text is accepted where a number or
 * bool is wanted, provided the whole of it parses once spaces and tabs around it are trimmed.
 */
#include "foundation/data/json_record.h"

#include <fmt/format.h>

namespace foundation {
namespace json_detail {

namespace {

std::string_view TypeName(const host::json::Value& value) {
    switch (value.GetType()) {
        case host::json::Type::Null:
            return "null";
        case host::json::Type::Bool:
            return "bool";
        case host::json::Type::Integer:
            return "integer";
        case host::json::Type::Double:
            return "number";
        case host::json::Type::String:
            return "string";
        case host::json::Type::Array:
            return "array";
        case host::json::Type::Object:
            return "object";
    }
    return "?";
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

void Mismatch(const host::json::Value& value, std::string_view wanted) {
    // A string is shown by its content and anything else by its type: the text "abc" gives "cannot
    // read abc as integer", an array "cannot read array as integer".
    std::string shown = value.IsString() ? *value.GetString() : std::string(TypeName(value));
    throw JsonError(fmt::format("cannot read {} as {}", shown, wanted));
}

std::optional<std::int64_t> IntegerOf(const host::json::Value& value) {
    if (value.IsInteger()) return value.AsInt();
    if (value.IsDouble()) {
        const double number = value.AsDouble();
        // The bounds lie just inside the 64-bit range (about 9.223e18), so the cast cannot
        // overflow. They also keep out infinity, while NaN fails the equality. 3.0 gives 3, 3.5
        // gives nothing.
        if (std::trunc(number) == number && number >= -9.2e18 && number <= 9.2e18)
            return static_cast<std::int64_t>(number);
        return std::nullopt;
    }
    if (const auto* text = value.GetString()) {
        const auto trimmed = Trimmed(*text);
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
        // Comparing end rejects trailing characters: "12" passes, "12abc" and "3.0" do not. A
        // number too large for 64 bits sets error.
        if (error == std::errc() && end == trimmed.data() + trimmed.size() && !trimmed.empty()) return number;
    }
    return std::nullopt;
}

std::optional<double> NumberOf(const host::json::Value& value) {
    if (value.IsNumber()) return value.AsDouble();
    if (const auto* text = value.GetString()) {
        const auto trimmed = Trimmed(*text);
        double number = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
        if (error == std::errc() && end == trimmed.data() + trimmed.size() && !trimmed.empty()) return number;
    }
    return std::nullopt;
}

std::optional<bool> BoolOf(const host::json::Value& value) {
    if (value.IsBool()) return value.AsBool();
    // Any non-zero integer counts as true, but the text "1" gives nothing.
    if (value.IsInteger()) return value.AsInt() != 0;
    if (const auto* text = value.GetString()) {
        const auto trimmed = Trimmed(*text);
        if (EqualsIgnoringCase(trimmed, "true")) return true;
        if (EqualsIgnoringCase(trimmed, "false")) return false;
    }
    return std::nullopt;
}

std::string TextOf(const host::json::Value& value) {
    if (const auto* text = value.GetString()) return *text;
    // Other values become their JSON text, so the number 5 read into a string member gives "5".
    return host::json::Dump(value);
}

}  // namespace json_detail

host::json::Value ParseJson(std::string_view text) {
    auto result = host::json::Parse(text);
    if (!result) throw JsonError(result.error->ToString());
    return std::move(result.value);
}

}  // namespace foundation
