// Offer bundles in the running game, by the pointer: the side bar shows the bundles on offer, the
// main page pops the due one by itself, a bundle bought in its popup leaves, a failed purchase
// leaves the offer up, a hard level offers its bundle once before its ready popup, and a popup
// asked for a bundle that does not exist goes away by itself.

#include <cstdlib>

#include "foundation/scene/screen_lock.h"
#include "foundation/time/game_time.h"
#include "game/bundles/bundle_items.h"
#include "game/bundles/bundle_popup.h"
#include "game/economy/store/ombrick.h"
#include "game/logs/recorded_logs.h"
#include "game/main_page/main_page_run.h"
#include "game/main_page/main_page_widgets.h"
#include "game/play/popups/ready_popup.h"
#include "game/shop/store_popups.h"
#include "host/render/image.h"
#include "ui/page/page_utility.h"
#include "ui/theme/theme.h"

namespace {

using game::BundleItemManager;
namespace id = game::bundle_id;

constexpr const char* kSideBar = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners";
constexpr const char* kPopup = "PopupParent/BundlePopup";

class BundleScreensTest : public main_page_test::MainPageRun {
  protected:
    BundleScreensTest() { quietOffers = false; }
    bool SideBarShows(const std::string& button) { return Shown(std::string(kSideBar) + "/" + button); }
    bool ScreenFree() {
        return TopPopup().empty() && !foundation::ScreenLock::IsLock() &&
               !foundation::ScreenMultiLock::IsLock() && !ui::PopupManager::Instance().IsChanging();
    }
    bool WaitScreenFree(double seconds = 8) {
        return FramesUntil([&] { return ScreenFree(); }, seconds);
    }
    // Which bundle cell the popup shows, by its node name; empty for none.
    std::string ShownView() {
        std::string shown;
        for (const char* view :
             {"Beginner", "Lucky", "Weekend", "DontGiveUpLook/DontGiveUp", "HardLevel", "SuperHardLevel"})
            if (Shown(std::string(kPopup) + "/Root/Views/" + view)) shown += view;
        return shown;
    }
    // Opens the page afresh, as coming back from a level does.
    void Reenter() {
        ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
        ASSERT_TRUE(
            FramesUntil([] { return ui::PageManager::Instance().CurrentPage()->GetName() == "EmptyPage"; }));
        ASSERT_TRUE(FramesUntil([] {
            auto* page = ui::PageManager::Instance().CurrentPage();
            return page && page->GetName() == game::MainPage::kName &&
                   !ui::PageManager::Instance().IsChanging();
        })) << Why();
    }
    // With GF_SCREENSHOT_DIR set, the run draws offscreen and saves pictures there.
    void DrawIfAsked() {
        if (std::getenv("GF_SCREENSHOT_DIR")) ASSERT_TRUE(Driver().OpenWindow({.offscreen = true}));
    }
    void Picture(const std::string& name) {
        if (const char* dir = std::getenv("GF_SCREENSHOT_DIR"))
            Driver().Screenshot(std::string(dir) + "/" + name);
    }
    // Puts the next lucky window in the past, so the next check opens it.
    static void LuckyWindowDue() {
        foundation::DatePlayerPrefsHelper::SetDateTime(game::BundleDataModel_Lucky::kNextShowTimeKey,
                                                       game::BundleNow().AddDays(-1));
    }
};

TEST_F(BundleScreensTest, TheBeginnerBundleIsOfferedOnTheSideBarAndPoppedOnceThenBoughtAway) {
    Launch(5);
    logs_test::RecordedLogs logs;
    DrawIfAsked();
    EXPECT_TRUE(SideBarShows("BeginnerBundle"));
    Picture("bundle_side_bar.png");
    EXPECT_FALSE(SideBarShows("LuckyBundle"));
    EXPECT_FALSE(SideBarShows("WeekendBundle")) << "the weekend waits while the beginner bundle is on";
    EXPECT_EQ(TopPopup(), "") << "the first entry of a run pops no bundle";

    // The second entry pops it, and the back key cannot send it away.
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::BundlePopup::kName));
    EXPECT_EQ(ShownView(), "Beginner");
    Picture("bundle_popup.png");
    Driver().Back();
    Settle();
    EXPECT_EQ(TopPopup(), game::BundlePopup::kName);
    ASSERT_TRUE(TapPopup("BundlePopup/Root/Close"));
    ASSERT_TRUE(WaitScreenFree());
    EXPECT_TRUE(BundleItemManager::data_Beginner.HasEverShownPopup());
    Reenter();
    Settle();
    EXPECT_EQ(TopPopup(), "") << "popped once";

    // From the side bar it opens escapable; a cancelled purchase leaves the offer up.
    ASSERT_TRUE(Tap(std::string(kSideBar) + "/BeginnerBundle"));
    ASSERT_TRUE(WaitForPopup(game::BundlePopup::kName));
    game::LocalStoreSettings::SetNextPurchase(game::LocalPurchaseOutcome::Cancel);
    ASSERT_TRUE(TapPopup("BundlePopup/Root/Views/Beginner/Buy"));
    ASSERT_TRUE(WaitForPopup(game::BuyFailPopup::kName)) << TopPopup();
    ASSERT_TRUE(TapPopup("BuyFailPopup/Root/Ok"));
    ASSERT_TRUE(WaitForPopup(game::BundlePopup::kName));
    EXPECT_EQ(BundleItemManager::data_Beginner.BuyCount(), 0);

    const int coins = game::Wallet::GetItemCount("coin");
    ASSERT_TRUE(TapPopup("BundlePopup/Root/Views/Beginner/Buy"));
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << TopPopup();
    ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
    ASSERT_TRUE(WaitScreenFree(10)) << TopPopup();
    EXPECT_GT(game::Wallet::GetItemCount("coin"), coins);
    EXPECT_EQ(BundleItemManager::data_Beginner.BuyCount(), 1);
    EXPECT_FALSE(SideBarShows("BeginnerBundle")) << "bought, it leaves the side bar";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;

    // Its offers as logged (the times left out): popped and closed, then opened, cancelled and
    // bought; the leaving after the purchase adds nothing.
    using Chance = std::vector<std::string>;
    std::vector<Chance> chances;
    for (const auto& v : logs.Events("Chanceinfo"))
        if (v[3] == "iap_beginnerbundle") chances.push_back({v[0], v[1], v[2], v[4], v[6]});
    EXPECT_EQ(chances, (std::vector<Chance>{{"chance", "fail", "event_exposure", "", ""},
                                            {"iap", "fail", "icon_touch", "beginnerbundle", "UserCancelled"},
                                            {"iap", "success", "icon_touch", "beginnerbundle", "success"}}))
        << ::testing::PrintToString(chances);
}

