// The Glimmer Pass: its track, season clock, statuses and keys on a bare app, and on the whole
// game by taps: the announcement and the first opening from its level, keys flying into the
// button after a won level, claims paying once across a kill, the premium unlock after a purchase
// playing once, and a season's end granting what is left once; each claim and the season's end
// cut at every commit they make, whole or not made.
#include <algorithm>

#include "custom/view/play/game_end_result.h"
#include "foundation/config/profile.h"
#include "foundation/scene/screen_lock.h"
#include "game/bundles/bundle_items.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "game/events/events_run.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/events/season_pass/season_pass_popup.h"
#include "game/events/season_pass/season_pass_screens.h"
#include "game/events/season_pass/season_pass_tutorial.h"
#include "game/logs/recorded_logs.h"
#include "game/main_page/main_page.h"
#include "game/play/booster/ready_booster_handler.h"
#include "game/play/difficulty/level_difficulty.h"
#include "game/play/page/current_game_data.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/ready_popup.h"
#include "game/seams/cloud_save.h"
#include "host/render/graphics.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "support/commit_cuts.h"
#include "support/game_app.h"
#include "support/temp_folder.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"

namespace {

using game::SeasonPassController;
using Status = game::CollectEventController::Status;

// Shorthand for the one controller behind both fixtures. It is looked up on each call, so a test
// that relaunches the app holds no reference from the run before.
SeasonPassController& Pass() {
    return SeasonPassController::Instance();
}

// The season's stored record: its number, progress, received steps and lastCheckedRewardIndex. The
// pointer is dereferenced without a check, so an app must be up. Writing through it changes
// memory; a test calls Save() where the change has to outlive a Drop.
game::SeasonPassUserData& Data() {
    return *Pass().UserData();
}

// ---- the rules, on an app of their own

class SeasonPassRules : public ::testing::Test {
  protected:
    // The clock is set before Launch because the app takes its trusted time from the device as it
    // starts. Noon on 4 June 2030 is 2633 days after the first season's start on 20 March 2023;
    // 2633 / 30 leaves 87 whole seasons, so the rules run in season 88 with about a week to go.
    SeasonPassRules() {
        clock_.utc = host::DateTime(2030, 6, 4, 12, 0, 0, host::DateTimeKind::Utc);
        Launch();
    }
    // A new run on the same folder, so what the last run stored is found again. The old app is let
    // go before the next one opens the folder, which keeps two of them from being alive on it
    // together. Level 25, where the pass becomes available, is set on each launch; a test of
    // another level sets it afterwards.
    void Launch() {
        app_.reset();
        app_ = test::AppOnFolder(folder_.Path());
        game::OmbrickInstance::Context().Initialize();  // the wallet
        game::PlayerInfo::SetHighestClearedLevelIndex(25);
    }
    // A season started and joined, its first step shown unlocked.
    void Join() {
        // The reset comes first because it clears the joined flag and puts lastCheckedRewardIndex
        // back to -1; done last, it would undo the two lines after it.
        Pass().ResetEvent();
        SeasonPassController::SetShowPopupThisSeason(true);
        // The index counts the steps already shown unlocked, so 1 stands for step 0 alone. At -1
        // the opening is still due and a won level gathers no keys.
        Data().lastCheckedRewardIndex = 1;
    }

    // Members are destroyed in reverse order: the app goes first, while its folder and the clock
    // it reads still exist. Keep app_ last.
    test::DeviceClock clock_;
    test::TempFolder folder_{"season-pass"};
    std::unique_ptr<host::App> app_;
};

// Pins the reward table's shape. Steps run from 0 to 31; step 30 is the last with keys of its own,
// and step 31 is a bonus at the same goal of 260, so the two are reached together. The bonus has
// no free reward, which is why counts of claimable rewards differ between the lanes.
TEST_F(SeasonPassRules, TheTrackHasThirtyTwoStepsUpToTwoHundredSixtyKeys) {
    const game::SeasonPassRewardTable table;
    EXPECT_EQ(table.RewardCount(), 32);
    EXPECT_EQ(table.MaxLevel(), 30);
    EXPECT_EQ(table.TotalAccumulatedGoal(), 260);
    EXPECT_EQ(table[5].AccumulatedGoal, 12);
    EXPECT_EQ(table[30].AccumulatedGoal, table[31].AccumulatedGoal) << "the bonus comes with the last step";
    EXPECT_TRUE(table[31].freeRewards.empty());
    EXPECT_EQ(table[0].premiumRewards.front()->itemId, game::item::kBonusMaxHeart);
    EXPECT_EQ(table[0].premiumRewards.front()->count, 3600);
    for (const auto& step : table.rewards)
        EXPECT_FALSE(step.premiumRewards.empty()) << step.ZeroBasedIndex;
}

// Walks the season boundaries. Season 1 runs from 20 March to 19 April 2023, thirty days, and the
// end is exclusive: 18 April 23:59 is still season 1, while midnight on the 19th is already season
// 2.
TEST_F(SeasonPassRules, SeasonsOfThirtyDaysCountFromTheFirstAndEndAtMidnight) {
    struct Case {
        host::DateTime now;
        int season;
        host::DateTime end;
    };
    const Case cases[] = {
        {host::DateTime(2023, 3, 20, 0, 0, 0), 1, host::DateTime(2023, 4, 19)},
        {host::DateTime(2023, 4, 18, 23, 59, 0), 1, host::DateTime(2023, 4, 19)},
        {host::DateTime(2023, 4, 19, 0, 0, 0), 2, host::DateTime(2023, 5, 19)},
        {host::DateTime(2023, 5, 19, 0, 0, 1), 3, host::DateTime(2023, 6, 18)},
        {host::DateTime(2023, 6, 1, 12, 0, 0), 3, host::DateTime(2023, 6, 18)},
    };
    // The number is read before the reset, so it has to come from the clock and not from a season
    // being started. The timer and the stored number are checked after it, since the folder is
    // shared and may hold the season of the case before.
    for (const Case& c : cases) {
        clock_.utc = c.now.ToUniversalTime();  // the cases are local times
        Launch();                              // the trusted clock starts from the device's
        EXPECT_EQ(Pass().GetSeasonNumber(), c.season) << c.now.ToString();
        Pass().ResetEvent();
        ASSERT_NE(Pass().GetUserEventTimer(), nullptr);
        EXPECT_EQ(Pass().GetUserEventTimer()->DestTime(), c.end) << c.now.ToString();
        EXPECT_EQ(Data().seasonNumber, c.season);
        // One season begins at the moment the last one ends, so no case falls into a gap between
        // them.
        EXPECT_FALSE(Pass().IsBreakSeason());
    }
}

// The same call is made twice, first as a player and then as a developer. The first must leave
// level, status and tutorial flag untouched; the second moves the level to 25 and starts a season
// counted from the present moment.
TEST_F(SeasonPassRules, ADeveloperActivationStartsASeasonNowForTheRunAndOnlyInDeveloperMode) {
    game::PlayerInfo::SetHighestClearedLevelIndex(10);
    SeasonPassController::ResetTutorial();
    Pass().ForcedActivate();
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 10) << "a player's game is left alone";
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::NOT_AVAILABLE_LEVEL);
    EXPECT_FALSE(SeasonPassController::HaveEverSeenTutorial());

    foundation::Profile::Instance().SetDeveloperFlag(true);
    // Starts above the pass's level to show that activation sets the level to 25 exactly, lowering
    // it here, and does not merely raise it when it is too low.
    game::PlayerInfo::SetHighestClearedLevelIndex(40);
    Pass().ForcedActivate();
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 25);
    EXPECT_TRUE(SeasonPassController::HaveEverSeenTutorial());
    EXPECT_EQ(Pass().GetSeasonNumber(), 1) << "seasons count from now";
    EXPECT_EQ(Data().seasonNumber, 1);
    EXPECT_EQ(Data().progress, 0);
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::CLAIM) << "a fresh season, its first step to claim";
    // A forced season gets its full thirty days, 43200 minutes, from the moment of the call; it is
    // not cut to a calendar boundary as an ordinary season is.
    EXPECT_EQ(Pass().RemainingSeasonMinutes(), 30 * 24 * 60);

    Launch();
    // The shifted start lives in the run's memory only. After a relaunch the count is again taken
    // from March 2023, which gives 88 on this clock.
    EXPECT_GT(Pass().GetSeasonNumber(), 80) << "the next run counts from the first season again";
}

