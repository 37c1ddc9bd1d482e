/*
 * Collects what the loaded scenes show into a sorted draw list and a parallel list of pointer
 * targets. RenderSystem::Collect fits the view, lays out the root canvases and walks each root
 * with CollectNode, which hands a copy of the RenderContext down the tree; the renderables'
 * Collect methods turn that context into sort keys, mask states and faded colours. Draw passes the
 * list to a renderer. PickGraphic and the two coordinate conversions answer from what the latest
 * Collect left behind, so a Collect has to come before them.
 */
#include "host/render/graphics.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <typeinfo>
#include <unordered_map>

#include "host/core/app.h"
#include "host/render/material_block.h"
#include "host/scene/scene.h"

namespace host::render {

namespace {

// The value of an outermost rect mask; nested ones count up from it.
constexpr std::uint8_t kRectMaskBase = 128;

// Indexed by the numeric value of SortingLayer, so the order must follow the enum.
constexpr const char* kLayerNames[kSortingLayerCount] = {
    "Default", "Game", "GameFront", "GameEffect", "Canvas", "MissionEffect", "Tool", "Front"};

// The 2D part of a node's world matrix.
glm::mat3 ToWorld2D(const Node& node) {
    // glm stores columns: 0 and 1 are the x and y axes and 3 is the translation. Dropping z leaves
    // a matrix that maps (x, y, 1) in the plane.
    const glm::mat4 m = node.WorldMatrix();
    return glm::mat3(glm::vec3(m[0].x, m[0].y, 0), glm::vec3(m[1].x, m[1].y, 0),
                     glm::vec3(m[3].x, m[3].y, 1));
}

// What the collection asks of a component, known by its class. A class's casts always answer
// alike, and a failed dynamic_cast walks the class's bases comparing type names: asked afresh of
// every component each frame, those casts were most of a frame's collection.
struct Kinds {
    bool canvas = false;
    bool sortingGroup = false;
    bool canvasGroup = false;
    bool raycaster = false;
    bool rectMask = false;
    bool renderable = false;
    bool graphic = false;
};

// The first component of a class pays for the casts and later ones get the stored answer. The
// reference stays valid when further classes are added, because an unordered_map doesn't move its
// elements on a rehash. The map is per thread and needs no lock.
const Kinds& KindsOf(const Component& component) {
    thread_local std::unordered_map<const std::type_info*, Kinds> known;
    auto [found, added] = known.try_emplace(&typeid(component));
    if (added) {
        const Component* c = &component;
        found->second = {.canvas = dynamic_cast<const Canvas*>(c) != nullptr,
                         .sortingGroup = dynamic_cast<const SortingGroup*>(c) != nullptr,
                         .canvasGroup = dynamic_cast<const CanvasGroup*>(c) != nullptr,
                         .raycaster = dynamic_cast<const Raycaster*>(c) != nullptr,
                         .rectMask = dynamic_cast<const RectMask*>(c) != nullptr,
                         .renderable = dynamic_cast<const Renderable*>(c) != nullptr,
                         .graphic = dynamic_cast<const Graphic*>(c) != nullptr};
    }
    return found->second;
}

// The node's first live component of a kind, as GetComponent<T> finds it.
template <class T>
T* FirstOfKind(const Node& node, bool Kinds::* kind) {
    for (const auto& component : node.Components()) {
        if (component->IsExpired()) continue;
        // The cast is unchecked: kind must be the flag that belongs to T.
        if (KindsOf(*component).*kind) return static_cast<T*>(component.Get());
    }
    return nullptr;
}

// Adding a half rounds to the nearest step: 255 by 0.5 is 127.5, which becomes 128. The clamp
// keeps factors outside 0 to 1 from wrapping the byte.
std::uint8_t Scale(std::uint8_t value, float by) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(value) * by + 0.5f, 0.0f, 255.0f));
}

}  // namespace

SortingLayer SortingLayerByName(const std::string& name) {
    for (int i = 0; i < kSortingLayerCount; ++i) {
        if (name == kLayerNames[i]) return static_cast<SortingLayer>(i);
    }
    // An unknown name quietly falls back to the default layer.
    return SortingLayer::Default;
}

