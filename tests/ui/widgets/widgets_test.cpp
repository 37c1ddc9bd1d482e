/*
 * Tests button feedback, canvas conversion and a scrolling list that keeps only the rows near its
 * view. The button tests send pointer events and run enough frames for a fade to finish before
 * they compare colours or shadow offsets. The list tests move the content, run a frame and then
 * read which row indices exist. Rows supplies those rows and takes them back into a pool, so its
 * count of rows made shows how well they are reused.
 */
#include <gtest/gtest.h>

#include <deque>

#include "host/render/window.h"
#include "host/text/label.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"
#include "ui/widgets/button_helpers.h"
#include "ui/widgets/vertical_auto_content.h"

namespace {

using host::controls::SelectionState;

// The button sits in the middle of the canvas with an icon and a label as children, so a test can
// see whether feedback reaches the whole subtree. Only the label has a shadow.
class ButtonHelpersTest : public test::UiScene {
  protected:
    ButtonHelpersTest() {
        button = &Ui("Play", *canvas, {300, 120});
        auto& back = button->AddComponent<host::render::UiImage>();
        graphics = &button->AddComponent<ui::ButtonGraphics>();
        graphics->targetGraphic = &back;
        icon = &Ui("Icon", *button, {60, 60}, {-100, 0}).AddComponent<host::render::UiImage>();
        label = &Ui("Label", *button, {200, 80}).AddComponent<host::text::Label>();
        label->SetText("Play");
        label->effects.shadow = true;
        label->effects.shadowOffset = {4, -4};
    }
    // The colour table holds channels of 0 to 255, while GetColour gives 0 to 1, so 255 becomes 1.
    static glm::vec4 Colour(const host::render::Rgba& rgba) {
        return glm::vec4(rgba.r, rgba.g, rgba.b, rgba.a) / 255.0f;
    }
    static void ExpectColour(const host::render::Renderable& graphic, glm::vec4 colour) {
        const glm::vec4 shown = graphic.GetColour();
        // The tolerance of 0.01 is about two and a half steps of 1/255, enough to absorb rounding.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(shown[i], colour[i], 0.01f) << graphic.GetNode().name << " channel " << i;
    }
    // Press leaves the pointer down until Release is sent. Both use the centre of the button, so
    // the release lands on what was pressed.
    void Press() { Send(host::render::PlatformEvent::Type::PointerDown, {360, 640}); }
    void Release() { Send(host::render::PlatformEvent::Type::PointerUp, {360, 640}); }

    host::Node* button = nullptr;
    ui::ButtonGraphics* graphics = nullptr;
    host::render::UiImage* icon = nullptr;
    host::text::Label* label = nullptr;
};

TEST_F(ButtonHelpersTest, EveryGraphicOfTheButtonTakesItsStateColour) {
    const glm::vec4 pressed = Colour(graphics->colours[static_cast<int>(SelectionState::Pressed)]);
    const glm::vec4 normal = Colour(graphics->colours[static_cast<int>(SelectionState::Normal)]);
    const glm::vec4 disabled = Colour(graphics->colours[static_cast<int>(SelectionState::Disabled)]);
    Frames(1);
    // The three are the background, the icon and the label.
    EXPECT_EQ(graphics->Graphics().size(), 3u);
    Press();
    Frames(8);  // past the fade
    // The casts bring the three pointers to one type, which the braced list needs.
    for (const host::render::Renderable* graphic :
         {graphics->targetGraphic.Get(), static_cast<host::render::Renderable*>(icon),
          static_cast<host::render::Renderable*>(label)})
        ExpectColour(*graphic, pressed);
    Release();
    Frames(8);
    ExpectColour(*icon, normal);
    ExpectColour(*label, normal);
    graphics->SetInteractable(false);
    Frames(8);
    ExpectColour(*icon, disabled);
    ExpectColour(*label, disabled);
}

TEST_F(ButtonHelpersTest, HoldingTheButtonSinksItsShadowsAndReleasingLiftsThem) {
    auto& sink = button->AddComponent<ui::SelectableEffectShadow>();
    // The later checks rest on the label's shadow being found, so the test stops here if it is
    // not.
    ASSERT_EQ(sink.Shadows().size(), 1u);
    Press();
    Frames(7);  // a little more than the fade time of 0.1 s
    EXPECT_FLOAT_EQ(label->effects.shadowOffset.x, 0);
    EXPECT_TRUE(sink.pressed);
    Release();
    Frames(7);
    EXPECT_EQ(label->effects.shadowOffset, glm::vec2(4, -4));

    // Let go half way, it comes back from the far end over the shortened time.
    Press();
    // Three frames are about half of the fade, so the release arrives while the shadow is still
    // moving. The offset must still end on exactly (4, -4), not on a value picked up on the way.
    Frames(3);
    Release();
    Frames(7);
    EXPECT_EQ(label->effects.shadowOffset, glm::vec2(4, -4));
    EXPECT_FALSE(sink.pressed);
}

TEST_F(ButtonHelpersTest, CanvasPositionsNeedACanvas) {
    test::LogCapture log;
    // Without a canvas the position comes back unchanged and the problem is only logged.
    EXPECT_EQ(ui::CanvasConvertUtils::ConvertToCanvasPosition({1, 2, 3}, nullptr), glm::vec3(1, 2, 3));
    EXPECT_TRUE(log.Contains("the canvas is null"));
}

// Rows of 100 units, a pool of the rows handed back.
class Rows : public ui::IAutoContentGenerator {
  public:
    int made = 0;
    // Handles do not keep a row alive, so an entry may outlast its node.
    std::deque<host::Handle<host::Node>> spare;
    std::map<std::string, int> shown;

