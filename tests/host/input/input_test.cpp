/*
 * Feeds pointer and key events to the input system and checks which component hears of them. The
 * small components here count the calls they get, and the tests stack them on a canvas or place
 * them in the world, then tap or drag by screen pixels. A hit goes to the topmost element and
 * climbs its parents until a handler is found. The canvas, scene and input system come from the
 * UiScene fixture.
 */
#include "host/input/input.h"

#include <gtest/gtest.h>

#include "host/core/app.h"
#include "host/scene/scene.h"
#include "support/ui_scene.h"

namespace {

using host::Node;
using host::Ref;
using host::input::PointerEvent;
using host::render::PlatformEvent;

// Counts presses apart from clicks, so a test can tell a press that landed from one that became a
// click. It is an image itself, so it is both the thing hit and the handler.
struct Clicks : host::render::UiImage, host::input::IPointerClickHandler, host::input::IPointerDownHandler {
    int clicks = 0, downs = 0;
    void OnPointerClick(PointerEvent&) override { ++clicks; }
    void OnPointerDown(PointerEvent&) override { ++downs; }
};

struct Pager : host::Component,
               host::input::IBeginDragHandler,
               host::input::IDragHandler,
               host::input::IEndDragHandler {
    float dragged = 0;
    bool ended = false;
    void OnBeginDrag(PointerEvent&) override {}
    // The sum keeps its sign: a drag to the left makes it negative.
    void OnDrag(PointerEvent& event) override { dragged += event.delta.x; }
    void OnEndDrag(PointerEvent&) override { ended = true; }
};

// A vertical list that hands sideways drags to the pager above it.
struct VerticalList : host::render::UiImage, host::input::IBeginDragHandler, host::input::IDragHandler {
    float scrolled = 0;
    bool forwarding = false;
    void OnBeginDrag(PointerEvent& event) override {
        // Decided once, from the travel since the press, and then kept for the whole drag. Equal
        // travel on both axes counts as vertical, because the comparison is strict.
        forwarding =
            std::abs(event.world.x - event.pressWorld.x) > std::abs(event.world.y - event.pressWorld.y);
    }
    void OnDrag(PointerEvent& event) override {
        if (forwarding) {
            // The list's own scrolled stays untouched on this path, which is how the test tells
            // the two directions apart.
            host::input::ForwardToParent<host::input::IDragHandler>(*this, event,
                                                                    [](auto& h, auto& e) { h.OnDrag(e); });
        } else {
            scrolled += event.delta.y;
        }
    }
};

struct Tappable : host::Component, host::input::IPointerClickHandler {
    int taps = 0;
    void OnPointerClick(PointerEvent&) override { ++taps; }
};

class InputTest : public test::UiScene {
  protected:
    static PlatformEvent Pointer(PlatformEvent::Type type, float x, float y) {
        PlatformEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        // One id for all events, so that a press, its moves and its release belong to the same
        // pointer.
        event.pointer = 7;
        event.button = 1;
        return event;
    }
    // This overload hides the base's Tap, so the base has to be named in the call.
    void Tap(float x, float y) { UiScene::Tap({x, y}); }
};

TEST_F(InputTest, TheTopmostElementTakesTheClickAndChildrenBubbleToHandlers) {
    auto& back = Ui("Back", *canvas, {720, 1280}).AddComponent<Clicks>();
    // Added after Back, so it lies above it at the centre of the screen, (360, 640). The point
    // (10, 10) is outside its 200 by 100 and reaches Back.
    Node& button = Ui("Button", *canvas, {200, 100});
    auto& front = button.AddComponent<Clicks>();
    Node& icon = Ui("Icon", button, {50, 50});
    icon.AddComponent<host::render::UiImage>();  // no handler: the click bubbles to the button
    Tap(360, 640);
    EXPECT_EQ(front.clicks, 1);
    EXPECT_EQ(back.clicks, 0);
    Tap(10, 10);
    EXPECT_EQ(back.clicks, 1);
    // A press that moves off before the release is no click.
    input.Feed(Pointer(PlatformEvent::Type::PointerDown, 360, 640));
    input.Feed(Pointer(PlatformEvent::Type::PointerUp, 10, 10));
    EXPECT_EQ(front.clicks, 1);
    // One press from the first tap and one from the press that was released elsewhere.
    EXPECT_EQ(front.downs, 2);
}

TEST_F(InputTest, InvisibleButBlockingAndNonBlockingGroups) {
    auto& back = Ui("Back", *canvas, {720, 1280}).AddComponent<Clicks>();
    Node& overlay = Ui("Overlay", *canvas, {720, 1280});
    auto& curtain = overlay.AddComponent<Clicks>();
    auto& group = overlay.AddComponent<host::render::CanvasGroup>();
    group.alpha = 0;  // invisible, still catches taps
    Tap(360, 640);
    EXPECT_EQ(curtain.clicks, 1);
    // The group is still invisible; with blocking off, the same tap passes through the curtain to
    // Back.
    group.blocksRaycasts = false;
    Tap(360, 640);
    EXPECT_EQ(back.clicks, 1);
}

TEST_F(InputTest, WorldCollidersByLayerAndThePressFilter) {
    Ref<Node> piece = Node::Create("Piece");
    scene->AddRoot(*piece);
    auto& collider = piece->AddComponent<host::input::BoxCollider2D>();
    // The box reaches 0.355 to each side of its centre.
    collider.size = {0.71f, 0.71f};
    auto& tappable = piece->AddComponent<Tappable>();
    Tap(360, 640);
    EXPECT_EQ(tappable.taps, 1);
    Tap(360 + 50, 640);  // 0.5 world units away: outside the 0.71 box
    EXPECT_EQ(tappable.taps, 1);
    collider.layer = 3;
    // The mask has every bit set but bit 3, so the camera passes over colliders on layer 3.
    scene->Find("Camera")->GetComponent<host::render::Camera>()->eventMask = ~(1 << 3);
    Tap(360, 640);
    EXPECT_EQ(tappable.taps, 1);
    // Layer 0 is still in the mask, so the filter alone can stop the next tap.
    collider.layer = 0;
    input.pressFilter = [](const PointerEvent&) { return false; };  // a locked screen
    Tap(360, 640);
    EXPECT_EQ(tappable.taps, 1);
}

TEST_F(InputTest, ASidewaysDragOnAListIsForwardedToThePagerAbove) {
    Node& pagerNode = Ui("Pager", *canvas, {720, 1280});
    auto& pager = pagerNode.AddComponent<Pager>();
    auto& list = Ui("List", pagerNode, {600, 1000}).AddComponent<VerticalList>();
    input.Feed(Pointer(PlatformEvent::Type::PointerDown, 360, 640));
    // Ten moves of 20 pixels make 200 to the left, or 2 world units, and the check below asks for
    // more than half of that.
    for (int i = 1; i <= 10; ++i)
        input.Feed(Pointer(PlatformEvent::Type::PointerMove, 360 - 20.0f * i, 640));
    input.Feed(Pointer(PlatformEvent::Type::PointerUp, 160, 640));
    EXPECT_LT(pager.dragged, -1.0f);  // world units
    EXPECT_EQ(list.scrolled, 0);
    EXPECT_TRUE(pager.ended);  // the list has no end handler, so the end bubbles up to the pager
    // A new press makes the list choose again. This drag goes up the screen, where world y grows,
    // so scrolled ends positive.
    input.Feed(Pointer(PlatformEvent::Type::PointerDown, 360, 640));
    for (int i = 1; i <= 10; ++i)
        input.Feed(Pointer(PlatformEvent::Type::PointerMove, 360, 640 - 20.0f * i));
    input.Feed(Pointer(PlatformEvent::Type::PointerUp, 360, 440));
    EXPECT_GT(list.scrolled, 1.0f);
}

TEST_F(InputTest, EscapeIsTheBackKey) {
    int backs = 0;
    auto subscription = input.onBack.Connect([&] { ++backs; });
    PlatformEvent key;
    key.type = PlatformEvent::Type::KeyDown;
    key.key = static_cast<int>(host::render::KeyCode::Escape);
    input.Feed(key);
    // The same event with another key must leave the count at one.
    key.key = static_cast<int>(host::render::KeyCode::Enter);
    input.Feed(key);
    EXPECT_EQ(backs, 1);
}

}  // namespace
