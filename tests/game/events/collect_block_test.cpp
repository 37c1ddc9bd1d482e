// The weekly collect-block event: its track and counting rules on a bare app, and on the whole
// game by taps: the banner from its level on its days, the gain flight paying the steps it
// crosses, a banner gone mid-flight giving the screen back, the final claim kept across a kill,
// a finished week shown once and reset, and the claim as the in-house sink keeps it.
#include "custom/rules/config/colors.h"
#include "foundation/scene/screen_lock.h"
#include "game/cloud_save/user_global_data.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/store/reward_tables.h"
#include "game/events/analytics_sink.h"
#include "game/events/collect_block/collect_block_banner.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/collect_block/collect_block_tutorial.h"
#include "game/events/events_run.h"
#include "game/main_page/page_tutorial.h"
#include "game/play/page/current_game_data.h"
#include "game/seams/cloud_save.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "support/commit_cuts.h"
#include "support/game_app.h"
#include "support/temp_folder.h"

namespace {

using custom::CustomColorIndex;
using game::CollectBlockManager;
using Status = game::CollectEventController::Status;

// ---- the rules, on an app of their own

class CollectBlockRules : public ::testing::Test {
  protected:
    CollectBlockRules() { Launch(); }
    void Launch() {
        // The old app is destroyed before a new one opens the same folder, so two apps never share
        // the stored files. What the old one stored is what the new one starts from.
        app_.reset();
        app_ = test::AppOnFolder(folder_.Path());
        game::PlayerInfo::SetHighestClearedLevelIndex(12);
    }
    // Asked for anew at each use, because Launch replaces the app and a kept reference could
    // outlive what it points to.
    static CollectBlockManager& Event() { return CollectBlockManager::Instance(); }

