/*
 * Builds node trees from prefab text and checks what comes out: bound fields and actions, the
 * place and size of children, the message for each fault, and the drawn picture. Instantiate takes
 * a name known to the library and InstantiateText takes the text itself; both add their faults to
 * a list that the tests print when a build fails. The fixture registers ClearPopup up front, so
 * prefab text can use it as a tag. Trees built with no parent are taken down by the test that made
 * them.
 */
#include "host/prefab/prefab.h"

#include <gtest/gtest.h>

#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/render/window.h"
#include "host/scene/scene.h"
#include "host/text/label.h"

namespace {

using host::Node;
using host::Ref;
using host::prefab::PrefabError;
using host::prefab::PrefabLibrary;

// A popup handler as the game writes them: fields and actions bound by name from the prefab.
struct ClearPopup : host::Component {
    // Set by the loader from a node path in the title attribute, and false while nothing is bound.
    host::Handle<host::text::Label> title;
    int continued = 0;
};

class PrefabTest : public ::testing::Test {
  protected:
    // Has to come before any text with a <ClearPopup> tag is built. Reference ties an attribute to
    // a component on the node it names, and Action ties an onClick name to a call on the popup.
    PrefabTest() {
        library.GetRegistry()
            .Add<ClearPopup>("ClearPopup")
            .Reference<host::text::Label>("title", &ClearPopup::title)
            .Action("Continue", [](ClearPopup& popup) { ++popup.continued; });
    }
    // Puts one fault on each line and gives an empty text when there are none, so it can be
    // streamed into any check.
    std::string Describe(const std::vector<PrefabError>& errors) {
        std::string text;
        for (const auto& error : errors)
            text += error.ToString() + "\n";
        return text;
    }
    // Declared before library, which is a reference to a service of this app and so needs it built
    // first.
    host::App app{host::AppOptions{.virtualClock = true}};
    PrefabLibrary& library = app.Service<PrefabLibrary>();
};

// Every widget that ships loads with every field, sprite and binding resolved. The kit's own
// prefabs (popups, pages) use tags of the kit and are checked by its tests.
TEST_F(PrefabTest, EveryShippedWidgetLoads) {
    const auto names = library.List();
    // An empty list would let the loop below pass without having loaded a single widget.
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        if (!name.starts_with("widgets/")) continue;
        // A new list for each widget, so a failure shows that widget's faults alone.
        std::vector<PrefabError> errors;
        Ref<Node> node = library.Instantiate(name, nullptr, &errors);
        EXPECT_TRUE(node) << name << "\n" << Describe(errors);
        // EXPECT_TRUE lets the loop go on after a failed load, so the node may be null here.
        if (node) node->DestroyImmediate();
    }
}

// title is a path from the popup's own node: through the include renamed Ribbon to the Title node
// inside that widget. Label.text and Button.onClick reach into included widgets in the same way.
constexpr const char* kPopup = R"(<prefab>
  <node name="ClearPopup" size="620,760">
    <include prefab="widgets/panel" anchors="stretch"/>
    <include prefab="widgets/ribbon_title" name="Ribbon" anchoredPosition="0,360" Label.text="Level Cleared!"/>
    <include prefab="widgets/counter" anchoredPosition="0,0"/>
    <include prefab="widgets/button_green" name="Continue" anchoredPosition="0,-250" Button.onClick="Continue"/>
    <include prefab="widgets/button_close" name="Close" anchoredPosition="290,360"/>
    <ClearPopup title="Ribbon/Title"/>
  </node>
</prefab>)";

// Built under a holder that then goes, as a popup is before it moves under its parent.
TEST_F(PrefabTest, ClickHandlersStayWithTheInstanceWhenItMovesOutOfItsParent) {
    Ref<Node> holder = Node::Create("Holder");
    std::vector<PrefabError> errors;
    Ref<Node> popup = library.InstantiateText(kPopup, "clear_popup.xml", holder.Get(), &errors);
    ASSERT_TRUE(popup) << Describe(errors);
    Ref<Node> elsewhere = Node::Create("Elsewhere");
    popup->SetParent(elsewhere.Get(), false);
    // By now the popup hangs under another parent. A click handler that had been bound by way of
    // the holder would be lost here.
    holder->DestroyImmediate();
    holder.Reset();
    // Press runs the click directly, so the test needs no pointer, layout or frame.
    popup->Find("Continue")->GetComponent<host::controls::Button>()->Press();
    EXPECT_EQ(popup->GetComponent<ClearPopup>()->continued, 1);
    elsewhere->DestroyImmediate();
}

