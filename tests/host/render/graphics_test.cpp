// Scenes drawn through the render system: world sprites, canvases, masks and sort order, checked
// on real pixels offscreen and, with no renderer, on the collected draw list.
#include "host/render/graphics.h"

#include <gtest/gtest.h>

#include "host/core/app.h"
#include "host/render/material_block.h"
#include "host/render/window.h"
#include "host/scene/scene.h"

namespace {

using namespace host::render;
using host::Node;
using host::Ref;

class GraphicsTest : public ::testing::Test {
  protected:
    GraphicsTest() {
        // An 8x4 atlas: a red and a blue sprite of 4x4 pixels each, 100 units (one world unit) wide.
        Image pixels(8, 4, {255, 0, 0, 255});
        for (int x = 4; x < 8; ++x) {
            for (int y = 0; y < 4; ++y)
                pixels.Set(x, y, {0, 0, 255, 255});
        }
        atlas = SpriteAtlas::FromImage(pixels,
                                       {{.name = "red", .x = 0, .width = 4, .height = 4},
                                        {.name = "blue", .x = 4, .width = 4, .height = 4}},
                                       0.04f);
        scenes.Register("Main", [](host::Scene&) {});
        scene = scenes.Load("Main")->GetScene();
        app.RunFrame();  // the scene activates at the end of a frame
    }

    Node& Add(const char* name, Node* parent = nullptr) {
        Ref<Node> node = Node::Create(name, parent);
        if (!parent) scene->AddRoot(*node);
        return *node;
    }
    SpriteRenderer& Sprite(Node& node, const char* name, int order, SortingLayer layer = SortingLayer::Game) {
        auto& sprite = node.AddComponent<SpriteRenderer>();
        sprite.sprite = atlas->Find(name);
        sprite.sortingLayer = layer;
        sprite.sortingOrder = order;
        return sprite;
    }
    Image DrawFrame() {
        std::string error;
        if (!window) window = Window::Open({.width = 72, .height = 128, .offscreen = true}, &error);
        if (!renderer) renderer = Renderer::Create(&error);
        if (!target) target = RenderTarget::Create(72, 128);
        system.Draw(*renderer, target.Get(), 72, 128);
        return renderer->ReadPixels();
    }

