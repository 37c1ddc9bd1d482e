/*
 * Gathers an event's values through Add and SetValues, rewrites the record in place in
 * CheckAndConvert, and lets Build, which is const, hand out a copy in which the positional values
 * have become named entries. CheckAndConvert belongs before Build, because Build copies the
 * entries without normalising them. Both dictionary types are vectors searched from the front by
 * Find, so insertion order survives and unique keys depend on the checks made when adding. The URL
 * helpers parse a query into a StringDict, merge into it and write it back; they and the text
 * helpers keep no state.
 */
#include "platform/analytics/event_parameters.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "foundation/diagnostics/debugger.h"
#include "host/core/json.h"
#include "host/core/text_format.h"
#include "platform/analytics/analytics.h"

namespace platform::analytics {

using foundation::Debugger;

namespace {

// ASCII ranges spelled out, so the answer does not depend on the locale and a byte of a multi-byte
// UTF-8 character is illegal.
bool IsLegal(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

host::json::Value ToJsonValue(const ParamValue& value) {
    return std::visit(
        [](const auto& v) -> host::json::Value {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<V, float>) {
                // Widened to double explicitly; the value is the float's exact one, so 0.1f shows
                // up as about 0.100000001 rather than 0.1.
                return host::json::Value(static_cast<double>(v));
            } else {
                return host::json::Value(v);
            }
        },
        value);
}

std::string ToText(const ParamValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                // Needs its own branch ahead of the general one: the text is capitalised, unlike
                // the JSON form that ToJsonValue gives.
                return v ? "True" : "False";
            } else {
                return host::FormatArg(v).Format("");
            }
        },
        value);
}

// The pointer refers into the vector, so it is good only until the dictionary is next changed.
// Null means the key is absent; a key present with a missing value still gives a non-null pointer.
const ParamValue* Find(const ParamDict& dict, std::string_view key) {
    for (const auto& [k, v] : dict)
        if (k == key) return &v;
    return nullptr;
}

const std::string* Find(const StringDict& dict, std::string_view key) {
    for (const auto& [k, v] : dict)
        if (k == key) return &v;
    return nullptr;
}

void Set(StringDict& dict, std::string key, std::string value) {
    for (auto& [k, v] : dict) {
        if (k == key) {
            // Overwriting in place keeps the entry's position, which AddDict2Uri relies on to
            // leave the query's order alone.
            v = std::move(value);
            return;
        }
    }
    dict.emplace_back(std::move(key), std::move(value));
}

// ---- EventParameters

EventParameters EventParameters::CreateDictFromValues(const std::vector<ParamValue>& values) {
    EventParameters parameters;
    // Names count from 1, so values {"a", "b"} become v1 = "a" and v2 = "b". The names cannot
    // repeat, hence no Find before appending.
    for (std::size_t i = 0; i < values.size(); ++i)
        parameters.data_.dict.emplace_back(fmt::format("v{}", i + 1), ToText(values[i]));
    return parameters;
}

// Copies the entries in order without looking for repeats; the given dictionary is expected to
// hold each key once.
EventParameters EventParameters::CreateFromStringDict(const StringDict& paramDict) {
    EventParameters parameters;
    for (const auto& [key, value] : paramDict)
        parameters.data_.dict.emplace_back(key, value);
    return parameters;
}

EventParameters& EventParameters::SetValues(std::vector<ParamValue> values) {
    // Replaces any positional values set earlier instead of appending to them.
    data_.array = std::move(values);
    return *this;
}

EventParameters& EventParameters::Add(std::string key, std::string value) {
    if (Find(data_.dict, key))
        throw std::invalid_argument("An item with the same key has already been added: " + key);
    data_.dict.emplace_back(std::move(key), std::move(value));
    return *this;
}

// Integer arguments land here too, by conversion, and are stored as double.
EventParameters& EventParameters::Add(std::string key, double value) {
    if (Find(data_.dict, key))
        throw std::invalid_argument("An item with the same key has already been added: " + key);
    data_.dict.emplace_back(std::move(key), value);
    return *this;
}

