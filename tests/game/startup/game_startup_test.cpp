#include "game/startup/game_startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "custom/view/play/game_end_result.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "platform/bundles/asset_bundles.h"
#include "platform/core/module.h"
#include "platform/startup/director.h"
#include "platform/startup/splash.h"
#include "support/damaged_store.h"
#include "support/full_disk.h"
#include "support/game_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "ui/page/page_manager.h"
#include "ui/theme/title_holder.h"
#include "ui/toast/toast.h"

namespace {

namespace fs = std::filesystem;

// Stands in for a page: notes what it was opened with.
struct Opened {
    std::string page;
    std::optional<custom::view::PlayPageParam> param;
};
class StandInPage : public ui::PageHandler {
  public:
    void OnWillEnter(const ui::HandlerParam& param) override {
        auto& opened = host::App::Get().Service<Opened>();
        opened.page = GetName();
        if (const auto* play = std::any_cast<custom::view::PlayPageParam>(&param)) opened.param = *play;
    }
};

// The whole game's start on a data folder of its own. The stored preferences reach the disk only
// when the game writes them out, so dropping the app is a kill at that moment.
class GameStart {
  public:
    explicit GameStart(bool withMainPage = true) : withMainPage_(withMainPage) { Launch(); }
    host::App& App() { return *app_; }
    // `whileDown` may damage the stored preferences' file before the next start.
    void Kill(const std::function<void(const fs::path& prefsFile)>& whileDown = {}) {
        app_.reset();
        if (whileDown) whileDown(folder_ / "preferences.sqlite");
        Launch();
    }
    template <class F>
    bool FramesUntil(F done, int limit = 60 * 30) {
        for (int i = 0; i < limit && !done(); ++i)
            app_->RunFrame();
        return done();
    }
    const Opened& Page() { return app_->Service<Opened>(); }
    void Load(std::string_view scene) { app_->Service<host::SceneManager>().Load(scene); }

  private:
    void Launch() {
        app_ = test::AppOnFolder(folder_.Path());
        // The terms were agreed on an earlier start: the splash goes past its consent steps.
        test::AgreeToTerms(*app_);
        game::InstallGame(*app_);
        auto& library = app_->Service<host::prefab::PrefabLibrary>();
        library.GetRegistry().Add<StandInPage>("StandInPage");
        for (const char* page : {"PlayPage", "MainPage"})
            if (withMainPage_ || std::string_view(page) != "MainPage")
                library.AddText(page, R"(<prefab><node anchors="stretch"><StandInPage/></node></prefab>)");
        app_->RunStartup();
    }

