#pragma once
// What draws in a scene: sprite renderers and masks in the world, canvases with images and masks
// for the interface, and the render system that collects them all into one sorted draw list.
// Collection needs no window, so scenes run (and can be inspected) with no renderer at all.

#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/render/renderer.h"
#include "host/render/sprite.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "host/scene/tint.h"

namespace host::render {

// Sorting layers, back to front.
enum class SortingLayer { Default, Game, GameFront, GameEffect, Canvas, MissionEffect, Tool, Front };
inline constexpr int kSortingLayerCount = 8;
// The layer of a name ("Game", "Front", ...); Default for an unknown one.
SortingLayer SortingLayerByName(const std::string& name);
const char* SortingLayerName(SortingLayer layer);

// World units per interface unit: the 720x1280 reference screen is 7.2 by 12.8 world units.
inline constexpr float kUnitsPerWorldUnit = 100.0f;
inline constexpr float kReferenceWidth = 720.0f;
inline constexpr float kReferenceHeight = 1280.0f;

class RenderContext;

// Anything that draws.
class Renderable : public Component, public Tintable {
  public:
    SortingLayer sortingLayer = SortingLayer::Default;
    int sortingOrder = 0;
    Rgba colour{255, 255, 255, 255};
    std::string material = "Default";

    // Adds this component's quads; called during collection for live components only.
    virtual void Collect(RenderContext& context) = 0;

    glm::vec4 GetColour() const override;
    void SetColour(glm::vec4 value) override;
};

// A sprite in the world, its pivot at the node's origin.
class SpriteRenderer : public Renderable {
  public:
    const Sprite* sprite = nullptr;
    ImageType drawMode = ImageType::Simple;  // Sliced uses `size`
    glm::vec2 size{0, 0};                    // world units; zero: the sprite's own size
    bool flipX = false, flipY = false;

    void Collect(RenderContext& context) override;
    glm::vec2 DrawnSize() const;
};

// Writes the shape of its sprite into the mask that "MaskSprite1".."MaskSprite3" materials test.
class SpriteMask : public Renderable {
  public:
    const Sprite* sprite = nullptr;
    glm::vec2 size{0, 0};
    float alphaCutoff = 0.2f;
    std::uint8_t maskValue = 1;  // another value keeps apart a mask drawn over the board's own
    void Collect(RenderContext& context) override;
};

// Renderers below this node sort as one unit at the group's layer and order.
class SortingGroup : public Component {
  public:
    SortingLayer sortingLayer = SortingLayer::Default;
    int sortingOrder = 0;
};

// The orthographic camera that shows the world; the first live one draws.
class Camera : public Component {
  public:
    float halfHeight = kReferenceHeight / 2 / kUnitsPerWorldUnit;  // world units
    glm::vec4 background{0.08f, 0.06f, 0.2f, 1};
    int eventMask = ~0;  // collider layers that pointer events reach through this camera
    // When set, the camera looks at this root alone (a picture of one object made while other
    // screens are up) instead of every loaded scene.
    Handle<Node> subject;
};

// The root of an interface: lays its rectangle over the screen at the reference resolution
// (fitting 720x1280 inside the screen) and sorts its content at its layer and order, in
// hierarchy order. A nested canvas with `overrideSorting` sorts on its own. A canvas switched
// off draws nothing of its subtree, which then takes no pointer events either.
class Canvas : public Component {
  public:
    SortingLayer sortingLayer = SortingLayer::Canvas;
    int sortingOrder = 0;
    bool overrideSorting = false;
    // The screen in reference units after fitting, known after the first collection.
    glm::vec2 ScreenSize() const noexcept { return screen_; }

