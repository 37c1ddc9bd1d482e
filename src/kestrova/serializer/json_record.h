#pragma once
// The same records as JSON objects: one key per member, named and ordered as in the record's
// Fields. Writing gives every member, absent ones as null. Reading matches a key by name, or
// failing that by name in any letter case; keys without a member are ignored and members without
// a key keep their value. A value of the wrong JSON kind fails the read with JsonFormatError.

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/core/json.h"
#include "kestrova/serializer/binary_record.h"

namespace kestrova {

class JsonFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Level texts nest only a few levels deep; parameters nest further as texts inside strings, each
// parsed on its own.
inline constexpr int kMaxJsonDepth = 32;

host::json::Value ParseJsonText(std::string_view text);

namespace detail {

[[noreturn]] void ThrowJsonKind(std::string_view name, const char* expected, const host::json::Value& value);

template <class T>
concept JsonRecord = BinaryRecord<T>;

template <JsonRecord R>
host::json::Value RecordToJson(const R& record);
template <JsonRecord R>
void RecordFromJson(const host::json::Value& object, R& record);

template <class T>
host::json::Value ItemToJson(const T& value) {
    using host::json::Value;
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, bool>) {
        return Value(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return Value(value);
    } else if constexpr (std::is_enum_v<T>) {
        return Value(static_cast<std::int32_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Value(value);
    } else if constexpr (JsonRecord<T>) {
        return RecordToJson(value);
    } else if constexpr (IsOptional<T>::value) {
        return value ? ItemToJson(*value) : Value();
    } else if constexpr (IsVector<T>::value) {
        auto array = Value::MakeArray();
        for (const auto& element : value)
            array.PushBack(ItemToJson(static_cast<const typename IsVector<T>::Element&>(element)));
        return array;
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this member type");
    }
}

template <class T>
void ItemFromJson(std::string_view name, const host::json::Value& json, T& value) {
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_enum_v<T>) {
        const bool integral = json.IsInteger() || (json.IsDouble() && json.AsInt(1) == json.AsInt(0));
        if (!integral) ThrowJsonKind(name, "an integer", json);
        const auto number = json.AsInt();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            ThrowJsonKind(name, "a 32-bit integer", json);
        value = static_cast<T>(static_cast<std::int32_t>(number));
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.IsBool()) ThrowJsonKind(name, "true or false", json);
        value = json.AsBool();
    } else if constexpr (std::is_same_v<T, float>) {
        if (!json.IsNumber()) ThrowJsonKind(name, "a number", json);
        value = static_cast<float>(json.AsDouble());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.IsString()) ThrowJsonKind(name, "a string", json);
        value = *json.GetString();
    } else if constexpr (JsonRecord<T>) {
        if (!json.IsObject()) ThrowJsonKind(name, "an object", json);
        RecordFromJson(json, value);
    } else if constexpr (IsOptional<T>::value) {
        if (json.IsNull()) {
            value.reset();
        } else {
            ItemFromJson(name, json, value.emplace());
        }
    } else if constexpr (IsVector<T>::value) {
        if (!json.IsArray()) ThrowJsonKind(name, "an array", json);
        value.clear();
        value.reserve(json.Size());
        for (const auto& element : json.Items()) {
            typename IsVector<T>::Element item{};
            if constexpr (std::is_same_v<typename IsVector<T>::Element, bool>) {
                if (!element.IsBool()) ThrowJsonKind(name, "true or false", element);
                item = element.AsBool();
            } else {
                using Element = typename IsVector<T>::Element;
                if constexpr (JsonRecord<Element>) {
                    // A null element is an absent record where the record can say so (a tile
                    // left as the board made it); other record lists have no record to read into.
                    if (element.IsNull()) {
                        if constexpr (requires { item.absent = true; }) {
                            item.absent = true;
                            value.push_back(std::move(item));
                            continue;
                        } else {
                            ThrowJsonKind(name, "an object", element);
                        }
                    }
                }
                ItemFromJson(name, element, item);
            }
            value.push_back(std::move(item));
        }
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this member type");
    }
}

struct JsonWriteFields {
    static constexpr RecordForm kForm = RecordForm::Json;
    host::json::Value& object;
    template <class T>
    void operator()(const char* name, T& value) {
        object.Insert(name, ItemToJson(static_cast<const T&>(value)));
    }
};

struct JsonReadFields {
    static constexpr RecordForm kForm = RecordForm::Json;
    const host::json::Value& object;
    template <class T>
    void operator()(const char* name, T& value) {
        if (const auto* json = object.FindAnyCase(name)) ItemFromJson(name, *json, value);
    }
};

template <JsonRecord R>
host::json::Value RecordToJson(const R& record) {
    auto object = host::json::Value::MakeObject();
    JsonWriteFields fields{object};
    Fields(fields, const_cast<R&>(record));
    return object;
}

template <JsonRecord R>
void RecordFromJson(const host::json::Value& object, R& record) {
    JsonReadFields fields{object};
    Fields(fields, record);
}

}  // namespace detail

template <class R>
std::string RecordToJsonText(const R& record) {
    return host::json::Dump(detail::RecordToJson(record));
}

// A text that is not one JSON object fails; so does the JSON literal null (no record to read).
template <class R>
R RecordFromJsonText(std::string_view text) {
    const auto json = ParseJsonText(text);
    if (!json.IsObject()) detail::ThrowJsonKind("the text", "an object", json);
    R record{};
    detail::RecordFromJson(json, record);
    return record;
}

}  // namespace kestrova
