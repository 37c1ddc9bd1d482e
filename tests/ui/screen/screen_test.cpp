/*
 * Checks the screen layer's helpers: safe-area adjustments, sorting orders passed from canvas to
 * canvas, the booster mask, small conversions and caches, and snapshots drawn through a camera of
 * their own. Layout and sorting tests build nodes under the scene's canvas, run a frame where a
 * component works by itself, and compare the numbers it wrote. The drawing tests need a real
 * offscreen window and are skipped where none can be opened. Screen size, current mask, wait
 * cache, target pool and snapshot renderer are reached through shared accessors, so what one step
 * leaves there is seen by the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "foundation/scene/safe_area.h"
#include "host/render/graphics.h"
#include "host/render/window.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"
#include "ui/screen/extensions.h"
#include "ui/screen/mask_handler.h"
#include "ui/screen/screen_helpers.h"
#include "ui/screen/snapshots.h"

namespace {

using host::Rect;
using host::render::Canvas;

TEST(CustomSafeAreaTest, KeepsSixtyPercentOfEachInsetOrDropsTheSideThatIsCleared) {
    struct Case {
        bool top, bottom;
        Rect area;      // fractions: x, y, width, height
        Rect expected;  // with its top edge at min.y + size.y
    };
    // An inset of 0.05 kept at sixty percent is 0.03, so the first area runs from 0.03 to 0.97 and
    // is 0.94 high. Clearing the bottom puts the lower corner at 0, 0; clearing the top puts the
    // upper corner at 1, 1. That reaches sideways too: in the third case the left edge stays at
    // 0.1 while the width grows from 0.8 to 0.9, taking the right edge to 1.
    const std::vector<Case> cases = {
        {true, true, {{0, 0.05f}, {1, 0.9f}}, {{0, 0.03f}, {1, 0.94f}}},
        {true, false, {{0, 0.05f}, {1, 0.9f}}, {{0, 0}, {1, 0.97f}}},
        {false, true, {{0.1f, 0.05f}, {0.8f, 0.9f}}, {{0.1f, 0.03f}, {0.9f, 0.97f}}},
        {false, false, {{0.1f, 0.05f}, {0.8f, 0.9f}}, {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " bottom " << c.bottom);
        ui::CustomSafeArea extension;
        extension.top = c.top;
        extension.bottom = c.bottom;
        // A copy, because ChangeSafeAreaInRatio rewrites the rectangle it is given.
        Rect area = c.area;
        extension.ChangeSafeAreaInRatio(area);
        EXPECT_NEAR(area.min.x, c.expected.min.x, 1e-5f);
        EXPECT_NEAR(area.min.y, c.expected.min.y, 1e-5f);
        EXPECT_NEAR(area.size.x, c.expected.size.x, 1e-5f);
        EXPECT_NEAR(area.size.y, c.expected.size.y, 1e-5f);
    }
}

class ScreenTest : public test::UiScene {
  protected:
    // Reuses a canvas the node already has, so it also serves to renumber the scene's root canvas.
    // The reference returned lets a test set more on it, such as the layer.
    Canvas& CanvasOn(host::Node& node, int order) {
        Canvas* found = node.GetComponent<Canvas>();
        auto& own = found ? *found : node.AddComponent<Canvas>();
        own.sortingOrder = order;
        return own;
    }
};

TEST_F(ScreenTest, TheSimpleSafeAreaMovesOrGrowsByHalfTheTopInset) {
    auto& screen = foundation::DeviceScreen::Get();
    screen.width = 1080;
    screen.height = 2340;
    // The area starts at y 0, so all the missing height is at the top: 2340 - 2260 = 80, and half
    // of it, 40, is the step in every case below.
    screen.safeArea = {{0, 0}, {1080, 2260}};  // 80 pixels of notch
    struct Case {
        ui::SimpleSafeArea::Type type;
        ui::SimpleSafeArea::Direction move;
        glm::vec2 position, size;
    };
    // Move shifts the position by 40 and keeps the size. Expand and Shrink keep the position and
    // change the height: 100 + 40 = 140 and 100 - 40 = 60.
    const std::vector<Case> cases = {
        {ui::SimpleSafeArea::Type::Move, ui::SimpleSafeArea::Direction::Down, {0, -40}, {200, 100}},
        {ui::SimpleSafeArea::Type::Move, ui::SimpleSafeArea::Direction::Up, {0, 40}, {200, 100}},
        {ui::SimpleSafeArea::Type::Expand, ui::SimpleSafeArea::Direction::Down, {0, 0}, {200, 140}},
        {ui::SimpleSafeArea::Type::Shrink, ui::SimpleSafeArea::Direction::Down, {0, 0}, {200, 60}},
    };
    for (const Case& c : cases) {
        // A new node for each case, since the component has already changed the rectangle of the
        // one before.
        host::Node& node = Ui("Bar", *canvas, {200, 100});
        auto& area = node.AddComponent<ui::SimpleSafeArea>();
        area.type = c.type;
        area.move = c.move;
        Frames(1);
        EXPECT_EQ(node.rect->anchoredPosition, c.position);
        EXPECT_EQ(node.rect->sizeDelta, c.size);
    }
    // Read once for the run.
    screen.safeArea = {{0, 0}, {1080, 2340}};
    // The inset is gone from the screen by now, yet the 80 read earlier still comes back.
    EXPECT_FLOAT_EQ(ui::SimpleSafeArea::SizeDifference(), 80);
}

TEST_F(ScreenTest, ListedChildrenSortAboveTheCanvasOneStepApart) {
    // Orders count up from this one in steps of ten by place in the list: 200 + 10 = 210 for the
    // first child, 240 for the fourth.
    CanvasOn(*canvas, 200);
    std::vector<host::Node*> children;
    for (const char* name : {"Glow", "Nothing", "Front", "Badge"})
        children.push_back(&Ui(name, *canvas, {10, 10}));
    CanvasOn(*children[0], 0);
    auto& sprite = children[2]->AddComponent<host::render::SpriteRenderer>();
    // Starts on another layer, to show that the update replaces the layer as well as the order.
    CanvasOn(*children[3], 0).sortingLayer = host::render::SortingLayer::Front;
    auto& order = canvas->AddComponent<ui::CanvasUpdateChildrenOrder>();
    for (host::Node* child : children)
        order.orderedChildren.emplace_back(child);
    // Called directly, so no frame has to pass before the orders are read.
    order.UpdateChildrenOrder();
    EXPECT_EQ(children[0]->GetComponent<Canvas>()->sortingOrder, 210);
    EXPECT_EQ(sprite.sortingOrder, 230) << "the entry with nothing to sort still takes its step";
    EXPECT_EQ(sprite.sortingLayer, host::render::SortingLayer::Canvas);
    EXPECT_EQ(children[3]->GetComponent<Canvas>()->sortingOrder, 240);
    EXPECT_EQ(children[3]->GetComponent<Canvas>()->sortingLayer, host::render::SortingLayer::Canvas);
}

TEST_F(ScreenTest, ACanvasFollowsItsParentCanvasAndWritesNothingWhileItStands) {
    Canvas& parent = CanvasOn(*canvas, 100);
    host::Node& node = Ui("Panel", *canvas, {10, 10});
    Canvas& own = CanvasOn(node, 0);
    auto& follow = node.AddComponent<ui::CanvasUpdateSortingOrder>();
    follow.parentCanvas = &parent;
    follow.additionalSortingOrder = 5;
    Frames(1);
    // The parent's 100 plus the additional 5.
    EXPECT_EQ(own.sortingOrder, 105);
    parent.sortingOrder = 300;
    Frames(1);
    EXPECT_EQ(own.sortingOrder, 305);
    own.sortingOrder = 7;  // set by someone else; the parent has not moved
    // A component that wrote on every frame would put 305 back here; it writes only when the
    // parent's order has changed.
    Frames(2);
    EXPECT_EQ(own.sortingOrder, 7);
}

TEST_F(ScreenTest, AnObjectWithItsOwnCanvasSitsAboveTheCanvasAboveItHoweverOftenEnabled) {
    CanvasOn(*canvas, 40);
    host::Node& node = Ui("Popup", *canvas, {10, 10});
    Canvas& own = CanvasOn(node, 0);
    auto& group = node.AddComponent<host::render::SortingGroup>();
    node.AddComponent<ui::SortingOrderAutoUpdate>();
    // Each round runs the enabling again. The order is taken from the canvas above, 40 + 100 =
    // 140, with the group one higher; adding to the node's own last value instead would give 240
    // on the second round.
    for (int enabling = 0; enabling < 3; ++enabling) {
        node.SetActive(false);
        node.SetActive(true);
        EXPECT_EQ(own.sortingOrder, 140);
        EXPECT_EQ(group.sortingOrder, 141);
        EXPECT_EQ(group.sortingLayer, host::render::SortingLayer::Canvas);
    }
}

// ---- the booster mask

class FakeBooster : public ui::IBoosterButton {
  public:
    // The same values that SetSortingOrderToDefault restores, so a button never lifted and one put
    // back look alike.
    std::string layer = "default";
    int order = 0;
    void SetSortingOrder(const std::string& layerName, int sortingOrder) override {
        layer = layerName;
        order = sortingOrder;
    }
    void SetSortingOrderToDefault() override {
        layer = "default";
        order = 0;
    }
};

// Fills in what the mask handler leaves to its subclass: which boosters there are, their buttons,
// and the layer and order a lifted one gets. It also records each selection it is handed.
class PlayMask : public ui::MaskHandler {
  public:
    FakeBooster fireball, tornado;
    std::vector<ui::BoosterType> handed;
    void UpdateBoosterOrderInLayerSelf(ui::BoosterType selected) override {
        handed.push_back(selected);
        // Goes over both boosters each time, not just the chosen one, so that a button lifted
        // earlier is put back when the choice changes.
        for (auto type : {ui::BoosterType::FIREBALL, ui::BoosterType::TORNADO})
            ToggleBoosterOrderInLayer(type, selected);
    }
    void UpdateBoosterOrderInLayerToDefaultSelf() override {
        // NONE matches neither booster, so both return to their defaults. The call also adds NONE
        // to the handed list, which the test reads.
        UpdateBoosterOrderInLayerSelf(ui::BoosterType::NONE);
    }
    int GetBoosterOrderInLayer() override { return 10000; }
    std::string GetBoosterSortingLayerName() override { return "Front"; }

  protected:
    ui::IBoosterButton* GetBoosterButton(ui::BoosterType type) override {
        if (type == ui::BoosterType::FIREBALL) return &fireball;
        if (type == ui::BoosterType::TORNADO) return &tornado;
        // A booster this mask has no button for gives null.
        return nullptr;
    }
};

TEST_F(ScreenTest, TheMaskDimsForAChosenBoosterAndLiftsOnlyItsButton) {
    host::Node& node = Ui("Mask", *canvas, {720, 1280});
    host::Node& dim = Ui("Dim", node, {720, 1280});
    auto& mask = node.AddComponent<PlayMask>();
    // Adding the component is enough to make it the current handler and to hide the dimming child.
    ASSERT_EQ(ui::MaskHandler::CurrentMaskHandler(), &mask);
    EXPECT_FALSE(dim.IsActiveSelf());

    // A static call that names no mask: it acts on the current handler, so the effects are looked
    // for on this one.
    ui::MaskHandler::ToggleBoosterMask(ui::BoosterType::TORNADO, false);
    EXPECT_TRUE(dim.IsActiveSelf());
    EXPECT_EQ(mask.tornado.layer, "Front");
    EXPECT_EQ(mask.tornado.order, 10000);
    EXPECT_EQ(mask.fireball.layer, "default");
    EXPECT_EQ(ui::MaskHandler::GetCurrentBoosterSortingLayerName(), "Front");

    ui::MaskHandler::ToggleBoosterMask(ui::BoosterType::NONE, false);
    EXPECT_FALSE(dim.IsActiveSelf());
    EXPECT_EQ(mask.handed.back(), ui::BoosterType::NONE);
    EXPECT_EQ(mask.tornado.layer, "default");
}

// ---- extensions and caches

TEST(ExtensionsTest, SecondsBecomeWholeMillisecondsTowardZero) {
    // -0.0009 s is -0.9 ms and becomes 0, where rounding down would give -1; 1.2345 s is 1234.5 ms
    // and loses its half.
    const std::vector<std::pair<float, int>> cases = {
        {1.2345f, 1234}, {-0.0009f, 0}, {0.5f, 500}, {-1.5f, -1500}};
    for (const auto& [seconds, milliseconds] : cases)
        EXPECT_EQ(ui::Extensions::ToMilliseconds(seconds), milliseconds) << seconds;
}

TEST(ExtensionsTest, ACompletionSourceGivesItsResultOnlyOnceSucceeded) {
    host::CompletionSource<int> pending, failed, done;
    failed.TrySetError(std::make_exception_ptr(std::runtime_error("no answer")));
    done.TrySetResult(7);
    // A source still pending gives the default of its type, 0 for int, without waiting. A failed
    // one does the same, and its stored error is not thrown.
    EXPECT_EQ(ui::Extensions::GetResultOrDefault(pending), 0);
    EXPECT_EQ(ui::Extensions::GetResultOrDefault(failed), 0);
    EXPECT_EQ(ui::Extensions::GetResultOrDefault(done), 7);
    EXPECT_FALSE(ui::Extensions::IsSuccess(failed));
    EXPECT_TRUE(ui::Extensions::IsSuccess(done));
}

TEST_F(ScreenTest, EdgesMoveOneSideOfARectangleAndNativeSizePinsItsAnchors) {
    host::Node& node = Ui("Panel", *canvas, {0, 0});
    // With the anchors at the parent's corners and no size of its own, the node fills the parent,
    // so each edge set below is a distance inward from the parent's edge.
    node.rect->anchorMin = {0, 0};
    node.rect->anchorMax = {1, 1};
    ui::Extensions::SetRight(node, 20);
    ui::Extensions::SetTop(node, 30);
    ui::Extensions::SetLeft(node, 5);
    const host::Rect inParent = node.RectInParent();
    const host::Rect parent = canvas->LocalRect();
    EXPECT_NEAR(inParent.Max().x, parent.Max().x - 20, 1e-3f);
    EXPECT_NEAR(inParent.Max().y, parent.Max().y - 30, 1e-3f);
    EXPECT_NEAR(inParent.min.x, parent.min.x + 5, 1e-3f);
    // No call touched this side; setting the top or the right must not shift the whole rectangle.
    EXPECT_NEAR(inParent.min.y, parent.min.y, 1e-3f) << "the bottom stays";

    host::render::Sprite sprite;
    sprite.width = 200;
    sprite.height = 100;
    sprite.size = {200, 100};  // at one pixel per unit
    auto& image = node.AddComponent<host::render::UiImage>();
    image.sprite = &sprite;
    // The scale multiplies the sprite's size: 200 x 100 becomes 400 x 200. The anchors have to
    // meet in one point, because between stretched anchors sizeDelta is added to the parent's
    // extent and is not the size itself.
    ui::Extensions::SetNativeSize(image, 2);
    EXPECT_EQ(node.rect->anchorMax, node.rect->anchorMin);
    EXPECT_EQ(node.rect->sizeDelta, glm::vec2(400, 200));

    host::Node& child = Ui("Child", node, {10, 10});
    child.SetActive(false);
    EXPECT_EQ(ui::Extensions::ActivateChild(node, ""), nullptr);
    EXPECT_FALSE(child.IsActiveSelf());
    EXPECT_EQ(ui::Extensions::ActivateChild(node, "Child"), &child);
    EXPECT_TRUE(child.IsActiveSelf());
}

TEST_F(ScreenTest, TimedWaitsAreSharedPerExactValue) {
    const ui::TimedWait& half = ui::YieldInstructionCache::WaitForSeconds(0.5f);
    EXPECT_EQ(&ui::YieldInstructionCache::WaitForSeconds(0.5f), &half);
    // The key is the exact float with no tolerance, so a value this close still gets an entry of
    // its own. The first entry is referred to across this insertion and must not move.
    EXPECT_NE(&ui::YieldInstructionCache::WaitForSeconds(0.50001f), &half);
    // Counts the whole cache, so it also relies on nothing having been cached before this test.
    EXPECT_EQ(ui::YieldInstructionCache::Count(), 2u);
}

// ---- snapshots

TEST(SnapshotTest, HalfTheScreenRoundsHalvesToEven) {
    // 1125 / 2 = 562.5 goes down to 562 and 1127 / 2 = 563.5 goes up to 564, the even neighbour
    // each time. Cutting off the fraction would give 563 for the second, and rounding halves up
    // would give 563 for the first.
    const std::vector<std::pair<int, int>> cases = {
        {1080, 540}, {2340, 1170}, {1125, 562}, {2436, 1218}, {1127, 564}};
    for (const auto& [side, half] : cases)
        EXPECT_EQ(ui::ScreenshotManager::HalfSize(side), half) << side;
}

class SnapshotDrawTest : public test::UiScene {
  protected:
    // The window comes first, then the renderer, which is placed in the shared SnapshotRenderer
    // where the helpers look for it. If either cannot be made, the skip ends the setup and the
    // test body does not run.
    void SetUp() override {
        std::string error;
        window = host::render::Window::Open({.width = 72, .height = 128, .offscreen = true}, &error);
        if (!window) GTEST_SKIP() << "no offscreen window: " << error;
        ui::SnapshotRenderer::Get().renderer = host::render::Renderer::Create(&error);
        if (!ui::SnapshotRenderer::Get().renderer) GTEST_SKIP() << error;
    }
    // A member rather than a local, so the window stays open while the test draws.
    host::Ref<host::render::Window> window;
};

TEST_F(SnapshotDrawTest, ShotsDrawThroughTheirOwnCameraAndAreReleasedTogether) {
    // The scene's camera clears to the default; the shot camera to a red of its own.
    host::Ref<host::Node> shot = host::Node::Create("ShotCamera");
    scene->AddRoot(*shot);
    auto& camera = shot->AddComponent<host::render::Camera>();
    camera.background = {1, 0, 0, 1};
    host::Ref<host::Node> managerNode = host::Node::Create("Screenshots");
    scene->AddRoot(*managerNode);
    auto& manager = managerNode->AddComponent<ui::ScreenshotManager>();
    manager.renderCam = &camera;
    Frames(1);
    EXPECT_FALSE(shot->IsActiveSelf()) << "the shot camera rests between shots";

    host::render::RenderTarget* first = manager.TakeScreenshot(36, 64);
    // Reads back what the renderer drew last, so it has to come before the second shot.
    const host::render::Image pixels = ui::SnapshotRenderer::Get().renderer->ReadPixels();
    ASSERT_EQ(pixels.width, 36);
    // The middle of the 36 x 64 shot. Pure red can only be this camera's own background, so the
    // scene's camera did not draw it.
    EXPECT_EQ(pixels.At(18, 32).r, 255);
    EXPECT_EQ(pixels.At(18, 32).g, 0);
    host::render::RenderTarget* second = manager.TakeScreenshot(36, 64);
    // The first target is still held by the manager, so the second shot may not draw over it.
    EXPECT_NE(first, second);
    EXPECT_EQ(manager.CameraTarget(), second);
    EXPECT_FALSE(shot->IsActiveSelf());
    // The pool is shared, so the test measures the change and not the total: two shots released
    // add two free targets.
    const std::size_t freeBefore = ui::TemporaryTargets::Get().FreeCount();
    manager.Release();
    EXPECT_EQ(ui::TemporaryTargets::Get().FreeCount(), freeBefore + 2);
    EXPECT_TRUE(manager.renderTextures.empty());
    EXPECT_EQ(manager.CameraTarget(), nullptr);

    // A texture of one frame of the camera.
    shot->SetActive(true);
    host::Ref<host::render::Texture> texture = ui::RenderTextureHelper::RenderTexture2D(camera, 20, 30);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 20);
    ui::RenderTextureHelper::Release(texture);
    // Release takes the caller's reference and clears it, so the texture cannot be used by mistake
    // afterwards.
    EXPECT_FALSE(texture);
}

TEST_F(SnapshotDrawTest, ACameraWithASubjectDrawsThatRootAloneWithTheWindowsRenderer) {
    // The scene's own canvas is green all over; the subject is a root canvas of its own that
    // holds a blue square in its middle.
    Ui("Green", *canvas, {2000, 2000}).AddComponent<host::render::UiImage>().colour = {0, 255, 0, 255};
    host::Ref<host::Node> subject = host::Node::Create("Subject");
    scene->AddRoot(*subject);
    subject->AddComponent<host::render::Canvas>();
    Ui("Blue", *subject, {200, 200}).AddComponent<host::render::UiImage>().colour = {0, 0, 255, 255};
    host::Ref<host::Node> shot = host::Node::Create("ShotCamera", subject.Get());
    auto& camera = shot->AddComponent<host::render::Camera>();
    camera.background = {1, 0, 0, 1};

    // Nothing is lent: the renderer that drew the window draws the shots.
    host::Ref<host::render::Renderer> windowRenderer = std::move(ui::SnapshotRenderer::Get().renderer);
    // Moving the renderer out empties the shared slot, and until a window has been drawn there is
    // nothing to fall back on. The local reference keeps the renderer alive for the rest of the
    // test.
    ASSERT_EQ(ui::SnapshotRenderer::Renderer(), nullptr);
    auto& system = app.Service<host::render::RenderSystem>();
    // Drawing the window is what makes its renderer known to the snapshots, so this has to come
    // before any RenderImage call.
    system.Draw(*windowRenderer, nullptr, 72, 128);
    ASSERT_EQ(ui::SnapshotRenderer::Renderer(), windowRenderer.Get());

    // The blue square is drawn in both cases, so the middle cannot tell them apart. The corner
    // does: with a subject only the red background is behind the square, without one the scene's
    // green canvas covers it.
    const struct {
        bool withSubject;
        host::render::Rgba middle, corner;
    } cases[] = {{true, {0, 0, 255, 255}, {255, 0, 0, 255}}, {false, {0, 0, 255, 255}, {0, 255, 0, 255}}};
    for (const auto& c : cases) {
        // Null lifts the restriction, and the camera draws every root again.
        camera.subject = c.withSubject ? subject.Get() : nullptr;
        const auto pixels = ui::RenderTextureHelper::RenderImage(camera, 36, 64);
        ASSERT_TRUE(pixels);
        // The clear colour may come back a step off full red.
        const auto near = [](host::render::Rgba a, host::render::Rgba b) {
            // Adds up the differences of the three colour channels and leaves alpha out: a red of
            // 254 against 255 gives 1 and passes, while red against green gives 510.
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 8;
        };
        EXPECT_TRUE(near(pixels->At(18, 32), c.middle)) << c.withSubject;
        EXPECT_TRUE(near(pixels->At(1, 1), c.corner)) << c.withSubject;
    }
}

}  // namespace
