// Controls driven through the real input path on the virtual clock.
#include <gtest/gtest.h>

#include "host/controls/layout.h"
#include "host/controls/scroll_view.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/scene/scene.h"
#include "support/ui_scene.h"

namespace {

using namespace host::controls;
using host::Node;
using host::Ref;
using host::render::PlatformEvent;

// Adds drawn nodes, drags and typed text to UiScene. The tests count on its canvas centre being at
// screen point (360, 640), with one unit to a pixel. Screen y grows downwards and node y upwards,
// so a node placed at y 300 is tapped at 640 - 300.
class ControlsTest : public test::UiScene {
  protected:
    // An interface node that draws, so that it can be hit.
    Node& Ui(const char* name, Node& parent, glm::vec2 size, glm::vec2 position = {0, 0}) {
        // The base's name has to be spelled out, or this method would call itself without end.
        Node& node = UiScene::Ui(name, parent, size, position);
        node.AddComponent<host::render::UiImage>();
        return node;
    }
    // A drag in screen pixels, one move a frame.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 10) {
        // No frame runs between the press and the first move. Each move covers an equal part of
        // the way and the last lands exactly on the end point, so fewer steps make a faster drag.
        Send(PlatformEvent::Type::PointerDown, from);
        for (int i = 1; i <= steps; ++i) {
            Send(PlatformEvent::Type::PointerMove, from + (to - from) * (static_cast<float>(i) / steps));
            app.RunFrame();
        }
        Send(PlatformEvent::Type::PointerUp, to);
    }
    void Type(const std::string& text) {
        PlatformEvent event;
        event.type = PlatformEvent::Type::Text;
        event.text = text;
        input.Feed(event);
    }
};

TEST_F(ControlsTest, ButtonClicksTintsWhilePressedAndObeysItsGroup) {
    Node& node = Ui("Button", *canvas, {300, 120});
    auto& button = node.AddComponent<Button>();
    int clicks = 0;
    auto subscription = button.onClick.Connect([&] { ++clicks; });
    Send(PlatformEvent::Type::PointerDown, {360, 640});
    EXPECT_EQ(button.State(), SelectionState::Pressed);
    EXPECT_LT(node.GetComponent<host::render::UiImage>()->colour.r, 255);
    Send(PlatformEvent::Type::PointerUp, {360, 640});
    EXPECT_EQ(button.State(), SelectionState::Normal);
    EXPECT_EQ(clicks, 1);
    // The group goes on the button's own node after it has already been used, so the button has to
    // notice the change later. The tap must not count, and the state is read after a frame.
    node.AddComponent<host::render::CanvasGroup>().interactable = false;
    Tap({360, 640});
    app.RunFrame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.State(), SelectionState::Disabled);
}

// A prefab binds a button's target after the button was enabled on its own node's graphic: the
// tint goes to the target, from the target's own colour, and the first graphic keeps its own.
TEST_F(ControlsTest, AButtonTintsATargetSetAfterItWasEnabled) {
    Node& node = Ui("Button", *canvas, {300, 120});
    auto& hit = *node.GetComponent<host::render::UiImage>();
    // Fully transparent, unlike the face: if the button kept this colour as the target's own, the
    // face would lose its alpha on the press or the release.
    hit.colour = {0, 0, 0, 0};
    Node& face = Ui("Face", node, {380, 160});
    auto& shown = *face.GetComponent<host::render::UiImage>();
    shown.colour = {200, 250, 100, 255};
    auto& button = node.AddComponent<Button>();
    button.targetGraphic = host::Handle<host::render::Renderable>(&shown);
    Send(PlatformEvent::Type::PointerDown, {360, 640});
    ASSERT_EQ(button.State(), SelectionState::Pressed);
    EXPECT_LT(shown.colour.g, 250);
    EXPECT_EQ(shown.colour.a, 255);
    EXPECT_EQ(hit.colour.a, 0);
    Send(PlatformEvent::Type::PointerUp, {360, 640});
    EXPECT_EQ(shown.colour.r, 200);
    EXPECT_EQ(shown.colour.g, 250);
    EXPECT_EQ(shown.colour.a, 255);
    // Switching off must not write a remembered colour to the wrong graphic: the face stays as it
    // was and the first one stays transparent.
    node.SetActive(false);
    EXPECT_EQ(shown.colour.g, 250);
    EXPECT_EQ(hit.colour.a, 0);
}

