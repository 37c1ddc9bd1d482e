/*
 * Decides through small levels when a treasure piece may fall and which kind it is. Each test
 * builds a TreasureLevel, which fills a board, adds the goals, picks the treasure setting out of
 * the controller and starts it. The tests then call CanSpawn and Spawn on that setting directly,
 * without playing a turn. CanSpawn first needs a goal that the board does not cover, then applies
 * the minimum, the limit per turn and the interval. Spawn picks the kind by shortfall and updates
 * the counters that the next CanSpawn reads, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/global_settings.h"
#include "custom/rules/entities/rect_pieces.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using custom::CustomTreasurePiece;
using Type = CustomTreasurePiece::TYPE;

// Serves both the pieces on the board and the goals' own entities, so the two agree in kind and
// size: 2x2 for a big one, 1x1 for a small one.
host::Ref<Entity> Sinker(Type type) {
    return type == Type::Big ? host::MakeRef<CustomTreasurePiece>(type, 2, 2)
                             : host::MakeRef<CustomTreasurePiece>(type, 1, 1);
}

struct Goal {
    Type kind;
    int count;
};

// A level with treasure goals, some sinkers already on its bottom row and the treasure setting of
// the catalogue with a minimum of `minCount` on the board.
struct TreasureLevel {
    // The board, its sinkers and the missions are in place before the setting starts, so
    // OnStartGame sees the finished level.
    TreasureLevel(std::vector<Goal> goals, std::vector<Type> onBoard, int minCount = 0) {
        controller = host::MakeRef<test::TestPlayController>(initializer);
        // The board is four tiles wide and each sinker takes the next tile of row 0, so onBoard
        // can name at most four.
        test::Board::Fill(*controller, {"R G B Y", "G B Y R"}, [&](PlayGameController& board) {
            int x = 0;
            for (Type kind : onBoard) {
                Tile& tile = *board.GetTile(x++, 0);
                // The tile's coloured piece goes first, so that the sinker is the only piece left
                // there.
                tile.RemoveEntity(tile.Piece());
                tile.AddEntity(Sinker(kind));
            }
            for (const Goal& goal : goals) {
                auto mission = host::MakeRef<DestroyEntityMission>(Sinker(goal.kind));
                mission->SetGoal(goal.count);
                board.Missions().push_back(mission);
            }
        });
        // The controller lists its settings by a common base, so the cast picks out the treasure
        // one. The raw pointer does not own it and is for use only while the controller lives.
        for (const auto& held : controller->GlobalSettings())
            if (auto* treasure = dynamic_cast<custom::CustomTreasureSpawnGlobalSetting*>(held.Get()))
                setting = treasure;
        setting->parameter->minCount = minCount;
        setting->OnStartGame(*controller);
    }
    // The destructor body runs before any member is destroyed, so the controller shuts down while
    // the initializer it was built with still exists.
    ~TreasureLevel() { controller->DestroySelf(); }

    custom::CustomGameInitializer initializer;
    host::Ref<test::TestPlayController> controller;
    custom::CustomTreasureSpawnGlobalSetting* setting = nullptr;
};

TEST(TreasureSpawn, FallsOnlyWhileSomeTreasureGoalIsShort) {
    struct Case {
        const char* name;
        std::vector<Goal> goals;
        std::vector<Type> onBoard;
        int minCount;
        bool spawns;
    };
    // The first two cases set a minimum of 5 on boards with fewer sinkers, which shows that the
    // minimum alone never makes a treasure fall. In the fourth, three are asked for and two are
    // there, so the goal is one short.
    const Case cases[] = {
        {"no treasure goal, whatever the minimum", {}, {}, 5, false},
        {"every goal covered by the board",
         {{Type::Small, 1}, {Type::Big, 1}},
         {Type::Small, Type::Big},
         5,
         false},
        {"one goal short, below the minimum",
         {{Type::Small, 1}, {Type::Big, 2}},
         {Type::Small, Type::Big},
         5,
         true},
        // A short goal goes on to the count rules; here nothing holds them back.
        {"one goal short, at the minimum", {{Type::Small, 3}}, {Type::Small, Type::Small}, 0, true},
        // A big sinker covers four tiles and counts once.
        {"a big sinker on the board, two asked for", {{Type::Big, 2}}, {Type::Big}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreasureLevel level(c.goals, c.onBoard, c.minCount);
        EXPECT_EQ(level.setting->CanSpawn(*level.controller), c.spawns);
    }
}

TEST(TreasureSpawn, TheCountRulesApplyWithoutARandomDraw) {
    // Four are asked for and none is on the board, so the goal stays short even after two spawns.
    // Each refusal below thus comes from a count rule and not from a covered goal.
    TreasureLevel level({{Type::Small, 4}}, {});
    level.setting->parameter->spawnProbability = 0;  // never drawn
    level.setting->parameter->maxRate = 0;           // never applied
    level.setting->parameter->spawnCountPerTurn = 2;
    EXPECT_TRUE(level.setting->CanSpawn(*level.controller));
    level.setting->Spawn(*level.controller);
    EXPECT_TRUE(level.setting->CanSpawn(*level.controller));
    level.setting->Spawn(*level.controller);
    EXPECT_FALSE(level.setting->CanSpawn(*level.controller));  // two this turn
    // Clearing the count lifts the limit per turn, which leaves the running interval as the only
    // reason to refuse.
    level.setting->remainTurn = 1;
    level.setting->spawnCount = 0;
    EXPECT_FALSE(level.setting->CanSpawn(*level.controller));  // the interval runs
    // The interval still runs and the maximum is now 0, yet the minimum of 1 wins because the test
    // never put a spawned piece on the board.
    level.setting->parameter->maxCount = 0;
    level.setting->parameter->minCount = 1;
    EXPECT_TRUE(level.setting->CanSpawn(*level.controller));  // below the minimum, always
}

TEST(TreasureSpawn, DropsTheKindTheNeediestGoalAsksFor) {
    struct Case {
        const char* name;
        std::vector<Goal> goals;
        std::vector<Type> onBoard;
        Type expected;
    };
    // Need is the goal's count minus what the board holds. In the last case big is 2 - 0 = 2 and
    // small is 3 - 1 = 2, so the earlier goal wins, although small has the larger count.
    const Case cases[] = {
        {"the short one of two", {{Type::Small, 1}, {Type::Big, 2}}, {Type::Small, Type::Big}, Type::Big},
        {"the larger shortfall", {{Type::Small, 2}, {Type::Big, 3}}, {}, Type::Big},
        {"equal shortfalls: the first goal", {{Type::Big, 2}, {Type::Small, 3}}, {Type::Small}, Type::Big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreasureLevel level(c.goals, c.onBoard);
        // Compared as a difference, so the check does not depend on where the counter stands after
        // the start.
        const int before = level.setting->spawnCount;
        host::Ref<Entity> dropped = level.setting->Spawn(*level.controller);
        ASSERT_NE(dropped, nullptr);
        // A treasure piece carries its kind in displayType, which is how the kind can be read
        // through a plain Entity.
        EXPECT_EQ(dropped->displayType, static_cast<int>(c.expected));
        EXPECT_EQ(level.setting->spawnCount, before + 1);
        EXPECT_TRUE(level.setting->spawnedPreviousTurn);
        // A copy, not the goal's own entity.
        for (const auto& mission : level.controller->Missions())
            EXPECT_NE(dropped.Get(), mission->missionEntity.Get());
    }
}

}  // namespace
