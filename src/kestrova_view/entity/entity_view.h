#pragma once
// The view of one board entity, and the base of every entity view of the game. It draws the
// entity, hands its per-frame steps and moves to its own move strategy, and answers the board's
// events through hooks that do little here: derived views give them their animations.
//
// Entity views are pooled under the class name of their entity. ViewFactory takes one and calls
// OnCreate; DestroySelf gives it back. Who keeps a view across a wait holds a Lease<EntityView>,
// which dies when the view goes back, so a reused view is never mistaken for the old one.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/animation/tween.h"
#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/values.h"
#include "kestrova/contracts/views.h"
#include "kestrova_view/board/pooled_view.h"

namespace kestrova::view {

class GameView;
class PlayGameView;
class TileView;

// Names the views' code and their prefabs share.
inline constexpr const char* kEntityViewLayer = "EntityView";
inline constexpr const char* kToolViewLayer = "ToolView";
inline constexpr const char* kTileViewLayer = "TileView";
// Children whose name holds this are effects: left out of the material changes.
inline constexpr const char* kEffectMarker = "[Effect]";

// The collider layer of a name; -1 for an unknown one.
int ObjectLayerByName(const std::string& name);

// How a path piece's curve is turned: signs of its scale and its angle about z.
struct MirrorDirection {
    int scaleXSign = 1;
    int scaleYSign = 1;
    float angle = 0;
};

class EntityView : public host::Component, public PooledView, public IEntityView {
  public:
    EntityView() : PooledView("EntityView") {}

    host::Ref<Entity> entity;
    DrawMode drawMode = DrawMode::GAME;

    // --- IEntityView
    Vector2 LocalPosition() const override;
    Entity* GetEntity() const override { return entity.Get(); }
    void ResetRenderers(int sortingLayer, const std::string& materialName) final;
    void StopMove() override;

    host::Node& Transform() const { return GetNode(); }
    // In use and not destroyed.
    bool IsAlive() const noexcept { return IsInUse() && !IsExpired() && HasNode(); }

    const std::vector<host::Handle<host::render::Renderable>>& Renderers() const { return renderers_; }
    const std::vector<host::Handle<host::render::SpriteRenderer>>& SpriteRenderers() const {
        return spriteRenderers_;
    }
    IEntityMoveStrategy* MoveStrategy() const { return moveStrategy_.get(); }

    // Whether effect children are left out of the two renderer lists.
    virtual bool CacheRenderersExceptEffect() const { return false; }
    virtual bool CacheSpriteRenderersExceptEffect() const { return true; }

    // Components of kind T on this node and below, in hierarchy order, inactive ones included;
    // with `useFilter` and a marker, every subtree whose node name holds the marker is skipped.
    template <class T>
    std::vector<T*> FindComponentsInChildren(bool useFilter, const std::string& ignoreName) const;

    // --- per-frame steps, from the tile view
    virtual void AfterGameUpdate(IGameController& controller, PlayGameView& playGameView, TileView& tileView);
    virtual void BeforeGameUpdate(IGameController& controller, PlayGameView& playGameView,
                                  TileView& tileView);
    virtual void BeforeGameUpdateLate(IGameController& controller, PlayGameView& playGameView,
                                      TileView& tileView) {}

    // --- set-up
    // Binds the entity, the mode and a new strategy (owned from now on) and sets up the mode.
    virtual void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                          std::unique_ptr<IEntityMoveStrategy> entityMoveStrategy);
    virtual void OnCreateInMission() { ResetEntityView(); }
    virtual void OnCreateInEditor(Entity& boundEntity, Layer visibleMaxLayer);
    virtual void OnCreateInEditorForPlacement();
    virtual void SetLayer(const std::string& layerName);
    virtual void OnCreateInGame();
    // The sorting layer of every renderer, the material of every sprite renderer.
    virtual void ResetRenderers(const std::string& sortingLayer, const std::string& materialName);

