// The ad manager over the house-ad network of the services' real process: rewarded videos
// watched, closed early and cut short, interstitial intervals, no fill, the "npa" of each request.

#include "platform/promotion/house_ads.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/scene/screen_lock.h"
#include "foundation/time/server_time.h"
#include "host/audio/sound.h"
#include "host/core/scheduler.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "local_services/local_services.h"
#include "platform/analytics/analytics_support.h"
#include "platform/core/platform.h"
#include "platform/promotion/ad_manager.h"
#include "platform/promotion/ad_watchdogs.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"
#include "ui/page/page_cover.h"

namespace {

using platform::promotion::AdManager;
using platform::promotion::HouseAdScreen;
using platform::promotion::Interstitial;
using platform::promotion::Video;

constexpr const char* kClose = "HouseAd/Root/Close";

class HouseAdsTest : public ::testing::Test {
  protected:
    explicit HouseAdsTest(std::string locale = "US") : game(std::move(locale)) {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        platform::promotion::RegisterPromotionComponents(
            game.App().Service<host::prefab::PrefabLibrary>().GetRegistry());
        driver = std::make_unique<host::drive::Driver>(game.App());
        driver->Stage();
        foundation::Debugger::RecordMainThread();
        platform::analytics::AnalyticsManager::Instance().AddSender(logs);
    }
    // The kind, zone and format of each "impression" record so far.
    std::vector<std::vector<std::string>> Impressions() const {
        std::vector<std::vector<std::string>> found;
        for (const auto& event : logs->events) {
            if (event.name != "impression") continue;
            std::map<std::string, std::string> values(event.parameters.begin(), event.parameters.end());
            found.push_back({values["v1"], values["v2"], values["v4"]});
        }
        return found;
    }

    // The manager as start-up leaves it, run for interstitials and videos.
    AdManager& StartAds(int mode = 272) {
        platform::promotion::InstallAds(game.App());
        auto init = platform::Module::InitAsync({});
        game.RunUntilDone(init);
        AdManager* ads = AdManager::Instance();
        EXPECT_NE(ads, nullptr);
        ads->Run(mode);
        return *ads;
    }
    void Switches(const nlohmann::json& switches) {
        httplib::Client client(services.BaseUrl());
        auto answer = client.Post("/developer/AdSwitches", switches.dump(), "application/json");
        ASSERT_TRUE(answer && answer->status == 200);
    }
    nlohmann::json Requests() {
        httplib::Client client(services.BaseUrl());
        auto answer = client.Post("/developer/AdRequests", "", "application/json");
        return answer ? nlohmann::json::parse(answer->body)["requests"] : nlohmann::json();
    }
    // Frames until `done`, for at most `seconds` of the app's clock. The services answer on their
    // own process in wall time, so frames are paced to keep the app's clock from running ahead of
    // the wall's: a slow answer costs as many app seconds as it takes, however fast frames run.
    template <class Condition>
    bool FramesUntil(Condition done, double seconds = 10) {
        const auto started = std::chrono::steady_clock::now();
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame) {
            driver->Frame();
            std::this_thread::sleep_until(started + (frame + 1) * std::chrono::microseconds(16667));
        }
        return done();
    }
    double Now() { return game.App().Time().realTime; }
    // Moves the app's clock on to `time`, which must lie ahead.
    void StepTo(double time) {
        ASSERT_GT(time, Now());
        driver->Seconds(time - Now());
    }
    void Wait(double seconds) {
        FramesUntil([] { return false; }, seconds);
    }
    bool VideoLoaded(AdManager& ads) {
        return FramesUntil([&] { return ads.IsPossibleToShowVideo(); });
    }
    // Shows a video and answers what its caller heard, once the ad is on screen and `play` ran.
    template <class Play>
    std::optional<Video::Result> WatchVideo(AdManager& ads, Play play) {
        std::optional<Video::Result> heard;
        int calls = 0;
        ads.ShowVideo("continue_1_1", [&](Video::Result result) {
            heard = result;
            ++calls;
        });
        EXPECT_TRUE(FramesUntil([] { return HouseAdScreen::Current() != nullptr; }));
        EXPECT_TRUE(foundation::ScreenLock::IsLock());
        EXPECT_TRUE(ui::PageCover::IsCovered());
        play();
        FramesUntil([&] { return heard.has_value(); });
        Wait(0.5);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(foundation::ScreenLock::IsLock());
        EXPECT_FALSE(ui::PageCover::IsCovered());
        EXPECT_EQ(HouseAdScreen::Current(), nullptr);
        return heard;
    }

