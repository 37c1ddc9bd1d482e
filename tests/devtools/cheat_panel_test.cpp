// The cheat panel and the pages' developer commands in the whole game, with and without the
// developer flag: the same presses (keys, the held right mouse button, taps on the panel's
// buttons) change the moves, the clock, the wallet and the next level only with the flag.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "devtools/cheats/cheat_pad.h"
#include "devtools/cheats/cheat_views.h"
#include "devtools/support/dev_game.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "game/episodes/episode_manager.h"
#include "game/events/collect_block/collect_block_tutorial.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/play/page/level_data_loader.h"
#include "host/controls/selectable.h"
#include "host/render/image.h"
#include "host/text/label.h"
#include "ui/page/page_utility.h"

namespace {

using ui::KeyCode;

using devtools_test::kPanel;

using CheatPanelTest = devtools_test::DevGameWithFlag;
using devtools_test::PanelOpen;

TEST_P(CheatPanelTest, ThePlayPagesKeysAndButtonsActOnlyWithTheFlag) {
    ASSERT_TRUE(WaitForLevel());
    const int moves = Controller()->AllowedMove();
    struct Case {
        KeyCode key;
        int movesAfter;
        double scaleAfter;
    };
    // Each hot key of the page, then what it left: the moves and the time scale.
    const Case cases[] = {
        {KeyCode::Alpha0, 1, 1},        {KeyCode::Alpha9, 5, 1},      {KeyCode::RightBracket, 5, 10},
        {KeyCode::RightBracket, 5, 11}, {KeyCode::LeftBracket, 5, 1}, {KeyCode::LeftBracket, 5, 0.1},
        {KeyCode::RightBracket, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::render::KeyName(c.key));
        driver->PressKey(c.key);
        EXPECT_EQ(Controller()->AllowedMove(), Developer() ? c.movesAfter : moves);
        EXPECT_DOUBLE_EQ(TimeScale(), Developer() ? c.scaleAfter : 1);
    }

    // The panel opens by the held right button, and only with the flag.
    HoldRightButton(0.3);
    EXPECT_FALSE(PanelOpen());
    HoldRightButton();
    EXPECT_EQ(PanelOpen(), Developer());
    EXPECT_EQ(ui::CheatPadManager::Instance().HasCheatPad(), Developer());
    if (!Developer()) return;
    Shot("cheat_panel_play.png");
    // The buttons speak the game's language: every label is plain English text.
    std::vector<std::string> labels;
    if (host::Node* grid = driver->Find(std::string(kPanel) + "/Card/Views/CheatView/Viewport/Buttons"))
        for (const auto& child : grid->Children())
            if (auto* button = child->GetComponent<devtools::CheatPadButton>(); button && button->buttonName)
                labels.push_back(button->buttonName->GetText());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Level Screenshots"), labels.end());
    for (const std::string& label : labels)
        EXPECT_TRUE(std::all_of(label.begin(), label.end(), [](char c) { return c >= ' ' && c <= '~'; }))
            << label;
    EXPECT_TRUE(TapCheat("Move to 1"));
    EXPECT_EQ(Controller()->AllowedMove(), 1);
    EXPECT_TRUE(TapCheat("TimeScale Up"));
    EXPECT_DOUBLE_EQ(TimeScale(), 10);
    EXPECT_TRUE(TapCheat("TimeScale Down"));
    EXPECT_DOUBLE_EQ(TimeScale(), 1);
    // Closed by its button; the level goes on.
    ASSERT_TRUE(driver->Tap(std::string(kPanel) + "/Card/Close"));
    EXPECT_FALSE(PanelOpen());
    // Fail now: the level ends as lost.
    driver->PressKey(KeyCode::F);
    EXPECT_EQ(Controller()->GetCurrentStateIndex(), kestrova::GameStateIndex::FAIL);
}

TEST_P(CheatPanelTest, WinNowEndsTheLevelAndClearPlaysTheNextAtOnce) {
    ASSERT_TRUE(WaitForLevel());
    // C: level 1 is booked as cleared and level 2 starts on the same page.
    driver->PressKey(KeyCode::C);
    ASSERT_TRUE(WaitForLevel());
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), Developer() ? 1 : 0);
    EXPECT_EQ(Play()->CurrentLevelIndex(), Developer() ? 1 : 0);
    // M: the level is won with the score of three stars.
    driver->PressKey(KeyCode::M);
    driver->Frames(3);
    EXPECT_EQ(Controller() && Controller()->GetCurrentStateIndex() == kestrova::GameStateIndex::READY,
              !Developer());
}

