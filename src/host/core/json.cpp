/*
 * Reads JSON text into a tree of values, gives typed and keyed access to that tree, and writes it
 * out as text again. Parsing runs the library's event reader over the text: a builder hangs each
 * value under the innermost open container, and stopping early yields an error with a position
 * where one is known. Const look-ups answer missing data with shared static empties, whereas the
 * mutable container accessors turn a null into the container asked for and throw on other kinds.
 * Writing first copies the tree into the library's own document type, then dumps that.
 */
#include "host/core/json.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace host::json {
namespace {

const Value& SharedNull() noexcept {
    static const Value null;
    return null;
}

// Folds only A to Z, independent of locale, so the bytes of non-ASCII UTF-8 letters must match
// exactly.
bool EqualsAnyCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Line and column (1-based) of the byte at `index`.
void PositionOf(std::string_view text, std::size_t index, int& line, int& column) {
    // An error at the end of the text may point past the last byte; clamping keeps the scan in
    // bounds.
    index = std::min(index, text.size());
    line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < index; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = static_cast<int>(index - lineStart) + 1;
}

// Index of the bracket that opens nesting level `depth`, found by scanning outside strings. Only
// called once the reader stopped there, so the text before it is well formed.
std::size_t IndexOfDepth(std::string_view text, int depth) {
    int level = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so that an escaped quote does not end the
                // string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For {"a[":[ and depth 2 this returns 6: the bracket at index 3 lies inside a string
            // and is not counted.
            if (++level == depth) return i;
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return text.size();
}

// Builds our tree straight from the reader's events, with no intermediate document.
class TreeBuilder {
  public:
    using Json = nlohmann::ordered_json;
    TreeBuilder(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

    bool null() { return Add(Value()) != nullptr; }
    bool boolean(bool value) { return Add(Value(value)) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return Add(Value(std::int64_t{value})) != nullptr; }
    // The reader sends integers without a minus sign here. They are stored as int64 where they
    // fit, so 1 stays an integer, while 9223372036854775808 becomes a double.
    bool number_unsigned(Json::number_unsigned_t value) { return Add(Value(value)) != nullptr; }
    bool number_float(Json::number_float_t value, const std::string&) { return Add(Value(value)) != nullptr; }
    bool string(std::string& value) { return Add(Value(std::move(value))) != nullptr; }
    bool binary(Json::binary_t&) { return Fail("binary values are not JSON", text_.size()); }
    bool start_object(std::size_t) { return Open(Value::MakeObject()); }
    bool key(std::string& key) {
        key_ = std::move(key);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Value::MakeArray()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        // The reader's text reads "[json.exception.parse_error.101] parse error at line 1, column 4:
        // syntax error ..."; keep what follows the position, which we report ourselves.
        std::string_view message = error.what();
        if (message.starts_with('[')) {
            if (auto bracket = message.find("] "); bracket != std::string_view::npos)
                message.remove_prefix(bracket + 2);
        }
        // Only syntax errors carry this second prefix. A number too large for a double arrives as
        // a range error and keeps its text from here on.
        if (message.starts_with("parse error at line")) {
            if (auto colon = message.find(": "); colon != std::string_view::npos)
                message.remove_prefix(colon + 2);
        }
        // The reader's position counts the bytes read so far, so the byte it stopped at has index
        // position - 1.
        return Fail(std::string(message), position == 0 ? 0 : position - 1);
    }

    // Call once, after reading, as it moves the results out. On failure the partly built tree is
    // dropped and the result's value stays null.
    ParseResult Finish(bool ok) {
        ParseResult result;
        if (ok) {
            result.value = std::move(root_);
        } else {
            result.error = std::move(error_);
            if (!result.error) result.error = ParseError{"unreadable JSON", 0, 0};
        }
        return result;
    }

  private:
    // Returns false so that an event handler can pass it straight on, which makes the reader stop.
    bool Fail(std::string message, std::size_t index) {
        ParseError error{std::move(message), 0, 0};
        PositionOf(text_, index, error.line, error.column);
        error_ = std::move(error);
        return false;
    }
    // Places a finished scalar or a still empty container in the innermost open container, or at
    // the root when none is open. The returned pointer holds until that container next grows.
    Value* Add(Value value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Value& top = *stack_.back();
        if (top.IsArray()) return &top.Items().emplace_back(std::move(value));
        // The key is used up here, before a nested object's own keys can overwrite it, so one
        // pending key is enough for any depth.
        return &top.Members().emplace_back(Member{std::move(key_), std::move(value)}).value;
    }
    bool Open(Value container) {
        // The stack holds the containers already open. With a cap of 64 the 65th nested bracket is
        // refused, and the scan for depth 65 finds its position.
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            return Fail(fmt::format("nesting deeper than {} levels", maxDepth_),
                        IndexOfDepth(text_, maxDepth_ + 1));
        }
        stack_.push_back(Add(std::move(container)));
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    std::string_view text_;
    int maxDepth_;
    Value root_;
    // Open containers, outermost first. The pointers stay valid because only the last container
    // grows, and its elements are not on the stack while it does. The first points at root_, so
    // the builder must not move during a read.
    std::vector<Value*> stack_;
    std::string key_;
    std::optional<ParseError> error_;
};

nlohmann::ordered_json ToJson(const Value& value) {
    using Json = nlohmann::ordered_json;
    switch (value.GetType()) {
        case Type::Null:
            return nullptr;
        case Type::Bool:
            return value.AsBool();
        case Type::Integer:
            return value.AsInt();
        case Type::Double:
            return value.AsDouble();
        case Type::String:
            return *value.GetString();
        case Type::Array: {
            Json array = Json::array();
            auto& items = array.get_ref<Json::array_t&>();
            items.reserve(value.Size());
            for (const Value& item : value.Items())
                items.push_back(ToJson(item));
            return array;
        }
        case Type::Object: {
            // Appended straight to the ordered map: its own insert looks each key up, which would
            // make large objects quadratic.
            Json object = Json::object();
            auto& members = object.get_ref<Json::object_t&>();
            members.reserve(value.Size());
            // Bypassing the look-up also means that a key held twice is written twice.
            for (const Member& member : value.Members())
                members.emplace_back(member.key, ToJson(member.value));
            return object;
        }
    }
    return nullptr;
}

}  // namespace

Value::Value(float value) {
    // The shortest text that reads back as the same float, read as a double.
    auto text = fmt::format("{}", value);
    // The result is a double even when the text has no point, as with 1.0f, which prints as "1".
    // The "inf" and "nan" texts are read back too.
    data_ = std::strtod(text.c_str(), nullptr);
}

Value::Value(unsigned long value) noexcept {
    // Where unsigned long has 32 bits the limit narrows to 4294967295, which no value exceeds, so
    // the integer branch is taken.
    if (value > static_cast<unsigned long>(std::numeric_limits<std::int64_t>::max())) {
        data_ = static_cast<double>(value);
    } else {
        data_ = static_cast<std::int64_t>(value);
    }
}

Value::Value(unsigned long long value) noexcept {
    if (value > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) {
        data_ = static_cast<double>(value);
    } else {
        data_ = static_cast<std::int64_t>(value);
    }
}

bool Value::AsBool(bool fallback) const noexcept {
    const bool* value = std::get_if<bool>(&data_);
    return value ? *value : fallback;
}

std::int64_t Value::AsInt(std::int64_t fallback) const noexcept {
    if (const auto* value = std::get_if<std::int64_t>(&data_)) return *value;
    if (const auto* value = std::get_if<double>(&data_)) {
        // 2^63 is exactly representable; anything at or above it does not fit.
        constexpr double limit = 9223372036854775808.0;
        // Converting a double outside the int64 range is undefined, so the range is checked first.
        // 3.0 gives 3; 2.5, NaN and 2^63 give the fallback, and -2^63 still fits.
        if (std::isfinite(*value) && std::trunc(*value) == *value && *value >= -limit && *value < limit) {
            return static_cast<std::int64_t>(*value);
        }
    }
    return fallback;
}

double Value::AsDouble(double fallback) const noexcept {
    if (const auto* value = std::get_if<double>(&data_)) return *value;
    // Integers beyond 2^53 may round: 9007199254740993 reads as 9007199254740992.
    if (const auto* value = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*value);
    return fallback;
}

std::string Value::AsString(std::string fallback) const {
    const auto* value = std::get_if<std::string>(&data_);
    return value ? *value : std::move(fallback);
}

// Strings count as 0 whatever their length, so Empty() is true for them as well.
std::size_t Value::Size() const noexcept {
    if (const auto* items = std::get_if<std::vector<Value>>(&data_)) return items->size();
    if (const auto* members = std::get_if<std::vector<Member>>(&data_)) return members->size();
    return 0;
}

const std::vector<Value>& Value::Items() const noexcept {
    static const std::vector<Value> none;
    const auto* items = std::get_if<std::vector<Value>>(&data_);
    return items ? *items : none;
}

// Overload choice follows constness: on a non-const value even a plain loop over Items() lands
// here, turning null into an array or throwing for other kinds.
std::vector<Value>& Value::Items() {
    if (IsNull()) data_.emplace<std::vector<Value>>();
    auto* items = std::get_if<std::vector<Value>>(&data_);
    if (!items) throw std::logic_error("JSON value is not an array");
    return *items;
}

// The returned reference holds only until the array next grows or loses elements before it.
Value& Value::PushBack(Value value) {
    return Items().emplace_back(std::move(value));
}

const Value& Value::operator[](std::size_t index) const noexcept {
    const auto& items = Items();
    return index < items.size() ? items[index] : SharedNull();
}

void Value::EraseAt(std::size_t index) {
    auto& items = Items();
    // An index out of range erases nothing, but the call above has already turned a null into an
    // empty array.
    if (index < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

const std::vector<Member>& Value::Members() const noexcept {
    static const std::vector<Member> none;
    const auto* members = std::get_if<std::vector<Member>>(&data_);
    return members ? *members : none;
}

// As with the mutable Items(), merely calling this on a non-const null makes it an object.
std::vector<Member>& Value::Members() {
    if (IsNull()) data_.emplace<std::vector<Member>>();
    auto* members = std::get_if<std::vector<Member>>(&data_);
    if (!members) throw std::logic_error("JSON value is not an object");
    return *members;
}

// A key given twice in a text is kept twice; look-ups find the last, as a reader that assigns
// members in order would.
const Value* Value::Find(std::string_view key) const noexcept {
    const auto& members = Members();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->key == key) return &it->value;
    }
    return nullptr;
}

Value* Value::Find(std::string_view key) noexcept {
    return const_cast<Value*>(static_cast<const Value*>(this)->Find(key));
}

// With "Name" then "NAME" present, "name" finds the first, while "NAME" matches exactly and finds
// the second.
const Value* Value::FindAnyCase(std::string_view key) const noexcept {
    if (const Value* exact = Find(key)) return exact;
    for (const Member& member : Members()) {
        if (EqualsAnyCase(member.key, key)) return &member.value;
    }
    return nullptr;
}

const Value& Value::operator[](std::string_view key) const noexcept {
    const Value* value = Find(key);
    return value ? *value : SharedNull();
}

Value& Value::Insert(std::string key, Value value) {
    auto& members = Members();
    // With duplicate keys only the last is replaced, the one that look-ups return; earlier ones
    // stay in place.
    if (Value* existing = Find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    return members.emplace_back(Member{std::move(key), std::move(value)}).value;
}

bool Value::Erase(std::string_view key) {
    // Checked first because the mutable Members() would turn a null into an object and throw on
    // other kinds.
    if (!IsObject()) return false;
    auto& members = Members();
    auto before = members.size();
    // Removes every duplicate; dropping just the last would let an earlier value with the same key
    // show through.
    std::erase_if(members, [&](const Member& member) { return member.key == key; });
    return members.size() != before;
}

bool operator==(const Value& a, const Value& b) noexcept {
    // The kinds must match, so integer 1 differs from double 1.0. Member order counts too, and a
    // NaN is unequal even to itself.
    return a.data_ == b.data_;
}

std::string ParseError::ToString() const {
    if (line == 0) return message;
    return fmt::format("{} (line {}, column {})", message, line, column);
}

ParseResult Parse(std::string_view text, const ParseOptions& options) {
    // A cap of 0 or less refuses every array and object but still accepts a lone scalar.
    TreeBuilder builder(text, options.maxDepth < 0 ? 0 : options.maxDepth);
    bool ok = false;
    try {
        ok = nlohmann::ordered_json::sax_parse(text, &builder);
    } catch (const std::exception& error) {
        ParseResult result;
        result.error = ParseError{error.what(), 0, 0};
        return result;
    }
    return builder.Finish(ok);
}

Value ParseOrThrow(std::string_view text, const ParseOptions& options) {
    auto result = Parse(text, options);
    if (result.error) throw Error(std::move(*result.error));
    // A member of a local is not moved implicitly on return; without the move the whole tree would
    // be copied.
    return std::move(result.value);
}

std::string Dump(const Value& value, int indent) {
    // The library takes -1 for compact text, whereas 0 would still break lines. The false leaves
    // non-ASCII characters as UTF-8 instead of escaping them.
    return ToJson(value).dump(indent > 0 ? indent : -1, ' ', false,
                              nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace host::json
