/*
 * Round-trips records through JSON text and pins both directions. A record's Fields template
 * passes each member with its key to a visitor, and writing and reading share that one list. The
 * tests check the exact compact output, then what reading tolerates, then input that must raise
 * JsonError.
 */
#include "foundation/data/json_record.h"

#include <gtest/gtest.h>

namespace {

enum class Kind { None = 0, Piece = 3, Blocker = 7 };

struct Row {
    std::string name;
    int count = 0;
    float weight = 1.5f;
    bool on = false;
    Kind kind = Kind::None;
    std::optional<int> limit;
    std::vector<int> levels;
    std::map<std::string, double> rates;
    template <class V>
    void Fields(V& v) {
        // The call order here is the key order of the written text, so moving a line breaks the
        // exact comparison in the first test.
        v("name", name);
        v("count", count);
        v("weight", weight);
        v("on", on);
        v("kind", kind);
        v("limit", limit);
        v("levels", levels);
        v("rates", rates);
    }
};

struct Table {
    std::vector<Row> rows;
    std::int64_t stamp = 0;
    template <class V>
    void Fields(V& v) {
        v("rows", rows);
        v("stamp", stamp);
    }
};

}  // namespace

// The anonymous namespace is closed around this specialization because it must be declared in a
// namespace that encloses foundation's primary template. The names serve reading; writing gives
// the number, 7 for Blocker.
template <>
struct foundation::JsonEnumNames<Kind> {
    static constexpr std::pair<std::string_view, Kind> table[] = {
        {"None", Kind::None}, {"Piece", Kind::Piece}, {"Blocker", Kind::Blocker}};
};

namespace {

TEST(JsonRecord, WritesCompactInFieldOrderAndReadsBack) {
    Table table;
    table.stamp = 1700000000123;
    Row row;
    row.name = "a";
    row.count = 3;
    row.kind = Kind::Blocker;
    row.levels = {1, 2};
    row.rates = {{"x", 0.5}};
    table.rows.push_back(row);

    const auto text = foundation::ToJson(table);
    EXPECT_EQ(
        text,
        R"({"rows":[{"name":"a","count":3,"weight":1.5,"on":false,"kind":7,"limit":null,"levels":[1,2],)"
        R"("rates":{"x":0.5}}],"stamp":1700000000123})");
    const auto back = foundation::FromJson<Table>(text);
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0].kind, Kind::Blocker);
    EXPECT_EQ(back.rows[0].levels, row.levels);
    EXPECT_EQ(back.rows[0].rates, row.rates);
    EXPECT_EQ(back.stamp, table.stamp);
    // Writing the copy again also covers the fields not compared one by one, such as name and
    // weight.
    EXPECT_EQ(foundation::ToJson(back), text);
    EXPECT_NE(foundation::ToJsonPretty(table).find("\n  \"rows\""), std::string::npos);
}

TEST(JsonRecord, LenientNamesAndValuesOnRead) {
    const auto row = foundation::FromJson<Row>(
        R"({"NAME":"b","count":"4","weight":2,"on":"true","kind":"piece","limit":9,"extra":{"x":1}})");
    EXPECT_EQ(row.name, "b");
    EXPECT_EQ(row.count, 4);
    EXPECT_EQ(row.weight, 2.0f);
    EXPECT_TRUE(row.on);
    EXPECT_EQ(row.kind, Kind::Piece);
    EXPECT_EQ(row.limit, 9);

    const auto defaults = foundation::FromJson<Row>(R"({"name":null,"limit":null})");
    EXPECT_EQ(defaults.name, "");
    EXPECT_EQ(defaults.weight, 1.5f);  // missing: the default
    EXPECT_FALSE(defaults.limit);
    EXPECT_TRUE(foundation::FromJson<Table>("null").rows.empty());
}

TEST(JsonRecord, ValuesThatDoNotFitThrow) {
    // 4294967296 is 2^32, too large for a 32-bit int; the last two are a list where an object is
    // needed and an object that never closes.
    for (const char* text : {R"({"count":"x"})", R"({"count":2.5})", R"({"count":4294967296})",
                             R"({"levels":{}})", R"({"on":"maybe"})", R"({"name":[1]})", R"([1])", "{"}) {
        EXPECT_THROW(foundation::FromJson<Row>(text), foundation::JsonError) << text;
    }
}

}  // namespace
