// The feature tutorials on the main page, by taps: the collect-block tutorial dims the page and
// lifts the week's banner alone, whose tap marks it done and opens the event as usual; it moves to
// the home tab first and keeps the tabs still until its tap; it leaves nothing on the banner; a
// missing target marks it done. The how-to-play pictures pop in one after another under the
// screen lock.
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "game/events/collect_block/collect_block_banner.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/collect_block/collect_block_tutorial.h"
#include "game/events/events_run.h"
#include "game/events/win_streak/win_streak.h"
#include "game/events/win_streak/win_streak_tutorial.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/animation/animator_component.h"
#include "host/render/graphics.h"

namespace {

using game::CollectBlockManager;
using game::CollectBlockTutorialPopup;

constexpr const char* kBanner = "PageParent/MainPage/Swiper/Tabs/Home/EventBanners/CollectBlock";
// The button inside the banner. A lift adds its canvas to the banner node above, while taps and
// listeners belong to this one.
constexpr const char* kBannerTap =
    "PageParent/MainPage/Swiper/Tabs/Home/EventBanners/CollectBlock/Banner/Frame";
constexpr const char* kTabButtons = "PageParent/MainPage/TabsRoot/Buttons/";

class FeatureTutorialTest : public events_test::EventsRun {
  protected:
    // The collect-block week running on its level, its announcement seen.
    void StartWeek() {
        Launch(12);
        // The run had the main page's chain pass it by; the tests open it themselves.
        CollectBlockTutorialPopup::SetIsClear(false);
        CollectBlockManager::Instance().SetDidShowOpenPopup(true);
        CollectBlockTutorialPopup::SetIsClear(false);
        ASSERT_TRUE(Shown(kBanner));
    }
    // Queuing only asks for the popup, so callers wait for it to appear before they look at it.
    void Open(const std::string& name) { ui::PopupManager::Instance().Queue(name); }
    // Looked up afresh on each call and null when the popup is not there, so tests can poll it
    // both for the tutorial's arrival and for its end.
    CollectBlockTutorialPopup* Tutorial() {
        return dynamic_cast<CollectBlockTutorialPopup*>(
            ui::PopupManager::Instance().Find(CollectBlockTutorialPopup::kName));
    }
    host::Node& BannerNode() { return *Driver().Find(kBanner); }
    // Lifting the banner adds one Canvas to its node and ending the lift takes it off, so the
    // tests tell a lift by comparing this count with an earlier one.
    static int Canvases(host::Node& node) {
        return static_cast<int>(node.GetComponents<host::render::Canvas>().size());
    }
    static std::optional<game::MainPageTabType> Tab() { return game::MainPage::GetTabType(); }
    // Works only while the main page is the current page. A disabled swiper is how the tests see
    // that the tabs are held.
    game::TabSwiperMainPage& Swiper() {
        return *dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage())->MainTab;
    }
};

