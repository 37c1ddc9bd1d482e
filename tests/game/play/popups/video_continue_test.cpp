// Rewarded videos in the level's popups and the heart store, against the house-ad network of the
// services' real process: the play-on video offered by its rules, a video watched to its end and
// one closed early, and what the game says when the network has nothing to show.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "custom/view/play/game_end_result.h"
#include "foundation/time/server_time.h"
#include "game/economy/heart_store/heart_store_popup.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/status/economy_views.h"
#include "game/logs/recorded_logs.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/continue_reward_popup.h"
#include "game/shop/shop_setup.h"
#include "game/startup/game_startup.h"
#include "level_popups_fixture.h"
#include "local_services/local_services.h"
#include "platform/core/module.h"
#include "platform/promotion/ad_manager.h"
#include "platform/promotion/guidelines.h"
#include "platform/promotion/house_ads.h"
#include "platform/startup/splash.h"

namespace {

using game::ContinuePopup;
using game::ContinueResult;
using platform::promotion::AdManager;
using platform::promotion::ContinueVideoGuide;
using platform::promotion::HouseAdScreen;

class VideoContinueTest : public popups_test::LevelPopupsTest {
  protected:
    VideoContinueTest() {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                    {"--data-dir", servicesData.String(), "--developer"}))
            << error;
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        auto& registry = app.Service<host::prefab::PrefabLibrary>().GetRegistry();
        platform::RegisterStartupComponents(registry);
        game::InstallShop(app);
        game::InstallEconomyViews(app);
        game::InstallHeartStore(app);
        game::InstallAdHooks(app);
    }
    AdManager& StartAds() {
        platform::promotion::InstallAds(app);
        auto init = platform::Module::InitAsync({});
        for (int i = 0; i < 60 && !init.IsDone(); ++i)
            driver.Frame();
        AdManager* ads = AdManager::Instance();
        EXPECT_NE(ads, nullptr);
        ads->Run(256);
        return *ads;
    }
    void Switches(const nlohmann::json& switches) {
        httplib::Client client(services.BaseUrl());
        auto answer = client.Post("/developer/AdSwitches", switches.dump(), "application/json");
        ASSERT_TRUE(answer && answer->status == 200);
    }
    template <class Condition>
    bool FramesUntil(Condition done, double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
            driver.Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }
    // A new attempt of level `number` that is lost: the continue popup opens.
    host::Task<ui::HandlerParam> LoseLevel(int number) {
        Play(number);
        ContinuePopup::ResetRetryCount();
        ContinueVideoGuide::OnLevelStartWithoutContinue(number);
        auto answer = ContinuePopup::QueueContinuePopup({});
        Settle();
        return answer;
    }
    bool VideoOffered() { return IsOpen("ContinuePopup/Root/First/Video"); }
    static ContinueResult ResultOf(host::Task<ui::HandlerParam>& answer) {
        const ui::HandlerParam held = answer.IsDone() ? answer.Result() : ui::HandlerParam();
        const auto* result = std::any_cast<ContinueResult>(&held);
        EXPECT_TRUE(result);
        return result ? *result : ContinueResult::Close;
    }

    test::TempFolder servicesData{"gf-video-continue"};
    local_services::ChildProcess services;
};

constexpr const char* kVideoButton = "ContinuePopup/Root/First/Video/Button";

