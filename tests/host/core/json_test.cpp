/*
 * Checks that JSON text survives reading and writing, that bad text is reported with its position,
 * and that values can be read and edited in place. Parse returns a result holding either a value
 * or an error with message, line and column, while ParseOrThrow throws instead. Reads of the wrong
 * kind give the caller's fallback, but edits of the wrong kind throw.
 */
#include "host/core/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::json::Dump;
using host::json::Parse;
using host::json::Type;
using host::json::Value;

TEST(Json, CompactTextReadsAndWritesBackUnchanged) {
    // Key order, integer against double, escapes, and the int64 range survive a round trip.
    const char* texts[] = {
        R"({"zeta":1,"alpha":[true,false,null,1.5,-2,"a\"b\\c\n"],"mid":{}})",
        "1.0",
        "1",
        "-0.0",
        "1e+20",
        "9223372036854775807",
        "-9223372036854775808",
        "[[],{}]",
        R"("caf\u00e9 \u0001")",
    };
    for (const char* text : texts) {
        auto parsed = Parse(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error->ToString();
        auto written = Dump(parsed.value);
        // The writer puts out é as plain UTF-8 and escapes only the control character, so this one
        // text comes back in another form.
        if (std::string(text).find("\\u00e9") != std::string::npos) {
            EXPECT_EQ(written, "\"caf\xc3\xa9 \\u0001\"");
        } else {
            EXPECT_EQ(written, text);
        }
        EXPECT_EQ(Parse(written).value, parsed.value) << text;
    }
    // The decimal point decides the type, not the value.
    EXPECT_EQ(Parse("1").value.GetType(), Type::Integer);
    EXPECT_EQ(Parse("1.0").value.GetType(), Type::Double);
    // Beyond int64 an unsigned number is kept as a double rather than wrapped.
    EXPECT_EQ(Parse("18446744073709551615").value.GetType(), Type::Double);
}

TEST(Json, IndentedTextUsesTheGivenWidth) {
    auto value = Parse(R"({"a":[1,2],"b":null})").value;
    EXPECT_EQ(Dump(value, 2), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": null\n}");
    EXPECT_EQ(Parse(Dump(value, 4)).value, value);
}

TEST(Json, FloatsAreWrittenInTheirShortestForm) {
    // A float written with the digits of a double would show noise such as 0.10000000149011612, so
    // its own shortest text is used. Reading that back and narrowing it gives the same float.
    EXPECT_EQ(Dump(Value(0.1f)), "0.1");
    EXPECT_EQ(Dump(Value(1.0f)), "1.0");
    EXPECT_EQ(Dump(Value(-3.25e-5f)), "-3.25e-05");
    EXPECT_EQ(static_cast<float>(Parse(Dump(Value(1.1f))).value.AsDouble()), 1.1f);
    // A double keeps its full precision.
    EXPECT_EQ(Dump(Value(0.1f * 1.0)), "0.10000000149011612");
}

TEST(Json, MalformedTextReportsWhereItWentWrong) {
    struct Case {
        const char* text;
        int line;
        int column;
    };
    // Lines and columns count from 1, so the x in "[1,2] x" is at column 7. A column of 0 here
    // means that only a positive one is required.
    const Case cases[] = {
        {"{\n  \"a\": tru\n}", 2, 0},  // column left to the reader's view of the bad literal
        {"[1,2] x", 1, 7},
        {"{\"a\" 1}", 1, 6},
        {"", 1, 1},
        {"\"open", 1, 0},
        {"[1,\n 1e400]", 2, 6},  // would become infinity, which JSON cannot write
    };
    for (const auto& c : cases) {
        auto result = Parse(c.text);
        ASSERT_FALSE(result) << c.text;
        EXPECT_FALSE(result.error->message.empty());
        // The underlying library's prefix must not leak into messages.
        EXPECT_EQ(result.error->message.find("json.exception"), std::string::npos) << result.error->message;
        EXPECT_EQ(result.error->line, c.line) << c.text << ": " << result.error->ToString();
        if (c.column) EXPECT_EQ(result.error->column, c.column) << c.text << ": " << result.error->ToString();
        EXPECT_GT(result.error->column, 0);
        EXPECT_TRUE(result.value.IsNull());
    }
    EXPECT_THROW((void)host::json::ParseOrThrow("[1,"), host::json::Error);
}