TEST_P(CheatPanelTest, TheMainPagesTabsChangeCoinsLivesTheClockAndTheNextLevel) {
    ASSERT_TRUE(WaitForLevel());
    ui::PageUtility::Change(game::MainPage::kName);
    ASSERT_TRUE(WaitForMainPage());
    HoldRightButton();
    ASSERT_EQ(PanelOpen(), Developer());
    if (!Developer()) {
        // The same keys on the main page change nothing either.
        driver->PressKey(KeyCode::RightBracket);
        EXPECT_DOUBLE_EQ(TimeScale(), 1);
        return;
    }
    // The page's tabs came before the first opening, so the oldest of them shows first.
    ASSERT_NE(driver->Find(std::string(kPanel) + "/Card/Views/TimeUtilityCheatView"), nullptr);
    ASSERT_TRUE(SelectTab("Cheat"));
    EXPECT_TRUE(TapCheat("Set Faster"));
    EXPECT_DOUBLE_EQ(TimeScale(), 10);
    EXPECT_TRUE(TapCheat("Set Slower"));
    EXPECT_DOUBLE_EQ(TimeScale(), 1);

    ASSERT_TRUE(SelectTab("MainPage"));
    Shot("cheat_panel_main_page.png");
    const std::string view = std::string(kPanel) + "/Card/Views/MainPageCheatView/Rows/";
    const int coins = Coins();
    ASSERT_TRUE(driver->Tap(view + "PlusCoin"));
    EXPECT_EQ(Coins(), coins + 10000);
    // Shown again, the tab still adds exactly once a press.
    ASSERT_TRUE(SelectTab("Cheat"));
    ASSERT_TRUE(SelectTab("MainPage"));
    ASSERT_TRUE(driver->Tap(view + "PlusCoin"));
    EXPECT_EQ(Coins(), coins + 20000);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(driver->Tap(view + "MinusCoin"));
    EXPECT_EQ(Coins(), 0);

    // Jump to a level: typed into the field, then the button.
    ASSERT_TRUE(driver->Tap(view + "Level")) << driver->Error();
    auto* field = driver->Find(view + "Level")->GetComponent<host::controls::TextField>();
    ASSERT_NE(field, nullptr);
    field->SetText("");
    driver->Type("12");
    ASSERT_TRUE(driver->Tap(view + "SelectLevel"));
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 11);
    EXPECT_FALSE(devtools::MainPageCheatView::JumpToLevel("abc"));
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 11);
    EXPECT_TRUE(devtools::MainPageCheatView::JumpToLevel("500"));
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), game::LevelDataLoader::MaxLevel() - 1);

    // The renovation tab: an episode chosen is current at once; magic power by fifties.
    ASSERT_TRUE(SelectTab("Renovation"));
    Shot("cheat_panel_renovation.png");
    const std::string renovation = std::string(kPanel) + "/Card/Views/RenovationPageCheatView/Rows/";
    auto* episodes = driver->Find(renovation + "Episode")->GetComponent<host::controls::Dropdown>();
    ASSERT_NE(episodes, nullptr);
    episodes->SetValue(2);
    auto& progress = game::episode::EpisodeManager::Instance();
    EXPECT_EQ(progress.CurrentEpisodeIndex(), 3);
    EXPECT_EQ(progress.CurrentTaskIndex(), 0);
    const int power = progress.MagicPowerCount();
    ASSERT_TRUE(driver->Tap(renovation + "MagicPower"));
    EXPECT_EQ(progress.MagicPowerCount(), power + 50);
    ASSERT_TRUE(driver->Tap(renovation + "Move"));
    EXPECT_EQ(progress.LastUnlockedEpisodeIndex(), 3);

    // The clock: 60 minutes, then 10 more, then back to now.
    ASSERT_TRUE(SelectTab("Time Utility"));
    Shot("cheat_panel_time.png");
    auto& clock = foundation::ClientTime::Instance();
    const std::string time = std::string(kPanel) + "/Card/Views/TimeUtilityCheatView/Rows/";
    ASSERT_TRUE(driver->Tap(time + "Jump60"));
    ASSERT_TRUE(driver->Tap(time + "Jump10"));
    EXPECT_EQ(clock.JumpSec(), 70 * 60);
    ASSERT_TRUE(driver->Tap(time + "Reset"));
    EXPECT_EQ(clock.JumpSec(), 0);
}