TEST_F(ControlsTest, ToggleGroupKeepsOneOn) {
    Node& groupNode = Ui("Tabs", *canvas, {720, 100});
    auto& group = groupNode.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        // The tabs are centred at x -240, 0 and 240, each 200 wide, so a tap at 360 + 240 hits
        // only the third.
        auto& toggle = Ui(("Tab" + std::to_string(i)).c_str(), groupNode, {200, 100}, {-240.0f + 240 * i, 0})
                           .AddComponent<Toggle>();
        toggle.SetGroup(&group);
        toggles.push_back(&toggle);
    }
    toggles[0]->SetIsOn(true);
    Tap({360 + 240, 640});
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    // A second tap would normally switch a toggle off, but here it would leave the group with none
    // on.
    Tap({360 + 240, 640});  // the last one on stays on
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(group.ActiveToggle(), toggles[2]);
}

TEST_F(ControlsTest, SliderFollowsThePointerAndTextFieldTakesKeys) {
    Node& sliderNode = Ui("Volume", *canvas, {400, 60});
    auto& slider = sliderNode.AddComponent<Slider>();
    slider.maximum = 10;
    slider.wholeNumbers = true;
    // With no size of its own, the fill is as wide as its anchors are apart, so the slider shows
    // its value by moving anchorMax.
    Node& fill = Ui("Fill", sliderNode, {0, 0});
    slider.fill = &fill;
    Drag({170, 640}, {480, 640});
    // 320 / 400 = 0.8 of the range up to 10. The press at 170 alone would give a value near 0.
    EXPECT_FLOAT_EQ(slider.Value(), 8);  // 320 of 400 units from the left edge at 160
    EXPECT_FLOAT_EQ(fill.rect->anchorMax.x, 0.8f);

    Node& fieldNode = Ui("Name", *canvas, {400, 80}, {0, 300});
    auto& field = fieldNode.AddComponent<TextField>();
    // Counted in characters, not bytes: "Owl" and one Hangul character make 4, Backspace leaves 3,
    // and of "ette!" only "ett" still fits.
    field.characterLimit = 6;
    std::string ended;
    auto subscription = field.onEndEdit.Connect([&](const std::string& text) { ended = text; });
    Type("x");  // no focus yet: ignored
    Tap({360, 640 - 300});
    ASSERT_TRUE(field.IsFocused());
    Type("Owl");
    // Three bytes in UTF-8, so removing just the last byte would leave broken text behind.
    Type("한");
    Key(host::render::KeyCode::Backspace);  // removes the whole Hangul character
    Type("ette!");
    Key(host::render::KeyCode::Enter);
    EXPECT_EQ(ended, "Owlett");
    EXPECT_FALSE(field.IsFocused());
}

TEST_F(ControlsTest, OneTextFieldTakesTheKeysAndAPressElsewhereEndsItsEdit) {
    auto& first = Ui("Levels", *canvas, {400, 80}, {0, 300}).AddComponent<TextField>();
    auto& second = Ui("Plays", *canvas, {400, 80}, {0, 100}).AddComponent<TextField>();
    std::string ended;
    auto subscription = first.onEndEdit.Connect([&](const std::string& text) { ended = text; });
    Tap({360, 640 - 300});
    Type("1-3");
    Tap({360, 640 - 100});
    EXPECT_EQ(ended, "1-3") << "moving to the next field ends the first one's edit";
    Type("2");
    EXPECT_EQ(first.Text(), "1-3");
    EXPECT_EQ(second.Text(), "2");
    // The second field is centred at 540 on screen and 80 high, so it covers 500 to 580, and 520
    // is a press inside it that keeps the focus.
    Tap({360, 640 - 120});  // inside the field still typed into
    EXPECT_TRUE(second.IsFocused());
    Tap({360, 640 + 300});  // empty space
    EXPECT_FALSE(second.IsFocused());
    Type("x");
    EXPECT_EQ(second.Text(), "2");
}

