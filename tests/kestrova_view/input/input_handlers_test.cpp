/*
 * Drives the touch and mouse handlers with platform events and checks which board objects each
 * gesture selects. An event is sent at the pixel of a world point, a frame is run so that the
 * pointer state is collected, and then the handler's Update is called for that frame. Update gives
 * either nothing or a report with a touch id and the selected nodes. A handler keeps its selection
 * by touch id until RemoveTouchInfo, so several tests depend on what an earlier gesture left
 * behind. The last test casts directly from the collected pointer frame, without a handler.
 */
#include "kestrova_view/input/input_handlers.h"

#include <gtest/gtest.h>

#include "host/controls/selectable.h"
#include "support/ui_scene.h"

namespace {

using host::render::PlatformEvent;
using kestrova::view::EditorTouch;
using kestrova::view::InputHandler;
using kestrova::view::MultiTouch;
using kestrova::view::PointerFrame;
using kestrova::view::RaycastUtility;
using kestrova::view::SingleTouch;
using kestrova::view::TouchData;
using kestrova::view::TouchPhase;
using Type = PlatformEvent::Type;

// Two world boxes, A and B, side by side, and the pointer driven through the real input path.
class BoardInput : public test::UiScene {
  protected:
    BoardInput() {
        a = Box("A", {-1, 0});
        b = Box("B", {1, 0});
    }

    // The scene keeps the node once it is added as a root; the handle returned here does not own
    // it.
    host::Handle<host::Node> Box(const char* name, glm::vec2 at, int layer = 8) {
        host::Ref<host::Node> node = host::Node::Create(name);
        node->SetLocalPosition({at, 0});
        node->AddComponent<host::input::BoxCollider2D>().layer = layer;
        scene->AddRoot(*node);
        return host::Handle<host::Node>(node.Get());
    }
    glm::vec2 Pixel(glm::vec2 world) {
        kestrova::view::ScreenToWorldPoint({0, 0});  // the screen is known once collected
        return app.Service<host::render::RenderSystem>().WorldToScreen(world);
    }
    // One platform event of `pointer` at a world point, then a frame.
    void Step(Type type, glm::vec2 world, std::int64_t pointer = 0) {
        // The event goes in before the frame that collects it. With one event per frame, a press
        // and a release sent through Step always fall into different frames.
        Send(type, Pixel(world), pointer);
        app.RunFrame();
    }
    // No report and a report without objects both come out empty, so tests that care about the
    // difference check the report itself. A node that is gone shows as "?".
    std::vector<std::string> Names(const std::optional<TouchData>& report) {
        std::vector<std::string> names;
        if (report) {
            for (const auto& node : report->SelectedObjects)
                names.push_back(node ? node->name : "?");
        }
        return names;
    }

    PointerFrame& frame = app.Service<PointerFrame>();
    host::Handle<host::Node> a, b;
    const glm::vec2 empty{0, 3};
};

using Selection = std::vector<std::string>;

TEST_F(BoardInput, ATapReportsItsObjectOnRelease) {
    // Released on the object or on empty ground, the tap reports what was pressed, not what lies
    // under the release.
    for (glm::vec2 releaseAt : {glm::vec2{-1, 0}, glm::vec2{0, 3}}) {
        // A new handler for each pass, so that no selection is carried over.
        SingleTouch touch;
        Step(Type::PointerDown, {-1, 0});
        EXPECT_FALSE(touch.Update());
        Step(Type::PointerUp, releaseAt);
        const auto report = touch.Update();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->TouchId, "0");
        EXPECT_EQ(Names(report), Selection{"A"});
        Frames(1);  // the touch leaves
    }
}

TEST_F(BoardInput, ASwipeReportsThePairOnEveryMovedFrameUntilRemoved) {
    SingleTouch touch;
    Step(Type::PointerDown, {-1, 0});
    EXPECT_FALSE(touch.Update());
    Step(Type::PointerMove, {1, 0});
    EXPECT_EQ(Names(touch.Update()), (Selection{"A", "B"}));
    // At x = 1.1 the pointer is still on B, so nothing is added, yet the pair is reported again
    // because the pointer moved.
    Step(Type::PointerMove, {1.1f, 0});
    EXPECT_EQ(Names(touch.Update()), (Selection{"A", "B"}));
    // The finger is still down after the removal. Moving over B then selects nothing, since a
    // selection has to begin with a press.
    touch.RemoveTouchInfo("0");
    Step(Type::PointerMove, {1, 0});
    EXPECT_FALSE(touch.Update());
    EXPECT_EQ(touch.GetSelectedObjectCount("0"), 0);
}

