// The piggy bank: its rules on a bare app; on the whole game by taps: a won level's coins shown
// going in and taken in by the button on the main page, the popup's looks, and a full bank bought
// through the local store, its coins in the wallet once whenever the app is killed.
#include "game/events/piggy_bank/piggy_bank.h"

#include <algorithm>

#include "game/economy/progress/player_info.h"
#include "game/events/events_run.h"
#include "game/events/levels_run.h"
#include "game/logs/log_helper.h"
#include "game/logs/recorded_logs.h"
#include "game/seams/cloud_save.h"
#include "support/commit_cuts.h"
#include "support/game_app.h"
#include "support/temp_folder.h"
#include "ui/popup/base_popup.h"

namespace {

using game::PiggyBankManager;

PiggyBankManager& Bank() {
    return PiggyBankManager::Instance();
}

// ---- the rules, on an app of their own

class PiggyBankRules : public ::testing::Test {
  protected:
    PiggyBankRules() {
        app_ = test::AppOnFolder(folder_.Path());
        game::PlayerInfo::SetHighestClearedLevelIndex(11);
    }
    test::TempFolder folder_{"piggy-bank"};
    std::unique_ptr<host::App> app_;
};

TEST_F(PiggyBankRules, WonLevelsSaveCoinsThatWaitUntilTakenInAndStopAtFull) {
    struct Case {
        int stored, pending, moves, pendingAfter, storedAfterAchieve;
    };
    const Case cases[] = {
        {0, 0, 5, 280, 280},                                    // 130 + 30 a move
        {0, 0, 0, 130, 130},         {3990, 30, 0, 160, 4000},  // what passes 4000 is dropped
        {3999, 0, 0, 130, 4000},                                // just under full still saves
        {4000, 0, 3, 0, 4000},                                  // full: nothing more
        {3900, 1000, 0, 1130, 4000},                            // coins already waiting do not stop a level's
    };
    for (const Case& c : cases) {
        Bank().SetCoins(c.stored);
        Bank().CollectCount = c.pending;
        Bank().Collect(c.moves);
        EXPECT_EQ(Bank().CollectCount, c.pendingAfter) << c.stored;
        EXPECT_EQ(Bank().CoinCount(), c.stored) << "stored only when taken in";
        Bank().Achieve();
        EXPECT_EQ(Bank().CoinCount(), c.storedAfterAchieve) << c.stored;
        EXPECT_EQ(Bank().CollectCount, 0);
    }
    // Below its level the bank saves nothing.
    game::PlayerInfo::SetHighestClearedLevelIndex(10);
    Bank().SetCoins(0);
    Bank().Collect(5);
    EXPECT_EQ(Bank().CollectCount, 0);
}

TEST_F(PiggyBankRules, TheBuyRequirementTheFullMarkAndTheResetKeepTheirRules) {
    foundation::IntPlayerPrefs{PiggyBankManager::kCheckKey}.Set(1);
    Bank().SetCoins(1500);
    EXPECT_EQ(PiggyBankManager::BUY_REQUIREMENT_COINS(), 4000) << "the second phase";
    EXPECT_FALSE(Bank().CanBuy());
    Bank().SetCoins(0);
    EXPECT_EQ(PiggyBankManager::BUY_REQUIREMENT_COINS(), 2000) << "an empty bank is back in the first";
    EXPECT_EQ(foundation::IntPlayerPrefs{PiggyBankManager::kCheckKey}.Get(), 0);
    Bank().SetCoins(1999);
    EXPECT_FALSE(Bank().CanBuy());
    Bank().SetCoins(2000);
    EXPECT_TRUE(Bank().CanBuy());

    Bank().SetCoins(3999);
    Bank().SetHaveEverFullySeen(true);
    Bank().SetCoins(4000);
    EXPECT_TRUE(Bank().IsShowtimeToFullPopup()) << "marking below full changes nothing";
    Bank().SetHaveEverFullySeen(true);
    EXPECT_FALSE(Bank().IsShowtimeToFullPopup());

    int resets = 0;
    const host::Subscription reset = Bank().onPiggyBankReset.Connect([&] { ++resets; });
    Bank().CollectCount = 400;
    Bank().ResetPiggyBank();
    EXPECT_EQ(Bank().CoinCount(), 0);
    EXPECT_EQ(Bank().LastShownProgressOnPopup(), 0);
    EXPECT_EQ(resets, 1);
    Bank().Achieve();
    EXPECT_EQ(Bank().CoinCount(), 400) << "coins waiting are kept";

    game::UserGlobalData document;
    Bank().SaveData(document);
    EXPECT_EQ(document.piggyBankCoin, 400);
    document.piggyBankCoin = 2500;
    Bank().LoadData(document);
    EXPECT_EQ(Bank().CoinCount(), 2500);
    EXPECT_FALSE(Bank().NeedShowUpdateProgressOnPopup());
}

// ---- the popup and the purchase, on the main page

constexpr const char* kButton = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/PiggyBank";

class PiggyBankTest : public events_test::EventsRun {
  protected:
    void Open() {
        ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
        ASSERT_TRUE(WaitForPopup(game::PiggyBankPopup::kName));
        Settle();
    }
    std::string Popup(const std::string& part) { return Text("PopupParent/PiggyBankPopup/Root/" + part); }
};

TEST_F(PiggyBankTest, TheFirstOpeningExplainsTheBankAndLaterOnesSellItFromTheRequirement) {
    Launch(11);
    ui::BasePopupHandler::SetHaveEverSeen(game::PiggyBankPopup::kName, false);
    Bank().SetCoins(2400);
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::PiggyBankPopup::kName, 10)) << "shown by itself the first time";
    Settle();
    EXPECT_FALSE(Shown("PopupParent/PiggyBankPopup/Root/Buy")) << "OK only, though it could be bought";
    EXPECT_TRUE(Shown("PopupParent/PiggyBankPopup/Root/Ok"));
    EXPECT_EQ(Popup("Description"),
              "Beat levels to put coins in Piggy Bank!\nCollect at least 2000 coins to buy it!");
    EXPECT_EQ(Popup("Coins/Count"), "2,400");
    ASSERT_TRUE(TapPopup("PiggyBankPopup/Root/Ok"));
    ASSERT_TRUE(AllClosed());

    struct Case {
        int coins;
        const char* count;
        const char* description;
        const char* button;  // the sprite of Buy
    };
    const Case cases[] = {
        {0, "0", "Beat levels to put coins in Piggy Bank!\nCollect at least 2000 coins to buy it!",
         "btn_gray"},
        {1999, "1,999", "Beat levels to put coins in Piggy Bank!\nCollect at least 2000 coins to buy it!",
         "btn_gray"},
        {2400, "2,400",
         "Great! You can now buy Piggy Bank,\nor you can keep completing \nlevels and earning coins!",
         "button_green"},
        {4000, "FULL", "Piggy Bank is full! Hurry up and buy\nPiggy Bank at an affordable price!",
         "button_green"},
    };
    for (const Case& c : cases) {
        Bank().SetCoins(c.coins);
        Open();
        EXPECT_TRUE(Shown("PopupParent/PiggyBankPopup/Root/Buy")) << c.coins;
        EXPECT_EQ(Popup("Coins/Count"), c.count);
        EXPECT_EQ(Popup("Description"), c.description);
        auto* image =
            Driver().Find("PopupParent/PiggyBankPopup/Root/Buy")->GetComponent<host::render::UiImage>();
        EXPECT_EQ(image->sprite ? image->sprite->name : "", c.button) << c.coins;
        // The bar is drawn as far as the bank holds, empty at 0.
        host::Node* fill = Driver().Find("PopupParent/PiggyBankPopup/Root/Gauge/Fill");
        ASSERT_TRUE(fill && fill->rect);
        EXPECT_FLOAT_EQ(fill->rect->anchorMax.x, std::min(c.coins, 4000) / 4000.0f) << c.coins;
        Shot("piggy_bank_popup_" + std::to_string(c.coins) + ".png");
        if (c.coins < 2000) {
            const int coins = Coins();
            ASSERT_TRUE(TapPopup("PiggyBankPopup/Root/Buy"));
            Settle();
            EXPECT_EQ(TopPopup(), game::PiggyBankPopup::kName) << "not yet for sale: a word, no purchase";
            EXPECT_EQ(Coins(), coins);
        }
        ASSERT_TRUE(TapPopup("PiggyBankPopup/Root/Close"));
        ASSERT_TRUE(AllClosed());
    }
    Shot("piggy_bank_button_full.png");
}