    test::TempFolder data{"gf-house-ads"};
    local_services::ChildProcess services;
    test::PlatformApp game;
    std::unique_ptr<host::drive::Driver> driver;
    std::shared_ptr<test::RecordingSender> logs =
        std::make_shared<test::RecordingSender>(platform::analytics::ANALYTICS_TYPE::PEMMICK);
};

TEST_F(HouseAdsTest, ARewardedVideoCompletesOnlyWhenWatchedToItsEnd) {
    auto mixer = std::make_shared<host::audio::Mixer>(8, false);
    game.App().SetService(mixer);
    mixer->SetMasterVolume(0.8f);
    AdManager& ads = StartAds();
    ASSERT_TRUE(VideoLoaded(ads));

    const auto loop = host::audio::SoundBuffer::FromSamples(std::vector<std::int16_t>(4410, 1000));
    const auto music = mixer->Play(loop, {.loop = true});

    // Watched to the end, then closed by the player; the game's sound is paused meanwhile.
    auto watched = WatchVideo(ads, [&] {
        EXPECT_TRUE(mixer->IsPaused());
        EXPECT_TRUE(FramesUntil([] { return HouseAdScreen::Current()->RewardEarned(); }, 8));
        EXPECT_TRUE(driver->Tap(kClose)) << driver->Error();
    });
    EXPECT_FALSE(mixer->IsPaused());
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(mixer->MasterVolume(), 0.8f) << "the player's volume is left alone";
    EXPECT_EQ(watched, Video::Result::COMPLETE_SHOW);
    EXPECT_EQ(ads.ImpressionCount(), 1);
    // What the impression earned is in the player's totals and in the senders' user properties.
    EXPECT_EQ(logs->properties["iaa_reward_imp"], "1");
    EXPECT_GT(platform::Platform::IAARevenue(), 0);
    EXPECT_EQ(logs->properties["iaa_revenue"], platform::analytics::ToText(platform::Platform::IAARevenue()));
    EXPECT_EQ(logs->properties["ltv"], logs->properties["iaa_revenue"]);
    EXPECT_EQ(logs->properties["iaa_reward_revenue"], logs->properties["iaa_revenue"]);
    using Records = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Impressions(), (Records{{"chance", "continue_1_1", "VIDEO"},
                                      {"delay", "continue_1_1", "VIDEO"},
                                      {"success", "continue_1_1", "VIDEO"}}));
    logs->events.clear();

    // The next video loads by itself; closed after a second, it earns nothing.
    ASSERT_TRUE(VideoLoaded(ads));
    auto early = WatchVideo(ads, [&] {
        Wait(1);
        EXPECT_TRUE(driver->Tap(kClose)) << driver->Error();
    });
    EXPECT_EQ(early, Video::Result::USER_CANCELED);
    EXPECT_EQ(Impressions(), (Records{{"chance", "continue_1_1", "VIDEO"},
                                      {"delay", "continue_1_1", "VIDEO"},
                                      {"fail", "continue_1_1", "VIDEO"}}));

    // Cut short by the network: the ad closes itself before its reward.
    Switches({{"closeEarly", true}});
    Wait(0.5);
    ads.RunVideoAds();
    ASSERT_TRUE(VideoLoaded(ads));
    // The video preloaded before the switch plays out; the one after it is cut short.
    WatchVideo(ads, [&] { EXPECT_TRUE(driver->Tap(kClose)); });
    ASSERT_TRUE(VideoLoaded(ads));
    auto cut = WatchVideo(ads, [] {});
    EXPECT_EQ(cut, Video::Result::USER_CANCELED);
    EXPECT_EQ(ads.ImpressionCount(), 4);
}

TEST_F(HouseAdsTest, WithNoFillNothingShowsAndTheCallerHearsSoOnTheNextFrame) {
    Switches({{"noFill", true}});
    AdManager& ads = StartAds();
    Wait(2);
    EXPECT_FALSE(ads.IsPossibleToShowVideo());
    std::optional<Video::Result> heard;
    ads.ShowVideo("continue_1_1", [&](Video::Result result) { heard = result; });
    EXPECT_FALSE(heard.has_value());
    driver->Frame();
    EXPECT_EQ(heard, Video::Result::NOT_POSSIBLE_TO_SHOW);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_EQ(HouseAdScreen::Current(), nullptr);

    // A failed load is tried again 30 s later, and then fills.
    Switches({{"noFill", false}});
    Wait(5);
    EXPECT_FALSE(ads.IsPossibleToShowVideo());
    driver->Seconds(30);
    EXPECT_TRUE(VideoLoaded(ads));
}

