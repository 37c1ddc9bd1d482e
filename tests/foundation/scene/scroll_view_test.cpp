#include "foundation/scene/scroll_view.h"

#include <gtest/gtest.h>

#include "foundation/scene/scene_fixture.h"

namespace {

using foundation::ScrollView;
using Type = host::render::PlatformEvent::Type;

class ScrollViewTest : public test::SceneFixture {
  protected:
    ScrollViewTest() {
        host::Ref<host::Node> root = host::Node::Create("Pager");
        scene->AddRoot(*root);
        root->SetActive(false);
        host::Ref<host::Node> items = host::Node::Create("Items", root.Get());
        view = &root->AddComponent<ScrollView>();
        view->itemRoot = items.Get();
        for (int i = 0; i < 3; ++i) {
            host::Ref<host::Node> page = host::Node::Create("Page", items.Get());
            page->SetLocalPosition({2.0f * i, 0, 0});
            view->items.push_back(page.Get());
        }
        root->SetActive(true);
        subscriptions.push_back(view->onScroll.Connect([this](ScrollView&) { ++scrolls; }));
        subscriptions.push_back(view->onScrollEnd.Connect([this](ScrollView&) { ++ends; }));
        Frames();
    }
    float RootX() const { return view->itemRoot->LocalPosition().x; }
    // A press at the origin, a drag to `to`, and a release there; then the snap runs out.
    void Swipe(glm::vec2 to, int frames = 120) {
        view->Down({0, 0, 0});
        view->Drag({to, 0});
        view->Up({to, 0});
        Frames(frames);
    }

    ScrollView* view = nullptr;
    int scrolls = 0, ends = 0;
    std::vector<host::Subscription> subscriptions;
};

TEST_F(ScrollViewTest, AReleasePastTheRateGoesOnAndAShortOneSnapsBack) {
    view->SetScrollIndex(1);
    EXPECT_FLOAT_EQ(RootX(), -2);
    // From the middle, dragging towards where the third item lies brings the first one in.
    view->Down({0, 0, 0});
    view->Drag({0.4f, 0, 0});
    EXPECT_EQ(view->TargetIndex(), 0);
    EXPECT_FLOAT_EQ(RootX(), -1.6f);
    view->Up({0.4f, 0, 0});  // 20 % of the spacing: back
    EXPECT_TRUE(view->IsSnapping());
    Frames(120);
    EXPECT_EQ(view->GetScrollIndex(), 1);
    EXPECT_FLOAT_EQ(RootX(), -2);
    Swipe({0.6f, 0});  // 30 %: on to the first
    EXPECT_EQ(view->GetScrollIndex(), 0);
    EXPECT_FLOAT_EQ(RootX(), 0);
    EXPECT_FALSE(view->IsSnapping());

    view->SetScrollIndex(9);
    EXPECT_EQ(view->GetScrollIndex(), 2) << "past the end: the last item";
}

TEST_F(ScrollViewTest, TheDeadZoneTheAxisAndDraggingAgainstIt) {
    view->margin = 0.5f;
    const int before = scrolls;
    view->Down({0, 0, 0});
    view->Drag({0.3f, 0, 0});
    EXPECT_FLOAT_EQ(RootX(), 0);
    EXPECT_EQ(scrolls, before);
    view->Drag({0.6f, 0, 0});
    view->Drag({0.7f, 0, 0});
    EXPECT_EQ(scrolls, before + 1) << "once, when the drag leaves the dead zone";
    // At the first item, dragging away from the others moves at half the finger's speed.
    EXPECT_FLOAT_EQ(RootX(), 0.35f);
    view->Up({0.7f, 0, 0});
    Frames(120);

    const float cos70 = std::cos(70.0f * 3.14159265f / 180), sin70 = std::sin(70.0f * 3.14159265f / 180);
    view->Down({0, 0, 0});
    view->Drag({-cos70, -sin70, 0});
    EXPECT_FLOAT_EQ(RootX(), 0) << "70 degrees off the axis moves nothing";
    view->Up({-cos70, -sin70, 0});
}

TEST_F(ScrollViewTest, ADragPastAWholeSpacingTurnsThePageAndStartsAgain) {
    view->Down({0, 0, 0});
    view->Drag({-2.5f, 0, 0});
    EXPECT_EQ(view->GetScrollIndex(), 1);
    EXPECT_FLOAT_EQ(RootX(), -2);
    view->Drag({-3.0f, 0, 0});
    EXPECT_FLOAT_EQ(RootX(), -2.5f) << "the drag restarted where the page turned";
    view->Up({-3.0f, 0, 0});
    Frames(120);
    EXPECT_EQ(view->GetScrollIndex(), 1);
}

TEST_F(ScrollViewTest, TheFingerReachesItThroughItsCollider) {
    view->GetNode().AddComponent<host::input::BoxCollider2D>().size = {7.2f, 12.8f};
    auto feed = [&](Type type, float x) {
        host::render::PlatformEvent event;
        event.type = type;
        event.x = x;
        event.y = 640;
        event.pointer = 1;
        event.button = 1;
        input.Feed(event);
    };
    feed(Type::PointerDown, 360);
    for (float x = 340; x >= 240; x -= 20)
        feed(Type::PointerMove, x);  // 1.2 world units to the left
    EXPECT_NEAR(RootX(), -1.2f, 1e-4);
    feed(Type::PointerUp, 240);
    Frames(120);
    EXPECT_EQ(view->GetScrollIndex(), 1);
    EXPECT_FLOAT_EQ(RootX(), -2);
}

}  // namespace
