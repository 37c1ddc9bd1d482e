/*
 * Loads hand-built level records into a fresh controller and checks the tiles, entities, missions
 * and settings that come out, then saves some boards and reads the stored form back. Small
 * builders nest a piece in a tile and tiles in a level. The fixture turns that record into JSON
 * text before loading, so a test passes through the parser as well as the converter. Tests that
 * expect a throw, edit the text or need another controller call the loader themselves, because
 * they must still hold the controller afterwards or choose its type.
 */
#include <gtest/gtest.h>

#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/serializer/json_record.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/serializer/level_fixture.h"
#include "kestrova/serializer/level_records.h"
#include "support/log_capture.h"

namespace test {
namespace {

// The entity's parameter is itself JSON text held in a string, so Piece(2) carries {"Color":2} and
// is decoded in a second step after the level text.
JsonEntity Piece(int color) {
    return JsonEntity{1, 0, R"({"Color":)" + std::to_string(color) + "}"};
}
// The drop list holds 0, which loads as DOWN. Because the list is not empty, the single direction
// after it plays no part.
JsonTile TileOf(std::vector<JsonEntity> entities) {
    return JsonTile{true, false, std::vector<std::int32_t>{0}, 0, std::move(entities)};
}
// The goal is what the mission test reads back to tell one stored mission from another.
JsonMission Destroy(int goal) {
    return JsonMission{1, Piece(0), R"({"AutoCalculated":false,"Goal":)" + std::to_string(goal) + "}"};
}

// The height follows from the tile count: 8 tiles at width 4 give 2 rows. Width 0 takes height 1
// instead of dividing by zero. The division drops a remainder, so pass whole rows.
JsonLevel Level(int width, std::vector<JsonTile> tiles) {
    JsonLevel level;
    level.width = width;
    level.height = width > 0 ? static_cast<int>(tiles.size()) / width : 1;
    level.tiles = std::move(tiles);
    level.allowedMove = 20;
    // An empty list, not an absent one: a level whose mission list is absent fails to load.
    level.missions.emplace();
    return level;
}

class LevelConverterTest : public ::testing::Test {
  protected:
    host::Ref<TestPlayController> Load(const JsonLevel& level) {
        auto controller = host::MakeRef<TestPlayController>(*world.initializer);
        json_level::Load(*controller, RecordToJsonText(level));
        return controller;
    }
    // The tile must hold a piece, since the result of Piece() is dereferenced unchecked.
    int ColorOf(Tile& tile) { return world.ParameterOf<ColorParameter>(*tile.Piece()).color->Value(); }

