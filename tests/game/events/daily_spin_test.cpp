// The daily spin: its costs, tables and landing angles; and on the whole game by taps, after the
// seven daily gifts: the free spin on the lucky wheel landing on the sector it granted, the bonus
// wheel's rising costs, a spin kept whole across a kill, too few coins leading to the shop, and
// the lock on a day the daily gift counted; the spins and the leaving as the in-house sink keeps them.
#include "game/events/daily_spin/daily_spin.h"

#include "foundation/storage/player_prefs.h"
#include "foundation/utility/random.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/events/analytics_sink.h"
#include "game/events/daily_spin/daily_spin_tutorial.h"
#include "game/events/events_run.h"
#include "host/controls/selectable.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "support/commit_cuts.h"

namespace {

using game::DailySpinManager;
using game::DailySpinRules;

// The index is the number of spins already taken today: the first is free, then 300 and 400, and
// from the fourth on the price stays at 500.
TEST(DailySpinRules, CostsStepUpAndTheCoinSectorsPayTheCostBack) {
    const int costs[] = {0, 300, 400, 500, 500, 500};
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(DailySpinRules::SpinCost(n), costs[n]) << n;
    // A draw picks a number from 0 up to the total weight, so weights that sum to 100 read
    // directly as percentages.
    for (const auto& table : {DailySpinRules::LuckyTable(), DailySpinRules::BonusTable(300)})
        EXPECT_EQ(table.TotalWeight(), 100);
    // The table is built for the price just paid, so its coin sector gives back the same 300 and
    // the spin costs nothing in the end.
    EXPECT_EQ(DailySpinRules::BonusTable(300).rewards[4]->itemId, "coin");
    EXPECT_EQ(DailySpinRules::BonusTable(300).rewards[4]->count, 300);
    // Here too the coins follow the price handed in: 400 for a spin of 400.
    const game::RewardList jackpot = DailySpinRules::JackpotRewards(400);
    ASSERT_EQ(jackpot.size(), 5u);
    EXPECT_EQ(jackpot[0]->itemId, "coin");
    EXPECT_EQ(jackpot[0]->count, 400);
}

TEST(DailySpinRules, EveryStopLiesInsideItsSectorAtLeastThreeDegreesFromItsEdges) {
    // The jackpot's narrow sector: 1872.85 to 1894.35 degrees.
    EXPECT_NEAR(DailySpinRules::StopAngle(1, 2, 24.5f), 1872.85f, 0.01f);
    // A larger offset stops the wheel earlier: 24.5 - 3 = 21.5 degrees lie between the two stops,
    // 1894.35 - 1872.85. Both hold five full turns of 360, so the first comes to rest at 72.85
    // degrees.
    EXPECT_NEAR(DailySpinRules::StopAngle(1, 2, 3), 1894.35f, 0.01f);
    // Wheel 0 is the free one and wheel 1 the bonus one; their sectors have different widths, so
    // each is checked with its own table.
    for (int n : {0, 1}) {
        const auto& angles = n == 0 ? DailySpinRules::angles_free : DailySpinRules::angles_bonus;
        for (int sector = 0; sector < 8; ++sector) {
            const float width = angles[static_cast<std::size_t>(sector)];
            // Three degrees from either edge and the middle are the cases where a wrong sign or a
            // wrong order of the widths would land next door. The angles include the full turns,
            // which SectorAt has to take off.
            for (float r : {3.0f, width / 2, width - 3})
                EXPECT_EQ(DailySpinRules::SectorAt(n, DailySpinRules::StopAngle(n, sector, r)), sector)
                    << "wheel " << n << " sector " << sector << " r " << r;
        }
    }
}

constexpr const char* kButton = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/DailySpin";
constexpr const char* kPopup = "DailySpinPopup";

class DailySpinTest : public events_test::EventsRun {
  protected:
    // The seven daily gifts taken long ago, the wheel announced.
    void LaunchAfterTheGifts(int coins) {
        // Written before the scene is built, because the page decides on its banners and popups as
        // it comes up.
        beforeScene = [] {
            foundation::StoredPreferences().SetInt(game::DailyGiftManager::DailyGiftStackCountKey, 7);
            ui::BasePopupHandler::SetHaveEverSeen(game::DailySpinOpenPopup::kName, true);
        };
        Launch(20);
        // Gains the difference, which is negative when the purse holds more, so that it ends on
        // exactly `coins`.
        game::Wallet::Gain("coin", coins - Coins(), "test");
        // Stored at once, so a later kill comes back to this purse and not to the one before it.
        game::Wallet::Save();
    }
    static int Spins() { return DailySpinManager::Instance().GetSpinCountToday(); }
    // The popup's wheel has stopped and takes the next spin.
    bool SpinReady() {
        // All three have to hold in the same frame: the popup can be on top while its wheel still
        // turns and the screen is locked.
        const bool ready = FramesUntil(
            [this] {
                return TopPopup() == kPopup && Shown("PopupParent/DailySpinPopup/Root/Spin") &&
                       !foundation::ScreenMultiLock::IsLock();
            },
            20);
        // The caller learns only that it was false, so the state at the timeout is reported here.
        if (!ready)
            ADD_FAILURE() << "top " << TopPopup() << " spin " << Shown("PopupParent/DailySpinPopup/Root/Spin")
                          << " locks " << foundation::ScreenMultiLock::LockCount() << " " << Why();
        return ready;
    }
    game::DailySpinPopup* Popup() {
        // Looked up on each call, and null while the popup is not up; a kept pointer would dangle
        // once the popup closes.
        host::Node* node = Driver().Find("PopupParent/DailySpinPopup");
        return node ? node->GetComponent<game::DailySpinPopup>() : nullptr;
    }
    // The single reward's claim once it has grown in, or the jackpot's chest: a tap opens it, then
    // its own claim.
    bool ClaimReward() {
        const std::string popup = "PopupParent/DailySpinRewardPopup/Root/";
        // Which of the two comes depends on the draw, so the wait is for either and the branch
        // below follows what appeared.
        if (!FramesUntil([&] { return Shown(popup + "Claim") || Shown(popup + "Chest"); }, 5)) return false;
        if (Shown(popup + "Chest")) {
            // The chest can be seen before the screen takes taps again; a tap sent too early would
            // be lost.
            if (!FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 5)) return false;
            if (!TapPopup("DailySpinRewardPopup/Root/Chest/Tap")) return false;
            // The chest has a claim of its own, which appears only after it has been opened.
            if (!FramesUntil([&] { return Shown(popup + "Chest/Claim"); }, 5)) return false;
            return TapPopup("DailySpinRewardPopup/Root/Chest/Claim");
        }
        return TapPopup("DailySpinRewardPopup/Root/Claim");
    }
    float WheelTurn() {
        // For a turn about z the quaternion holds the sine and cosine of half the angle, so twice
        // the arctangent gives the angle back, less its full turns. A stop at 1872.85 degrees
        // reads as 72.85 or -287.15, depending on the quaternion's sign, and both lie in the same
        // sector.
        const glm::quat q = Driver().Find("PopupParent/DailySpinPopup/Root/Wheel")->LocalRotation();
        return glm::degrees(2.0f * std::atan2(q.z, q.w));
    }
};

