// The rush and race tutorials on the main page, by the pointer. The events are not in the game
// yet, so the page's settings gear stands in for an event's button (its tap opens the settings
// popup, as an event's button opens the event's popup).

#include "game/tutorial/event_tutorials.h"

#include <gtest/gtest.h>

#include "game/main_page/main_page_run.h"
#include "host/controls/selectable.h"
#include "ui/popup/base_popup.h"

namespace {

using game::RaceTutorialPopup;
using game::RushTutorialPopup;

const std::string kGear = "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Settings";
const std::string kSettingsClose = "PopupParent/SettingPopup/Root/Close";

class EventTutorialsTest : public main_page_test::MainPageRun {
  protected:
    void SetUp() override { Launch(20); }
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
    // Opens the tutorial and taps the stand-in event button it points at.
    ::testing::AssertionResult OpenAndTapEventButton(const std::string& tutorial) {
        ui::PopupManager::Instance().Queue(tutorial);
        if (!WaitForPopup(tutorial)) return ::testing::AssertionFailure() << tutorial << " never showed";
        Settle();
        if (!Driver().TapAt(Driver().ScreenPoint(*Driver().Find(kGear))))
            return ::testing::AssertionFailure() << Driver().Error();
        if (!FramesUntil([&] { return OnStack("SettingPopup"); }, 5))
            return ::testing::AssertionFailure() << "the button's own tap opened nothing";
        return ::testing::AssertionSuccess();
    }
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
    RaceTutorialPopup::raceButton = ButtonAt(kGear);
    ASSERT_TRUE(OpenAndTapEventButton(RaceTutorialPopup::kName));
    ASSERT_TRUE(FramesUntil([&] { return !OnStack(RaceTutorialPopup::kName); }, 3));
    EXPECT_FALSE(RaceTutorialPopup::IsRunning());
    EXPECT_TRUE(OnStack("SettingPopup"));
    // The event button's tap handler went with the tutorial.
    Settle();
    ASSERT_TRUE(Tap(kSettingsClose));
    ASSERT_TRUE(WaitForPage()) << Why();
    ASSERT_TRUE(Tap(kGear));
    ASSERT_TRUE(WaitForPopup("SettingPopup"));
    EXPECT_FALSE(OnStack(RaceTutorialPopup::kName));
}

}  // namespace
