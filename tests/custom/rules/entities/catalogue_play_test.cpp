// The game's obstacles and special pieces from the catalogue, played move after move with random
// taps on a headless board: every move settles, nothing stays locked and nothing is logged as an
// error.

#include <gtest/gtest.h>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/level_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/utility/random.h"
#include "host/core/app.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/json_serializer.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;

// Where each kind stands on the 7x9 default level (x, y, kind); y 8 is the creators' row.
struct Placement {
    // The loops below unpack x, y and kind by position, so the order of these members matters.
    int x, y;
    EntityIndex kind;
};
// No two entries share a tile, so none replaces another while the editor places them. The test
// looks for each of them again after the load.
constexpr Placement kObstacles[] = {
    {0, 0, EntityIndex::CHAIN_OBSTACLE_PIECE},
    {1, 0, EntityIndex::CHAIN_OBSTACLE_PIECE},
    {3, 1, EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE},
    {5, 2, EntityIndex::CHAMELEON_PIECE},
    {2, 3, EntityIndex::ABSORB_PIECE},
    {4, 4, EntityIndex::LINE_RESISTANCE_PIECE},
    {6, 5, EntityIndex::MYSTERY_PIECE},
    {0, 6, EntityIndex::GROW_PIECE},
    {6, 0, EntityIndex::FIXED_BLOCKER_PIECE},
    {2, 5, EntityIndex::MOVABLE_BLOCKER_PIECE},
    {3, 3, EntityIndex::LINE_PIECE},
    {4, 3, EntityIndex::BOMB_PIECE},
    {3, 4, EntityIndex::RAINBOW_PIECE},
    {5, 6, EntityIndex::TIME_BOMB_PIECE},
};

struct ObstacleLevel {
    // The level takes the way of a real one: built in an editor, saved to text, then loaded into a
    // play controller. The pieces that are played have thus all been through the serializer.
    explicit ObstacleLevel(std::int32_t seed) : random(seed) {
        auto editor = host::MakeRef<custom::CustomEditGameController>(initializer, nullptr);
        custom::CustomLevelInitializer().LoadDefaultLevel(*editor, 7, 9);
        // A kind the catalogue cannot create is passed over here. The HasEntity check at the start
        // of the test then fails for it.
        for (const auto& [x, y, kind] : kObstacles)
            if (auto entity = editor->CreateEntity(kind)) editor->GetTile(x, y)->SetEntity(entity);
        // The lock stands on a tile that kObstacles does not use, so it covers a piece of the
        // default level.
        if (auto lock = editor->CreateEntity(EntityIndex::BLOCKER_LOCK))
            editor->GetTile(1, 2)->SetEntity(lock);
        // The text is taken before the editor is destroyed and holds all that the play controller
        // needs.
        const std::string text = json_level::Save(*editor);
        editor->DestroySelf();
        // One seed feeds both the controller and the tap generator, so a failing seed can be run
        // again with the same taps.
        controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, seed);
        json_level::Load(*controller, text);
    }
    ~ObstacleLevel() { controller->DestroySelf(); }

    // A tile with both kinds of lock counts once.
    int LockedTiles() const {
        int locked = 0;
        for (const auto& tile : controller->Tiles())
            locked += tile->IsLocked() || tile->IsLockedDrop();
        return locked;
    }
    bool Over() const {
        const GameStateIndex top = controller->GetCurrentStateIndex();
        return top == GameStateIndex::FAIL || top == GameStateIndex::SUCCESS;
    }
    // Runs frames until the game is over or is ready with no tile locked. READY alone is not
    // enough, as a tile could stay locked behind it. The limit turns a board that never comes to
    // rest into a failure instead of an endless loop.
    bool Settle(int limit = 3000) {
        for (int frame = 0; frame < limit; ++frame) {
            if (Over()) return true;
            if (controller->GetCurrentStateIndex() == GameStateIndex::READY && LockedTiles() == 0)
                return true;
            controller->Update();
        }
        return false;
    }
    void TapAtRandom() {
        const int x = random.Next(0, controller->Width());
        // The upper bound is exclusive: with a height of 9 the rows drawn are 0 to 7, which leaves
        // out the creators' row 8.
        const int y = random.Next(0, controller->Height() - 1);
        controller->HandleUserInput({host::RefOf(controller->GetTile(x, y))});
    }

    // Members are built in this order and destroyed in reverse, so the app and the initializer are
    // there before the controller and outlast it.
    host::App app{{.virtualClock = true}};
    custom::CustomGameInitializer initializer;
    foundation::Random random;
    host::Ref<custom::CustomPlayGameController> controller;
};

TEST(ObstaclesFromTheCatalogue, RandomTapsSettleEveryMoveWithNothingLockedOrLogged) {
    for (const std::int32_t seed : {7, 19, 2024}) {
        SCOPED_TRACE(seed);
        // Declared before the level so that it also catches messages from building, saving and
        // loading it.
        test::LogCapture log;
        ObstacleLevel level(seed);
        for (const auto& [x, y, kind] : kObstacles)
            ASSERT_TRUE(level.controller->GetTile(x, y)->HasEntity(kind)) << "kind " << ToInt(kind);
        level.controller->StartGame();
        ASSERT_TRUE(level.Settle());
        for (int tap = 0; tap < 60 && !level.Over(); ++tap) {
            level.TapAtRandom();
            ASSERT_TRUE(level.Settle()) << "tap " << tap;
            // Not a repeat of Settle: a finished game makes Settle return true without looking at
            // the locks, so this line covers the move that ends the game.
            ASSERT_EQ(level.LockedTiles(), 0) << "tap " << tap;
        }
        // Taps may land where nothing can be played. At least one must have used up a move, or the
        // loop would have shown nothing.
        EXPECT_LT(level.controller->GetAllowedMove(), level.controller->InitialAllowedMove())
            << "some taps were moves";
        ASSERT_TRUE(log.Errors().empty()) << log.Errors().front().message;
    }
}

}  // namespace
