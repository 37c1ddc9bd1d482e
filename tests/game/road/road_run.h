#pragma once
// The whole game as a player meets it: installed fresh on a data folder of its own, started from
// the splash and played through the pointer alone, by tapping what shows on the screen. Tiles
// are chosen from the board (the largest group, or a poor pair to lose) and tapped where their
// views are drawn. The local services are unreachable throughout: nothing listens at their
// address. Dropping the app is a kill; Relaunch quits in order first.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "foundation/scene/resource_caches.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/time/server_time.h"
#include "game/bundles/quiet_offers.h"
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
#include "game/play/page/play_page.h"
#include "game/startup/game_startup.h"
#include "host/core/app.h"
#include "host/core/entropy.h"
#include "host/core/http.h"
#include "host/core/preferences.h"
#include "host/prefab/driver.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "platform/startup/splash.h"
#include "support/game_app.h"
#include "support/level_play.h"
#include "support/log_capture.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"

namespace road_test {

namespace fs = std::filesystem;

inline constexpr const char* kPlayButton = "PageParent/MainPage/Swiper/Tabs/Home/PlayButtonRoot/PlayButton";

class RoadRun : public ::testing::Test {
  protected:
    RoadRun() { FreshInstall(); }
    ~RoadRun() override {
        Kill();
        RemoveFolder();
    }