// Takes one player through the statuses in order: below the level, no season, something to claim,
// nothing to claim, everything claimed, and the season over. Each stage builds on the state left
// by the one before, so the order of the lines matters.
TEST_F(SeasonPassRules, TheStatusFollowsTheSeasonAndTheClaims) {
    game::PlayerInfo::SetHighestClearedLevelIndex(24);
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::NOT_AVAILABLE_LEVEL);
    game::PlayerInfo::SetHighestClearedLevelIndex(25);
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::NEED_RESET) << "no season yet";
    Pass().ResetEvent();
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::CLAIM) << "step 0 is reached as the season starts";
    EXPECT_EQ(Pass().GetAvailableRewardCount(), 1);
    Data().lastCheckedRewardIndex = 1;
    // The second argument picks the lane: false for free, true for premium. With the free reward
    // of step 0 taken and no pass held, nothing is left to claim.
    Data().SetReceived(0, false);
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::NORMAL);
    // Steps 1 and 2 are reached at 1 and 3 keys, so 3 keys open both. Step 0 is claimed already,
    // which leaves two free rewards.
    Pass().SetCurrentProgress(3);  // steps 1 and 2
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::CLAIM);
    EXPECT_EQ(Pass().GetAvailableRewardCount(), 2);
    // Holding the pass item is what opens the premium lane. It counts for steps reached earlier
    // too: 2 free rewards plus the premium ones of steps 0, 1 and 2 make 5.
    game::Wallet::Gain(SeasonPassController::kPassItem, 1);
    EXPECT_EQ(Pass().GetAvailableRewardCount(), 5) << "and the premium lane of steps 0 to 2";
    // Progress is capped at the track's end, so 1000 is kept as 260. Free rewards exist on steps 0
    // to 30, 31 in number, and one is claimed; premium ones exist on all 32 steps. That gives 30 +
    // 32 = 62.
    Pass().SetCurrentProgress(1000);
    EXPECT_EQ(Pass().CurrentProgress(), 260);
    EXPECT_TRUE(Pass().IsAllClear());
    EXPECT_EQ(Pass().GetAvailableRewardCount(), 30 + 32) << "step 0's free claimed; the bonus has none";
    // Marks both lanes of the whole track, including the free lane of step 31, which holds no
    // reward; marking it does no harm to the status.
    for (int step = 0; step < 32; ++step) {
        Data().SetReceived(step, false);
        Data().SetReceived(step, true);
    }
    // 32 means that every step, the bonus included, has been shown unlocked.
    Data().lastCheckedRewardIndex = 32;
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::CLEAR);

    // The season's end: what is left waits for a player who joined, else a new season is due.
    Data().receivedPremiumRewards[7] = 0;
    // The season had about a week left, so thirty days go well past its end and into the following
    // season, while the stored record still belongs to the old one.
    clock_.Pass(30 * 24 * 3600);
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::NEED_RESET) << "not joined";
    // The leftover is the same as above; only the joined flag differs. It decides whether the past
    // season waits for its claim or is simply replaced.
    SeasonPassController::SetShowPopupThisSeason(true);
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::CLAIM_PAST);
    // A reset is a full restart: the pass item is taken from the wallet, the joined flag is
    // dropped, and both progress and the shown steps go back to their starting values.
    Pass().ResetEvent();
    EXPECT_EQ(game::Wallet::GetItemCount(SeasonPassController::kPassItem), 0)
        << "the pass ends with its season";
    EXPECT_FALSE(SeasonPassController::ShowPopupThisSeason());
    EXPECT_EQ(Pass().CurrentProgress(), 0);
    EXPECT_EQ(Data().lastCheckedRewardIndex, -1);
}

// Keys are first held in CurrentProgressInGame and reach CurrentProgress when they are banked.
// This test covers the conditions for gathering, the amount for each difficulty and the cap at the
// end of the track.
TEST_F(SeasonPassRules, AWonLevelEarnsKeysByItsDifficultyOnceTheSeasonIsJoined) {
    Pass().ResetEvent();
    Pass().CheckAddProgress();
    EXPECT_EQ(Pass().CurrentProgressInGame, 0) << "not joined";
    SeasonPassController::SetShowPopupThisSeason(true);
    Pass().CheckAddProgress();
    EXPECT_EQ(Pass().CurrentProgressInGame, 0) << "its tutorial is due";
    Data().lastCheckedRewardIndex = 1;
    struct Case {
        ui::Difficulty difficulty;
        int keys;
    };
    for (const Case& c : {Case{ui::Difficulty::NORMAL, 1}, Case{ui::Difficulty::HARD, 3},
                          Case{ui::Difficulty::VERY_HARD, 5}}) {
        // Keys held from the case before are dropped, so each expectation is the yield of one win
        // and not a running sum.
        Pass().ResetProgressInLevel();
        // The controller takes the difficulty from the current game's data, so it must be in place
        // before CheckAddProgress is called.
        game::CurrentGameData::Get().difficulty = c.difficulty;
        Pass().CheckAddProgress();
        EXPECT_EQ(Pass().CurrentProgressInGame, c.keys);
    }
    // 259 and a hard level: banked as the track's end, and nothing more is gathered.
    Pass().SetCurrentProgress(259);
    // 259 + 3 would be 262; one key is banked and the other two are lost. The keys held from the
    // last case above are gone as well, and a further win on a full track gathers none.
    Pass().AddProgress(3, false);
    EXPECT_EQ(Pass().CurrentProgress(), 260);
    EXPECT_EQ(Pass().CurrentProgressInGame, 0);
    Pass().CheckAddProgress();
    EXPECT_EQ(Pass().CurrentProgressInGame, 0);
}