TEST_F(FeatureTutorialTest, TheCollectBlockTutorialLiftsTheBannerAloneAndItsTapEndsItAndOpensTheEvent) {
    StartWeek();
    foundation::IntPlayerPrefs{CollectBlockTutorialPopup::kClearKey}.Set(2);
    EXPECT_FALSE(CollectBlockTutorialPopup::IsClear()) << "only 1 counts as done";
    // Counted before the tutorial opens, so the lift shows as one more and its end as this same
    // number.
    const int bannerCanvases = Canvases(BannerNode());
    Open(CollectBlockTutorialPopup::kName);
    ASSERT_TRUE(WaitForPopup(CollectBlockTutorialPopup::kName));
    Settle();
    CollectBlockTutorialPopup* tutorial = Tutorial();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(Canvases(BannerNode()), bannerCanvases + 1) << "the banner draws over the curtain";
    EXPECT_TRUE(tutorial->animatorRoot->GetNode().IsActiveInHierarchy()) << "the hand points";
    EXPECT_EQ(tutorial->popupRoot->EnsureRect().anchoredPosition, glm::vec2(0, -300));
    // The hand must stand on the banner's button itself; the tolerance only absorbs float
    // rounding.
    EXPECT_NEAR(glm::distance(tutorial->animatorRoot->GetNode().WorldPosition(),
                              Driver().Find(kBannerTap)->WorldPosition()),
                0, 1e-3);
    EXPECT_FALSE(Swiper().IsEnabled()) << "the tabs stay still";
    Shot("collect_block_tutorial.png");

    // Only the banner takes a tap; the back key does nothing.
    EXPECT_FALSE(Driver().Tap(main_page_test::kPlayButton)) << "the curtain covers the play button";
    Driver().Back();
    Settle();
    ASSERT_EQ(TopPopup(), CollectBlockTutorialPopup::kName);

    // One tap has two effects: the tutorial's handler marks it done and closes it, and the
    // banner's own listener opens the event. The lift must not swallow the second.
    ASSERT_TRUE(Tap(kBannerTap));
    ASSERT_TRUE(WaitForPopup("CollectBlockOpenPopup", 5)) << "the banner's own tap still opens the event";
    EXPECT_TRUE(CollectBlockTutorialPopup::IsClear());
    EXPECT_EQ(ui::PopupManager::Instance().Find(CollectBlockTutorialPopup::kName), nullptr);
    EXPECT_TRUE(Swiper().IsEnabled());
    // Gives the removal of the lift's canvas time to take effect before the count is read.
    Driver().Frames(2);
    EXPECT_EQ(Canvases(BannerNode()), bannerCanvases) << "the banner is back on its own layer";
    ASSERT_TRUE(TapPopup("CollectBlockOpenPopup/Root/Continue"));
    ASSERT_TRUE(AllClosed());

    // Later taps on the banner do only what the banner does.
    CollectBlockTutorialPopup::SetIsClear(false);
    // With the flag cleared again, a tutorial handler still hanging on the button would give
    // itself away by setting it.
    ASSERT_TRUE(Tap(kBannerTap));
    ASSERT_TRUE(WaitForPopup("CollectBlockOpenPopup", 5));
    EXPECT_FALSE(CollectBlockTutorialPopup::IsClear()) << "no step of the ended tutorial ran";
}

TEST_F(FeatureTutorialTest, OpenedOnAnotherTabItGoesHomeFirstAndHoldsTheTabsUntilItsTap) {
    StartWeek();
    ASSERT_TRUE(Tap(std::string(kTabButtons) + "Nest"));
    ASSERT_TRUE(FramesUntil([] { return Tab() == game::MainPageTabType::Nest; }, 3));
    // Lets the move to Nest come to rest, so the move timed below is the tutorial's own trip home.
    Driver().Seconds(0.5);
    const int bannerCanvases = Canvases(BannerNode());
    Open(CollectBlockTutorialPopup::kName);
    // Waits just until the popup exists, because the times below are counted from its arrival.
    ASSERT_TRUE(FramesUntil([this] { return Tutorial() != nullptr; }, 3));
    Driver().Seconds(0.4);
    EXPECT_EQ(Canvases(BannerNode()), bannerCanvases) << "nothing is lifted while the tabs move";
    // Nothing is lifted 0.4 s after the tutorial arrives and the banner must be lifted within the
    // next 0.2 s, so the lift falls between about 0.4 and 0.6 s, once the home tab is in place.
    ASSERT_TRUE(FramesUntil([&] { return Canvases(BannerNode()) == bannerCanvases + 1; }, 0.2));
    EXPECT_EQ(Tab(), game::MainPageTabType::Home);
    EXPECT_FALSE(Swiper().IsEnabled());
    ASSERT_TRUE(Tap(kBannerTap));
    ASSERT_TRUE(WaitForPopup("CollectBlockOpenPopup", 5));
    EXPECT_TRUE(Swiper().IsEnabled());
}

TEST_F(FeatureTutorialTest, ATutorialThatGoesAnotherWayLeavesNoHandlerLiftOrHeldTabsBehind) {
    StartWeek();
    Open(CollectBlockTutorialPopup::kName);
    ASSERT_TRUE(WaitForPopup(CollectBlockTutorialPopup::kName));
    Settle();
    // Unlike in the tests above, this is counted with the banner already lifted, so it includes
    // the tutorial's canvas and the expected count afterwards is one less.
    const int bannerCanvases = Canvases(BannerNode());
    auto* button = Driver().Find(kBannerTap)->GetComponent<host::controls::Button>();
    // Includes the tutorial's one step handler, which is why one listener fewer must remain.
    const std::size_t listeners = button->onClick.ListenerCount();
    ASSERT_EQ(Tutorial()->StepHandlerCount(), 1u);
    // Closes the tutorial without its tap, so the cleanup cannot rest on the step having run.
    ui::PopupManager::Instance().CloseAllImmediate();
    ASSERT_TRUE(FramesUntil([this] { return Tutorial() == nullptr; }, 3));
    Driver().Frames(2);
    EXPECT_EQ(button->onClick.ListenerCount(), listeners - 1);
    EXPECT_EQ(Canvases(BannerNode()), bannerCanvases - 1);
    EXPECT_TRUE(Swiper().IsEnabled());
    // Being closed is not being done: only the tap or a missing target sets the flag in these
    // tests.
    EXPECT_FALSE(CollectBlockTutorialPopup::IsClear());
}