    LevelWorld world;
};

TEST_F(LevelConverterTest, TilesTakeTheirPlaceFromTheirOrder) {
    struct Case {
        int width;
        int count;
        int record;
        int x, y;
    };
    // With a width, x is the record number modulo the width and y is the quotient: record 10 at
    // width 9 gives 1 and 1, record 7 at width 4 gives 3 and 1. Width 0 keeps all three tiles in
    // one row, so record 2 lands at 2, 0.
    for (const auto& c : {Case{9, 81, 10, 1, 1}, Case{0, 3, 2, 2, 0}, Case{4, 8, 7, 3, 1}}) {
        SCOPED_TRACE(c.width);
        // Only the record under test gets a piece, so finding one at the expected place shows that
        // the contents moved with the position.
        std::vector<JsonTile> tiles(static_cast<std::size_t>(c.count), TileOf({}));
        (*tiles[static_cast<std::size_t>(c.record)].entities).push_back(Piece(2));
        const auto controller = Load(Level(c.width, tiles));
        ASSERT_EQ(controller->Tiles().size(), static_cast<std::size_t>(c.count));
        const auto& tile = *controller->Tiles()[static_cast<std::size_t>(c.record)];
        EXPECT_EQ(tile.X(), c.x);
        EXPECT_EQ(tile.Y(), c.y);
        ASSERT_TRUE(tile.Piece());
    }
}

TEST_F(LevelConverterTest, ANullTileLeavesThatTileAsTheBoardMadeIt) {
    // This tile differs from a board-made one in visibility, direction and contents, so any stored
    // value that leaked through would show below.
    JsonTile stored = TileOf({Piece(2)});
    stored.visible = false;
    stored.dropDirections = std::vector<std::int32_t>{2};
    std::string text = RecordToJsonText(Level(3, {TileOf({Piece(1)}), stored, TileOf({Piece(3)})}));
    const std::string tile = RecordToJsonText(stored);
    // The tile's own text must occur unchanged inside the level text. If it did not, find would
    // return npos and replace would throw, so the test cannot pass without the swap.
    text.replace(text.find(tile), tile.size(), "null");

    auto controller = host::MakeRef<TestPlayController>(*world.initializer);
    json_level::Load(*controller, text);
    ASSERT_EQ(controller->Tiles().size(), 3u);
    const Tile& made = *controller->Tiles()[1];
    EXPECT_EQ(made.X(), 1);
    EXPECT_TRUE(made.IsVisible());
    EXPECT_EQ(made.DropDirections(), std::vector<Direction>{Direction::DOWN});
    EXPECT_EQ(made.Entities().Count(), 0);
    EXPECT_EQ(ColorOf(*controller->Tiles()[0]), 1);
    EXPECT_EQ(ColorOf(*controller->Tiles()[2]), 3);
}

TEST_F(LevelConverterTest, ATileWithoutDropDirectionsTakesItsSingleOne) {
    // The stored codes are 0 for DOWN, 2 for LEFT, 4 for UP and 6 for RIGHT. An empty list and an
    // absent one both fall back to the single direction, while the third tile keeps its list in
    // stored order.
    auto level = Level(3, {TileOf({}), TileOf({}), TileOf({})});
    (*level.tiles)[0].dropDirections = std::vector<std::int32_t>{};
    (*level.tiles)[0].dropDirection = 6;
    (*level.tiles)[1].dropDirections.reset();
    (*level.tiles)[1].dropDirection = 4;
    (*level.tiles)[2].dropDirections = std::vector<std::int32_t>{2, 0};
    auto controller = Load(level);
    EXPECT_EQ(controller->Tiles()[0]->DropDirections(), std::vector<Direction>{Direction::RIGHT});
    EXPECT_EQ(controller->Tiles()[1]->DropDirections(), std::vector<Direction>{Direction::UP});
    EXPECT_EQ(controller->Tiles()[2]->DropDirections(),
              (std::vector<Direction>{Direction::LEFT, Direction::DOWN}));

    // Saved, a tile carries its list and never the single direction.
    const auto saved = RecordFromJsonText<JsonLevel>(json_level::Save(*controller));
    // The 6 that was loaded as a single direction has moved into the list, and the single field is
    // back at 0.
    EXPECT_EQ((*saved.tiles)[0].dropDirections, std::vector<std::int32_t>{6});
    EXPECT_EQ((*saved.tiles)[0].dropDirection, 0);

    // The binary form has no single direction: an empty list loads as DOWN.
    auto binary = DeserializeRecord<BinaryLevel>(binary_level::Save(*controller));
    (*binary.tiles)[0].dropDirections = std::vector<std::int32_t>{};
    auto fromBinary = host::MakeRef<TestPlayController>(*world.initializer);
    binary_level::Load(*fromBinary, SerializeRecord(binary));
    EXPECT_EQ(fromBinary->Tiles()[0]->DropDirections(), std::vector<Direction>{Direction::DOWN});
}

TEST_F(LevelConverterTest, AnUnknownEntityOrABrokenParameterCostsOnlyThatObject) {
    LogCapture log;
    // The second entity has an index without a template, the third a parameter text cut off inside
    // a name. The first is dropped; the other is still made, which leaves two entities on the
    // tile.
    auto level = Level(2, {TileOf({Piece(2), JsonEntity{4242, 0, "{}"}, JsonEntity{304, 0, "{\"Dura"}}),
                           TileOf({Piece(2)})});
    const auto controller = Load(level);
    auto& first = *controller->Tiles()[0];
    ASSERT_EQ(first.Entities().Count(), 2u);
    EXPECT_EQ(first.Entities().List()[0]->Index(), kPiece);
    EXPECT_EQ(ColorOf(first), 2);
    // The lock keeps its template's durability.
    EXPECT_EQ(world.ParameterOf<DurabilityParameter>(*first.Entities().List()[1]).durability, 1);
    EXPECT_TRUE(log.Contains("Initializer.EntityTemplates Not Contain 4242"));
    EXPECT_TRUE(log.Contains("<color=red>Deserialize Failed:"));
    EXPECT_TRUE(log.Contains("<color=red>data.extraParameter: {\"Dura</color>"));
    EXPECT_EQ(ColorOf(*controller->Tiles()[1]), 2);
}

TEST_F(LevelConverterTest, TwoEntitiesOnOneLayerFailTheLoadAtThatTile) {
    LogCapture log;
    auto controller = host::MakeRef<TestPlayController>(*world.initializer);
    const auto level = Level(2, {TileOf({Piece(1)}), TileOf({Piece(1), Piece(2)})});
    EXPECT_ANY_THROW(json_level::Load(*controller, RecordToJsonText(level)));
    EXPECT_TRUE(log.Contains("<color=red>Entity Conversion Failed: Layer entity already have </color>"));
    // The load is not rolled back: the first tile stays on the board and the failing one is not
    // added.
    EXPECT_EQ(controller->Tiles().size(), 1u);
}

TEST_F(LevelConverterTest, MissionsFillTheSlotsInStoredOrder) {
    LogCapture log;
    struct Case {
        std::vector<JsonMission> stored;
        std::vector<int> goals;  // -1 for an empty slot
    };
    const JsonMission unknown{2, Piece(0), "{}"};
    // Four slots are filled by position. Missions five and six are ignored, missing ones leave
    // null slots, and a mission that cannot be created keeps its slot empty, so goal 3 stays third
    // instead of moving up.
    const std::vector<Case> cases = {
        {{Destroy(1), Destroy(2), Destroy(3), Destroy(4), Destroy(5), Destroy(6)}, {1, 2, 3, 4}},
        {{Destroy(1), Destroy(2)}, {1, 2, -1, -1}},
        {{Destroy(1), unknown, Destroy(3)}, {1, -1, 3, -1}},
    };
    for (const auto& c : cases) {
        auto level = Level(1, {TileOf({})});
        level.missions = c.stored;
        const auto controller = Load(level);
        std::vector<int> goals;
        for (const auto& mission : controller->Missions())
            goals.push_back(mission ? static_cast<const GoalParameter*>(mission->GetParameter())->goal : -1);
        EXPECT_EQ(goals, c.goals);
    }
    EXPECT_TRUE(log.Contains("<color=red>CreateMission Failed: 2</color>"));

    // A level without a mission list fails once its tiles and moves are in place.
    auto level = Level(1, {TileOf({})});
    level.missions.reset();
    auto controller = host::MakeRef<TestPlayController>(*world.initializer);
    EXPECT_ANY_THROW(json_level::Load(*controller, RecordToJsonText(level)));
    EXPECT_EQ(controller->Tiles().size(), 1u);
    EXPECT_EQ(controller->GetAllowedMove(), 20);
}

TEST_F(LevelConverterTest, StoredSettingsReplaceTheParametersOfEqualSettings) {
    LogCapture log;
    auto level = Level(1, {TileOf({})});
    // Setting 11 meets the controller's reverse gravity setting and hands it the stored parameter.
    // Setting 12 cannot be created, which is logged without stopping the load.
    level.globalSettings = std::vector<JsonGlobalSetting>{{11, R"({"fillLength":3})"}, {12, "{}"}};
    const auto controller = Load(level);
    auto* gravity = controller->GetGlobalSetting<RecordSetting<ReverseGravityGlobalSettingParameter>>(
        GlobalSettingIndex::REVERSE_GRAVITY);
    ASSERT_TRUE(gravity);
    EXPECT_EQ(gravity->parameter->fillLength, 3);
    // Completion runs once for a setting that was stored, after which its new parameter is in
    // place.
    EXPECT_EQ(gravity->afterLoadCalls, 1);
    // The boss setting that nothing stored keeps its own parameter and is not completed.
    auto* boss =
        controller->GetGlobalSetting<RecordSetting<BossGlobalSettingParameter>>(GlobalSettingIndex::BOSS);
    EXPECT_EQ(boss->afterLoadCalls, 0);
    EXPECT_TRUE(log.Contains("<color=red>Initializer.CreateGlobalSetting Not Contain BOOSTER</color>"));
}

TEST_F(LevelConverterTest, SavingStoresMovesLeftRealMissionsAndRootTilesOnly) {
    auto controller = world.EmptyBoard(2, 1);
    controller->SetAllowedMove(18);
    auto rect = world.Make(kLock);
    // One entity is put on both tiles, like a piece that covers two cells. Marked this way it is
    // stored with the first tile only, so a later load does not make it twice.
    rect->rootOnly = true;
    controller->Tiles()[0]->AddEntity(rect);
    controller->Tiles()[1]->AddEntity(rect);
    // The null slot is left out of the saved list, which is why one mission is expected from two
    // slots.
    controller->Missions() = {world.initializer->missionTemplates.at(MissionIndex::DESTROY_ENTITY)->Clone(),
                              nullptr};
    controller->Missions()[0]->missionEntity = world.Make(kPiece);
    const auto saved = RecordFromJsonText<JsonLevel>(json_level::Save(*controller));
    EXPECT_EQ(saved.allowedMove, 18);
    EXPECT_EQ(saved.missions->size(), 1u);
    EXPECT_EQ((*saved.tiles)[0].entities->size(), 1u);
    EXPECT_TRUE((*saved.tiles)[1].entities->empty());
    EXPECT_FALSE(saved.description);

    // An entity without a parameter cannot be stored.
    controller->Tiles()[1]->AddEntity(host::MakeRef<TestPiece>());
    EXPECT_ANY_THROW(json_level::Save(*controller));
}

TEST_F(LevelConverterTest, DerivedParameterMembersAreFilledBeforeTheEntityTakesThem) {
    // An editor level of a collector stored with the older colour flags only.
    auto level =
        Level(1, {TileOf({JsonEntity{118, 0,
                                     R"({"colors":[true,false,true,false,false,true],"colorIndices":null,)"
                                     R"("x":0,"y":0,"width":1,"height":1})"}})});
    const auto controller = Load(level);
    const auto& collector =
        world.ParameterOf<ColorListAndRectParameter>(*controller->Tiles()[0]->Entities().List()[0]);
    // Each index is the position of a true flag: true, false, true, false, false, true gives 0, 2
    // and 5.
    EXPECT_EQ(collector.colorIndices, (std::vector<std::int32_t>{0, 2, 5}));
}

}  // namespace
}  // namespace test

namespace test {
namespace {

TEST_F(LevelConverterTest, TheEditorKeepsItsDescription) {
    auto level = Level(1, {TileOf({Piece(2)})});
    level.author = "ann";
    auto editor = host::MakeRef<EditGameController>(*world.initializer, nullptr);
    json_level::Load(*editor, RecordToJsonText(level));
    EXPECT_EQ(editor->Description(), "");  // a text without one gives the empty text
    editor->SetDescription("two colours only");
    const auto saved = json_level::Save(*editor);
    auto again = host::MakeRef<EditGameController>(*world.initializer, nullptr);
    json_level::Load(*again, saved);
    EXPECT_EQ(again->Description(), "two colours only");
    EXPECT_EQ(again->Author(), "ann");
    // Saving the reloaded level must give the same text character for character, so nothing the
    // editor stores is lost or changed by a round trip.
    EXPECT_EQ(json_level::Save(*again), saved);
    // A play controller neither reads nor writes it.
    auto play = Load(RecordFromJsonText<JsonLevel>(saved));
    EXPECT_FALSE(RecordFromJsonText<JsonLevel>(json_level::Save(*play)).description);
}

}  // namespace
}  // namespace test
