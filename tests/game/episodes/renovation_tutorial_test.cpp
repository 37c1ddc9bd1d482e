// The episodes' first-time tutorials by taps on the whole game: the episode button's and the first
// task's. Each lifts its target alone above the dimming with the hand on it, the target's tap does
// what it always does and ends the tutorial, nothing of it stays on the button afterwards, and a
// tutorial whose target is not there closes instead of holding the screen.
#include <gtest/gtest.h>

#include "game/episodes/renovation_button.h"
#include "game/episodes/renovation_page.h"
#include "game/episodes/renovation_tutorials.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "renovation_run.h"

namespace {

using episodes_test::kEpisodeButton;
using game::episode::RenovationButtonTutorialPopup;
using game::episode::RenovationPageTutorialPopup;

class RenovationTutorialTest : public episodes_test::RenovationRun {
  protected:
    RenovationTutorialTest() { renovationTutorialsSeen = false; }

    template <class T>
    T* Popup(const char* name) {
        host::Node* node = Driver().Find(std::string("PopupParent/") + name);
        return node ? node->GetComponent<T>() : nullptr;
    }
    std::size_t ClickListeners(const std::string& path) {
        host::Node* node = Driver().Find(path);
        auto* button = node ? node->GetComponentInChildren<host::controls::Button>(true) : nullptr;
        return button ? button->onClick.ListenerCount() : 0;
    }
};

// The first visit of the renovation page ends on the hand at the first task's marker; its tap pays
// the task and ends the tutorial, which is not shown again.
TEST_F(RenovationTutorialTest, TheFirstVisitPointsAtTheFirstTaskWhoseTapPaysIt) {
    StartAt(1, 0, 3);
    EXPECT_TRUE(RenovationPageTutorialPopup::NeedShow());
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForPopupPassingStories(RenovationPageTutorialPopup::kName)) << Why();
    auto* tutorial = Popup<RenovationPageTutorialPopup>(RenovationPageTutorialPopup::kName);
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(tutorial->LiftedCount(), 1u) << "the marker alone draws above the dimming";
    EXPECT_EQ(tutorial->StepHandlerCount(), 1u);
    EXPECT_EQ(ClickListeners(Marker(0)), 2u) << "its own payment and the tutorial's step";
    EXPECT_EQ(Text(std::string("PopupParent/") + RenovationPageTutorialPopup::kName + "/Root/Panel/Text"),
              "Help Dizurivev contact the Magic School!");
    const glm::vec3 hand = tutorial->animatorRoot->GetNode().WorldPosition();
    const glm::vec3 marker = RenovationPageTutorialPopup::task1->WorldPosition();
    EXPECT_NEAR(hand.x - marker.x, RenovationPageTutorialPopup::kHandOffsetX, 1e-3f);
    EXPECT_TRUE(ui::BasePopupHandler::HaveEverSeen(RenovationPageTutorialPopup::kName));
    Shot("renovation_page_tutorial.png");

    ASSERT_TRUE(Tap(Marker(0)));
    ClaimChest();  // the first task's chest
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 1) << "the tap paid the task";
    EXPECT_FALSE(ui::PopupManager::Instance().Contains(RenovationPageTutorialPopup::kName));
    EXPECT_TRUE(ui::BasePopupHandler::HaveEverSeen(RenovationButtonTutorialPopup::kName))
        << "the page marks both seen";
    EXPECT_FALSE(RenovationPageTutorialPopup::NeedShow());
    EXPECT_EQ(ClickListeners(Marker(0)), 1u) << "the marker answers its own handler alone";

    // Back on the page later: no tutorial.
    ASSERT_TRUE(Tap(std::string(episodes_test::kRenovationPage) + "/BackRoot/Back"));
    ASSERT_TRUE(WaitForPage()) << Why();
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

