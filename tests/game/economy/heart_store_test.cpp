// The heart store over the main page, by taps: the play button with no life opens it, the refill
// pays 180 coins a missing life and fills the lives, too few coins spend nothing, the inbox
// buttons follow the mails and the opener, the content follows the lives while open, and the
// counters come down as often as they went up, so that over a lost level's popup its counters stay;
// its offer is logged as one chance, a refill with the coins and lives it exchanged; a coin
// continue bought today takes the video life away.
#include <algorithm>

#include "game/economy/heart_store/heart_store_popup.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/status/status_overlay.h"
#include "game/logs/recorded_logs.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/fail_popup.h"
#include "game/play/popups/ready_popup.h"
#include "gifts_run.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"

namespace {

using game::HeartStorePopup;

constexpr const char* kStore = "PopupParent/HeartStorePopup/Root/";

host::Task<> LoseTheLevel() {
    co_await game::FailPopup::QueueFailPopup(nullptr);
}

class HeartStoreTest : public gifts_test::GiftsRun {
  protected:
    HeartStorePopup* Store() {
        host::Node* node = Driver().Find("PopupParent/HeartStorePopup");
        return node ? node->GetComponent<HeartStorePopup>() : nullptr;
    }
    bool ButtonShown(const std::string& name) { return Shown(std::string(kStore) + "Buttons/" + name); }
    static int Lives() { return game::HeartManager::Instance().GetCurrentHeartCount(); }
    static void SetCoins(int coins) {
        const int now = Coins();
        if (now < coins) game::Wallet::Gain("coin", coins - now, "test");
        if (now > coins) game::Wallet::Use("coin", now - coins, "test");
    }
    std::size_t OverlayDepth() { return game::StatusOverlay::StatusActiveStack().size(); }
};

TEST_F(HeartStoreTest, ThePlayButtonWithNoLifeOpensItAndTheRefillPaysForTheMissingLives) {
    Launch(3, 2);
    SetCoins(1000);
    const std::size_t depth = OverlayDepth();
    ASSERT_TRUE(Tap(main_page_test::kPlayButton));
    ASSERT_TRUE(WaitForPopup("ReadyPopup")) << "with lives left the level's popup opens";
    // The first back key may only put the booster card away.
    for (int key = 0; key < 2 && !TopPopup().empty(); ++key) {
        Driver().Back();
        Settle();
    }
    ASSERT_TRUE(AllClosed());

    Hearts(0);
    ASSERT_TRUE(Tap(main_page_test::kPlayButton));
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    EXPECT_EQ(Store()->FetchingFrom(), game::FetchingFromPopup::READYPOPUP);
    EXPECT_EQ(Text(std::string(kStore) + "Buttons/Refill/Cost"), "900");
    EXPECT_EQ(Text(std::string(kStore) + "Heart/Count"), "0");
    EXPECT_EQ(Text(std::string(kStore) + "Timer/Message"), "Next life in:");
    const std::string shown = Text(std::string(kStore) + "Timer/Time");
    EXPECT_TRUE(shown.size() == 5 && shown[2] == ':') << shown;
    EXPECT_TRUE(ButtonShown("Refill"));
    EXPECT_FALSE(ButtonShown("Inbox")) << "no mails";
    EXPECT_TRUE(ButtonShown("WatchAd")) << "a player who has not paid may watch a video for a life";
    Shot("heart_store.png");

    // A life arrives while it is open: the content follows, and the counters stay raised once.
    Hearts(2);
    Driver().Frame();
    EXPECT_EQ(Text(std::string(kStore) + "Buttons/Refill/Cost"), "540");
    EXPECT_EQ(OverlayDepth(), depth + 1);

    ASSERT_TRUE(TapPopup("HeartStorePopup/Root/Buttons/Refill/Label"));
    ASSERT_TRUE(AllClosed());
    EXPECT_EQ(Coins(), 460);
    EXPECT_EQ(Lives(), 5);
    EXPECT_EQ(OverlayDepth(), depth) << "lowered as often as raised";
    // Written out with the coins: a kill keeps both.
    Drop();
    Launch(-1, -1);
    EXPECT_EQ(Coins(), 460);
    EXPECT_EQ(Lives(), 5);
}

TEST_F(HeartStoreTest, ItsOfferIsOneChanceAndARefillBooksTheCoinsForTheLives) {
    Launch(3, 2);
    SetCoins(1000);
    logs_test::RecordedLogs logs;
    using Chance = std::vector<std::string>;
    auto chance = [&](std::size_t i) {
        const auto all = logs.Events("Chanceinfo");
        return i < all.size() ? Chance(all[i].begin(), all[i].begin() + 5) : Chance();
    };

    // Closed without a choice: a chance seen and not taken, brought up by the lack of lives.
    HeartStorePopup::Show("ReadyPopup");
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    ASSERT_TRUE(TapPopup("HeartStorePopup/Root/Close"));
    ASSERT_TRUE(AllClosed());
    EXPECT_EQ(chance(0), (Chance{"chance", "fail", "lack_of_coin", "life", ""}));

    HeartStorePopup::Show("ReadyPopup");
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    ASSERT_TRUE(TapPopup("HeartStorePopup/Root/Buttons/Refill/Label"));
    ASSERT_TRUE(AllClosed());
    EXPECT_EQ(chance(1), (Chance{"usecoin", "success", "lack_of_coin", "life", "full"}));
    EXPECT_EQ(logs.Events("Chanceinfo").size(), 2u) << "the store's leaving ends it silently";
    using T = logs_test::RecordedLogs::Transaction;
    const auto logged = logs.Transactions();
    const std::vector<T> exchange = {{"Use", "life", "coin", "540", "460"},
                                     {"Earn", "life", "heart", "3", "5"}};
    EXPECT_NE(std::search(logged.begin(), logged.end(), exchange.begin(), exchange.end()), logged.end())
        << ::testing::PrintToString(logged);

    // With every life held there is nothing on offer, so nothing is logged.
    logs.Clear();
    HeartStorePopup::Show("");
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    ASSERT_TRUE(TapPopup("HeartStorePopup/Root/Close"));
    ASSERT_TRUE(AllClosed());
    EXPECT_TRUE(logs.Events("Chanceinfo").empty());
}

TEST_F(HeartStoreTest, TooFewCoinsSpendNothingAndLeaveTheStoreOpen) {
    Launch(3, 1);
    SetCoins(100);
    HeartStorePopup::Show("");
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    EXPECT_EQ(Store()->FetchingFrom(), game::FetchingFromPopup::NONE);
    ASSERT_TRUE(TapPopup("HeartStorePopup/Root/Buttons/Refill"));
    Settle();
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(Lives(), 1);
    EXPECT_EQ(TopPopup(), game::IsPopupBuilt("ShopPopup") ? "ShopPopup" : HeartStorePopup::kName);
}

TEST_F(HeartStoreTest, TheInboxButtonsFollowTheMailsAndTheOpener) {
    Launch(3, 0);
    game::InboxSystem::AddHeartMail(3, "test");
    struct Case {
        const char* from;
        bool useOne;
    };
    for (const Case& c : {Case{"", false}, Case{"ReadyPopup", false}, Case{"FailPopup", true}}) {
        SCOPED_TRACE(c.from);
        HeartStorePopup::Show(c.from);
        ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
        EXPECT_TRUE(ButtonShown("Refill"));
        EXPECT_TRUE(ButtonShown("Inbox"));
        EXPECT_EQ(ButtonShown("UseOne"), c.useOne);
        if (c.useOne) {
            Shot("heart_store_mails.png");
            break;
        }
        TapPopup("HeartStorePopup/Root/Close");
        ASSERT_TRUE(AllClosed());
    }
    // One mail becomes a life and the store closes.
    ASSERT_TRUE(TapPopup("HeartStorePopup/Root/Buttons/UseOne"));
    ASSERT_TRUE(AllClosed());
    EXPECT_EQ(Lives(), 1);
    EXPECT_EQ(game::InboxSystem::MailCount(), 2);

    // The inbox button opens the inbox above the store.
    HeartStorePopup::Show("");
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    ASSERT_TRUE(TapPopup("HeartStorePopup/Root/Buttons/Inbox"));
    EXPECT_TRUE(WaitForPopup("InboxPopup"));
}

TEST_F(HeartStoreTest, ACoinContinueTodayTakesTheVideoLifeAwayForTheDay) {
    Launch(3, 2);
    HeartStorePopup::Show("");
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    EXPECT_TRUE(ButtonShown("WatchAd"));
    TapPopup("HeartStorePopup/Root/Close");
    ASSERT_TRUE(AllClosed());

    game::ContinuePopup::SetDidContinueCoinToday(true);
    HeartStorePopup::Show("");
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    EXPECT_FALSE(ButtonShown("WatchAd"));
    EXPECT_TRUE(ButtonShown("Refill"));
}

TEST_F(HeartStoreTest, UnlimitedLivesHideEveryWayToBuyAndSayHowLongTheyLast) {
    Launch(3, 3);
    HeartStorePopup::Show("");
    ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
    ASSERT_TRUE(ButtonShown("Refill"));
    game::HeartManager::Instance().AddInfiniteHeartTime(30);
    Driver().Frame();
    EXPECT_FALSE(ButtonShown("Refill"));
    EXPECT_FALSE(Shown(std::string(kStore) + "Heart"));
    EXPECT_EQ(Text(std::string(kStore) + "Timer/Message"), "Unlimited Life:");
    // Back key: the store goes, and so does the counters' raise.
    Driver().Back();
    EXPECT_TRUE(AllClosed());
}

}  // namespace