TEST_F(DailySpinTest, TheFreeSpinLandsOnWhatItGrantedAndTheBonusSpinsCostMoreEachTime) {
    // The four paid spins cost 300 + 400 + 500 + 500 = 1700, so 2000 coins last even if no sector
    // pays any back.
    LaunchAfterTheGifts(2000);
    // Seeded after the launch, so that draws made on the way to the page do not shift the ones
    // that follow.
    foundation::SharedRandom() = foundation::Random(7);  // the same draws in every run
    ASSERT_TRUE(Shown(kButton)) << Why();
    EXPECT_EQ(Text(std::string(kButton) + "/Title/Text"), "Free Spin");
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(SpinReady());
    Shot("daily_spin_lucky.png");
    ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Spin"));
    EXPECT_EQ(Spins(), 1) << "counted, paid and granted at the press";
    ASSERT_TRUE(WaitForPopup(game::DailySpinRewardPopup::kName, 10));
    // The wheel stopped inside the sector of the reward granted.
    const auto reward = Popup()->spinReward;
    ASSERT_TRUE(reward);
    // The sector is worked out from how the wheel really stands, so a reward that differs from the
    // picture would be caught.
    const int sector = DailySpinRules::SectorAt(0, WheelTurn());
    EXPECT_EQ(DailySpinRules::LuckyTable().rewards[static_cast<std::size_t>(sector)]->itemId, reward->itemId);
    Shot("daily_spin_reward.png");
    ASSERT_TRUE(ClaimReward());

    const char* texts[] = {"Spin!      300", "Spin!      400", "Spin!      500", "Spin!      500"};
    // The loop's number is the count of spins already taken, and so the index of the price: 1
    // costs 300, while 3 and 4 both cost 500.
    for (int spin = 1; spin <= 4; ++spin) {
        ASSERT_TRUE(SpinReady()) << "spin " << spin << ": " << Why();
        EXPECT_EQ(Text("PopupParent/DailySpinPopup/Root/Spin/Label"), texts[spin - 1]);
        if (spin == 1) Shot("daily_spin_bonus.png");
        const int before = Coins();
        ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Spin"));
        EXPECT_EQ(Spins(), spin + 1);
        const auto drawn = Popup()->spinReward;
        ASSERT_TRUE(drawn);
        // Coins won arrive together with the price being taken, so they belong in the sum. At spin
        // 2 the coin sector pays 400 for a price of 400 and the purse does not change. A jackpot
        // is not a coin reward by its id, yet contains the price too, hence the next line.
        int paidBack = drawn->itemId == "coin" ? drawn->count : 0;
        if (drawn->itemId == "jackpot") paidBack = DailySpinRules::SpinCost(spin);
        EXPECT_EQ(Coins(), before - DailySpinRules::SpinCost(spin) + paidBack);
        ASSERT_TRUE(WaitForPopup(game::DailySpinRewardPopup::kName, 10));
        // Only item ids are compared here, so the price the table is built for does not matter.
        EXPECT_EQ(DailySpinRules::BonusTable(0)
                      .rewards[static_cast<std::size_t>(DailySpinRules::SectorAt(1, WheelTurn()))]
                      ->itemId,
                  drawn->itemId);
        ASSERT_TRUE(ClaimReward()) << "spin " << spin;
    }
    ASSERT_TRUE(SpinReady());
    ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Close"));
    ASSERT_TRUE(AllClosed(15));
    EXPECT_EQ(Text(std::string(kButton) + "/Title/Text"), "Bonus spin");
}