TEST_F(VideoContinueTest, AVideoWatchedToItsEndContinuesAndOneClosedEarlyDoesNot) {
    AdManager& ads = StartAds();
    logs_test::RecordedLogs logs;
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowVideo(); }));

    // Level 19's first try offers the video; closed after a second, it gives nothing and the
    // popup stays with both offers.
    auto closedEarly = LoseLevel(19);
    ASSERT_TRUE(VideoOffered());
    ASSERT_TRUE(Tap(kVideoButton));
    ASSERT_TRUE(FramesUntil([] { return HouseAdScreen::Current() != nullptr; }));
    FramesUntil([] { return false; }, 1);
    ASSERT_TRUE(driver.Tap("HouseAd/Root/Close")) << driver.Error();
    Settle();
    EXPECT_FALSE(closedEarly.IsDone());
    EXPECT_TRUE(IsOpen("ContinuePopup"));
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    // The offer's chance ends as failed, and no moves are logged.
    const auto chances = logs.Events("Chanceinfo");
    ASSERT_EQ(chances.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(chances[0].begin(), chances[0].begin() + 5),
              (std::vector<std::string>{"reward", "fail", "event_exposure", "continue_1_ad", "watchad"}));
    EXPECT_TRUE(logs.Transactions().empty());

    // The next video, watched to its end, closes the popup with the video continue.
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowVideo(); }));
    ASSERT_TRUE(Tap(kVideoButton));
    ASSERT_TRUE(
        FramesUntil([] { return HouseAdScreen::Current() && HouseAdScreen::Current()->RewardEarned(); }));
    ASSERT_TRUE(driver.Tap("HouseAd/Root/Close")) << driver.Error();
    ASSERT_TRUE(FramesUntil([&] { return closedEarly.IsDone(); }, 3));
    EXPECT_EQ(ResultOf(closedEarly), ContinueResult::WatchAd);
    EXPECT_EQ(ContinueVideoGuide::ContinueCountWithVideoOnThisPlay(), 1);
    // The moves the video gave are logged as earned by the ad and spent at once.
    using T = logs_test::RecordedLogs::Transaction;
    EXPECT_EQ(logs.Transactions(), (std::vector<T>{{"Earn_ad", "continue_1", "inst_move", "0", "0"},
                                                   {"Use", "continue_1", "inst_move", "0", "0"}}));
    ASSERT_EQ(logs.Events("Chanceinfo").size(), 2u);
    EXPECT_EQ(logs.Events("Chanceinfo")[1][1], "success");
    ContinueVideoGuide::OnContinueWithVideo();

    // Continued with a video, the same play's next offer is coins only.
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowVideo(); }));
    ContinueVideoGuide::OnEnterContinuePopup();
    EXPECT_EQ(ContinueVideoGuide::CanShowVideo(),
              platform::promotion::ContinueVideoStatus::ContinuedWithVideo);
}

// The offer's chance keeps the zone it was opened under while the popup is up: once a video
// has been closed early and the network has none to show next, paying coins is still that
// chance's end, not a log of a zone that was never opened.
TEST_F(VideoContinueTest, PayingAfterTheVideoWentAwayEndsTheOffersOwnChance) {
    AdManager& ads = StartAds();
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowVideo(); }));
    logs_test::RecordedLogs logs;
    auto answer = LoseLevel(19);
    ASSERT_TRUE(VideoOffered());
    Switches({{"noFill", true}});
    ASSERT_TRUE(Tap(kVideoButton));
    ASSERT_TRUE(FramesUntil([] { return HouseAdScreen::Current() != nullptr; }));
    FramesUntil([] { return false; }, 1);
    ASSERT_TRUE(driver.Tap("HouseAd/Root/Close")) << driver.Error();
    ASSERT_TRUE(FramesUntil([&] { return !ads.IsPossibleToShowVideo(); }));
    ASSERT_FALSE(ContinuePopup::CanWatchVideoAd());

    Coins(5000);
    ASSERT_TRUE(Tap("ContinuePopup/Root/First/Play/Button"));
    Settle();
    ExpectNoErrors();
    EXPECT_EQ(ResultOf(answer), ContinueResult::Continue);
    using Chance = std::vector<std::string>;
    std::vector<Chance> chances;
    for (const auto& v : logs.Events("Chanceinfo"))
        chances.emplace_back(v.begin(), v.begin() + 5);
    EXPECT_EQ(chances,
              (std::vector<Chance>{{"reward", "fail", "event_exposure", "continue_1_ad", "watchad"},
                                   {"usecoin", "success", "event_exposure", "continue_1_ad", "playon"}}));
}