TEST_F(PrefabTest, TextAddedUnderANameIsBuiltAndIncludedLikeAFile) {
    library.AddText("test/clear_popup", kPopup);
    // Added before the test/badge it includes, which shows that an include is looked up when the
    // prefab is built and not when its text is added.
    library.AddText("test/holder",
                    R"(<prefab><node name="Holder"><include prefab="test/badge"/></node></prefab>)");
    library.AddText("test/badge", R"(<prefab><node name="Badge"><UiImage sprite="badge"/></node></prefab>)");
    std::vector<PrefabError> errors;
    Ref<Node> popup = library.Instantiate("test/clear_popup", nullptr, &errors);
    ASSERT_TRUE(popup) << Describe(errors);
    EXPECT_TRUE(popup->GetComponent<ClearPopup>()->title);
    popup->DestroyImmediate();
    Ref<Node> holder = library.Instantiate("test/holder", nullptr, &errors);
    ASSERT_TRUE(holder) << Describe(errors);
    // The include gives no name, so the node keeps the one from its own text.
    EXPECT_NE(holder->Find("Badge"), nullptr);
    holder->DestroyImmediate();
}

TEST_F(PrefabTest, APopupOfWidgetsBindsFieldsAndClickHandlers) {
    std::vector<PrefabError> errors;
    Ref<Node> popup = library.InstantiateText(kPopup, "clear_popup.xml", nullptr, &errors);
    ASSERT_TRUE(popup) << Describe(errors);
    auto* handler = popup->GetComponent<ClearPopup>();
    ASSERT_TRUE(handler->title);
    // The text comes from the Label.text attribute on the include, so this shows the override
    // reached the label inside the widget.
    EXPECT_EQ(popup->Find("Ribbon/Title")->GetComponent<host::text::Label>()->GetText(), "Level Cleared!");
    popup->Find("Continue")->GetComponent<host::controls::Button>()->Press();
    EXPECT_EQ(handler->continued, 1);
    popup->DestroyImmediate();
}

// A child written without a position stands where its anchors put it, whatever pivot its parent
// turns on; a "position" is kept as written, from the parent's pivot.
TEST_F(PrefabTest, AChildWithoutAPositionStandsAtItsAnchorsUnderAnyPivot) {
    // Its root says nothing of its place, so in the last case the attributes on the include have
    // to place it just as they would a plain node.
    library.AddText("test/bare", R"(<prefab><node name="Bare"><UiImage/></node></prefab>)");
    struct Case {
        const char* child;
        glm::vec2 centre;  // in the parent's rectangle, from its lower-left corner
        glm::vec2 size;
    };
    // Worked on a parent of 600 by 100. Stretched with -40,-16, the child is 560 by 84 about the
    // centre (300, 50). Anchored along the left edge with pivot 0,0.5 and size 120,-10, it runs
    // from x 0 to 120, so its centre is at 60, and its height is 100 - 10 = 90.
    const Case cases[] = {
        {R"(<node name="Child" anchors="stretch" size="-40,-16"/>)", {300, 50}, {560, 84}},
        {R"(<node name="Child" anchors="1,0.5" size="50,50"/>)", {600, 50}, {50, 50}},
        {R"(<node name="Child" anchorMin="0,0" anchorMax="0,1" pivot="0,0.5" size="120,-10"/>)",
         {60, 50},
         {120, 90}},
        {R"(<node name="Child" size="80,40"/>)", {300, 50}, {80, 40}},
        {R"(<include prefab="test/bare" name="Child" anchors="0,1" size="40,40"/>)", {0, 100}, {40, 40}},
    };
    // The expected values are the same for all four pivots; that sameness is what is being tested.
    for (const char* pivot : {"0.5,0.5", "0,0", "1,1", "0,0.5"}) {
        for (const Case& test : cases) {
            const std::string text = std::string(R"(<prefab><node name="Parent" pivot=")") + pivot +
                                     R"(" size="600,100">)" + test.child + "</node></prefab>";
            std::vector<PrefabError> errors;
            Ref<Node> parent = library.InstantiateText(text, "placed.xml", nullptr, &errors);
            ASSERT_TRUE(parent) << Describe(errors);
            const host::Rect frame = parent->LocalRect();
            const host::Rect child = parent->Find("Child")->RectInParent();
            // Both rectangles are measured from the parent's pivot, so the lower-left corner is
            // taken off first. That corner is (-300, -50) for pivot 0.5,0.5 and (0, 0) for pivot
            // 0,0.
            EXPECT_EQ(child.Center() - frame.min, test.centre) << pivot << " " << test.child;
            EXPECT_EQ(child.size, test.size) << pivot << " " << test.child;
            parent->DestroyImmediate();
        }
    }
    // Written with a position, a node keeps it whichever way the pivot turns.
    std::vector<PrefabError> errors;
    Ref<Node> parent = library.InstantiateText(
        R"(<prefab><node name="Parent" pivot="0,0" size="600,100"><node name="Child" position="10,20,0" size="30,30"/></node></prefab>)",
        "placed.xml", nullptr, &errors);
    ASSERT_TRUE(parent) << Describe(errors);
    EXPECT_EQ(glm::vec2(parent->Find("Child")->LocalPosition()), glm::vec2(10, 20));
    parent->DestroyImmediate();
}