// A level may be won after its season has run out. The reset has to happen before the win is
// counted: the old season's 40 keys go, and the level's single key is held for the new season. In
// the other order the reset would come after the key was credited to a season already over.
TEST_F(SeasonPassRules, AWinOnAnEndedSeasonStartsTheNextOneFirst) {
    Join();
    Pass().SetCurrentProgress(40);
    Data().Save();
    // 31 days is longer than any season, so the stored one has ended wherever in it the clock
    // stood.
    clock_.Pass(31 * 24 * 3600);
    SeasonPassController::SetHaveEverSeenTutorial(true);
    // The joined flag makes any unclaimed reward of the ended season hold it back as CLAIM_PAST,
    // which is why the free rewards are marked below. No pass is held here, so the premium lane
    // does not count.
    SeasonPassController::SetShowPopupThisSeason(true);
    // Every reached step claimed, so the ended season is only due to reset.
    for (int step = 0; step < 32; ++step)
        Data().SetReceived(step, false);
    ASSERT_EQ(Pass().GetCurrentStatus(), Status::NEED_RESET);
    game::CurrentGameData::Get().difficulty = ui::Difficulty::NORMAL;
    Pass().CheckAddProgress();
    EXPECT_EQ(Pass().CurrentProgress(), 0);
    EXPECT_EQ(Data().seasonNumber, Pass().GetSeasonNumber());
    EXPECT_EQ(Pass().GetCurrentStatus(), Status::CLAIM);
    EXPECT_EQ(Pass().CurrentProgressInGame, 1) << "the new season collects the level's key";
}

// `reached` is the number of steps reached, which is also the index of the next one. The gauge is
// measured from the last reached goal: at 10 keys the goals on either side are 8 and 12, so it
// shows 10 - 8 = 2 out of 12 - 8 = 4. At 260 no step lies ahead and both figures are 0.
TEST_F(SeasonPassRules, TheGaugesShowTheKeysWithinTheNextStep) {
    Join();
    struct Case {
        int progress, reached, shown, goal;
    };
    const Case cases[] = {{0, 1, 0, 1}, {1, 2, 0, 2}, {10, 5, 2, 4}, {259, 30, 19, 20}, {260, 32, 0, 0}};
    for (const Case& c : cases) {
        Pass().SetCurrentProgress(c.progress);
        EXPECT_EQ(Pass().GetHighestClearedZeroBasedIndex(false), c.reached) << c.progress;
        EXPECT_EQ(Pass().GetDisplayProgress(), c.shown) << c.progress;
        EXPECT_EQ(Pass().GetDisplayGoalCount(), c.goal) << c.progress;
    }
}

// Saves a season into the cloud's document, starts over locally and loads it back. Documents with
// nothing usable in them must leave the local season as it is.
TEST_F(SeasonPassRules, TheCloudDocumentCarriesTheSeasonAndAnEmptyOneChangesNothing) {
    Join();
    Pass().SetCurrentProgress(33);
    game::UserGlobalData data;
    Pass().SaveData(data);
    ASSERT_TRUE(data.seasonPassUserData);
    EXPECT_NE(data.seasonPassDestTime, 0);

    Launch();
    // Brings the local progress back to 0, so that the 33 seen later can only have come from the
    // document.
    Pass().ResetEvent();
    // Three kinds of unusable document: none at all, text that does not parse, and a parsed one
    // whose season number is 0. The last carries 99 keys to show that its progress is not taken
    // over either.
    for (const auto& empty : {std::optional<std::string>(), std::optional<std::string>("not json"),
                              std::optional<std::string>(R"({"seasonNumber":0,"progress":99})")}) {
        game::UserGlobalData other;
        other.seasonPassUserData = empty;
        Pass().LoadData(other);
        EXPECT_EQ(Pass().CurrentProgress(), 0);
    }
    Pass().LoadData(data);
    EXPECT_EQ(Pass().CurrentProgress(), 33);
    // Relaunched without saving by hand: loading the document must itself write the season, along
    // with the time it ends, to the device.
    Launch();
    EXPECT_EQ(Pass().CurrentProgress(), 33) << "stored on the device";
    EXPECT_EQ(foundation::ToTimestamp(Pass().GetUserEventTimer()->DestTime()), data.seasonPassDestTime);
}

// The season-end summary adds up equal items across steps and lanes. With 8 keys and the pass,
// steps 0 to 4 are open in both lanes, less the two rewards marked received. Step 0's raised life
// cap is unclaimed too, yet must not be listed, as it is tied to a season that is over.
TEST_F(SeasonPassRules, TheSummaryMergesTheUnclaimedRewardsWithoutTheRaisedLifeCap) {
    Join();
    game::Wallet::Gain(SeasonPassController::kPassItem, 1);
    Pass().SetCurrentProgress(8);  // steps 0 to 4
    Data().SetReceived(0, false);
    Data().SetReceived(1, true);
    const game::RewardList rewards = game::SeasonPassRewardPopup::GetUnclaimedRewards();
    std::vector<std::tuple<std::string, game::RewardType, int>> seen;
    for (const auto& reward : rewards)
        seen.emplace_back(reward->itemId, reward->type, reward->count);
    using T = game::RewardType;
    // Compared as a sequence, so the order in which the items are listed is checked together with
    // their types and merged counts.
    const std::vector<std::tuple<std::string, T, int>> expected = {
        {"coin", T::COUNT, 150},       {"infinite_heart", T::TIME, 15}, {"rocket", T::COUNT, 2},
        {"bomb", T::COUNT, 1},         {"fire_ball", T::COUNT, 2},      {"ice_arrow", T::COUNT, 1},
        {"thunder_bolt", T::COUNT, 1}, {"tornado", T::COUNT, 2}};
    EXPECT_EQ(seen, expected);
}

// ---- on the whole game

constexpr const char* kButton = "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Banners/SeasonPass";
// Both the name by which the popup is waited for and the last part of its path under PopupParent.
constexpr const char* kPopup = "SeasonPassPopup";
// Ends with a slash; Row() appends the item's name straight to it.
constexpr const char* kRows = "PopupParent/SeasonPassPopup/Root/Track/List/Content/";

