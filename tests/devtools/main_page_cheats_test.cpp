// The main page's cheat buttons in the whole game, tapped on the cheat panel as a developer does:
// each leaves the stored state its label names, and the ones that change what the page shows
// enter the page again so that it shows.
#include <gtest/gtest.h>

#include "devtools/devtools.h"
#include "devtools/support/cheat_panel.h"
#include "foundation/time/game_time.h"
#include "game/bundles/bundle_items.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/events_run.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/main_page/page_tutorial.h"
#include "game/main_page/star_reward_banner.h"
#include "ui/toast/toast.h"

namespace {

using game::MainPage;

constexpr const char* kBannerGauge =
    "PageParent/MainPage/Swiper/Tabs/Home/EventBanners/CollectBlock/Banner/Gauge/Value";

class MainPageCheats : public events_test::EventsRun {
  protected:
    MainPageCheats() {
        beforeScene = [this] { devtools::InstallDevTools(App(), true); };
    }
    // The panel opened on its "Cheat" tab.
    ::testing::AssertionResult OpenCheats() {
        devtools_test::HoldRightButton(Driver());
        if (!devtools_test::PanelOpen()) return ::testing::AssertionFailure() << "the panel did not open";
        if (!devtools_test::SelectTab(Driver(), "Cheat"))
            return ::testing::AssertionFailure() << "the panel has no Cheat tab";
        return ::testing::AssertionSuccess();
    }
    bool TapCheat(const std::string& label) { return devtools_test::TapCheat(Driver(), label); }
    // The cheat's tap on the panel opened for it, then the panel closed and the page left for the
    // transit page and entered again, its entry played out.
    ::testing::AssertionResult TapAndRedraw(const std::string& label) {
        if (auto opened = OpenCheats(); !opened) return opened;
        const int entries = MainPage::PageEnterCount();
        if (!TapCheat(label)) return ::testing::AssertionFailure() << "no button " << label;
        if (devtools_test::PanelOpen())
            return ::testing::AssertionFailure() << "the panel stayed over the page";
        if (!FramesUntil([] { return ui::PageManager::Instance().CurrentPage()->GetName() == "EmptyPage"; },
                         2))
            return ::testing::AssertionFailure()
                   << "the page was not left: " << Why() << ", top popup " << TopPopup();
        if (!WaitForPage())
            return ::testing::AssertionFailure()
                   << "the page did not come back: " << Why() << ", top popup " << TopPopup();
        if (MainPage::PageEnterCount() != entries)
            return ::testing::AssertionFailure() << "the redraw counted as an entry";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(MainPageCheats, TheCollectBlockAndLuckyBundleCheatsShowOnThePageAgain) {
    Launch(12);
    auto& blocks = game::CollectBlockManager::Instance();
    ASSERT_TRUE(blocks.CanCollect()) << "a Tuesday, level 12 cleared";
    // At the start of the last step, which 100 blocks do not finish: no step's reward pops up.
    const auto& last = blocks.RewardTable().back();
    const int start = last.AccumulatedGoal - last.Goal;
    blocks.SetCurrentProgress(start);
    // The blocks count as a level's: the page's entry takes them in with the banner's flight.
    ASSERT_TRUE(TapAndRedraw("Add Collect Block 100"));
    EXPECT_EQ(blocks.CurrentProgressInGame, 0);
    EXPECT_EQ(blocks.CurrentProgress(), start + 100);
    EXPECT_EQ(Text(kBannerGauge), "100/" + std::to_string(last.Goal));

    ASSERT_TRUE(TapAndRedraw("Reset Collect Block Level"));
    EXPECT_EQ(blocks.CurrentProgress(), 0);
    EXPECT_EQ(Text(kBannerGauge), "0/50");

    game::BundleItemManager::data_Lucky.SetBuyCount(1);
    ASSERT_TRUE(TapAndRedraw("Reset Lucky Bundle"));
    EXPECT_EQ(game::BundleItemManager::data_Lucky.BuyCount(), 0);
}

TEST_F(MainPageCheats, TheDailyGiftStartsOverOrStandsAtItsSeventhDay) {
    Launch(12);
    foundation::StoredPreferences().SetInt(game::DailyGiftManager::DailyGiftStackCountKey, 3);
    ASSERT_TRUE(OpenCheats());
    ASSERT_TRUE(TapCheat("Reset DailyGift Flag"));
    EXPECT_EQ(game::DailyGiftHelper::DailyGiftStackCount(), 0);
    for (const char* key : {game::DailyGiftManager::DailyGiftStackCountKey,
                            game::DailyGiftManager::DailyGiftLastDateRefreshDayKey,
                            game::DailyGiftManager::DailyGiftLastReceivedDateKey,
                            game::DailyGiftManager::DailyGiftPopupShowKey})
        EXPECT_FALSE(foundation::StoredPreferences().HasKey(key)) << key;
    EXPECT_FALSE(devtools_test::PanelOpen());
    auto* toast = ui::ToastMessageSystem::Instance();
    ASSERT_TRUE(toast && toast->messageText);
    EXPECT_EQ(toast->messageText->GetText(), "To Show DailyGiftPopup, RETURN to mainpage");

    // Today counted as the seventh day, and the page entered at once offers its gift.
    ASSERT_TRUE(OpenCheats());
    ASSERT_TRUE(TapCheat("DailyGift All Achieve"));
    EXPECT_EQ(game::DailyGiftHelper::DailyGiftStackCount(), 7);
    EXPECT_EQ(game::DailyGiftManager::LastUpdatedDate(), game::DailyGiftManager::Today());
    EXPECT_TRUE(game::DailyGiftHelper::HasLeftGift());
    EXPECT_FALSE(devtools_test::PanelOpen());
    EXPECT_TRUE(WaitForPopup("DailyGiftPopup")) << TopPopup();
}

TEST_F(MainPageCheats, ThePiggyBankTakesALevelsCoinsOrShowsItsPopupAgain) {
    Launch(20);
    auto& piggy = game::PiggyBankManager::Instance();
    ASSERT_EQ(piggy.CoinCount(), 0);
    ASSERT_TRUE(ui::BasePopupHandler::HaveEverSeen(game::PiggyBankPopup::kName));
    ASSERT_TRUE(OpenCheats());
    // An empty bank whose popup was seen: the popup is due again, no coins go in.
    ASSERT_TRUE(TapCheat("Add 400 coin into Piggy And Banner Active"));
    EXPECT_FALSE(ui::BasePopupHandler::HaveEverSeen(game::PiggyBankPopup::kName));
    Driver().Seconds(3);
    EXPECT_EQ(piggy.CoinCount(), 0);
    // Otherwise the button's gain flight takes 130 + 9 x 30 coins in.
    ASSERT_TRUE(TapCheat("Add 400 coin into Piggy And Banner Active"));
    ASSERT_TRUE(TapCheat("Add 400 coin into Piggy And Banner Active")) << "a second press during the flight";
    EXPECT_TRUE(FramesUntil([&] { return piggy.CoinCount() == 800 && piggy.CollectCount == 0; }, 10))
        << piggy.CoinCount() << " in the bank, " << piggy.CollectCount << " pending";
}

TEST_F(MainPageCheats, StarsDragonsAndTheNestsTutorialComeBackOnDemand) {
    Launch(20);
    ASSERT_TRUE(OpenCheats());
    const int stars = game::Wallet::GetItemCount("star");
    ASSERT_TRUE(TapCheat("Add StarReward 3"));
    EXPECT_EQ(game::Wallet::GetItemCount("star"), stars + 3);
    EXPECT_EQ(game::StarRewardBanner::GainedStarCount(), 0) << "shown at once";
    EXPECT_EQ(game::StarRewardBanner::CurrentStarCount(), stars + 3);

    // The last nested dragon's hatching again; pressed while it shows, it closes.
    const auto dragon = game::DragonSystemHelper::LastNestedDragon()->Type;
    ASSERT_NE(dragon, game::DragonType::NONE);
    ASSERT_TRUE(TapCheat("Show DragonUnlockPopup"));
    EXPECT_FALSE(devtools_test::PanelOpen());
    ASSERT_TRUE(WaitForPopup(game::DragonUnlockPopup::kName));
    EXPECT_TRUE(game::DragonUnlockPopup::HasSeenLastDragonPopup());
    ASSERT_TRUE(OpenCheats());
    ASSERT_TRUE(TapCheat("Show DragonUnlockPopup"));
    EXPECT_TRUE(FramesUntil([this] { return TopPopup().empty(); }, 5)) << TopPopup();

    // The nest's tutorial plays with no dragon chosen, and stays uncleared after it.
    game::DragonSystemHelper::SelectDragon(*game::DragonSystemHelper::LastNestedDragon());
    ASSERT_TRUE(game::MainPageTutorialHelper::IsClearTutorial());
    ASSERT_TRUE(OpenCheats());
    ASSERT_TRUE(TapCheat("Reset & Show Tutorial"));
    EXPECT_FALSE(devtools_test::PanelOpen()) << "the panel would hide the tutorial";
    EXPECT_EQ(game::DragonSystemHelper::SelectedDragon().Type, game::DragonType::NONE);
    ASSERT_TRUE(FramesUntil([] { return game::MainPageTutorialHelper::DialogueObject() != nullptr; }, 5));
    EXPECT_FALSE(game::MainPageTutorialHelper::IsClearTutorial());
    game::MainPageTutorialHelper::DialogueObject()->AllSkip();
    ASSERT_TRUE(FramesUntil([] { return game::MainPageTutorialHelper::DialogueObject() == nullptr; }, 10));
    EXPECT_FALSE(game::MainPageTutorialHelper::IsClearTutorial()) << "it can be played once more";
}

}  // namespace
