// The ad set-up and its zones, and the rules of the play-on video and of failed videos.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/preferences.h"
#include "host/core/resources.h"
#include "platform/core/player_prefs_util.h"
#include "platform/promotion/ad_configuration.h"
#include "platform/promotion/ad_manager.h"
#include "platform/promotion/guidelines.h"
#include "platform/promotion/promotion_hooks.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace {

using platform::promotion::AdType;
using platform::promotion::Configuration;
using platform::promotion::ContinueVideoGuide;
using platform::promotion::ContinueVideoStatus;
using platform::promotion::Video;
using platform::promotion::VideoShowFailHandleGuide;
using platform::promotion::WHEN;

// This is the same store in which `UpdateZoneList` keeps its zones, so a test can look at the
// stored copy or replace it.
host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

TEST(AdConfiguration, OrdersLoadAsWrittenAndBrokenSetUpsLoadNothing) {
    test::PlatformApp run;
    // Loading doesn't compare an order's network with the mediation, so the "other" order gets in
    // and `Validate` reports it later. An order with an empty placement list loads too, and the
    // banner size may be a number written as text: "2" gives `MediumRectangle`.
    auto config = Configuration::LoadFromJson(R"({"networks":{}, "mediation":"house", "bannerSize":"2",
        "order":[{"adNetwork":"house","adType":"VIDEO","placementID":["a"],"primaryKey":"NONE"},
                 {"adNetwork":"house","adType":"VIDEO","placementID":[],"primaryKey":"v2"},
                 {"adNetwork":"other","adType":"INTERSTITIAL","placementID":["b"],"primaryKey":"i"}]})");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->order.size(), 3u);
    EXPECT_EQ(config->mediation, "house");
    EXPECT_EQ(config->bannerSize, platform::promotion::AdSize::MediumRectangle);
    // A network of nullopt matches every network. When nothing matches, the answer is nullopt and
    // not an empty list, so check it before dereferencing. "other" has an order here, but no VIDEO
    // one.
    EXPECT_EQ(config->GetOrdersByFilter(AdType::VIDEO, std::nullopt)->size(), 2u);
    EXPECT_EQ(config->GetOrdersByFilter(AdType::VIDEO, "other"), std::nullopt);
    EXPECT_EQ(config->GetOrdersByFilter(AdType::BANNER, std::nullopt), std::nullopt);
    config->zoneList.emplace();
    EXPECT_EQ(
        config->Validate(),
        "Error: Order AdType:INTERSTITIAL, Network:other, Mediation:house order's network must be equal to "
        "mediation!");

    // A value of the wrong shape keeps what loaded before it; a set-up that is not whole is none.
    auto partial = Configuration::LoadFromJson(
        R"({"networks":{}, "mediation":"m", "order":[{"adNetwork":"n","adType":"VIDEO","placementID":["a"],"primaryKey":"k"}, 7]})");
    ASSERT_TRUE(partial);
    // The bare 7 stands where an order object belongs; the order read before it stays, so one is
    // left.
    EXPECT_EQ(partial->order.size(), 1u);
    // The first two texts are not JSON, the third lacks the mediation and the fourth the order.
    // The caller gets null for each, not an exception.
    for (
        const char* broken :
        {"", "{", R"({"networks":{}, "order":[]})", R"({"networks":{}, "mediation":"m"})",
         R"({"mediation":"m","order":[{"adNetwork":"n","adType":"MOVIE","placementID":[],"primaryKey":"k"}]})",
         R"({"mediation":"m","order":[],"bannerSize":"Huge"})"})
        EXPECT_EQ(Configuration::LoadFromJson(broken), nullptr) << broken;
}