  private:
    friend class RenderSystem;
    glm::vec2 screen_{kReferenceWidth, kReferenceHeight};
};

// Fades a subtree and can stop it from taking pointer events.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Lets pointer events reach the interface elements below its node. Switched off, they still draw
// but take no pointer events, as a screen that is shown but not yet live. Without one, elements
// take events as usual. A nested canvas that sorts on its own takes events through its own
// raycaster, whatever the raycasters above it say (an element lifted over a dimmed screen).
class Raycaster : public Component {};

// An interface element that draws into its node's rectangle and can take pointer events.
class Graphic : public Renderable {
  public:
    bool raycastTarget = true;
    // Whether a point in world space lies on this element (its rectangle, by default).
    virtual bool ContainsWorldPoint(glm::vec2 point) const;
};

class UiImage : public Graphic {
  public:
    const Sprite* sprite = nullptr;
    ImageGeometry geometry;
    bool preserveAspect = false;
    void Collect(RenderContext& context) override;
};

// Clips the node's subtree to its rectangle, or with `inverse` hides the subtree inside it.
class RectMask : public Component {
  public:
    bool inverse = false;
    bool showMaskGraphic = false;
};

// What collection passes down the tree.
class RenderContext {
  public:
    DrawList& list;
    SortKey key;           // the key of the current canvas or sorting group, if any
    bool grouped = false;  // inside a canvas or sorting group: items take `key` with a running sub
    float alpha = 1;
    MaskMode mask = MaskMode::None;
    std::uint8_t maskValue = 0;
    int sequence = 0;
    bool blocksRaycasts = true;      // no canvas group above says otherwise
    bool raycastsLive = true;        // the nearest raycaster above (if any) is switched on
    const Node* maskNode = nullptr;  // the innermost rect mask above
    bool maskInverse = false;

    // The key that an item of `layer`/`order` gets here.
    SortKey KeyFor(SortingLayer layer, int order);
    DrawState StateFor(const std::string& material);
    Rgba Faded(Rgba colour) const;
};

// Collects every live renderer of the loaded scenes and draws them through a renderer, or only
// collects them with no renderer (tests, headless runs). A service of the app.
class RenderSystem {
  public:
    RenderSystem();
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Fills `list` from the scenes for a screen of `width` x `height` pixels, and answers the
    // camera's view-projection. `camera` (default: the main camera) is the one that looks.
    glm::mat4 Collect(DrawList& list, int width, int height, const Camera* camera = nullptr);
    // Collects and draws into `target` (null: the window) with `renderer`, through `camera`
    // when one is given (a snapshot's own camera).
    void Draw(Renderer& renderer, RenderTarget* target, int width, int height,
              const Camera* camera = nullptr);

    // Maps a screen pixel (y down) to world space for the last collected screen.
    glm::vec2 ScreenToWorld(glm::vec2 pixel) const;
    glm::vec2 WorldToScreen(glm::vec2 world) const;
    const Camera* MainCamera() const;
    // The renderer that last drew the window, which pictures of the scene are drawn with; null
    // before the first frame or with no window.
    Renderer* WindowRenderer() const { return windowRenderer_.Get(); }

    // The interface elements that take pointer events, in draw order (last is on top), as of the
    // last collection.
    struct RaycastTarget {
        Handle<Graphic> graphic;
        SortKey key;
        Handle<Node> mask;
        bool maskInverse = false;
    };
    const std::vector<RaycastTarget>& RaycastTargets() const noexcept { return raycastTargets_; }
    // The topmost element under a world point, or null.
    Graphic* PickGraphic(glm::vec2 world) const;
    std::uint64_t CollectedFrame() const noexcept { return collectedFrame_; }
    int ScreenWidth() const noexcept { return width_; }
    int ScreenHeight() const noexcept { return height_; }
    int DrawCallsLastFrame() const noexcept { return drawCalls_; }
    std::size_t ItemsLastFrame() const noexcept { return items_; }

  private:
    void CollectNode(Node& node, RenderContext& context);
    Handle<Renderer> windowRenderer_;
    glm::mat4 viewProjection_{1.0f};
    glm::mat4 inverse_{1.0f};
    int width_ = 720, height_ = 1280;  // the reference screen until a window says otherwise
    int drawCalls_ = 0;
    std::size_t items_ = 0;
    DrawList list_;
    std::vector<RaycastTarget> raycastTargets_;
    std::uint64_t collectedFrame_ = 0;
};

// The node's rectangle corners in world space: bottom left, bottom right, top right, top left.
void WorldCorners(const Node& node, glm::vec2 (&corners)[4]);

}  // namespace host::render