// On the main page the episode button alone stays bright with the hand on it, and the swiper holds
// still; its tap opens the episode and ends the tutorial, leaving the button as it was.
TEST_F(RenovationTutorialTest, TheEpisodeButtonTutorialLiftsTheButtonWhoseTapOpensTheEpisode) {
    StartAt(1, 0, 3);
    ui::BasePopupHandler::SetHaveEverSeen(RenovationPageTutorialPopup::kName, true);
    ASSERT_TRUE(RenovationButtonTutorialPopup::NeedShow());
    const std::size_t listeners = ClickListeners(kEpisodeButton);
    auto shown = ui::PopupManager::Instance().ShowAsync(RenovationButtonTutorialPopup::kName);
    ASSERT_TRUE(WaitForPopup(RenovationButtonTutorialPopup::kName)) << Why();
    auto* tutorial = Popup<RenovationButtonTutorialPopup>(RenovationButtonTutorialPopup::kName);
    ASSERT_TRUE(FramesUntil([&] { return tutorial->LiftedCount() == 1; }, 1));
    EXPECT_TRUE(tutorial->animatorRoot->GetNode().IsActiveSelf());
    EXPECT_FALSE(tutorial->popupRoot->IsActiveSelf()) << "the hand alone says it";
    EXPECT_EQ(ClickListeners(kEpisodeButton), listeners + 1);

    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(FramesUntil([&] { return shown.IsDone(); }, 2));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_TRUE(ui::BasePopupHandler::HaveEverSeen(RenovationButtonTutorialPopup::kName));
    ASSERT_TRUE(Tap(std::string(episodes_test::kRenovationPage) + "/BackRoot/Back"));
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_EQ(ClickListeners(kEpisodeButton), listeners) << "nothing of the tutorial is left on it";
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

// With its target gone the tutorial closes at once instead of dimming the page for good.
TEST_F(RenovationTutorialTest, ATutorialWithoutItsTargetCloses) {
    StartAt(1, 0, 3);
    RenovationButtonTutorialPopup::renovationButton = nullptr;
    auto shown = ui::PopupManager::Instance().ShowAsync(RenovationButtonTutorialPopup::kName);
    ASSERT_TRUE(FramesUntil([&] { return TopPopup() == RenovationButtonTutorialPopup::kName; }, 1)) << Why();
    ASSERT_TRUE(FramesUntil([&] { return shown.IsDone(); }, 3)) << Why();
    ASSERT_TRUE(WaitForPage()) << Why();
}

// A player who paid the first task from elsewhere comes to the page with its marker gone: the
// tutorial has nothing to point at and lets the page be.
TEST_F(RenovationTutorialTest, AFirstTaskAlreadyPaidLeavesThePageFree) {
    StartAt(1, 1, 3);
    ASSERT_TRUE(RenovationPageTutorialPopup::NeedShow());
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_FALSE(ui::PopupManager::Instance().Contains(RenovationPageTutorialPopup::kName)) << Why();
    EXPECT_FALSE(RenovationPageTutorialPopup::NeedShow());
    ASSERT_TRUE(Tap(Marker(1))) << "the page takes taps";
}

// The page's back button is live once the top bar has slid in, while the page still shows its
// tasks: a player who leaves then finds the main page free, and the tutorial waits for the next
// visit of the page.
TEST_F(RenovationTutorialTest, LeavingThePageBeforeItsTutorialLeavesTheMainPageFree) {
    StartAt(1, 0, 3);
    ASSERT_TRUE(Tap(kEpisodeButton));
    const std::string back = std::string(episodes_test::kRenovationPage) + "/BackRoot/Back";
    ASSERT_TRUE(FramesUntil(
        [&] {
            PassStory();
            auto* page = game::episode::RenovationPage::Current();
            return page && TopPopup().empty() && !ui::PageManager::Instance().IsChanging() &&
                   !foundation::ScreenLock::IsLock() && !foundation::ScreenMultiLock::IsLock() &&
                   page->backButton && page->backButton->EnsureRect().anchoredPosition.x > 0;
        },
        20))
        << PageState();
    ASSERT_FALSE(ui::PopupManager::Instance().Contains(RenovationPageTutorialPopup::kName))
        << "the tutorial comes after the tasks";
    ASSERT_TRUE(Tap(back));
    ASSERT_TRUE(WaitForPage()) << Why() << "; popup '" << TopPopup() << "', locked "
                               << foundation::ScreenLock::IsLock() << foundation::ScreenMultiLock::IsLock();
    FramesUntil([] { return false; }, 2);
    EXPECT_FALSE(ui::PopupManager::Instance().Contains(RenovationPageTutorialPopup::kName)) << Why();
    EXPECT_TRUE(RenovationPageTutorialPopup::NeedShow()) << "not seen: it shows on the next visit";

    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForPopupPassingStories(RenovationPageTutorialPopup::kName)) << Why();
}

// A player who leaves just as the tutorial opens (a tap on the back button in the frame it comes,
// before its curtain takes taps) finds the main page free: the tutorial does not open there with
// nothing to point at.
TEST_F(RenovationTutorialTest, LeavingThePageAsItsTutorialOpensLeavesTheMainPageFree) {
    StartAt(1, 0, 3);
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(FramesUntil(
        [&] {
            PassStory();
            return TopPopup() == RenovationPageTutorialPopup::kName &&
                   ui::PopupManager::Instance().IsChanging();
        },
        20))
        << PageState();
    auto* page = game::episode::RenovationPage::Current();
    ASSERT_TRUE(page);
    page->OnClickBack();
    ASSERT_TRUE(WaitForPage()) << Why() << "; popup '" << TopPopup() << "'";
    FramesUntil([] { return false; }, 2);
    EXPECT_EQ(TopPopup(), "") << Why();
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    ASSERT_TRUE(Tap(kEpisodeButton)) << "the main page takes taps";
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
}

}  // namespace
