// The Black Friday bundle on the whole game: only on its dates and past its level, its countdown,
// a year's purchase kept across a relaunch and forgotten the next year, and its popup, once the
// offer ends, closing itself and nothing above it.
#include "game/events/black_friday/black_friday.h"

#include "foundation/storage/player_prefs.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/store/store_system.h"
#include "game/events/events_run.h"
#include "ui/popup/notice_popup.h"

namespace {

using game::BlackFridayBundle;

constexpr const char* kIcon = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/BlackFriday";
constexpr const char* kPopup = "BlackFridayPopup";

// The year is fixed at 2030, so a later year is reached by AddYears on the result.
host::DateTime Utc(int month, int day, int hour) {
    return host::DateTime(2030, month, day, hour, 0, 0, host::DateTimeKind::Utc);
}

class BlackFridayTest : public events_test::EventsRun {
  protected:
    // Noon on 23 November lies inside the offer, so a launch past its level finds it open without
    // touching the clock.
    BlackFridayTest() : EventsRun(Utc(11, 23, 12)) {
        // The offer's own popup comes by itself here.
        beforeScene = [] {
            // With its show check gone the popup counts as not shown yet, and the page can bring
            // it by itself.
            foundation::StoredPreferences().DeleteKey(ui::BasePopupHandler::GetShowCheckKey(kPopup));
        };
    }
    // The trusted clock's local time at `local`.
    void SetLocal(host::DateTime local) {
        // The shift is measured against the game's own local time, so no time zone has to be known
        // here. It can be negative: the first case below goes back from the 23rd to the 19th.
        const host::TimeSpan shift = local - game::EventController::CurrentTime();
        clock.Pass(shift.TotalSeconds());
    }
};

TEST_F(BlackFridayTest, TheOfferLastsFromTheTwentiethToTheTwentySixthOfNovemberPastItsLevel) {
    // Drops the fixture's hook, since the popup has no part in these checks.
    beforeScene = {};
    // The date is already inside the offer, so it can only be the level that refuses the sale
    // below.
    Launch(19);
    EXPECT_FALSE(BlackFridayBundle::CanBuy());
    game::PlayerInfo::SetHighestClearedLevelIndex(20);
    struct Case {
        host::DateTime local;
        bool open;
        const char* icon;
        const char* popup;
    };
    // The offer ends at 00:00 on the 27th and whole days are cut, not rounded: noon on the 23rd
    // leaves three and a half days, shown as 3, and noon on the 25th leaves one and a half, shown
    // as "1 Day". Under a day the text turns into a clock, so 23:00 on the 26th gives "01:00:00".
    const Case cases[] = {
        {host::DateTime(2030, 11, 19, 23, 0, 0), false, "", ""},
        {host::DateTime(2030, 11, 20, 0, 0, 0), true, "7 Days", "7 Days Left"},
        {host::DateTime(2030, 11, 23, 12, 0, 0), true, "3 Days", "3 Days Left"},
        {host::DateTime(2030, 11, 25, 12, 0, 0), true, "1 Day", "1 Day Left"},
        {host::DateTime(2030, 11, 26, 23, 0, 0), true, "01:00:00", "01:00:00"},
        {host::DateTime(2030, 11, 27, 0, 0, 0), false, "", ""},
    };
    for (const Case& c : cases) {
        SetLocal(c.local);
        EXPECT_EQ(BlackFridayBundle::CanBuy(), c.open) << c.local.ToString();
        // A closed row has no remaining time to word; its empty texts are never compared.
        if (!c.open) continue;
        const host::TimeSpan remain = BlackFridayBundle::GetRemainTime();
        // The flag picks the wording: false gives the banner's short text, true the popup's with
        // "Left".
        EXPECT_EQ(BlackFridayBundle::RemainText(remain, false), c.icon);
        EXPECT_EQ(BlackFridayBundle::RemainText(remain, true), c.popup);
    }
}

TEST_F(BlackFridayTest, ABoughtBundleStaysBoughtForTheYearAndComesBackTheNext) {
    Launch(20, 5, false);
    ASSERT_TRUE(WaitForPopup(kPopup, 10)) << "once a day by itself";
    EXPECT_EQ(Text("PopupParent/BlackFridayPopup/Root/Timer/Text"), "3 Days Left");
    EXPECT_FALSE(Text("PopupParent/BlackFridayPopup/Root/Buy/Label").empty());
    Shot("black_friday_popup.png");
    ASSERT_TRUE(Unlocked());
    const int coins = Coins();
    ASSERT_TRUE(TapPopup("BlackFridayPopup/Root/Buy"));
    ASSERT_TRUE(FramesUntil([] { return BlackFridayBundle::BuyCount() == 1; }, 5));
    // The coins are in the purse before the success popup is waited for, so they do not depend on
    // its Ok.
    EXPECT_EQ(Coins(), coins + 12000);
    ASSERT_TRUE(WaitForPopup("BuySuccessPopup")) << TopPopup();
    ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
    ASSERT_TRUE(AllClosed(20)) << Why() << " top " << TopPopup();
    EXPECT_FALSE(Shown(kIcon));
    Relaunch();
    EXPECT_FALSE(BlackFridayBundle::CanBuy());
    EXPECT_NE(TopPopup(), kPopup);
    // Another item bought counts nothing here.
    BlackFridayBundle::OnShopItemStatusChanged("weekendbundle");
    // The count stands at 1 from the purchase, so an id of another item taken by mistake would
    // make it 2.
    EXPECT_EQ(BlackFridayBundle::BuyCount(), 1);

    // 22 November 2031 is again inside the dates and the level is unchanged, so it is the new year
    // that frees the bundle.
    clock.utc = Utc(11, 22, 12).AddYears(1);
    beforeScene = {};
    Relaunch();
    EXPECT_TRUE(BlackFridayBundle::CanBuy()) << "a new year";
    EXPECT_EQ(BlackFridayBundle::BuyCount(), 0);
}

TEST_F(BlackFridayTest, TheEndedOfferClosesItsPopupAndLeavesThePopupAboveIt) {
    Launch(20, 5, false);
    ASSERT_TRUE(WaitForPopup(kPopup, 10));
    ASSERT_TRUE(Shown(kIcon));
    EXPECT_EQ(Text(std::string(kIcon) + "/Timer/Text"), "3 Days");
    ASSERT_TRUE(Unlocked());
    // The notice goes on top, so the offer's popup is not the top one when its time runs out.
    ui::PopupManager::Instance().Show(ui::NoticePopup::kName,
                                      ui::NoticePopup::Content{"Notice", "Above", "OK"});
    ASSERT_TRUE(WaitForPopup(ui::NoticePopup::kName));
    SetLocal(host::DateTime(2030, 11, 27, 0, 0, 1));
    // The clock has moved to another day; the daily gift is marked as taken so that it stays out
    // of the stack checked below.
    game::DailyGiftHelper::SetDidToday();
    ASSERT_TRUE(FramesUntil([] { return !game::IsPopupStacked(kPopup); }, 5));
    // Three more seconds give a repeated close the time to show: it would take the notice away.
    Driver().Seconds(3);
    EXPECT_EQ(TopPopup(), ui::NoticePopup::kName) << "only its own popup closed, once";
    ASSERT_TRUE(TapPopup("NoticePopup/Root/Ok"));
    ASSERT_TRUE(AllClosed()) << Why() << " top " << TopPopup();
    EXPECT_FALSE(Shown(kIcon));
}

}  // namespace
