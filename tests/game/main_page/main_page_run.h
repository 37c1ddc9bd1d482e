#pragma once
// The whole game on a data folder of its own, started on a later run (the first one has been
// played), so that the main scene opens the main page. The test drives it through the pointer and
// the back key; dropping the app is a kill, and Relaunch quits in order and starts again on the
// same data.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "foundation/scene/screen_lock.h"
#include "foundation/time/server_time.h"
#include "game/bundles/quiet_offers.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/events/collect_block/collect_block_tutorial.h"
#include "game/events/daily_spin/daily_spin_tutorial.h"
#include "game/events/win_streak/win_streak.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_play_button.h"
#include "game/main_page/page_tutorial.h"
#include "game/startup/game_startup.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "host/prefab/driver.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "platform/core/module.h"
#include "platform/core/player_prefs_util.h"
#include "support/commit_cuts.h"
#include "support/game_app.h"
#include "support/log_capture.h"
#include "support/services_stage.h"
#include "support/temp_folder.h"
#include "ui/page/page_manager.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"

namespace main_page_test {

namespace fs = std::filesystem;

inline constexpr const char* kPage = "PageParent/MainPage";
inline constexpr const char* kPlayButton = "PageParent/MainPage/Swiper/Tabs/Home/PlayButtonRoot/PlayButton";
inline constexpr const char* kSettingsButton = "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Settings";

class MainPageRun : public ::testing::Test {
  protected:
    ~MainPageRun() override { Drop(); }

    // Starts the game with `clearedLevels` cleared and `hearts` lives, and waits until the main
    // page takes taps.
    void Launch(int clearedLevels = 0, int hearts = 5, bool waitForPage = true) {
        app_ = test::AppOnFolder(folder_.Path());
        if (beforeStartup) beforeStartup();
        game::InstallGame(*app_);
        app_->RunStartup();
        if (quietOffers) test::QuietOffers();
        game::PlayerInfo::SetAlwaysDisableTutorial(!levelTutorials);
        // The main page's tutorials were seen on an earlier run, unless the test plays them.
        if (!pageTutorials) {
            game::MainPageTutorialHelper::SetClearTutorial(true);
            game::CollectBlockTutorialPopup::SetIsClear(true);
            game::WinStreakController::OnFinishTutorial();
            game::TeamTutorialPopup::SetIsClear(true);
            ui::BasePopupHandler::SetHaveEverSeen(game::DailySpinTutorialPopup::kName, true);
            ui::BasePopupHandler::SetHaveEverSeen("RaceTutorialPopup", true);
            ui::BasePopupHandler::SetHaveEverSeen("RushTutorialPopup", true);
        }
        if (beforeScene) beforeScene();
        // A later run: the first has been played.
        platform::PlayerPrefsUtil::SetDateTime(std::string(platform::PlatformContext::kLastPlayedKey),
                                               host::DateTime::UtcNow());
        if (clearedLevels >= 0) {
            game::PlayerInfo::SetHighestClearedLevelIndex(clearedLevels);
            // Today's gift was taken on the run before, unless the test greets the player.
            if (greeted) game::DailyGiftHelper::SetDidToday();
            // The episodes, open from level 41, were announced on an earlier run too.
            if (episodesAnnounced) ui::BasePopupHandler::SetHaveEverSeen("EpisodeUnlockPopup", true);
            // So was the piggy bank, open from level 20.
            if (piggyBankAnnounced) ui::BasePopupHandler::SetHaveEverSeen("PiggyBankPopup", true);
            // So were the episode button's and the renovation page's tutorials.
            if (renovationTutorialsSeen) {
                ui::BasePopupHandler::SetHaveEverSeen("RenovationButtonTutorialPopup", true);
                ui::BasePopupHandler::SetHaveEverSeen("RenovationPageTutorialPopup", true);
            }
        }
        driver_ = std::make_unique<host::drive::Driver>(*app_);
        app_->Service<host::SceneManager>().Load("MainScene");
        ASSERT_TRUE(FramesUntil([] { return game::Wallet::IsValid(); }));
        if (hearts >= 0) Hearts(hearts);
        // A later start may greet the player with what is due.
        if (waitForPage)
            ASSERT_TRUE(clearedLevels >= 0 && greeted ? WaitForPage() : WaitForPageOrGreeting()) << Why();
    }
    // Quits in order and starts again on the same data, as it is.
    void Relaunch() {
        app_->Quit();
        Drop();
        Launch(-1, -1);
    }
    void Drop() {
        driver_.reset();
        app_.reset();
    }

    // A season's claim cut at each commit it makes (support/commit_cuts.h), the services' store
    // put back to the finished season before each run and taken away at the cut: the next start,
    // once `ready` and `settled` hold, finds the reward paid and the season closed, or the reward
    // still waiting, never paid twice.
    void ExpectSeasonClaimWholeAtEachCut(
        local_services::ChildProcess& services, const std::filesystem::path& servicesData,
        const std::function<bool()>& ready, const std::function<bool()>& settled,
        const std::function<void()>& flow,
        std::map<std::string, std::function<std::string(const std::string&)>> canonical) {
        test::ServicesStage stage(services, servicesData);
        ASSERT_NO_FATAL_FAILURE(stage.Keep());
        ASSERT_TRUE(ready()) << Why();
        // Every start compared is dated by the services' clock, which a loaded machine may not
        // have heard by the time the services are ready.
        ASSERT_TRUE(ServerTimeKnown()) << Why();
        test::ExpectEachCutWholeOrNotBegun({
            .file = PrefsFile(),
            .drop =
                [&] {
                    Drop();
                    stage.BringBack();
                },
            .launch =
                [&] {
                    Launch(-1, -1);
                    ASSERT_TRUE(ready()) << Why();
                    ASSERT_TRUE(ServerTimeKnown()) << Why();
                    ASSERT_TRUE(FramesUntil(settled, 20)) << Why();
                },
            .flow = flow,
            .reset = [&] { stage.PutBack(); },
            .cutOff = [&] { stage.TakeAway(); },
            .ignored = test::StampedEachStart(),
            .canonical = std::move(canonical),
        });
    }