TEST_F(FeatureTutorialTest, AMissingTargetMarksTheTutorialDoneAndClosesIt) {
    StartWeek();
    // No banner: the bar that holds it is gone.
    Driver().Find("PageParent/MainPage/Swiper/Tabs/Home/EventBanners")->Destroy();
    // Lets the destroyed bar really leave the scene before the tutorial looks for its target.
    Driver().Frames(2);
    Open(CollectBlockTutorialPopup::kName);
    ASSERT_TRUE(FramesUntil([] { return CollectBlockTutorialPopup::IsClear(); }, 3));
    ASSERT_TRUE(AllClosed(5));
    // Giving up must also leave the tabs free, since no tap will come to release them.
    EXPECT_TRUE(Swiper().IsEnabled());
}

TEST_F(FeatureTutorialTest, TheMainPagesTutorialsPointAtTheBannerOnceItsWeekCollects) {
    Launch(12);
    CollectBlockTutorialPopup::SetIsClear(false);
    // The opposite of StartWeek: the announcement is still unseen, so on re-entry both it and the
    // tutorial are due and the tutorial must come first.
    CollectBlockManager::Instance().SetDidShowOpenPopup(false);
    Reenter();
    // The week's announcement waits for the tutorial, which the page's tutorials open.
    ASSERT_TRUE(WaitForPopup(CollectBlockTutorialPopup::kName, 15)) << TopPopup();
    Settle();
    // The banner's tap brings up the very announcement that was waiting, so the player sees it
    // once and by their own tap.
    ASSERT_TRUE(Tap(kBannerTap));
    ASSERT_TRUE(WaitForPopup("CollectBlockOpenPopup", 5));
    EXPECT_TRUE(CollectBlockTutorialPopup::IsClear());
    ASSERT_TRUE(TapPopup("CollectBlockOpenPopup/Root/Continue"));
    ASSERT_TRUE(AllClosed());
    // Entering the page a second time runs its chain again, now with the flag set, and nothing may
    // open.
    Reenter();
    ASSERT_TRUE(AllClosed()) << "once: " << TopPopup();
    EXPECT_EQ(ui::PopupManager::Instance().Find(CollectBlockTutorialPopup::kName), nullptr);
}

TEST_F(FeatureTutorialTest, TheWinStreakTutorialPointsAtItsButtonWhoseTapOpensTheStreakAndEndsIt) {
    Launch(19);
    // Re-entering after the reset makes the page's own chain open the tutorial; the test never
    // queues it.
    game::WinStreakController::ResetTutorial();
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::WinStreakTutorialPopup::kName, 15)) << TopPopup();
    Settle();
    const std::string button = std::string(events_test::kLeftBar) + "WinStreak/Bg";
    EXPECT_FALSE(Driver().Tap(main_page_test::kPlayButton)) << "only the streak's button takes a tap";
    ASSERT_TRUE(Tap(button));
    ASSERT_TRUE(WaitForPopup(game::WinStreakPopup::kName, 5)) << "its own tap opens the streak";
    EXPECT_TRUE(game::WinStreakController::HaveEverSeenTutorial());
    ASSERT_TRUE(TapPopup("WinStreakPopup/Root/Close"));
    ASSERT_TRUE(AllClosed());
    Reenter();
    ASSERT_TRUE(AllClosed()) << "once: " << TopPopup();
}

