/*
 * Checks the parameter and setting records: how they are made by name or type, which fields their
 * tables visit, and how they copy, compare, print and repair themselves. The field tables are
 * driven by two visitors, NameRecorder to see names and order, and IntStamper to see which member
 * each entry really reaches. The other tests call the records' hooks and helpers directly, with
 * values set by hand, so no stored level is read or written.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;

// The tests use this entity only for its identity, as a prototype that records point to, so its
// parameter methods do nothing.
struct PlainEntity final : Entity {
    PlainEntity() : Entity(EntityIndex::NORMAL_PIECE) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    void SetParameter(const Parameter*) override {}
    const Parameter* GetParameter() const override { return nullptr; }
    const std::type_info* GetParameterType() const override { return nullptr; }
};

// Writes down the names a field table visits, in order.
class NameRecorder final : public FieldVisitor {
  public:
    std::vector<std::string> names;

    void Field(std::string_view n, std::int32_t&) override { Add(n); }
    void Field(std::string_view n, bool&) override { Add(n); }
    void Field(std::string_view n, float&) override { Add(n); }
    void Field(std::string_view n, std::optional<std::string>&) override { Add(n); }
    void Field(std::string_view n, std::optional<ColorIndex>&) override { Add(n); }
    void Field(std::string_view n, host::Ref<Entity>&) override { Add(n); }
    void Field(std::string_view n, EntityList&) override { Add(n); }
    void Field(std::string_view n, host::Ref<Mission>&) override { Add(n); }
    void Field(std::string_view n, std::vector<host::Ref<Mission>>&) override { Add(n); }
    void Field(std::string_view n, std::vector<std::int32_t>&) override { Add(n); }
    void Field(std::string_view n, std::optional<std::vector<std::int32_t>>&) override { Add(n); }
    void Field(std::string_view n, std::optional<std::vector<bool>>&) override { Add(n); }
    void Field(std::string_view n, std::optional<std::vector<NormalPieceColorPriority>>&) override { Add(n); }
    void Field(std::string_view n, std::optional<BoosterGlobalSettingIndex>&) override { Add(n); }
    // A nested record is noted by its own name and not entered, so a window's "x" appears once,
    // without the two bounds inside it.
    void Field(std::string_view n, Record&) override { Add(n); }
    void Field(std::string_view n, RecordList&) override { Add(n); }
    // Enum fields arrive through this call as plain numbers, so they have to be noted here or they
    // would be absent from the list.
    void Enum(std::string_view n, std::int32_t&, std::string_view) override { Add(n); }

  private:
    // Copies the text into a string, so the list does not depend on how long the visited view
    // stays valid.
    void Add(std::string_view name) { names.emplace_back(name); }
};

std::vector<std::string> FieldNames(Record& record) {
    NameRecorder recorder;
    record.Fields(recorder);
    return recorder.names;
}

// Sets every int to a running number and reads them back, so that a table that names a member
// twice or skips one shows up as a mismatch against the members themselves.
class IntStamper final : public FieldVisitor {
  public:
    // Starting at 100 keeps the stamps apart from small defaults such as 0, 3 or 50, so a member
    // the table skips is not mistaken for a stamped one.
    std::int32_t next = 100;
    void Field(std::string_view, std::int32_t& value) override { value = next++; }
    // The overloads that do nothing also leave next alone, so fields of these types open no gap in
    // the numbering.
    void Field(std::string_view, bool&) override {}
    void Field(std::string_view, float&) override {}
    void Field(std::string_view, std::optional<std::string>&) override {}
    // Assigning also fills an optional that was empty, which lets a test read the colour's value
    // afterwards.
    void Field(std::string_view, std::optional<ColorIndex>& value) override { value = ColorIndex(next++); }
    void Field(std::string_view, host::Ref<Entity>&) override {}
    void Field(std::string_view, EntityList&) override {}
    void Field(std::string_view, host::Ref<Mission>&) override {}
    void Field(std::string_view, std::vector<host::Ref<Mission>>&) override {}
    void Field(std::string_view, std::vector<std::int32_t>&) override {}
    void Field(std::string_view, std::optional<std::vector<std::int32_t>>&) override {}
    void Field(std::string_view, std::optional<std::vector<bool>>&) override {}
    void Field(std::string_view, std::optional<std::vector<NormalPieceColorPriority>>&) override {}
    void Field(std::string_view, std::optional<BoosterGlobalSettingIndex>&) override {}
    // Unlike NameRecorder this goes into the nested record with the same counter, so a MinMax uses
    // up two numbers, one for each bound.
    void Field(std::string_view, Record& value) override { value.Fields(*this); }
    void Field(std::string_view, RecordList&) override {}
    void Enum(std::string_view, std::int32_t& value, std::string_view) override { value = next++; }
};

TEST(ParameterRecords, EveryRegisteredKindIsMadeByNameAndByType) {
    ParameterRegistry registry;
    RegisterModelParameters(registry);
    // Without this check an empty registry would pass, since the loop below would test nothing.
    ASSERT_FALSE(registry.Names().empty());
    for (const auto& name : registry.Names()) {
        auto record = registry.Create(name);
        ASSERT_TRUE(record) << name;
        // Applied to a reference to a polymorphic object, typeid gives the object's real type, so
        // the lookups below go by the concrete record and not by Parameter.
        const Parameter& made = *record;
        EXPECT_EQ(made.TypeName(), name);
        EXPECT_EQ(registry.NameOf(typeid(made)), name);
        EXPECT_EQ(registry.Create(typeid(made))->TypeName(), name);
        // A copy is of the same kind and compares equal to its source.
        EXPECT_EQ(record->Clone()->CompareTo(record.get()), 0) << name;
    }
    // An unknown name or type yields null and no exception, so callers have to check the result.
    EXPECT_EQ(registry.Create("NoSuchParameter"), nullptr);
    EXPECT_EQ(registry.Create(typeid(int)), nullptr);
}

TEST(ParameterRecords, FieldTablesListInheritedMembersFirstUnderTheirStoredNames) {
    struct Case {
        std::unique_ptr<Parameter> record;
        std::vector<std::string> names;
    };
    // The names must match letter for letter. Case differs between records, "durability" in one
    // and "Durability" in another, and inherited fields come first, as with "colors" before
    // "durability".
    Case cases[] = {
        {std::make_unique<ZeroParameter>(), {}},
        {std::make_unique<TimeBombParameter>(), {"Color", "timeCount"}},
        {std::make_unique<PortalParameter>(), {"direction", "targetIndex"}},
        {std::make_unique<EntityAndGoalParameter>(), {"AutoCalculated", "Goal", "Entity"}},
        {std::make_unique<ColorAndRectAndDurabilityParameter>(),
         {"x", "y", "width", "height", "durability", "color"}},
        {std::make_unique<ColorListAndRectAndDurabilityParameter>(),
         {"x", "y", "width", "height", "colors", "colorIndices", "durability"}},
        {std::make_unique<DirectionClearParameter>(),
         {"x", "y", "width", "height", "Durability", "Color", "Direction", "Order"}},
        {std::make_unique<ConveyorParameter>(), {"type", "input", "output", "targetIndex"}},
        {std::make_unique<CameraDetailParameter>(),
         {"initialX", "initialY", "x", "y", "cameraType", "searchDirection", "offset", "missions"}},
    };
    // The loop variable is a reference because each case owns its record through a unique_ptr,
    // which cannot be copied.
    for (auto& c : cases)
        EXPECT_EQ(FieldNames(*c.record), c.names) << c.record->TypeName();
}

TEST(ParameterRecords, FieldTablesReachEachStoredMemberOnce) {
    DirectionClearParameter clear;
    IntStamper stamper;
    clear.Fields(stamper);
    // The members are written out in table order, so two swapped entries show up as two wrong
    // numbers. Durability is the fifth field and must hold 104, the colour after it 105.
    EXPECT_EQ(std::vector<std::int32_t>({clear.x, clear.y, clear.width, clear.height, clear.durability,
                                         clear.color->Value(), static_cast<std::int32_t>(clear.direction),
                                         clear.order}),
              std::vector<std::int32_t>({100, 101, 102, 103, 104, 105, 106, 107}));

    BossGlobalSettingParameter boss;
    IntStamper bossStamper;
    boss.Fields(bossStamper);
    EXPECT_EQ(boss.health, 100);
    EXPECT_EQ(static_cast<std::int32_t>(boss.spawnDirection), 101);
    // This is the ninth number handed out, counting from 100, and bool fields use up none.
    EXPECT_EQ(boss.directionChangeProbability, 108);

    CameraDetailParameter window;
    IntStamper windowStamper;
    window.Fields(windowStamper);
    // The four ranges take two numbers each: initialX 100 and 101, initialY 102 and 103, x 104 and
    // 105, y 106 and 107. The two enums then take 108 and 109, which leaves 110 for offset.
    EXPECT_EQ(window.initialX, MinMax(100, 101));
    EXPECT_EQ(window.y, MinMax(106, 107));
    EXPECT_EQ(window.offset, 110);
}

TEST(ParameterRecords, CopiesOwnTheirValuesAndShareTheirPrototypes) {
    DurabilityParameter durable;
    durable.durability = 3;
    auto copy = durable.Clone();
    // Clone returns the base type. The cast down holds because a copy has the same kind as its
    // source.
    static_cast<DurabilityParameter&>(*copy).durability = 1;
    EXPECT_EQ(durable.durability, 3);

    auto prototype = host::MakeRef<PlainEntity>();
    CreatorParameter creator;
    creator.creatorSelections.emplace_back(prototype, true);
    auto creatorCopy = creator.Clone();
    // This reference points into the copy, so creatorCopy has to stay alive while it is used.
    auto& selections = static_cast<CreatorParameter&>(*creatorCopy).creatorSelections;
    // Each record has its own list of selections, so clearing the flag here leaves the source's
    // flag set. The entity inside a selection is not cloned, and both lists point at one
    // prototype.
    selections[0].selected = false;
    EXPECT_TRUE(creator.creatorSelections[0].selected);
    EXPECT_EQ(selections[0].createdEntity.Get(), prototype.Get());

    ColorListAndRectParameter colors;
    colors.colorIndices = std::vector<std::int32_t>{1};
    auto colorsCopy = colors.Clone();
    // The list inside the optional is copied as well, so the source still has one index after this
    // push.
    static_cast<ColorListAndRectParameter&>(*colorsCopy).colorIndices->push_back(4);
    EXPECT_EQ(colors.colorIndices->size(), 1u);
    // An optional that was empty in the source stays empty in the copy.
    EXPECT_FALSE(static_cast<ColorListAndRectParameter&>(*colorsCopy).colors);
}

TEST(ParameterRecords, OrderingByKindAndByDurability) {
    DurabilityParameter three, five;
    three.durability = 3;
    five.durability = 5;
    CountAndDurabilityParameter counted;
    counted.durability = 1;
    ColorParameter color;
    ZeroParameter zeroA, zeroB;
    DurabilityParameter lowest, highest;
    lowest.durability = std::numeric_limits<std::int32_t>::min();
    highest.durability = std::numeric_limits<std::int32_t>::max();

    // Two durability records compare by their difference, 3 - 5 = -2, so callers may rely on the
    // sign but not on getting exactly -1 or 1.
    EXPECT_EQ(three.CompareTo(&five), -2);
    EXPECT_EQ(five.CompareTo(&counted), 4);  // any durability record orders by durability
    // Against null or a record without durability there is nothing to subtract, and the answer is
    // a plain -1.
    EXPECT_EQ(three.CompareTo(&color), -1);
    EXPECT_EQ(three.CompareTo(nullptr), -1);
    EXPECT_EQ(zeroA.CompareTo(&zeroB), 0);
    EXPECT_EQ(zeroA.CompareTo(&color), -1);
    EXPECT_EQ(color.CompareTo(nullptr), -1);
    // The true difference is 4294967295, which in 32 bits reads as -1.
    EXPECT_EQ(highest.CompareTo(&lowest), -1);  // wraps instead of overflowing
}

TEST(ParameterRecords, ColourListHooksFillMissingIndicesFromTheFlags) {
    ColorListAndRectParameter fromFlags;
    // The flags are set at positions 0, 2 and 5, and those positions become the indices.
    fromFlags.colors = std::vector<bool>{true, false, true, false, false, true};
    fromFlags.OnDeserialize();
    EXPECT_EQ(fromFlags.colorIndices, (std::vector<std::int32_t>{0, 2, 5}));

    ColorListAndRectAndDurabilityParameter beforeWrite;
    // Positions 1 and 6 are set, but only the first six slots are read, so just 1 comes out.
    beforeWrite.colors = std::vector<bool>{false, true, false, false, false, false, true};
    beforeWrite.OnSerialize();
    EXPECT_EQ(beforeWrite.colorIndices, (std::vector<std::int32_t>{1}));  // slots past six are not colours

    ColorListAndRectParameter kept;
    kept.colors = std::vector<bool>{true, true, true, true, true, true};
    // Indices that are already there win over the flags, so the six set flags do not replace the
    // 3.
    kept.colorIndices = std::vector<std::int32_t>{3};
    kept.OnDeserialize();
    EXPECT_EQ(kept.colorIndices, (std::vector<std::int32_t>{3}));

    ColorListAndRectParameter shortFlags;
    // With fewer than six flags the hook throws instead of taking the absent ones as false, and no
    // partly filled list is left in colorIndices.
    shortFlags.colors = std::vector<bool>{true, true};
    EXPECT_THROW(shortFlags.OnDeserialize(), std::out_of_range);
    EXPECT_FALSE(shortFlags.colorIndices);
    ColorListAndRectParameter noFlags;
    // Flags that are absent altogether fail with the same exception type as a list that is too
    // short.
    EXPECT_THROW(noFlags.OnSerialize(), std::out_of_range);
}

TEST(ParameterRecords, CreatorDropsSelectionsWithoutEntityAfterReading) {
    test::LogCapture log;
    CreatorParameter creator;
    auto a = host::MakeRef<PlainEntity>();
    auto b = host::MakeRef<PlainEntity>();
    creator.creatorSelections.emplace_back(a, true);
    // The empty selection sits between two good ones, so the checks below also show that the order
    // of the others is kept.
    creator.creatorSelections.emplace_back(nullptr, true);
    creator.creatorSelections.emplace_back(b, false);
    creator.OnDeserialize();
    // Stops the test here on a wrong size, because the next lines index into the list.
    ASSERT_EQ(creator.creatorSelections.size(), 2u);
    EXPECT_EQ(creator.creatorSelections[0].createdEntity.Get(), a.Get());
    EXPECT_EQ(creator.creatorSelections[1].createdEntity.Get(), b.Get());
    EXPECT_TRUE(log.Contains("CreatorParameter.OnDeserialize: Remove null entity: 1"));
    // Dropping a selection is logged but does not count as an error.
    EXPECT_TRUE(log.Errors().empty());
}

TEST(ParameterRecords, TextForms) {
    ColorAndGoalParameter goal;
    goal.color = ColorIndex(2);
    goal.autoCalculated = true;
    goal.goal = 30;
    // A bool prints as True with a capital letter, and the colour prints as its index.
    EXPECT_EQ(goal.ToString(), "(ColorAndGoalParameter: 2, True, 30)");
    DurabilityAndRectParameter rect;
    rect.x = 1;
    rect.y = 2;
    rect.width = 3;
    rect.height = 4;
    rect.durability = 5;
    EXPECT_EQ(rect.ToString(), "(DurabilityAndRectParameter, 1, 2, 3, 4, 5)");
    // The colour record prints the same text as DurabilityAndRectParameter, that name included,
    // with x, y, width, height and durability but no colour.
    EXPECT_EQ(ColorAndRectAndDurabilityParameter().ToString(), "(DurabilityAndRectParameter, 0, 0, 0, 0, 0)");
    // A record without a text form of its own prints just its type name, without brackets or
    // values.
    EXPECT_EQ(PortalParameter().ToString(), "PortalParameter");
}

TEST(SettingRecords, ColourPrioritiesAreFittedToTheColourCount) {
    using P = NormalPieceColorPriority;
    // A list that is too short keeps its entries and is filled up with NONE, and one that is too
    // long is cut at the end.
    EXPECT_EQ(NormalPieceGlobalSettingParameter::Fitted(std::vector<P>{P::HIGH, P::LOW}, 5),
              (std::vector<P>{P::HIGH, P::LOW, P::NONE, P::NONE, P::NONE}));
    EXPECT_EQ(NormalPieceGlobalSettingParameter::Fitted(std::vector<P>(7, P::HIGH), 5),
              std::vector<P>(5, P::HIGH));
    // An empty list and an absent one differ: the first is filled up with NONE, the second gives
    // LOW for every colour.
    EXPECT_EQ(NormalPieceGlobalSettingParameter::Fitted(std::vector<P>{}, 3), std::vector<P>(3, P::NONE));
    EXPECT_EQ(NormalPieceGlobalSettingParameter::Fitted(std::nullopt, 3), std::vector<P>(3, P::LOW));
}

TEST(SettingRecords, BossDefaultsAndSpawnSide) {
    const auto boss = BossGlobalSettingParameter::Defaults();
    EXPECT_EQ(std::vector<std::int32_t>({boss.health, static_cast<std::int32_t>(boss.spawnDirection),
                                         boss.abilityInterval, boss.abilityTargetTileCount,
                                         boss.attackEntityIndex, boss.maxAttackEntityOnScreen, boss.moveTiles,
                                         boss.moveInterval, boss.directionChangeProbability}),
              std::vector<std::int32_t>({10, 2, 3, 3, 4, 10, 3, 0, 50}));
    EXPECT_FALSE(boss.spawnEvenIfNotInMission);

    // A diagonal and NONE both fall back to LEFT, while RIGHT and DOWN stay as stored.
    for (auto [stored, expected] :
         {std::pair{Direction::UP_LEFT, Direction::LEFT}, std::pair{Direction::NONE, Direction::LEFT},
          std::pair{Direction::RIGHT, Direction::RIGHT}, std::pair{Direction::DOWN, Direction::DOWN}}) {
        BossGlobalSettingParameter read;
        read.spawnDirection = stored;
        read.NormalizeSpawnDirection();
        EXPECT_EQ(read.spawnDirection, expected);
    }
}

TEST(SettingRecords, CameraWindowAndStarScores) {
    CameraDetailParameter window;
    // Both bounds belong to the window, so x runs from 2 to 6 inclusive and 7 is outside.
    window.x = MinMax(2, 6);
    window.y = MinMax(0, 8);
    EXPECT_TRUE(window.IsInsideCamera(6, 8));
    EXPECT_TRUE(window.IsInsideCamera(2, 0));
    EXPECT_FALSE(window.IsInsideCamera(7, 8));
    EXPECT_FALSE(window.IsInsideCamera(1, 0));
    // The area takes its four numbers as lowest x, highest x, lowest y, highest y.
    EXPECT_EQ(window.CreateBoardArea(), (BoardArea{2, 6, 0, 8}));

    ScoreParameter stars;
    stars.scores = {100, 200, 300};
    // Stars count from 1, so star 3 reads the last of three scores. Star 0 and star 4 have no
    // entry and give 0.
    EXPECT_EQ(stars.GetScore(1), 100);
    EXPECT_EQ(stars.GetScore(3), 300);
    EXPECT_EQ(stars.GetScore(0), 0);
    EXPECT_EQ(stars.GetScore(4), 0);
}

TEST(SettingRecords, NewRecordsStartAsTheFilesExpect) {
    EXPECT_EQ(SpawnConditionParameter().maxRate, 1.0f);
    EXPECT_EQ(SpawnConditionParameter().spawnProbability, 1.0f);
    // A bare record allows a count of 0, whereas Defaults below sets 100, so the two ways of
    // making one are not interchangeable.
    EXPECT_EQ(SpawnConditionParameter().maxCount, 0);
    EXPECT_EQ(ReverseGravityGlobalSettingParameter().fillLength, 1);
    auto prototype = host::MakeRef<PlainEntity>();
    const auto spawn = SpawnConditionParameter::Defaults(prototype);
    EXPECT_EQ(spawn.maxCount, 100);
    EXPECT_EQ(spawn.spawnCountPerTurn, 1);
    // The setting points at the given prototype itself and not at a clone of it.
    EXPECT_EQ(spawn.creatorEntity.Get(), prototype.Get());
}

TEST(SettingRecords, BoosterIndexEquality) {
    test::LogCapture log;
    const BoosterGlobalSettingIndex two(2);
    EXPECT_TRUE(SameBoosterIndex(two, BoosterGlobalSettingIndex(2)));
    EXPECT_FALSE(SameBoosterIndex(two, BoosterGlobalSettingIndex(3)));
    EXPECT_FALSE(SameBoosterIndex(two, std::nullopt));
    EXPECT_FALSE(SameBoosterIndex(std::nullopt, two));
    // This has to come before the next comparison, because two missing indices count as equal but
    // leave a message in the log.
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(SameBoosterIndex(std::nullopt, std::nullopt));
    EXPECT_TRUE(log.Contains("Both BoosterGlobalSettingIndexes are null!"));
}

}  // namespace
