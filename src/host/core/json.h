#pragma once
// The game's JSON document: a small tree of values whose objects keep their keys in insertion
// order, with parsing and writing. Integers and doubles stay apart, so "1" reads back as an
// integer and "1.0" as a double. Parsing refuses nesting beyond a cap, so that hostile input
// cannot exhaust the stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host::json {

enum class Type { Null, Bool, Integer, Double, String, Array, Object };

struct Member;

class Value {
  public:
    Value() noexcept;
    Value(std::nullptr_t) noexcept;
    Value(bool value) noexcept;
    Value(int value) noexcept;
    Value(long value) noexcept;
    Value(long long value) noexcept;
    Value(unsigned value) noexcept;
    // Above the int64 range the value becomes a double.
    Value(unsigned long value) noexcept;
    Value(unsigned long long value) noexcept;
    Value(double value) noexcept;
    // Kept as the double nearest to the float's shortest decimal form, so that 0.1f is written
    // "0.1" rather than "0.10000000149011612".
    Value(float value);
    Value(std::string value) noexcept;
    Value(std::string_view value);
    Value(const char* value);

    static Value MakeArray();
    static Value MakeObject();

    Type GetType() const noexcept { return static_cast<Type>(data_.index()); }
    bool IsNull() const noexcept { return GetType() == Type::Null; }
    bool IsBool() const noexcept { return GetType() == Type::Bool; }
    bool IsInteger() const noexcept { return GetType() == Type::Integer; }
    bool IsDouble() const noexcept { return GetType() == Type::Double; }
    bool IsNumber() const noexcept { return IsInteger() || IsDouble(); }
    bool IsString() const noexcept { return GetType() == Type::String; }
    bool IsArray() const noexcept { return GetType() == Type::Array; }
    bool IsObject() const noexcept { return GetType() == Type::Object; }

    // Typed reads: the value when it has that kind, else `fallback`. AsInt also takes a double
    // with no fraction that fits; AsDouble takes integers.
    bool AsBool(bool fallback = false) const noexcept;
    std::int64_t AsInt(std::int64_t fallback = 0) const noexcept;
    double AsDouble(double fallback = 0) const noexcept;
    std::string AsString(std::string fallback = {}) const;
    // The string itself, or null when this is not a string.
    const std::string* GetString() const noexcept { return std::get_if<std::string>(&data_); }

    // Elements of an array or members of an object; 0 for other kinds.
    std::size_t Size() const noexcept;
    bool Empty() const noexcept { return Size() == 0; }

    // Array access. Items() of a value that is not an array is empty; PushBack turns null into an
    // array and throws std::logic_error on other kinds.
    const std::vector<Value>& Items() const noexcept;
    std::vector<Value>& Items();
    Value& PushBack(Value value);
    // The element at `index`; a shared null when out of range or not an array.
    const Value& operator[](std::size_t index) const noexcept;
    void EraseAt(std::size_t index);

    // Object access, in insertion order. Members() of a value that is not an object is empty.
    const std::vector<Member>& Members() const noexcept;
    std::vector<Member>& Members();
    const Value* Find(std::string_view key) const noexcept;
    Value* Find(std::string_view key) noexcept;
    // The member named `key`, or failing that the first whose name differs only in ASCII case.
    const Value* FindAnyCase(std::string_view key) const noexcept;
    // The member's value; a shared null when absent or not an object.
    const Value& operator[](std::string_view key) const noexcept;
    // Sets `key`, replacing its value in place if present, else appending it. Turns null into an
    // object and throws std::logic_error on other kinds. (There is no writing operator[], so that
    // reading a missing key never adds it.)
    Value& Insert(std::string key, Value value);
    bool Erase(std::string_view key);

    friend bool operator==(const Value& a, const Value& b) noexcept;

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::vector<Value>,
                 std::vector<Member>>
        data_;
};

struct Member {
    std::string key;
    Value value;
    friend bool operator==(const Member&, const Member&) = default;
};

// Defined here, where Member is complete, since the storage needs it.
inline Value::Value() noexcept = default;
inline Value::Value(std::nullptr_t) noexcept {}
inline Value::Value(bool value) noexcept : data_(value) {}
inline Value::Value(int value) noexcept : data_(std::int64_t{value}) {}
inline Value::Value(long value) noexcept : data_(std::int64_t{value}) {}
inline Value::Value(long long value) noexcept : data_(std::int64_t{value}) {}
inline Value::Value(unsigned value) noexcept : data_(std::int64_t{value}) {}
inline Value::Value(double value) noexcept : data_(value) {}
inline Value::Value(std::string value) noexcept : data_(std::move(value)) {}
inline Value::Value(std::string_view value) : data_(std::string(value)) {}
inline Value::Value(const char* value) : data_(std::string(value)) {}
inline Value Value::MakeArray() {
    Value value;
    value.data_.emplace<std::vector<Value>>();
    return value;
}
inline Value Value::MakeObject() {
    Value value;
    value.data_.emplace<std::vector<Member>>();
    return value;
}

struct ParseOptions {
    int maxDepth = 64;  // arrays and objects nested deeper than this are refused
};

struct ParseError {
    std::string message;
    int line = 0;  // 1-based; 0 when there is no position
    int column = 0;
    std::string ToString() const;
};

struct ParseResult {
    Value value;
    std::optional<ParseError> error;
    explicit operator bool() const noexcept { return !error; }
};

// Reading fails with this from ParseOrThrow.
class Error : public std::runtime_error {
  public:
    explicit Error(ParseError error) : std::runtime_error(error.ToString()), error_(std::move(error)) {}
    const ParseError& Detail() const noexcept { return error_; }

  private:
    ParseError error_;
};

// Reads one JSON text (surrounding whitespace allowed, nothing else after it).
ParseResult Parse(std::string_view text, const ParseOptions& options = {});
Value ParseOrThrow(std::string_view text, const ParseOptions& options = {});

// Writes compact text, or indented by `indent` spaces per level when indent > 0. Doubles are
// written in their shortest form that reads back the same, always with a point or an exponent;
// non-finite doubles become null. Invalid UTF-8 in strings is replaced, never thrown.
std::string Dump(const Value& value, int indent = 0);

}  // namespace host::json