// A home tab caught before it took taps again (its raycaster still off after a swipe) still lets
// the tutorial's lifted button take its tap, so the curtain never holds the page for good.
TEST_F(FeatureTutorialTest, TheLiftedButtonTakesItsTapOnAHomeTabThatIsNotYetLive) {
    Launch(19);
    game::WinStreakController::ResetTutorial();
    Reenter();
    ASSERT_TRUE(WaitForPopup(game::WinStreakTutorialPopup::kName, 15)) << TopPopup();
    Settle();
    auto* homeRaycaster =
        Driver().Find("PageParent/MainPage/Swiper/Tabs/Home")->GetComponent<host::render::Raycaster>();
    ASSERT_NE(homeRaycaster, nullptr);
    // Switched off after the button was lifted, so the tap below cannot be arriving through the
    // home tab's own raycaster.
    homeRaycaster->SetEnabled(false);
    ASSERT_TRUE(Tap(std::string(events_test::kLeftBar) + "WinStreak/Bg")) << Driver().Error();
    ASSERT_TRUE(WaitForPopup(game::WinStreakPopup::kName, 5));
}

// ---- how-to-play pictures

class ThreePictures : public game::BaseHowToPlayPopup {};

TEST_F(FeatureTutorialTest, HowToPlayPicturesPopInOneAfterAnotherUnderTheScreenLock) {
    Launch(12);
    host::Ref<host::Node> root = host::Node::Create("HowTo", Driver().Find("PopupParent"));
    auto& popup = root->AddComponent<ThreePictures>();
    std::vector<host::Node*> pictures;
    // Each value is the wait after its own picture, and both 0 and -1 come out as 0.1 s here. The
    // starts add up as 0, then 0 + 0.1 = 0.1, then 0.1 + 0.5 = 0.6, then 0.6 + 0.1 = 0.7.
    const double intervals[] = {0, 0.5, -1, 0};
    for (double interval : intervals) {
        host::Ref<host::Node> picture = host::Node::Create("Picture", root.Get());
        // Hidden by a zero scale, so any scale above zero later means that the picture has begun
        // to pop in.
        picture->SetLocalScale(glm::vec3(0));
        pictures.push_back(picture.Get());
        popup.animateTargetInfos.push_back({.target = picture.Get(), .interval = interval});
    }
    // Starts at 0, 0.1, 0.6 and 0.7 s: the second waits 0.5 s, the third's -1 means the default.
    popup.StartRoutine(popup.ShowTutorial());
    // No frame has been driven yet: the lock is taken as the routine starts, leaving no moment in
    // which a tap could slip through.
    EXPECT_TRUE(foundation::ScreenMultiLock::IsLock());
    auto started = [&] {
        int count = 0;
        for (host::Node* picture : pictures)
            count += picture->LocalScale().x > 0;
        return count;
    };
    struct Step {
        double at;
        int started;
        bool locked;
    };
    // The samples keep 0.05 s or more away from each start, so frame steps do not blur them. At
    // 0.95 s all four have begun but the lock still holds, and by 1.05 s it is gone: it outlasts
    // the last start by at least 0.25 s, not just until that picture appears.
    const Step steps[] = {{0.05, 1, true}, {0.15, 2, true}, {0.55, 2, true},
                          {0.65, 3, true}, {0.95, 4, true}, {1.05, 4, false}};
    double now = 0;
    for (const Step& step : steps) {
        // The times in the table count from the start of the routine, so only the difference is
        // driven: 0.05, then 0.1, then 0.4 s. The rows must stay in rising order.
        Driver().Seconds(step.at - now);
        now = step.at;
        EXPECT_EQ(started(), step.started) << step.at;
        EXPECT_EQ(foundation::ScreenMultiLock::IsLock(), step.locked) << step.at;
    }
    for (host::Node* picture : pictures)
        EXPECT_NEAR(picture->LocalScale().x, 1, 1e-4);

    // Leaving midway ends the wait, and the lock with it.
    for (host::Node* picture : pictures)
        picture->SetLocalScale(glm::vec3(0));
    popup.StartRoutine(popup.ShowTutorial());
    // At 0.2 s two pictures have begun and the routine is inside the 0.5 s wait before the third,
    // so leaving cuts it off in mid-wait.
    Driver().Seconds(0.2);
    ASSERT_TRUE(foundation::ScreenMultiLock::IsLock());
    // The routine never reaches its own end here, so leaving has to release the lock, or the
    // screen would stay blocked after the popup is gone.
    popup.OnDidLeave();
    Driver().Frames(2);
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
}

}  // namespace
