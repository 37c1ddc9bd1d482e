/*
 * Loads a JSON object into a key-to-value table and converts single values to the type a caller
 * wants. The text comes from a replaceable source, and the table stays unset until a load
 * succeeds, which is how the loading step knows whether there is work left. The converters answer
 * nullopt when a value has no sensible form in the wanted type.
 */
#include "foundation/config/configuration.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/diagnostics/debugger.h"
#include "foundation/utility/text.h"
#include "host/core/app.h"
#include "host/core/resources.h"

namespace foundation {
namespace {

// The whole text must be one number after spaces are cut, so "3 px" is refused.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace

Configuration::Configuration() {
    // The resources service is looked up when the source runs, not while this object is built.
    source_ = [] { return host::App::Get().Service<host::Resources>().LoadText(kFileName); };
}

Configuration& Configuration::Instance() {
    return host::App::Get().Service<Configuration>();
}

void Configuration::SetSource(Source source) {
    source_ = std::move(source);
    // Dropping the table makes the next StartAsyncLoad read from the new source.
    values_.reset();
}

void Configuration::LoadOrCreate() {
    const auto text = source_ ? source_() : std::nullopt;
    // Missing text becomes an empty object, so the table counts as loaded and is not fetched again
    // by StartAsyncLoad.
    SetDictionaryFromJson(text ? *text : "{}");
}

void Configuration::SetDictionaryFromJson(std::string_view json) {
    auto parsed = host::json::Parse(json);
    // A JSON null unsets the table, so a later StartAsyncLoad loads again. Text that is broken or
    // not an object is logged below and leaves the previous table in place.
    if (parsed && parsed.value.IsNull()) {
        values_.reset();
        return;
    }
    if (!parsed || !parsed.value.IsObject()) {
        Debugger::Error(fmt::format("{}을 json 역직렬화할 수 없습니다.", json));
        return;
    }
    // The new object replaces the old table as a whole; keys missing from it are gone.
    values_.emplace();
    for (auto& member : parsed.value.Members())
        (*values_)[member.key] = std::move(member.value);
}

std::optional<bool> Configuration::ToBool(const host::json::Value& value) const {
    if (value.IsBool()) return value.AsBool();
    if (value.IsNumber()) return value.AsDouble() != 0;
    // Text counts only as true or false in any case; "1" gives nullopt although the number 1 gives
    // true.
    if (const auto* text = value.GetString()) {
        if (EqualsIgnoringCase(*text, "true")) return true;
        if (EqualsIgnoringCase(*text, "false")) return false;
    }
    return std::nullopt;
}

std::optional<int> Configuration::ToInt(const host::json::Value& value) const {
    std::optional<double> number;
    if (value.IsBool()) return value.AsBool() ? 1 : 0;
    if (value.IsInteger()) {
        const auto integer = value.AsInt();
        // An integer that does not fit int is refused, not cut down.
        return std::in_range<int>(integer) ? std::optional<int>(static_cast<int>(integer)) : std::nullopt;
    }
    if (value.IsDouble()) number = value.AsDouble();
    if (const auto* text = value.GetString()) number = ParseNumber(*text);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    const double rounded = std::nearbyint(*number);  // halves to even
    // Checked after rounding and before the cast, because casting a double outside int's range is
    // undefined. 2.5 becomes 2 and 3.5 becomes 4, while 2147483647.5 rounds up to 2147483648 and
    // is refused.
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<float> Configuration::ToFloat(const host::json::Value& value) const {
    if (value.IsNumber()) return static_cast<float>(value.AsDouble());
    if (value.IsBool()) return value.AsBool() ? 1.0f : 0.0f;
    if (const auto* text = value.GetString()) {
        if (const auto number = ParseNumber(*text)) return static_cast<float>(*number);
    }
    return std::nullopt;
}

// Null, arrays and objects have no text form here and give nullopt.
std::optional<std::string> Configuration::ToText(const host::json::Value& value) const {
    if (const auto* text = value.GetString()) return *text;
    if (value.IsBool()) return value.AsBool() ? "True" : "False";
    if (value.IsNumber()) return host::json::Dump(value);
    return std::nullopt;
}

void Configuration::LogCastFailure(std::string_view type, std::string_view key,
                                   const host::json::Value& value) const {
    Debugger::Info(fmt::format("{}로 캐스팅에 실패했습니다 >> key : {}, value : {}", type, key,
                               host::json::Dump(value)));
}

// Loads within the call, and only if no table is set. The returned start time is meant for
// LogLoadTime, which subtracts it from the same monotonic clock.
double Configuration::StartAsyncLoad() {
    const double started = host::MonotonicSeconds();
    if (!values_) LoadOrCreate();
    return started;
}

void Configuration::LogLoadTime(double started) const {
    Debugger::Verbose(fmt::format("Configuration LoadTime : {}", host::MonotonicSeconds() - started));
}

}  // namespace foundation
