/*
 * Pins down the stored shape of whole level records, in bytes and in JSON text, without building a
 * game board. Small records are filled by hand, written, and compared with spelled-out output, or
 * damaged and shortened input is read to see which members stay absent and what is refused. The
 * binary tests share one level with a single tile.
 */
#include "kestrova/serializer/level_records.h"

#include <gtest/gtest.h>

#include "kestrova/serializer/json_record.h"

namespace kestrova {
namespace {

// Each value keeps its low eight bits, so 256 would turn into 0. Numbers wider than a byte are
// therefore spelled out byte by byte, lowest first.
Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

BinaryLevel OneTileLevel() {
    BinaryLevel level;
    level.width = 1;
    level.height = 1;
    // The drop directions are absent while the entity list is present but empty. The two are
    // stored differently: an absent list as -1, an empty one as a count of 0.
    level.tiles.emplace().push_back(BinaryTile{true, false, std::nullopt, 0, std::vector<BinaryEntity>{}});
    level.allowedMove = 5;
    level.missions.emplace();
    level.globalSettings.emplace();
    level.author = "a";
    return level;
}

// A record's length counts its own four bytes: 4 + 12 + 14 + 12 + 5 = 47 for the level, and 4 + 1
// + 1 + 4 + 4 = 14 for the tile inside it.
TEST(LevelRecords, BinaryLevelIsExactToTheByte) {
    const auto bytes = SerializeRecord(OneTileLevel());
    const Bytes expected =
        B({47, 0, 0, 0,                                             // level length
           1,  0, 0, 0, 1,  0, 0,    0,    1,    0,    0, 0,        // one tile
           14, 0, 0, 0, 1,  0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,  // no drop directions, no entities
           5,  0, 0, 0, 0,  0, 0,    0,    0,    0,    0, 0,        // moves, missions, settings
           1,  0, 0, 0, 'a'});
    EXPECT_EQ(bytes, expected);
}

TEST(LevelRecords, OlderBinaryLevelWithoutAuthorReadsInFull) {
    auto bytes = SerializeRecord(OneTileLevel());
    // The author takes a four-byte length and one letter, so 47 bytes become 42.
    bytes.resize(bytes.size() - 5);  // drop the author item and patch the length
    // Patching the lowest length byte is enough as long as the size stays below 256, since the
    // other three are already zero.
    bytes[0] = static_cast<std::uint8_t>(bytes.size());
    const auto level = DeserializeRecord<BinaryLevel>(bytes);
    EXPECT_FALSE(level.author);
    EXPECT_EQ(level.allowedMove, 5);
    ASSERT_TRUE(level.tiles);
    EXPECT_EQ(level.tiles->size(), 1u);
    // The list is present though empty, which differs from the absent mission list below.
    EXPECT_TRUE(level.globalSettings);
    // A level cut before its mission list has none, which the loader refuses.
    bytes.resize(4 + 4 + 4 + 18 + 4);
    bytes[0] = static_cast<std::uint8_t>(bytes.size());
    EXPECT_FALSE(DeserializeRecord<BinaryLevel>(bytes).missions);
}

TEST(LevelRecords, MissionWithoutEntityRecordCannotBeWritten) {
    BinaryMission mission;
    EXPECT_THROW(SerializeRecord(mission), BinaryFormatError);
    mission.entityData.emplace();
    // The sum is 28: length, mission index, a 16-byte entity record, and a parameter marked as
    // absent. The entity record is itself four numbers, the first being its length.
    EXPECT_EQ(SerializeRecord(mission).size(), 4u + 4 + (4 + 4 + 4 + 4) + 4);
}

TEST(LevelRecords, JsonLevelKeepsKeyOrderAndEveryMember) {
    JsonLevel level;
    level.width = 2;
    level.height = 1;
    auto& tiles = level.tiles.emplace();
    // The entity's parameter is JSON held as text, so its quotes come out escaped in the level's
    // own text instead of as a nested object.
    tiles.push_back(JsonTile{true, false, std::vector<std::int32_t>{0}, 0,
                             std::vector<JsonEntity>{JsonEntity{1, 0, std::string(R"({"Color":2})")}}});
    tiles.push_back(JsonTile{false, false, std::vector<std::int32_t>{0}, 0, std::vector<JsonEntity>{}});
    level.allowedMove = 20;
    // Set but empty, so it is written as []. The global settings and description are left unset
    // and come out as null, with their keys kept.
    level.missions.emplace();
    level.author = "ann";
    EXPECT_EQ(
        RecordToJsonText(level),
        R"({"width":2,"height":1,"tiles":[{"visible":true,"canPassThroughPiece":false,"dropDirections":[0],)"
        R"("dropDirection":0,"entities":[{"index":1,"displayType":0,"extraParameter":"{\"Color\":2}"}]},)"
        R"({"visible":false,"canPassThroughPiece":false,"dropDirections":[0],"dropDirection":0,"entities":[]}],)"
        R"("allowedMove":20,"missions":[],"globalSettings":null,"author":"ann","description":null})");
}

TEST(LevelRecords, JsonReadingMatchesKeysLooselyAndTypesStrictly) {
    const auto level = RecordFromJsonText<JsonLevel>(
        R"({"Width":3,"unknown":[1,2],"tiles":[{"dropDirections":[],"dropDirection":6,"entities":null}],"author":null})");
    EXPECT_EQ(level.width, 3);
    EXPECT_EQ(level.height, 0);
    ASSERT_TRUE(level.tiles);
    EXPECT_EQ((*level.tiles)[0].dropDirection, 6);
    EXPECT_FALSE((*level.tiles)[0].entities);
    EXPECT_FALSE(level.missions);
    EXPECT_FALSE(level.author);
    // A null tile is an absent one; a null mission or entity has no record to stand for.
    const auto holed = RecordFromJsonText<JsonLevel>(R"({"tiles":[null,{"visible":true}]})");
    // The null tile keeps its place in the list, so the tile after it does not move up to a wrong
    // board position.
    ASSERT_EQ(holed.tiles->size(), 2u);
    EXPECT_TRUE((*holed.tiles)[0].absent);
    EXPECT_FALSE((*holed.tiles)[1].absent);

    // Covers wrong types, null where a value is needed, roots that are no object, and text cut
    // short. 4294967296 is 2 to the power of 32, which would become 0 if it were cut to 32 bits.
    for (const char* bad :
         {R"({"width":"3"})", R"({"width":null})", R"({"width":4294967296})", R"({"missions":[null]})",
          R"({"tiles":[{"entities":[null]}]})", R"({"author":5})", "null", "", "[1]", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RecordFromJsonText<JsonLevel>(bad), JsonFormatError);
    }
    // Nesting beyond the cap is refused before it can exhaust the stack.
    const std::string deep = R"({"author":)" + std::string(10000, '[') + std::string(10000, ']') + "}";
    // The brackets balance, so the text is not refused merely for being cut short.
    EXPECT_THROW(RecordFromJsonText<JsonLevel>(deep), JsonFormatError);
}

}  // namespace
}  // namespace kestrova