void EventParameters::CheckAndConvert() {
    // The loop runs over a copy because it erases from and appends to the live dictionary, which
    // would invalidate iterators and references into it.
    const ParamDict snapshot = data_.dict;
    for (const auto& [key, value] : snapshot) {
        std::string current = key;
        if (!AnalyticsUtils::IsAlphanumericOrUnderscore(key)) {
            const std::string converted = AnalyticsUtils::Convert2AlphanumericOrUnderscore(key);
            auto it = std::find_if(data_.dict.begin(), data_.dict.end(),
                                   [&](const auto& e) { return e.first == key; });
            // Copied out before the erase, which destroys the entry. The renamed entry is
            // appended, so it moves to the end: keys "a-b", "c" come out as "c", "a_b".
            ParamValue moved = it->second;
            data_.dict.erase(it);
            // Checked after the old entry is gone, so only another entry can clash. Keys "a-b" and
            // "a_b" in one record throw here, as do "a-b" and "a b" once the first has been
            // renamed.
            if (Find(data_.dict, converted))
                throw std::invalid_argument("An item with the same key has already been added: " + converted);
            data_.dict.emplace_back(converted, std::move(moved));
            current = converted;
        }
        if (std::holds_alternative<std::monostate>(value)) {
            // Looks the entry up by its current name, since a rename above has already replaced
            // the original key.
            for (auto& [k, v] : data_.dict)
                if (k == current) v = std::string();
        }
    }
}

EventParameters EventParameters::Build(const IAnalyticsSender& sender) const {
    // With no array at all there is nothing to name, and the copy returned equals this record. An
    // empty array takes the longer path below.
    if (!data_.array) {
        Debugger::Verbose(fmt::format("EventParameters Build. sender: {}, value:{}",
                                      MaskName(sender.AnalyticsType()), ToJson()));
        return *this;
    }
    EventParameters copy = Clone();
    const EventParameters named = sender.MakeParamsFromValues(*copy.data_.array);
    for (const auto& [key, value] : named.data_.dict) {
        // A record that already has its own "v1" therefore cannot be built for a sender that names
        // its first value "v1".
        if (Find(copy.data_.dict, key))
            throw std::invalid_argument("An item with the same key has already been added: " + key);
        copy.data_.dict.emplace_back(key, value);
    }
    // The values now live in the dictionary; emptying the array keeps a second Build on the copy
    // from naming them again.
    copy.data_.array = std::vector<ParamValue>{};
    Debugger::Verbose(fmt::format("EventParameters Build. sender: {}, value:{}",
                                  MaskName(sender.AnalyticsType()), copy.ToJson()));
    return copy;
}

// The event's own entry wins over a user property of the same key. Properties are appended in key
// order, as the map iterates.
void EventParameters::AddUserProperties(const std::map<std::string, std::string>& userPropertyDict) {
    for (const auto& [key, value] : userPropertyDict) {
        if (Find(data_.dict, key)) {
            Debugger::Assert(false, "UserProperty Key " + key + "가 이미 존재합니다.");
            continue;
        }
        data_.dict.emplace_back(key, value);
    }
}

std::string EventParameters::ToJson() const {
    try {
        auto object = host::json::Value::MakeObject();
        for (const auto& [key, value] : data_.dict)
            object.Insert(key, ToJsonValue(value));
        return host::json::Dump(object);
    } catch (const std::exception& error) {
        Debugger::Verbose(fmt::format("EventParameters ToJson Failed {}", error.what()));
        return {};
    }
}

// Meant for a record that has been through CheckAndConvert; a missing value is asserted on and
// written as the empty text.
StringDict EventParameters::ToStringDictionary() const {
    StringDict result;
    for (const auto& [key, value] : data_.dict) {
        if (std::holds_alternative<std::monostate>(value))
            Debugger::Assert(false, "EventParameters.ToStringDictionary param.Value is null");
        result.emplace_back(key, ToText(value));
    }
    return result;
}

// ---- AnalyticsUtils

bool AnalyticsUtils::IsAlphanumericOrUnderscore(std::string_view text) {
    // An empty text counts as legal, because all_of is true over no characters.
    return std::all_of(text.begin(), text.end(), IsLegal);
}

std::string AnalyticsUtils::Convert2AlphanumericOrUnderscore(std::string_view text) {
    std::string result(text);
    // Works byte by byte, so the length in bytes stays the same: "a-b" gives "a_b", and a
    // three-byte character gives "___". Different keys can thus end up equal, which
    // CheckAndConvert checks for.
    for (auto& c : result)
        if (!IsLegal(c)) c = '_';
    return result;
}

