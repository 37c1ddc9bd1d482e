/*
 * Each animation runs here without a popup manager, on bare nodes of the driver's stage. A test
 * adds the animation to the popup node, assigns the parts it should move, starts a task and
 * advances game time in steps to compare positions, scale and alpha with the task's state. Checks
 * made before the first frame cover what the animation sets synchronously when it starts. The
 * expected slide distances come from a screen of 720 by 1280.
 */
#include "ui/popup/popup_animation.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/utility/random.h"
#include "host/prefab/driver.h"
#include "host/render/graphics.h"

namespace {

using host::Node;
using host::Ref;
using host::render::UiImage;

// A popup's parts on the driver's stage: a full-screen curtain and a content panel.
class PopupAnimationTest : public ::testing::Test {
  protected:
    PopupAnimationTest() {
        Node& stage = driver.Stage();
        popup = Node::Create("Popup", &stage);
        popup->EnsureRect();
        Ref<Node> curtainNode = Node::Create("Curtain", popup.Get());
        curtain = &curtainNode->AddComponent<UiImage>();
        content = Node::Create("Root", popup.Get());
        content->EnsureRect().sizeDelta = {400, 400};
        Ref<Node> top = Node::Create("Top", popup.Get());
        top->EnsureRect().sizeDelta = {720, 150};
        topBar = top.Get();
        driver.Frame();
    }
    float CurtainAlpha() const { return curtain->GetColour().a; }
    float Scale() const { return content->LocalScale().x; }