// Drives the pass on the whole game through taps on node paths. Start() prepares a player, the
// small helpers wait for a state and return whether it came, and the tests assert on them. The
// helpers return false instead of failing, so a call left unchecked lets a test run on from the
// wrong screen.
class SeasonPassTest : public events_test::EventsRun {
  protected:
    // The main page at `cleared` levels, the season running: joined with its first step shown,
    // or not yet joined.
    void Start(int cleared, bool joined, bool tutorialSeen = true) {
        // The setup is installed for this one launch and cleared straight after it. Left in place,
        // it would be applied again by a later Launch or Relaunch in the same test and overwrite
        // the stored state that test wants to find. The two flags are captured by value, so the
        // function does not depend on Start's arguments.
        beforeScene = [joined, tutorialSeen] {
            SeasonPassController::SetHaveEverSeenTutorial(tutorialSeen);
            if (joined) {
                Pass().UserData()->lastCheckedRewardIndex = 1;
                Pass().UserData()->Save();
            } else {
                SeasonPassController::SetShowPopupThisSeason(false);
            }
        };
        Launch(cleared);
        beforeScene = {};
    }
    // Steps count from 0 and the list's item names from 1: step 0 is SeasonPassItem_1. The part is
    // the path below the item, such as "Free/Claim" or "Premium".
    static std::string Row(int step, const std::string& part) {
        return std::string(kRows) + "SeasonPassItem_" + std::to_string(step + 1) + "/" + part;
    }
    // The parts run in order and stop at the first that fails. The long last wait is for the
    // opening itself, which keeps the screen locked while the track sweeps and its steps unlock.
    bool OpenTrack() { return Tap(std::string(kButton) + "/Bg") && WaitForPopup(kPopup) && Unlocked(15); }
    // After a purchase: the store's thanks and the pass's guide, in whatever order they come, each
    // answered; true once the track is back on top with the screen free.
    bool AnswerThanksAndGuide() {
        // The track can already be on top before either popup has come up, so its presence alone
        // proves nothing; the wait cannot end until the guide has been answered. The top popup's
        // name is read once per frame, so a frame that taps a popup cannot also be the one that
        // ends the wait.
        bool guided = false;
        return FramesUntil(
            [&] {
                const std::string top = TopPopup();
                if (top == "BuySuccessPopup" && Unlocked(0)) TapPopup("BuySuccessPopup/Root/Ok");
                if (top == game::PremiumPassGuidePopup::kName && Unlocked(0)) {
                    guided = true;
                    TapPopup("PremiumPassGuidePopup/Root/Ok");
                }
                return guided && top == kPopup && !foundation::ScreenMultiLock::IsLock();
            },
            30);
    }
    static int Count(std::string_view id) { return game::Wallet::GetItemCount(std::string(id)); }
    // A claim of the track's step cut at each commit it makes: the next start finds the step
    // received with its goods, or neither.
    void ExpectClaimWholeOrNotMade(int step, bool premium) {
        // Progress is set to step + 1 keys, which is enough for the step 2 used by the callers,
        // since its goal is 3. Step 3 needs 6 keys and step 4 needs 8, so another step would need
        // its own figure here.
        Start(25, true);
        if (premium) {
            game::Wallet::Gain(SeasonPassController::kPassItem, 1);
            // The flag records that the unlock has been played. Set beforehand, it keeps the
            // pass's guide from coming up over the track when the flow wants to tap a row.
            SeasonPassController::SetShowPremiumUnlockAnim(true);
        }
        Pass().SetCurrentProgress(step + 1);
        // Opened once before, so the opening itself unlocks nothing more.
        ASSERT_TRUE(OpenTrack()) << TopPopup();
        // The first opening writes lastCheckedRewardIndex as it unlocks the steps. Done here,
        // those writes are not among the commits being cut, which leaves the claim's own.
        ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Close"));
        ASSERT_TRUE(AllClosed());
        // An ASSERT inside one of these lambdas returns from that lambda only; the failure is
        // recorded, but the surrounding run goes on.
        test::ExpectEachCutWholeOrNotBegun({
            .file = PrefsFile(),
            .drop = [&] { Drop(); },
            .launch =
                [&] {
                    // The -1 stands where Start gives a cleared level: this start has to go on
                    // from what is stored, since the stored state after a cut is what is being
                    // judged.
                    Launch(-1, -1);
                    ASSERT_TRUE(OpenTrack()) << TopPopup();
                },
            .flow =
                [&] {
                    ASSERT_TRUE(Tap(Row(step, premium ? "Premium/Claim" : "Free/Claim")));
                    // Waiting belongs to the flow, so writes made in the frames after the tap are
                    // part of it too.
                    Settle();
                },
        });
    }
    // Ends with a slash. Parts of the track that the tutorial lifts over its dimming, such as the
    // header or the first reward, are found under this path while they are lifted.
    static constexpr const char* kTutorial = "PopupParent/SeasonPassTutorialPopup/";
    // The season announced on the main page of a player who has not seen the tutorial, and its
    // tutorial begun by the announcement's Ok.
    bool BeginTutorial(bool developer = false) {
        // Starts one level short of the pass, so nothing is announced by the launch itself;
        // raising the level and entering the page again brings the announcement at a known moment.
        Start(24, false, false);
        // Has to come before Reenter, since the developer buttons are offered as the page is
        // entered.
        if (developer) foundation::Profile::Instance().SetDeveloperFlag(true);
        game::PlayerInfo::SetHighestClearedLevelIndex(25);
        Reenter();
        return WaitForPopup(game::SeasonPassOpenPopup::kName, 10) && Unlocked() &&
               TapPopup("SeasonPassOpenPopup/Root/Ok");
    }
    // The tutorial points at its step's target, with that step's message, and the screen is free.
    bool AtTutorialStep(int step) {
        // The message tells the steps apart: the hand and the panel alone could still belong to
        // the step before. The lock is waited for last, so the caller can tap at once.
        const std::string tutorial = kTutorial;
        return FramesUntil(
                   [&] {
                       return Shown(tutorial + "Hand") && Shown(tutorial + "Root/Panel") &&
                              Text(tutorial + "Root/Panel/Text") ==
                                  game::SeasonPassTutorialPopup::Message(step);
                   },
                   15) &&
               Unlocked();
    }
    // Plays the next level from the main page and ends it won, as its board does, then goes on.
    bool WinNextLevel() {
        // Returns false at the first stage that does not come; the caller prints the popup on top
        // to show where it stopped. The board is not played, its result is handed to the page
        // directly.
        if (!Tap(main_page_test::kPlayButton)) return false;
        // A hard level offers its bundle first.
        const bool ready = FramesUntil(
            [this] {
                // Unlocked(0) asks about this moment without waiting, as the condition runs once
                // per frame and the frames are advanced outside it.
                if (TopPopup() == "BundlePopup" && Unlocked(0)) TapPopup("BundlePopup/Root/Close");
                return TopPopup() == game::ReadyPopup::kName && Unlocked(0);
            },
            10);
        if (!ready) return false;
        // The ready popup's tutorial card is not shown on each level, so it is answered only when
        // it is there.
        if (Shown("PopupParent/ReadyPopup/Tutorial") && !TapPopup("ReadyPopup/Tutorial/Card/Ok"))
            return false;
        if (!TapPopup("ReadyPopup/Root/Play")) return false;
        // The page's instance may exist while the change to it is still running. All of it has to
        // be in place before the result is handed over: the page current, its controller made and
        // the change finished.
        auto playing = [] {
            auto* page = game::PlayPage::Instance();
            return page && ui::PageManager::Instance().CurrentPage() == page && page->GetGameController() &&
                   !ui::PageManager::Instance().IsChanging();
        };
        if (!FramesUntil(playing)) return false;
        Driver().Seconds(1);
        // A win with a score of 1000 and no missions. The keys depend on the level's difficulty,
        // so these figures do not affect what the test measures.
        game::PlayPage::Instance()->OnGameEnd(host::MakeRef<custom::view::GameEndResult>(
            std::nullopt, 1000, nullptr, std::vector<host::Ref<kestrova::Mission>>{},
            custom::view::GameEndReason::WIN, false, 0));
        if (!WaitForPopup("ClearPopup", 60) || !Unlocked()) return false;
        return TapPopup("ClearPopup/Root/Next");
    }
};

// Starting at level 10 shows that the button does everything needed: it raises the level, starts a
// season and brings the banner onto the page without a restart.
TEST_F(SeasonPassTest, TheMainPagesDeveloperButtonStartsASeasonAndThePassShowsAtOnce) {
    Launch(10);
    EXPECT_FALSE(Shown(kButton));
    foundation::Profile::Instance().SetDeveloperFlag(true);
    Reenter();  // the page offers its developer buttons as it enters
    // The method is copied out and called after the search, so the list of cheats is not being
    // walked while the button's action runs. An empty function means that no button of that name
    // was offered, and the ASSERT stops the test before the call.
    std::function<void()> start;
    for (const auto& info : ui::CheatManager::Instance().GetCheatInfos())
        if (info.buttonName == "Start Glimmer Pass Now") start = info.method;
    ASSERT_TRUE(start);
    start();
    EXPECT_TRUE(FramesUntil([this] { return Shown(kButton); }, 5));
    EXPECT_EQ(Pass().GetSeasonNumber(), 1);
}