    void OnRelease(host::Node& row) override {
        row.SetActive(false);
        spare.emplace_back(&row);
    }
    host::Ref<host::Node> OnInstantiate() override {
        // Entries whose row is gone are dropped, and a new row is made only once the pool runs
        // out. The oldest spare goes out first.
        while (!spare.empty()) {
            host::Ref<host::Node> row = spare.front().Lock();
            spare.pop_front();
            if (row) return row;
        }
        ++made;
        host::Ref<host::Node> row = host::Node::Create("Row");
        row->EnsureRect().sizeDelta = {600, 100};
        return row;
    }
    void OnUpdateItemInfo(int index, host::Node& row) override { row.name = "Row " + std::to_string(index); }
    // One hundred rows of 100 units each, so the last index is 99.
    float GetTotalSize() override { return 100 * 100; }
    float GetSize(int) override { return 100; }
};

class VerticalAutoContentTest : public test::UiScene {
  protected:
    VerticalAutoContentTest() {
        auto& viewport = Ui("Viewport", *canvas, {600, 350});
        auto& contentNode = Ui("Content", viewport, {600, 0});
        // With anchor and pivot at the top, the content's y is the distance scrolled, and rows lie
        // at negative y below it.
        contentNode.rect->anchorMin = contentNode.rect->anchorMax = {0.5f, 1};
        contentNode.rect->pivot = {0.5f, 1};
        content = &contentNode.AddComponent<ui::VerticalAutoContent>();
        content->viewportRect = &viewport;
        content->SetGenerator(&rows);
    }
    // Needs at least one created row, since it reads the first and last keys. It does not notice a
    // gap between them, so the tests compare the size as well.
    std::pair<int, int> Span() const {
        const auto& created = content->CreatedObjects();
        return {created.begin()->first, created.rbegin()->first};
    }
    // Only moves the content; the rows follow on the next frame.
    void ScrollTo(float y) { content->GetNode().rect->anchoredPosition.y = y; }

    Rows rows;
    ui::VerticalAutoContent* content = nullptr;
};

TEST_F(VerticalAutoContentTest, HoldsOnlyTheRowsInViewAndReusesThem) {
    Frames(1);
    // The view is 350 high and covers 0 to 350, which reaches into row 3 (300 to 400).
    EXPECT_EQ(Span(), std::make_pair(0, 3));
    EXPECT_EQ(content->GetNode().rect->sizeDelta.y, 10000);
    const host::Node* third = content->CreatedObjects().at(2).Get();
    EXPECT_EQ(third->name, "Row 2");
    // The row's position is its centre: 200 units of rows above it plus half of its own 100.
    EXPECT_FLOAT_EQ(third->rect->anchoredPosition.y, -250);

    // Steps of 25 are shorter than a row, so rows enter and leave one at a time.
    for (float y = 0; y <= 1000; y += 25) {
        ScrollTo(y);
        Frames(1);
    }
    // The view covers 1000 to 1350. Rows 10 to 13 lie in it, and row 9 stays because it ends
    // exactly at 1000.
    EXPECT_EQ(Span(), std::make_pair(9, 13));
    EXPECT_EQ(content->CreatedObjects().size(), 5u);
    EXPECT_LE(rows.made, 6);  // rows that left the view came back for the ones entering it

    for (float y = 1000; y >= 0; y -= 25) {
        ScrollTo(y);
        Frames(1);
    }
    EXPECT_EQ(Span(), std::make_pair(0, 3));
    content->ClearCells();
    EXPECT_TRUE(content->CreatedObjects().empty());
}

TEST_F(VerticalAutoContentTest, AJumpOfManyRowsShowsTheRowsItLandsOn) {
    Frames(1);
    // A row that ends exactly where the view begins is kept, as at the end of a slow scroll.
    struct Jump {
        float to;
        int first, last;
    };
    // At 120 the view ends at 470, giving rows 1 to 4. At 9650 it ends at 10000, the end of the
    // content, so row 99 is the last.
    for (const auto& [to, first, last] :
         {Jump{5000, 49, 53}, Jump{120, 1, 4}, Jump{9650, 96, 99}, Jump{0, 0, 3}}) {
        ScrollTo(to);
        Frames(1);
        EXPECT_EQ(Span(), std::make_pair(first, last)) << "to " << to;
        EXPECT_EQ(content->CreatedObjects().size(), static_cast<std::size_t>(last - first + 1))
            << "to " << to;
        // Checking names and positions shows that reused rows were refreshed for their new index.
        for (const auto& [index, row] : content->CreatedObjects()) {
            EXPECT_EQ(row->name, "Row " + std::to_string(index));
            EXPECT_FLOAT_EQ(row->rect->anchoredPosition.y, -100.0f * index - 50);
        }
    }
    // New rows are made before the old ones go back, so a jump holds two views' worth at most.
    EXPECT_LE(rows.made, 10);

    // A short scroll after a long jump up brings into view a row that the jump passed over.
    for (float to : {9386.0f, 4226.0f, 4266.0f}) {
        ScrollTo(to);
        Frames(1);
    }
    EXPECT_EQ(Span(), std::make_pair(42, 46));
    EXPECT_EQ(content->CreatedObjects().size(), 5u);
}

}  // namespace
