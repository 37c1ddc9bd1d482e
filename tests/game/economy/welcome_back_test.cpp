// The welcome-back popup and the reward popup over the main page, by taps: due after four whole
// days away with usable server time, its claim grants the gift once through the reward popup
// (back key and button alike), records the player as online, and survives a kill; a reward popup
// whose caller paid already only animates.
#include <algorithm>
#include <memory>
#include <optional>

#include "foundation/network/network_checker.h"
#include "foundation/support/loopback_server.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/reward_popup/reward_chest.h"
#include "game/economy/reward_popup/reward_popup.h"
#include "game/economy/store/item_ids.h"
#include "game/logs/recorded_logs.h"
#include "gifts_run.h"
#include "host/controls/layout.h"

namespace {

using game::PlayerInfo;
using game::RewardPopup;
using game::WelcomeBackPopup;

// The chest popup's caller: what it closed with.
host::Task<> AwaitChest(std::shared_ptr<std::optional<ui::HandlerParam>> result, game::RewardList rewards) {
    *result = co_await ui::PopupManager::Instance().ShowAsync(game::RewardChestPopup::kName,
                                                              ui::HandlerParam(std::move(rewards)));
}

// Adds server time to the gifts run: a test launches first and then calls GoOnline, since the
// popup is not due without it. The server is a member so that it keeps answering until the test
// ends.
class WelcomeBackTest : public gifts_test::GiftsRun {
  protected:
    // The time service answers from the loopback server, so that server time can be used.
    void GoOnline() {
        // The address is set before the manager starts, so that its requests go to the loopback
        // server.
        foundation::ServiceEndpoints::Instance().apiBaseUrl = server.Url("");
        foundation::ServerTimeManager::Instance().Start();
        ASSERT_TRUE(
            test::Pump(App(), [] { return foundation::ServerTimeManager::Instance().CanUseServerTime(); }));
    }
    // Login dates are set and measured from this one clock, so an offset such as five days is not
    // skewed by a second time source.
    static host::DateTime Now() { return foundation::ServerTimeManager::GetLocalTime(false); }
    static int FireBalls() { return game::Wallet::GetItemCount(std::string(game::item::kFireBall)); }
    // Returns false without showing anything when the popup is not due, so a test sets a due login
    // date beforehand.
    bool OpenWelcomeBack() {
        if (!WelcomeBackPopup::CanShowWelcomeBackPopup()) return false;
        ui::PopupManager::Instance().Show(WelcomeBackPopup::kName);
        return WaitForPopup(WelcomeBackPopup::kName);
    }
    test::LoopbackServer server;
};

TEST_F(WelcomeBackTest, DueAfterFourWholeDaysAwayWithServerTime) {
    Launch(3);
    // Five days is past the limit of four, so the missing server time alone accounts for the
    // refusal.
    PlayerInfo::SetLastOnlineLoginDate(Now().AddDays(-5));
    EXPECT_FALSE(WelcomeBackPopup::CanShowWelcomeBackPopup()) << "no server time yet";
    GoOnline();
    struct Case {
        double hoursAway;
        bool due;
    };
    // 95 hours is one hour short of four days; 96 hours and one minute is just past them, clear of
    // the exact boundary; after forty days the popup is still due.
    for (const Case c : {Case{3 * 24 + 23, false}, Case{4 * 24 + 1.0 / 60, true}, Case{40 * 24, true}}) {
        PlayerInfo::SetLastOnlineLoginDate(Now().AddHours(-c.hoursAway));
        EXPECT_EQ(WelcomeBackPopup::CanShowWelcomeBackPopup(), c.due) << c.hoursAway;
    }
    // A default date stands for no recorded login and must not be taken for a very long absence.
    PlayerInfo::SetLastOnlineLoginDate(host::DateTime());
    EXPECT_FALSE(WelcomeBackPopup::CanShowWelcomeBackPopup()) << "never online";
    // Back to a date that is due, so that the refusal below comes from the network alone.
    PlayerInfo::SetLastOnlineLoginDate(Now().AddDays(-5));
    foundation::DeviceNetwork::Instance().isAvailable = [] { return false; };
    EXPECT_FALSE(WelcomeBackPopup::CanShowWelcomeBackPopup()) << "no network";
}

TEST_F(WelcomeBackTest, TheClaimGrantsTheGiftOnceAndAKillKeepsIt) {
    Launch(3);
    GoOnline();
    PlayerInfo::SetLastOnlineLoginDate(Now().AddDays(-6));
    // Later checks are relative to these balances, so they hold whatever the launch starts with.
    const int coins = Coins();
    const int fireBalls = FireBalls();
    logs_test::RecordedLogs logs;
    ASSERT_TRUE(OpenWelcomeBack());
    Shot("welcome_back.png");
    ASSERT_TRUE(TapPopup("WelcomeBackPopup/Root/Claim"));
    ASSERT_TRUE(WaitForPopup(RewardPopup::kName));
    Shot("reward_popup.png");
    EXPECT_EQ(Coins(), coins) << "granted on the reward popup's claim";
    // The back key claims; the button pressed as the icons fly claims nothing more.
    Driver().Back();
    Driver().Frame();
    Driver().Frame();
    EXPECT_EQ(Coins(), coins + 30);
    EXPECT_EQ(FireBalls(), fireBalls + 1);
    // The popup's claim logs the gift as earned before the grant, which logs each reward again.
    using T = logs_test::RecordedLogs::Transaction;
    // The two entries differ in the balance alone: starting from 100 coins, the popup's entry
    // carries 100 and the grant's 130. The search accepts them at any position among the other
    // entries.
    const auto logged = logs.Transactions();
    for (const T& earned : {T{"Earn", "welcomebackpopup", "coin", "30", std::to_string(coins)},
                            T{"Earn", "welcomebackpopup", "coin", "30", std::to_string(coins + 30)}})
        EXPECT_NE(std::find(logged.begin(), logged.end(), earned), logged.end()) << earned;
    // The popup may already have closed by now, so the tap is optional and its result is not
    // asserted.
    if (Shown("PopupParent/RewardPopup/Root/Claim")) TapPopup("RewardPopup/Root/Claim");
    ASSERT_TRUE(AllClosed()) << Why();
    EXPECT_EQ(Coins(), coins + 30);
    EXPECT_EQ(FireBalls(), fireBalls + 1);
    EXPECT_TRUE(WelcomeBackPopup::IsOnTimer());
    EXPECT_FALSE(WelcomeBackPopup::CanShowWelcomeBackPopup()) << "online again";

    // A new launch reads the totals from storage, so a grant held in memory alone would fail here.
    Drop();
    Launch(-1, -1);
    EXPECT_EQ(Coins(), coins + 30);
    EXPECT_EQ(FireBalls(), fireBalls + 1);
    // The date set above would give about six days; less than one shows that the claim's own login
    // date was stored.
    EXPECT_LT((Now() - PlayerInfo::LastOnlineLoginDate()).TotalDays(), 1);
}

TEST_F(WelcomeBackTest, ARewardPopupOfPaidRewardsOnlyAnimatesAndSpacesItsIconsByTheirCount) {
    Launch(3);
    // One recorder spans the loop, so an entry logged in one case also fails the cases after it.
    logs_test::RecordedLogs logs;
    struct Case {
        int rewards;
        float spacing;
    };
    for (const Case c : {Case{1, 50}, Case{2, 50}, Case{3, 37.5f}}) {
        SCOPED_TRACE(c.rewards);
        // The list is built full and cut to the case's count: one leaves the coins, two add the
        // rocket. The coins stay in each case, so a wrongful grant would move the balance by 10.
        game::RewardList rewards = {game::RewardInfo::Coin(10), game::RewardInfo::Rocket(1),
                                    game::RewardInfo::Bomb(1)};
        rewards.resize(static_cast<std::size_t>(c.rewards));
        const int coins = Coins();
        ui::PopupManager::Instance().Show(
            RewardPopup::kName, ui::HandlerParam(RewardPopup::Param{
                                    .zone = "test", .rewards = rewards, .willUpdateWallet = false}));
        ASSERT_TRUE(WaitForPopup(RewardPopup::kName));
        host::Node* grid = Driver().Find("PopupParent/RewardPopup/Root/Rewards");
        ASSERT_NE(grid, nullptr);
        EXPECT_FLOAT_EQ(grid->GetComponent<host::controls::GridLayout>()->spacing.x, c.spacing);
        ASSERT_TRUE(TapPopup("RewardPopup/Root/Claim"));
        ASSERT_TRUE(AllClosed());
        EXPECT_EQ(Coins(), coins) << "the caller had paid";
        EXPECT_TRUE(logs.Transactions().empty()) << "and logged";
    }
}

TEST_F(WelcomeBackTest, TheChestPopupOpensOnATapAndClosesWithItsRewardsGrantingNothing) {
    Launch(3);
    const int coins = Coins();
    game::RewardList rewards = {game::RewardInfo::Coin(70), game::RewardInfo::Bomb(2)};
    // Shared by the test and the waiting coroutine; it stays empty until the popup closes with a
    // result.
    auto result = std::make_shared<std::optional<ui::HandlerParam>>();
    // ShowAsync finishes when the popup closes, so the wait runs as a task while the test goes on
    // driving frames and taps.
    App().Tasks().Start(AwaitChest(result, rewards));
    ASSERT_TRUE(WaitForPopup(game::RewardChestPopup::kName));
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 3)) << "unlocked once up";
    EXPECT_FALSE(Shown("PopupParent/RewardChestPopup/Root/Chest/Claim"));
    // The back key leaves it; a tap opens it, the next tap claims.
    Driver().Back();
    Settle();
    ASSERT_EQ(TopPopup(), game::RewardChestPopup::kName);
    ASSERT_TRUE(TapPopup("RewardChestPopup/Root/Chest/Tap"));
    ASSERT_TRUE(Driver().WaitFor("PopupParent/RewardChestPopup/Root/Chest/Claim", 3));
    Driver().Seconds(0.2);
    ASSERT_TRUE(TapPopup("RewardChestPopup/Root/Chest/Tap"));
    ASSERT_TRUE(AllClosed());
    ASSERT_TRUE(result->has_value());
    // Given a pointer, any_cast returns null for another type instead of throwing, so a wrong
    // result fails the next check.
    const auto* list = std::any_cast<game::RewardList>(&**result);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->count, 70);
    EXPECT_EQ(Coins(), coins) << "the caller grants";
}

}  // namespace
