#pragma once
// The parameters of one analytics event: named values side by side with positional ones, whose
// names each sender gives when it builds its own copy (Build). The pipeline normalises a record
// once (CheckAndConvert: legal keys, no missing value) and then builds one copy per sender, so no
// sender sees what another added. Also the text helpers the senders share: legal names, URL
// queries and cut texts.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace host::json {
class Value;
}

namespace platform::analytics {

class IAnalyticsSender;

// One value of an event. Missing (monostate) only until CheckAndConvert.
using ParamValue = std::variant<std::monostate, bool, std::int64_t, float, double, std::string>;

// The value's default text form, invariant culture (a quarter is "0.25"); missing is empty.
std::string ToText(const ParamValue& value);
// The value as JSON: missing is null, a float a number.
host::json::Value ToJsonValue(const ParamValue& value);

// Named entries in the order they were added.
using ParamDict = std::vector<std::pair<std::string, ParamValue>>;
// Texts by key, in the order they were added.
using StringDict = std::vector<std::pair<std::string, std::string>>;

const ParamValue* Find(const ParamDict& dict, std::string_view key);
const std::string* Find(const StringDict& dict, std::string_view key);
// Replaces the value of a key present, else appends.
void Set(StringDict& dict, std::string key, std::string value);

class EventParameters {
  public:
    // The stored form: the two members the backup writes.
    struct Data {
        ParamDict dict;
        std::optional<std::vector<ParamValue>> array = std::vector<ParamValue>{};
    };

    EventParameters() = default;
    explicit EventParameters(Data data) : data_(std::move(data)) {}

    // "v1", "v2", ... = each value as text; a missing value is the empty text.
    static EventParameters CreateDictFromValues(const std::vector<ParamValue>& values);
    static EventParameters CreateFromStringDict(const StringDict& paramDict);

    EventParameters& SetValues(std::vector<ParamValue> values);
    // A key already present throws std::invalid_argument.
    EventParameters& Add(std::string key, std::string value);
    EventParameters& Add(std::string key, double value);

    // Every key made legal (a clash with a key already there throws) and every missing value the
    // empty text.
    void CheckAndConvert();
    // The record as `sender` receives it: a copy whose positional values the sender has named.
    // A name the record already holds throws.
    EventParameters Build(const IAnalyticsSender& sender) const;
    // Adds each property under its own key unless the key is taken (asserted and skipped).
    void AddUserProperties(const std::map<std::string, std::string>& userPropertyDict);

    std::string ToJson() const;
    EventParameters Clone() const { return *this; }
    StringDict ToStringDictionary() const;
    const ParamDict& GetDict() const noexcept { return data_.dict; }
    const Data& GetData() const noexcept { return data_; }

  private:
    Data data_;
};

// The rule for legal names and the query and text helpers.
struct AnalyticsUtils {
    static constexpr std::string_view NotAlphanumericPattern = "[^A-Za-z0-9_]";
    static bool IsAlphanumericOrUnderscore(std::string_view text);
    // Each illegal character (each byte of one outside ASCII) becomes "_".
    static std::string Convert2AlphanumericOrUnderscore(std::string_view text);
    static std::string AddDict2Uri(const std::string& uri, const StringDict& dict);
    // Adds "e" = the name and "v1", "v2", ... = the values; a query holding "e" already throws.
    static std::string AddEventQueries2Uri(const std::string& uri, const std::string& eventName,
                                           const std::vector<ParamValue>& values);
    // Any malformed piece (no "=", a repeated key) gives an empty map.
    static StringDict ConvertUriQuery2Dict(std::string_view queryStr);
    // "?k=v&k2=v2", unescaped; empty for an empty map.
    static std::string ConvertDict2UriQuery(const StringDict& dict);
    static std::string TruncateText(const std::optional<std::string>& text, std::size_t maxLen,
                                    std::string_view suffix);
    // Lengths and cuts count characters of UTF-8 text, never splitting one.
    static std::size_t CharacterCount(std::string_view text);
    static std::string CutCharacters(std::string_view text, std::size_t count);
    // The text in pieces of at most `count` characters; none for an empty text.
    static std::vector<std::string> SplitCharacters(std::string_view text, std::size_t count);
    // Percent-encoding of a URI data string: all but A-Z a-z 0-9 - _ . ~ as %XX of each byte.
    static std::string EscapeDataString(std::string_view text);
};

}  // namespace platform::analytics