TEST(Json, NestingBeyondTheCapIsRefusedWithoutRecursing) {
    // A hostile text far deeper than any stack would allow.
    std::string hostile(200000, '[');
    auto result = Parse(hostile);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error->message.find("64"), std::string::npos) << result.error->ToString();
    // The 65th bracket is the first beyond the default cap of 64, and reading stops right there.
    EXPECT_EQ(result.error->column, 65);

    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(Parse(nested(64)));
    EXPECT_FALSE(Parse(nested(65)));

    // The cap is settable; brackets inside strings do not count toward it.
    host::json::ParseOptions shallow{.maxDepth = 2};
    EXPECT_TRUE(Parse(R"([{"a":"[[[["}])", shallow));
    auto deep = Parse(R"(["[[", {"b":[1]}])", shallow);
    ASSERT_FALSE(deep);
    // The array and the object use up both levels, so the bracket after "b": at column 13 is the
    // first one too deep. The two brackets in the string do not count.
    EXPECT_EQ(deep.error->column, 13);
}

TEST(Json, TypedReadsFallBackOnTheWrongKind) {
    auto doc = Parse(R"({"i":7,"whole":2.0,"half":2.5,"s":"x","b":true,"n":null,"big":1e300})").value;
    EXPECT_EQ(doc["i"].AsInt(-1), 7);
    // A double converts only when it is whole and fits an int: 2.0 gives 2, while 2.5 and 1e300
    // give the fallback.
    EXPECT_EQ(doc["whole"].AsInt(-1), 2);
    EXPECT_EQ(doc["half"].AsInt(-1), -1);
    EXPECT_EQ(doc["big"].AsInt(-1), -1);
    EXPECT_EQ(doc["s"].AsInt(-1), -1);
    EXPECT_EQ(doc["i"].AsDouble(-1), 7.0);
    EXPECT_EQ(doc["s"].AsDouble(-1), -1);
    EXPECT_EQ(doc["b"].AsBool(false), true);
    EXPECT_EQ(doc["i"].AsBool(false), false);
    EXPECT_EQ(doc["s"].AsString("none"), "x");
    EXPECT_EQ(doc["n"].AsString("none"), "none");
    EXPECT_EQ(doc["missing"].AsInt(5), 5);
    EXPECT_EQ(doc["i"]["deeper"][3].AsInt(9), 9);  // walking through the wrong kinds stays safe
    EXPECT_EQ(doc.Find("missing"), nullptr);
    EXPECT_EQ(doc.Size(), 7u);
}

TEST(Json, EditingKeepsInsertionOrder) {
    // A fresh Value becomes an object at its first Insert.
    Value object;
    object.Insert("b", 1);
    object.Insert("a", "first");
    // Insert returns a reference to the stored value, so the pushes below change the array inside
    // the object.
    Value& list = object.Insert("c", Value::MakeArray());
    list.PushBack(1);
    list.PushBack(Value::MakeObject());
    object.Insert("b", 2.5);  // replaced where it stands
    EXPECT_EQ(Dump(object), R"({"b":2.5,"a":"first","c":[1,{}]})");

    EXPECT_TRUE(object.Erase("a"));
    EXPECT_FALSE(object.Erase("a"));
    object.Find("c")->EraseAt(0);
    EXPECT_EQ(Dump(object), R"({"b":2.5,"c":[{}]})");

    Value text = "x";
    // Only a fresh value changes its kind on an edit; a string throws and is left as it was. Its
    // Size is 0 because characters are not elements.
    EXPECT_THROW(text.PushBack(1), std::logic_error);
    EXPECT_THROW(text.Insert("k", 1), std::logic_error);
    EXPECT_EQ(text.Size(), 0u);
}

TEST(Json, LookUpsPreferExactNamesAndTheLastDuplicate) {
    auto doc = Parse(R"({"Goal":1,"goal":2,"AutoCalculated":true,"x":1,"x":3})").value;
    // An exact match wins even though "Goal" stands first. "GOAL" matches neither exactly, so the
    // first of the two is taken.
    EXPECT_EQ(doc.FindAnyCase("goal")->AsInt(), 2);
    EXPECT_EQ(doc.FindAnyCase("GOAL")->AsInt(), 1);
    EXPECT_EQ(doc.FindAnyCase("autocalculated")->AsBool(), true);
    EXPECT_EQ(doc.FindAnyCase("none"), nullptr);
    EXPECT_EQ(doc["x"].AsInt(), 3);
}

TEST(Json, InvalidUtf8IsReplacedWhenWritten) {
    // The literal is split because "\xffb" would be read as one longer hex escape.
    Value bad(
        std::string("a\xff"
                    "b"));
    std::string written;
    EXPECT_NO_THROW(written = Dump(bad));
    EXPECT_TRUE(Parse(written));
}

}  // namespace