    // Declared before the node references, so it is destroyed after them and they are released
    // while it still exists.
    host::drive::Driver driver;
    Ref<Node> popup;
    Ref<Node> content;
    // Plain pointers to parts that live in the popup's tree, so they are valid only as long as the
    // popup is.
    UiImage* curtain = nullptr;
    Node* topBar = nullptr;
};

TEST_F(PopupAnimationTest, TheDefaultPopDarkensTheCurtainAndSettlesTheContentAtFullSize) {
    auto& animation = popup->AddComponent<ui::DefaultAnimation>();
    animation.curtain = curtain;
    animation.root = content.Get();
    host::Task<> in = animation.AnimationIn();
    // No frame has run yet: the start state must be set by the call itself, or the popup would be
    // drawn once at full size.
    EXPECT_EQ(Scale(), 0);
    EXPECT_EQ(CurtainAlpha(), 0);
    driver.Seconds(0.15);  // the curtain is done (0.12 s); the content overshoots
    EXPECT_NEAR(CurtainAlpha(), 0.75f, 0.01f);
    EXPECT_GT(Scale(), 0.995f);
    EXPECT_FALSE(in.IsDone());
    driver.Seconds(0.15);
    EXPECT_TRUE(in.IsDone());
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_TRUE(animation.AnimationOut().IsDone());  // leaves everything as it is
}

TEST_F(PopupAnimationTest, AScaleOutOfNoDurationEndsAtTheNextUpdateAndLeavesTheContentVisible) {
    auto& animation = popup->AddComponent<ui::ScaleAnimation>();
    animation.root = content.Get();
    animation.curtain = curtain;
    animation.outFadeRoot = true;
    host::Task<> in = animation.AnimationIn();
    driver.Seconds(0.3);
    ASSERT_TRUE(in.IsDone());
    EXPECT_FLOAT_EQ(Scale(), 1);
    // The test sets no out duration, so this runs with the default one, and a single frame is
    // enough to finish it.
    host::Task<> out = animation.AnimationOut();
    driver.Frame();
    EXPECT_TRUE(out.IsDone());
    EXPECT_EQ(Scale(), 0);
    // The test assigned no canvas group, so the animation has to supply it for the fade. Its alpha
    // must be back at 1 at the end, or the next opening would scale up content that nobody sees.
    ASSERT_TRUE(animation.canvasGroup);
    EXPECT_EQ(animation.canvasGroup->alpha, 1);  // the next opening starts visible
}

TEST_F(PopupAnimationTest, TheCustomSlideClosesInItsSlideTimeAndTravelsPastTheScreenEdge) {
    auto& animation = popup->AddComponent<ui::CustomSlideAnimation>();
    animation.curtain = curtain;
    animation.root = content.Get();
    animation.topSlideRoot = topBar;
    animation.inDirection = ui::SlideDirection::Right;
    animation.outDirection = ui::SlideDirection::Left;
    host::Task<> in = animation.AnimationIn();
    EXPECT_NEAR(CurtainAlpha(), 0.8f, 0.01f);  // at once
    // 1.2 times the width of 720 is 864. Content as wide as the whole screen would have its near
    // edge at 864 - 360 = 504, still beyond the screen edge at 360. The top bar starts away by its
    // own height of 150.
    EXPECT_NEAR(content->rect->anchoredPosition.x, 1.2f * 720, 1);
    EXPECT_NEAR(topBar->rect->anchoredPosition.y, 150, 1);
    driver.Seconds(0.5);
    ASSERT_TRUE(in.IsDone());
    EXPECT_EQ(content->rect->anchoredPosition, glm::vec2(0));

    host::Task<> out = animation.AnimationOut();
    // At 0.3 s the curtain is two thirds through its fade, so it is still visible and the task
    // must not be done. The next step reaches 0.42 s, past the 0.35 s at which the curtain ends.
    driver.Seconds(0.3);  // the curtain waits 0.2 s, then fades for 0.15 s
    EXPECT_FALSE(out.IsDone());
    EXPECT_GT(CurtainAlpha(), 0.05f);
    driver.Seconds(0.12);
    EXPECT_TRUE(out.IsDone());
    EXPECT_NEAR(content->rect->anchoredPosition.x, -1.2f * 720, 1);
    EXPECT_EQ(topBar->rect->anchoredPosition, glm::vec2(0));
}

TEST_F(PopupAnimationTest, ACustomSlideOfNoDurationShowsAndHidesItsContentAtOnce) {
    auto& animation = popup->AddComponent<ui::CustomSlideAnimation>();
    animation.root = content.Get();
    animation.inDuration = 0;
    animation.outDuration = 0;
    // Hidden beforehand, so that the check below proves that the opening itself activates the
    // content.
    content->SetActive(false);
    host::Task<> in = animation.AnimationIn();
    EXPECT_TRUE(content->IsActiveSelf());
    driver.Frame();
    ASSERT_TRUE(in.IsDone());
    EXPECT_EQ(content->rect->anchoredPosition, glm::vec2(0));
    host::Task<> out = animation.AnimationOut();
    // Hidden by the call, before any frame. The content is activated again only as the task
    // finishes, which the two frames below allow for.
    EXPECT_FALSE(content->IsActiveSelf());
    driver.Frames(2);
    ASSERT_TRUE(out.IsDone());
    EXPECT_TRUE(content->IsActiveSelf());  // ready for the next opening
    EXPECT_EQ(Scale(), 1);
}

TEST_F(PopupAnimationTest, TheCustomScaleShowsNothingInItsFirstFrameThenPops) {
    auto& animation = popup->AddComponent<ui::CustomScaleAnimation>();
    animation.curtain = curtain;
    animation.root = content.Get();
    // Starts opaque, so the zero read below can only come from the animation.
    curtain->SetColour({0, 0, 0, 1});
    host::Task<> in = animation.AnimationIn();
    EXPECT_FLOAT_EQ(Scale(), 0.001f);
    EXPECT_EQ(CurtainAlpha(), 0);
    driver.Seconds(0.3);
    ASSERT_TRUE(in.IsDone());
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_NEAR(CurtainAlpha(), 0.75f, 0.01f);
}

TEST_F(PopupAnimationTest, ARandomSlideDrawsEachTimeAndAnimationsSkipMissingParts) {
    // A fixed seed makes the draws the same in every run.
    foundation::SharedRandom() = foundation::Random(11);
    auto& slide = popup->AddComponent<ui::SlideAnimation>();
    // One full screen size away on each side, without the factor of 1.2 that the custom slide
    // uses.
    const std::set<std::pair<float, float>> edges = {{-720, 0}, {720, 0}, {0, 1280}, {0, -1280}};
    std::set<std::pair<float, float>> drawn;
    // If the four sides are equally likely, 40 draws miss a given one with a chance of 0.75^40,
    // about 1 in 100,000.
    for (int i = 0; i < 40; ++i) {
        const glm::vec2 target = slide.GetTargetPosition(ui::SlideDirection::Random);
        drawn.insert({target.x, target.y});
    }
    // Equality checks both ways: every side was drawn, and no other target was.
    EXPECT_EQ(drawn, edges);

    // Nothing to move: each finishes without touching anything.
    std::vector<host::Task<>> tasks;
    // None of these animations was given a root or a curtain.
    tasks.push_back(slide.AnimationIn());
    tasks.push_back(popup->AddComponent<ui::CustomScaleAnimation>().AnimationIn());
    tasks.push_back(popup->AddComponent<ui::CustomSlideAnimation>().AnimationOut());
    tasks.push_back(popup->AddComponent<ui::ScaleAnimation>().AnimationIn());
    driver.Frames(3);
    for (auto& task : tasks) {
        ASSERT_TRUE(task.IsDone());
        EXPECT_NO_THROW(task.Result());
    }
}

}  // namespace
