#pragma once
// The whole game with the developer tools, started from the splash on a fresh install (which
// goes straight into level 1), with or without the developer flag, driven by keys, mouse buttons
// and taps as a developer would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/devtools.h"
#include "devtools/support/cheat_panel.h"
#include "foundation/scene/screen_lock.h"
#include "game/bundles/quiet_offers.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/main_page/main_page.h"
#include "game/play/page/play_page.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/scene/scene.h"
#include "platform/startup/splash.h"
#include "support/game_app.h"
#include "support/level_play.h"
#include "support/temp_folder.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace devtools_test {

class DevGame : public testing::Test {
  protected:
    // The game's data in `dataFolder`, else in the test's folder itself.
    void Launch(bool developerFlag, const std::filesystem::path& dataFolder = {}) {
        app = test::StartGameOffline(dataFolder.empty() ? folder.Path() : dataFolder);
        devtools::InstallDevTools(*app, developerFlag);
        test::QuietOffers();
        game::PlayerInfo::SetAlwaysDisableTutorial(true);
        driver = std::make_unique<host::drive::Driver>(*app);
        // Screenshots are kept where GF_SCREENSHOT_DIR names.
        if (std::getenv("GF_SCREENSHOT_DIR"))
            driver->OpenWindow({.width = 720, .height = 1280, .offscreen = true});
        app->Service<host::SceneManager>().Load(platform::SplashHandler::kSceneName);
    }

    template <class F>
    bool FramesUntil(F done, double seconds = 30) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            driver->Frame();
        return done();
    }
    static game::PlayPage* Play() {
        auto* page = game::PlayPage::Instance();
        return page && ui::PageManager::Instance().CurrentPage() == page ? page : nullptr;
    }
    static custom::CustomPlayGameController* Controller() {
        return Play() ? Play()->GetGameController() : nullptr;
    }
    bool WaitForLevel() {
        return FramesUntil([] { return test::LevelTakesTaps(Controller()); });
    }
    bool WaitForMainPage() {
        return FramesUntil([] {
            auto& pages = ui::PageManager::Instance();
            return dynamic_cast<game::MainPage*>(pages.CurrentPage()) && !pages.IsChanging() &&
                   !foundation::ScreenMultiLock::IsLock() && !ui::PopupManager::Instance().CurrentPopup();
        });
    }
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("GF_SCREENSHOT_DIR"))
            driver->Screenshot(std::string(dir) + "/" + name);
    }
    static int Coins() { return game::Wallet::GetItemCount(std::string(game::item::kCoin)); }

    // --- the cheat panel, by the mouse (cheat_panel.h)
    void HoldRightButton(double seconds = 0.6) { devtools_test::HoldRightButton(*driver, seconds); }
    bool TapCheat(const std::string& label) { return devtools_test::TapCheat(*driver, label); }
    bool SelectTab(const std::string& title) { return devtools_test::SelectTab(*driver, title); }
    double TimeScale() const { return app->Time().timeScale; }

    test::TempFolder folder{"gf-devtools"};
    std::unique_ptr<host::App> app;
    std::unique_ptr<host::drive::Driver> driver;
};

// The same game, once with the flag and once without.
class DevGameWithFlag : public DevGame, public testing::WithParamInterface<bool> {
  protected:
    DevGameWithFlag() { Launch(Developer()); }
    static bool Developer() { return GetParam(); }
};

inline std::string FlagName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Developer" : "Player";
}

}  // namespace devtools_test
