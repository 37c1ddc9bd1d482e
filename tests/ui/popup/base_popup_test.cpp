/*
 * Popups are opened through the real manager and read back through three channels: the static show
 * stamps, the manager's stack and the shared PopupHooks. Opening and closing are animated, so a
 * test lets Settle run 0.6 s of frames after each request before it checks the result. The fixture
 * clears the escape listeners after each test, but hooks are set by the tests themselves.
 */
#include "ui/popup/base_popup.h"

#include <gtest/gtest.h>

#include "foundation/time/game_time.h"
#include "popup_fixture.h"
#include "ui/popup/notice_popup.h"

namespace {

using ui::BasePopupHandler;
using ui::NoticePopup;

using BasePopupTest = test::PopupFixture;

// The node must carry a BasePopupHandler itself, because the result is dereferenced unchecked.
BasePopupHandler& HandlerOf(host::Node& node) {
    return *node.GetComponent<BasePopupHandler>();
}

TEST_F(BasePopupTest, OpeningStampsTheDayAndThatThePopupWasEverSeen) {
    EXPECT_FALSE(BasePopupHandler::DidShowToday(NoticePopup::kName));
    EXPECT_FALSE(BasePopupHandler::HaveEverSeen(NoticePopup::kName));
    Manager().Show(NoticePopup::kName);
    Settle();
    EXPECT_TRUE(BasePopupHandler::DidShowToday(NoticePopup::kName));
    EXPECT_TRUE(BasePopupHandler::DidShowThisWeek(NoticePopup::kName));
    EXPECT_TRUE(BasePopupHandler::HaveEverSeen(NoticePopup::kName));

    // A stamp of yesterday is not today; the lifetime flag stays, also past the history reset,
    // which only developer mode honours.
    const std::string key = BasePopupHandler::GetShowCheckKey(NoticePopup::kName);
    EXPECT_EQ(key, "DID_SHOW_NoticePopup_KEY");
    // Moving the stored stamp back one day stands in for waiting until tomorrow.
    foundation::DatePlayerPrefsHelper::SetDateTime(
        key, foundation::DatePlayerPrefsHelper::GetStandardTime().AddDays(-1));
    EXPECT_FALSE(BasePopupHandler::DidShowToday(NoticePopup::kName));
    BasePopupHandler::DeleteShowPopupHistory(NoticePopup::kName);
    EXPECT_TRUE(BasePopupHandler::HaveEverSeen(NoticePopup::kName));
    EXPECT_EQ(BasePopupHandler::GetLifetimeShowCheckKey(NoticePopup::kName),
              "HAVE_EVER_SEEN_NoticePopup_KEY");
}

TEST_F(BasePopupTest, TheBackKeyAndTheCurtainCloseOnlyTheTopPopupAndNotUnderALock) {
    Manager().Show("ProbeA");
    Settle();
    Manager().Show("ProbeB");
    Settle();
    BasePopupHandler& lower = HandlerOf(*Popup("ProbeA"));
    BasePopupHandler& upper = HandlerOf(*Popup("ProbeB"));
    // ProbeB lies on top, so neither call on ProbeA may close anything, and the stack stays at 2.
    lower.OnEscape();
    lower.OnClickCurtain();
    Settle();
    EXPECT_EQ(Manager().GetPopupStackCount(), 2);

    foundation::ScreenLock::Lock("Loading...");
    upper.OnClickCurtain();
    upper.OnEscape();
    Settle();
    EXPECT_EQ(Manager().GetPopupStackCount(), 2);
    foundation::ScreenLock::Unlock();
    // The same call that did nothing under the lock now closes ProbeB, which shows that the lock
    // alone held it back.
    upper.OnClickCurtain();
    Settle();
    EXPECT_EQ(Manager().CurrentPopup(), &lower);
}

TEST_F(BasePopupTest, LeavingAPopupOffersAnInterstitialNamedAfterItOnlyToNonPayingTargets) {
    struct Case {
        bool target, paying, possible;
        bool shown;
    };
    // The first row passes every condition and each later row changes exactly one flag of it, so a
    // condition dropped from the decision fails its own row.
    const std::vector<Case> cases = {
        {true, false, true, true},
        {false, false, true, false},
        {true, true, true, false},
        {true, false, false, false},
    };
    auto& hooks = ui::PopupHooks::Instance();
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, bool>> shown;
        // These closures refer to locals of this iteration. The next iteration replaces all four
        // before it shows a popup, and the reset after the loop drops the last set.
        hooks.isInterstitialTarget = [&] { return c.target; };
        hooks.isPayingPlayer = [&] { return c.paying; };
        hooks.isPossibleToShowInterstitial = [&](const std::string&, bool) { return c.possible; };
        hooks.showInterstitial = [&](const std::string& zone, bool isEnter) {
            shown.emplace_back(zone, isEnter);
        };
        Manager().Show(NoticePopup::kName);
        Settle();
        Manager().Close();
        Settle();
        // Stops the test on a wrong count, because front() below needs an element. A count of 1
        // also shows that entering the popup offered nothing.
        ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
        if (c.shown) EXPECT_EQ(shown.front(), std::pair(std::string(NoticePopup::kName), false));
    }
    // Switched off: nothing is asked and the close goes on.
    hooks = {};
    Manager().Show(NoticePopup::kName);
    Settle();
    Manager().Close();
    Settle();
    EXPECT_EQ(Manager().GetPopupStackCount(), 0);
}

TEST_F(BasePopupTest, TheCloseButtonGivesItsFeedbackAndClosesItsOwnPopup) {
    int feedback = 0;
    ui::PopupHooks::Instance().playButtonFeedback = [&] { ++feedback; };
    Manager().Show("ProbeA");
    Settle();
    // The tap goes through the button bound in the probe's prefab, so it covers the binding as
    // well as the handler.
    ASSERT_TRUE(driver.Tap("Popup Parent/ProbeA/Root/Close")) << driver.Error();
    Settle();
    EXPECT_EQ(feedback, 1);
    EXPECT_EQ(Manager().GetPopupStackCount(), 0);
}

}  // namespace