TEST_F(PiggyBankTest, AFullBankBoughtPaysItsCoinsOnceAndEmptiesWhereverTheAppIsKilled) {
    Launch(11);
    Bank().SetCoins(4000);
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::PiggyBankPopup::kName, 10)) << "a full bank shows itself once";
    Settle();
    const int coins = Coins();
    Shot("piggy_bank_popup_full.png");
    ASSERT_TRUE(TapPopup("PiggyBankPopup/Root/Buy"));
    // Killed as soon as the store has answered: the coins and the empty bank were written together.
    ASSERT_TRUE(FramesUntil([&] { return Coins() != coins; }, 10));
    EXPECT_EQ(Bank().CoinCount(), 0);
    Drop();
    Launch(-1, -1);
    EXPECT_EQ(Coins(), coins + 4000);
    EXPECT_EQ(Bank().CoinCount(), 0);
    EXPECT_FALSE(Bank().CanBuy()) << "nothing left to buy twice";

    // Bought again later, killed on the thank-you popup: still once.
    Bank().SetCoins(2500);
    Reenter();
    ASSERT_TRUE(AllClosed());
    Open();
    ASSERT_TRUE(TapPopup("PiggyBankPopup/Root/Buy"));
    ASSERT_TRUE(WaitForPopup("BuySuccessPopup", 10));
    Drop();
    Launch(-1, -1);
    EXPECT_EQ(Coins(), coins + 6500);
    EXPECT_EQ(Bank().CoinCount(), 0);
}