TEST(AdConfiguration, ZonesMatchByNameAndDirectionAndAreKeptUntilTheVersionChanges) {
    test::PlatformApp run;
    Configuration config;
    // "When" may be a name or a number; the 2 reads as OUT, as the text of that zone shows below.
    config.zoneList = Configuration::LoadZoneListByJson(
        R"([{"Name":"resume","When":"IN","Interval":120},{"Name":"resume","When":2,"Interval":30},
            {"Name":"Quiet","When":"NONE","Interval":0}])");
    ASSERT_TRUE(config.zoneList);
    // The flag is true for entering and false for leaving. Two zones may share a name if their
    // directions differ: "resume" gives 120 on the way in and 30 on the way out.
    EXPECT_EQ(config.GetZoneByCondition("resume", true)->Interval, 120);
    EXPECT_EQ(config.GetZoneByCondition("resume", false)->Interval, 30);
    // Names match by case, and no match gives a null pointer.
    EXPECT_EQ(config.GetZoneByCondition("Resume", true), nullptr);
    EXPECT_FALSE(config.IsMatchCondition("Quiet", true) || config.IsMatchCondition("Quiet", false));
    EXPECT_EQ(config.GetZoneByCondition("resume", false)->ToString(),
              "Zone (resume) When (OUT) Interval (30)");
    EXPECT_EQ(Configuration::LoadZoneListByJson("[]"), std::nullopt);
    EXPECT_EQ(Configuration::LoadZoneListByJson(R"([{"Name":"x","When":"SOMETIMES","Interval":1}])"),
              std::nullopt);

    // The first run stores the shipped zones; a later run reads the stored copy, even one that
    // differs from the shipped zones; an empty stored list keeps what was loaded.
    Configuration first;
    first.UpdateZoneList();
    ASSERT_TRUE(first.zoneList);
    EXPECT_TRUE(first.IsMatchCondition("FailPopup", false));
    EXPECT_TRUE(Prefs().HasKey(Configuration::kZonePrefsKey));
    // The stored copy counts only while the version is unchanged, so the steps below mean nothing
    // unless this holds.
    ASSERT_FALSE(foundation::Profile::Instance().IsVersionChanged());
    {
        Prefs().SetString(Configuration::kZonePrefsKey, R"([{"Name":"Stored","When":"OUT","Interval":5}])");
        Configuration later;
        // `later` starts without zones, so "Stored" can only have come from the preferences.
        later.UpdateZoneList();
        EXPECT_TRUE(later.IsMatchCondition("Stored", false));
        EXPECT_FALSE(later.IsMatchCondition("FailPopup", false));
        Prefs().SetString(Configuration::kZonePrefsKey, "[]");
        // The same object is used again on purpose: its zones from the call before must outlast
        // the empty list.
        later.UpdateZoneList();
        EXPECT_TRUE(later.IsMatchCondition("Stored", false));
    }
}

TEST(AdConfiguration, ShippedZonesThatAreNotJsonLeaveTheRunWithoutAds) {
    test::PlatformApp run;
    auto& resources = run.App().Service<host::Resources>();
    // A copy of the path, taken before the root moves; it is needed to fetch the real set-up and
    // to put the root back.
    const std::filesystem::path shipped = resources.Root();
    test::TempFolder content("adconfig");
    std::filesystem::create_directories(content / "data");
    // The resource name starts with "data/" and has no extension: "data/x" would give "x.json".
    const std::string setUp = Configuration::ResourceName().substr(std::string("data/").size()) + ".json";
    // The set-up itself is the shipped one, so only the zones can make `GetConfig` answer null.
    std::filesystem::copy_file(shipped / "data" / setUp, content / "data" / setUp);
    // The stream is a temporary that closes at the end of this statement, so the cut-off text is
    // on disk before it is read.
    std::ofstream(content / "data" / "InterstitialZone.json") << R"([{"Name":"resume",)";
    resources.SetRoot(content.Path());
    std::shared_ptr<Configuration> config;
    EXPECT_NO_THROW(config = Configuration::GetConfig());
    EXPECT_EQ(config, nullptr);
    resources.SetRoot(shipped);
    // The earlier failure is not remembered: with the shipped root back, the same call succeeds.
    EXPECT_NE(Configuration::GetConfig(), nullptr);
}