const char* SortingLayerName(SortingLayer layer) {
    return kLayerNames[static_cast<int>(layer)];
}

glm::vec4 Renderable::GetColour() const {
    return glm::vec4(colour.r, colour.g, colour.b, colour.a) / 255.0f;
}

void Renderable::SetColour(glm::vec4 value) {
    auto channel = [](float c) {
        // Clamps before scaling and rounds to nearest, so 0.5 is stored as 128 and GetColour then
        // gives about 0.502: colours are kept in steps of 1/255.
        return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    colour = {channel(value.r), channel(value.g), channel(value.b), channel(value.a)};
}

// Outside a group a renderable sorts by its own layer and order. Inside one those two are ignored:
// the group's key is used, with a running number that makes the contents draw in tree order. Each
// grouped call takes a number, so call it once per item and in drawing order.
SortKey RenderContext::KeyFor(SortingLayer layer, int order) {
    if (!grouped) return {static_cast<int>(layer), order, 0};
    SortKey inner = key;
    inner.sub = sequence++;
    return inner;
}

DrawState RenderContext::StateFor(const std::string& materialName) {
    const Material& material = FindMaterial(materialName);
    DrawState state;
    state.shading = material.shading;
    state.mask = material.mask;
    state.maskValue = material.maskValue;
    // The surrounding rect mask applies only where the material brings no mask mode of its own; a
    // material with one keeps its own mode and value.
    if (mask != MaskMode::None && state.mask == MaskMode::None) {
        state.mask = mask;
        state.maskValue = maskValue;
    }
    return state;
}

Rgba RenderContext::Faded(Rgba colour) const {
    colour.a = Scale(colour.a, alpha);
    return colour;
}

glm::vec2 SpriteRenderer::DrawnSize() const {
    // A size of exactly (0, 0) means "as large as the sprite"; without a sprite there is nothing
    // to measure and the result is zero.
    if (size != glm::vec2(0, 0)) return size;
    return sprite ? sprite->size / kUnitsPerWorldUnit : glm::vec2(0, 0);
}

namespace {

// The material's state, with the renderer's own scroll when its material scrolls.
DrawState StateOf(RenderContext& context, const Renderable& renderer) {
    DrawState state = context.StateFor(renderer.material);
    // The offset comes from a MaterialBlock on the same node, so renderers sharing one material
    // can scroll apart. Without a block the state keeps its default scroll.
    if (state.shading == Shading::Scroll)
        if (const auto* block = renderer.GetNode().GetComponent<MaterialBlock>())
            state.scroll = block->GetTextureOffset(MaterialBlock::kMainTexture);
    return state;
}

}  // namespace

void SpriteRenderer::Collect(RenderContext& context) {
    if (!sprite || colour.a == 0) return;
    const glm::vec2 drawn = DrawnSize();
    // Puts the sprite's pivot on the node's origin: a 2 by 4 sprite with pivot (0.5, 0) starts at
    // (-1, 0).
    glm::vec2 origin = -drawn * sprite->pivot;
    glm::mat3 toWorld = ToWorld2D(GetNode());
    // Multiplied on the right, so the mirror happens in local space about the node's origin, which
    // is the pivot: a flipped sprite turns over in place.
    if (flipX || flipY)
        toWorld = toWorld * glm::mat3(glm::vec3(flipX ? -1 : 1, 0, 0), glm::vec3(0, flipY ? -1 : 1, 0),
                                      glm::vec3(0, 0, 1));
    ImageGeometry geometry;
    // Modes other than Sliced are drawn as Simple here.
    geometry.type = drawMode == ImageType::Sliced ? ImageType::Sliced : ImageType::Simple;
    // Slicing works in the sprite's own units; the world scale comes from the matrix.
    const float unitScale = drawMode == ImageType::Sliced ? kUnitsPerWorldUnit : 1.0f;
    // Undoes the enlargement passed to AppendImage, so a sliced sprite covers the same world area
    // while its borders are measured in sprite units.
    const glm::mat3 scaled = toWorld * glm::mat3(glm::vec3(1 / unitScale, 0, 0),
                                                 glm::vec3(0, 1 / unitScale, 0), glm::vec3(0, 0, 1));
    AppendImage(context.list, sprite, geometry, origin * unitScale, drawn * unitScale, scaled,
                context.Faded(colour), context.KeyFor(sortingLayer, sortingOrder), StateOf(context, *this));
}

// Draws the sprite's shape as a mask value instead of a picture. Context alpha and colour are left
// out, so a faded group doesn't fade the mask's shape. The size rule is the one SpriteRenderer
// uses.
void SpriteMask::Collect(RenderContext& context) {
    if (!sprite) return;
    const glm::vec2 drawn = size != glm::vec2(0, 0) ? size : sprite->size / kUnitsPerWorldUnit;
    DrawState state;
    state.mask = MaskMode::WriteMask;
    state.maskValue = maskValue;
    state.alphaCutoff = alphaCutoff;
    AppendImage(context.list, sprite, {}, -drawn * sprite->pivot, drawn, ToWorld2D(GetNode()),
                {255, 255, 255, 255}, context.KeyFor(sortingLayer, sortingOrder), state);
}

void WorldCorners(const Node& node, glm::vec2 (&corners)[4]) {
    const Rect rect = node.LocalRect();
    const glm::mat4 m = node.WorldMatrix();
    // The corners go round the edge, starting at the minimum, in the order that the mask quads are
    // built from. A rotated node gives a rotated quad and not its bounding box.
    const glm::vec2 local[4] = {rect.min, {rect.Max().x, rect.min.y}, rect.Max(), {rect.min.x, rect.Max().y}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 p = m * glm::vec4(local[i], 0, 1);
        corners[i] = {p.x, p.y};
    }
}

bool Graphic::ContainsWorldPoint(glm::vec2 point) const {
    if (!HasNode()) return false;
    const Node& node = GetNode();
    // Taking the point into the node's space accounts for rotation and scale. The whole layout
    // rectangle counts, even where an image that keeps its aspect leaves part of it empty.
    const glm::vec3 local = node.InverseTransformPoint(glm::vec3(point, 0));
    return node.LocalRect().Contains({local.x, local.y});
}

void UiImage::Collect(RenderContext& context) {
    // Only a transparent colour ends it early; an image without a sprite is still passed on.
    if (colour.a == 0) return;
    const Node& node = GetNode();
    Rect rect = node.LocalRect();
    if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0) {
        const float aspect = sprite->size.x / sprite->size.y;
        glm::vec2 fitted = rect.size;
        // Shrinks the side that is too long and centres the rest. A 200 by 100 rectangle with a
        // square sprite has ratio 2 against 1, so the width becomes 100 and the rectangle moves in
        // by 50. The small minimum avoids dividing by a height of zero.
        if (fitted.x / std::max(fitted.y, 1e-4f) > aspect)
            fitted.x = fitted.y * aspect;
        else
            fitted.y = fitted.x / aspect;
        rect.min += (rect.size - fitted) * 0.5f;
        rect.size = fitted;
    }
    AppendImage(context.list, sprite, geometry, rect.min, rect.size, ToWorld2D(node), context.Faded(colour),
                context.KeyFor(sortingLayer, sortingOrder), StateOf(context, *this));
}

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

