/*
 * Runs the game's level checks against small boards and counts the warnings and errors that come
 * back. Level turns rows of text into a loaded board, after which a test adds the entities in
 * question or has them placed before loading through a callback. One verifier is then run on the
 * controller, and its messages are searched for the tile or piece at fault. The last test looks at
 * the initializer's own list of verifiers instead.
 */
#include "custom/rules/config/level_verifiers.h"

#include <gtest/gtest.h>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/entities/spreaders.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/spreaders.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;

// A level of the game's initializer, filled from rows of the engine's board text.
struct Level {
    // The callback is handed on to Fill and is empty by default. Tests that need missions,
    // settings or devices in place before the level loads pass one.
    explicit Level(std::vector<std::string> rows, std::function<void(PlayGameController&)> beforeLoad = {}) {
        controller = host::MakeRef<test::TestPlayController>(initializer);
        test::Board::Fill(*controller, rows, beforeLoad);
    }
    // Runs before the members are released, so the controller is ended while its initializer still
    // exists, also when an ASSERT leaves a test early.
    ~Level() { controller->DestroySelf(); }

    // The coordinates must lie on the board, since the tile is dereferenced unchecked. Rows are
    // written top first and y counts upwards: in a board of two rows the first text is y = 1.
    Tile& At(int x, int y) { return *controller->GetTile(x, y); }

    // Must stay above the controller, which is built from it: members are destroyed in reverse
    // order.
    custom::CustomGameInitializer initializer;
    host::Ref<test::TestPlayController> controller;
};

host::Ref<Mission> DestroyGoal(host::Ref<Entity> entity, int goal) {
    // The mission takes over the entity, which stands for the kind to be destroyed.
    auto mission = host::MakeRef<DestroyEntityMission>(std::move(entity));
    mission->SetGoal(goal);
    return mission;
}

TEST(GameLevelVerifiers, ACreatorTileHoldingAPieceIsOnlyAWarning) {
    Level level({"C C", "R G"});
    level.At(0, 1).AddEntity(host::MakeRef<test::TestPiece>(ColorIndex(0)));
    const LevelVerifyResult result = custom::CustomCreatorVerify().CheckLevel(*level.controller);
    // An ASSERT, because the next line reads the first message.
    ASSERT_EQ(result.warningMessages.size(), 1u);
    EXPECT_NE(result.warningMessages[0].find(level.At(0, 1).ToString()), std::string::npos);
    EXPECT_TRUE(result.errorMessages.empty());
}

TEST(GameLevelVerifiers, AHiddenTileMayHoldOnlyCreatorsAndWalls) {
    Level level({"C # #", "R G B"});
    // The walls here and the creator at (0, 1) must pass without a word, so the single warning can
    // only come from the piece added to (2, 1).
    level.At(1, 1).AddEntity(host::MakeRef<TopWall>());
    level.At(1, 1).AddEntity(host::MakeRef<RightWall>());
    // Kept in a variable because the warning has to name this very piece.
    auto piece = host::MakeRef<test::TestPiece>(ColorIndex(2));
    level.At(2, 1).AddEntity(piece);
    const LevelVerifyResult result = custom::CustomInvisibleTileVerify().CheckLevel(*level.controller);
    ASSERT_EQ(result.warningMessages.size(), 1u);
    EXPECT_NE(result.warningMessages[0].find(piece->ToString()), std::string::npos);
    EXPECT_NE(result.warningMessages[0].find(level.At(2, 1).ToString()), std::string::npos);
    EXPECT_TRUE(result.errorMessages.empty());
}

