#pragma once
// Records to JSON text and back. A record lists its members once, in a Fields function that
// reading and writing share:
//
//   struct DataSet {
//       std::string postfix;
//       int portion = 0;
//       template <class V> void Fields(V& v) { v("postfix", postfix); v("portion", portion); }
//   };
//   std::string text = foundation::ToJson(set);
//   auto back = foundation::FromJson<DataSet>(text);
//
// The text form: compact (or indented by two), members under their names, null for an empty
// optional, enumerations as numbers, lists as arrays, string-keyed maps as objects. Reading matches
// a member by exact name, then ignoring case; members the text lacks keep their default, members
// the record lacks are ignored, null resets a member. A value that does not fit its member throws
// JsonError, as does text that is not JSON.

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/utility/text.h"
#include "host/core/json.h"

namespace foundation {

class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Enumerations read from their value names too when this is specialised with a table:
//   template <> struct JsonEnumNames<Layer> { static constexpr std::pair<std::string_view, Layer> table[] =
//   {...}; };
template <class E>
struct JsonEnumNames {};

namespace json_detail {

struct FieldProbe {
    template <class M>
    void operator()(std::string_view, M&) {}
};

template <class T>
concept Record = requires(T& record, FieldProbe& probe) { record.Fields(probe); };
template <class T>
concept HasEnumNames = requires { JsonEnumNames<T>::table; };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

[[noreturn]] void Mismatch(const host::json::Value& value, std::string_view wanted);
std::optional<std::int64_t> IntegerOf(const host::json::Value& value);
std::optional<double> NumberOf(const host::json::Value& value);
std::optional<bool> BoolOf(const host::json::Value& value);
std::string TextOf(const host::json::Value& value);
using foundation::EqualsIgnoringCase;

}  // namespace json_detail

template <class T>
host::json::Value ToJsonValue(const T& value);
template <class T>
void FromJsonValue(const host::json::Value& json, T& value);

namespace json_detail {

struct Writer {
    host::json::Value object = host::json::Value::MakeObject();
    template <class M>
    void operator()(std::string_view name, M& member) {
        object.Insert(std::string(name), ToJsonValue(member));
    }
};

struct Reader {
    const host::json::Value& object;
    template <class M>
    void operator()(std::string_view name, M& member) {
        if (const auto* found = object.FindAnyCase(name)) FromJsonValue(*found, member);
    }
};

}  // namespace json_detail

template <class T>
host::json::Value ToJsonValue(const T& value) {
    using namespace json_detail;
    if constexpr (std::is_same_v<T, host::json::Value>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return host::json::Value(value);
    } else if constexpr (std::is_enum_v<T>) {
        return host::json::Value(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8)
            return host::json::Value(static_cast<unsigned long long>(value));
        else
            return host::json::Value(static_cast<long long>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return host::json::Value(value);
    } else if constexpr (IsOptional<T>::value) {
        return value ? ToJsonValue(*value) : host::json::Value();
    } else if constexpr (IsVector<T>::value) {
        auto array = host::json::Value::MakeArray();
        for (const auto& item : value)
            array.PushBack(ToJsonValue(item));
        return array;
    } else if constexpr (IsStringMap<T>::value) {
        auto object = host::json::Value::MakeObject();
        for (const auto& [key, item] : value)
            object.Insert(key, ToJsonValue(item));
        return object;
    } else if constexpr (Record<T>) {
        Writer writer;
        const_cast<T&>(value).Fields(writer);  // Fields only reads when it is given a writer
        return std::move(writer.object);
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type: give it a Fields function");
    }
}

template <class T>
void FromJsonValue(const host::json::Value& json, T& value) {
    using namespace json_detail;
    if constexpr (std::is_same_v<T, host::json::Value>) {
        value = json;
    } else if constexpr (IsOptional<T>::value) {
        if (json.IsNull()) {
            value.reset();
        } else {
            FromJsonValue(json, value.emplace());
        }
    } else if (json.IsNull()) {
        value = T{};
    } else if constexpr (std::is_same_v<T, bool>) {
        const auto read = BoolOf(json);
        if (!read) Mismatch(json, "bool");
        value = *read;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (json.IsArray() || json.IsObject()) Mismatch(json, "string");
        value = TextOf(json);
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (HasEnumNames<T>) {
            if (const auto* name = json.GetString()) {
                for (const auto& [entry, member] : JsonEnumNames<T>::table) {
                    if (EqualsIgnoringCase(entry, *name)) {
                        value = member;
                        return;
                    }
                }
            }
        }
        const auto read = IntegerOf(json);
        if (!read) Mismatch(json, "enumeration");
        value = static_cast<T>(*read);
    } else if constexpr (std::is_integral_v<T>) {
        const auto read = IntegerOf(json);
        if (!read || !std::in_range<T>(*read)) Mismatch(json, "integer");
        value = static_cast<T>(*read);
    } else if constexpr (std::is_floating_point_v<T>) {
        const auto read = NumberOf(json);
        if (!read) Mismatch(json, "number");
        value = static_cast<T>(*read);
    } else if constexpr (IsVector<T>::value) {
        if (!json.IsArray()) Mismatch(json, "array");
        T items;
        items.reserve(json.Size());
        for (const auto& item : json.Items())
            FromJsonValue(item, items.emplace_back());
        value = std::move(items);
    } else if constexpr (IsStringMap<T>::value) {
        if (!json.IsObject()) Mismatch(json, "object");
        T items;
        for (const auto& member : json.Members())
            FromJsonValue(member.value, items[member.key]);
        value = std::move(items);
    } else if constexpr (Record<T>) {
        if (!json.IsObject()) Mismatch(json, "object");
        Reader reader{json};
        value.Fields(reader);
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type: give it a Fields function");
    }
}

// Parses JSON text; throws JsonError with the reader's message.
host::json::Value ParseJson(std::string_view text);

template <class T>
std::string ToJson(const T& value) {
    return host::json::Dump(ToJsonValue(value));
}
template <class T>
std::string ToJsonPretty(const T& value) {
    return host::json::Dump(ToJsonValue(value), 2);
}
// The text "null" gives a default T.
template <class T>
T FromJson(std::string_view text) {
    T value{};
    FromJsonValue(ParseJson(text), value);
    return value;
}

}  // namespace foundation