    // Members are destroyed in reverse order, so the app goes first, while its folder and the
    // clock still stand.
    test::DeviceClock clock_;
    test::TempFolder folder_{"collect-block"};
    std::unique_ptr<host::App> app_;
};

TEST_F(CollectBlockRules, ProgressClimbsTheTrackStepByStepAndRunsOnPastItsEnd) {
    struct Case {
        int progress, step, display, goal;
        bool complete;
    };
    // Progress is one running total, and the display is what is left after the finished steps.
    // With goals of 50 and 80, a total of 129 is step index 1 with 129 - 50 = 79 of 80. The last
    // step, index 24, begins at 87530 - 20000 = 67530, so 87529 shows 19999. Past the end the
    // display stays at the goal: 100000 still shows 20000 of 20000.
    const Case cases[] = {
        {0, 0, 0, 50, false},
        {50, 1, 0, 80, false},
        {129, 1, 79, 80, false},
        {87529, 24, 19999, 20000, false},
        {87530, 24, 20000, 20000, true},
        {100000, 24, 20000, 20000, true},
    };
    for (const Case& c : cases) {
        Event().SetCurrentProgress(c.progress);
        // The total itself is not cut at the track's end; only the displayed number is.
        EXPECT_EQ(Event().CurrentProgress(), c.progress) << "stored as given";
        EXPECT_EQ(Event().CurrentRewardIndex(), c.step) << c.progress;
        EXPECT_EQ(Event().GetDisplayProgress(), c.display) << c.progress;
        EXPECT_EQ(Event().GetDisplayGoalCount(), c.goal) << c.progress;
        EXPECT_EQ(Event().IsClearCurrentQuest(), c.complete) << c.progress;
    }
    EXPECT_EQ(Event().RewardTable()[23].Rewards.size(), 7u);
    // The last row's accumulated goal is the very total at which the cases above turn complete.
    EXPECT_EQ(Event().RewardTable().back().AccumulatedGoal, 87530);
}

TEST_F(CollectBlockRules, APieceOfTheWeeksColourCountsByTheLevelsDifficultyWhileTheWeekCollects) {
    clock_.utc = host::DateTime(2030, 6, 4, 12, 0, 0, host::DateTimeKind::Utc);  // a Tuesday
    // The reset comes after the clock is set, so that the week it starts is that of this Tuesday.
    Event().ResetEvent();
    ASSERT_EQ(Event().GetCurrentStatus(), Status::NORMAL);
    const kestrova::ColorIndex target(Event().TargetColorIndex());
    // Some index that differs from the target: 1 when the target is 0, otherwise 0.
    const kestrova::ColorIndex other(target.Value() == 0 ? 1 : 0);
    struct Case {
        ui::Difficulty difficulty;
        kestrova::ColorIndex colour;
        int adds;
    };
    const Case cases[] = {{ui::Difficulty::NORMAL, target, 1},
                          {ui::Difficulty::HARD, target, 3},
                          {ui::Difficulty::VERY_HARD, target, 5},
                          {ui::Difficulty::VERY_HARD, other, 0}};
    for (const Case& c : cases) {
        // Cleared for each row, or the counts would add up: the second row would read 1 + 3 = 4.
        Event().ResetProgressInLevel();
        // The weight of a piece comes from the current level's difficulty, not from the call, so
        // it has to be set before the piece is counted.
        game::CurrentGameData::Get().difficulty = c.difficulty;
        Event().CheckAchieveQuest(c.colour, 1);
        EXPECT_EQ(Event().CurrentProgressInGame, c.adds);
    }
    Event().ResetProgressInLevel();
    // A full track awaits its claim, and from then on even a piece of the right colour adds
    // nothing.
    Event().SetCurrentProgress(87530);  // CLAIM
    Event().CheckAchieveQuest(target, 1);
    EXPECT_EQ(Event().CurrentProgressInGame, 0);
}

TEST_F(CollectBlockRules, AWeekKeepsOneColourThroughItsResetsAndRelaunchesAndAWeekendResetOnlyClears) {
    clock_.utc = host::DateTime(2030, 6, 4, 12, 0, 0, host::DateTimeKind::Utc);  // Tuesday
    Event().ResetEvent();
    const int colour = Event().TargetColorIndex();
    // The colour follows from the week's number alone, which is why resets and relaunches within
    // one week agree on it.
    EXPECT_EQ(colour,
              CollectBlockManager::WeekColorIndex(game::GetWeekOfYear(game::EventController::CurrentTime())));
    EXPECT_FALSE(Event().DidShowOpenPopup());
    Event().SetDidShowOpenPopup(true);
    clock_.Pass(2 * 24 * 3600);  // Thursday
    Event().ResetEvent();
    EXPECT_EQ(Event().TargetColorIndex(), colour) << "the same week, the same colour";
    // A new app over the same folder: nothing held in memory can carry the colour across.
    Launch();
    EXPECT_EQ(Event().TargetColorIndex(), colour);
    // The colours of a year's weeks are not all one.
    std::set<int> seen;
    for (int week = 1; week <= 52; ++week)
        seen.insert(CollectBlockManager::WeekColorIndex(week));
    // Over 52 weeks exactly four different indices come up.
    EXPECT_EQ(seen.size(), 4u);

    clock_.Pass(2 * 24 * 3600);  // Saturday
    // Set before the reset, so that its being kept can be told from its being cleared. Progress
    // gets 40 for the opposite reason: it must be seen to go to 0.
    Event().SetDidShowOpenPopup(true);
    Event().SetCurrentProgress(40);
    Event().ResetEvent();
    EXPECT_EQ(Event().CurrentProgress(), 0);
    EXPECT_TRUE(Event().DidShowOpenPopup()) << "kept off the event's days";
    EXPECT_EQ(Event().TargetColorIndex(), colour);
    // A reset at the weekend starts no timer, and the status reports a date without an event.
    EXPECT_EQ(Event().GetUserEventTimer(), nullptr);
    EXPECT_EQ(Event().GetCurrentStatus(), Status::NOT_AVAILABLE_DATE);
}

TEST_F(CollectBlockRules, TheCloudDocumentCarriesTheWeekAndLeavesAnAbsentTimer) {
    game::UserGlobalData data;
    Event().SetCurrentProgress(777);
    Event().SetTargetColorIndex(3);
    // Fills only the event's own part of the document; with no timer running, the end time keeps
    // its 0.
    Event().SaveData(data);
    EXPECT_EQ(data.collectBlockCurrentProgress, 777);
    EXPECT_EQ(data.collectBlockCurrentColorIndex, 3);
    EXPECT_EQ(data.collectBlockDestTime, 0) << "no timer, nothing written";
    // These two values are written into the document alone, never through the manager, so after
    // the relaunch they can only come from LoadData.
    data.collectBlockDidReceivedCurrentReward = true;
    data.collectBlockDestTime = foundation::ToTimestamp(host::DateTime(2030, 6, 8));
    Launch();
    Event().LoadData(data);
    EXPECT_EQ(Event().CurrentProgress(), 777);
    // The stored colour is an index; its name and its sprite are both derived from it, so index 3
    // has to give "blue" in the two places.
    EXPECT_EQ(Event().TargetColor(), "blue");
    EXPECT_EQ(Event().GetCurrentTargetSprite(true), "icon_daily_blue02");
    EXPECT_TRUE(Event().DidReceivedCurrentReward());
    ASSERT_NE(Event().GetUserEventTimer(), nullptr);
    // The date survives the way to a timestamp and back unchanged.
    EXPECT_EQ(Event().GetUserEventTimer()->DestTime(), host::DateTime(2030, 6, 8));
}

// ---- on the whole game

using events_test::kLeftBar;
constexpr const char* kBanner = "PageParent/MainPage/Swiper/Tabs/Home/EventBanners/CollectBlock";
constexpr const char* kPopup = "CollectBlockPopup";

class CollectBlockTest : public events_test::EventsRun {
  protected:
    static CollectBlockManager& Event() { return CollectBlockManager::Instance(); }
    // Takes the part's path below the banner's inner node, such as "Gauge/Value".
    std::string BannerPath(const std::string& part) { return std::string(kBanner) + "/Banner/" + part; }
    // The week running, its announcement seen.
    void StartWeek(int progress) {
        // Launch comes first: the manager's values are set on the running game, over whatever the
        // launch left there.
        Launch(12);
        // Otherwise the week's announcement would open on the page and stand in the way of the
        // taps.
        Event().SetDidShowOpenPopup(true);
        Event().SetCurrentProgress(progress);
        // The page is already up when the progress is changed, so the banner has to be told to
        // draw it.
        Event().SendRedraw();
    }
};

TEST_F(CollectBlockTest, TheWeekFollowsThePlayerThroughTheCloudDocumentWithItsIntroductionsSeen) {
    StartWeek(300);
    Event().SetTargetColorIndex(3);
    Event().SetDidReceivedCurrentReward(true);
    // The converter is the whole game's way to the cloud document, so this also shows that the
    // event is wired into it, which the rules above do not.
    game::UserGlobalDataConverter converter;
    const auto written = converter.LoadFromClient(0);
    // A reference cast throws when the document is of another type. The reference points into
    // `written`, which therefore has to live to the end.
    const auto& document = dynamic_cast<const game::UserGlobalData&>(*written);
    EXPECT_EQ(document.collectBlockCurrentProgress, 300);
    EXPECT_EQ(document.collectBlockCurrentColorIndex, 3);
    EXPECT_TRUE(document.collectBlockDidReceivedCurrentReward);
    // Checked first because the next lines dereference the timer.
    ASSERT_TRUE(Event().GetUserEventTimer());
    EXPECT_EQ(document.collectBlockDestTime,
              foundation::ToTimestamp(Event().GetUserEventTimer()->DestTime()));

    // Another device, which has never met the event: the chosen document brings it all.
    Event().SetCurrentProgress(0);
    Event().SetTargetColorIndex(0);
    Event().SetDidReceivedCurrentReward(false);
    Event().SetDidShowOpenPopup(false);
    ui::BasePopupHandler::SetHaveEverSeen("CollectBlockPopup", false);
    game::CollectBlockTutorialPopup::SetIsClear(false);
    // The document was taken before the values were wiped, so it still holds the 300, the colour
    // and the claim.
    converter.SaveToClient(document);
    EXPECT_EQ(Event().CurrentProgress(), 300);
    EXPECT_EQ(Event().TargetColorIndex(), 3);
    EXPECT_TRUE(Event().DidReceivedCurrentReward());
    EXPECT_TRUE(Event().DidShowOpenPopup()) << "its opening popup is not shown again";
    EXPECT_TRUE(ui::BasePopupHandler::HaveEverSeen("CollectBlockPopup"));
    EXPECT_TRUE(game::CollectBlockTutorialPopup::IsClear());
    // The nest's introduction goes with the dragons: seen where they are open.
    EXPECT_EQ(game::MainPageTutorialHelper::IsClearTutorial(), game::DragonSystemHelper::IsOpen());
}

TEST_F(CollectBlockTest, TheBannerComesAtItsLevelOnItsDaysOnly) {
    // One level short of the event, on a day it runs: the level alone keeps the banner away.
    Launch(11);
    EXPECT_FALSE(Shown(kBanner));
    Event().SetDidShowOpenPopup(false);  // the fixture keeps it away from other tests
    game::PlayerInfo::SetHighestClearedLevelIndex(12);
    // The level was raised behind the page's back; entering the page again is what makes it look
    // at the event anew.
    Reenter();
    ASSERT_TRUE(WaitForPopup("CollectBlockOpenPopup", 10)) << "the week's announcement, once";
    Shot("collect_block_open.png");
    ASSERT_TRUE(TapPopup("CollectBlockOpenPopup/Root/Continue"));
    ASSERT_TRUE(AllClosed());
    EXPECT_TRUE(Shown(kBanner));
    EXPECT_EQ(Text(BannerPath("Gauge/Value")), "0/50");
    Shot("collect_block_banner.png");
    // The same week entered again: the announcement is not repeated.
    Reenter();
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(TopPopup(), "");

    // No gain was collected, so the end of the week has nothing to show, unlike the week with 300
    // further down.
    clock.Pass(4 * 24 * 3600);  // Saturday: the week has ended with nothing collected
    game::DailyGiftHelper::SetDidToday();
    Reenter();
    ASSERT_TRUE(WaitForPage());
    EXPECT_FALSE(Shown(kBanner));
}

TEST_F(CollectBlockTest, AGainFliesInRunsALapPerStepAndPaysTheStepsItCrossed) {
    // A total of 120 is 50 for the first step and 70 of the second step's 80.
    StartWeek(120);  // step 2, 70 of 80
    ASSERT_TRUE(Shown(kBanner));
    EXPECT_EQ(Text(BannerPath("Gauge/Value")), "70/80");
    // Read before the page is entered again, since the grant happens on that entry and not at the
    // reward popup.
    const int bombs = game::Wallet::GetItemCount("bomb");
    // Stands for what levels collected but the main page has not yet taken over. The total becomes
    // 120 + 30 = 150; step 2 ends at 50 + 80 = 130, so one step is crossed and 20 of the next
    // one's 100 remain.
    Event().CurrentProgressInGame = 30;
    Reenter();
    // Stopping while the block is in the air lets the lines below see what was stored before the
    // animation had ended.
    ASSERT_TRUE(FramesUntil([this] { return Shown(BannerPath("Gain")); }, 5)) << "the block flies in";
    EXPECT_EQ(Text(BannerPath("Gain/Count")), "30");
    EXPECT_EQ(Event().CurrentProgress(), 150) << "stored before the flight";
    EXPECT_EQ(game::Wallet::GetItemCount("bomb"), bombs + 1) << "step 2's reward, granted before it plays";
    Shot("collect_block_gain.png");
    ASSERT_TRUE(WaitForPopup(game::CollectBlockBannerButton::kRewardPopup, 10));
    // The gauge has finished its lap by the time the reward popup stands.
    EXPECT_EQ(Text(BannerPath("Gauge/Value")), "20/100");
    Shot("collect_block_step_reward.png");
    ASSERT_TRUE(TapPopup("CollectBlockRewardPopup/Root/Ok"));
    ASSERT_TRUE(AllClosed(15));
    // Still one more than at the start: the popup shows the reward, and its Ok does not grant it
    // again.
    EXPECT_EQ(game::Wallet::GetItemCount("bomb"), bombs + 1);
    // The flight locks the screen while it runs; a lock left behind would keep the player from
    // tapping anything.
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
}

TEST_F(CollectBlockTest, ABannerGoneMidFlightGivesTheScreenBack) {
    // Here 10 + 5 stays inside the first step of 50, so no reward popup mixes with the flight.
    StartWeek(10);
    Event().CurrentProgressInGame = 5;
    Reenter();
    ASSERT_TRUE(FramesUntil([this] { return Shown(BannerPath("Gain")); }, 5));
    // Without a lock held at this point the release below would prove nothing.
    ASSERT_TRUE(foundation::ScreenMultiLock::IsLock());
    // The bar and its banner go, as when the page leaves: the routine holding the locks ends there.
    Driver().Find("PageParent/MainPage/Swiper/Tabs/Home/EventBanners")->Destroy();
    // The release may take a few frames after the node is gone, hence the wait; on failure the
    // number of locks still held is printed.
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 5))
        << "locks held: " << foundation::ScreenMultiLock::LockCount();
    // The gain was stored before the flight, so losing the banner loses only the animation.
    EXPECT_EQ(Event().CurrentProgress(), 15);
}