// Follows a player from level 24 to the first claim: the announcement, the joining, the claim, a
// kill directly after it, and the next start, which must find the claim and its goods but not pay
// them again.
TEST_F(SeasonPassTest, FromItsLevelTheSeasonIsAnnouncedJoinedAndItsFirstRewardPaidOnce) {
    Start(24, false);
    EXPECT_FALSE(Shown(kButton));
    game::PlayerInfo::SetHighestClearedLevelIndex(25);
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::SeasonPassOpenPopup::kName, 10)) << TopPopup();
    EXPECT_EQ(Text("PopupParent/SeasonPassOpenPopup/Root/Ok/Label"), "Let's Play");
    Shot("season_pass_open.png");
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("SeasonPassOpenPopup/Root/Ok"));
    // The track opens at its end and sweeps back to the first step, which unlocks.
    ASSERT_TRUE(WaitForPopup(kPopup, 5)) << TopPopup();
    EXPECT_TRUE(SeasonPassController::ShowPopupThisSeason()) << "joined";
    // The lock must be seen held before its release is awaited; otherwise a track that opened
    // without its sweep would pass as well.
    EXPECT_TRUE(foundation::ScreenMultiLock::IsLock());
    ASSERT_TRUE(Unlocked(15));
    EXPECT_EQ(Data().lastCheckedRewardIndex, 1);
    ASSERT_TRUE(Shown(Row(0, "Free/Claim")));
    EXPECT_FALSE(Shown(Row(0, "Premium/Claim"))) << "no pass";
    EXPECT_TRUE(Shown(Row(1, "Free/Dim"))) << "step 1 is ahead";
    Shot("season_pass_popup.png");

    EXPECT_FALSE(game::HeartManager::Instance().IsInfiniteHeart());
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Track/List/Content/SeasonPassItem_1/Free/Claim"));
    // Killed at once: the claim and its goods were written together.
    EXPECT_TRUE(Data().Received(0, false));
    // No frames are given between the tap and the Drop. Anything left to be written later would be
    // missing from the next start.
    Drop();
    Launch(-1, -1);
    EXPECT_TRUE(Data().Received(0, false));
    ASSERT_TRUE(game::HeartManager::Instance().IsInfiniteHeart());
    // The exact end of the unlimited lives is kept as the yardstick: a second payment would extend
    // it, and the comparison at the test's end would show that.
    const host::DateTime unlimited = game::HeartManager::Instance().GetInfiniteHeartTimer()->DestTime();
    EXPECT_NEAR((unlimited - game::EventController::CurrentTime()).TotalMinutes(), 15, 0.5);
    ASSERT_TRUE(Shown(kButton));
    Shot("season_pass_button.png");
    // Step 0 costs nothing and step 1 needs one key, hence 0 of 1. With the only reached reward
    // claimed, the badge is off as well.
    EXPECT_EQ(Text(std::string(kButton) + "/Gauge/Value"), "0/1");
    EXPECT_FALSE(Shown(std::string(kButton) + "/Badge"));
    ASSERT_TRUE(OpenTrack()) << TopPopup();
    EXPECT_FALSE(Shown(Row(0, "Free/Claim")));
    EXPECT_TRUE(Shown(Row(0, "Free/Check")));
    // Both lanes stand on the panel's cream, clear of the frame the panel's art draws within the
    // outer two fifteenths of its width on each side.
    const auto across = [&](const std::string& path) {
        glm::vec2 corners[4];
        host::render::WorldCorners(*Driver().Find(path), corners);
        return std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    };
    const auto [panelLeft, panelRight] = across("PopupParent/SeasonPassPopup/Root");
    // Two fifteenths of the panel's width: on a panel 1500 wide each lane has to keep 200 clear on
    // either side.
    const float frame = (panelRight - panelLeft) * 2 / 15;
    for (int step = 0; step < 3; ++step)
        for (const char* lane : {"Free", "Premium"}) {
            SCOPED_TRACE(Row(step, lane));
            ASSERT_NE(Driver().Find(Row(step, lane)), nullptr);
            const auto [left, right] = across(Row(step, lane));
            EXPECT_GE(left, panelLeft + frame);
            EXPECT_LE(right, panelRight - frame);
        }
    // The Claim button is hidden by now, so the tap goes to the reward's own area, which still
    // takes taps and must not pay a second time.
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Track/List/Content/SeasonPassItem_1/Free/Hit"));
    Settle();
    EXPECT_EQ(game::HeartManager::Instance().GetInfiniteHeartTimer()->DestTime(), unlimited) << "paid once";
}

// Two wins in a row show the keys' whole way: gathered at the win, held through the clear popup,
// shown flying on the main page and banked there.
TEST_F(SeasonPassTest, KeysOfAWonLevelFlyIntoTheButtonMoreForAHardLevel) {
    Start(25, true);
    // The levels' difficulties, which the splash loads on the way to the main page.
    auto difficulties = game::LevelDifficultyHelper::LoadAllLevelsDifficultyAsync();
    // The yield depends on the loaded difficulties, so the load has to be finished before the
    // first level is won.
    ASSERT_TRUE(FramesUntil([&] { return difficulties.IsDone(); }, 5));
    ASSERT_TRUE(Shown(kButton));
    EXPECT_EQ(Text(std::string(kButton) + "/Gauge/Value"), "0/1");
    struct Case {
        int keys, progress;
        const char* gauge;
    };
    // Level 26 is a normal level, level 27 a hard one.
    for (const Case& c : {Case{1, 1, "0/2"}, Case{3, 4, "1/3"}}) {
        SCOPED_TRACE(c.progress);
        ASSERT_TRUE(WinNextLevel()) << TopPopup();
        EXPECT_EQ(Pass().CurrentProgressInGame, c.keys) << "held until the main page";
        // The flying gain lasts only a moment, so it is caught by checking frame by frame before
        // the lock's release is awaited.
        ASSERT_TRUE(FramesUntil([this] { return Shown(std::string(kButton) + "/Icon/Gain"); }, 20)) << Why();
        EXPECT_EQ(Text(std::string(kButton) + "/Icon/Gain/Count"), "+" + std::to_string(c.keys));
        if (c.keys == 3) Shot("season_pass_gain.png");
        ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 10));
        ASSERT_TRUE(WaitForPageOrGreeting()) << Why();
        EXPECT_EQ(Pass().CurrentProgress(), c.progress);
        // Held keys have to be emptied as they are banked, or the next entry to the page would add
        // them again.
        EXPECT_EQ(Pass().CurrentProgressInGame, 0);
        EXPECT_EQ(Text(std::string(kButton) + "/Gauge/Value"), c.gauge);
        EXPECT_TRUE(Shown(std::string(kButton) + "/Badge")) << "a reached step waits";
    }
}

// The pass's offer as logged: its purchases, with the zone of the place it was opened from.
std::vector<std::vector<std::string>> PassPurchases(const logs_test::RecordedLogs& logs) {
    // Field 4 is the item, by which the pass's lines are picked out. Field 5 is left out of the
    // rows, so a comparison covers fields 0 to 3 and 6. Comparing the whole list also shows that a
    // purchase was logged exactly once.
    std::vector<std::vector<std::string>> found;
    for (const auto& v : logs.Events("Chanceinfo"))
        if (v[4] == SeasonPassController::kPassItem) found.push_back({v[0], v[1], v[2], v[3], v[6]});
    return found;
}