    host::App app{host::AppOptions{.virtualClock = true}};
    host::SceneManager& scenes = app.Service<host::SceneManager>();
    host::Scene* scene = nullptr;
    RenderSystem system;
    Ref<SpriteAtlas> atlas;
    Ref<Window> window;
    Ref<Renderer> renderer;
    Ref<RenderTarget> target;
};

TEST_F(GraphicsTest, WorldSpritesSortByLayerAndOrderNotByHierarchy) {
    Node& camera = Add("Camera");
    camera.AddComponent<Camera>().background = {0, 0, 0, 1};
    Node& back = Add("Back");
    Node& front = Add("Front");
    Sprite(front, "blue", 5);
    Sprite(back, "red", 2, SortingLayer::GameFront);  // a later layer wins over a higher order
    const auto image = DrawFrame();
    EXPECT_EQ(image.At(36, 64), (Rgba{255, 0, 0, 255}));
    // One world unit is 10 pixels on a 72x128 screen showing 7.2 x 12.8 world units.
    EXPECT_EQ(image.At(36 + 8, 64), (Rgba{0, 0, 0, 255}));
}

TEST_F(GraphicsTest, CanvasDrawsInHierarchyOrderAboveTheWorldAndFades) {
    Add("Camera").AddComponent<Camera>();
    Sprite(Add("World"), "red", 100, SortingLayer::GameEffect);
    Node& canvas = Add("Canvas");
    canvas.AddComponent<Canvas>();
    Node& panel = Add("Panel", &canvas);
    panel.EnsureRect().sizeDelta = {360, 640};
    auto& image = panel.AddComponent<UiImage>();
    image.colour = {0, 255, 0, 255};
    Node& child = Add("Child", &panel);
    child.EnsureRect().sizeDelta = {100, 100};
    child.AddComponent<UiImage>().colour = {0, 0, 255, 255};
    auto pixels = DrawFrame();
    EXPECT_EQ(pixels.At(36, 64), (Rgba{0, 0, 255, 255}));  // child over panel over world
    EXPECT_EQ(pixels.At(20, 64), (Rgba{0, 255, 0, 255}));
    panel.AddComponent<CanvasGroup>().alpha = 0;
    pixels = DrawFrame();
    EXPECT_EQ(pixels.At(36, 64), (Rgba{255, 0, 0, 255}));  // the faded group shows the world
}

TEST_F(GraphicsTest, RectMaskClipsAndInverseMaskHides) {
    Add("Camera").AddComponent<Camera>().background = {0, 0, 0, 1};
    Node& canvas = Add("Canvas");
    canvas.AddComponent<Canvas>();
    Node& viewport = Add("Viewport", &canvas);
    viewport.EnsureRect().sizeDelta = {360, 360};
    auto& mask = viewport.AddComponent<RectMask>();
    Node& content = Add("Content", &viewport);
    content.EnsureRect().sizeDelta = {720, 360};
    content.AddComponent<UiImage>().colour = {255, 255, 255, 255};
    auto pixels = DrawFrame();
    EXPECT_EQ(pixels.At(36, 64), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixels.At(4, 64), (Rgba{0, 0, 0, 255}));  // clipped outside the viewport
    mask.inverse = true;
    pixels = DrawFrame();
    EXPECT_EQ(pixels.At(36, 64), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixels.At(4, 64), (Rgba{255, 255, 255, 255}));
}

TEST_F(GraphicsTest, CollectsWithNoRendererAndSkipsInactiveNodes) {
    Node& a = Add("A");
    Sprite(a, "red", 0);
    Node& b = Add("B");
    Sprite(b, "blue", 0);
    b.SetActive(false);
    DrawList list;
    system.Collect(list, 720, 1280);
    EXPECT_EQ(list.ItemCount(), 1u);
    EXPECT_EQ(system.ScreenToWorld({360, 640}), glm::vec2(0, 0));
    const glm::vec2 corner = system.ScreenToWorld({0, 0});
    EXPECT_NEAR(corner.x, -3.6f, 1e-4f);
    EXPECT_NEAR(corner.y, 6.4f, 1e-4f);
}

TEST_F(GraphicsTest, ASwitchedOffCanvasHidesItsSubtreeAndASwitchedOffRaycasterOnlyItsPointer) {
    Node& root = Add("Canvas");
    root.AddComponent<Canvas>();
    Node& shown = Add("Shown", &root);
    shown.EnsureRect();
    shown.AddComponent<UiImage>();
    auto& nested = shown.AddComponent<Canvas>();
    auto& raycaster = shown.AddComponent<Raycaster>();
    DrawList list;
    system.Collect(list, 720, 1280);
    EXPECT_EQ(list.ItemCount(), 1u);
    EXPECT_EQ(system.PickGraphic({0, 0}), shown.GetComponent<UiImage>());
    raycaster.SetEnabled(false);  // still drawn, no longer hit
    system.Collect(list, 720, 1280);
    EXPECT_EQ(list.ItemCount(), 1u);
    EXPECT_EQ(system.PickGraphic({0, 0}), nullptr);
    raycaster.SetEnabled(true);
    nested.SetEnabled(false);  // neither drawn nor hit
    system.Collect(list, 720, 1280);
    EXPECT_EQ(list.ItemCount(), 0u);
    EXPECT_EQ(system.PickGraphic({0, 0}), nullptr);
}

// A screen whose raycaster is off takes no pointer: an element on it takes one again only where a
// canvas of its own sorts it apart with a raycaster of its own (lifted over a dimmed screen).
TEST_F(GraphicsTest, ALiftedCanvasWithItsOwnRaycasterTakesThePointerOnAScreenThatIsNotLive) {
    Node& root = Add("Canvas");
    root.AddComponent<Canvas>();
    Node& screen = Add("Screen", &root);
    screen.AddComponent<Raycaster>().SetEnabled(false);
    auto image = [&](const char* name) -> Node& {
        Node& node = Add(name, &screen);
        node.EnsureRect();
        node.AddComponent<UiImage>();
        return node;
    };
    Node& lifted = image("Lifted");
    auto& canvas = lifted.AddComponent<Canvas>();
    lifted.AddComponent<Raycaster>();
    DrawList list;
    system.Collect(list, 720, 1280);
    EXPECT_EQ(system.PickGraphic({0, 0}), nullptr) << "a canvas that sorts with its parent stays off";
    canvas.overrideSorting = true;
    system.Collect(list, 720, 1280);
    EXPECT_EQ(system.PickGraphic({0, 0}), lifted.GetComponent<UiImage>());
    lifted.GetComponent<Raycaster>()->SetEnabled(false);
    system.Collect(list, 720, 1280);
    EXPECT_EQ(system.PickGraphic({0, 0}), nullptr);
}

// Two sprites share the scrolling material; each scrolls by its own block, and a plain material
// ignores one.
TEST_F(GraphicsTest, ARenderersOwnTextureOffsetScrollsOnlyItsScrollingMaterial) {
    Node& a = Add("A");
    Sprite(a, "red", 0).material = "TextureScroll";
    Node& b = Add("B");
    Sprite(b, "red", 1).material = "TextureScroll";
    Node& c = Add("C");
    Sprite(c, "blue", 2);
    MaterialBlock::Of(a).SetTextureOffset(MaterialBlock::kMainTexture, {0.25f, -0.5f});
    MaterialBlock::Of(c).SetTextureOffset(MaterialBlock::kMainTexture, {0.75f, 0});
    MaterialBlock::Of(b).SetTextureOffset("_MainTex2", {0.5f, 0.5f});  // not the drawn texture
    MaterialBlock::Of(b).SetFloat("_TintAlpha", 0.3f);
    EXPECT_EQ(&MaterialBlock::Of(b), b.GetComponent<MaterialBlock>());
    EXPECT_FLOAT_EQ(MaterialBlock::Of(b).GetFloat("_TintAlpha"), 0.3f);
    EXPECT_FLOAT_EQ(MaterialBlock::Of(b).GetFloat("_RefStrength", -1), -1);
    EXPECT_EQ(MaterialBlock::Of(b).GetTextureScale("_MainTex2"), glm::vec2(1, 1));

    DrawList list;
    system.Collect(list, 720, 1280);
    PreparedFrame frame;
    PrepareBatches(list, frame);
    ASSERT_EQ(frame.batches.size(), 3u);  // the scrolls differ, so no two share a draw
    EXPECT_EQ(frame.batches[0].state.scroll, glm::vec2(0.25f, -0.5f));
    EXPECT_EQ(frame.batches[1].state.scroll, glm::vec2(0, 0));
    EXPECT_EQ(frame.batches[2].state.scroll, glm::vec2(0, 0));
}

}  // namespace