TEST_F(CollectBlockTest, TheFinalClaimKilledBeforeItsPopupsEndIsKeptAndPaidOnce) {
    // Exactly the track's full total: one less would leave the last step open and no claim.
    StartWeek(87530);
    const int coins = Coins();
    Reenter();
    ASSERT_TRUE(WaitForPopup(kPopup, 10)) << "a complete track opens its claim";
    ASSERT_TRUE(Unlocked());
    EXPECT_TRUE(Shown("PopupParent/CollectBlockPopup/Root/Claim"));
    // Without Close, the claim is the way this popup offers to go on.
    EXPECT_FALSE(Shown("PopupParent/CollectBlockPopup/Root/Close"));
    Shot("collect_block_claim.png");
    ASSERT_TRUE(TapPopup("CollectBlockPopup/Root/Claim"));
    // The kill comes while the popups after the claim are still up, so the coins must already be
    // stored by then.
    ASSERT_TRUE(WaitForPopup("CollectBlockOpenPopup", 5));
    Drop();  // killed two popups before the old grant would have come
    Launch(-1, -1);
    // Neither lost in the kill nor paid a second time by the new launch.
    EXPECT_EQ(Coins(), coins + 10000);
    EXPECT_EQ(Event().GetCurrentStatus(), Status::CLEAR);
    // Time for a claim popup that comes late: the track is still complete, so only the stored
    // claim keeps it away.
    Driver().Seconds(2);
    EXPECT_NE(TopPopup(), kPopup);
    EXPECT_FALSE(Shown(kBanner)) << "a claimed week hides its banner";
}