// C with the last level next has no level after it to start: the level is won as M wins it.
TEST_P(CheatPanelTest, ClearWithNoLevelAfterItWinsTheLevelInsteadOfStartingNone) {
    if (!Developer()) return;  // the keys do nothing without the flag (above)
    ASSERT_TRUE(WaitForLevel());
    game::PlayerInfo::SetHighestClearedLevelIndex(game::LevelDataLoader::MaxLevel() - 1);
    const std::size_t tiles = Controller()->Tiles().size();
    driver->PressKey(KeyCode::C);
    driver->Frames(3);
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(Play()->CurrentLevelIndex(), 0) << "no level past the last one starts";
    EXPECT_EQ(Controller()->Tiles().size(), tiles);
    EXPECT_NE(Controller()->GetCurrentStateIndex(), kestrova::GameStateIndex::READY) << "the level is won";
}

// "Reset Collect Block" starts the event over, its tutorial included.
TEST_P(CheatPanelTest, ResettingTheCollectBlockEventShowsItsTutorialAgain) {
    ASSERT_TRUE(WaitForLevel());
    ui::PageUtility::Change(game::MainPage::kName);
    ASSERT_TRUE(WaitForMainPage());
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(game::CollectBlockTutorialPopup::kClearKey, 1);
    HoldRightButton();
    ASSERT_EQ(PanelOpen(), Developer());
    if (!Developer()) return;
    ASSERT_TRUE(SelectTab("Cheat"));
    ASSERT_TRUE(TapCheat("Reset Collect Block"));
    EXPECT_EQ(prefs.GetInt(game::CollectBlockTutorialPopup::kClearKey, 1), 0);
}

// The season pass's cheats: keys only in a season that collects and whose popup was seen, all of
// the track at once, and a new season with or without the tutorial.
TEST_P(CheatPanelTest, TheSeasonPassCheatsAddKeysAndStartTheSeasonOver) {
    ASSERT_TRUE(WaitForLevel());
    ui::PageUtility::Change(game::MainPage::kName);
    ASSERT_TRUE(WaitForMainPage());
    HoldRightButton();
    ASSERT_EQ(PanelOpen(), Developer());
    if (!Developer()) return;
    auto& pass = game::SeasonPassController::Instance();
    ASSERT_TRUE(SelectTab("Cheat"));
    ASSERT_TRUE(TapCheat("Start Glimmer Pass Now"));
    ASSERT_TRUE(pass.CanCollect());
    game::SeasonPassController::SetShowPopupThisSeason(false);
    ASSERT_TRUE(TapCheat("Add SeasonPass 3"));
    EXPECT_EQ(pass.CurrentProgress(), 0) << "not before the season's popup was seen";
    game::SeasonPassController::SetShowPopupThisSeason(true);
    ASSERT_TRUE(TapCheat("Add SeasonPass 3"));
    EXPECT_EQ(pass.CurrentProgress(), 3);
    ASSERT_TRUE(TapCheat("Add SeasonPass Full"));
    EXPECT_EQ(pass.CurrentProgress(), pass.RewardTable().TotalAccumulatedGoal());

    ASSERT_TRUE(TapCheat("Reset SeasonPass"));
    EXPECT_EQ(pass.CurrentProgress(), 0);
    EXPECT_TRUE(game::SeasonPassController::HaveEverSeenTutorial());
    ASSERT_TRUE(TapCheat("Reset SeasonPass with Tutorial"));
    EXPECT_FALSE(game::SeasonPassController::HaveEverSeenTutorial());
    EXPECT_TRUE(PanelOpen());
}