TEST_F(DailySpinTest, AJackpotGrantsItsFiveRewardsThroughItsChest) {
    LaunchAfterTheGifts(2000);
    // Counts the free spin as used, so the next one is on the bonus wheel for 300.
    DailySpinManager::Instance().AddSpinCountToday(1);
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(SpinReady());
    // A seed whose first draw on the bonus wheel falls on the jackpot.
    const game::RewardProbTable table = DailySpinRules::BonusTable(300);
    // Repeats the draw the spin will make, over the same weights, until a seed lands on the
    // jackpot. If none did, the loop would end at 10000 and the check on the drawn item below
    // would fail.
    int seed = 0;
    for (; seed < 10000; ++seed) {
        foundation::Random random(seed);
        if (table.EntryAt(random.Next(0, table.TotalWeight()))->itemId == "jackpot") break;
    }
    const int fireBalls = game::Wallet::GetItemCount("fire_ball");
    const int coins = Coins();
    // Set right before the press, so that no other draw takes the seed's first number.
    foundation::SharedRandom() = foundation::Random(seed);
    ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Spin"));
    ASSERT_EQ(Popup()->spinReward->itemId, "jackpot");
    // 300 go out and 300 come in with the chest, already at the press.
    EXPECT_EQ(Coins(), coins - 300 + 300) << "the jackpot's coins are the spin's price";
    EXPECT_EQ(game::Wallet::GetItemCount("fire_ball"), fireBalls + 1);
    ASSERT_TRUE(WaitForPopup(game::DailySpinRewardPopup::kName, 10));
    // Index 2 is the sector whose stops are only 21.5 degrees apart in the rules above.
    EXPECT_EQ(DailySpinRules::SectorAt(1, WheelTurn()), 2) << "the narrow sector";
    EXPECT_TRUE(FramesUntil([this] { return Shown("PopupParent/DailySpinRewardPopup/Root/Chest"); }, 3));
    ASSERT_TRUE(ClaimReward());
    ASSERT_TRUE(SpinReady());
}