// A goal above what the board holds: which devices on the board can make up the rest.
TEST(GameLevelVerifiers, DestroyGoalsCountWhatTheGameSpreadersBring) {
    using Make = std::function<host::Ref<Entity>()>;
    // Factories rather than ready entities: a case calls its goal factory twice, for the mission
    // and for the mystery list, and each needs an object of its own.
    const Make bubble = [] { return host::Ref<Entity>(host::MakeRef<custom::CustomNormalShade>(1, 0)); };
    const Make engineShade = [] { return host::Ref<Entity>(host::MakeRef<NormalShade>(1, 0)); };
    const Make blocker = [] { return host::Ref<Entity>(host::MakeRef<MovableBlockerPiece>(1, true)); };
    // An empty handle tells the setup below to leave the board as written.
    const Make none = [] { return host::Ref<Entity>(); };
    const Make mystery = [] {
        return host::Ref<Entity>(host::MakeRef<MysteryPiece>(ColorIndex::NO_COLOR, 3));
    };
    const Make bubbleMaker = [&bubble] {
        return host::Ref<Entity>(host::MakeRef<MissionEntitySpreader>(bubble()));
    };
    const Make blockerThrower = [] {
        return host::Ref<Entity>(host::MakeRef<MovableDestroyWithMissionEntitySpreader>(
            1, host::MakeRef<MovableBlockerPiece>(1, true)));
    };
    struct Case {
        const char* name;
        Make goal;
        Make device;  // put on the board's first tile
        int errors;
        // Zero unless a case gives it, as only the last one does.
        int mysteryWeight = 0;  // of the goal's kind among what mystery pieces become
    };
    const Case cases[] = {
        {"nothing makes bubbles", bubble, none, 1},
        {"a bubble maker makes bubbles", bubble, bubbleMaker, 0},
        {"a bubble maker throws blockers", blocker, bubbleMaker, 0},
        // Only the game's bubbles come from a bubble maker, not every shade.
        {"a bubble maker makes no other shade", engineShade, bubbleMaker, 1},
        {"a blocker thrower throws blockers", blocker, blockerThrower, 0},
        {"a blocker thrower makes no bubbles", bubble, blockerThrower, 1},
        // The mystery piece lists the kind, but never draws it: the check goes on.
        {"a mystery piece that never becomes a bubble", bubble, mystery, 1},
        {"a mystery piece that may become a bubble", bubble, mystery, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level({"R G B", "G B R"}, [&](PlayGameController& controller) {
            if (auto device = c.device()) {
                // The tile already holds a piece from the text, which has to make room for the
                // device.
                controller.GetTile(0, 0)->RemoveEntity(controller.GetTile(0, 0)->Piece());
                controller.GetTile(0, 0)->AddEntity(device);
            }
            // The text puts no entity of a goal's kind on the board, so the goal of 4 has to be
            // met by the device.
            controller.Missions().push_back(DestroyGoal(c.goal(), 4));
            if (auto* setting =
                    controller.GetGlobalSetting<MysteryGlobalSetting>(GlobalSettingIndex::MYSTERY))
                setting->parameter->generatableEntities.emplace_back(c.goal(), c.mysteryWeight);
        });
        const LevelVerifyResult result =
            custom::CustomDestroyEntityMissionVerify().CheckLevel(*level.controller);
        EXPECT_EQ(static_cast<int>(result.errorMessages.size()), c.errors);
    }
}

TEST(GameLevelVerifiers, TheInitializerRunsFourteenChecksWithTheGameOnesInPlace) {
    custom::CustomGameInitializer initializer;
    const auto& verifiers = initializer.Verifiers();
    // Guards the reads up to index 13. Positions 0, 1, 5 and 13 are pinned by class, the others
    // only by the count.
    ASSERT_EQ(verifiers.size(), 14u);
    EXPECT_NE(dynamic_cast<custom::CustomCreatorVerify*>(verifiers[0]), nullptr);
    EXPECT_NE(dynamic_cast<custom::CustomDestroyEntityMissionVerify*>(verifiers[1]), nullptr);
    EXPECT_NE(dynamic_cast<custom::CustomInvisibleTileVerify*>(verifiers[5]), nullptr);
    EXPECT_NE(dynamic_cast<PathEntityVerify*>(verifiers[13]), nullptr);
}

}  // namespace
