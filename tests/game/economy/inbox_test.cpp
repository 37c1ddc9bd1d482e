/*
 * Sends life mails through the static calls of InboxSystem and reads the outcome from four places:
 * the keys in memory, the stored preference strings, the wallet's "heart" count and the red dots.
 * EconomyRun stands for one device. Whatever is queried after run.Kill() has to come from what was
 * saved before it. Mails have two numbers, a lasting key that starts at 1 and a position that
 * starts at 0 with the oldest mail, and the tests depend on the difference.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "game/economy/economy_run.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/store/wallet.h"
#include "game/seams/cloud_save.h"
#include "ui/badge/badge.h"

namespace {

using game::InboxSystem;

class InboxTest : public testing::Test {
  protected:
    host::Preferences& Prefs() { return foundation::StoredPreferences(); }
    std::vector<int> Keys() {
        std::vector<int> keys;
        for (const auto& [key, mail] : InboxSystem::instance().contents())
            keys.push_back(key);
        return keys;
    }
    // Lives set up on this device, `held` of them, the next life half an hour away.
    void HoldLives(int held) {
        // Both queries have to come before the count is written, because a first query fills lives
        // to the cap and would overwrite `held`.
        game::HeartManager::Instance().GetCurrentHeartCount();
        game::HeartManager::Instance().GetCurrentHeartCount();  // the once-a-run checks
        game::Wallet::Get("heart")->count = held;
        // With the end half an hour ahead, no refill can add a life and blur the counts a test
        // compares.
        foundation::CountdownTimerManager::Instance().SetTimer(
            game::HeartManager::TimerHeartKey,
            foundation::DatePlayerPrefsHelper::GetStandardTime().AddMinutes(30), true);
    }
    int Dots() {
        return ui::BadgeManager::Instance().GetLastNodesCount(ui::BadgeType::RedDot(), "inbox/heart");
    }
    test::EconomyRun run;
};

TEST_F(InboxTest, MailsAreStoredWithTheirKeysAndBadgesAndCountedAsTheyArrive) {
    std::vector<int> counts;
    // The handler writes to `counts` by reference, so `counts` is declared first and outlives the
    // connection.
    const auto watch =
        InboxSystem::OnSavedHeartCountChanged().Connect([&](int count) { counts.push_back(count); });
    InboxSystem::AddHeartMail(2, "daily_gift");

    EXPECT_EQ(Keys(), (std::vector<int>{1, 2}));
    // The index is the keys in order, each followed by a slash, while each mail's text lies under
    // its own key.
    EXPECT_EQ(Prefs().GetString("MAIL_CONTENTS_KEY"), "1/2/");
    EXPECT_EQ(Prefs().GetString("INBOX_MAIL_KEY_2"),
              R"({"Title":"You've Got a Life!","SentFrom":"daily_gift"})");
    EXPECT_EQ(Dots(), 2);
    // Adding two mails in one call reports 1 and then 2, so listeners hear of each mail and not
    // just of the total.
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));

    run.Kill();
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2}));
    EXPECT_EQ(InboxSystem::TakeMailOf(1)->SentFrom, "daily_gift");
}

TEST_F(InboxTest, TakingAMailGivesALifeAndFreesTheHighestKeyForReuse) {
    InboxSystem::AddHeartMail(3, "team");
    HoldLives(2);
    const int lives = game::Wallet::GetItemCount("heart");
    // Takes by position: among keys 1, 2 and 3, position 0 is key 1.
    InboxSystem::ReceiveHeartMailOf(0);  // the oldest
    EXPECT_EQ(Keys(), (std::vector<int>{2, 3}));
    InboxSystem::ReceiveFirstHeartMail();  // the newest
    EXPECT_EQ(Keys(), (std::vector<int>{2}));
    EXPECT_EQ(game::Wallet::GetItemCount("heart"), lives + 2);
    // The new key is one above the highest left: with only 2 in the box it is 3. The gap at 1 is
    // not filled.
    InboxSystem::AddDefault();
    EXPECT_EQ(Keys(), (std::vector<int>{2, 3}));

    // The mail and its life reach the disk together.
    run.Kill();
    EXPECT_EQ(game::Wallet::GetItemCount("heart"), lives + 2);
    EXPECT_EQ(Keys(), (std::vector<int>{2, 3}));

    InboxSystem::ReceiveHeartMailOf(5);  // out of range: nothing
    EXPECT_EQ(InboxSystem::MailCount(), 2);
    // Positions run from 0 to 1 with two mails, so 2 is just past the end and yields null.
    EXPECT_EQ(InboxSystem::TakeMailOf(2), nullptr);
}

// A mail is a life kept for later: at the cap, or with infinite lives, taking one moves nothing.
TEST_F(InboxTest, NoMailIsTakenPastTheCap) {
    auto& hearts = game::HeartManager::Instance();
    InboxSystem::AddHeartMail(3, "team");
    HoldLives(4);
    // From four lives there is room for one, so this mail is taken and two remain for the refusals
    // below.
    InboxSystem::ReceiveHeartMailOf(0);
    EXPECT_EQ(game::Wallet::GetItemCount("heart"), 5);
    for (const bool infinite : {false, true}) {
        SCOPED_TRACE(infinite ? "infinite" : "full");
        if (infinite) {
            // One life is far below the cap, so only the infinite period can be what refuses the
            // mail.
            game::Wallet::Get("heart")->count = 1;
            hearts.AddInfiniteHeartTime(30);
        }
        InboxSystem::ReceiveHeartMailOf(0);
        InboxSystem::ReceiveFirstHeartMail();
        EXPECT_EQ(InboxSystem::MailCount(), 2);
        EXPECT_EQ(game::Wallet::GetItemCount("heart"), infinite ? 1 : 5);
    }
}

TEST_F(InboxTest, AnEmptiedInboxStaysEmptyAfterARestart) {
    InboxSystem::AddHeartMail(2, "team");
    // Asking for more mails than there are just empties the inbox.
    InboxSystem::GetRidOfMainFromFirst(5);
    EXPECT_EQ(InboxSystem::MailCount(), 0);
    run.Kill();
    EXPECT_EQ(InboxSystem::MailCount(), 0);
}

TEST_F(InboxTest, ACloudRecordReplacesTheStoredInbox) {
    InboxSystem::AddHeartMail(5, "team");
    game::UserGlobalData data;
    data.inboxCount = 3;
    // The record holds only a count, so the five "team" mails give way to three new ones with keys
    // from 1 and the sender "Play".
    InboxSystem::LoadData(data);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(InboxSystem::TakeMailOf(0)->SentFrom, "Play");
    EXPECT_EQ(Dots(), 3);

    // A record of an empty inbox empties the stored one too, so its mails do not come back.
    data.inboxCount = 0;
    InboxSystem::LoadData(data);
    run.Kill();
    EXPECT_EQ(InboxSystem::MailCount(), 0);
    // The mails' own entries go too, not only the index that lists them.
    EXPECT_FALSE(Prefs().HasKey("INBOX_MAIL_KEY_1"));

    InboxSystem::AddDefault("team");
    InboxSystem::SaveData(data);
    EXPECT_EQ(data.inboxCount, 1);
}

TEST_F(InboxTest, StoredEntriesThatDoNotReadAreSkipped) {
    // Only key 1 survives: "x" is no number, 4 has text that does not parse, and 7 has no entry at
    // all.
    Prefs().SetString("MAIL_CONTENTS_KEY", "1/x/4/7/");
    Prefs().SetString("INBOX_MAIL_KEY_1", R"({"Title":"You've Got a Life!","SentFrom":"Play"})");
    Prefs().SetString("INBOX_MAIL_KEY_4", "{not json");
    Prefs().Save();
    run.Kill();
    EXPECT_EQ(Keys(), (std::vector<int>{1}));
    EXPECT_EQ(Dots(), 1);
}

}  // namespace