TEST_F(ControlsTest, DropdownOpensAListAndPicksARow) {
    Node& node = Ui("Language", *canvas, {300, 80});
    auto& dropdown = node.AddComponent<Dropdown>();
    dropdown.options = {"English", "한국어", "Deutsch"};
    // No row has this index, so the value shows whether the event came at all.
    int picked = -1;
    auto subscription = dropdown.onValueChanged.Connect([&](int value) { picked = value; });
    Tap({360, 640});
    ASSERT_TRUE(dropdown.IsOpen());
    // Half the control's 80 units lead to its lower edge at 680, two rows take 160 more, and
    // another 40 reach the middle of the third: 920.
    Tap({360, 640 + 40 + 2 * 80 + 40});  // the third row of the list below the control
    EXPECT_EQ(picked, 2);
    EXPECT_FALSE(dropdown.IsOpen());
}

TEST_F(ControlsTest, ScrollViewFlingsWithInertiaAndSpringsBackAtTheEnd) {
    Node& view = Ui("List", *canvas, {600, 600});
    view.AddComponent<host::render::RectMask>();
    auto& scroll = view.AddComponent<ScrollView>();
    Node& content = Ui("Content", view, {600, 3000});
    // Anchors and pivot at the top make position 0 mean scrolled to the top, and y grows as the
    // content moves up.
    content.rect->anchorMin = content.rect->anchorMax = {0.5f, 1};
    content.rect->pivot = {0.5f, 1};
    scroll.content = &content;
    Frames(2);
    Drag({360, 800}, {360, 500}, 5);  // a quick upward fling of 300 units
    const float released = content.rect->anchoredPosition.y;
    // Short of the full 300, because the movement before the drag threshold is not applied.
    EXPECT_GT(released, 200);  // the drag starts past the threshold
    Frames(30);
    EXPECT_GT(content.rect->anchoredPosition.y, released + 50);  // coasts on
    Frames(600);
    // Compared exactly, so the coasting has to be brought to a full stop and not just slow down
    // for ever.
    EXPECT_EQ(scroll.Velocity(), glm::vec2(0, 0));
    // Pulled past the top, it springs back to rest at the top.
    Drag({360, 500}, {360, 1200}, 10);
    Frames(10);
    Frames(120);
    EXPECT_NEAR(content.rect->anchoredPosition.y, 0, 1);
    EXPECT_NEAR(scroll.NormalizedPosition().y, 1, 0.01f);  // 1 is the top
}