TEST_F(HeartStoreTest, OverALostLevelsPopupItLeavesThatPopupItsCounters) {
    Launch(3, 1);
    SetCoins(1000);
    ASSERT_TRUE(Tap(main_page_test::kPlayButton));
    ASSERT_TRUE(WaitForPopup(game::ReadyPopup::kName));
    if (Shown("PopupParent/ReadyPopup/Tutorial")) ASSERT_TRUE(TapPopup("ReadyPopup/Tutorial/Card/Ok"));
    ASSERT_TRUE(TapPopup("ReadyPopup/Root/Play"));
    ASSERT_TRUE(FramesUntil([] {
        auto* page = game::PlayPage::Instance();
        return page && ui::PageManager::Instance().CurrentPage() == page && page->GetGameController();
    }));

    // The level is lost with the last life: the fail popup raises the counters over itself.
    App().Tasks().Start(LoseTheLevel());
    ASSERT_TRUE(WaitForPopup(game::FailPopup::kName));
    ASSERT_EQ(Lives(), 0);
    const std::size_t depth = OverlayDepth();
    ASSERT_TRUE(ui::OverlayManager::Instance().IsActive(game::StatusOverlay::kName));

    struct Case {
        const char* leaveBy;
        int lives;
    };
    for (const Case& c :
         {Case{"HeartStorePopup/Root/Close", 0}, Case{"HeartStorePopup/Root/Buttons/Refill/Label", 5}}) {
        SCOPED_TRACE(c.leaveBy);
        ASSERT_TRUE(TapPopup("FailPopup/Root/Play"));
        ASSERT_TRUE(WaitForPopup(HeartStorePopup::kName));
        EXPECT_EQ(Store()->FetchingFrom(), game::FetchingFromPopup::FAILPOPUP);
        ASSERT_TRUE(TapPopup(c.leaveBy));
        ASSERT_TRUE(WaitForPopup(game::FailPopup::kName));
        Settle();
        EXPECT_EQ(Lives(), c.lives);
        EXPECT_EQ(OverlayDepth(), depth);
        EXPECT_TRUE(ui::OverlayManager::Instance().IsActive(game::StatusOverlay::kName))
            << "the fail popup still shows the lives and coins";
    }
    EXPECT_EQ(Coins(), 1000 - 5 * HeartStorePopup::HeartPrice);
}