TEST_F(VideoContinueTest, EachFurtherVideoOfAnAdContinueIsAChanceOfItsOwn) {
    AdManager& ads = StartAds();
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowVideo(); }));
    auto continued = LoseLevel(19);
    ASSERT_TRUE(Tap(kVideoButton));
    ASSERT_TRUE(
        FramesUntil([] { return HouseAdScreen::Current() && HouseAdScreen::Current()->RewardEarned(); }));
    ASSERT_TRUE(driver.Tap("HouseAd/Root/Close")) << driver.Error();
    ASSERT_TRUE(FramesUntil([&] { return continued.IsDone(); }, 3));

    logs_test::RecordedLogs logs;
    auto further = ui::PopupManager::Instance().ShowAsync(game::ContinueWatchADPopup::kName);
    auto watch = [&] {
        return FramesUntil(
                   [&] { return ads.IsPossibleToShowVideo() && !foundation::ScreenMultiLock::IsLock(); }) &&
               Tap("ContinueWatchADPopup/Root/Watch");
    };
    // The second step's video closed early, then watched to its end.
    ASSERT_TRUE(watch());
    ASSERT_TRUE(FramesUntil([] { return HouseAdScreen::Current() != nullptr; }));
    FramesUntil([] { return false; }, 1);
    ASSERT_TRUE(driver.Tap("HouseAd/Root/Close")) << driver.Error();
    Settle();
    ASSERT_TRUE(watch());
    ASSERT_TRUE(
        FramesUntil([] { return HouseAdScreen::Current() && HouseAdScreen::Current()->RewardEarned(); }));
    ASSERT_TRUE(driver.Tap("HouseAd/Root/Close")) << driver.Error();
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 3));
    ASSERT_TRUE(Tap("ContinueWatchADPopup/Root/Close"));
    ASSERT_TRUE(FramesUntil([&] { return further.IsDone(); }, 3));
    EXPECT_EQ(std::any_cast<int>(further.Result()), 2);

    // The second step closed early and watched, then the third offered and left untried.
    using Chance = std::vector<std::string>;
    std::vector<Chance> chances;
    for (const auto& v : logs.Events("Chanceinfo"))
        chances.emplace_back(v.begin(), v.begin() + 5);
    EXPECT_EQ(chances, (std::vector<Chance>{{"reward", "fail", "event_exposure", "watchad_2", "watchad"},
                                            {"reward", "success", "event_exposure", "watchad_2", "watchad"},
                                            {"chance", "fail", "event_exposure", "watchad_3", ""}}));
    using T = logs_test::RecordedLogs::Transaction;
    EXPECT_EQ(logs.Transactions(), (std::vector<T>{{"Earn_ad", "continue_1", "inst_move", "0", "0"},
                                                   {"Use", "continue_1", "inst_move", "0", "0"}}));
}

TEST_F(VideoContinueTest, WithNoFillTheHeartStoreSaysSoAndStaysOpen) {
    Switches({{"noFill", true}});
    StartAds();
    logs_test::RecordedLogs logs;
    FramesUntil([] { return false; }, 1);
    auto& hearts = game::HeartManager::Instance();
    hearts.UseHeart(1, "test");
    game::HeartStorePopup::Show("");
    Settle();
    ExpectNoErrors();
    ASSERT_TRUE(IsOpen("HeartStorePopup/Root/Buttons/WatchAd"));
    ASSERT_TRUE(Tap("HeartStorePopup/Root/Buttons/WatchAd"));
    const bool said = FramesUntil([&] { return TopName() == "NoAdsPopup"; }, 3);
    ExpectNoErrors();
    ASSERT_TRUE(said) << TopName();
    EXPECT_EQ(HouseAdScreen::Current(), nullptr);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    driver.Back();
    Settle();
    EXPECT_EQ(TopName(), "HeartStorePopup");
    EXPECT_LT(hearts.GetCurrentHeartCount(), hearts.GetMaxHeartCount());
    using Chance = std::vector<std::string>;
    auto chance = [&](std::size_t i) {
        const auto all = logs.Events("Chanceinfo");
        return i < all.size() ? Chance(all[i].begin(), all[i].begin() + 5) : Chance();
    };
    EXPECT_EQ(chance(0), (Chance{"reward", "fail", "icon_touch", "life", "watchad"}));

    // Once the network fills again, a watched video gives the life and closes the store.
    Switches({{"noFill", false}});
    FramesUntil([] { return false; }, 31);
    ASSERT_TRUE(FramesUntil([] { return AdManager::Instance()->IsPossibleToShowVideo(); }));
    const int before = hearts.GetCurrentHeartCount();
    ASSERT_TRUE(Tap("HeartStorePopup/Root/Buttons/WatchAd"));
    ASSERT_TRUE(
        FramesUntil([] { return HouseAdScreen::Current() && HouseAdScreen::Current()->RewardEarned(); }));
    ASSERT_TRUE(driver.Tap("HouseAd/Root/Close")) << driver.Error();
    Settle();
    EXPECT_EQ(hearts.GetCurrentHeartCount(), before + 1);
    EXPECT_FALSE(IsOpen("HeartStorePopup"));
    EXPECT_EQ(chance(1), (Chance{"reward", "success", "icon_touch", "life", "watchad"}));
    using T = logs_test::RecordedLogs::Transaction;
    EXPECT_EQ(logs.Transactions(),
              (std::vector<T>{{"Earn_ad", "life", "heart", "1", std::to_string(before + 1)}}));
}

}  // namespace