TEST_F(BoardInput, APressOnNothingSelectsNothingWhenDraggedOntoAnObject) {
    SingleTouch touch;
    Step(Type::PointerDown, empty);
    EXPECT_FALSE(touch.Update());
    // The first press decides: it hit nothing, so neither dragging onto A nor releasing there
    // starts a selection.
    Step(Type::PointerMove, {-1, 0});
    EXPECT_FALSE(touch.Update());
    Step(Type::PointerUp, {-1, 0});
    EXPECT_FALSE(touch.Update());
    EXPECT_EQ(touch.GetSelectedObjectCount("0"), 0);
}

TEST_F(BoardInput, APressOnAnObjectLeftFromAnUnremovedGestureTakesItOut) {
    SingleTouch touch;
    Step(Type::PointerDown, {-1, 0});
    touch.Update();
    Step(Type::PointerUp, {-1, 0});
    ASSERT_TRUE(touch.Update());  // not removed by the owner
    Frames(1);
    // A is still selected from the first tap, so pressing it again toggles it out and the count
    // falls from 1 to 0.
    Step(Type::PointerDown, {-1, 0});
    touch.Update();
    EXPECT_EQ(touch.GetSelectedObjectCount("0"), 0);
}

TEST_F(BoardInput, ATapWithinOneFrameIsSeenOnTwoFrames) {
    SingleTouch touch;
    Send(Type::PointerDown, Pixel({1, 0}), 0);
    Send(Type::PointerUp, Pixel({1, 0}), 0);
    app.RunFrame();
    // Press and release are collected together but shown as one touch that has only begun. Its end
    // is held back until the next frame, so a handler that looks once per frame still sees both
    // phases.
    ASSERT_EQ(frame.Touches().size(), 1u);
    EXPECT_EQ(frame.Touches()[0].phase, TouchPhase::Began);
    EXPECT_FALSE(touch.Update());
    app.RunFrame();
    EXPECT_EQ(frame.Touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Names(touch.Update()), Selection{"B"});
}

// A button over the board that goes away when clicked, as a popup's button closes its popup: the
// click is spent there, whether press and release came in one frame or apart, by mouse or
// finger, and the board sees no tap in that frame or the next. A button whose clicks go through
// (the booster's dimming) leaves the tap to the board.
TEST_F(BoardInput, AClickSpentOnAButtonAboveNeverTapsTheBoard) {
    // Pointer -1 is the mouse and any other number a finger. With `oneFrame` set, press and
    // release are both sent before a frame is run.
    struct Case {
        std::int64_t pointer;
        bool oneFrame;
        bool clickThrough;
    };
    for (const Case c : {Case{-1, true, false}, Case{-1, false, false}, Case{5, true, false},
                         Case{5, false, false}, Case{-1, true, true}, Case{5, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.pointer << (c.oneFrame ? " one frame" : " apart")
                                        << (c.clickThrough ? " through" : ""));
        // Large enough to lie over both boxes, so every press in the first part lands on the
        // button.
        host::Node& cover = Ui("Cover", *canvas, {4000, 4000});
        cover.AddComponent<host::render::UiImage>();
        auto& button = cover.AddComponent<host::controls::Button>();
        button.clickThrough = c.clickThrough;
        int clicks = 0;
        // The cover is gone as soon as the click has run. From then on it no longer shields the
        // board, so the spent click itself has to be remembered.
        const host::Subscription closing = button.onClick.Connect([&] {
            ++clicks;
            cover.SetActive(false);
        });
        EditorTouch editor;
        SingleTouch single;
        // Reads the handler that listens to this pointer and clears whatever it reports, so the
        // next tap starts with an empty selection. The cast gives both branches one common type.
        const auto taps = [&] {
            const auto report = c.pointer == -1 ? editor.Update() : single.Update();
            if (report)
                (c.pointer == -1 ? static_cast<InputHandler&>(editor) : single)
                    .RemoveTouchInfo(report->TouchId);
            return report.has_value();
        };
        int tapped = 0;
        Send(Type::PointerDown, Pixel({-1, 0}), c.pointer);
        if (!c.oneFrame) {
            app.RunFrame();
            tapped += taps();
        }
        Send(Type::PointerUp, Pixel({-1, 0}), c.pointer);
        // A tap made within one frame ends only on the next, so a single frame would miss a late
        // report; the third leaves room for one after that.
        for (int frame = 0; frame < 3; ++frame) {
            app.RunFrame();
            tapped += taps();
        }
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(tapped, c.clickThrough ? 1 : 0);
        // The board takes the next tap as ever.
        Step(Type::PointerDown, {1, 0}, c.pointer);
        // The result is not needed, but the handler must see the press in its own frame to have
        // something to report on release.
        taps();
        Step(Type::PointerUp, {1, 0}, c.pointer);
        EXPECT_TRUE(taps());
        Frames(1);
        // Takes the cover away for good before the next case puts up its own.
        cover.Destroy();
        Frames(1);
    }
}

TEST_F(BoardInput, AnOpenEditorPopupStopsEveryHandler) {
    SingleTouch single;
    MultiTouch multi;
    EditorTouch editor;
    for (InputHandler* handler : std::initializer_list<InputHandler*>{&single, &multi, &editor}) {
        handler->isEditorPopupOpen = [] { return true; };
        // The id is saved while the popup counts as open, to show that a blocked update does not
        // use it up.
        handler->SaveLastTouchId("saved");
    }
    Step(Type::PointerDown, {-1, 0});
    // A mouse press beside the finger's, so that the editor handler too has something it must
    // ignore.
    Step(Type::PointerDown, {-1, 0}, -1);
    for (InputHandler* handler : std::initializer_list<InputHandler*>{&single, &multi, &editor}) {
        EXPECT_FALSE(handler->Update());
        EXPECT_EQ(handler->GetSelectedObjectCount("saved"), 0);
        // The saved id is still there for the first update after the popup closes.
        handler->isEditorPopupOpen = nullptr;
    }
    Step(Type::PointerUp, {-1, 0});
    Step(Type::PointerDown, {1, 0});  // a new press for the touch handlers
    // The first update after the popup files the newly pressed object under the saved id, so that
    // count goes from 0 to 1.
    single.Update();
    multi.Update();
    EXPECT_EQ(single.GetSelectedObjectCount("saved"), 1);
    EXPECT_EQ(multi.GetSelectedObjectCount("saved"), 1);
}

TEST_F(BoardInput, EveryTouchKeepsItsOwnSelection) {
    MultiTouch touch;
    // Two fingers go down in the same frame, one on each box, and neither press alone gives a
    // report.
    Send(Type::PointerDown, Pixel({-1, 0}), 3);
    Send(Type::PointerDown, Pixel({1, 0}), 4);
    app.RunFrame();
    EXPECT_FALSE(touch.Update());
    Step(Type::PointerUp, {1, 0}, 4);
    const auto report = touch.Update();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->TouchId, "4");
    EXPECT_EQ(Names(report), Selection{"B"});
    // Finger 3 is still down on A. Lifting finger 4 reported and touched only its own selection.
    EXPECT_EQ(touch.GetSelectedObjectCount("3"), 1);
}