TEST_F(CollectBlockTest, TheFinalClaimIsWholeOrNotTakenAtEachCommitItMakes) {
    StartWeek(87530);
    // The helper is given the stored file, a way to kill the game, a way to start it again and the
    // flow to cut. The flow has to work from whatever state a cut left behind, so it assumes
    // nothing about which popup is up.
    test::ExpectEachCutWholeOrNotBegun({
        .file = PrefsFile(),
        .drop = [&] { Drop(); },
        .launch = [&] { Launch(-1, -1); },
        .flow =
            [&] {
                // A complete track opens its claim as the page enters.
                if (TopPopup() != kPopup) Reenter();
                // An ASSERT inside a lambda leaves only the lambda, not the test.
                ASSERT_TRUE(WaitForPopup(kPopup, 10));
                ASSERT_TRUE(Unlocked());
                ASSERT_TRUE(TapPopup("CollectBlockPopup/Root/Claim"));
                ASSERT_TRUE(WaitForPopup("CollectBlockOpenPopup", 5));
                // Keeps the flow running past the claim, so that what is stored shortly after it
                // falls inside the flow too.
                Driver().Seconds(3);
            },
    });
}

TEST_F(CollectBlockTest, AFinishedWeekShowsOnceAndItsPopupLeftResetsIt) {
    // Any progress above 0 will do; it is what makes the ended week worth showing.
    StartWeek(300);
    clock.Pass(4 * 24 * 3600);  // Saturday
    game::DailyGiftHelper::SetDidToday();
    Reenter();
    ASSERT_TRUE(WaitForPopup(kPopup, 10)) << "the week's end, once";
    // The status is FINISHED only until the popup is left; the end of this test finds it changed.
    EXPECT_EQ(Event().GetCurrentStatus(), Status::FINISHED);
    Shot("collect_block_finished.png");
    // The week's header stands inside the frame: the cauldron, the request and the step's reward.
    const std::string root = std::string("PopupParent/") + kPopup + "/Root";
    // Takes the smallest and largest of the four world corners, so the box holds whatever order
    // the corners come in and even for a turned node.
    const auto box = [this](const std::string& path, glm::vec2& low, glm::vec2& high) {
        glm::vec2 corners[4];
        host::render::WorldCorners(*Driver().Find(path), corners);
        low = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
        high = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
    };
    glm::vec2 inner[2];
    box(root, inner[0], inner[1]);
    // The border is taken as 13% of the panel's width on each side: a panel from 0 to 1000 leaves
    // 130 to 870 for its parts. The same amount comes off the height, but only the horizontal
    // edges are compared.
    const float frame = 0.13f * (inner[1].x - inner[0].x);  // the panel's drawn border
    inner[0] += frame;
    inner[1] -= frame;
    for (const char* part : {"/Story", "/Ask", "/Rewards/Drawer/Icon", "/Gauge", "/Timer"}) {
        // Names the part in a failure, which would otherwise show two bare numbers.
        SCOPED_TRACE(part);
        glm::vec2 low, high;
        box(root + part, low, high);
        EXPECT_GE(low.x, inner[0].x);
        EXPECT_LE(high.x, inner[1].x);
    }
    auto* ask = Driver().Find(root + "/Ask")->GetComponent<host::text::Label>();
    // The box check alone does not cover this: a label's box can lie inside the frame while its
    // text runs out of it.
    EXPECT_FALSE(ask->Layout().overflows) << "the request fits its box";
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("CollectBlockPopup/Root/Close"));
    ASSERT_TRUE(AllClosed());
    // Leaving the popup is what resets the week, so the next entry has nothing to show again.
    EXPECT_EQ(Event().CurrentProgress(), 0);
    EXPECT_EQ(Event().GetCurrentStatus(), Status::NOT_AVAILABLE_DATE);
}