    // Drops the app and starts over on an empty data folder.
    void FreshInstall() {
        Kill();
        RemoveFolder();
        std::string pattern = (fs::temp_directory_path() / "gf-road-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder_ = pattern;
    }

    // Starts the game from the splash on the data folder as it is.
    void Launch() {
        // A test that brings the services up has the game reach them from its start on.
        app_ = test::StartGameOffline(folder_, servicesUrl.empty() ? test::kUnreachable : servicesUrl);
        test::QuietOffers();
        // The level tutorials stay away unless the test plays them (the developer's switch).
        game::PlayerInfo::SetAlwaysDisableTutorial(!levelTutorials);
        if (!levelTutorials) {
            game::MainPageTutorialHelper::SetClearTutorial(true);
            game::CollectBlockTutorialPopup::SetIsClear(true);
            game::WinStreakController::OnFinishTutorial();
            ui::BasePopupHandler::SetHaveEverSeen(game::DailySpinTutorialPopup::kName, true);
        }
        driver_ = std::make_unique<host::drive::Driver>(*app_);
        app_->Service<host::SceneManager>().Load(platform::SplashHandler::kSceneName);
    }
    // The app dropped where it stands: only what the game has written out survives.
    void Kill() {
        driver_.reset();
        app_.reset();
    }
    void Relaunch() {
        app_->Quit();
        Kill();
        Launch();
    }

    // Whether levels show their tutorials; tests of the tutorials turn them on.
    bool levelTutorials = false;

    host::App& App() { return *app_; }
    host::drive::Driver& Driver() { return *driver_; }

    // One frame of the game's clock. The clock runs as fast as the frames while the services answer
    // in real time, so a transfer under way is given a moment first: a sanitizer build's frames are
    // quick and its services slow.
    void Frame() {
        if (auto& client = app_->Service<host::HttpClient>(); client.ActiveCount() > 0) client.Wait(0.02);
        driver_->Frame();
    }
    template <class F>
    bool FramesUntil(F done, double maxSeconds = 20) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60) && !done(); ++i)
            Frame();
        return done();
    }

    // --- the pages
    static game::PlayPage* Play() {
        auto* page = game::PlayPage::Instance();
        return page && ui::PageManager::Instance().CurrentPage() == page ? page : nullptr;
    }
    static custom::CustomPlayGameController* Controller() {
        return Play() ? Play()->GetGameController() : nullptr;
    }
    // The main page is current, has entered and its play button takes taps.
    bool MainPageReady() {
        auto* page = dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage());
        if (!page || ui::PageManager::Instance().IsChanging() || foundation::ScreenMultiLock::IsLock())
            return false;
        host::Node* node = driver_->Find(kPlayButton);
        auto* button = node ? node->GetComponent<game::MainPlayButtonHolder>() : nullptr;
        return button && button->playButtonImage && button->playButtonImage->raycastTarget &&
               TopPopup().empty();
    }

    // --- popups
    static std::string TopPopup() {
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        return top ? top->GetName() : std::string();
    }
    bool WaitForPopup(const std::string& name, double maxSeconds = 10) {
        return FramesUntil([&] { return TopPopup() == name && !ui::PopupManager::Instance().IsChanging(); },
                           maxSeconds);
    }
    // Taps a popup's button, once the popup has opened.
    ::testing::AssertionResult TapPopup(const std::string& popup, const std::string& button) {
        if (!WaitForPopup(popup))
            return ::testing::AssertionFailure() << popup << " never opened; top: " << TopPopup();
        driver_->Seconds(0.5);
        // A strip sliding in under the popup may hold the screen a moment longer.
        FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 2);
        if (!driver_->Tap("PopupParent/" + popup + "/" + button))
            return ::testing::AssertionFailure() << driver_->Error();
        return ::testing::AssertionSuccess();
    }

    // --- the board
    // The level waits for a tap: nothing locked, moving or covering the board.
    static bool TakesTaps() { return test::LevelTakesTaps(Controller()); }
    static bool Ended() {
        auto* controller = Controller();
        if (!controller) return false;
        const auto state = controller->GetCurrentStateIndex();
        return Play()->isGameEnd || state == kestrova::GameStateIndex::SUCCESS ||
               state == kestrova::GameStateIndex::FAIL || state == kestrova::GameStateIndex::BONUS;
    }
    // Frames until the level takes taps; with `untilEnd`, no longer than until it ends.
    ::testing::AssertionResult WaitForTaps(double maxSeconds = 20, bool untilEnd = false) {
        for (int frame = 0; frame < static_cast<int>(maxSeconds * 60); ++frame) {
            if (untilEnd && Ended()) return ::testing::AssertionFailure() << "the level has ended";
            if (TakesTaps()) {
                driver_->Frames(3);
                if (TakesTaps()) return ::testing::AssertionSuccess();
            }
            Frame();
        }
        auto failure = ::testing::AssertionFailure()
                       << "the level never took taps; page " << (Play() ? "play" : "other") << ", popup '"
                       << TopPopup() << "'";
        for (const auto& line : log.Errors())
            failure << "\n  " << line.category << ": " << line.message;
        return failure;
    }
    static kestrova::Tile* ChooseTile(bool toWin) { return test::ChooseTile(Controller(), toWin); }
    ::testing::AssertionResult TapTile(const kestrova::Tile& tile) {
        auto* view = Play()->gameView.Get();
        kestrova::view::TileView* tileView = view ? view->GetTileView(tile) : nullptr;
        if (!tileView) return ::testing::AssertionFailure() << "no view for the tile";
        if (!driver_->TapAt(driver_->ScreenPoint(tileView->GetNode())))
            return ::testing::AssertionFailure() << driver_->Error();
        return ::testing::AssertionSuccess();
    }
    // Taps chosen tiles until the level ends.
    ::testing::AssertionResult PlayToEnd(bool toWin, int maxTaps = 80) {
        for (int tap = 0; tap < maxTaps; ++tap) {
            if (Ended()) return ::testing::AssertionSuccess();
            if (auto ready = WaitForTaps(20, true); !ready)
                return Ended() ? ::testing::AssertionSuccess() : ready;
            kestrova::Tile* tile = ChooseTile(toWin);
            if (!tile) return ::testing::AssertionFailure() << "no group to tap";
            if (auto tapped = TapTile(*tile); !tapped) return tapped;
            driver_->Frames(2);
        }
        if (Ended()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the level never ended: " << Controller()->AllowedMove() << " moves left";
    }
    // From the main page: the play button, the ready popup's play, and the level taking taps.
    ::testing::AssertionResult PlayFromMainPage(int expectedLevel) {
        if (!FramesUntil([this] { return MainPageReady(); }))
            return ::testing::AssertionFailure() << "the main page never took taps";
        if (!driver_->Tap(kPlayButton)) return ::testing::AssertionFailure() << driver_->Error();
        if (!WaitForPopup("ReadyPopup")) return ::testing::AssertionFailure() << "no ready popup";
        driver_->Seconds(0.5);
        if (host::Node* tutorial = driver_->Find("PopupParent/ReadyPopup/Tutorial");
            tutorial && tutorial->IsActiveInHierarchy())
            driver_->Tap("PopupParent/ReadyPopup/Tutorial/Card/Ok");
        if (auto tapped = TapPopup("ReadyPopup", "Root/Play"); !tapped) return tapped;
        if (auto ready = WaitForTaps(); !ready) return ready;
        if (Play()->CurrentLevelIndex() != expectedLevel)
            return ::testing::AssertionFailure() << "level " << Play()->CurrentLevelIndex() << " opened";
        return ::testing::AssertionSuccess();
    }

    static int Coins() { return game::Wallet::GetItemCount(std::string(game::item::kCoin)); }
    static int Cleared() { return game::PlayerInfo::HighestClearedLevelIndex(); }

    void ExpectNoErrors() {
        for (const auto& line : log.Errors())
            ADD_FAILURE() << line.category << ": " << line.message;
    }
    // With the services reachable, a slow (sanitizer) build may let the store-update check's wait
    // run out, and the splash reports a step that took longer than it should: both tell of the
    // machine's speed, not of a fault, and are the only errors allowed.
    void ExpectNoErrorsButSlowness() {
        for (const auto& line : log.Errors()) {
            const bool slowness =
                line.message.find("ServerVersionSuggestionsGetter") != std::string::npos ||
                (line.category == "Director" && line.message.find(" took ") != std::string::npos);
            if (!slowness) ADD_FAILURE() << line.category << ": " << line.message;
        }
    }

    // Boards are seeded from here, so that every run plays the same boards.
    host::EntropyOverride entropy{
        [draw = std::mt19937(20261228)]() mutable { return static_cast<std::uint32_t>(draw()); }};
    test::LogCapture log;
    // The services' address for the game; empty: unreachable, as by default.
    std::string servicesUrl;

  private:
    void RemoveFolder() {
        std::error_code error;
        if (!folder_.empty()) fs::remove_all(folder_, error);
        folder_.clear();
    }

    fs::path folder_;
    std::unique_ptr<host::App> app_;
    std::unique_ptr<host::drive::Driver> driver_;
};

}  // namespace road_test