TEST_F(DailySpinTest, ASpinKilledWhileTheWheelTurnsIsPaidForAndCountedOnce) {
    LaunchAfterTheGifts(2000);
    DailySpinManager::Instance().AddSpinCountToday(1);
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(SpinReady());
    ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Spin"));
    // Read after the press, so it already holds the price and any coins won; a relaunch that paid,
    // refunded or granted again would differ from it.
    const int after = Coins();
    // One second in, the wheel is still turning and no reward has been shown.
    Driver().Seconds(1);
    Drop();
    Launch(-1, -1);
    // One counted by hand above and one for the killed spin.
    EXPECT_EQ(Spins(), 2);
    EXPECT_EQ(Coins(), after) << "the price and any coins won, once";
}

TEST_F(DailySpinTest, ABoughtSpinIsWholeOrNotSpunAtEachCommitItMakes) {
    LaunchAfterTheGifts(2000);
    DailySpinManager::Instance().AddSpinCountToday(1);
    // The flow begins at the banner on the main page, where a relaunch ends up, so it can be run
    // again after each cut.
    test::ExpectEachCutWholeOrNotBegun({
        .file = PrefsFile(),
        .drop = [&] { Drop(); },
        .launch = [&] { Launch(-1, -1); },
        .flow =
            [&] {
                ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
                ASSERT_TRUE(SpinReady());
                ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Spin"));
                // Long enough for the wheel to stop and its reward to appear, so that what is
                // stored on the way is part of the flow.
                Driver().Seconds(8);
            },
    });
}

TEST_F(DailySpinTest, TooFewCoinsLeadToTheShopAndSpendNothing) {
    // One coin short of the first paid spin's 300.
    LaunchAfterTheGifts(299);
    DailySpinManager::Instance().AddSpinCountToday(1);
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(SpinReady());
    ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Spin"));
    ASSERT_TRUE(WaitForPopup("ShopPopup"));
    // Still the one counted by hand: a refused spin does not move the price on to 400.
    EXPECT_EQ(Spins(), 1);
    EXPECT_EQ(Coins(), 299);
}

// The first main page after the wheel's announcement points at its button: the button alone takes
// taps over the dimming, the back key leaves the tutorial up, and the tap opens the wheel as it
// always does and ends the tutorial for good, leaving nothing of it on the button.
TEST_F(DailySpinTest, TheTutorialLiftsTheButtonWhoseTapOpensTheWheelOnce) {
    using game::DailySpinTutorialPopup;
    // The same state as after the gifts, except that the tutorial is marked as unseen so that it
    // comes.
    beforeScene = [] {
        foundation::StoredPreferences().SetInt(game::DailyGiftManager::DailyGiftStackCountKey, 7);
        ui::BasePopupHandler::SetHaveEverSeen(game::DailySpinOpenPopup::kName, true);
        ui::BasePopupHandler::SetHaveEverSeen(DailySpinTutorialPopup::kName, false);
    };
    Launch(20, 5, false);
    // After the nest's announcement, the chain ends on the wheel's tutorial.
    ASSERT_TRUE(WaitForPopup(DailySpinTutorialPopup::kName, 15)) << Why();
    auto* tutorial = Driver()
                         .Find(std::string("PopupParent/") + DailySpinTutorialPopup::kName)
                         ->GetComponent<DailySpinTutorialPopup>();
    // The button is lifted some frames after the popup appears, so the count is waited for.
    ASSERT_TRUE(FramesUntil([&] { return tutorial->LiftedCount() == 1; }, 2));
    host::Node* button = Driver().Find(kButton);
    EXPECT_EQ(tutorial->LiftedNodes(), std::vector<host::Node*>{button});
    EXPECT_TRUE(Shown(std::string("PopupParent/") + DailySpinTutorialPopup::kName + "/Hand"));
    Driver().Back();
    Settle();
    EXPECT_EQ(TopPopup(), DailySpinTutorialPopup::kName) << "the back key never closes it";
    Shot("daily_spin_tutorial.png");

    // Fetched while the tutorial is up, to look at the same button again once it has gone.
    auto* click = Driver().Find(std::string(kButton) + "/Bg")->GetComponent<host::controls::Button>();
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(SpinReady());
    // One popup, the wheel's own: the tutorial left the stack and does not wait beneath it.
    EXPECT_EQ(ui::PopupManager::Instance().GetPopupStackCount(), 1) << "the tutorial has gone";
    EXPECT_EQ(click->onClick.ListenerCount(), 1u) << "only the button's own handler is left";
    // The canvas that raised the button over the dimming has been removed; left on, it would keep
    // the button drawn above later popups.
    EXPECT_EQ(button->GetComponent<host::render::Canvas>(), nullptr) << "back on its own layer";
    EXPECT_FALSE(DailySpinTutorialPopup::NeedShow());

    Driver().Back();
    ASSERT_TRUE(WaitForPage()) << Why();
    // A second tap takes the ordinary way, with no tutorial coming up again.
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(SpinReady());
    EXPECT_EQ(ui::PopupManager::Instance().GetPopupStackCount(), 1);
}

