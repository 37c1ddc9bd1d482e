#pragma once
// The event module's JSON form, for the ranking server's messages and for the stored event data.
// Records list their members once in `Fields`, as everywhere; on top of the common form this
// converter writes and reads:
// - dates as ISO 8601 text to the whole second, "Z" after a UTC (or local, converted) value and
//   nothing after one of unspecified kind; read back with their zone ("...Z" gives UTC), fractions
//   and surrounding blanks allowed;
// - an `OrderedObject` as an object whose members keep the order they came in;
// - `host::Ref<Record>` as the record, or null for an empty link;
// - members matched by exact name; members without a field are skipped, null empties a field.
// A text that is no JSON or does not fit the record throws foundation::JsonError.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/data/json_record.h"
#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/json.h"

namespace platform::varda {

// A JSON object whose members' order carries meaning.
template <class V>
struct OrderedObject {
    std::vector<std::pair<std::string, V>> members;
};

namespace json_detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<host::Ref<T>> : std::true_type {};
template <class T>
struct IsOrdered : std::false_type {};
template <class V>
struct IsOrdered<OrderedObject<V>> : std::true_type {};

host::json::Value WriteDate(const host::DateTime& value);
host::DateTime ReadDate(const host::json::Value& json);

}  // namespace json_detail

struct JsonConverter {
    template <class T>
    static std::string Serialize(const T& value) {
        return host::json::Dump(ToValue(value));
    }
    template <class T>
    static T Deserialize(std::string_view text) {
        T value{};
        FromValue(foundation::ParseJson(text), value);
        return value;
    }

    template <class T>
    static host::json::Value ToValue(const T& value) {
        using namespace foundation::json_detail;
        using platform::varda::json_detail::IsOrdered;
        using platform::varda::json_detail::IsRef;
        if constexpr (std::is_same_v<T, host::DateTime>) {
            return platform::varda::json_detail::WriteDate(value);
        } else if constexpr (IsOptional<T>::value) {
            return value ? ToValue(*value) : host::json::Value();
        } else if constexpr (IsRef<T>::value) {
            return value ? ToValue(*value) : host::json::Value();
        } else if constexpr (IsVector<T>::value) {
            auto array = host::json::Value::MakeArray();
            for (const auto& item : value)
                array.PushBack(ToValue(item));
            return array;
        } else if constexpr (IsStringMap<T>::value) {
            auto object = host::json::Value::MakeObject();
            for (const auto& [key, item] : value)
                object.Insert(key, ToValue(item));
            return object;
        } else if constexpr (IsOrdered<T>::value) {
            auto object = host::json::Value::MakeObject();
            for (const auto& [key, item] : value.members)
                object.Insert(key, ToValue(item));
            return object;
        } else if constexpr (Record<T>) {
            Writer writer;
            const_cast<T&>(value).Fields(writer);  // Fields only reads when it is given a writer
            return std::move(writer.object);
        } else {
            return foundation::ToJsonValue(value);
        }
    }

    template <class T>
    static void FromValue(const host::json::Value& json, T& value) {
        using namespace foundation::json_detail;
        using platform::varda::json_detail::IsOrdered;
        using platform::varda::json_detail::IsRef;
        if constexpr (IsOptional<T>::value) {
            if (json.IsNull())
                value.reset();
            else
                FromValue(json, value.emplace());
        } else if constexpr (IsRef<T>::value) {
            if (json.IsNull()) {
                value = T{};
            } else {
                auto made = host::MakeRef<typename std::remove_reference_t<decltype(*value)>>();
                FromValue(json, *made);
                value = std::move(made);
            }
        } else if (json.IsNull()) {
            value = T{};
        } else if constexpr (std::is_same_v<T, host::DateTime>) {
            value = platform::varda::json_detail::ReadDate(json);
        } else if constexpr (IsVector<T>::value) {
            if (!json.IsArray()) Mismatch(json, "array");
            T items;
            items.reserve(json.Size());
            for (const auto& item : json.Items())
                FromValue(item, items.emplace_back());
            value = std::move(items);
        } else if constexpr (IsStringMap<T>::value) {
            if (!json.IsObject()) Mismatch(json, "object");
            T items;
            for (const auto& member : json.Members())
                FromValue(member.value, items[member.key]);
            value = std::move(items);
        } else if constexpr (IsOrdered<T>::value) {
            if (!json.IsObject()) Mismatch(json, "object");
            T items;
            items.members.reserve(json.Size());
            for (const auto& member : json.Members()) {
                auto& [key, item] = items.members.emplace_back();
                key = member.key;
                FromValue(member.value, item);
            }
            value = std::move(items);
        } else if constexpr (Record<T>) {
            if (!json.IsObject()) Mismatch(json, "object");
            Reader reader{json};
            value.Fields(reader);
        } else {
            foundation::FromJsonValue(json, value);
        }
    }

  private:
    struct Writer {
        host::json::Value object = host::json::Value::MakeObject();
        template <class M>
        void operator()(std::string_view name, M& member) {
            object.Insert(std::string(name), ToValue(member));
        }
    };
    struct Reader {
        const host::json::Value& object;
        template <class M>
        void operator()(std::string_view name, M& member) {
            if (const auto* found = object.Find(name)) FromValue(*found, member);
        }
    };
};

}  // namespace platform::varda