    // --- hooks
    virtual void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer);
    virtual host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, HitType hitType) {
        return host::Task<>::Done();
    }
    virtual void OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) {}
    virtual void OnMatchFailed(PlayGameView& playGameView, Tile& tile) {}
    // A new table on every call.
    virtual std::map<std::pair<Direction, Direction>, MirrorDirection> GetMirrorDirections() const;
    // Ends the strategy, kills this view's tweens without completing them, returns to the pool.
    virtual void DestroySelf();
    virtual host::Task<> OnDestroyEntity(GameView& view, bool ignoreEffect) { return host::Task<>::Done(); }
    virtual host::Task<> Shrink(host::CancellationToken token);
    virtual host::Task<> OnAchieveMission(PlayGameView& view, glm::vec3 goalPosition, Tile* tile,
                                          Entity* removedEntity);
    virtual void OnDestroyOtherEntity(Tile& tile, Entity& other) {}
    virtual void OnStartMoveCamera() {}
    virtual void OnEndMoveCamera() {}
    virtual void OnCreateEntityInCreator() {}
    virtual void OnEndMoveEntity(Tile& fromTile, Tile& toTile) {}
    virtual bool IsRequireAdjacentUpdateOnCreate() const { return false; }
    virtual bool IsRequireAdjacentUpdateOnDestroy() const { return false; }
    virtual bool IsRequireAdjacentUpdateOnHit() const { return false; }
    virtual host::Task<> OnMakeEntity(Tile& tile, Entity& made, MakeEntityReason reason,
                                      host::CancellationToken token);
    virtual void OnMakeOtherEntity(Tile& tile, Entity& made) {}
    virtual void OnMoveFollower(IPlayGameController& controller, Tile& tile, Tile& nextTile) {}
    virtual host::Task<> OnBeforeMoveClimber(IPlayGameController& controller, Tile& tile, Tile& nextTile) {
        return host::Task<>::Done();
    }
    // Glides to the tile's centre from a neighbour, pops in at it from anywhere else.
    virtual host::Task<> OnMoveEntity(Tile& fromTile, Tile& toTile);
    virtual host::Task<> OnHide(TileView& tileView, HideReason reason);
    virtual host::Task<> OnRestore(TileView& tileView, HideReason reason);
    virtual host::Task<> OnCollectEntity(Tile& startTile, Entity& collected, Tile& endTile,
                                         int displayDurability) {
        return host::Task<>::Done();
    }
    virtual host::Task<> OnMissionCompleted() { return host::Task<>::Done(); }
    virtual host::Task<> Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason);
    virtual host::Task<> MoveWithDirection(IPlayGameView& view, Vector2 direction, MovingReason reason);
    virtual host::Task<> Conveyor(IPlayGameView& view, Tile& start, Tile& end);
    virtual std::string GetDisplayText() const;

    // --- helpers
    host::Task<> Enlarge(host::CancellationToken token);
    void ResetEntityView();
    void ResetTransform();
    void RedrawEditorMode(const Entity& shown, Layer visibleMaxLayer);
    static void SetLayerChildren(host::Node& node, int layer);
    void SetMirror(host::Node& curve, Direction input, Direction output, float scaleX, float scaleY);
    static void SetRotation(host::Node& node, Direction direction);
    static bool IsStraight(Direction input, Direction output);

  protected:
    void OnDropped() override { CloseUseTasks(); }
    void Awake() override;
    void OnDestroy() override;

  private:
    std::vector<host::Handle<host::render::Renderable>> renderers_;
    std::vector<host::Handle<host::render::SpriteRenderer>> spriteRenderers_;
    std::unique_ptr<IEntityMoveStrategy> moveStrategy_;
};

// ---- templates

namespace detail {
template <class T>
void CollectFiltered(const host::Node& node, const std::string& ignoreName, std::vector<T*>& out) {
    if (node.name.find(ignoreName) != std::string::npos) return;
    for (T* found : node.GetComponents<T>()) {
        out.push_back(found);
        break;  // the node's first one
    }
    for (const auto& child : node.Children())
        CollectFiltered(*child, ignoreName, out);
}
}  // namespace detail

template <class T>
std::vector<T*> EntityView::FindComponentsInChildren(bool useFilter, const std::string& ignoreName) const {
    if (!useFilter || ignoreName.empty()) return GetNode().GetComponentsInChildren<T>(true);
    std::vector<T*> found;
    detail::CollectFiltered(GetNode(), ignoreName, found);
    return found;
}

}  // namespace kestrova::view