StringDict AnalyticsUtils::ConvertUriQuery2Dict(std::string_view queryStr) {
    StringDict dict;
    // Must come first: substr(1) throws on an empty view. The character dropped there is the
    // leading "?" that SplitQuery leaves on.
    if (queryStr.empty()) return dict;
    std::string_view rest = queryStr.substr(1);
    while (true) {
        const auto amp = rest.find('&');
        const std::string_view piece = rest.substr(0, amp);
        const auto eq = piece.find('=');
        // Pairs already read are discarded as well: "?a=1&b" gives an empty map, and so does a
        // trailing "&", which leaves an empty last piece.
        if (eq == std::string_view::npos) return {};
        std::string key(piece.substr(0, eq));
        std::string_view value = piece.substr(eq + 1);
        value = value.substr(0, value.find('='));
        if (Find(dict, key)) return {};
        dict.emplace_back(std::move(key), std::string(value));
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return dict;
}

std::string AnalyticsUtils::ConvertDict2UriQuery(const StringDict& dict) {
    if (dict.empty()) return {};
    std::string query = "?";
    for (std::size_t i = 0; i < dict.size(); ++i) {
        if (i) query += '&';
        query += dict[i].first;
        query += '=';
        query += dict[i].second;
    }
    return query;
}

namespace {

std::pair<std::string, std::string> SplitQuery(const std::string& uri) {
    // The fragment is not part of the query.
    const auto hash = uri.find('#');
    // The fragment is cut before the search for "?", so a question mark inside it does not start a
    // query. "u?a=1#x" splits into "u" and "?a=1".
    const std::string base = uri.substr(0, hash);
    const auto question = base.find('?');
    if (question == std::string::npos) return {base, {}};
    return {base.substr(0, question), base.substr(question)};
}

std::string Join(const std::string& base, const StringDict& dict) {
    return base + AnalyticsUtils::ConvertDict2UriQuery(dict);
}

}  // namespace

// Given values replace those in the query, and new keys follow: "u?a=1&b=2" with a = 9 and c = 3
// gives "u?a=9&b=2&c=3".
std::string AnalyticsUtils::AddDict2Uri(const std::string& uri, const StringDict& dict) {
    auto [base, query] = SplitQuery(uri);
    StringDict merged = ConvertUriQuery2Dict(query);
    for (const auto& [key, value] : dict)
        Set(merged, key, value);
    return Join(base, merged);
}

std::string AnalyticsUtils::AddEventQueries2Uri(const std::string& uri, const std::string& eventName,
                                                const std::vector<ParamValue>& values) {
    auto [base, query] = SplitQuery(uri);
    StringDict merged = ConvertUriQuery2Dict(query);
    if (Find(merged, "e")) throw std::invalid_argument("An item with the same key has already been added: e");
    merged.emplace_back("e", eventName);
    // Unlike "e", a "v1" already in the query is overwritten where it stands: "u?v1=x" with event
    // "open" and value "y" gives "u?v1=y&e=open".
    for (std::size_t i = 0; i < values.size(); ++i)
        Set(merged, fmt::format("v{}", i + 1), ToText(values[i]));
    return Join(base, merged);
}

namespace {

// The byte after the first `count` characters of `text` from `from`.
std::size_t CharacterEnd(std::string_view text, std::size_t from, std::size_t count) {
    std::size_t at = from;
    for (std::size_t n = 0; at < text.size() && n < count; ++n) {
        ++at;
        // UTF-8 continuation bytes have the form 10xxxxxx; skipping them after the lead byte keeps
        // a cut from landing inside a character. A text shorter than the count ends at its size.
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

}  // namespace

std::size_t AnalyticsUtils::CharacterCount(std::string_view text) {
    // Counts the bytes that start a character, so a three-byte character followed by "a" counts 2.
    // These are code points: a letter and a combining mark count separately.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string AnalyticsUtils::CutCharacters(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, CharacterEnd(text, 0, count)));
}

std::vector<std::string> AnalyticsUtils::SplitCharacters(std::string_view text, std::size_t count) {
    std::vector<std::string> pieces;
    // A count of 0 would make CharacterEnd return its starting point and the loop below would not
    // advance. With 2, "abcde" gives "ab", "cd", "e".
    if (count == 0) return pieces;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = CharacterEnd(text, at, count);
        pieces.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

std::string AnalyticsUtils::TruncateText(const std::optional<std::string>& text, std::size_t maxLen,
                                         std::string_view suffix) {
    if (!text) return {};
    if (CharacterCount(*text) <= maxLen) return *text;
    // The subtraction is unsigned and would wrap for a suffix longer than maxLen, hence the
    // comparison first. With maxLen 10 and "...", 7 characters of the text are kept.
    const std::size_t keep = maxLen > suffix.size() ? maxLen - suffix.size() : 0;
    return CutCharacters(*text, keep) + std::string(suffix);
}

std::string AnalyticsUtils::EscapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    // Read as unsigned so that bytes from 0x80 up shift to an index of 8 to 15 in kHex instead of
    // a negative one. A space, 0x20, becomes "%20".
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += kHex[c >> 4];
            result += kHex[c & 15];
        }
    }
    return result;
}

}  // namespace platform::analytics