TEST_F(PiggyBankTest, ABankBoughtIsWholeOrNotBoughtAtEachCommitItMakes) {
    Launch(11);
    Bank().SetCoins(4000);
    test::ExpectEachCutWholeOrNotBegun({
        .file = PrefsFile(),
        .drop = [&] { Drop(); },
        .launch = [&] { Launch(-1, -1); },
        .flow =
            [&] {
                // A full bank shows itself as the page enters.
                if (!WaitForPopup(game::PiggyBankPopup::kName, 3)) Open();
                Settle();
                ASSERT_TRUE(TapPopup("PiggyBankPopup/Root/Buy"));
                ASSERT_TRUE(WaitForPopup("BuySuccessPopup", 10));
                ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
                ASSERT_TRUE(AllClosed());
            },
    });
}

TEST_F(PiggyBankTest, TheBankIsLoggedAsAnOfferOnlyWhereItCanBeBoughtAndItsPurchaseEndsInSuccess) {
    Launch(11);
    logs_test::RecordedLogs logs;
    Bank().SetCoins(1999);
    Open();
    EXPECT_FALSE(game::LogHelper::HasChanceLogger("bank")) << "not for sale yet: no offer";
    ASSERT_TRUE(TapPopup("PiggyBankPopup/Root/Close"));
    ASSERT_TRUE(AllClosed());
    EXPECT_TRUE(logs.Events("Chanceinfo").empty());

    Bank().SetCoins(2500);
    Open();
    EXPECT_TRUE(game::LogHelper::HasChanceLogger("bank"));
    ASSERT_TRUE(TapPopup("PiggyBankPopup/Root/Buy"));
    ASSERT_TRUE(WaitForPopup("BuySuccessPopup", 10)) << TopPopup();
    ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
    ASSERT_TRUE(FramesUntil([] { return !game::LogHelper::HasChanceLogger("bank"); }, 20))
        << "the offer goes with its popup";
    const auto chances = logs.Events("Chanceinfo");
    ASSERT_EQ(chances.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(chances[0].begin(), chances[0].begin() + 5),
              (std::vector<std::string>{"iap", "success", "icon_touch", "bank", "piggybank"}));
}

// ---- a won level, by taps

class PiggyBankRun : public events_test::LevelsRun {};

TEST_F(PiggyBankRun, AWonLevelsCoinsGoInAtItsEndAndTheButtonTakesThemInOnTheMainPage) {
    StartAt(20);
    Bank().SetCoins(1900);
    ASSERT_TRUE(StartNext(20));
    ASSERT_TRUE(Win());
    ASSERT_TRUE(WaitForPopup(game::PiggyBankSavePopup::kName, 40));
    const int pending = Bank().CollectCount;
    EXPECT_GE(pending, 130);
    EXPECT_EQ(Bank().CoinCount(), 1900) << "stored only on the main page";
    auto* popup = dynamic_cast<game::PiggyBankSavePopup*>(ui::PopupManager::Instance().CurrentPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TotalCoinCount(), 1900 + pending);
    Driver().Seconds(1.2);
    Shot("piggy_bank_save.png");
    ASSERT_TRUE(ClearAndGoHome()) << "the save popup closes itself";
    EXPECT_EQ(Bank().CoinCount(), 1900 + pending) << "taken in by the button's gain";
    EXPECT_EQ(Bank().CollectCount, 0);
}

}  // namespace