const Camera* RenderSystem::MainCamera() const {
    auto* scenes = SceneManager::Current();
    return scenes ? scenes->FindComponent<Camera>() : nullptr;
}

// Rebuilds the draw list, the pointer targets and the view, and returns the matrix to draw with.
// It also writes to the scene: root canvases are resized and moved to fit this camera and size. A
// null lookingCamera means the main camera, and without one a view of the reference height round
// the origin is used.
glm::mat4 RenderSystem::Collect(DrawList& list, int width, int height, const Camera* lookingCamera) {
    // At least one pixel, so that a minimised window doesn't cause a division by zero.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    // The world camera shows at least the reference screen, widening or heightening as needed.
    const Camera* camera = lookingCamera ? lookingCamera : MainCamera();
    float halfHeight = camera ? camera->halfHeight : kReferenceHeight / 2 / kUnitsPerWorldUnit;
    const float halfWidthNeeded = halfHeight * (kReferenceWidth / kReferenceHeight);
    // Keeps the reference width visible in narrow views. If the reference were twice as wide as
    // high and halfHeight 5, the half width needed would be 10, so a square view raises halfHeight
    // to 10. A view wider than the reference keeps its height and shows more at the sides.
    halfHeight = std::max(halfHeight, halfWidthNeeded / aspect);
    glm::vec2 centre{0, 0};
    if (camera && camera->HasNode()) {
        const glm::vec3 position = camera->GetNode().WorldPosition();
        centre = {position.x, position.y};
    }
    Camera2D view{centre, halfHeight};
    viewProjection_ = view.ViewProjection(aspect);
    inverse_ = glm::inverse(viewProjection_);

    list.Clear();
    raycastTargets_.clear();
    collectedFrame_ = App::Exists() ? App::Get().Time().frameCount : 0;
    // One context serves the whole walk. CollectNode changes nothing in it but the sequence, so
    // groups, fades and masks of one root don't reach the next.
    RenderContext context{list};
    auto* scenes = SceneManager::Current();
    if (scenes) {
        std::vector<Scene*> order = scenes->LoadedScenes();
        // The persistent scene is walked last, so on equal sort keys its pointer targets come
        // after those of the loaded scenes.
        order.push_back(&scenes->PersistentScene());
        for (Scene* scene : order) {
            for (Node* root : scene->Roots()) {
                // A camera with a subject shows that root alone.
                if (camera && camera->subject && camera->subject.Get() != root) continue;
                // A root canvas covers the screen: reference units, scaled into the world.
                if (auto* canvas = root->GetComponent<Canvas>()) {
                    const glm::vec2 screen =
                        glm::vec2(halfHeight * aspect, halfHeight) * 2.0f * kUnitsPerWorldUnit;
                    // The visible world area in reference units: a half height of 5 at aspect 2 is
                    // 20 by 10 world units, times kUnitsPerWorldUnit. The scale set below divides
                    // by the same factor, so the canvas covers exactly the view.
                    canvas->screen_ = screen;
                    auto& rect = root->EnsureRect();
                    rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.5f);
                    rect.sizeDelta = screen;
                    root->SetLocalPosition(glm::vec3(centre, 0));
                    root->SetLocalScale(glm::vec3(1 / kUnitsPerWorldUnit));
                }
                CollectNode(*root, context);
            }
        }
    }
    items_ = list.ItemCount();
    // Ascending by key, with ties left in tree order, so the last entry is the topmost and
    // PickGraphic can walk backwards.
    std::stable_sort(raycastTargets_.begin(), raycastTargets_.end(),
                     [](const RaycastTarget& a, const RaycastTarget& b) { return a.key < b.key; });
    return viewProjection_;
}