    bool withMainPage_;
    test::TempFolder folder_{"gf-startup"};
    std::unique_ptr<host::App> app_;
};

int Coins() {
    return game::Wallet::GetItemCount(std::string(game::item::kCoin));
}
int Hearts() {
    return game::Wallet::GetItemCount(std::string(game::item::kHeart));
}

TEST(GameStart, AFirstRunGrantsItsStartAndPlaysLevelOne) {
    GameStart run;
    test::LogCapture log;
    int coinsBefore = -1, heartsBefore = -1;
    platform::StartupHooks::Instance().grantFirstRun = [&] {
        coinsBefore = Coins();
        heartsBefore = Hearts();
        game::GrantFirstRun();
    };
    run.Load(platform::SplashHandler::kSceneName);
    ASSERT_TRUE(run.FramesUntil([&] { return coinsBefore >= 0; }));
    EXPECT_EQ(Coins(), coinsBefore + 2000);
    EXPECT_EQ(Hearts(), heartsBefore + 5);
    EXPECT_TRUE(platform::PlatformContext::Instance()->isFirstRun);  // this run stays the first

    ASSERT_TRUE(run.FramesUntil([&] { return !run.Page().page.empty(); }));
    EXPECT_EQ(run.Page().page, "PlayPage");  // the main page waits until level 1 was played
    ASSERT_TRUE(run.Page().param.has_value());
    EXPECT_EQ(run.Page().param->oneBasedLevelIndex, 0);
    EXPECT_FALSE(run.Page().param->levelBytes.value_or(std::vector<std::uint8_t>{}).empty());
    EXPECT_FALSE(run.Page().param->isSolver);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST(GameStart, AKillRightAfterTheGrantKeepsItAndIsNoFirstRunAgain) {
    GameStart run;
    bool granted = false;
    platform::StartupHooks::Instance().grantFirstRun = [&granted] {
        game::GrantFirstRun();
        granted = true;
    };
    run.Load(platform::SplashHandler::kSceneName);
    ASSERT_TRUE(run.FramesUntil([&] { return granted; }));
    const int coins = Coins();
    const int hearts = Hearts();
    run.Kill();

    // The main scene opened directly runs the director and the bundles' set-up itself.
    test::LogCapture log;
    int grants = 0;
    platform::StartupHooks::Instance().grantFirstRun = [&grants] { ++grants; };
    run.Load("MainScene");
    ASSERT_TRUE(run.FramesUntil([&] { return !run.Page().page.empty(); }));
    EXPECT_TRUE(platform::Director::IsDirectorInitialized());
    EXPECT_TRUE(platform::AssetBundleHelper::Instance().LocalVersionCatalog().has_value());
    EXPECT_FALSE(platform::PlatformContext::Instance()->isFirstRun);
    EXPECT_EQ(grants, 0);
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(Hearts(), hearts);
    EXPECT_EQ(run.Page().page, "MainPage");
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST(GameStart, AStoreFoundDamagedIsNoFirstRunAndGetsNoSecondGrant) {
    struct Case {
        const char* name;
        void (*damage)(const fs::path&);
    };
    // Nothing of the file reads, yet this player has played before.
    const Case cases[] = {
        {"emptied", [](const fs::path& file) { test::WriteBytes(file, ""); }},
        {"every value a blob or NULL",
         [](const fs::path& file) {
             ASSERT_EQ(test::ExecuteSql(file,
                                        "UPDATE preferences SET value = NULL WHERE rowid % 2 = 0;"
                                        "UPDATE preferences SET value = x'2a' WHERE rowid % 2 = 1"),
                       "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameStart run;
        platform::StartupHooks::Instance().grantFirstRun = [] { game::GrantFirstRun(); };
        run.Load(platform::SplashHandler::kSceneName);
        ASSERT_TRUE(run.FramesUntil([&] { return !run.Page().page.empty(); }));
        ASSERT_EQ(Coins(), 2000);

        test::LogCapture log;
        run.Kill(c.damage);
        int grants = 0;
        platform::StartupHooks::Instance().grantFirstRun = [&grants] { ++grants; };
        run.Load("MainScene");
        ASSERT_TRUE(run.FramesUntil([&] { return !run.Page().page.empty(); }));
        EXPECT_FALSE(platform::PlatformContext::Instance()->isFirstRun);
        EXPECT_EQ(grants, 0);
        EXPECT_EQ(Coins(), 0);
        EXPECT_TRUE(log.Contains("preferences.sqlite.unreadable")) << log.Errors().front().message;
    }
}

TEST(GameStart, TheEndPopupsTitleRecordsTheAttemptAndTheFirstTryClear) {
    GameStart run;
    auto node = host::Node::Create("Title");
    auto& title = node->AddComponent<ui::TitleHolder>();
    title.UpdateLevelTitle(4, true, true);
    EXPECT_EQ(game::PlayerInfo::HighestAttemptedLevelIndex(), 4);
    EXPECT_TRUE(game::PlayerInfo::IsLevelFirstTryCleared(4));
    EXPECT_EQ(run.App().Service<host::Preferences>().GetInt("FIRST_TRY_CLEARED_LEVEL_4"), 1);
    // A later try of a level already tried is no first try.
    title.UpdateLevelTitle(3, true, true);
    EXPECT_FALSE(game::PlayerInfo::IsLevelFirstTryCleared(3));
    // Shown without updating the record, the title leaves it as it is.
    title.UpdateLevelTitle(9, false, false);
    EXPECT_EQ(game::PlayerInfo::HighestAttemptedLevelIndex(), 4);
}

TEST(GameStart, AFullDiskIsToldToThePlayerOnceAndPlayGoesOn) {
    GameStart run;
    platform::StartupHooks::Instance().grantFirstRun = [] { game::GrantFirstRun(); };
    run.Load(platform::SplashHandler::kSceneName);
    ASSERT_TRUE(run.FramesUntil([&] { return !run.Page().page.empty(); }));
    auto toastText = [] {
        auto* toast = ui::ToastMessageSystem::Instance();
        return toast && toast->messageText ? toast->messageText->GetText() : std::string();
    };
    ASSERT_NE(toastText(), game::kSaveFailureText);
    {
        test::FullDisk full;
        test::LogCapture log;
        game::Wallet::Gain(std::string(game::item::kCoin), 10, "test");
        EXPECT_FALSE(log.Errors().empty());
        ASSERT_TRUE(run.FramesUntil([&] { return toastText() == game::kSaveFailureText; }, 10));

        // Told once: later failures of the same run stay in the log.
        ui::ToastMessageSystem::Instance()->ShowMessage("Your lives are full", 0);
        game::Wallet::Gain(std::string(game::item::kCoin), 10, "test");
        run.FramesUntil([] { return false; }, 10);
        EXPECT_EQ(toastText(), "Your lives are full");
    }
    // With room again the next save writes everything that waited.
    game::Wallet::Gain(std::string(game::item::kCoin), 10, "test");
    run.Kill();
    run.Load("MainScene");
    ASSERT_TRUE(run.FramesUntil([&] { return game::Wallet::IsValid(); }));
    EXPECT_EQ(Coins(), 2030);
}

}  // namespace