TEST_F(BoardInput, TheMouseTapsAndSwipesUnderTheEditorId) {
    EditorTouch touch;
    Step(Type::PointerDown, {-1, 0}, -1);
    EXPECT_FALSE(touch.Update());
    Step(Type::PointerMove, {1, 0}, -1);
    const auto swipe = touch.Update();
    ASSERT_TRUE(swipe);
    EXPECT_EQ(swipe->TouchId, EditorTouch::TOUCH_ID);
    EXPECT_EQ(Names(swipe), (Selection{"A", "B"}));
    Step(Type::PointerUp, {1, 0}, -1);
    EXPECT_FALSE(touch.Update());  // two objects: no tap
    // Clears the pair, so that the next press starts from an empty selection and can be a tap.
    touch.RemoveTouchInfo(EditorTouch::TOUCH_ID);

    Step(Type::PointerDown, {1, 0}, -1);
    touch.Update();
    Step(Type::PointerUp, {1, 0}, -1);
    EXPECT_EQ(Names(touch.Update()), Selection{"B"});
}

TEST_F(BoardInput, TheEditorTestCastsOnlyInsideItsCornersAndOnItsLayer) {
    Box("Other", {0.5f, 0}, 3);
    // A rectangle from x = -2 to 0.5. Its right edge runs through the centre of the box on layer
    // 3.
    const std::vector<glm::vec3> corners{{-2, -1, 0}, {0.5f, -1, 0}, {0.5f, 1, 0}, {-2, 1, 0}};
    struct Case {
        glm::vec2 at;
        int layer;
        bool inside;
        const char* hit;  // null: a cast that hits nothing
    };
    // The edge itself counts as inside: x = 0.5 is cast, 0.52 is not. The layer filters as well,
    // so A is found on layer 8 but not on layer 3 at the same point.
    const Case cases[] = {
        {{-1, 0}, 8, true, "A"},         {{0.5f, 0}, 8, true, nullptr}, {{0.5f, 0}, 3, true, "Other"},
        {{0.52f, 0}, 3, false, nullptr}, {{-1, 0}, 3, true, nullptr},
    };
    for (const Case& c : cases) {
        Step(Type::PointerMove, c.at, -1);
        const auto hit = RaycastUtility::GetRaycastHit(frame, &corners, c.layer);
        // An absent result means no cast was made. A present result with a null node means the
        // cast was made and hit nothing.
        ASSERT_EQ(hit.has_value(), c.inside) << c.at.x;
        if (!hit) continue;
        EXPECT_EQ(hit->node ? hit->node->name : std::string(), c.hit ? c.hit : "") << c.at.x;
    }
    Step(Type::PointerMove, {5, 0}, -1);
    EXPECT_TRUE(RaycastUtility::GetRaycastHit(frame, nullptr, 8));  // no corners: always cast
}

}  // namespace
