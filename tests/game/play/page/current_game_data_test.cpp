// The record of the current level.

#include "game/play/page/current_game_data.h"

#include <gtest/gtest.h>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "game/play/page/play_page_fixture.h"
#include "host/core/app.h"

namespace {

using game::CurrentGameData;

// The order of the members matters: the folder must exist before the app takes its path, and since
// destruction runs backwards, the app is gone before the folder is removed.
class CurrentGameDataTest : public ::testing::Test {
  protected:
    play_page_test::ScratchFolder folder;
    host::App app{{.dataDir = folder.path, .virtualClock = true}};
    custom::CustomGameInitializer initializer;
    CurrentGameData& data = CurrentGameData::Get();
};

TEST_F(CurrentGameDataTest, AHeadlessControllerIsReadyAtTheFirstTestAndAResetKeepsTheLevel) {
    auto controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr);
    data.levelIndex = 7;
    data.difficulty = ui::Difficulty::HARD;
    data.InitOnPlay(*controller);
    EXPECT_EQ(data.PlayController(), controller.Get());
    EXPECT_EQ(data.initializer, &initializer);
    EXPECT_FALSE(data.view);
    EXPECT_FALSE(data.isInitialized);  // tested once a frame, from the next one
    app.RunFrame();
    EXPECT_TRUE(data.isInitialized);

    // Reset drops what belongs to one play, the controller, the initializer and the ready flag,
    // but the level index and difficulty set by hand above survive.
    data.Reset();
    EXPECT_FALSE(data.isInitialized);
    EXPECT_FALSE(data.controller);
    EXPECT_EQ(data.initializer, nullptr);
    EXPECT_EQ(data.levelIndex, 7);
    EXPECT_EQ(data.difficulty, ui::Difficulty::HARD);
    // Reset let go of the record's reference only; the test still holds the controller and ends it
    // itself.
    controller->DestroySelf();
}

TEST_F(CurrentGameDataTest, TheEditorsControllerIsReadyAtOnceAndIsNoPlayController) {
    auto editor = host::MakeRef<custom::CustomEditGameController>(initializer, nullptr);
    data.InitOnEdit(*editor);
    EXPECT_TRUE(data.isInitialized);
    EXPECT_EQ(data.controller.Get(), static_cast<kestrova::IGameController*>(editor.Get()));
    // An editor's controller gives null here, so callers must check the result even when a
    // controller is set.
    EXPECT_EQ(data.PlayController(), nullptr);
    EXPECT_EQ(data.EditController(), editor.Get());
}

}  // namespace
