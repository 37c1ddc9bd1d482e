/*
 * Parses JSON texts under a fixed nesting limit and reports syntax errors and values of the wrong
 * kind as JsonFormatError, naming what was expected.
 */
#include "kestrova/serializer/json_record.h"

#include <fmt/format.h>

namespace kestrova {

host::json::Value ParseJsonText(std::string_view text) {
    host::json::ParseOptions options;
    options.maxDepth = kMaxJsonDepth;
    auto result = host::json::Parse(text, options);
    if (!result) throw JsonFormatError(fmt::format("not a JSON text: {}", result.error->ToString()));
    return std::move(result.value);
}

namespace detail {

void ThrowJsonKind(std::string_view name, const char* expected, const host::json::Value& value) {
    // Indexed by the numeric value of GetType(), so the names must stay in the order of that enum.
    static constexpr const char* kKinds[] = {"null",     "a boolean", "an integer", "a number",
                                             "a string", "an array",  "an object"};
    throw JsonFormatError(
        fmt::format("'{}' must be {}, not {}", name, expected, kKinds[static_cast<int>(value.GetType())]));
}

}  // namespace detail

}  // namespace kestrova
