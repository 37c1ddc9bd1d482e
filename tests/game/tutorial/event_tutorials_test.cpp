// The rush and race tutorials on the main page, by the pointer. The events are not in the game
// yet, so a button on the home tab stands in for an event's button (its tap opens the settings
// popup at once, as an event's button opens the event's popup), and the settings popup's music
// switch for the event popup's how-to-play button (its tap leaves the popup open).

#include "game/tutorial/event_tutorials.h"

#include <gtest/gtest.h>

#include "game/main_page/main_page_run.h"
#include "host/controls/selectable.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/popup/base_popup.h"

namespace {

using game::RaceTutorialPopup;
using game::RushTutorialPopup;

const std::string kGear = "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Settings";
const std::string kEventButton = "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/EventButton";
const std::string kSettingsClose = "PopupParent/SettingPopup/Root/Close";
const std::string kMusicSwitch = "PopupParent/SettingPopup/Root/Music/Switch";

class EventTutorialsTest : public main_page_test::MainPageRun {
  protected:
    void SetUp() override {
        Launch(20);
        // Beside the gear, as a side bar's event button stands.
        host::Node& gear = *Driver().Find(kGear);
        host::Node& node = *host::Node::Create("EventButton", gear.Parent());
        node.EnsureRect() = gear.EnsureRect();
        node.EnsureRect().anchoredPosition.y -= 200;
        node.AddComponent<host::render::UiImage>();
        eventTap_ = node.AddComponent<host::controls::Button>().onClick.Connect(
            [] { ui::PopupManager::Instance().Show("SettingPopup"); });
    }
    void TearDown() override {
        RushTutorialPopup::rushButton = {};
        RushTutorialPopup::howToPlayButton = {};
        RaceTutorialPopup::raceButton = {};
        RaceTutorialPopup::howToPlayButton = {};
    }
    host::controls::Button* ButtonAt(const std::string& path) {
        host::Node* node = Driver().Find(path);
        return node ? node->GetComponent<host::controls::Button>() : nullptr;
    }
    bool OnStack(const std::string& name) {
        for (const auto& item : ui::PopupManager::Instance().Stack())
            if (item->IsPopupAlive() && item->Popup().GetName() == name) return true;
        return false;
    }
    // The tutorial named `tutorial` lifts the node at `path` above its curtain.
    bool Lifted(const std::string& tutorial, const std::string& path) {
        host::Node* target = Driver().Find(path);
        for (const auto& item : ui::PopupManager::Instance().Stack()) {
            if (!item->IsPopupAlive() || item->Popup().GetName() != tutorial) continue;
            const auto* popup = dynamic_cast<const game::BaseTutorialPopup*>(&item->Popup());
            if (!popup) continue;
            for (host::Node* node : popup->LiftedNodes())
                if (node == target) return true;
        }
        return false;
    }
    // Opens the tutorial and taps the stand-in event button it points at.
    ::testing::AssertionResult OpenAndTapEventButton(const std::string& tutorial) {
        ui::PopupManager::Instance().Queue(tutorial);
        if (!WaitForPopup(tutorial)) return ::testing::AssertionFailure() << tutorial << " never showed";
        Settle();
        if (!Driver().TapAt(Driver().ScreenPoint(*Driver().Find(kEventButton))))
            return ::testing::AssertionFailure() << Driver().Error();
        if (!FramesUntil([&] { return OnStack("SettingPopup"); }, 5))
            return ::testing::AssertionFailure() << "the button's own tap opened nothing";
        return ::testing::AssertionSuccess();
    }

