// The developer tools in the whole game, started from the splash on a fresh install (which goes
// straight into level 1): with the developer flag the play page shows the testers' overlay and
// the global shortcuts act; without it the same presses change nothing and nothing shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devtools/develop_view.h"
#include "devtools/devtools.h"
#include "devtools/hot_key_view.h"
#include "game/bundles/quiet_offers.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/play/page/play_page.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "platform/startup/splash.h"
#include "support/game_app.h"
#include "support/level_play.h"
#include "support/temp_folder.h"
#include "ui/page/page_manager.h"

namespace {

using ui::KeyCode;

class DeveloperModeTest : public testing::TestWithParam<bool> {
  protected:
    void Launch(bool developerFlag) {
        app = test::StartGameOffline(folder.Path());
        devtools::InstallDevTools(*app, developerFlag);
        test::QuietOffers();
        game::PlayerInfo::SetAlwaysDisableTutorial(true);
        driver = std::make_unique<host::drive::Driver>(*app);
        app->Service<host::SceneManager>().Load(platform::SplashHandler::kSceneName);
    }
    static game::PlayPage* Play() {
        auto* page = game::PlayPage::Instance();
        return page && ui::PageManager::Instance().CurrentPage() == page ? page : nullptr;
    }
    bool WaitForLevel(double seconds = 30) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (Play() && test::LevelTakesTaps(Play()->GetGameController())) return true;
            driver->Frame();
        }
        return false;
    }
    devtools::DevelopGameView* Overlay() const {
        auto* page = Play();
        auto* canvas = page ? page->uiCanvas.Get() : nullptr;
        return canvas ? canvas->GetComponentInChildren<devtools::DevelopGameView>(true) : nullptr;
    }
    static int Coins() { return game::Wallet::GetItemCount(std::string(game::item::kCoin)); }
    double TimeScale() const { return app->Time().timeScale; }
    static std::string Text(const host::Handle<host::text::Label>& label) {
        return label ? label->GetText() : std::string();
    }

    test::TempFolder folder{"gf-developer-mode"};
    std::unique_ptr<host::App> app;
    std::unique_ptr<host::drive::Driver> driver;
};

TEST_P(DeveloperModeTest, TheOverlayAndGlobalShortcutsExistOnlyWithTheFlag) {
    const bool developer = GetParam();
    Launch(developer);
    ASSERT_TRUE(WaitForLevel());
    driver->Frame();
    auto* overlay = Overlay();
    EXPECT_EQ(overlay != nullptr, developer);
    if (overlay) {
        EXPECT_TRUE(overlay->GetNode().IsActiveInHierarchy());
        EXPECT_EQ(Text(overlay->levelText), "Level - 1");
        EXPECT_EQ(Text(overlay->failCountText), "FailCount : 0");
        EXPECT_EQ(Text(overlay->gameStateText), "State: READY");
    }

    // Each global shortcut, pressed as a developer would: what it changes, and only with the flag.
    const int coins = Coins();
    driver->PressKey(KeyCode::Alpha1, {KeyCode::LeftAlt});
    EXPECT_EQ(Coins(), coins + (developer ? 1000 : 0));
    driver->PressKey(KeyCode::Right);
    EXPECT_DOUBLE_EQ(TimeScale(), developer ? 10 : 1);
    driver->PressKey(KeyCode::Left);
    EXPECT_DOUBLE_EQ(TimeScale(), 1);
    driver->PressKey(KeyCode::Down);
    EXPECT_DOUBLE_EQ(TimeScale(), developer ? 0 : 1);
    driver->PressKey(KeyCode::Down);
    EXPECT_DOUBLE_EQ(TimeScale(), 1);
    driver->PressKey(KeyCode::Alpha0, {KeyCode::LeftAlt});
    EXPECT_EQ(Coins(), developer ? 0 : coins);
}

TEST_P(DeveloperModeTest, LeftAltAndSFadeTheOverlayOutAndIn) {
    if (!GetParam()) GTEST_SKIP() << "the overlay exists only in developer mode";
    Launch(true);
    ASSERT_TRUE(WaitForLevel());
    auto* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    auto* group = overlay->canvasGroup.Get();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    driver->PressKey(KeyCode::S, {KeyCode::LeftAlt});
    driver->Seconds(0.25);
    EXPECT_GT(group->alpha, 0.05f);
    EXPECT_LT(group->alpha, 0.95f);
    // A press during the fade starts a new one from where it stands.
    driver->PressKey(KeyCode::S, {KeyCode::LeftAlt});
    driver->Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    driver->PressKey(KeyCode::S, {KeyCode::LeftAlt});
    driver->Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

INSTANTIATE_TEST_SUITE_P(Flag, DeveloperModeTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Developer" : "Player"; });

TEST(DevelopGameView, PlayTimeRoundsHalvesToEven) {
    EXPECT_EQ(devtools::DevelopGameView::PlayTimeLine(2.5), "PlayTime: 2");
    EXPECT_EQ(devtools::DevelopGameView::PlayTimeLine(3.5), "PlayTime: 4");
    EXPECT_EQ(devtools::DevelopGameView::PlayTimeLine(3.4), "PlayTime: 3");
}

}  // namespace
