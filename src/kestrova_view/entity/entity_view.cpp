/*
 * Runs the shared life of an entity view, from binding through animation to its return to the
 * pool. Awake gathers the renderers, OnCreate binds an entity, a mode and a strategy and then
 * prepares the node for that mode, and DestroySelf undoes the use. Frame steps and moves go to the
 * strategy, while hiding, restoring and appearing are scale tweens on the view's own node. Because
 * the node is reused, set-up has to clear whatever transform and collider the previous use left.
 */
#include "kestrova_view/entity/entity_view.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "foundation/scene/asset_pool.h"
#include "host/input/input.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/util/view_tasks.h"

namespace kestrova::view {

namespace {

// Shared by shrinking, enlarging and both forms of OnMoveEntity, so a glide and a pop-in take
// equally long.
constexpr double kScaleSeconds = 0.3;
constexpr double kMissionFlightSeconds = 1.0;
constexpr glm::vec2 kPlacementColliderSize{60, 60};

}  // namespace

int ObjectLayerByName(const std::string& name) {
    // The collider layers that board input and the editor's tools filter on.
    if (name == "Default") return 0;
    if (name == kTileViewLayer) return 8;
    if (name == kEntityViewLayer) return 9;
    if (name == kToolViewLayer) return 10;
    return -1;
}

// Fills both lists from the hierarchy as it stands now; children added later are not in them and
// miss the material and sorting changes. With the default switches, effect children are left out
// of the sprite list but kept in the renderer list.
void EntityView::Awake() {
    for (auto* sprite : FindComponentsInChildren<host::render::SpriteRenderer>(
             CacheSpriteRenderersExceptEffect(), kEffectMarker))
        spriteRenderers_.emplace_back(sprite);
    for (auto* renderer :
         FindComponentsInChildren<host::render::Renderable>(CacheRenderersExceptEffect(), kEffectMarker))
        renderers_.emplace_back(renderer);
}

void EntityView::OnDestroy() {
    // The pool let go of the object: whatever this use started ends with it.
    if (moveStrategy_) moveStrategy_->OnDestroy();
    EndUse();
}

Vector2 EntityView::LocalPosition() const {
    const glm::vec3 position = GetNode().LocalPosition();
    return {position.x, position.y};
}

// Turns the number into a layer name and forwards to the virtual overload, so a derived view
// overrides that one to change both.
void EntityView::ResetRenderers(int sortingLayer, const std::string& materialName) {
    ResetRenderers(host::render::SortingLayerName(static_cast<host::render::SortingLayer>(sortingLayer)),
                   materialName);
}

// The strategy object is kept, so later steps and moves still reach it, and its OnDestroy can run
// again from DestroySelf or OnDestroy. A strategy must tolerate repeated calls.
void EntityView::StopMove() {
    if (moveStrategy_) moveStrategy_->OnDestroy();
}

void EntityView::AfterGameUpdate(IGameController& controller, PlayGameView& playGameView,
                                 TileView& tileView) {
    if (moveStrategy_)
        moveStrategy_->AfterGameUpdate(controller, static_cast<IPlayGameView&>(playGameView),
                                       static_cast<ITileView&>(tileView));
}

void EntityView::BeforeGameUpdate(IGameController& controller, PlayGameView& playGameView,
                                  TileView& tileView) {
    if (moveStrategy_)
        moveStrategy_->BeforeGameUpdate(controller, static_cast<IPlayGameView&>(playGameView),
                                        static_cast<ITileView&>(tileView));
}

void EntityView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                          std::unique_ptr<IEntityMoveStrategy> entityMoveStrategy) {
    RestartUse();
    drawMode = mode;
    // Mode and entity are set before the strategy and the mode's set-up run, so both see the new
    // binding and not that of the previous use.
    entity = host::Ref<Entity>(&boundEntity);
    moveStrategy_ = std::move(entityMoveStrategy);
    if (moveStrategy_) moveStrategy_->OnCreate(*this, tile);
    switch (mode) {
        case DrawMode::GAME:
            OnCreateInGame();
            break;
        case DrawMode::EDITOR:
            OnCreateInEditor(boundEntity, visibleMaxLayer);
            break;
        case DrawMode::EDITOR_FOR_PLACEMENT:
            OnCreateInEditorForPlacement();
            break;
        case DrawMode::MISSION:
        case DrawMode::MISSION_FOR_PLACEMENT:
            OnCreateInMission();
            break;
        // Other modes get the binding and strategy only; transform, colliders and materials stay
        // as they were.
        default:
            break;
    }
}

