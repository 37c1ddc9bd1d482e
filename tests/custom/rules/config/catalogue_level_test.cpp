// A level made from the catalogue: the editor's default level, and levels that play headless.

#include <gtest/gtest.h>

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/level_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "host/core/app.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/serializer/json_serializer.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using custom::CustomGameInitializer;

// The editor's new level of a size, saved in the level form and loaded for play by the game's own
// controller, without a view.
struct CatalogueLevel {
    // Goes through the saved text instead of handing the editor's objects over, so the tests cover
    // saving and loading too. The editor is saved before it is destroyed, and the play controller
    // then fills itself from the text alone.
    CatalogueLevel(int width, int height, std::int32_t seed) {
        custom::LoadRulesTables();  // as the game's start-up does
        auto editor = host::MakeRef<custom::CustomEditGameController>(initializer, nullptr);
        custom::CustomLevelInitializer().LoadDefaultLevel(*editor, width, height);
        levelText = json_level::Save(*editor);
        editor->DestroySelf();
        controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, seed);
        json_level::Load(*controller, levelText);
    }
    // Runs before any member is destroyed, so the controller shuts down while its app and
    // initializer still exist.
    ~CatalogueLevel() { controller->DestroySelf(); }

    // Adds a truth value per tile, so one that is locked in both ways counts once.
    int LockedTiles() const {
        int locked = 0;
        for (const auto& tile : controller->Tiles())
            locked += tile->IsLocked() || tile->IsLockedDrop();
        return locked;
    }
    // Frames until the turn is over: READY on top with nothing locked, or the level ended.
    bool Settle(int limit = 3000) {
        // The state is looked at before each update, so a board already at rest returns without a
        // step. An ended level returns at once, whatever is still locked; READY alone is not
        // enough, as tiles can be locked under it.
        for (int frame = 0; frame < limit; ++frame) {
            const GameStateIndex top = controller->GetCurrentStateIndex();
            if (top == GameStateIndex::FAIL || top == GameStateIndex::SUCCESS) return true;
            if (top == GameStateIndex::READY && LockedTiles() == 0) return true;
            controller->Update();
        }
        return false;
    }
    // The board's hint, as a tap on its first tile.
    bool TapBestMove() {
        // Sends only the first tile of the suggested move, as a player's tap would. False means
        // either that the board has no hint or that the controller refused the tap, and the play
        // test fails on both.
        host::Ref<IInteraction> best = controller->GetBestInteraction();
        if (!best || best->InputTiles().empty()) return false;
        return controller->HandleUserInput({best->InputTiles().front()});
    }

    host::App app{{.virtualClock = true}};
    CustomGameInitializer initializer;
    std::string levelText;
    // Declared last, so that it is released before the initializer it was built with.
    host::Ref<custom::CustomPlayGameController> controller;
};

TEST(LevelInitializer, DefaultLevelHasPiecesUnderHiddenCreators) {
    CustomGameInitializer initializer;
    auto editor = host::MakeRef<custom::CustomEditGameController>(initializer, nullptr);
    custom::CustomLevelInitializer().LoadDefaultLevel(*editor, 3, 2);
    IGameController& controller = *editor;
    EXPECT_EQ(controller.GetAllowedMove(), 30);
    ASSERT_EQ(controller.Tiles().size(), 6u);
    // Each of the three columns has a playing tile at y = 0 and a hidden creator at y = 1, which
    // together make the six tiles.
    for (int x = 0; x < 3; ++x) {
        const Tile& bottom = *controller.GetTile(x, 0);
        EXPECT_TRUE(bottom.IsVisible());
        EXPECT_TRUE(bottom.CanPassThroughPiece());
        ASSERT_NE(dynamic_cast<custom::CustomNormalPiece*>(bottom.Piece()), nullptr);
        // The level stores the wish for a random colour, not a colour already drawn.
        EXPECT_EQ(bottom.Piece()->GetColor(), ColorIndex::RANDOM);
        const Tile& top = *controller.GetTile(x, 1);
        EXPECT_FALSE(top.IsVisible());
        EXPECT_FALSE(top.CanPassThroughPiece());
        EXPECT_TRUE(top.HasCreator());
    }
    // The list has four slots and only the first is filled, so code that walks the missions of
    // such a level meets null entries.
    ASSERT_EQ(controller.Missions().size(), 4u);
    auto* goal = dynamic_cast<DestroyEntityMission*>(controller.Missions()[0].Get());
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->missionEntity->GetColor(), custom::CustomColorIndex::RED);
    EXPECT_EQ(goal->GetRemainCount(controller), 100);
    for (std::size_t slot = 1; slot < 4; ++slot)
        EXPECT_EQ(controller.Missions()[slot], nullptr);
    const auto* score = controller.GetGlobalSetting<ScoreGlobalSetting>(GlobalSettingIndex::SCORE);
    ASSERT_TRUE(score && score->parameter);
    EXPECT_TRUE(score->parameter->isAuto);
    const auto* normal =
        controller.GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    ASSERT_NE(normal, nullptr);
    using P = NormalPieceColorPriority;
    // Six colours are listed and only the first four have a priority. This is why the play test
    // below accepts real colours 0 to 3 and nothing higher.
    EXPECT_EQ(normal->ColorPriorities(), (std::vector{P::LOW, P::LOW, P::LOW, P::LOW, P::NONE, P::NONE}));
    editor->DestroySelf();
}

TEST(CatalogueLevel, PlaysHeadlessMoveAfterMoveWithoutALoggedError) {
    // Set up before the level, so errors logged while it is built, saved and loaded count as well.
    test::LogCapture log;
    CatalogueLevel level(7, 9, 2024);
    level.controller->StartGame();
    // The default level's star scores are worked out from the score tables: three, rising.
    const auto* stars = level.controller->GetGlobalSetting<ScoreGlobalSetting>(GlobalSettingIndex::SCORE);
    ASSERT_TRUE(stars && stars->parameter && stars->parameter->isAuto);
    const auto& scores = stars->parameter->scores;
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_GT(scores[0], 0);
    EXPECT_LT(scores[0], scores[1]);
    EXPECT_LT(scores[1], scores[2]);
    ASSERT_TRUE(level.Settle());
    // Read from the running level, so the check below holds for any allowance: starting from 30,
    // the twelfth move must leave 18.
    const int movesAtStart = level.controller->GetAllowedMove();
    for (int move = 1; move <= 12; ++move) {
        SCOPED_TRACE(move);
        ASSERT_TRUE(level.TapBestMove());
        ASSERT_TRUE(level.Settle());
        // Each tap costs exactly one move, however many pieces its cascade clears.
        EXPECT_EQ(level.controller->GetAllowedMove(), movesAtStart - move);
        // The board refilled: every playing tile holds a piece in one of the four colours in play.
        for (const auto& tile : level.controller->Tiles()) {
            // Hidden tiles hold the creators and are not expected to have a piece.
            if (!tile->IsVisible()) continue;
            ASSERT_NE(tile->Piece(), nullptr) << tile->ToString();
            const ColorIndex color = tile->Piece()->GetColor();
            // Only real colours are held to the limit; a piece without one, as a special may be,
            // passes.
            if (color.IsReal()) EXPECT_LT(color.Value(), 4) << tile->ToString();
        }
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

}  // namespace