    host::Subscription eventTap_;
};

TEST_F(EventTutorialsTest, WithoutItsEventButtonATutorialEndsAtOnce) {
    for (const char* name : {RushTutorialPopup::kName, RaceTutorialPopup::kName}) {
        SCOPED_TRACE(name);
        ui::PopupManager::Instance().Queue(name);
        ASSERT_TRUE(FramesUntil([&] { return OnStack(name); }, 3));
        ASSERT_TRUE(FramesUntil([&] { return !OnStack(name); }, 5));
        EXPECT_FALSE(RushTutorialPopup::IsRunning());
        EXPECT_FALSE(RaceTutorialPopup::IsRunning());
        ASSERT_TRUE(WaitForPage()) << Why();
    }
}

// The fault mended: with no how-to-play button, the tutorial itself goes (by its name), not the
// event's popup above it; nothing is left for the page's chain to wait on.
TEST_F(EventTutorialsTest, WithoutAHowToPlayButtonTheTutorialClosesItselfAndLeavesTheEventsPopup) {
    RaceTutorialPopup::raceButton = ButtonAt(kEventButton);
    ASSERT_TRUE(OpenAndTapEventButton(RaceTutorialPopup::kName));
    ASSERT_TRUE(FramesUntil([&] { return !OnStack(RaceTutorialPopup::kName); }, 3));
    EXPECT_FALSE(RaceTutorialPopup::IsRunning());
    EXPECT_TRUE(OnStack("SettingPopup"));
    // The event button's tap handler went with the tutorial.
    Settle();
    ASSERT_TRUE(Tap(kSettingsClose));
    ASSERT_TRUE(WaitForPage()) << Why();
    ASSERT_TRUE(Tap(kEventButton));
    ASSERT_TRUE(WaitForPopup("SettingPopup"));
    EXPECT_FALSE(OnStack(RaceTutorialPopup::kName));
}

// The rush's tutorial, once its second tap is made, stays on the stack out of sight until the
// event's popups above it have closed; only then does it stop running and go. The race's ends on
// that tap and lifts every later popup by 100 orders.
TEST_F(EventTutorialsTest, TheSecondTapEndsTheRaceAtOnceAndTheRushOnceItsEventsPopupsHaveClosed) {
    RushTutorialPopup::rushButton = ButtonAt(kEventButton);
    ASSERT_TRUE(OpenAndTapEventButton(RushTutorialPopup::kName));
    RushTutorialPopup::howToPlayButton = ButtonAt(kMusicSwitch);
    ASSERT_NE(RushTutorialPopup::howToPlayButton.Get(), nullptr);
    ASSERT_TRUE(FramesUntil([&] { return Lifted(RushTutorialPopup::kName, kMusicSwitch); }, 3)) << Why();
    const int order = ui::BasePopupHandler::AdditionalSortingOrder();
    ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*Driver().Find(kMusicSwitch)))) << Driver().Error();
    Settle();
    EXPECT_TRUE(OnStack(RushTutorialPopup::kName));
    EXPECT_TRUE(RushTutorialPopup::IsRunning()) << "the event's popup is still open";
    ASSERT_TRUE(Tap(kSettingsClose));
    ASSERT_TRUE(FramesUntil([&] { return !OnStack(RushTutorialPopup::kName); }, 3));
    EXPECT_FALSE(RushTutorialPopup::IsRunning());
    EXPECT_EQ(ui::BasePopupHandler::AdditionalSortingOrder(), order);
    ASSERT_TRUE(WaitForPage()) << Why();

    RaceTutorialPopup::raceButton = ButtonAt(kEventButton);
    ASSERT_TRUE(OpenAndTapEventButton(RaceTutorialPopup::kName));
    RaceTutorialPopup::howToPlayButton = ButtonAt(kMusicSwitch);
    ASSERT_TRUE(FramesUntil([&] { return Lifted(RaceTutorialPopup::kName, kMusicSwitch); }, 3)) << Why();
    ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*Driver().Find(kMusicSwitch)))) << Driver().Error();
    ASSERT_TRUE(FramesUntil([&] { return !OnStack(RaceTutorialPopup::kName); }, 3));
    EXPECT_FALSE(RaceTutorialPopup::IsRunning());
    EXPECT_TRUE(OnStack("SettingPopup"));
    EXPECT_EQ(ui::BasePopupHandler::AdditionalSortingOrder(), order + RaceTutorialPopup::kSortingRaise);
}

}  // namespace