// The play-on video's rules with a manager whose video is always loaded.
class ContinueVideoRules : public ::testing::Test {
  protected:
    // The allowed status is set before the ads are installed and initialised. The hooks capture
    // the fixture and read `videos` and `paying` at each call, so a test can change them midway.
    ContinueVideoRules() {
        platform::promotion::AdManager::SetAdAllowedStatus(platform::promotion::AdAllowedType::RESTRICTED);
        platform::promotion::InstallAds(run.App());
        auto init = platform::Module::InitAsync({});
        run.RunUntilDone(init);
        auto& hooks = platform::promotion::PromotionHooks::Instance();
        hooks.itemCount = [this](const std::string& id) { return id == "reward_video" ? videos : 0; };
        hooks.isPayingPlayer = [this] { return paying; };
    }
    // A new play of `level` that reaches the popup.
    ContinueVideoStatus Lose(int level) {
        // The order matters: the start opens a new play, the popup counts its try, and the
        // question comes last so that it sees that try.
        ContinueVideoGuide::OnLevelStartWithoutContinue(level);
        ContinueVideoGuide::OnEnterContinuePopup();
        return ContinueVideoGuide::CanShowVideo();
    }

    test::PlatformApp run;
    // The count of "reward_video" items, used by its remainder on division by 3; at 0 the other
    // rules decide.
    int videos = 0;
    bool paying = false;
};

TEST_F(ContinueVideoRules, TheVideoIsOfferedFromLevel19OnItsFirstTryAndNotOnTheFifth) {
    EXPECT_EQ(Lose(18), ContinueVideoStatus::BeforeUnlockLevel);
    EXPECT_EQ(Lose(19), ContinueVideoStatus::CanShow);
    EXPECT_EQ(ContinueVideoGuide::ChanceInfoZone(), "continue_1_1");
    // A second opening in the same play counts no new try.
    ContinueVideoGuide::OnEnterContinuePopup();
    EXPECT_EQ(ContinueVideoGuide::CurrentLevelContinueTryCount(), 1);
    // The first number counts the popup's openings in this play, the second the level's tries:
    // second opening, still first try.
    EXPECT_EQ(ContinueVideoGuide::ChanceInfoZone(), "continue_2_1");

    // The passed tries lie four apart, from the fifth on: 5, 9, 13, 17.
    const std::vector<std::pair<int, ContinueVideoStatus>> tries = {
        {2, ContinueVideoStatus::CanShow},      {3, ContinueVideoStatus::CanShow},
        {4, ContinueVideoStatus::CanShow},      {5, ContinueVideoStatus::PassThisTry},
        {6, ContinueVideoStatus::CanShow},      {9, ContinueVideoStatus::PassThisTry},
        {13, ContinueVideoStatus::PassThisTry}, {17, ContinueVideoStatus::PassThisTry}};
    // Starts at 1 because the `Lose(19)` above was the first try; `Lose(18)` belongs to another
    // level.
    int played = 1;
    for (const auto& [attempt, status] : tries) {
        // Plays the tries the table leaves out. Before 9, `played` is 6, so tries 7 and 8 run here
        // and the checked one is the ninth.
        while (played < attempt - 1) {
            Lose(19);
            ++played;
        }
        EXPECT_EQ(Lose(19), status) << "try " << attempt;
        ++played;
    }
}