// Collects a node and its subtree: first the components that alter the context, then the mask,
// then the node's own renderables, then its children. An inactive node or a disabled canvas hides
// everything beneath it.
void RenderSystem::CollectNode(Node& node, RenderContext& parent) {
    if (!node.IsActiveSelf() || node.IsExpired()) return;
    if (auto* canvas = FirstOfKind<Canvas>(node, &Kinds::canvas); canvas && !canvas->IsEnabled()) return;
    // A copy, so the changes below hold for this subtree and end with it. Only the sequence is
    // handed back to the parent.
    RenderContext context = parent;
    // A disabled raycaster stops pointer events for its subtree. Deeper down, an enabled one
    // restores them only if its canvas overrides sorting; otherwise the outer setting stands.
    if (auto* raycaster = FirstOfKind<Raycaster>(node, &Kinds::raycaster)) {
        auto* canvas = FirstOfKind<Canvas>(node, &Kinds::canvas);
        if (!raycaster->IsEnabled())
            context.raycastsLive = false;
        else if (canvas && canvas->overrideSorting)
            context.raycastsLive = true;
    }
    bool masked = false;
    glm::vec2 maskCorners[4];
    for (const auto& component : node.Components()) {
        if (!component->IsActiveAndEnabled()) continue;
        const Kinds& kinds = KindsOf(*component);
        if (kinds.canvas) {
            auto* canvas = static_cast<Canvas*>(component.Get());
            // A nested canvas stays in the surrounding group unless it overrides sorting, whereas
            // a sorting group starts a key of its own each time. The sequence isn't reset in
            // either case.
            if (!context.grouped || canvas->overrideSorting) {
                context.key = {static_cast<int>(canvas->sortingLayer), canvas->sortingOrder, 0};
                context.grouped = true;
            }
        } else if (kinds.sortingGroup) {
            auto* group = static_cast<SortingGroup*>(component.Get());
            context.key = {static_cast<int>(group->sortingLayer), group->sortingOrder, 0};
            context.grouped = true;
        } else if (kinds.canvasGroup) {
            auto* fade = static_cast<CanvasGroup*>(component.Get());
            // Nested fades multiply: 0.5 inside 0.5 gives 0.25. Blocking works the same way, so an
            // inner group can't bring back events that an outer one has turned off.
            context.alpha *= std::clamp(fade->alpha, 0.0f, 1.0f);
            context.blocksRaycasts = context.blocksRaycasts && fade->blocksRaycasts && fade->interactable;
        }
    }
    // A subtree that is invisible but still blocks is walked on, because its graphics must be
    // registered as pointer targets.
    if (context.alpha <= 0 && !context.blocksRaycasts) return;
    // A rect mask writes its rectangle before the subtree and clears it after.
    if (auto* mask = FirstOfKind<RectMask>(node, &Kinds::rectMask); mask && node.rect) {
        masked = true;
        WorldCorners(node, maskCorners);
        DrawState state;
        state.mask = MaskMode::WriteMask;
        // Rect masks count from a value of their own, apart from the board's sprite masks (1 to 3),
        // whose values stay in the stencil while the interface draws: a scroll view's contents
        // would otherwise show through wherever a board is.
        state.maskValue =
            static_cast<std::uint8_t>(context.maskValue == 0 ? kRectMaskBase : context.maskValue + 1);
        state.alphaCutoff = 0;
        Vertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = {maskCorners[i], {0.5f, 0.5f}, {255, 255, 255, 255}};
        // Takes its key before the contents take theirs, so within a group the mask is written
        // first.
        context.list.AddQuad(state, context.KeyFor(SortingLayer::Canvas, 0), quad);
        // From here StateFor gives this mask to the contents. The node and the inverse flag go
        // into the pointer targets, so that picking respects the same rectangle.
        context.maskValue = state.maskValue;
        context.mask = mask->inverse ? MaskMode::VisibleOutside : MaskMode::VisibleInside;
        context.maskNode = &node;
        context.maskInverse = mask->inverse;
    }
    for (const auto& component : node.Components()) {
        if (!component->IsActiveAndEnabled()) continue;
        const Kinds& kinds = KindsOf(*component);
        if (!kinds.renderable) continue;
        auto* renderable = static_cast<Renderable*>(component.Get());
        // An invisible (faded out) element still takes pointer events unless its group says no.
        const int before = context.sequence;
        if (context.alpha > 0) renderable->Collect(context);
        auto* graphic = kinds.graphic ? static_cast<Graphic*>(renderable) : nullptr;
        if (graphic && graphic->raycastTarget && context.blocksRaycasts && context.raycastsLive) {
            SortKey key = context.grouped
                              ? context.key
                              : SortKey{static_cast<int>(graphic->sortingLayer), graphic->sortingOrder, 0};
            // Uses the number of the last item the graphic drew. If the sequence was 7 and it drew
            // three items, they took 7 to 9 and the key gets 9. If it drew nothing, max(7, 6)
            // gives 7, and the stable sort still places it before whatever takes 7 next.
            if (context.grouped) key.sub = std::max(before, context.sequence - 1);
            raycastTargets_.push_back(
                {graphic, key, const_cast<Node*>(context.maskNode), context.maskInverse});
        }
    }
    // Children follow the node's own renderables, so within a group they are drawn over it.
    for (const auto& child : node.Children())
        CollectNode(*child, context);
    // Carries the numbering on to the siblings, which therefore sort above this subtree. It also
    // has to happen before the mask is reset below, or the reset would take a number lower than
    // the contents and sort among them.
    parent.sequence = std::max(parent.sequence, context.sequence);
    if (masked) {
        DrawState state;
        state.mask = MaskMode::WriteMask;
        // Puts back the value that held outside: 0 after an outermost mask, 128 after one nested
        // directly in it. The corners saved earlier make it cover the same area.
        state.maskValue = parent.maskValue;
        state.alphaCutoff = 0;
        Vertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = {maskCorners[i], {0.5f, 0.5f}, {255, 255, 255, 255}};
        RenderContext& outer = parent;
        outer.list.AddQuad(state, outer.KeyFor(SortingLayer::Canvas, 0), quad);
    }
}