// Buys the pass from the track's header and watches the premium lane light up once. Entering the
// page again and restarting the game must both stay quiet afterwards.
TEST_F(SeasonPassTest, ThePremiumUnlockPlaysOnceAfterAPurchase) {
    Start(25, true);
    logs_test::RecordedLogs logs;
    Pass().SetCurrentProgress(3);  // steps 0 to 2
    ASSERT_TRUE(OpenTrack()) << TopPopup();
    // The index went from 1 to 3 during the opening: 3 keys reach steps 1 and 2, and both were
    // shown unlocked in turn.
    EXPECT_EQ(Data().lastCheckedRewardIndex, 3) << "steps 1 and 2 unlocked on opening";
    EXPECT_TRUE(Shown(Row(2, "Free/Claim")));
    EXPECT_FALSE(Shown(Row(0, "Premium/Claim")));
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Header/Activate"));
    ASSERT_TRUE(WaitForPopup(game::BuyPremiumPassPopup::kName));
    ASSERT_TRUE(Unlocked());
    EXPECT_FALSE(Text("PopupParent/BuyPremiumPassPopup/Root/Buy/Label").empty());
    Shot("season_pass_buy.png");
    ASSERT_TRUE(TapPopup("BuyPremiumPassPopup/Root/Buy"));
    ASSERT_TRUE(FramesUntil([] { return Pass().HasPremiumPass(); }, 5));
    // The store's thanks and the pass's guide, in whatever order they come; then the lane lights up.
    ASSERT_TRUE(AnswerThanksAndGuide()) << TopPopup();
    // The flag being true means that the unlock has been played, not that it is due. The static
    // marker on the next line covers the time while it is playing.
    EXPECT_TRUE(SeasonPassController::ShowPremiumUnlockAnim());
    EXPECT_FALSE(game::SeasonPassPopup::IsShowingUnlockAnimation());
    EXPECT_FALSE(Shown("PopupParent/SeasonPassPopup/Root/Header/Activate"));
    ASSERT_TRUE(Shown(Row(0, "Premium/Claim")));
    Shot("season_pass_premium.png");
    // The fourth field tells the places apart: a purchase from the track is logged under
    // iap_seasonpass, one from the shop page under shop_scene.
    EXPECT_EQ(PassPurchases(logs), (std::vector<std::vector<std::string>>{
                                       {"iap", "success", "icon_touch", "iap_seasonpass", "success"}}));

    // Step 0's raised life cap lasts to the season's end.
    const double left =
        (Pass().GetUserEventTimer()->DestTime() - game::EventController::CurrentTime()).TotalMinutes();
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Track/List/Content/SeasonPassItem_1/Premium/Claim"));
    ASSERT_TRUE(game::HeartManager::Instance().IsBonusMaxHeart());
    EXPECT_NEAR((game::HeartManager::Instance().GetBonusMaxHeartTimer()->DestTime() -
                 game::EventController::CurrentTime())
                    .TotalMinutes(),
                left, 1.5);
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Close"));
    ASSERT_TRUE(AllClosed());
    Reenter();
    ASSERT_TRUE(WaitForPage()) << Why();
    Driver().Seconds(2);
    EXPECT_EQ(TopPopup(), "") << "the unlock played once";
    // Entering the page again tests the running game; the relaunch tests that the unlock's flag
    // was stored.
    Relaunch();
    Driver().Seconds(2);
    EXPECT_EQ(TopPopup(), "");
}

// Ends a season with rewards left in it. The announcement then offers a claim, the summary pays,
// and the same claim starts the next season. The steps open are 0 to 4 in the free lane only, as
// no pass is held.
TEST_F(SeasonPassTest, TheSeasonsEndGrantsWhatIsLeftOnceAndStartsTheNext) {
    Start(25, true);
    Pass().SetCurrentProgress(8);  // steps 0 to 4
    Data().SetReceived(0, false);
    Data().Save();
    const int season = Data().seasonNumber;
    const int rockets = Count("rocket"), tornados = Count("tornado"), bombs = Count("bomb");
    // The clock is moved by what is left of the season plus an hour, so the result does not depend
    // on where in the season the start fell.
    clock.Pass(
        (Pass().GetUserEventTimer()->DestTime() - game::EventController::CurrentTime()).TotalSeconds() +
        3600);
    // Done after the clock moved, since it marks the current day; the day's gift then does not
    // come up ahead of the announcement.
    game::DailyGiftHelper::SetDidToday();
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::SeasonPassOpenPopup::kName, 10)) << TopPopup();
    // The same popup serves both occasions, and its button's label shows which one it is: "Claim!"
    // for an ended season, "Let's Play" for a new one.
    EXPECT_EQ(Text("PopupParent/SeasonPassOpenPopup/Root/Ok/Label"), "Claim!");
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("SeasonPassOpenPopup/Root/Ok"));
    ASSERT_TRUE(WaitForPopup(game::SeasonPassRewardPopup::kName, 5)) << TopPopup();
    ASSERT_TRUE(Unlocked());
    Shot("season_pass_end.png");
    ASSERT_TRUE(TapPopup("SeasonPassRewardPopup/Root/Claim"));
    ASSERT_TRUE(FramesUntil([&] { return Count("rocket") == rockets + 1; }, 5));
    EXPECT_EQ(Count("tornado"), tornados + 1);
    EXPECT_EQ(Count("bomb"), bombs + 1);
    EXPECT_EQ(Data().seasonNumber, season + 1) << "the next season started with the grant";
    EXPECT_EQ(Pass().CurrentProgress(), 0);
    // Then the new season is announced (after the new collect-block week's).
    ASSERT_TRUE(FramesUntil(
        [this] {
            // Time moved on for the other event too, and its announcement may stand in front. It
            // is sent away whenever it shows, without the test requiring it to appear.
            if (TopPopup() == "CollectBlockOpenPopup" && Unlocked(0))
                TapPopup("CollectBlockOpenPopup/Root/Continue");
            return TopPopup() == game::SeasonPassOpenPopup::kName && Unlocked(0);
        },
        20))
        << TopPopup();
    EXPECT_EQ(Text("PopupParent/SeasonPassOpenPopup/Root/Ok/Label"), "Let's Play");
    Drop();
    Launch(-1, -1, false);
    // The popup's absence can only be judged after it has had time to come up.
    Driver().Seconds(3);
    EXPECT_EQ(Count("rocket"), rockets + 1) << "granted once";
    EXPECT_NE(TopPopup(), game::SeasonPassRewardPopup::kName);
}

TEST_F(SeasonPassTest, AFreeClaimIsWholeOrNotMadeWhereverItIsKilled) {
    // Step 2 is reached with the 3 keys the helper sets.
    ExpectClaimWholeOrNotMade(2, false);
}

TEST_F(SeasonPassTest, APremiumClaimIsWholeOrNotMadeWhereverItIsKilled) {
    ExpectClaimWholeOrNotMade(2, true);
}

