/*
 * Checks the rules for lives: refill over time, the cap, infinite lives, payment from the inbox,
 * and the charge for a level cut short. Lives are a wallet count named "heart", and HeartManager
 * brings it up to date when queried, so a test often has to make a query before the wallet shows
 * the effect of passed time. The refill is a countdown timer whose end the tests read or move
 * directly. Time moves only as a test passes it on run.clock, which is why exact ends can be
 * compared.
 */
#include <gtest/gtest.h>

#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/economy_run.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/store/wallet.h"
#include "game/seams/cloud_save.h"

namespace {

using game::HeartManager;
using game::InboxSystem;
using game::Wallet;

class LivesTest : public testing::Test {
  protected:
    HeartManager& Hearts() { return HeartManager::Instance(); }
    host::DateTime Now() { return foundation::DatePlayerPrefsHelper::GetStandardTime(); }
    // Lives set up on this device, then `held` of them.
    void Hold(int held) {
        // A first query fills an unset stock to five, so the queries must be over before the count
        // is set.
        Hearts().GetCurrentHeartCount();
        Hearts().GetCurrentHeartCount();  // the once-a-run checks
        Wallet::Get("heart")->count = held;
        // Saved so that the count is still there when a test kills the run next.
        Wallet::Save();
    }
    // Follows the timer without a null check, so call it only once a refill has been started or
    // set.
    host::DateTime RefillEnd() { return Hearts().GetHeartTimer()->DestTime(); }
    void SetRefillEnd(host::DateTime end) {
        foundation::CountdownTimerManager::Instance().SetTimer(HeartManager::TimerHeartKey, end, true);
    }
    test::EconomyRun run;
};

TEST_F(LivesTest, AFirstQueryFillsLivesToTheCap) {
    EXPECT_EQ(Wallet::GetItemCount("heart"), 0);
    EXPECT_EQ(Hearts().GetCurrentHeartCount(), 5);
    EXPECT_TRUE(Hearts().IsFull());
    // A full stock has nothing to wait for, and the answer is a default date.
    EXPECT_EQ(Hearts().GetHeartFullTime(), host::DateTime());
    run.Kill();
    EXPECT_EQ(Hearts().GetCurrentHeartCount(), 5);
}

TEST_F(LivesTest, UsingALifeFromAFullStockStartsTheRefill) {
    Hold(5);
    Hearts().UseHeart(1, "playscene");
    EXPECT_EQ(Wallet::GetItemCount("heart"), 4);
    const auto end = RefillEnd();
    EXPECT_EQ(end, Now().AddMinutes(30));
    EXPECT_EQ(Hearts().GetTodayUseHeart(), 1);

    run.clock.Pass(60);
    Hearts().UseHeart(1, "playscene");
    EXPECT_EQ(Wallet::GetItemCount("heart"), 3);
    EXPECT_EQ(RefillEnd(), end);  // a broken stock keeps counting
    // Two lives are missing at three held: the first comes at `end`, the second 30 minutes later.
    EXPECT_EQ(Hearts().GetHeartFullTime(), end.AddMinutes(30));
    run.Kill();
    EXPECT_EQ(Wallet::GetItemCount("heart"), 3);
    EXPECT_EQ(Hearts().GetTodayUseHeart(), 2);
}

TEST_F(LivesTest, ALongAbsenceRefillsOneLifePerQueryCountedFromThePreviousEnd) {
    Hold(3);
    // The 95 minutes would cover three refills, but only two lives are missing. The first query
    // gives the fourth life and moves the end to 65 minutes ago, still past, so the second query
    // gives the fifth.
    const auto ended = Now().AddMinutes(-95);
    SetRefillEnd(ended);
    EXPECT_EQ(Hearts().GetCurrentHeartCount(), 4);
    EXPECT_EQ(RefillEnd(), ended.AddMinutes(30));
    EXPECT_EQ(Hearts().GetCurrentHeartCount(), 5);
    EXPECT_EQ(RefillEnd(), ended.AddMinutes(30));  // the last life leaves the timer done
    EXPECT_EQ(Hearts().GetCurrentHeartCount(), 5);
}

TEST_F(LivesTest, AShortfallIsPaidFromTheNewestInboxMails) {
    struct Case {
        int held, mails, use;
        int heldAfter, mailsAfter;
    };
    // Held lives go first, then mails. In the first row, using 3 with 1 held takes 2 of the 5
    // mails. In the last, 2 lives and 1 mail cannot cover 5, so both drop to zero and no further.
    const Case cases[] = {
        {1, 5, 3, 0, 3},
        {0, 0, 1, 0, 0},
        {2, 1, 5, 0, 0},
    };
    for (const auto& c : cases) {
        Hold(c.held);
        SetRefillEnd(Now().AddMinutes(10));
        // Clears the mails left by the previous row.
        InboxSystem::GetRidOfMainFromFirst(InboxSystem::MailCount());
        InboxSystem::AddHeartMail(c.mails, "team");
        // The day's count runs on from row to row, so only its growth is compared. It grows by the
        // full use even where lives and mails fall short.
        const int usedToday = Hearts().GetTodayUseHeart();
        Hearts().UseHeart(c.use, "playscene");
        EXPECT_EQ(Wallet::GetItemCount("heart"), c.heldAfter) << c.held;
        EXPECT_EQ(InboxSystem::MailCount(), c.mailsAfter) << c.held;
        EXPECT_EQ(Hearts().GetTodayUseHeart(), usedToday + c.use) << c.held;
        EXPECT_EQ(RefillEnd(), Now().AddMinutes(10)) << c.held;
    }
    // The oldest mails are the ones left.
    InboxSystem::GetRidOfMainFromFirst(9);
    InboxSystem::AddHeartMail(3, "team");
    Hold(0);
    // Uses up keys 3 and 2, which leaves key 1, the oldest.
    Hearts().UseHeart(2, "playscene");
    ASSERT_EQ(InboxSystem::MailCount(), 1);
    EXPECT_EQ(InboxSystem::instance().contents().begin()->first, 1);
}

TEST_F(LivesTest, InfiniteLivesCostNothingAndEndWhenTheClockGoesBackBeforeTheirStart) {
    Hold(2);
    Hearts().AddInfiniteHeartTime(60);
    EXPECT_TRUE(Hearts().IsInfiniteHeart());
    EXPECT_TRUE(Hearts().CanUseHeart(99));
    Hearts().UseHeart(1, "playscene");
    EXPECT_EQ(Wallet::GetItemCount("heart"), 2);
    EXPECT_EQ(Hearts().GetTodayUseHeart(), 0);

    // Two hours back from a period that has just begun puts the clock before its start. The period
    // then ends and its timer is gone, rather than lasting longer.
    run.clock.Pass(-2 * 3600);
    EXPECT_FALSE(Hearts().IsInfiniteHeart());
    EXPECT_EQ(Hearts().GetInfiniteHeartTimer(), nullptr);
}

TEST_F(LivesTest, GainedInfiniteLifeMinutesTurnIntoTimeAtOnce) {
    Hold(5);
    Wallet::Gain("infinite_heart", 60);
    EXPECT_EQ(Wallet::GetItemCount("infinite_heart"), 0);
    const auto end = Hearts().GetInfiniteHeartTimer()->DestTime();
    // A second gain extends the running period from its end, not from now.
    Wallet::Gain("infinite_heart", 30);
    EXPECT_EQ(Hearts().GetInfiniteHeartTimer()->DestTime(), end.AddMinutes(30));

    // Minutes left in the wallet by a killed run turn into time at the next run's first query.
    run.Kill();
    // Written straight to the count before any lives query of the new run. The 15 minutes add to
    // the 30 gained earlier, hence 45 past the first end.
    Wallet::Get("infinite_heart")->count = 15;
    Hearts().GetCurrentHeartCount();
    EXPECT_EQ(Wallet::GetItemCount("infinite_heart"), 0);
    EXPECT_EQ(Hearts().GetInfiniteHeartTimer()->DestTime(), end.AddMinutes(45));
}

TEST_F(LivesTest, TheRaisedCapFillsToEightAndItsEndTrimsBackToFive) {
    Hold(3);
    Hearts().AddBonusMaxHeartTime(60);
    Hearts().SetMaxHeart("glimmerpass");
    EXPECT_EQ(Hearts().GetMaxHeartCount(), 8);
    EXPECT_EQ(Wallet::GetItemCount("heart"), 8);
    run.clock.Pass(61 * 60);
    // Ask for the cap before reading the wallet, since no other lives call follows the jump in
    // time.
    EXPECT_EQ(Hearts().GetMaxHeartCount(), 5);
    EXPECT_EQ(Wallet::GetItemCount("heart"), 5);
}

TEST_F(LivesTest, AddingStopsAtTheCap) {
    Hold(4);
    // Four and three would make seven, but the stock stops at five and the surplus is dropped.
    Hearts().AddHeart(3, "HeartStorePopup");
    EXPECT_EQ(Wallet::GetItemCount("heart"), 5);
    Hearts().AddHeart(3, "HeartStorePopup");
    EXPECT_EQ(Wallet::GetItemCount("heart"), 5);
}

TEST_F(LivesTest, AnAppKilledInALevelCostsOneLifeOnceAtTheNextStart) {
    // With no life held, the charge has to show as a missing mail.
    Hold(0);
    SetRefillEnd(Now().AddMinutes(20));  // no life refills meanwhile
    InboxSystem::AddHeartMail(2, "team");
    Hearts().SetHeartCheckerForInterruptiveQuit(true);
    run.Kill();
    Hearts().GetCurrentHeartCount();
    EXPECT_EQ(InboxSystem::MailCount(), 1);  // taken from the inbox with no life held
    // The first start used up the mark, so a second restart charges nothing.
    run.Kill();
    Hearts().GetCurrentHeartCount();
    EXPECT_EQ(InboxSystem::MailCount(), 1);

    Hearts().SetHeartCheckerForInterruptiveQuit(true);
    Hearts().SetHeartCheckerForInterruptiveQuit(false);  // the level got its focus back
    run.Kill();
    Hearts().GetCurrentHeartCount();
    EXPECT_EQ(InboxSystem::MailCount(), 1);
}

TEST_F(LivesTest, TheCloudRecordCarriesTheRunningTimers) {
    Hold(5);
    game::UserGlobalData data;
    // An arbitrary marker that shows whether SaveData touches the field while no bonus period
    // runs.
    data.bonusMaxHeartEnd = 42;
    Hearts().AddInfiniteHeartTime(90);
    Hearts().SaveData(data);
    EXPECT_EQ(data.infiniteHeartEnd, foundation::ToTimestamp(Hearts().GetInfiniteHeartTimer()->DestTime()));
    EXPECT_EQ(data.bonusMaxHeartEnd, 42);  // not running: left as it was

    run.Kill();
    Hearts().LoadData(data);
    EXPECT_TRUE(Hearts().IsInfiniteHeart());
    EXPECT_FALSE(Hearts().IsBonusMaxHeart());
}

}  // namespace