TEST_F(ControlsTest, LayoutsPlaceChildrenAndFittersSizeToContent) {
    Node& column = Ui("Column", *canvas, {400, 10});
    auto& layout = column.AddComponent<VerticalLayout>();
    // The last two values are the vertical padding: 20 above and 20 below appear in the height
    // expected further down.
    layout.padding = {10, 10, 20, 20};
    layout.spacing = 5;
    layout.childAlignment = Alignment::UpperCenter;
    column.AddComponent<ContentSizeFitter>();
    Ui("A", column, {100, 50});
    Ui("B", column, {200, 30});
    Node& hidden = Ui("Hidden", column, {100, 500});
    // An inactive child must add neither its 500 units nor another spacing.
    hidden.SetActive(false);
    // Lays out at once, so the rectangles can be read without running a frame.
    RebuildLayout(column);
    EXPECT_FLOAT_EQ(column.LocalRect().size.y, 20 + 50 + 5 + 30 + 20);
    const auto b = column.Find("B")->RectInParent();
    EXPECT_FLOAT_EQ(b.min.x, -100);  // centred in the 400-wide column
    // Counted down from the top edge: 20 padding, A's 50, then 5 spacing.
    EXPECT_FLOAT_EQ(b.Max().y, column.LocalRect().Max().y - 20 - 50 - 5);

    // Three cells need 3 * 100 + 2 * 10 = 320 of the 330 units, and a fourth would not fit, so
    // seven cells make rows of 3, 3 and 1.
    Node& grid = Ui("Grid", *canvas, {330, 10});
    auto& cells = grid.AddComponent<GridLayout>();
    cells.cellSize = {100, 100};
    cells.spacing = {10, 10};
    for (int i = 0; i < 7; ++i)
        Ui("Cell", grid, {1, 1});
    auto& fit = grid.AddComponent<ContentSizeFitter>();
    fit.verticalFit = FitMode::PreferredSize;
    // The cells were added with a size of 1 by 1; the layout sets them to cellSize.
    Frames(1);  // layout runs in LateUpdate
    EXPECT_FLOAT_EQ(grid.LocalRect().size.y, 3 * 100 + 2 * 10);
    const auto last = grid.Child(6)->RectInParent();
    EXPECT_FLOAT_EQ(last.min.x, grid.LocalRect().min.x);  // the seventh starts the third row
}

TEST_F(ControlsTest, AColumnFlowGoesOnInANextColumnOnceItsHeightIsUsedUp) {
    for (const bool fromRight : {false, true}) {
        Node& bar = Ui("Bar", *canvas, {150, 300});
        auto& flow = bar.AddComponent<ColumnFlowLayout>();
        flow.spacing = 10;
        flow.columnSpacing = 6;
        flow.fromRight = fromRight;
        Node& a = Ui("A", bar, {100, 100});
        Ui("B", bar, {140, 100});
        Node& c = Ui("C", bar, {80, 120});  // 100 + 10 + 100 + 10 + 120 passes 300
        Node& d = Ui("D", bar, {60, 50});
        Ui("Hidden", bar, {100, 500}).SetActive(false);
        RebuildLayout(bar);
        const host::Rect box = bar.LocalRect();
        // The first column is as wide as B and holds A centred; C starts the second beside it.
        const float first = fromRight ? box.Max().x - 140 : box.min.x;
        const float second = fromRight ? first - 6 - 80 : first + 140 + 6;
        // B makes the column 140 wide, so A with its 100 is set in by (140 - 100) / 2 = 20 from
        // either side.
        EXPECT_FLOAT_EQ(a.RectInParent().min.x, first + 20) << fromRight;
        EXPECT_FLOAT_EQ(a.RectInParent().Max().y, box.Max().y) << fromRight;
        EXPECT_FLOAT_EQ(c.RectInParent().min.x, second) << fromRight;
        EXPECT_FLOAT_EQ(c.RectInParent().Max().y, box.Max().y) << fromRight;
        EXPECT_FLOAT_EQ(d.RectInParent().min.x, second + 10) << fromRight;
        // Below C's 120 and a spacing of 10. D's inset of 10 is half of what C's 80 leaves beside
        // its 60.
        EXPECT_FLOAT_EQ(d.RectInParent().Max().y, box.Max().y - 130) << fromRight;
        // The widths of both columns and the gap make 226. The height is that of the taller
        // column, 100 + 10 + 100 = 210 against 120 + 10 + 50 = 180, and not the bar's 300.
        EXPECT_EQ(flow.Preferred(), glm::vec2(140 + 6 + 80, 210)) << fromRight;
        // Clears the canvas for the second pass, which builds the same bar from the right.
        bar.Destroy();
    }
}

}  // namespace
