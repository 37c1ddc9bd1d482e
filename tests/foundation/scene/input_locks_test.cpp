/*
 * Checks how input is held back: the back key goes to the top entry of a listener stack, and two
 * screen locks cover the scene so that taps do not reach it. The handler and both locks are
 * reached through static access, so their state carries from step to step and the order of calls
 * within a test matters. ScreenLock is an on/off switch while ScreenMultiLock counts, and each
 * drives an overlay of its own.
 */
#include <gtest/gtest.h>

#include "foundation/scene/escape_button.h"
#include "foundation/scene/scene_fixture.h"
#include "foundation/scene/screen_lock.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace {

using foundation::EscapeButtonHandler;
using foundation::IndicatorWithMessage;
using foundation::ScreenLock;
using foundation::ScreenMultiLock;

// Counts the presses it receives. The optional hook runs inside OnEscape, which lets a test change
// the stack while a press is being delivered; it is tested first because calling an empty
// std::function throws.
struct Backable : foundation::IEscapeListener {
    int calls = 0;
    std::function<void()> also;
    void OnEscape() override {
        ++calls;
        if (also) also();
    }
};

struct Tappable : host::Component, host::input::IPointerClickHandler {
    int taps = 0;
    void OnPointerClick(host::input::PointerEvent&) override { ++taps; }
};

using InputHelpersTest = test::SceneFixture;

TEST_F(InputHelpersTest, TheBackKeyReachesOnlyTheTopListener) {
    auto& handler = EscapeButtonHandler::Instance();
    Backable page, popup, dialog;
    handler.PushListener(page);
    handler.PushListener(popup);
    PressBack();
    EXPECT_EQ(popup.calls, 1);
    EXPECT_EQ(page.calls, 0);

    // A popup that closes on the key pops itself; the page is not told in the same press.
    popup.also = [&] { handler.PopListener(); };
    PressBack();
    EXPECT_EQ(popup.calls, 2);
    EXPECT_EQ(page.calls, 0);
    PressBack();
    EXPECT_EQ(page.calls, 1);

    // Index 0 is the bottom, so the stack is now dialog, page, and page still gets the key.
    // Remove(1) then takes out page and leaves dialog on top.
    handler.Insert(0, dialog);  // below the page
    PressBack();
    EXPECT_EQ(page.calls, 2);
    EXPECT_EQ(dialog.calls, 0);
    handler.Remove(1);
    PressBack();
    EXPECT_EQ(dialog.calls, 1);
    // One entry is left, so index 5 is out of range and throws, unlike PopListener, which accepts
    // an empty stack.
    EXPECT_THROW(handler.Remove(5), std::out_of_range);
    handler.ClearListeners();
    handler.PopListener();  // empty: nothing
    PressBack();
    EXPECT_EQ(dialog.calls, 1);
}

TEST_F(InputHelpersTest, ALeavingListenerTakesOutItsOwnEntryWhereverItStands) {
    auto& handler = EscapeButtonHandler::Instance();
    Backable page, lower, upper;
    handler.PushListener(page);
    handler.PushListener(lower);
    handler.PushListener(upper);
    // The entry is found by identity and not by position: lower leaves from the middle while page
    // and upper stay in order.
    EXPECT_TRUE(handler.RemoveListener(lower));
    EXPECT_FALSE(handler.Contains(lower));
    EXPECT_FALSE(handler.RemoveListener(lower));  // already gone: nothing else leaves
    EXPECT_EQ(handler.Count(), 2u);
    PressBack();
    EXPECT_EQ(upper.calls, 1);
    EXPECT_TRUE(handler.RemoveListener(upper));
    PressBack();
    EXPECT_EQ(page.calls, 1);
}

// A listener that is also a component, so it lives only as long as its node.
struct BackablePopup : host::Component, foundation::IEscapeListener {
    int calls = 0;
    void OnEscape() override { ++calls; }
};

TEST_F(InputHelpersTest, APopupDestroyedWithoutLeavingTheStackIsPassedOver) {
    auto& handler = EscapeButtonHandler::Instance();
    Backable page;
    handler.PushListener(page);
    host::Ref<host::Node> popup = host::Node::Create("Popup");
    scene->AddRoot(*popup);
    auto& listener = popup->AddComponent<BackablePopup>();
    handler.PushListener(listener);
    PressBack();
    EXPECT_EQ(listener.calls, 1);
    popup->Destroy();  // closed without popping itself
    // The test gives up its own reference and runs frames before the next press. From here the
    // listener reference must not be used, so the checks look at the page and the stack count.
    popup.Reset();
    Frames();
    PressBack();
    EXPECT_EQ(page.calls, 1);
    EXPECT_EQ(handler.Count(), 1u);
}

TEST_F(InputHelpersTest, TheBackKeyLockCounts) {
    auto& handler = EscapeButtonHandler::Instance();
    Backable page;
    handler.PushListener(page);
    handler.Lock();
    handler.Lock();
    // Two locks less one unlock leave a count of 1, which still blocks the key.
    handler.Unlock();
    PressBack();
    EXPECT_EQ(page.calls, 0);
    handler.Unlock();
    PressBack();
    EXPECT_EQ(page.calls, 1);
    // Unmatched unlock: the count goes below 0 and one Lock does not block yet.
    handler.Unlock();
    // The count goes from -1 back to 0, and the key is blocked only above 0.
    handler.Lock();
    PressBack();
    EXPECT_EQ(page.calls, 2);
}