TEST_F(HouseAdsTest, InterstitialsWaitTheirIntervalFromTheLastFullScreenAd) {
    AdManager& ads = StartAds();
    // The shipped zones: "FailPopup" waits 120 s, "ClearPopup" 180 s, both from the last ad.
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowInterstitial("FailPopup", false); }));
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("FailPopup", true));  // no zone for entering
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("failpopup", false));

    std::optional<Interstitial::Result> closed;
    double closedAt = 0;
    ads.ShowInterstitial("FailPopup", false, [&](Interstitial::Result result) {
        closed = result;
        closedAt = Now();
        EXPECT_FALSE(ui::PageCover::IsCovered()) << "the caller hears of the close with the page in sight";
    });
    // The page under it is covered from the call, before the ad is drawn, until it closes.
    EXPECT_TRUE(ui::PageCover::IsCovered());
    ASSERT_TRUE(FramesUntil([] { return HouseAdScreen::Current() != nullptr; }));
    driver->Seconds(1.5);  // on screen long enough to count
    EXPECT_TRUE(ui::PageCover::IsCovered());
    EXPECT_TRUE(driver->Tap(kClose)) << driver->Error();
    ASSERT_TRUE(FramesUntil([&] { return closed.has_value(); }));
    EXPECT_FALSE(ui::PageCover::IsCovered());
    EXPECT_EQ(closed, Interstitial::Result::CLICKED);
    using Records = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Impressions(), (Records{{"chance", "FailPopup", "INTERSTITIAL"},
                                      {"delay", "FailPopup", "INTERSTITIAL"},
                                      {"success", "FailPopup", "INTERSTITIAL"}}));
    ASSERT_TRUE(FramesUntil([&] { return ads.InterstitialInst()->IsLoaded(""); }));

    // The waits count from the close, however long the next ad took to load.
    StepTo(closedAt + 119);
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("FailPopup", false));
    StepTo(closedAt + 121);
    EXPECT_TRUE(ads.IsPossibleToShowInterstitial("FailPopup", false));
    // The other zone never showed, yet waits its own interval from that same ad.
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("ClearPopup", false));
    StepTo(closedAt + 179);
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("ClearPopup", false));
    StepTo(closedAt + 181);
    EXPECT_TRUE(ads.IsPossibleToShowInterstitial("ClearPopup", false));

    // A rewarded video closed now starts every wait again.
    ASSERT_TRUE(VideoLoaded(ads));
    WatchVideo(ads, [&] { EXPECT_TRUE(driver->Tap(kClose)); });
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("FailPopup", false));

    // A skip window refuses every zone whatever its interval; a one-time skip is taken by the
    // next zone that is due, and only by it.
    driver->Seconds(200);
    ads.SkipInterstitial(50);
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("FailPopup", false));
    driver->Seconds(51);
    ads.SkipInterstitialOnce();
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("NoSuchZone", false));
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("FailPopup", false));
    EXPECT_TRUE(ads.IsPossibleToShowInterstitial("FailPopup", false));

    // Stopped: no interstitial, but videos go on.
    ads.Stop();
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("FailPopup", false));
    EXPECT_TRUE(ads.IsPossibleToShowVideo());
}

// A second interstitial called before the first is drawn (the return from the background does
// so) fails by itself, and each show covers the page for itself: the page stays covered while the
// first is up and is seen again once the last has gone. Each caller hears its own close, once.
TEST_F(HouseAdsTest, TwoInterstitialsOnTheirWayCoverThePageUntilTheLastHasClosed) {
    AdManager& ads = StartAds();
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowInterstitial("FailPopup", false); }));
    std::vector<Interstitial::Result> first;
    std::vector<Interstitial::Result> second;
    ads.ShowInterstitial("FailPopup", false, [&](Interstitial::Result result) { first.push_back(result); });
    ads.ShowInterstitial("FailPopup", false, [&](Interstitial::Result result) { second.push_back(result); });
    ASSERT_TRUE(FramesUntil([&] { return HouseAdScreen::Current() != nullptr && !second.empty(); }));
    EXPECT_EQ(second, std::vector{Interstitial::Result::SHOW_FAILED});
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(ui::PageCover::IsCovered()) << "the first is up";

    driver->Seconds(1.5);
    EXPECT_TRUE(ui::PageCover::IsCovered());
    EXPECT_TRUE(driver->Tap(kClose)) << driver->Error();
    ASSERT_TRUE(FramesUntil([&] { return !first.empty(); }));
    EXPECT_FALSE(ui::PageCover::IsCovered());
    Wait(0.5);
    EXPECT_EQ(first, std::vector{Interstitial::Result::CLICKED});
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(HouseAdScreen::Current(), nullptr);
}