void EntityView::OnCreateInEditor(Entity& boundEntity, Layer visibleMaxLayer) {
    ResetEntityView();
    RedrawEditorMode(boundEntity, visibleMaxLayer);
    ResetRenderers("Game", "MaskSprite1");
}

// Resets the transform alone, since ResetEntityView would remove the collider that placement
// needs.
void EntityView::OnCreateInEditorForPlacement() {
    ResetTransform();
    auto* collider = GetNode().GetComponent<host::input::BoxCollider2D>();
    if (!collider) collider = &GetNode().AddComponent<host::input::BoxCollider2D>();
    collider->size = kPlacementColliderSize;
    ResetRenderers("Tool", "MaskSprite0");
    // Has to follow the collider's creation: SetLayer changes only colliders that already exist.
    SetLayer(kToolViewLayer);
}

void EntityView::OnCreateInGame() {
    ResetEntityView();
    ResetRenderers("Game", "MaskSprite3");
}

void EntityView::SetLayer(const std::string& layerName) {
    const int layer = ObjectLayerByName(layerName);
    // An unknown name leaves the present layers alone instead of storing -1 in the colliders.
    if (layer < 0) return;
    SetLayerChildren(GetNode(), layer);
}

void EntityView::SetLayerChildren(host::Node& node, int layer) {
    // Layers belong to what pointer events can hit: the colliders of the subtree.
    for (auto* collider : node.GetComponents<host::input::BoxCollider2D>())
        collider->layer = layer;
    for (const auto& child : node.Children())
        SetLayerChildren(*child, layer);
}

void EntityView::ResetRenderers(const std::string& sortingLayer, const std::string& materialName) {
    for (const auto& renderer : renderers_) {
        // The lists hold handles from Awake, and a renderer may have been destroyed since, so dead
        // ones are skipped.
        if (auto* live = renderer.Get()) live->sortingLayer = host::render::SortingLayerByName(sortingLayer);
    }
    for (const auto& sprite : spriteRenderers_) {
        auto* live = sprite.Get();
        if (!live) continue;
        const host::render::Material* material = FindViewMaterial(materialName);
        // A material name that is not found falls back to "Default" and does not keep the previous
        // material.
        live->material = material ? material->name : std::string("Default");
    }
}

void EntityView::OnUpdate(Tile*, Entity&, Layer visibleMaxLayer) {
    // Redraws from the bound entity, not from the one passed in. Outside EDITOR mode an update
    // leaves the node's active state alone.
    if (drawMode == DrawMode::EDITOR && entity) RedrawEditorMode(*entity, visibleMaxLayer);
}

// Keyed by input, then output, so the two ways through one corner have separate entries: DOWN to
// RIGHT turns by 90 without a flip, RIGHT to DOWN flips x without a turn. Straight pairs have no
// entry.
std::map<std::pair<Direction, Direction>, MirrorDirection> EntityView::GetMirrorDirections() const {
    using D = Direction;
    return {
        {{D::LEFT, D::DOWN}, {1, 1, 0}},    {{D::LEFT, D::UP}, {1, -1, 0}},
        {{D::DOWN, D::LEFT}, {-1, 1, -90}}, {{D::DOWN, D::RIGHT}, {1, 1, 90}},
        {{D::RIGHT, D::DOWN}, {-1, 1, 0}},  {{D::RIGHT, D::UP}, {-1, -1, 0}},
        {{D::UP, D::LEFT}, {-1, -1, 90}},   {{D::UP, D::RIGHT}, {1, -1, -90}},
    };
}