INSTANTIATE_TEST_SUITE_P(Flag, CheatPanelTest, testing::Bool(), devtools_test::FlagName);

TEST(CheatPadSlider, SettlesOnOneDecimalHalvesToEvenAndShowsItsValue) {
    EXPECT_FLOAT_EQ(devtools::CheatPadSliderField::RoundToOneDecimal(0.25f), 0.2f);
    EXPECT_FLOAT_EQ(devtools::CheatPadSliderField::RoundToOneDecimal(0.35f), 0.4f);
    EXPECT_FLOAT_EQ(devtools::CheatPadSliderField::RoundToOneDecimal(1.26f), 1.3f);
    EXPECT_EQ(devtools::CheatPadSliderField::ValueText(3, true), "x3");
    EXPECT_EQ(devtools::CheatPadSliderField::ValueText(1.5f, false), "x1.5");
}

// The play page's screenshot key in a window: tutorials off for good, then one picture a level
// from level 45 to the last, each level loaded on the page in turn, written beside the data folder.
class LevelScreenshots : public devtools_test::DevGame {
  protected:
    LevelScreenshots() {
        Launch(true, folder.Path() / "data");
        if (!driver->GetWindow()) driver->OpenWindow({.width = 360, .height = 640, .offscreen = true});
    }
};

TEST_F(LevelScreenshots, EachLevelFrom45OnIsLoadedAndPhotographed) {
    ASSERT_TRUE(WaitForLevel());
    game::PlayerInfo::SetAlwaysDisableTutorial(false);
    driver->PressKey(KeyCode::S);
    ASSERT_TRUE(Play() && Play()->IsTakingScreenshots());
    driver->PressKey(KeyCode::S);  // a second press while the series runs starts no other
    ASSERT_TRUE(FramesUntil([] { return !Play() || !Play()->IsTakingScreenshots(); }, 60));
    EXPECT_TRUE(game::PlayerInfo::AlwaysDisableTutorial());

    const std::filesystem::path shots = game::PlayPage::ScreenshotFolder();
    EXPECT_EQ(shots, folder.Path() / "ScreenShot" / "Level");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shots))
        names.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (int level = 45; level <= game::LevelDataLoader::MaxLevel(); ++level)
        expected.insert(fmt::format("Level_{}.png", level));
    EXPECT_EQ(names, expected);
    // The page stands on the last level, and each picture is of the window and of its own level.
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(Play()->CurrentLevelIndex(), game::LevelDataLoader::MaxLevel() - 1);
    const auto first = host::render::Image::LoadPng((shots / "Level_45.png").string());
    const auto last = host::render::Image::LoadPng((shots / "Level_60.png").string());
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->width, driver->ScreenSize().x);
    EXPECT_EQ(first->height, driver->ScreenSize().y);
    EXPECT_NE(first->pixels, last->pixels);
    if (const char* dir = std::getenv("GF_SCREENSHOT_DIR"))
        std::filesystem::copy_file(shots / "Level_45.png",
                                   std::filesystem::path(dir) / "level_screenshot_45.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