class CollectBlockLogTest : public CollectBlockTest {
  protected:
    // The game trusts the services' clock over the device's: both stand on the fixture's day.
    CollectBlockLogTest() {
        sink.AdvanceClockTo(clock.utc);
        // The sink's address has to be in place before the game starts, so it is handed over in
        // the constructor, ahead of any Launch.
        beforeStartup = sink.Endpoint();
    }
    events_test::AnalyticsSink sink;
};

TEST_F(CollectBlockLogTest, TheClaimSendsTheWeekLevelColourStepAndProgress) {
    StartWeek(87530);
    Reenter();
    ASSERT_TRUE(WaitForPopup(kPopup, 10));
    // The step is sent counting from one, so the last index 24 becomes "25". The progress is the
    // displayed pair, "20000/20000" for a full track, not the running total of 87530.
    const std::vector<std::string> claim = {
        std::to_string(game::GetWeekOfYear(game::EventController::CurrentTime())), "12",
        Event().TargetColor(), "25",
        std::to_string(Event().GetDisplayProgress()) + "/" + std::to_string(Event().GetDisplayGoalCount())};
    // The callback draws a frame on each round, as the game has to keep running for its record to
    // arrive. No Claim was tapped: opening the popup on a full track is enough.
    ASSERT_TRUE(sink.WaitFor("glimmerpotion", 1, [this] { Driver().Frame(); }));
    EXPECT_EQ(sink.Values("glimmerpotion").front(), claim);
}

}  // namespace
