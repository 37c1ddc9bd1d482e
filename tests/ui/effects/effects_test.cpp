/*
 * Runs pooled effects, button press scales, the white fade and the spline decorator inside a
 * headless-style UI scene, advancing time by whole frames and then reading node state. Effects and
 * the fade come from pools filled by factories that the tests register, so a test first registers
 * an item, then asks for it, then lets frames pass before it checks that the node has gone back.
 * Press tests send pointer events to the middle of the canvas and compare the node's scale. A
 * second is sixty frames here, and the frame counts are chosen from that to land before, inside or
 * after a timed step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/scene/asset_pool.h"
#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"
#include "ui/components.h"
#include "ui/effects/button_scale.h"
#include "ui/effects/effect_handler.h"
#include "ui/effects/fade_and_spline.h"

namespace {

using host::animation::AnimatorComponent;

// Reaches the library through the app singleton, so the capture-free pool factory for the fade
// needs no pointer to a fixture.
host::prefab::PrefabLibrary& app_prefabs() {
    return host::App::Get().Service<host::prefab::PrefabLibrary>();
}

// An animator that idles by default and has the two states the board asks for.
std::shared_ptr<const host::animation::ControllerData> EffectController() {
    auto data = std::make_shared<host::animation::ControllerData>();
    data->defaultState = "idle";
    // State and clip share one name, so the string given to CreateEffect can be compared directly
    // with CurrentState. No clip loops.
    for (const char* state : {"idle", "play", "fly"}) {
        data->states.push_back({state, state, 1});
        data->clips[state] = host::animation::Clip{state, 0.5f, false, {}, {}, {}};
    }
    return data;
}

// Fills the pool with two items that differ only in lifetime: "StarBurst" ends by itself after one
// second, while "Sparkle" has zero seconds and so no timer.
class EffectTest : public test::UiScene {
  protected:
    EffectTest() {
        // The animator comes after the handler, as in a prefab that lists it last: its own
        // enabling restarts the default state, which must not undo the one asked for.
        RegisterItem("StarBurst", 1.0f);
        RegisterItem("Sparkle", 0.0f);
    }
    void RegisterItem(const std::string& name, float seconds) {
        // One controller per item, shared by every node its factory makes. The factory captures by
        // value because it outlives this call, and with it the `name` reference.
        auto controller = EffectController();
        foundation::Pool::RegisterPool(
            name, foundation::PoolTemplate{name, [name, seconds, controller] {
                                               auto node = host::Node::Create(name);
                                               auto& handler = node->AddComponent<ui::EffectHandler>();
                                               handler.effectSecond = seconds;
                                               auto& animator = node->AddComponent<AnimatorComponent>();
                                               animator.SetController(controller);
                                               handler.animator = &animator;
                                               return node;
                                           }});
    }
    // Follows both pointers unchecked, so the handler needs its animator assigned and the
    // component must already have made its own. The tests run a frame first.
    static std::string State(const ui::EffectHandler& effect) {
        return effect.animator->GetAnimator()->CurrentState();
    }
};

// "fly" and "play" both differ from the default "idle", so a restarted default state and a state
// left over from the last use would each show up as a wrong name.
TEST_F(EffectTest, AReusedEffectPlaysTheStateItIsCreatedWithNotThatOfItsLastUse) {
    ui::EffectHandler* first = ui::EffectHandler::CreateEffect("Sparkle", canvas.Get(), "fly");
    ASSERT_TRUE(first);
    Frames(1);
    EXPECT_EQ(State(*first), "fly");
    host::Node* node = &first->GetNode();
    first->DestroyEffect();
    Frames(2);  // back in the pool from the next frame on

    ui::EffectHandler* second = ui::EffectHandler::CreateEffect("Sparkle", canvas.Get(), "play");
    // Without this identity the checks below would also pass on a fresh node and prove nothing
    // about reuse.
    ASSERT_EQ(&second->GetNode(), node) << "the pool hands the same object out again";
    Frames(1);
    EXPECT_EQ(State(*second), "play");
    EXPECT_FALSE(second->destroyed);
    EXPECT_EQ(node->LocalScale(), glm::vec3(1));
}

TEST_F(EffectTest, AnEffectGoesBackOnceWhetherItsCallerOrItsTimerComesFirst) {
    ui::EffectHandler* effect = ui::EffectHandler::CreateEffect("StarBurst", canvas.Get(), "play");
    ASSERT_TRUE(effect);
    host::Node* node = &effect->GetNode();
    Frames(30);
    EXPECT_TRUE(node->IsActiveSelf()) << "half its second";
    effect->DestroyEffect();
    Frames(2);
    EXPECT_FALSE(node->IsActiveSelf());
    EXPECT_EQ(foundation::Pool::GetPreparedItemCount("StarBurst"), 1);

    // Handed out again; the earlier use's timer is gone with its enabling, so this use lives its
    // own full second.
    ui::EffectHandler* again = ui::EffectHandler::CreateEffect("StarBurst", canvas.Get(), "play");
    ASSERT_EQ(&again->GetNode(), node);
    // The first use was 32 frames old when it ended here, so 45 more make 77. A surviving timer
    // from that use would have fired at 60 and hidden the node by now.
    Frames(45);
    EXPECT_TRUE(node->IsActiveSelf());
    // 45 + 20 = 65 frames, just past this use's own 60.
    Frames(20);
    EXPECT_FALSE(node->IsActiveSelf());
    EXPECT_TRUE(again->destroyed);

    // An effect without a lifetime stays until its caller lets it go.
    ui::EffectHandler* lasting = ui::EffectHandler::CreateEffect("Sparkle", canvas.Get(), "play");
    Frames(600);
    EXPECT_TRUE(lasting->GetNode().IsActiveSelf());
}

TEST_F(EffectTest, AnUnknownItemGivesNoEffect) {
    // The capture must exist before the call, since the failure is reported by a null result and a
    // log line naming the item.
    test::LogCapture log;
    EXPECT_EQ(ui::EffectHandler::CreateEffect("NoSuchEffect", canvas.Get(), "play"), nullptr);
    EXPECT_TRUE(log.Contains("NoSuchEffect"));
}

// ---- press scales

class PressTest : public test::UiScene {
  protected:
    // Sets the scale before any press component is added, because those components take their rest
    // scale from the node as they find it. The image gives the pointer something to hit. Also
    // fills `node`, which the tests use afterwards.
    host::controls::Button& MakeButton(glm::vec3 scale) {
        node = &Ui("Button", *canvas, {300, 120});
        node->SetLocalScale(scale);
        node->AddComponent<host::render::UiImage>();
        return node->AddComponent<host::controls::Button>();
    }
    void Press() { Send(host::render::PlatformEvent::Type::PointerDown, {360, 640}); }
    void Release() { Send(host::render::PlatformEvent::Type::PointerUp, {360, 640}); }
    static void ExpectScale(const host::Node& node, glm::vec3 scale) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(node.LocalScale()[i], scale[i], 1e-4f) << "axis " << i;
    }
    // Null until MakeButton has run; the scene owns the node.
    host::Node* node = nullptr;
};

TEST_F(PressTest, AHeldPressDoesNotBecomeTheRestScaleOfAnUnlockedButton) {
    MakeButton(glm::vec3(1));
    auto& press = node->AddComponent<ui::ButtonScaleTransition>();
    press.lockScale = false;
    Frames(1);  // it reads the button and the rest scale at start
    // Repeating exposes drift: if the held 0.94 were taken as the rest scale, the second press
    // would go to 0.94 * 0.94 = 0.8836.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Press();
        Frames(10);  // held well past the 0.05 s of the routine
        ExpectScale(*node, glm::vec3(0.94f));
        Release();
        Frames(10);
        ExpectScale(*node, glm::vec3(1));
    }
    // A scale changed from outside while at rest is still taken as the new rest scale.
    node->SetLocalScale(glm::vec3(2));
    Press();
    Frames(10);
    ExpectScale(*node, glm::vec3(1.88f));
    Release();
    Frames(10);
    ExpectScale(*node, glm::vec3(2));
}

TEST_F(PressTest, AnUnlockedButtonHiddenWhilePressedComesBackAtRestAndTakesTheNextPress) {
    MakeButton(glm::vec3(1));
    auto& press = node->AddComponent<ui::ButtonScaleTransition>();
    press.lockScale = false;
    Frames(1);
    Press();
    Frames(10);
    ExpectScale(*node, glm::vec3(0.94f));
    // The release below arrives while the node is inactive, so hiding itself has to end the press
    // and restore the scale.
    node->SetActive(false);  // the screen goes away under the finger
    Release();
    node->SetActive(true);
    Frames(1);
    ExpectScale(*node, glm::vec3(1));

    Press();
    Frames(10);
    EXPECT_TRUE(press.IsPressed());
    ExpectScale(*node, glm::vec3(0.94f));
    Release();
    Frames(10);
    ExpectScale(*node, glm::vec3(1));
}

TEST_F(PressTest, ALockedButtonShrinksInItsTimeAndComesBackToItsWakingScale) {
    MakeButton(glm::vec3(1.5f, 1.5f, 1));
    auto& press = node->AddComponent<ui::ButtonScaleTransition>();
    Frames(1);
    Press();
    Frames(1);
    EXPECT_GT(node->LocalScale().x, 1.5f * 0.94f) << "on its way, not there at once";
    Frames(3);  // 0.05 s is three frames
    // The factor applies to all three axes: 1.5 * 0.94 = 1.41 and 1 * 0.94 = 0.94.
    ExpectScale(*node, {1.41f, 1.41f, 0.94f});
    Release();
    Frames(4);
    ExpectScale(*node, {1.5f, 1.5f, 1});
    EXPECT_FALSE(press.IsPressed());
}

TEST_F(PressTest, AButtonThatTakesNoInputStaysStill) {
    auto& button = MakeButton(glm::vec3(1));
    node->AddComponent<ui::ButtonScaleTransition>();
    Frames(1);
    // Switched off only after the component has started, so the button's state must be consulted
    // at the press, not remembered from the start.
    button.SetInteractable(false);
    Press();
    Frames(5);
    ExpectScale(*node, glm::vec3(1));
    Release();
}

TEST_F(PressTest, TheTweenerRestsAtOneWhenItWakesCollapsedAndCompletesAQuickFirstPress) {
    MakeButton({0.05f, 1, 1});
    auto& tweener = node->AddComponent<ui::ButtonTweener>();
    Frames(1);
    EXPECT_EQ(tweener.onUpScale, glm::vec3(1));
    ExpectScale(*node, {0.05f, 1, 1});
    EXPECT_NEAR(tweener.onDownScale.x, 0.94f, 1e-6f);

    Press();
    EXPECT_TRUE(tweener.internalTweenInProgress);
    Release();  // before the first tween has run: it is completed, then the way back starts
    // No frame has passed since the press, so 0.94 can only come from completing the tween at the
    // release.
    ExpectScale(*node, glm::vec3(0.94f));
    Frames(4);
    ExpectScale(*node, glm::vec3(1));
    EXPECT_FALSE(tweener.internalTweenInProgress);
}

// ---- the white fade

TEST_F(EffectTest, TheFadeShowsWhileItRunsAndGoesBackToThePool) {
    // The shipped flash, made quicker.
    ui::RegisterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    foundation::Pool::RegisterPool(
        "fadeOut", foundation::PoolTemplate{"fadeOut", [] {
                                                auto node = app_prefabs().Instantiate("effects/fadeOut");
                                                // A failed instantiation is passed on as null; only
                                                // the shortening is skipped.
                                                if (node) {
                                                    auto* fade = node->GetComponent<ui::FadeOut>();
                                                    fade->duration = 0.1f;
                                                    fade->delay = 0.1f;
                                                }
                                                return node;
                                            }});
    host::Task<> show = ui::FadeOutHelper::Show();
    ASSERT_TRUE(ui::FadeOutHelper::IsShowing());
    ui::FadeOut* fade = ui::FadeOutHelper::CurrentFade();
    ASSERT_TRUE(fade);
    // At 0.1 s each, fading in takes six frames and the hold lasts until about frame twelve, so
    // frame nine falls in the middle of it.
    Frames(9);
    EXPECT_NEAR(fade->curtain->GetAlpha(), 1, 1e-4f) << "faded in and holding";
    Frames(20);
    EXPECT_TRUE(show.IsDone());
    EXPECT_FALSE(ui::FadeOutHelper::IsShowing());
    EXPECT_NEAR(fade->curtain->GetAlpha(), 0, 1e-4f);
    Frames(1);
    EXPECT_EQ(foundation::Pool::GetPreparedItemCount("fadeOut"), 1);
}

// ---- spline decorations

TEST_F(EffectTest, TheDecoratorLinesCopiesUpAlongItsSplineAndClearsThem) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    ui::RegisterComponents(library.GetRegistry());
    library.AddText("test/leaf", "<prefab><node name=\"Leaf\"/></prefab>");
    library.AddText("test/berry", "<prefab><node name=\"Berry\"/></prefab>");
    host::Ref<host::Node> root = host::Node::Create("Garland");
    scene->AddRoot(*root);
    auto& spline = root->AddComponent<ui::BezierSpline>();
    // With evenly spaced control points the cubic reduces to x = 300t, so the copy at t = 1/3 sits
    // at 100.
    spline.points = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}};  // a straight line
    auto& decorator = root->AddComponent<ui::SplineDecorator>();
    decorator.spline = &spline;
    // Two rounds over two items give four copies; the number in each name runs on across the
    // rounds.
    decorator.frequency = 2;
    decorator.items = {"test/leaf", "test/berry"};
    decorator.offset = {0, 10, 0};
    decorator.Build();

    ASSERT_EQ(root->ChildCount(), 4u);
    const char* names[] = {"Leaf_0", "Berry_1", "Leaf_2", "Berry_3"};
    for (std::size_t i = 0; i < 4; ++i) {
        const host::Node& copy = *root->Child(i);
        EXPECT_EQ(copy.name, names[i]);
        EXPECT_NEAR(copy.WorldPosition().x, 100.0f * static_cast<float>(i), 0.5f) << "fraction " << i << "/3";
        EXPECT_NEAR(copy.WorldPosition().y, 10.0f, 1e-3f);
    }
    decorator.Clear();
    // Checked without running a frame, so Clear must detach the copies at once.
    EXPECT_EQ(root->ChildCount(), 0u);
}

}  // namespace