void RenderSystem::Draw(Renderer& renderer, RenderTarget* target, int width, int height,
                        const Camera* lookingCamera) {
    // A null target means the window; drawing into a texture leaves the remembered window renderer
    // alone.
    if (!target) windowRenderer_ = &renderer;
    const glm::mat4 viewProjection = Collect(list_, width, height, lookingCamera);
    const Camera* camera = lookingCamera ? lookingCamera : MainCamera();
    // Without a camera the view is cleared to opaque black.
    renderer.Begin(target, width, height, camera ? camera->background : glm::vec4(0, 0, 0, 1));
    renderer.Draw(list_, viewProjection);
    drawCalls_ = renderer.DrawCallsLastDraw();
}

// Returns the topmost graphic under a world point, or null. Targets come from the last Collect,
// but positions and rectangles are read from the nodes as they are now.
Graphic* RenderSystem::PickGraphic(glm::vec2 world) const {
    for (auto it = raycastTargets_.rbegin(); it != raycastTargets_.rend(); ++it) {
        Graphic* graphic = it->graphic.Get();
        // A graphic may have been destroyed or disabled since it was collected, so both are
        // checked again.
        if (!graphic || !graphic->IsActiveAndEnabled() || !graphic->ContainsWorldPoint(world)) continue;
        if (it->mask) {
            const Node& mask = *it->mask;
            const glm::vec3 local = mask.InverseTransformPoint(glm::vec3(world, 0));
            // One comparison covers both kinds of mask: a normal one (false) skips points outside
            // its rectangle, an inverse one (true) skips points inside.
            if (mask.LocalRect().Contains({local.x, local.y}) == it->maskInverse) continue;
        }
        return graphic;
    }
    return nullptr;
}

glm::vec2 RenderSystem::ScreenToWorld(glm::vec2 pixel) const {
    // Pixels count from the top left with y downwards, while clip space runs from -1 to 1 with y
    // upwards. In a 200 by 100 view, pixel (100, 50) becomes (0, 0), the centre of the camera's
    // view.
    const glm::vec4 clip{pixel.x / static_cast<float>(width_) * 2 - 1,
                         1 - pixel.y / static_cast<float>(height_) * 2, 0, 1};
    const glm::vec4 world = inverse_ * clip;
    return {world.x, world.y};
}

glm::vec2 RenderSystem::WorldToScreen(glm::vec2 world) const {
    // The reverse of ScreenToWorld for the same collected view. Neither method divides by w, which
    // relies on a projection that leaves w at 1.
    const glm::vec4 clip = viewProjection_ * glm::vec4(world, 0, 1);
    return {(clip.x + 1) / 2 * static_cast<float>(width_), (1 - clip.y) / 2 * static_cast<float>(height_)};
}

}  // namespace host::render
