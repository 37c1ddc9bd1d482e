// A level's road through its popups on the real play page, by pointer input: lose, pay coins and
// play on with more moves on the same board; decline, fail and try again; quit from the settings
// panel; and the ready popup leading into the level with the ready boosters chosen there.

#include <gtest/gtest.h>

#include "game/bundles/bundle_popup.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/status/economy_views.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "game/episodes/episodes_setup.h"
#include "game/events/event_setup.h"
#include "game/main_page/main_page_setup.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/page/play_page_fixture.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/fail_popup.h"
#include "game/play/popups/play_popups_setup.h"
#include "game/play/popups/ready_popup.h"
#include "game/play/settings/setting_play_scene.h"
#include "game/shop/shop_setup.h"
#include "game/startup/features.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"
#include "ui/popup/notice_popup.h"

namespace {

using game::ContinuePopup;
using game::FailPopup;

class LevelRoadTest : public play_page_test::PlayPageFixture {
  protected:
    LevelRoadTest() {
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        game::InstallBoosters(app);
        game::InstallPlayPopups(library.GetRegistry());
        game::RegisterFeatures(app);
        game::OmbrickInstance::Context().Initialize();
    }
    void Coins(int count) {
        const int held = game::Wallet::GetItemCount("coin");
        if (held > 0) game::Wallet::Use("coin", held, "test");
        if (count > 0) game::Wallet::Gain("coin", count, "test");
    }
    // Plays the last move of the level so that it is lost.
    ::testing::AssertionResult LoseLevel() {
        if (auto ready = WaitForTaps(); !ready) return ready;
        Controller()->SetAllowedMove(1);
        kestrova::Tile* tile = WorstTile();
        if (!tile) return ::testing::AssertionFailure() << "no tile to tap";
        return TapTile(*tile);
    }
    bool WaitForPopup(const std::string& name, double seconds = 15) {
        return RunUntil([&] { return PopupShown(name); }, seconds);
    }
    bool TapPopup(const std::string& path) {
        const bool tapped = driver.Tap("Popup Parent/" + path);
        if (!tapped) ADD_FAILURE() << driver.Error();
        driver.Seconds(0.6);
        return tapped;
    }
};

TEST_F(LevelRoadTest, LoseThenPayCoinsAndPlayOnWithMoreMovesOnTheSameBoard) {
    Coins(2000);
    ASSERT_TRUE(Enter(LevelParam(0)));
    custom::CustomPlayGameController* board = Controller();
    ASSERT_TRUE(LoseLevel());
    ASSERT_TRUE(WaitForPopup(ContinuePopup::kName));
    ASSERT_TRUE(TapPopup("ContinuePopup/Root/First/Play/Button"));
    ASSERT_TRUE(RunUntil([this] { return !Page()->isGameEnd; }));
    ASSERT_TRUE(WaitForTaps(10));
    EXPECT_EQ(Controller(), board);
    EXPECT_EQ(board->AllowedMove(), 5);
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), 1100);
    EXPECT_FALSE(Ended());
    ExpectNoErrors();
}

TEST_F(LevelRoadTest, DeclineThenFailAndTryAgainOnANewBoard) {
    Coins(0);
    ASSERT_TRUE(Enter(LevelParam(0)));
    ASSERT_TRUE(LoseLevel());
    ASSERT_TRUE(WaitForPopup(ContinuePopup::kName));
    // Giving up tells the life at stake first, then closes.
    ASSERT_TRUE(TapPopup("ContinuePopup/Root/Close"));
    ASSERT_TRUE(TapPopup("ContinuePopup/Root/Close"));
    ASSERT_TRUE(WaitForPopup(FailPopup::kName));
    ASSERT_TRUE(TapPopup("FailPopup/Root/Play"));
    ASSERT_TRUE(RunUntil([this] { return !Page()->isGameEnd; }));
    ASSERT_TRUE(WaitForTaps(10));
    EXPECT_EQ(Page()->MovesUsed(), 0);
    EXPECT_EQ(Controller()->AllowedMove(), Controller()->InitialAllowedMove());
    ExpectNoErrors();
}

TEST_F(LevelRoadTest, QuitFromTheSettingsPanelLeavesThroughTheFailPopupToTheMainPage) {
    game::InstallEconomyViews(app);
    game::InstallShop(app);  // the page's shop tab
    game::InstallMainPage(app);
    game::InstallEvents(app);             // and its events' buttons and banners
    game::InstallBundles(app);            // the page's offer buttons
    game::episode::InstallEpisodes(app);  // and its episode tab and button
    // The counters' overlay and the main page's own, which the main page opens, as the main
    // scene holds them.
    host::Ref<host::Node> overlays =
        app.Service<host::SceneManager>().ActiveScene()->CreateRoot("OverlayParent");
    overlays->AddComponent<host::render::Canvas>().sortingOrder = -5500;
    overlays->EnsureRect();
    for (const char* overlay : {"economy/status_overlay", "main_page/main_page_overlay"})
        ASSERT_TRUE(app.Service<host::prefab::PrefabLibrary>().Instantiate(overlay, overlays.Get()))
            << overlay;
    overlays->AddComponent<ui::OverlayParent>();
    ASSERT_TRUE(Enter(LevelParam(0)));
    ASSERT_TRUE(driver.Tap("Gear")) << driver.Error();
    driver.Seconds(0.5);
    ASSERT_TRUE(driver.Tap("Quit")) << driver.Error();
    ASSERT_TRUE(WaitForPopup("QuitPopup"));
    // Its quit button once for each thing at stake (the life), then once more to leave.
    for (int press = 0; press < 4 && PopupShown("QuitPopup"); ++press)
        ASSERT_TRUE(TapPopup("QuitPopup/Root/Quit"));
    ASSERT_TRUE(WaitForPopup(FailPopup::kName));
    ASSERT_TRUE(TapPopup("FailPopup/Root/Close"));
    ASSERT_TRUE(RunUntil([] {
        auto* page = ui::PageManager::Instance().CurrentPage();
        return page && page->HasNode() && page->GetNode().name == "MainPage";
    }));
    ExpectNoErrors();
}

TEST_F(LevelRoadTest, TheReadyPopupLeadsIntoTheLevelWithItsChosenReadyBoosters) {
    const int levelIndex = 5;
    game::Wallet::Gain("rocket", 1, "test");
    game::BoosterData::SetReadyBoosterTutorialShown(true);
    // Level 6 would first offer the fireball's free pack.
    game::BoosterData::SetFreeUnlockBoosterKey(game::BoosterType::FIREBALL);
    game::ReadyPopup::Show(levelIndex);
    ASSERT_TRUE(WaitForPopup(game::ReadyPopup::kName));
    ASSERT_TRUE(TapPopup("ReadyPopup/Root/Boosters/Buttons/Rocket/Background"));
    ASSERT_TRUE(TapPopup("ReadyPopup/Root/Play"));
    ASSERT_TRUE(WaitForTaps(15));
    EXPECT_EQ(Page()->CurrentLevelIndex(), levelIndex);
    int lines = 0;
    for (const auto& tile : Controller()->Tiles())
        if (tile->Piece() && tile->Piece()->Index() == kestrova::EntityIndex::LINE_PIECE) ++lines;
    EXPECT_GE(lines, 1);
    EXPECT_EQ(game::Wallet::GetItemCount("rocket"), 0);
    ExpectNoErrors();
}

}  // namespace
