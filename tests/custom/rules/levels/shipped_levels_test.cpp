// The shipped levels as a set: numbering, colours, difficulty labels, the palette they cover and
// the pace at which they bring in obstacles. That each one loads without a warning and passes the
// level checks is the content build's business (it fails otherwise).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "custom/rules/play/custom_play_game_controller.h"
#include "host/core/json.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/serializer/level_names.h"
#include "level_player.h"

namespace levels_test {
namespace {

using kestrova::EntityIndex;
using kestrova::GlobalSettingIndex;

// The kind of an entity as the editor's palette tells kinds apart.
using Kind = std::pair<EntityIndex, int>;

struct LoadedLevel {
    int number = 0;
    int colours = 0;
    int difficulty = 0;  // 0 normal, 1 hard, 2 very hard
    std::set<Kind> kinds;
};

class ShippedLevels : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const int number : LevelNumbers()) {
            auto controller = host::MakeRef<custom::CustomEditGameController>(initializer, nullptr);
            kestrova::json_level::Load(*controller, ReadLevel(number));
            LoadedLevel level;
            level.number = number;
            for (const auto priority :
                 controller
                     ->GetGlobalSetting<kestrova::NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE)
                     ->ColorPriorities())
                if (priority != kestrova::NormalPieceColorPriority::NONE) ++level.colours;
            const auto* difficulty = controller->GetGlobalSetting<kestrova::DifficultyGlobalSetting>(
                GlobalSettingIndex::DIFFICULTY);
            if (difficulty->parameter->veryHard)
                level.difficulty = 2;
            else if (difficulty->parameter->hard)
                level.difficulty = 1;
            for (const auto& tile : controller->Tiles())
                for (const auto& entity : tile->Entities().List())
                    level.kinds.emplace(entity->Index(), entity->displayType);
            levels.push_back(std::move(level));
        }
    }

    RulesApp app;
    custom::CustomGameInitializer initializer;
    std::vector<LoadedLevel> levels;
};

TEST_F(ShippedLevels, AreNumberedOneToSixtyWithThreeToFiveColours) {
    ASSERT_EQ(levels.size(), 60u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].number, static_cast<int>(i) + 1);
        EXPECT_GE(levels[i].colours, 3) << "level " << levels[i].number;
        EXPECT_LE(levels[i].colours, 5) << "level " << levels[i].number;
    }
}

// The level map's labels come from the difficulty table; the level's own setting must agree, and a
// hard level must come now and then.
TEST_F(ShippedLevels, DifficultyAgreesWithTheTable) {
    std::ifstream in(std::filesystem::path(GF_SOURCE_DIR) / "content/data/MASTER/LevelsDifficulty.json");
    const auto table = host::json::ParseOrThrow(std::string(std::istreambuf_iterator<char>(in), {}));
    int hard = 0;
    for (const auto& level : levels) {
        const auto* label = table.Find(std::to_string(level.number));
        ASSERT_NE(label, nullptr) << "level " << level.number;
        EXPECT_EQ(level.difficulty, label->AsInt()) << "level " << level.number;
        if (level.difficulty > 0) ++hard;
    }
    EXPECT_GE(hard, 6);
}

// Every kind a designer can place (tile switches and the eraser aside) is met in some level.
TEST_F(ShippedLevels, MeetEveryKindOfThePalette) {
    std::set<Kind> met;
    for (const auto& level : levels)
        met.insert(level.kinds.begin(), level.kinds.end());
    std::set<Kind> missing;
    for (const auto& entity : initializer.ForPlacementEntities())
        if (entity && entity->GetParameter()) {
            const Kind kind{entity->Index(), entity->displayType};
            if (!met.contains(kind)) missing.insert(kind);
        }
    for (const auto& [index, display] : missing)
        ADD_FAILURE() << "no level holds " << kestrova::EnumText(index) << " drawn as " << display;
}

// A new obstacle comes alone, and never first on a hard level.
TEST_F(ShippedLevels, BringInOneNewObstacleAtATimeOnAnEasyLevel) {
    const std::set<EntityIndex> pieces{EntityIndex::NORMAL_PIECE, EntityIndex::LINE_PIECE,
                                       EntityIndex::BOMB_PIECE,   EntityIndex::RAINBOW_PIECE,
                                       EntityIndex::CROSS_PIECE,  EntityIndex::DEFAULT_CREATOR};
    std::set<EntityIndex> seen = pieces;
    for (const auto& level : levels) {
        std::set<EntityIndex> fresh;
        for (const auto& [index, display] : level.kinds)
            if (!seen.contains(index)) fresh.insert(index);
        EXPECT_LE(fresh.size(), 1u) << "level " << level.number;
        if (!fresh.empty()) {
            EXPECT_EQ(level.difficulty, 0)
                << "level " << level.number << " brings in " << kestrova::EnumText(*fresh.begin());
        }
        seen.insert(fresh.begin(), fresh.end());
    }
}

}  // namespace
}  // namespace levels_test