// The grant and the start of the next season have to reach the disk as one. A cut between them
// would either lose the rewards or leave the old season there to be paid again.
TEST_F(SeasonPassTest, TheSeasonsEndIsWholeOrNotMadeWhereverItIsKilled) {
    Start(25, true);
    Pass().SetCurrentProgress(8);  // steps 0 to 4
    Data().SetReceived(0, false);
    Data().Save();
    // The player took part in the season: its track was opened.
    ASSERT_TRUE(OpenTrack()) << TopPopup();
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Close"));
    ASSERT_TRUE(AllClosed());
    // Taken once, before any cut. The flow waits for exactly one rocket more than this, so each
    // run of it has to begin with the season still unclaimed.
    const int rockets = Count("rocket");
    clock.Pass(
        (Pass().GetUserEventTimer()->DestTime() - game::EventController::CurrentTime()).TotalSeconds() +
        3600);
    game::DailyGiftHelper::SetDidToday();
    // The starts keep the ended season for its claim; the offers were quieted on the first one.
    quietOffers = false;
    test::ExpectEachCutWholeOrNotBegun({
        .file = PrefsFile(),
        .drop = [&] { Drop(); },
        .launch =
            [&] {
                Launch(-1, -1);
                // The wait for the announcement is part of the launch, so what the game writes on
                // the way to it lies outside the flow being cut.
                ASSERT_TRUE(WaitForPopup(game::SeasonPassOpenPopup::kName, 10)) << TopPopup();
                ASSERT_TRUE(Unlocked());
            },
        .flow =
            [&] {
                ASSERT_TRUE(TapPopup("SeasonPassOpenPopup/Root/Ok"));
                ASSERT_TRUE(WaitForPopup(game::SeasonPassRewardPopup::kName, 5)) << TopPopup();
                ASSERT_TRUE(Unlocked());
                ASSERT_TRUE(TapPopup("SeasonPassRewardPopup/Root/Claim"));
                ASSERT_TRUE(FramesUntil([&] { return Count("rocket") == rockets + 1; }, 5));
                Settle();
            },
    });
}

// The purchase begins on another tab, yet has to end on the home tab with the track open and the
// premium unlock played. The offer's log must still name the shop as its place.
TEST_F(SeasonPassTest, ThePassBoughtInTheShopOpensTheTrackOnTheHomeTabWithItsUnlock) {
    Start(25, true);
    logs_test::RecordedLogs logs;
    const std::string list = "PageParent/MainPage/Swiper/Tabs/Shop/Table/List/Content/";
    ASSERT_TRUE(Tap("PageParent/MainPage/TabsRoot/Buttons/Shop"));
    ASSERT_TRUE(FramesUntil([&] { return Shown(list + "glimmerpass") && Unlocked(0); }, 5))
        << "on sale this season";
    Settle();
    ASSERT_TRUE(Tap(list + "glimmerpass/Buy"));
    ASSERT_TRUE(WaitForPopup(game::BuyPremiumPassPopup::kName)) << TopPopup();
    // The popup on top is cast to its own class to read where it was opened from; a different
    // popup yields null, and the ASSERT ends the test before it is used.
    auto* popup = dynamic_cast<game::BuyPremiumPassPopup*>(ui::PopupManager::Instance().CurrentPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->openWhere, game::BuyPremiumPassPopup::OpenWhere::StorePage);
    EXPECT_EQ(popup->GetWhere(), "shop_scene");
    ASSERT_TRUE(Unlocked());
    // A shop popup opened and closed above it ends the shop's offer log, which the pass shares.
    ui::PopupManager::Instance().Show("ShopPopup");
    ASSERT_TRUE(WaitForPopup("ShopPopup"));
    ui::PopupManager::Instance().CloseByName("ShopPopup");
    ASSERT_TRUE(WaitForPopup(game::BuyPremiumPassPopup::kName));
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("BuyPremiumPassPopup/Root/Buy"));
    ASSERT_TRUE(AnswerThanksAndGuide()) << TopPopup();
    EXPECT_EQ(game::MainPage::GetTabType(), game::MainPageTabType::Home);
    EXPECT_TRUE(SeasonPassController::ShowPremiumUnlockAnim());
    EXPECT_TRUE(Shown(Row(0, "Premium/Claim")));
    // One pass covers the season, so the shop's item goes off sale once it is held.
    EXPECT_FALSE(game::BundleItemManager::IsAvailable("glimmerpass")) << "held for the season";
    EXPECT_EQ(
        PassPurchases(logs),
        (std::vector<std::vector<std::string>>{{"iap", "success", "icon_touch", "shop_scene", "success"}}));
}

// A reward can still be claimed after the end, but the raised life cap lasts for what is left of
// the season, and that is nothing. The other goods of the same step are paid as usual.
TEST_F(SeasonPassTest, AClaimAfterTheSeasonEndedPaysNoRaisedLifeCap) {
    Start(25, true);
    game::Wallet::Gain(SeasonPassController::kPassItem, 1);
    // The unlock counts as played, so the track opens without the guide in the way of the tap.
    SeasonPassController::SetShowPremiumUnlockAnim(true);
    const int tornados = Count("tornado");
    // The season ends while the page is up; the button is still there for what is left.
    clock.Pass(
        (Pass().GetUserEventTimer()->DestTime() - game::EventController::CurrentTime()).TotalSeconds() + 60);
    // Moving the clock tells the page nothing, so the redraw is sent by hand to bring the button
    // into line with the ended season.
    Pass().SendRedraw();
    ASSERT_EQ(Pass().GetCurrentStatus(), Status::CLAIM_PAST);
    ASSERT_TRUE(OpenTrack()) << TopPopup();
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Track/List/Content/SeasonPassItem_1/Premium/Claim"));
    EXPECT_TRUE(Data().Received(0, true));
    EXPECT_EQ(Count("tornado"), tornados + 1);
    EXPECT_FALSE(game::HeartManager::Instance().IsBonusMaxHeart()) << "no minutes are left of the season";
    ASSERT_TRUE(Unlocked());
    // The message after << is evaluated only when the check fails, that is when there is an error
    // to take; front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// Plays the tutorial's four steps in order: the button, the first free reward, the key gauge in
// the header and the button that leads to the pass. At each one the target is lifted into the
// tutorial and has to be back in its place afterwards.
TEST_F(SeasonPassTest, TheTutorialLeadsFromTheButtonThroughTheFirstRewardAndTheGaugeToThePass) {
    ASSERT_TRUE(BeginTutorial()) << TopPopup();
    const std::string tutorial = kTutorial;
    auto atStep = [&](int step) { return AtTutorialStep(step); };
    ASSERT_TRUE(atStep(1)) << TopPopup();
    EXPECT_TRUE(game::SeasonPassTutorialPopup::IsRunning());
    Shot("season_pass_tutorial.png");
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(WaitForPopup(kPopup)) << TopPopup();
    ASSERT_TRUE(atStep(2)) << "after the track's opening";
    Shot("season_pass_tutorial_reward.png");
    Driver().Back();
    Settle();
    EXPECT_EQ(TopPopup(), kPopup) << "the back key waits for the tutorial";
    // The first free reward is lifted into the tutorial, over its dimming.
    ASSERT_TRUE(Tap(tutorial + "Free/Claim"));
    EXPECT_TRUE(Data().Received(0, false));
    Settle();
    EXPECT_TRUE(Driver().Find(Row(0, "Free"))) << "put back in its row";
    ASSERT_TRUE(atStep(3));
    Shot("season_pass_tutorial_keys.png");
    ASSERT_TRUE(Tap(tutorial + "Header"));
    ASSERT_TRUE(WaitForPopup(game::HowToPlaySeasonPassPopup::kName)) << TopPopup();
    EXPECT_FALSE(Shown(tutorial + "Root/Panel")) << "the tutorial stands aside";
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("HowToPlaySeasonPassPopup/Root/Ok"));
    ASSERT_TRUE(atStep(4));
    EXPECT_TRUE(Driver().Find("PopupParent/SeasonPassPopup/Root/Header")) << "put back";
    Shot("season_pass_tutorial_pass.png");
    // The premium lane and its first reward are lifted to be seen: their own buttons would open
    // the purchase under the tutorial's curtain, where nothing on it can be reached.
    for (const char* shown : {"FirstItem/PremiumLane", "Premium/Hit"}) {
        host::Node* node = Driver().Find(tutorial + shown);
        ASSERT_TRUE(node) << shown;
        // Tapped by screen position, so the touch goes to whatever lies on top there. The point is
        // that nothing opens and the tutorial stays at its step.
        Driver().TapAt(Driver().ScreenPoint(*node));
        Settle();
        EXPECT_EQ(TopPopup(), kPopup) << shown;
        EXPECT_TRUE(atStep(4)) << shown;
    }
    ASSERT_TRUE(Tap(tutorial + "Activate"));
    // The tutorial counts as seen from this tap on, before the purchase popup is answered; closing
    // that popup without buying does not bring it back.
    EXPECT_TRUE(SeasonPassController::HaveEverSeenTutorial());
    ASSERT_TRUE(WaitForPopup(game::BuyPremiumPassPopup::kName)) << TopPopup();
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("BuyPremiumPassPopup/Root/Close"));
    ASSERT_TRUE(FramesUntil([this] { return TopPopup() == kPopup && Unlocked(0); }, 5));
    EXPECT_TRUE(game::SeasonPassTutorialPopup::IsRunning()) << "until the track is closed";
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Close"));
    ASSERT_TRUE(AllClosed()) << TopPopup();
    EXPECT_FALSE(game::SeasonPassTutorialPopup::IsRunning());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// The interrupted state is made by marking the reward received without granting its goods. Step 2