TEST_F(ContinueVideoRules, AVideoContinueBlocksTheRestOfThePlayAndTheSameLevelForFiveMinutes) {
    Lose(20);
    Lose(20);  // the second try
    ContinueVideoGuide::OnShowVideo();
    EXPECT_EQ(ContinueVideoGuide::ChanceInfoZone(), "continue_1_2");
    ContinueVideoGuide::OnContinueWithVideo();
    // The five minutes are running as well, but the play's own flag answers first.
    EXPECT_EQ(ContinueVideoGuide::CanShowVideo(), ContinueVideoStatus::ContinuedWithVideo);
    // A new start of the level clears the play's flag but not the five minutes.
    EXPECT_EQ(Lose(20), ContinueVideoStatus::LastContinuedIn5Minute);
    // The time of the last video is kept in the preferences, so writing it back six minutes passes
    // the wait without running the clock.
    platform::PlayerPrefsUtil::SetDateTime(ContinueVideoGuide::kLastVideoTimeKey,
                                           host::DateTime::Now() - host::TimeSpan::FromMinutes(6));
    EXPECT_EQ(Lose(20), ContinueVideoStatus::CanShow);
    // A coin continue of the level turns the offer off for it.
    ContinueVideoGuide::OnContinueWithCoin();
    // Unlike the video's flag, the coin's outlives a new start of the level, but level 21 is not
    // touched by it.
    EXPECT_EQ(Lose(20), ContinueVideoStatus::ContinuedWithCoin);
    EXPECT_EQ(Lose(21), ContinueVideoStatus::CanShow);
}

TEST_F(ContinueVideoRules, TheRewardVideoItemAndThePayingFlagDecideFirst) {
    paying = true;
    // Level 30 on its first try would be offered; only the paying flag refuses it.
    EXPECT_EQ(Lose(30), ContinueVideoStatus::IsPurchasedUser);
    videos = 4;  // remainder 1
    // Remainder 1 overrides both the paying flag, still set, and the unlock level, as 3 is far
    // below 19.
    EXPECT_EQ(Lose(3), ContinueVideoStatus::CanShow);
    videos = 5;  // remainder 2
    EXPECT_EQ(Lose(30), ContinueVideoStatus::BlockVideo);
    // `videos` is still 5, so the prohibited status is seen to come before the block.
    platform::promotion::AdManager::SetAdAllowedStatus(platform::promotion::AdAllowedType::PROHIBITED);
    EXPECT_EQ(Lose(30), ContinueVideoStatus::NotInitialized);
}

TEST(VideoFailRules, TwoFailuresInAZoneGreyItsButtonAndOweOneConsolationADay) {
    test::PlatformApp run;
    // A video the player closed is no failure and adds nothing to the zone's count.
    VideoShowFailHandleGuide::RecordVideoShowResult(Video::Result::USER_CANCELED, "a");
    EXPECT_EQ(VideoShowFailHandleGuide::GetFailCount("a"), 0);
    VideoShowFailHandleGuide::RecordVideoShowResult(Video::Result::SHOW_FAILED, "a");
    VideoShowFailHandleGuide::RecordVideoShowResult(Video::Result::LOAD_TIMEOUT, "b");
    // Each zone now has one failure; a sum over the zones would be 2.
    EXPECT_EQ(VideoShowFailHandleGuide::LastFailCount(), 1);  // the last zone's count
    EXPECT_FALSE(VideoShowFailHandleGuide::IsRewardNeed());
    EXPECT_TRUE(VideoShowFailHandleGuide::IsVideoButtonEnabled("a"));

    // The second failure of "a" counts although "b" failed in between, so failures need not follow
    // one another. "b" stays at 1 and keeps its button.
    VideoShowFailHandleGuide::RecordVideoShowResult(Video::Result::NOT_POSSIBLE_TO_SHOW, "a");
    EXPECT_FALSE(VideoShowFailHandleGuide::IsVideoButtonEnabled("a"));
    EXPECT_TRUE(VideoShowFailHandleGuide::IsVideoButtonEnabled("b"));
    EXPECT_TRUE(VideoShowFailHandleGuide::IsRewardNeed());
    VideoShowFailHandleGuide::RecordAfterFailRewardGranted();
    // No video has completed since, so the grant alone ends the need.
    EXPECT_FALSE(VideoShowFailHandleGuide::IsRewardNeed());

    // A completed video in any zone clears every count.
    VideoShowFailHandleGuide::RecordVideoShowResult(Video::Result::COMPLETE_SHOW, "b");
    EXPECT_TRUE(VideoShowFailHandleGuide::IsVideoButtonEnabled("a"));
    EXPECT_EQ(VideoShowFailHandleGuide::LastFailCount(), 0);
}

}  // namespace