void EntityView::DestroySelf() {
    if (moveStrategy_) moveStrategy_->OnDestroy();
    // Tweens are killed while the node is still held; one left running would go on animating the
    // node in its next use.
    if (HasNode() && !IsExpired()) host::Tween::KillTarget(GetNode());
    EndUse();
    if (HasNode() && !IsExpired()) foundation::Pool::AbandonImmediate(GetNode());
}

// Leaves the scale at zero; Enlarge or the ResetTransform of the next set-up brings it back.
host::Task<> EntityView::Shrink(host::CancellationToken token) {
    host::Tween tween = host::Tween::Scale(GetNode(), glm::vec3(0), kScaleSeconds);
    return TweenWait::AsTask(std::move(tween), std::move(token));
}

host::Task<> EntityView::Enlarge(host::CancellationToken token) {
    host::Node& node = GetNode();
    const glm::vec3 position = node.LocalPosition();
    // Centres the view in its parent but keeps its depth: (12, -5, 3) becomes (0, 0, 3). Position
    // and zero scale are set before the tween starts, so the view grows from nothing.
    node.SetLocalPosition({0, 0, position.z});
    node.SetLocalScale(glm::vec3(0));
    host::Tween tween = host::Tween::Scale(node, glm::vec3(1), kScaleSeconds);
    return TweenWait::AsTask(std::move(tween), std::move(token));
}

host::Task<> EntityView::OnAchieveMission(PlayGameView&, glm::vec3 goalPosition, Tile*, Entity*) {
    return TweenWait::WaitForCompletion(host::Tween::Move(GetNode(), goalPosition, kMissionFlightSeconds));
}

host::Task<> EntityView::OnMakeEntity(Tile&, Entity&, MakeEntityReason, host::CancellationToken token) {
    return Enlarge(std::move(token));
}

// The target is local zero, so the view must already be a child of the destination tile's node.
// Unlike Enlarge, both branches also bring z to 0.
host::Task<> EntityView::OnMoveEntity(Tile& fromTile, Tile& toTile) {
    host::Node& node = GetNode();
    if (Tile::IsAdjacent(fromTile, toTile))
        return TweenWait::WaitForCompletion(host::Tween::LocalMove(node, glm::vec3(0), kScaleSeconds));
    node.SetLocalPosition(glm::vec3(0));
    node.SetLocalScale(glm::vec3(0));
    return TweenWait::WaitForCompletion(host::Tween::Scale(node, glm::vec3(1), kScaleSeconds));
}

host::Task<> EntityView::OnHide(TileView&, HideReason) {
    co_await Shrink({});
    // The view may have gone back to the pool or lost its node during the wait, so this is checked
    // again. Deactivating comes last, since the shrink would not be seen on an inactive node.
    if (HasNode() && !IsExpired()) GetNode().SetActive(false);
}

host::Task<> EntityView::OnRestore(TileView&, HideReason) {
    // Activated first so that the growth is visible.
    GetNode().SetActive(true);
    return Enlarge({});
}

host::Task<> EntityView::Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason) {
    // Without a strategy the task is already complete, so a caller awaiting it goes straight on.
    if (!moveStrategy_) return host::Task<>::Done();
    return moveStrategy_->Move(view, start, end, reason, drawMode);
}

host::Task<> EntityView::MoveWithDirection(IPlayGameView&, Vector2 direction, MovingReason reason) {
    if (!moveStrategy_) return host::Task<>::Done();
    return moveStrategy_->MoveWithDirection(direction, reason);
}