// then has no target, and the tutorial has to go from 1 straight to 3 instead of waiting for a tap
// that cannot come.
TEST_F(SeasonPassTest, ATutorialStartedAgainAfterItsRewardWasClaimedGoesOnToTheKeys) {
    // The game went away between the tutorial's first reward and its end: the next start shows
    // the tutorial again, with that reward claimed already.
    ASSERT_TRUE(BeginTutorial()) << TopPopup();
    const std::string tutorial = kTutorial;
    ASSERT_TRUE(AtTutorialStep(1)) << TopPopup();
    Data().SetReceived(0, false);
    Data().Save();
    ASSERT_FALSE(game::HeartManager::Instance().IsBonusMaxHeart());
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(WaitForPopup(kPopup)) << TopPopup();
    ASSERT_TRUE(AtTutorialStep(3)) << "no reward is left to point at";
    EXPECT_FALSE(game::HeartManager::Instance().IsBonusMaxHeart()) << "the reward is not granted again";
    ASSERT_TRUE(Tap(tutorial + "Header"));
    ASSERT_TRUE(WaitForPopup(game::HowToPlaySeasonPassPopup::kName)) << TopPopup();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// The main page entered again while the tutorial is open (a developer's cheat redraws it): the
// first reward, claimed in the tutorial, is paid once, and the tutorial plays on to its end.
TEST_F(SeasonPassTest, ThePageEnteredAgainMidTutorialPaysTheFirstRewardOnce) {
    // Developer mode is needed for the cheat used further down, which is offered only when the
    // page is entered with it on.
    ASSERT_TRUE(BeginTutorial(/*developer=*/true)) << TopPopup();
    ASSERT_TRUE(AtTutorialStep(1)) << TopPopup();
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(WaitForPopup(kPopup)) << TopPopup();
    ASSERT_TRUE(AtTutorialStep(2));
    const std::string tutorial = kTutorial;
    ASSERT_TRUE(Tap(tutorial + "Free/Claim"));
    ASSERT_TRUE(Data().Received(0, false));
    // Kept right after the claim and compared twice: once after the page was entered again, and
    // once when the tutorial is over.
    const host::DateTime unlimited = game::HeartManager::Instance().GetInfiniteHeartTimer()->DestTime();
    ASSERT_TRUE(AtTutorialStep(3));

    // A cheat that grants nothing of its own and enters the page again.
    std::function<void()> redraw;
    for (const auto& info : ui::CheatManager::Instance().GetCheatInfos())
        if (info.buttonName == "Reset Collect Block Level") redraw = info.method;
    ASSERT_TRUE(redraw);
    redraw();
    // The way back leads through the empty page. Waiting for that first matters, as the main page
    // is still current just after the call and the second wait could otherwise end at once on the
    // old one.
    ASSERT_TRUE(
        FramesUntil([] { return ui::PageManager::Instance().CurrentPage()->GetName() == "EmptyPage"; }, 5));
    ASSERT_TRUE(FramesUntil(
        [] {
            return !ui::PageManager::Instance().IsChanging() &&
                   dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage());
        },
        10))
        << "the page entered again";
    Driver().Seconds(3);
    EXPECT_EQ(game::HeartManager::Instance().GetInfiniteHeartTimer()->DestTime(), unlimited) << "paid once";

    // The tutorial is still at the step it had reached before the page changed; it neither started
    // over nor vanished.
    ASSERT_TRUE(AtTutorialStep(3));
    ASSERT_TRUE(Tap(tutorial + "Header"));
    ASSERT_TRUE(WaitForPopup(game::HowToPlaySeasonPassPopup::kName)) << TopPopup();
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("HowToPlaySeasonPassPopup/Root/Ok"));
    ASSERT_TRUE(AtTutorialStep(4));
    ASSERT_TRUE(Tap(tutorial + "Activate"));
    ASSERT_TRUE(WaitForPopup(game::BuyPremiumPassPopup::kName)) << TopPopup();
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("BuyPremiumPassPopup/Root/Close"));
    ASSERT_TRUE(FramesUntil([this] { return TopPopup() == kPopup && Unlocked(0); }, 5));
    ASSERT_TRUE(TapPopup("SeasonPassPopup/Root/Close"));
    ASSERT_TRUE(AllClosed()) << TopPopup();
    EXPECT_FALSE(game::SeasonPassTutorialPopup::IsRunning());
    EXPECT_EQ(game::HeartManager::Instance().GetInfiniteHeartTimer()->DestTime(), unlimited) << "paid once";
}

// Takes the track away in the middle of its first opening, as nothing in the ordinary flow does.
// The popup holds the screen lock at that time, and the lock has to be released by the popup's
// going, not by the animation's end.
TEST_F(SeasonPassTest, APopupGoneMidUnlockGivesTheScreenBack) {
    Start(24, false);
    game::PlayerInfo::SetHighestClearedLevelIndex(25);
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::SeasonPassOpenPopup::kName, 10));
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("SeasonPassOpenPopup/Root/Ok"));
    ASSERT_TRUE(WaitForPopup(kPopup, 5));
    Driver().Seconds(1);
    // Makes sure that the opening is still running; on a screen already free the rest of the test
    // would prove nothing.
    ASSERT_TRUE(foundation::ScreenMultiLock::IsLock());
    // The node is destroyed directly, so the popup's closing by its button plays no part.
    Driver().Find("PopupParent/SeasonPassPopup")->Destroy();
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 5))
        << "locks held: " << foundation::ScreenMultiLock::LockCount();
    // This marker is static and outlives the popup. Left on, it would claim that an unlock is
    // playing when no track is open.
    EXPECT_FALSE(game::SeasonPassPopup::IsShowingUnlockAnimation());
}

}  // namespace