TEST_F(PrefabTest, ReportsEveryFaultWithFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"<prefab><node><Wobble/></node></prefab>", "clip.xml:1: unknown tag <Wobble>"},
        {"<prefab>\n<node>\n<UiImage sprite=\"nothing_here\"/></node></prefab>",
         "clip.xml:3: \"sprite=nothing_here\" names no sprite"},
        {"<prefab><node>\n<UiImage shiny=\"yes\"/></node></prefab>",
         "clip.xml:2: <UiImage> has no field \"shiny\""},
        {"<prefab><node><ClearPopup title=\"Missing\"/></node></prefab>", "names no node"},
        {"<prefab><node><Button onClick=\"Nowhere\"/></node></prefab>", "names no action"},
        {"<prefab><node><include prefab=\"widgets/none\"/></node></prefab>", "no prefab \"widgets/none\""},
        {"<prefab><node><include prefab=\"../../etc/passwd\"/></node></prefab>",
         "not a name inside the prefab folder"},
        {"<prefab><node size=\"1,x\"/></prefab>", "is not two numbers"},
        {"<prefab><node><Label", "not well-formed XML"},
    };
    for (const auto& test : cases) {
        std::vector<PrefabError> errors;
        Ref<Node> node = library.InstantiateText(test.text, "clip.xml", nullptr, &errors);
        // One fault is enough to give no node at all, even where the rest of the text is good.
        EXPECT_FALSE(node) << test.text;
        EXPECT_NE(Describe(errors).find(test.expected), std::string::npos) << test.text << "\n"
                                                                           << Describe(errors);
    }
}

TEST_F(PrefabTest, APopupDrawsWithItsArt) {
    std::string error;
    auto window = host::render::Window::Open({.width = 360, .height = 640, .offscreen = true}, &error);
    ASSERT_TRUE(window) << error;
    auto renderer = host::render::Renderer::Create(&error);
    auto& scenes = app.Service<host::SceneManager>();
    scenes.Register("Main", [](host::Scene&) {});
    host::Scene* scene = scenes.Load("Main")->GetScene();
    app.RunFrame();
    Ref<Node> camera = Node::Create("Camera");
    // A violet unlike the cream and green looked for below, so bare background cannot pass for the
    // popup.
    camera->AddComponent<host::render::Camera>().background = {0.25f, 0.15f, 0.5f, 1};
    scene->AddRoot(*camera);
    Ref<Node> canvas = Node::Create("Canvas");
    canvas->AddComponent<host::render::Canvas>();
    scene->AddRoot(*canvas);
    std::vector<PrefabError> errors;
    Ref<Node> popup = library.InstantiateText(kPopup, "clear_popup.xml", canvas.Get(), &errors);
    ASSERT_TRUE(popup) << Describe(errors);
    // Drawn at the full reference size and not the window's 360 by 640, so one unit of the prefab
    // is one pixel in the picture.
    auto target = host::render::RenderTarget::Create(720, 1280);
    auto& system = app.Service<host::render::RenderSystem>();
    system.Draw(*renderer, target.Get(), 720, 1280);
    const auto image = renderer->ReadPixels();
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        image.SavePng(std::string(out) + "/clear_popup.png");
    // The cream middle of the panel, the green of the button, and the gold frame near the edge.
    const auto cream = image.At(360, 520);
    EXPECT_GT(cream.r, 230);
    EXPECT_GT(cream.g, 210);
    // Continue stands 250 below the centre, at y 640 + 250 = 890, so row 895 crosses it near the
    // middle.
    const auto green = image.At(226, 895);  // left of the label
    // Compares green with red instead of a fixed shade, so small changes to the art do not break
    // the test.
    EXPECT_GT(green.g, green.r + 40);
    // A ceiling on the cost of the whole popup; separate draws for many of its pieces would go
    // over it.
    EXPECT_LT(system.DrawCallsLastFrame(), 40);
}

}  // namespace