// Places a tappable piece in the scene so that a lock can be judged by its effect: a tap either
// reaches the piece or is swallowed by the overlay.
class ScreenLockTest : public test::SceneFixture {
  protected:
    ScreenLockTest() {
        piece = host::Node::Create("Piece");
        scene->AddRoot(*piece);
        piece->AddComponent<host::input::BoxCollider2D>().size = {0.71f, 0.71f};
        tappable = &piece->AddComponent<Tappable>();
    }
    // Returns the running total and not the taps of this call, so an unchanged number means that
    // the tap was swallowed.
    int TapsAfterTap() {
        Tap(360, 640);
        return tappable->taps;
    }
    // Picks the overlay by its position among the persistent roots: 0 for "shared", 1 for any
    // other text. Both roots must exist by then, so call it after both locks have been taken,
    // ScreenLock first. The string_view makes the comparison look at characters instead of
    // pointers.
    static IndicatorWithMessage* Overlay(const char* path) {
        auto* node = host::SceneManager::Current()
                         ->PersistentScene()
                         .Roots()[std::string_view(path) == "shared" ? 0 : 1];
        return node->GetComponent<IndicatorWithMessage>();
    }
    host::Ref<host::Node> piece;
    Tappable* tappable = nullptr;
};

TEST_F(ScreenLockTest, ALockedScreenSwallowsTaps) {
    EXPECT_EQ(TapsAfterTap(), 1);
    ScreenLock::Lock();
    ScreenLock::Lock("Purchasing");
    EXPECT_TRUE(ScreenLock::IsLock());
    EXPECT_EQ(TapsAfterTap(), 1);
    ScreenLock::Unlock();  // one unlock releases the on/off lock
    EXPECT_FALSE(ScreenLock::IsLock());
    EXPECT_EQ(TapsAfterTap(), 2);

    ScreenMultiLock::Lock();
    ScreenMultiLock::Lock(true);
    // Two locks less one unlock leave 1, so the screen stays locked, where ScreenLock above was
    // freed by a single unlock.
    ScreenMultiLock::Unlock();
    EXPECT_TRUE(ScreenMultiLock::IsLock());
    EXPECT_EQ(TapsAfterTap(), 2);
    {
        // Must stay directly above the Hold() call: the expected holder text is built from this
        // line number plus one.
        const int line = __LINE__ + 1;
        auto guard = ScreenMultiLock::Hold();
        EXPECT_EQ(ScreenMultiLock::LockCount(), 2);
        // A guard names where it was taken, wherever it is moved; the bare Lock() is not named.
        auto moved = std::move(guard);
        // One entry although two guard variables exist: the moved-from guard holds nothing. The
        // age is 0 because no frame runs between taking the guard and this check.
        EXPECT_EQ(ScreenMultiLock::Holders(),
                  std::vector<std::string>{"input_locks_test.cpp:" + std::to_string(line) + " 0 frames ago"});
    }
    // Leaving the block destroyed the guard and released its lock. The bare lock from before still
    // counts, so one more Unlock is needed to free the screen.
    EXPECT_TRUE(ScreenMultiLock::Holders().empty());
    ScreenMultiLock::Unlock();
    EXPECT_EQ(TapsAfterTap(), 3);

    // Unlike the back-key lock, this count stops at 0; each surplus unlock is logged instead.
    ScreenMultiLock::Unlock();
    ScreenMultiLock::Unlock();
    EXPECT_EQ(ScreenMultiLock::LockCount(), 0);
    EXPECT_EQ(log->Count("Cannot Unlock: check your Lock,Unlock pair"), 2);
}

TEST_F(ScreenLockTest, EachLockShowsItsOwnOverlay) {
    ScreenLock::Lock(true);
    ScreenMultiLock::Lock("Joining the team");
    auto* shared = Overlay("shared");
    auto* counted = Overlay("counted");
    ASSERT_TRUE(shared && counted);
    ASSERT_NE(shared, counted);
    EXPECT_EQ(shared->InternalText(), "Loading...");
    EXPECT_EQ(shared->curtain->colour, (host::render::Rgba{0, 0, 0, 204}));
    EXPECT_TRUE(shared->indicator->IsActiveSelf());
    EXPECT_EQ(ScreenMultiLock::Text(), "Joining the team");

    // A later lock replaces what an earlier one showed: invisible, no text, no spinner.
    ScreenMultiLock::Lock(false);
    EXPECT_EQ(counted->curtain->colour.a, 0);
    EXPECT_EQ(counted->InternalText(), "");
    EXPECT_FALSE(counted->indicator->IsActiveSelf());
    // Shown means present and blocking, not visible: the curtain is fully transparent here and the
    // overlay still counts as shown.
    EXPECT_TRUE(counted->IsShown());

    // Releasing one leaves the other shown and blocking, also across a scene load.
    ScreenLock::Unlock();
    EXPECT_FALSE(shared->IsShown());
    // The overlays live in the persistent scene, so loading an empty scene must leave them, and
    // the pointers held here, in place.
    scenes.Register("Next", [](host::Scene&) {});
    scenes.Load("Next");
    Frames(2);
    EXPECT_TRUE(counted->IsShown());
    EXPECT_TRUE(counted->HasNode());
    // Two counted locks are held, so the first unlock leaves the overlay up and the second hides
    // it.
    ScreenMultiLock::Unlock();
    EXPECT_TRUE(counted->IsShown());
    ScreenMultiLock::Unlock();
    EXPECT_FALSE(counted->IsShown());
}

}  // namespace