// In the restricted mode an interstitial loads only once it is asked for: a second one asked while
// the first's ad is still loading fails by itself, and the first keeps its callbacks and its close.
TEST_F(HouseAdsTest, ASecondRestrictedInterstitialAskedWhileTheFirstLoadsFailsByItself) {
    AdManager::SetAdAllowedStatus(platform::promotion::AdAllowedType::RESTRICTED);
    struct AllowAllAgain {
        ~AllowAllAgain() { AdManager::SetAdAllowedStatus(platform::promotion::AdAllowedType::ALL); }
    } allowAllAgain;
    AdManager& ads = StartAds();
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowInterstitial("FailPopup", false); }));
    EXPECT_FALSE(ads.InterstitialInst()->IsLoaded("")) << "nothing loads before a show asks";
    std::vector<Interstitial::Result> first;
    std::vector<Interstitial::Result> second;
    ads.ShowInterstitial("FailPopup", false, [&](Interstitial::Result result) { first.push_back(result); });
    ads.ShowInterstitial("FailPopup", false, [&](Interstitial::Result result) { second.push_back(result); });
    ASSERT_TRUE(FramesUntil([&] { return HouseAdScreen::Current() != nullptr && !second.empty(); }));
    EXPECT_EQ(second, std::vector{Interstitial::Result::SHOW_FAILED});
    EXPECT_TRUE(first.empty());

    driver->Seconds(1.5);
    EXPECT_TRUE(driver->Tap(kClose)) << driver->Error();
    ASSERT_TRUE(FramesUntil([&] { return !first.empty(); }));
    Wait(3.5);  // past the restricted window of both calls
    EXPECT_EQ(first, std::vector{Interstitial::Result::CLICKED});
    EXPECT_EQ(second.size(), 1u);
    EXPECT_FALSE(ui::PageCover::IsCovered());
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_EQ(HouseAdScreen::Current(), nullptr);
}

TEST_F(HouseAdsTest, AStuckAdIsTakenDownByItsReservedKiller) {
    AdManager& ads = StartAds();
    ASSERT_TRUE(FramesUntil([&] { return ads.IsPossibleToShowInterstitial("FailPopup", false); }));
    ads.ReserveKillAds(3);
    std::optional<Interstitial::Result> closed;
    ads.ShowInterstitial("FailPopup", false, [&](Interstitial::Result result) { closed = result; });
    ASSERT_TRUE(FramesUntil([] { return HouseAdScreen::Current() != nullptr; }));
    EXPECT_TRUE(FramesUntil([&] { return closed.has_value(); }, 5));
    EXPECT_EQ(closed, Interstitial::Result::CLOSED);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_FALSE(ui::PageCover::IsCovered());
    EXPECT_EQ(ads.ImpressionCount(), 1);
    // The ad closed late by the player is the same show: it counts once.
    if (HouseAdScreen::Current()) EXPECT_TRUE(driver->Tap(kClose));
    Wait(0.5);
    EXPECT_EQ(ads.ImpressionCount(), 1);
}

TEST_F(HouseAdsTest, OnlyVideosAreRunInTheVideoMode) {
    AdManager& ads = StartAds(256);
    EXPECT_TRUE(VideoLoaded(ads));
    EXPECT_FALSE(ads.UseInterstitial());
    EXPECT_FALSE(ads.IsPossibleToShowInterstitial("FailPopup", false));
}

// The "npa" of every request by the player's country and targeting consent.
class HouseAdsConsentTest : public HouseAdsTest, public ::testing::WithParamInterface<const char*> {
  protected:
    HouseAdsConsentTest() : HouseAdsTest(GetParam()) {}
};

TEST_P(HouseAdsConsentTest, ARefusedConsentInItsRegionAsksForNonPersonalisedAds) {
    const std::string country = GetParam();
    auto& platform = platform::Platform::Instance();
    const bool agreed = country == "FR";
    platform.SetTargetingAdsAgreed(agreed);
    AdManager& ads = StartAds();
    ASSERT_TRUE(VideoLoaded(ads));
    ASSERT_TRUE(FramesUntil([&] { return ads.InterstitialInst()->IsLoaded(""); }));
    const nlohmann::json requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Korea's terms window asks for targeted ads too, and a refusal there is kept.
    const int expected = country == "DE" || country == "KR" ? 1 : 0;
    for (const auto& request : requests)
        EXPECT_EQ(request["npa"], expected) << request;
}

INSTANTIATE_TEST_SUITE_P(Countries, HouseAdsConsentTest, ::testing::Values("DE", "FR", "US", "KR"));

}  // namespace
