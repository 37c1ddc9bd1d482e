/*
 * Checks the ranking screen's helpers: a bubble that hides itself after a stay, the full-screen
 * blocker behind it, searches up the node tree, a pair of swapped buffers and a button that
 * shrinks under a press. The fixture builds one hidden bubble beneath a canvas, and the tests then
 * call the helpers and step frames to let their timers and tweens run. Blockers are counted
 * through static calls, so a test hides what it set up before expecting a count of zero.
 */
#include "ui/ranking/ranking_helpers.h"

#include <gtest/gtest.h>

#include <any>
#include <string>

#include "host/controls/selectable.h"
#include "host/render/graphics.h"
#include "support/ui_scene.h"
#include "ui/ranking/hover_bubble.h"

namespace {

using host::Node;
using ui::ranking::ButtonTweener;
using ui::ranking::DoubleBufferingObject;
using ui::ranking::Extensions;
using ui::ranking::HoverBubble;
using ui::ranking::IBufferObject;
using ui::ranking::UIBlocker;

// Seconds counts in these frames, so the waits below hold only while one frame of the scene
// advances the clock by 1/60 s.
constexpr int kFps = 60;

class RankingHelpersTest : public test::UiScene {
  protected:
    RankingHelpersTest() {
        canvas->GetComponent<host::render::Canvas>()->sortingOrder = -4000;
        Node& holder = Ui("Holder", *canvas, {720, 1280});
        Node& bubbleNode = Ui("Bubble", holder, {200, 90});
        bubbleNode.AddComponent<host::render::Canvas>();
        bubbleNode.AddComponent<host::render::CanvasGroup>();
        Node& root = Ui("ScaleRoot", bubbleNode, {200, 90});
        Node& face = Ui("Face", root, {200, 90});
        face.AddComponent<host::render::UiImage>();
        face.AddComponent<host::controls::Button>();
        bubble = &bubbleNode.AddComponent<HoverBubble>();
        bubble->scaleRoot = &root;
        // Hidden before the first frame, so a bubble seen later was brought up by a show call.
        bubbleNode.SetActive(false);
        Frames(1);
    }
    // Adding a half before the cast rounds to the nearest frame: 1.5 s gives 90, and a product
    // just under a whole number does not lose a frame.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * kFps + 0.5)); }