TEST_F(DailySpinTest, TheWheelWaitsWhileGiftsAreLeftAndOnTheDayTheLastOneCame) {
    Launch(20);
    EXPECT_FALSE(Shown(kButton)) << "gifts are left";
    foundation::StoredPreferences().SetInt(game::DailyGiftManager::DailyGiftStackCountKey, 7);
    // All seven gifts are taken, so from here only the day's lock can close the wheel.
    DailySpinManager::LockToday();
    EXPECT_FALSE(DailySpinManager::IsAbailable());
    clock.Pass(24 * 3600);
    EXPECT_TRUE(DailySpinManager::IsAbailable());
    // Locks the day the clock has now moved to. Two days back from it is the day before the first
    // lock, so comparing for the same date would open the wheel; a clock behind the lock has to
    // count as locked too.
    DailySpinManager::LockToday();
    clock.Pass(-2 * 24 * 3600);  // the clock set back behind the lock
    EXPECT_FALSE(DailySpinManager::IsAbailable());
}

class DailySpinLogTest : public DailySpinTest {
  protected:
    // Handed over before any launch, since the game takes its endpoint at startup.
    DailySpinLogTest() { beforeStartup = sink.Endpoint(); }
    events_test::AnalyticsSink sink;
};

TEST_F(DailySpinLogTest, EachSpinAndTheLeavingSendTheirPriceItemCountAndCoins) {
    LaunchAfterTheGifts(2000);
    ASSERT_TRUE(Tap(std::string(kButton) + "/Bg"));
    ASSERT_TRUE(SpinReady());
    std::vector<std::vector<std::string>> expected;
    for (int spin = 0; spin < 2; ++spin) {
        ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Spin"));
        // Built right after the press, when the count and the purse are already settled. A spin's
        // record starts with "1", then price, item, spins so far and coins; the first spin gives a
        // price of "0" and a count of "1".
        expected.push_back({"1", std::to_string(DailySpinRules::SpinCost(spin)), Popup()->spinReward->itemId,
                            std::to_string(spin + 1), std::to_string(Coins())});
        ASSERT_TRUE(WaitForPopup(game::DailySpinRewardPopup::kName, 10));
        ASSERT_TRUE(ClaimReward());
        ASSERT_TRUE(SpinReady());
    }
    // Read before closing, as the record of leaving carries the purse at that moment.
    const int coins = Coins();
    ASSERT_TRUE(TapPopup("DailySpinPopup/Root/Close"));
    ASSERT_TRUE(AllClosed(15));
    // Leaving starts with "0" and names the price of the spin not taken: after two spins that is
    // 400. The item is empty and the count stays at 2.
    expected.push_back({"0", "400", "", "2", std::to_string(coins)});
    // Two spins and one leaving make three records; comparing the whole list also checks their
    // order.
    ASSERT_TRUE(sink.WaitFor("daily_spin", 3, [this] { Driver().Frame(); }));
    EXPECT_EQ(sink.Values("daily_spin"), expected);
}

}  // namespace