// The popup's Buy button must take taps where it is drawn: the pixel under the button's tap point
// is the button's green, and a tap there buys.
TEST_F(BundleScreensTest, TheBundlePopupBuyButtonTakesTapsWhereItIsDrawn) {
    Launch(9);
    ASSERT_TRUE(Driver().OpenWindow({.offscreen = true}));
    Settle();
    ASSERT_TRUE(Tap(std::string(kSideBar) + "/BeginnerBundle"));
    ASSERT_TRUE(WaitForPopup(game::BundlePopup::kName));
    Settle();
    const std::string buy = std::string(kPopup) + "/Root/Views/Beginner/Buy";
    host::Node* button = Driver().Find(buy);
    ASSERT_NE(button, nullptr);
    host::render::Image image;
    ASSERT_TRUE(Driver().Capture(image)) << Driver().Error();
    const glm::vec2 point = Driver().ScreenPoint(*button);
    // Below the label, which sits on the pill's top face: a strong green, unlike the paler cell
    // around it.
    const auto pixel = image.At(static_cast<int>(point.x), static_cast<int>(point.y) + 25);
    EXPECT_GT(pixel.g, pixel.r + 80) << "no green at the tap point " << point.x << "," << point.y << ": "
                                     << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
    EXPECT_GT(pixel.g, pixel.b + 120);
    ASSERT_TRUE(Tap(buy));
    EXPECT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << TopPopup();
}

// The bundle's purchase used to be counted only once its popups had closed: a game quit on the
// thank-you popup kept the goods and offered the one-chance bundle again.
TEST_F(BundleScreensTest, ABeginnerBundleBoughtStaysBoughtWhenTheGameIsKilledOnTheThankYou) {
    Launch(5);
    ASSERT_TRUE(Tap(std::string(kSideBar) + "/BeginnerBundle"));
    ASSERT_TRUE(WaitForPopup(game::BundlePopup::kName));
    ASSERT_TRUE(TapPopup("BundlePopup/Root/Views/Beginner/Buy"));
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << TopPopup();
    Drop();
    Launch(-1, -1);
    EXPECT_EQ(BundleItemManager::data_Beginner.BuyCount(), 1);
    EXPECT_FALSE(BundleItemManager::IsAvailable(id::kBeginner));
    EXPECT_FALSE(SideBarShows("BeginnerBundle"));
}