    // Points at a component that its node owns; not to be deleted here.
    HoverBubble* bubble = nullptr;
};

TEST_F(RankingHelpersTest, ABubbleShownTwiceKeepsOneBlockerAndStaysTwoSecondsFromItsLastShow) {
    bubble->ShowWithData({1, 2, 0}, std::string("team-7"));
    Seconds(1.5);
    bubble->ShowWithData({1, 3, 0}, std::string("team-8"));
    EXPECT_EQ(UIBlocker::Count(), 1u);
    // Now 3 s after the first show but 1.5 s after the second, so a stay still counted from the
    // first would be over.
    Seconds(1.5);
    EXPECT_TRUE(bubble->IsShown()) << "the second show started the stay again";
    EXPECT_EQ(bubble->scaleRoot->WorldPosition(), glm::vec3(1, 3, 0));
    // 2.7 s after the second show, past the 2 s stay and the 0.2 s it takes to go.
    Seconds(1.2);
    EXPECT_FALSE(bubble->IsShown());
    EXPECT_FALSE(bubble->GetNode().IsActiveSelf()) << "gone 0.2 s after its stay";
    EXPECT_EQ(UIBlocker::Count(), 0u);

    bubble->Show();
    EXPECT_EQ(bubble->scaleRoot->WorldPosition(), glm::vec3(1, 3, 0)) << "no position: where it last stood";
}

TEST_F(RankingHelpersTest, ATapOnTheBubbleReportsItsDataOnceAndATapElsewhereOnlyDismissesIt) {
    std::vector<std::string> taps;
    auto listen = bubble->OnClickBubble.Connect([&](const std::any& data) {
        // An empty std::any would make any_cast throw, so a tap without data is recorded as
        // "none".
        taps.push_back(data.has_value() ? std::any_cast<std::string>(data) : "none");
    });

    bubble->ShowWithData({0, 0, 0}, std::string("team-1"));
    Frames(2);
    Tap({360, 640});  // the bubble stands at the screen's centre
    Frames(1);
    ASSERT_EQ(taps, std::vector<std::string>{"team-1"});
    // The data goes with the report, so a later tap cannot report team-1 again.
    EXPECT_FALSE(bubble->Data.has_value());
    EXPECT_EQ(UIBlocker::Count(), 0u);

    // Longer than the 0.2 s hide, so the next show starts from a bubble that is fully gone.
    Seconds(0.5);
    bubble->ShowWithData(std::string("team-2"));
    Frames(2);
    Tap({40, 60});  // far from the bubble: the blocker under it takes the press
    Seconds(0.5);
    EXPECT_EQ(taps.size(), 1u) << "dismissing reports nothing";
    EXPECT_FALSE(bubble->GetNode().IsActiveSelf());
}

TEST_F(RankingHelpersTest, ACurtainSoonAfterAHideIsDarkAtOnceAndLaterOnesFadeIn) {
    // Only the addresses matter: each one is the owner by which its blocker is set up and hidden.
    int a = 0, b = 0, c = 0;
    UIBlocker::Setup(&a, {}, host::render::SortingLayer::Canvas, 10, false);
    UIBlocker::Hide(&a);
    Seconds(0.3);
    UIBlocker* soon = UIBlocker::Setup(&b, {}, host::render::SortingLayer::Canvas, 10, true);
    EXPECT_FLOAT_EQ(soon->image->GetColour().a, 0.8f);
    UIBlocker::Hide(&b);
    // 0.3 s after a hide the curtain came up dark; after 0.6 s it must fade, so the limit lies
    // between the two.
    Seconds(0.6);
    UIBlocker* later = UIBlocker::Setup(&c, {}, host::render::SortingLayer::Canvas, 10, true);
    Frames(1);
    EXPECT_LT(later->image->GetColour().a, 0.8f);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(later->image->GetColour().a, 0.8f);
    UIBlocker::Hide(&c);
    UIBlocker::Hide(&c);  // a second hide finds nothing to do
    EXPECT_EQ(UIBlocker::Count(), 0u);
}

TEST_F(RankingHelpersTest, AncestorSearchesLeaveTheNodeItselfOut) {
    Node& outer = Ui("Outer", *canvas, {10, 10});
    Node& inner = Ui("Inner", outer, {10, 10});
    Node& leaf = Ui("Leaf", inner, {10, 10});
    leaf.AddComponent<host::render::CanvasGroup>();
    // The leaf's own group is skipped and no ancestor has one yet, hence null.
    EXPECT_EQ(Extensions::GetComponentInParentRecursive<host::render::CanvasGroup>(leaf), nullptr);
    inner.AddComponent<host::render::CanvasGroup>();
    EXPECT_EQ(Extensions::GetComponentInParentRecursive<host::render::CanvasGroup>(leaf),
              inner.GetComponent<host::render::CanvasGroup>());

    std::vector<std::string> names;
    for (Node* parent : Extensions::TraverseParents(leaf))
        names.push_back(parent->name);
    // Nearest parent first, ending at the root.
    EXPECT_EQ(names, (std::vector<std::string>{"Inner", "Outer", "Canvas"}));
    EXPECT_EQ(Extensions::FindParentRecursive(leaf, "Outer"), &outer);
    EXPECT_EQ(Extensions::FindParentRecursive(leaf, "outer"), nullptr);
    EXPECT_EQ(Extensions::FindParentRecursive(leaf, "Leaf"), nullptr);
}

struct Table : IBufferObject {
    explicit Table(std::string tableName) : name(std::move(tableName)) {}
    std::string Name() const override { return name; }
    void SetActiveObject(bool on) override { active = on; }
    void OnChangedToFrontBuffer() override { ++fronts; }
    // Counts the calls made when this table is sent behind, which is where a real buffer would
    // empty itself.
    void OnChangedToBackBuffer() override { ++cleared; }
    std::string name;
    bool active = false;
    int fronts = 0, cleared = 0;
};

TEST(DoubleBufferingTest, ASwapShowsTheBackAndClearsTheOneSentBehind) {
    Table first("First"), second("Second");
    // Set by hand, so the false expected below can only come from the swap.
    first.active = true;
    DoubleBufferingObject<Table> buffers(&first, &second);
    buffers.SwapBuffer();
    EXPECT_EQ(buffers.FrontBuffer(), &second);
    EXPECT_TRUE(second.active);
    EXPECT_FALSE(first.active);
    EXPECT_EQ(first.cleared, 1);
    EXPECT_EQ(second.fronts, 1);
    buffers.SwapBuffer();
    EXPECT_EQ(buffers.FrontBuffer(), &first);
    EXPECT_EQ(second.cleared, 1);
}

TEST_F(RankingHelpersTest, AButtonSpringsFromItsRestScaleOrJumpsWithoutADuration) {
    struct Case {
        glm::vec3 wake;
        float duration;
        glm::vec3 up;
    };
    // A node woken at x scale 0.05 is taken to rest at 1, while one woken at 2 rests at 2. A press
    // goes to 0.94 of the rest scale, so x ends at 0.94 and 1.88.
    for (const Case& c : {Case{{0.05f, 1, 1}, 0.3f, {1, 1, 1}}, Case{{2, 2, 1}, 0, {2, 2, 1}}}) {
        Node& node = Ui("Press", *canvas, {100, 100});
        node.SetLocalScale(c.wake);
        auto& tweener = node.AddComponent<ButtonTweener>();
        tweener.tweenDuration = c.duration;
        Frames(1);
        host::input::PointerEvent press;
        tweener.OnPointerDown(press);
        // Without a duration the pressed scale must be there at once, so no frame is run before it
        // is checked.
        if (c.duration > 0) {
            EXPECT_EQ(node.LocalScale(), c.up) << "a press starts from the rest scale";
            Seconds(c.duration + 0.05);
        }
        EXPECT_NEAR(node.LocalScale().x, c.up.x * 0.94f, 1e-4f);
        tweener.OnPointerUp(press);
        Seconds(c.duration + 0.05);
        EXPECT_NEAR(node.LocalScale().x, c.up.x, 1e-4f);
        EXPECT_FALSE(tweener.internalTweenInProgress);
        node.Destroy();
    }
}

}  // namespace