    host::App& App() { return *app_; }
    host::drive::Driver& Driver() { return *driver_; }
    std::filesystem::path PrefsFile() const { return folder_.Path() / "preferences.sqlite"; }

    template <class F>
    bool FramesUntil(F done, double maxSeconds = 20) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60) && !done(); ++i) {
            if (paced) std::this_thread::sleep_for(std::chrono::microseconds(1'000'000 / 60));
            driver_->Frame();
        }
        return done();
    }
    // The main page is current, its entry has played out and the play button takes taps.
    bool PageReady() {
        auto* page = dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage());
        if (!page || ui::PageManager::Instance().IsChanging() || foundation::ScreenMultiLock::IsLock())
            return false;
        auto* button = Button();
        return button && button->playButtonImage && button->playButtonImage->raycastTarget;
    }
    // What stands in the way of the page, for failure messages.
    std::string Why() {
        auto* page = ui::PageManager::Instance().CurrentPage();
        std::string why = "current page: " + (page ? page->GetName() : std::string("none"));
        for (const auto& error : log.Errors())
            why += "\n" + error.message;
        return why;
    }
    bool ServerTimeKnown() {
        return FramesUntil([] { return foundation::ServerTime::Instance().IsValidServerTime(); });
    }
    bool WaitForPage() {
        return FramesUntil([this] { return PageReady(); });
    }
    // The page is ready, or one of the popups that greet the player on entering stands on top,
    // opened and taking taps.
    bool WaitForPageOrGreeting() {
        return FramesUntil([this] {
            return PageReady() || (!TopPopup().empty() && !ui::PopupManager::Instance().IsChanging() &&
                                   !foundation::ScreenMultiLock::IsLock());
        });
    }

    game::MainPlayButtonHolder* Button() {
        host::Node* node = driver_->Find(kPlayButton);
        return node ? node->GetComponent<game::MainPlayButtonHolder>() : nullptr;
    }
    std::string Text(const std::string& path) {
        host::Node* node = driver_->Find(path);
        auto* label = node ? node->GetComponent<host::text::Label>() : nullptr;
        return label ? label->GetText() : std::string("<no label at " + path + ">");
    }
    bool Shown(const std::string& path) {
        host::Node* node = driver_->Find(path);
        return node && node->IsActiveInHierarchy();
    }
    std::string TopPopup() {
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        return top ? top->GetName() : std::string();
    }
    bool Tap(const std::string& path) {
        const bool tapped = driver_->Tap(path);
        if (!tapped) ADD_FAILURE() << driver_->Error();
        return tapped;
    }
    bool TapPopup(const std::string& path) { return Tap("PopupParent/" + path); }
    // Confirms the device's alert, the game's notice, wherever the scene of the moment holds it
    // (the start-up's scene has no popup parent of the main scene's).
    bool ConfirmNotice() {
        const host::Node* notice = driver_->Find("NoticePopup");
        if (!notice) return false;
        std::string path = "NoticePopup/Root/Ok";
        for (const host::Node* up = notice->Parent(); up; up = up->Parent())
            path = up->name + "/" + path;
        return Tap(path);
    }
    // Long enough for a popup's opening or closing.
    void Settle() { driver_->Seconds(0.8); }
    bool WaitForPopup(const std::string& name, double seconds = 5) {
        return FramesUntil([&] { return TopPopup() == name && !ui::PopupManager::Instance().IsChanging(); },
                           seconds);
    }

    static void Hearts(int count) {
        auto& hearts = game::HeartManager::Instance();
        const int now = hearts.GetCurrentHeartCount();
        if (now > count) hearts.UseHeart(now - count, "test");
        if (now < count) hearts.AddHeart(count - now, "test");
    }

    test::LogCapture log;
    // Whether the player has had today's greetings (the daily gift) before the test starts; a
    // test of the greetings clears it before launching.
    bool greeted = true;
    // Whether the episodes' unlock popup was seen before the test starts.
    bool episodesAnnounced = true;
    // Whether the piggy bank's first opening was seen before the test starts.
    bool piggyBankAnnounced = true;
    // Whether the episodes' tutorials were seen before the test starts.
    bool renovationTutorialsSeen = true;
    // Whether the offer bundles keep away from the page (see quiet_offers.h).
    bool quietOffers = true;
    // Whether levels show their tutorials (the developer's switch keeps them away otherwise).
    bool levelTutorials = false;
    // Whether the main page's tutorial chain plays its tutorials (the nest's, the features').
    bool pageTutorials = false;
    // Whether each frame waits for its sixtieth of a second, as on a device, so that the services'
    // answers come in the frames they would (the game's clock otherwise runs as fast as frames).
    bool paced = false;
    // Run on the stored data before the main scene loads, at each launch.
    std::function<void()> beforeScene;
    // Run on the new app before the game's start-up, at each launch (the services' address).
    std::function<void()> beforeStartup;

  private:
    test::TempFolder folder_{"gf-main-page"};
    std::unique_ptr<host::App> app_;
    std::unique_ptr<host::drive::Driver> driver_;
};

}  // namespace main_page_test
