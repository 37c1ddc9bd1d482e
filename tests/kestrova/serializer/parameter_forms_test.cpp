/*
 * Checks how single parameter records and levels full of them pass through the binary and JSON
 * forms. Some tests compare exact bytes or text and write the record again after reading it;
 * others feed in short, long, loosely spelled or very deeply nested input. Most work on a fresh
 * LevelWorld, whose initializer supplies the templates that loading needs. The last one needs no
 * world: it checks the storage layouts against the fields that the records really have.
 */
#include <gtest/gtest.h>

#include "host/core/json.h"
#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/serializer/json_record.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/serializer/level_fixture.h"
#include "kestrova/serializer/level_records.h"
#include "kestrova/serializer/parameter_layouts.h"
#include "support/log_capture.h"

namespace test {
namespace {

// googletest makes a new fixture object for each test, so a template or setting changed in one
// test does not reach the next.
class ParameterFormsTest : public ::testing::Test {
  protected:
    LevelWorld world;
};

// The level goes to JSON, into a controller, to binary, into another controller and back to JSON.
// Comparing the last text with viaJson shows what the binary form loses; comparing viaJson with
// the first text shows what JSON loses.
TEST_F(ParameterFormsTest, EveryRecordKindSurvivesJsonToBinaryToJson) {
    LogCapture log;
    const auto first = json_level::Save(*world.EveryKindLevel());
    // Each load gets a new controller, so a member that was not stored cannot be hidden by a value
    // left from an earlier load.
    auto fromJson = host::MakeRef<TestPlayController>(*world.initializer);
    json_level::Load(*fromJson, first);
    const auto viaJson = json_level::Save(*fromJson);
    auto fromBinary = host::MakeRef<TestPlayController>(*world.initializer);
    binary_level::Load(*fromBinary, binary_level::Save(*fromJson));
    EXPECT_EQ(json_level::Save(*fromBinary), viaJson);
    // Nothing a form cannot carry was filled in, so the first text reads back unchanged too.
    EXPECT_EQ(viaJson, first);
    // The streamed message is evaluated only when the check fails, and then the list has an entry
    // for front() to return.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST_F(ParameterFormsTest, BinaryRecordsAreExactToTheByte) {
    BinarySerializer serializer(*world.initializer);
    TimeBombParameter bomb;
    bomb.color = ColorIndex(3);
    bomb.timeCount = 5;
    PortalParameter portal;
    portal.direction = Direction::RIGHT;
    portal.targetIndex = 2;
    ColorAndRectAndDurabilityParameter rect;
    rect.x = 1;
    rect.durability = 7;
    // A negative colour shows the sign handling: -2 is stored as FE FF FF FF, lowest byte first.
    rect.color = ColorIndex(-2);
    CreatorSelectionParameter selection(world.Make(kPiece), true);
    NormalPieceGlobalSettingParameter normal;
    normal.colorPriorities = std::vector<NormalPieceColorPriority>{NormalPieceColorPriority::HIGH};
    BoosterGlobalSettingParameter booster;
    booster.index = BoosterGlobalSettingIndex(4);
    DirectionClearParameter clear;
    clear.color = ColorIndex(0);
    // NONE is the lowest 32-bit integer, -2147483648, so its bytes are 00 00 00 80. The JSON test
    // expects the same number in decimal.
    clear.direction = Direction::NONE;
    const ZeroParameter zero;

    // Holds a reference, so the derived record is neither copied nor cut down to its base. The
    // records above must therefore outlive the case list.
    struct Case {
        const char* what;
        const Parameter& parameter;
        Bytes bytes;
    };
    // Each expected record opens with its total length, itself included. The time bomb is 4 + 4 +
    // 4 = 12 bytes. The selection is 33: length, four placeholder zeros, one flag byte, then the
    // 24-byte piece. The booster is 41: length, index, one flag byte, a 28-byte mission and a
    // count of 0.
    const std::vector<Case> cases = {
        // Its own record, never the one of its base ColorParameter.
        {"time bomb", bomb, B({12, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0})},
        {"portal", portal, B({12, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0, 0})},
        {"colour before durability", rect, B({28, 0, 0, 0, 1, 0, 0,    0,    0,    0,    0, 0, 0, 0,
                                              0,  0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0})},
        {"selection placeholder", selection,
         B({5 + 4 + 24, 0, 0, 0, 0, 0, 0, 0, 1,
            // the piece: index 1, display type 0, its colour record of 8 bytes
            24, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0})},
        {"normal piece placeholders", normal,
         B({21, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 2, 0, 0, 0})},
        {"zero", zero, B({8, 0, 0, 0, 0, 0, 0, 0})},
        // Without a mission, an empty mission record whose entity record is all zero.
        {"booster without mission", booster,
         B({41, 0, 0, 0, 4, 0, 0, 0, 0,    28,   0,    0,    0,    0,    0,    0,    0, 16, 0, 0, 0,
            0,  0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,  0, 0})},
        {"direction none", clear, B({36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,
                                     0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = serializer.Serialize(c.parameter);
        EXPECT_EQ(bytes, c.bytes);
        // typeid on a reference to a polymorphic object gives the type of the real object, so the
        // reader is asked for the derived record and not for a bare Parameter.
        const auto back = serializer.Deserialize(bytes, &typeid(c.parameter));
        ASSERT_TRUE(back);
        // Writing the result again compares every stored item at once, without naming the members
        // of each record type.
        EXPECT_EQ(serializer.Serialize(*back), c.bytes);
    }
    // The booster's empty mission reads back as no mission.
    const auto back = serializer.Deserialize(serializer.Serialize(booster), &typeid(booster));
    // An absent mission and an empty one share the same bytes, so the reader has to choose one
    // meaning; it takes them as no mission.
    EXPECT_FALSE(static_cast<BoosterGlobalSettingParameter&>(*back).boosterMission);
}

TEST_F(ParameterFormsTest, OlderAndNewerBinaryRecordsRead) {
    LogCapture log;
    BinarySerializer serializer(*world.initializer);
    // All four values differ from zero, so a zero read later proves that the item was missing from
    // the bytes.
    BossGlobalSettingParameter boss;
    boss.health = 9;
    boss.maxAttackEntityOnScreen = 4;
    boss.moveTiles = 3;
    boss.directionChangeProbability = 50;
    auto bytes = serializer.Serialize(boss);
    // The sum is 29 bytes: the length, one number, one flag byte and five more numbers. Both
    // moveTiles and directionChangeProbability lie beyond that point.
    bytes.resize(4 + 4 + 1 + 4 * 5);  // an older writer ended after maxAttackEntityOnScreen
    bytes[0] = static_cast<std::uint8_t>(bytes.size());
    const auto older = serializer.Deserialize(bytes, &typeid(boss));
    const auto& read = static_cast<BossGlobalSettingParameter&>(*older);
    EXPECT_EQ(read.health, 9);
    EXPECT_EQ(read.maxAttackEntityOnScreen, 4);
    EXPECT_EQ(read.moveTiles, 0);
    EXPECT_EQ(read.directionChangeProbability, 0);

    // A newer writer's record with an item more: the reader takes what it knows.
    const auto newer =
        serializer.Deserialize(B({12, 0, 0, 0, 4, 0, 0, 0, 9, 9, 9, 9}), &typeid(ColorParameter));
    // The record claims 12 bytes where a colour needs 8. The extra number, four bytes of 9, is
    // skipped and does not disturb the colour.
    EXPECT_EQ(static_cast<ColorParameter&>(*newer).color, ColorIndex(4));

    // A colour list of an older level carries its six flags only.
    const auto flags = B({4 + 16 + 10 + 4,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,  // rectangle
                          6,
                          0,
                          0,
                          0,
                          1,
                          0,
                          1,
                          0,
                          0,
                          1,  // flags
                          0xFF,
                          0xFF,
                          0xFF,
                          0xFF});  // no indices
    // The record is 34 bytes: length, four rectangle numbers, a count of 6 with its flags, and -1
    // for the absent indices. The flags at positions 0, 2 and 5 are set, and the reader derives
    // the indices 0, 2 and 5 from them.
    const auto plain = serializer.Deserialize(flags, &typeid(ColorListAndRectParameter));
    const auto& list = static_cast<ColorListAndRectParameter&>(*plain);
    EXPECT_EQ(list.colorIndices, (std::vector<std::int32_t>{0, 2, 5}));
    EXPECT_EQ(list.colors, (std::vector<bool>{true, false, true, false, false, true}));
    auto durableBytes = flags;
    // The durable record ends with one more number, so the length grows from 34 to 38 and four
    // zero bytes follow.
    durableBytes[0] += 4;
    for (int i = 0; i < 4; ++i)
        durableBytes.push_back(0);
    const auto durable =
        serializer.Deserialize(durableBytes, &typeid(ColorListAndRectAndDurabilityParameter));
    // Unlike the plain record, the durable one does not keep the six flags: it holds one true for
    // each of the three derived indices.
    EXPECT_EQ(static_cast<ColorListAndRectParameter&>(*durable).colors,
              (std::vector<bool>{true, true, true}));
    // The capture was opened at the start of the test, so this counts the errors of all the reads
    // above together.
    EXPECT_EQ(log.Errors().size(), 2u);

    // Without the flags either, the record cannot be read.
    auto none = flags;
    // Cuts the record after its rectangle: 4 + 16 = 20 bytes, which leaves neither flags nor
    // indices to derive a colour list from.
    none.resize(20);
    none[0] = 20;
    EXPECT_ANY_THROW(serializer.Deserialize(none, &typeid(ColorListAndRectParameter)));
}

TEST_F(ParameterFormsTest, RecordsWithoutABinaryFormFailTheSave) {
    LogCapture log;
    auto controller = world.EmptyBoard(1, 1);
    const auto& names = world.registry.Names();
    // The position of the name in the registry is also the offset of its kind, since the world
    // assigned the kinds in that order.
    const auto at = std::find(names.begin(), names.end(), "EntityListParameter") - names.begin();
    controller->Tiles()[0]->AddEntity(world.Make(static_cast<EntityIndex>(kFirstRecordKind + at)));
    // The failure is both logged and thrown, so the caller gets no partly written level.
    EXPECT_ANY_THROW(binary_level::Save(*controller));
    EXPECT_TRUE(log.Contains("BinarySerializer.Serialize Exception Catched: EntityListParameter"));
    // The editor's form still stores it.
    EXPECT_NO_THROW(json_level::Save(*controller));
}

// Key spelling and order belong to each record: one writes "X" and another "x", and a time bomb
// puts its own timeCount before the colour of its base. The texts are compared whole, so a changed
// letter case or order fails as well.
TEST_F(ParameterFormsTest, JsonRecordsAreExactToTheKey) {
    JsonSerializer serializer(*world.initializer);
    TimeBombParameter bomb;
    bomb.color = ColorIndex(3);
    bomb.timeCount = 5;
    DirectionClearParameter clear;
    clear.x = 3;
    clear.y = 4;
    clear.width = 2;
    clear.height = 1;
    clear.durability = 1;
    clear.color = ColorIndex(-2);
    clear.direction = Direction::NONE;
    ColorAndRectParameter rect;
    // This record writes its colour as an object, {"Value":-1}, while DirectionClearParameter
    // writes the bare number.
    rect.color = ColorIndex(-1);
    PortalParameter portal;
    portal.direction = Direction::UP;
    portal.targetIndex = 7;
    BoosterGlobalSettingParameter booster;
    booster.index = BoosterGlobalSettingIndex(2);
    GoalParameter goal;
    goal.goal = 30;
    DifficultyParameter difficulty;
    // A float keeps its decimal point even when it is whole, so 1 is written as 1.0.
    difficulty.expectedFailCount = 1;
    EntityAndGoalParameter merge;
    merge.entity = world.Make(kPiece);
    // The expected text has no key for this flag, so it shows that setting the flag adds nothing
    // to what this record stores.
    merge.autoCalculated = true;
    merge.goal = 2;
    const ZeroParameter zero;

    struct Case {
        const char* what;
        const Parameter& parameter;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"time bomb", bomb, R"({"timeCount":5,"Color":3})"},
        {"direction clear", clear,
         R"({"X":3,"Y":4,"Width":2,"Height":1,"Durability":1,"Color":-2,"Direction":-2147483648,"Order":0})"},
        {"colour written as itself", rect, R"({"color":{"Value":-1},"x":0,"y":0,"width":0,"height":0})"},
        {"portal", portal, R"({"targetIndex":7,"direction":4})"},
        {"booster without mission", booster,
         R"({"boosterIndex":2,"useCustomSetting":false,"missionData":{"missionIndex":0,"entityData":null,)"
         R"("extraParameter":null},"createEntities":[]})"},
        {"goal", goal, R"({"AutoCalculated":false,"Goal":30})"},
        {"float", difficulty,
         R"({"Hard":false,"VeryHard":false,"ExpectedFailCount":1.0,"IsTutorial":false})"},
        {"zero", zero, "{}"},
        {"entity and goal", merge,
         R"({"Entity":{"index":1,"displayType":0,"extraParameter":"{\"Color\":0}"},"Goal":2})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto text = serializer.Serialize(c.parameter);
        EXPECT_EQ(text, c.text);
        const auto back = serializer.Deserialize(text, &typeid(c.parameter));
        ASSERT_TRUE(back);
        // The second text is compared, not the record, so a member that the form does not store,
        // such as autoCalculated in the last case, does not fail the check.
        EXPECT_EQ(serializer.Serialize(*back), c.text);
    }
}

TEST_F(ParameterFormsTest, JsonReadingFollowsEachRecordsRules) {
    JsonSerializer serializer(*world.initializer);
    const auto read = [&](const char* text, const std::type_info& type) {
        // Wraps the literal in a std::string, the same type that Serialize returns in the test
        // above.
        return serializer.Deserialize(std::string(text), &type);
    };
    // Converted records read a missing key as zero; records read as themselves keep their start.
    EXPECT_EQ(static_cast<DirectionClearParameter&>(*read("{}", typeid(DirectionClearParameter))).direction,
              Direction::DOWN);
    // Here minCount is given and maxRate is not, and maxRate keeps the 1.0 the record starts with.
    // The direction above starts from nothing and reads as zero, which is DOWN.
    EXPECT_EQ(
        static_cast<SpawnConditionParameter&>(*read(R"({"minCount":2})", typeid(SpawnConditionParameter)))
            .maxRate,
        1.0f);
    EXPECT_EQ(static_cast<ReverseGravityGlobalSettingParameter&>(
                  *read("{}", typeid(ReverseGravityGlobalSettingParameter)))
                  .fillLength,
              1);
    // Keys match in any letter case when no exact key exists.
    EXPECT_EQ(
        static_cast<GoalParameter&>(*read(R"({"goal":4,"GOAL":5,"Goal":6})", typeid(GoalParameter))).goal, 6);
    EXPECT_EQ(static_cast<GoalParameter&>(*read(R"({"gOaL":4})", typeid(GoalParameter))).goal, 4);
    // A text that reads as nothing is no parameter for a record written as itself...
    EXPECT_FALSE(read("null", typeid(GoalParameter)));
    // ... and unreadable for a converted one, as is a converted record without what it needs.
    EXPECT_ANY_THROW(read("null", typeid(ColorParameter)));
    EXPECT_ANY_THROW(read(R"({})", typeid(CreatorParameter)));
    EXPECT_ANY_THROW(read(R"({"Goal":2})", typeid(EntityAndGoalParameter)));
    // A number in quotes is not converted to a number, even when its text would parse as one.
    EXPECT_ANY_THROW(read(R"({"Goal":"2"})", typeid(GoalParameter)));
    // A selection whose entity has no template keeps its place without it.
    const auto creator = read(
        R"({"creatorSelections":[{"selected":true,"createdEntity":{"index":4242,"displayType":0,"extraParameter":"{}"}}]})",
        typeid(CreatorParameter));
    // Stops the test when the list has another size, because the next line reads element 0.
    ASSERT_EQ(static_cast<CreatorParameter&>(*creator).creatorSelections.size(), 1u);
    EXPECT_FALSE(static_cast<CreatorParameter&>(*creator).creatorSelections[0].createdEntity);
}

// The text of a parameter as a JSON string, its quotes and backslashes written as \u escapes: a
// text nested n deep grows by a few bytes per level, where the usual escapes double at each.
std::string QuotedByCodes(const std::string& text) {
    // One quote nested again and again takes 6, then 11, then 16 characters, five more per level,
    // or 201 at 40 levels. With ordinary escapes it takes 2, 4, then 8. No other character is
    // escaped, so the text must not hold raw control characters.
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\\') {
            quoted += "\\u005C";
        } else if (c == '"') {
            quoted += "\\u0022";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Entities in parameters in entities, 40 deep, in both forms: the levels beyond the cap are
// unreadable parameters, so the holder there keeps its template's parameter, and nothing
// overflows.
TEST_F(ParameterFormsTest, NestingBeyondTheCapIsAnUnreadableParameter) {
    // Has to stay above the cap of 32, or no level would be refused and the counts below could not
    // come out as 33.
    constexpr int kDepth = 40;
    const auto holdersOf = [&](TestPlayController& loaded) {
        // Follows the chain from the tile's piece inward and stops at the first entity that is no
        // holder, or at a holder that contains nothing. Each holder must have a parameter for
        // this, which a refused one still has from its template.
        int holders = 0;
        for (Entity* at = loaded.Tiles()[0]->Piece(); at && at->Index() == kHolder;
             at = world.ParameterOf<EntityParameter>(*at).entity.Get())
            ++holders;
        return holders;
    };

    // Builds the chain from the inside out: the piece first, then 40 holders, each wrapped around
    // the one before. The last one made is the outermost and goes on the tile.
    host::Ref<Entity> inner = world.Make(kPiece);
    for (int i = 0; i < kDepth; ++i) {
        auto holder = world.Make(kHolder);
        world.ParameterOf<EntityParameter>(*holder).entity = inner;
        inner = holder;
    }
    auto board = world.EmptyBoard(1, 1);
    board->Tiles()[0]->AddEntity(inner);
    {
        // Each form has its own capture in its own block, so the message of the binary load cannot
        // satisfy the check on the JSON load.
        LogCapture log;
        auto loaded = host::MakeRef<TestPlayController>(*world.initializer);
        // Saving has no trouble with 40 levels; the cap takes effect while loading.
        binary_level::Load(*loaded, binary_level::Save(*board));
        // Holders 1 to 32 read their parameters; the 33rd keeps its template's, which holds nothing.
        EXPECT_EQ(holdersOf(*loaded), kMaxParameterDepth + 1);
        EXPECT_TRUE(log.Contains("nest deeper than 32"));
    }

    // A level text written by hand with \u escapes nests as deep in a few tens of kilobytes.
    const auto entityText = [](int index, const std::string& parameter) {
        // The parameter is stored as text within text, so every further level quotes all the
        // levels below it once more.
        return R"({"index":)" + std::to_string(index) + R"(,"displayType":0,"extraParameter":)" +
               QuotedByCodes(parameter) + "}";
    };
    std::string parameter = R"({"Color":2})";
    std::string entity = entityText(static_cast<int>(kPiece), parameter);
    // Each pass wraps the previous entity in a new parameter, then wraps that parameter in a
    // holder.
    for (int i = 0; i < kDepth; ++i) {
        parameter = R"({"entity":)" + entity + "}";
        entity = entityText(static_cast<int>(kHolder), parameter);
    }
    JsonLevel level;
    level.width = level.height = 1;
    // The tile adds the outermost holder itself and takes the last parameter directly, which makes
    // 40 holders, as in the binary case.
    level.tiles.emplace().push_back(
        JsonTile{true, false, std::vector<std::int32_t>{0}, 0,
                 std::vector<JsonEntity>{{static_cast<int>(kHolder), 0, parameter}}});
    // Present though empty; left unset, it would be written as null.
    level.missions.emplace();
    {
        LogCapture log;
        auto loaded = host::MakeRef<TestPlayController>(*world.initializer);
        json_level::Load(*loaded, RecordToJsonText(level));
        // One more than the cap, because the holder whose parameter is refused still exists and is
        // counted.
        EXPECT_EQ(holdersOf(*loaded), kMaxJsonDepth + 1);
        EXPECT_TRUE(log.Contains("nest deeper than 32"));
    }
}

}  // namespace
}  // namespace test

namespace test {
namespace {

// A layout that names a member its record does not have would silently drop a stored item.
TEST(ParameterLayouts, EveryStoredItemNamesAMemberOfItsRecord) {
    // The test needs the registered records and no templates, so it fills a registry of its own.
    ParameterRegistry registry;
    RegisterModelParameters(registry);
    // The values do not matter here, only whether a field is reached, so each override does
    // nothing. Nested records are not entered either: each record type is checked under its own
    // name.
    class Ignore final : public FieldVisitor {
      public:
        void Field(std::string_view, std::int32_t&) override {}
        void Field(std::string_view, bool&) override {}
        void Field(std::string_view, float&) override {}
        void Field(std::string_view, std::optional<std::string>&) override {}
        void Field(std::string_view, std::optional<ColorIndex>&) override {}
        void Field(std::string_view, host::Ref<Entity>&) override {}
        void Field(std::string_view, EntityList&) override {}
        void Field(std::string_view, host::Ref<Mission>&) override {}
        void Field(std::string_view, std::vector<host::Ref<Mission>>&) override {}
        void Field(std::string_view, std::vector<std::int32_t>&) override {}
        void Field(std::string_view, std::optional<std::vector<std::int32_t>>&) override {}
        void Field(std::string_view, std::optional<std::vector<bool>>&) override {}
        void Field(std::string_view, std::optional<std::vector<NormalPieceColorPriority>>&) override {}
        void Field(std::string_view, std::optional<BoosterGlobalSettingIndex>&) override {}
        void Field(std::string_view, kestrova::Record&) override {}
        void Field(std::string_view, RecordList&) override {}
        void Enum(std::string_view, std::int32_t&, std::string_view) override {}
    } ignore;
    for (const auto& name : registry.Names()) {
        auto record = registry.Create(name);
        for (const auto form : {RecordForm::Binary, RecordForm::Json}) {
            for (const auto& item : StoredItems(*record, form)) {
                // A placeholder takes up room in the stored form with no member behind it, such as
                // the zeros in front of a creator selection, so there is no field to look for.
                if (item.placeholder != Placeholder::None) continue;
                // Made anew for each item, so a match for one item cannot count for the next.
                // Found() means something only after Fields has offered it the record's members.
                SelectedField selected(item.field, item.stored, ignore);
                record->Fields(selected);
                EXPECT_TRUE(selected.Found()) << name << "." << item.field;
            }
        }
    }
}

}  // namespace
}  // namespace test
