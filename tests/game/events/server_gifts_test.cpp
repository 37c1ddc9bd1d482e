// The gifts an operator posts for the player on the services' real process, received by the
// game's start-up: the game's own ids as game effects, the rest into the wallet, each gift once.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "../main_page/main_page_run.h"
#include "foundation/time/server_time.h"
#include "game/economy/booster/infinite_boosters.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"

namespace {

using platform::orlim::OrlimHelper;
using ui::BoosterType;

class ServerGiftsTest : public main_page_test::MainPageRun {
  protected:
    ServerGiftsTest() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        beforeStartup = [this] { foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl(); };
    }
    void PostGift(const std::string& type, const std::string& itemId, int count) {
        httplib::Client client(services.BaseUrl());
        const nlohmann::json gift = {{"userId", OrlimHelper::Instance().UserId().value_or("")},
                                     {"type", type},
                                     {"itemId", itemId},
                                     {"itemName", itemId},
                                     {"itemCount", count}};
        auto answer = client.Post("/developer/PostGift", gift.dump(), "application/json");
        ASSERT_TRUE(answer && answer->status == 200);
    }
    // A relaunch, whose start-up receives what waits.
    // The gifts come with the device's alert, shown as the game's notice: the player confirms it.
    void RelaunchAndReceive() {
        Relaunch();
        ASSERT_TRUE(FramesUntil([this] {
            if (NoticeUp()) ConfirmNotice();
            return game::PlayerInfo::HighestClearedLevelIndex() >= 12 && !NoticeUp();
        })) << Why();
        FramesUntil([] { return false; }, 1);
    }
    bool NoticeUp() { return Driver().Find("NoticePopup") != nullptr; }

    test::TempFolder data{"gf-server-gifts"};
    local_services::ChildProcess services;
};

TEST_F(ServerGiftsTest, TheGamesOwnGiftsBecomeGameEffectsOnceAcrossRelaunches) {
    Launch(2);
    ASSERT_TRUE(FramesUntil([] { return OrlimHelper::Instance().IsReady(); })) << Why();
    const int coins = game::Wallet::GetItemCount("coin");
    const int fireBalls = game::Wallet::GetItemCount("fire_ball");
    ASSERT_FALSE(game::InfiniteBoosters::IsInfiniteBooster(BoosterType::ROCKET));
    ASSERT_FALSE(game::InfiniteBoosters::IsInfiniteBooster(BoosterType::BOMB));

    PostGift("inventory", "levelcontrol", 12);
    PostGift("inventory", "levelcontrol", 5);  // never lowers
    PostGift("inventory", "rocket_timer", 30);
    // Two packages of a shop item with a 30-minute bomb line: the item twice, the minutes once.
    PostGift("shop", "hardlevel", 2);
    PostGift("inventory", "coin", 100);
    // Lives past the cap wait in the inbox.
    const int lives = game::HeartManager::Instance().GetCurrentHeartCount();
    const int mails = game::InboxSystem::MailCount();
    PostGift("inventory", "heart", 7);
    // A piggy bank pays a full bank's coins, whatever this one holds, and empties it.
    game::PiggyBankManager::Instance().SetCoins(1500);
    PostGift("shop", "piggybank", 1);
    RelaunchAndReceive();

    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 12);
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + 100 + 2 * 1500 + 4000);
    EXPECT_EQ(game::PiggyBankManager::Instance().CoinCount(), 0);
    EXPECT_EQ(game::Wallet::GetItemCount("fire_ball"), fireBalls + 2);
    EXPECT_TRUE(game::InfiniteBoosters::IsInfiniteBooster(BoosterType::ROCKET));
    auto* bomb = game::InfiniteBoosters::GetInfiniteBoosterTimer(BoosterType::BOMB);
    ASSERT_NE(bomb, nullptr);
    const double bombMinutes = bomb->Span().TotalMinutes();
    EXPECT_GT(bombMinutes, 25);
    EXPECT_LT(bombMinutes, 31);  // once, not once per package
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    const int livesAfter = game::HeartManager::Instance().GetCurrentHeartCount();
    EXPECT_EQ(livesAfter, game::HeartManager::MAX_HEART);
    EXPECT_EQ(livesAfter + game::InboxSystem::MailCount(), lives + mails + 7);

    // Nothing waits any more: the next start grants nothing again.
    Relaunch();
    FramesUntil([] { return false; }, 3);
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + 100 + 2 * 1500 + 4000);
    EXPECT_EQ(game::Wallet::GetItemCount("fire_ball"), fireBalls + 2);
}

// An operator's message of game money, shown as coins in the game's window, pays them once when
// its button is tapped, and the next start shows it no more.
TEST_F(ServerGiftsTest, AnOperatorsMessageOfGameMoneyPaysItsCoinsOnce) {
    Launch(2);
    ASSERT_TRUE(FramesUntil([] { return OrlimHelper::Instance().IsReady(); })) << Why();
    const int coins = game::Wallet::GetItemCount("coin");
    httplib::Client client(services.BaseUrl());
    const nlohmann::json message = {{"userId", OrlimHelper::Instance().UserId().value_or("")},
                                    {"title", "Happy New Year"},
                                    {"desc", "From the team"},
                                    {"source", "inventory"},
                                    {"item", "gamemoney"},
                                    {"amount", 300}};
    auto posted = client.Post("/developer/PostMessage", message.dump(), "application/json");
    ASSERT_TRUE(posted && posted->status == 200);

    Relaunch();
    ASSERT_TRUE(FramesUntil([this] { return NoticeUp(); })) << Why();
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins);
    ConfirmNotice();
    ASSERT_TRUE(FramesUntil([&] { return game::Wallet::GetItemCount("coin") == coins + 300; })) << Why();

    Relaunch();
    FramesUntil([] { return false; }, 3);
    EXPECT_FALSE(NoticeUp());
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + 300);
}

}  // namespace
