/*
 * Checks the team rules directly, without screens or services: what founding a team costs, when
 * lives may be asked for, what giving one earns, when teams open, and the texts and keys handed
 * out. The rules object is called as a team flow would call it, a Before question and then an
 * After notice, and the effect is read back through the static wallet, inbox and log. Because that
 * state lies outside the rules object, each test first sets the balance, mail or level it depends
 * on.
 */
#include "game/team/team_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../economy/economy_run.h"
#include "../logs/recorded_logs.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"

namespace {

using game::InboxSystem;
using game::Wallet;
using game::team::BandCustom;

class TeamRulesTest : public testing::Test {
  protected:
    int Coins() { return Wallet::GetItemCount("coin"); }
    // At most one branch acts: from 150 to 100 it uses 50, from 0 to 99 it gains 99, and an equal
    // balance makes no wallet call.
    void SetCoins(int coins) {
        if (Coins() > coins) Wallet::Use("coin", Coins() - coins);
        if (Coins() < coins) Wallet::Gain("coin", coins - Coins());
    }
    // Declared before the rules, so it is constructed first and destroyed last.
    test::EconomyRun run;
    BandCustom rules;
};

TEST_F(TeamRulesTest, ATeamCostsAHundredCoinsTakenOnlyAfterItWasCreated) {
    // Starts non-empty to show that a refusal replaces old text; the later success must in turn
    // clear the refusal.
    std::string why = "stale";
    SetCoins(99);
    EXPECT_FALSE(rules.BeforeCreateMyTeam(why));
    EXPECT_EQ(why, "Your coin is low!\nYou need more coin to create team!");
    EXPECT_EQ(Coins(), 99);

    SetCoins(100);
    EXPECT_TRUE(rules.BeforeCreateMyTeam(why));
    EXPECT_EQ(why, "");
    EXPECT_EQ(Coins(), 100);  // asking takes nothing
    rules.AfterCreateMyTeam({});
    EXPECT_EQ(Coins(), 0);
    // Charged and written out at once: a kill right after keeps the charge.
    run.Kill();
    EXPECT_EQ(Coins(), 0);
}

TEST_F(TeamRulesTest, LivesAreAskedAndReceivedOnlyBelowTenMails) {
    std::string why;
    // Nine is the highest count that still allows asking; the one life received below makes it ten
    // and closes both checks.
    InboxSystem::AddHeartMail(9, "team");
    EXPECT_TRUE(rules.EnableHeartSystem());
    EXPECT_TRUE(rules.BeforeRequestHeart(why));
    EXPECT_EQ(why, "");

    rules.AfterReceiveHeart(std::string("Mira"));
    EXPECT_EQ(InboxSystem::MailCount(), 10);
    // The newest mail sits at the last index, here 9.
    EXPECT_EQ(InboxSystem::TakeMailOf(InboxSystem::MailCount() - 1)->SentFrom, "Mira");
    EXPECT_FALSE(rules.EnableHeartSystem());
    EXPECT_FALSE(rules.BeforeRequestHeart(why));
    EXPECT_EQ(why, "Your inbox is full!\nYou already have\nmore than 10 lives!");
}

TEST_F(TeamRulesTest, EachLifeGivenEarnsFiveCoins) {
    const int before = Coins();
    rules.AfterSendHeart();
    rules.AfterSendHeart();
    EXPECT_EQ(Coins(), before + 10);
}

// The wallet's side of teams goes to the currency log: the team's price, a life received and the
// coins a life given earns, each with its place.
TEST_F(TeamRulesTest, EachTeamCurrencyChangeIsLoggedWithItsPlace) {
    logs_test::RecordedLogs logs;
    SetCoins(150);
    rules.AfterCreateMyTeam({});
    rules.AfterReceiveHeart(std::string("Mira"));
    rules.AfterSendHeart();
    using T = logs_test::RecordedLogs::Transaction;
    // The last figure on the coin lines is the balance afterwards: 150 - 100 = 50, then 50 + 5 =
    // 55. The comparison is exact, so SetCoins must add no entry of its own.
    EXPECT_EQ(logs.Transactions(), (std::vector<T>{{"Use", "teamscene_create", "coin", "100", "50"},
                                                   {"Earn", "teamscene_chat", "heart", "1", "0"},
                                                   {"Earn", "teamscene_chat", "coin", "5", "55"}}));
}

TEST_F(TeamRulesTest, TeamsOpenOnceLevel23IsCleared) {
    game::PlayerInfo::SetHighestClearedLevelIndex(22);
    EXPECT_FALSE(rules.IsOpen());
    game::PlayerInfo::SetHighestClearedLevelIndex(23);
    EXPECT_TRUE(rules.IsOpen());
}

TEST_F(TeamRulesTest, SystemLinesCallATeamAGuildAndTheStoredNameIsTheTeamsOwn) {
    EXPECT_EQ(rules.GetMemberJoinedSystemMessage("Ann"), "Ann joined the guild!");
    EXPECT_EQ(rules.GetMemberKickedOutSystemMessage("Ann", "Bo"), "Ann has been kicked out by Bo!");
    EXPECT_EQ(rules.GetMemberAcceptedSystemMessage("Ann", "Bo"), "Ann was accepted to the guild by Bo!");
    EXPECT_EQ(rules.GetTeamMemberMetaData("7"), (platform::band::StringMap{{"helpCount", "7"}}));
    BandCustom::SetMyUserNameCached("Ann");
    EXPECT_EQ(rules.MyUserName(), "Ann");
    // The sprite number is one above the badge index, so 11 gives 12.
    EXPECT_EQ(rules.GetTeamBadgeSpriteKey(11), "img_teamBadge_12");
}

}  // namespace