host::Task<> EntityView::Conveyor(IPlayGameView& view, Tile& start, Tile& end) {
    if (!moveStrategy_) return host::Task<>::Done();
    return moveStrategy_->Conveyor(view, start, end);
}

// Builds one line per property that applies. An entity with durability 2, no colour, displayType 0
// and no tooltip gives its index name and then " - durability : 2". With no entity bound the text
// is empty.
std::string EntityView::GetDisplayText() const {
    if (!entity) return {};
    std::string text = EntityIndexName(entity->Index()) + "\n";
    if (const auto* colored = dynamic_cast<const IColor*>(entity.Get()))
        text += fmt::format(" - {} : {}\n", "color", colored->GetColor().Value());
    if (const auto* durable = dynamic_cast<const IDurability*>(entity.Get()))
        text += fmt::format(" - {} : {}\n", "durability", durable->Durability());
    if (entity->displayType != 0) text += fmt::format(" - {} : {}\n", "DisplayType", entity->displayType);
    if (const char* comment = entity->GetTooltipComment(); comment && *comment)
        text += std::string(comment) + "\n";
    return text;
}

void EntityView::ResetEntityView() {
    ResetTransform();
    if (auto* collider = GetNode().GetComponent<host::input::BoxCollider2D>()) collider->Destroy();
    SetLayer(kEntityViewLayer);
}

// Needed because a pooled node can arrive still scaled to zero or moved. The quaternion lists w
// first, so this one is no rotation.
void EntityView::ResetTransform() {
    host::Node& node = GetNode();
    if (node.rect) {
        node.rect->anchorMin = glm::vec2(0.5f);
        node.rect->anchorMax = glm::vec2(0.5f);
    }
    node.SetLocalPosition(glm::vec3(0));
    node.SetLocalRotation(glm::quat(1, 0, 0, 0));
    node.SetLocalScale(glm::vec3(1));
}

void EntityView::RedrawEditorMode(const Entity& shown, Layer visibleMaxLayer) {
    // With a maximum of 2, an entity on layer 2 is shown and one on layer 3 is hidden, along with
    // its whole subtree.
    GetNode().SetActive(ToInt(shown.GetLayer()) <= ToInt(visibleMaxLayer));
}

// Scale and angle are set outright, so repeated calls do not add up. DOWN to LEFT with scales 2
// and 3 gives (-2, 3, 1) turned by -90. A pair missing from the table leaves the curve unchanged.
void EntityView::SetMirror(host::Node& curve, Direction input, Direction output, float scaleX, float scaleY) {
    const auto table = GetMirrorDirections();
    const auto found = table.find({input, output});
    if (found == table.end()) {
        if (EditorLogger::EnableLogWarning())
            EditorLogger::LogWarning(
                fmt::format("Direction Not Found: {}, {}", ToString(input), ToString(output)));
        return;
    }
    curve.SetLocalScale({found->second.scaleXSign * scaleX, found->second.scaleYSign * scaleY, 1});
    curve.SetLocalEulerAngles({0, 0, found->second.angle});
}

void EntityView::SetRotation(host::Node& node, Direction direction) {
    // Direction values 0, 2, 4 and 6 give 3, 2, 1 and 0 quarter turns, that is 270, 180, 90 and 0
    // degrees. The division drops remainders, so 1 gives the same turn as 2.
    const int quarter = (6 - static_cast<int>(direction)) / 2;
    node.SetLocalEulerAngles({0, 0, 90.0f * static_cast<float>(quarter)});
    const glm::vec3 scale = node.LocalScale();
    // Drops any mirroring left by SetMirror while keeping the size.
    node.SetLocalScale({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
}

// Opposite directions differ by 4, so 2 and 6 are straight while 2 and 4 form a corner. Equal
// directions also count as straight.
bool EntityView::IsStraight(Direction input, Direction output) {
    return std::abs(static_cast<int>(input) - static_cast<int>(output)) % 4 == 0;
}

}  // namespace kestrova::view