TEST_F(BundleScreensTest, TheLuckyWindowPopsItsBundleAndItsButtonCountsDown) {
    Launch(5, 5, false);
    LuckyWindowDue();
    ASSERT_TRUE(WaitForPage());
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::BundlePopup::kName));
    EXPECT_EQ(ShownView(), "Lucky") << "lucky goes before beginner";
    EXPECT_FALSE(BundleItemManager::IsPopupShowtime(id::kLucky)) << "showing it clears its flag";
    ASSERT_TRUE(TapPopup("BundlePopup/Root/Close"));
    ASSERT_TRUE(WaitScreenFree());
    EXPECT_TRUE(SideBarShows("LuckyBundle"));
    EXPECT_FALSE(SideBarShows("BeginnerBundle"));
    const std::string left = Text(std::string(kSideBar) + "/LuckyBundle/Timer/Text");
    EXPECT_TRUE(left.starts_with("23h")) << left;
}

TEST_F(BundleScreensTest, AHardLevelOffersItsBundleOnceBeforeItsReadyPopup) {
    Launch(19);
    DrawIfAsked();
    // Level 20 (index 19) is very hard.
    const auto shipped = ui::ThemeHooks::Get().levelDifficulty;
    ui::ThemeHooks::Get().levelDifficulty = [](int number) { return number == 20 ? 2 : 0; };
    struct Restore {
        decltype(shipped) hook;
        ~Restore() { ui::ThemeHooks::Get().levelDifficulty = hook; }
    } const restore{shipped};
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(Tap(main_page_test::kPlayButton));
        Settle();
        if (press == 0) {
            ASSERT_EQ(TopPopup(), game::BundlePopup::kName);
            EXPECT_EQ(ShownView(), "SuperHardLevel");
            Picture("bundle_popup_superhard.png");
            ASSERT_TRUE(TapPopup("BundlePopup/Root/Close"));
            Settle();
        }
        ASSERT_TRUE(WaitForPopup(game::ReadyPopup::kName)) << TopPopup();
        // The ready popup shows the banner of the level's bundle under its panel.
        ASSERT_TRUE(FramesUntil([this] { return Shown("PopupParent/ReadyPopup/HardLevelBanner"); }, 2));
        if (Shown("PopupParent/ReadyPopup/Tutorial")) ASSERT_TRUE(TapPopup("ReadyPopup/Tutorial/Card/Ok"));
        ASSERT_TRUE(TapPopup("ReadyPopup/Root/Close"));
        ASSERT_TRUE(WaitScreenFree());
    }

    // Bought from the banner's own cell, the banner goes at once.
    ASSERT_TRUE(Tap(main_page_test::kPlayButton));
    ASSERT_TRUE(WaitForPopup(game::ReadyPopup::kName));
    ASSERT_TRUE(FramesUntil([this] { return Shown("PopupParent/ReadyPopup/HardLevelBanner"); }, 2));
    if (Shown("PopupParent/ReadyPopup/Tutorial")) ASSERT_TRUE(TapPopup("ReadyPopup/Tutorial/Card/Ok"));
    Settle();
    Picture("ready_hard_banner.png");
    ASSERT_TRUE(TapPopup("ReadyPopup/HardLevelBanner/Cell/Bundle/Buy"));
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << TopPopup();
    ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
    ASSERT_TRUE(FramesUntil([this] { return TopPopup() == game::ReadyPopup::kName; }, 10)) << TopPopup();
    EXPECT_FALSE(Shown("PopupParent/ReadyPopup/HardLevelBanner"));
    EXPECT_FALSE(game::BundleDataModel_HardLevel::CanShowBanner(19));
}

TEST_F(BundleScreensTest, APopupForABundleThatDoesNotExistClosesOnceItHasOpened) {
    Launch(5);
    for (const char* unknown : {"nosuchbundle", "coin1000"}) {
        SCOPED_TRACE(unknown);
        host::Task<ui::HandlerParam> answer = ui::PopupManager::Instance().ShowAsync(
            game::BundlePopup::kName, game::BundlePopupParam{unknown, false});
        ASSERT_TRUE(WaitScreenFree(3)) << "still up: " << TopPopup();
        ASSERT_TRUE(answer.IsDone());
        const ui::HandlerParam result = answer.Result();
        ASSERT_TRUE(std::any_cast<bool>(&result));
        EXPECT_FALSE(std::any_cast<bool>(result));
    }
    ASSERT_TRUE(Tap(main_page_test::kSettingsButton)) << "the page takes taps again";
}

}  // namespace
