#pragma once
// The view of one board tile: its background, its touch target and the views of the entities on
// it. The board view steps every tile view once a frame before and after the controller's frame,
// and forwards each event about a tile to it; the tile view passes it on to its entity views and,
// where the event is awaited, completes when all of their animations have.
//
// Tile views are pooled under "Tile". An entity view stands in the visible list (stepped and told
// of events), in the hidden list (found and destroyed with the tile, nothing more), or in neither.
// The view of an entity on several tiles stands in the list of each but is a child of one.

#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"
#include "host/text/label.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/values.h"
#include "kestrova/contracts/views.h"
#include "kestrova_view/board/pooled_view.h"
#include "kestrova_view/entity/entity_view.h"

namespace kestrova::view {

class GameView;
class PlayGameView;
class ITileDebugView;
class TileDebugView;

// Lets a tile's debug overlay switch the tile's touch target.
class IColliderController {
  public:
    virtual ~IColliderController() = default;
    virtual void AddColliderIfNull(glm::vec2 size) = 0;
    virtual void EnableCollider(bool enable) = 0;
};

using EntityViewList = std::vector<host::Ref<EntityView>>;

class TileView : public host::Component, public PooledView, public IColliderController, public ITileView {
  public:
    static constexpr const char* kPoolName = "Tile";

    TileView() : PooledView("TileView") {}

    // Parts of the prefab; found by name ("Display", "Background", "Coordinate") when not bound.
    host::Handle<host::Node> displayParent;
    host::Handle<host::render::SpriteRenderer> background;
    host::Handle<host::text::Label> coordinateText;

    // --- IColliderController, ITileView
    void AddColliderIfNull(glm::vec2 size) override;
    void EnableCollider(bool enable) override;
    Tile* GetTile() const override { return tile_.Get(); }
    std::vector<IEntityView*> EntityViews() const override;

    Tile* tile() const { return tile_.Get(); }
    ITileDebugView* DebugView() const;
    host::input::BoxCollider2D* Collider() const { return boxCollider_.Get(); }
    const EntityViewList& VisibleViews() const { return entityViews_; }
    const EntityViewList& HiddenViews() const { return hideEntityViews_; }
    bool IsAlive() const noexcept { return IsInUse() && !IsExpired() && HasNode(); }

    // --- creation, display, teardown
    virtual void OnCreate(IGameController& controller, Tile& shown, glm::vec3 position, DrawMode mode);
    virtual void CreateDebugView(DrawMode mode);
    virtual void DestroyDebugView();
    virtual void OnUpdateEntity(Entity& updated, DrawMode mode, Layer visibleMaxLayer);
    virtual void OnUpdateTile(Tile& shown, DrawMode mode);
    virtual void AfterGameUpdate(IGameController& controller, PlayGameView& playGameView);
    virtual void BeforeGameUpdate(IGameController& controller, PlayGameView& playGameView);
    virtual void DestroySelf();
    virtual void CreateEntityViewsForNotExisting(DrawMode mode, TileView& startView, PlayGameView& view);
    // Where, in this tile view, an entity coming from `startTile` starts out.
    virtual glm::vec3 GetLocalPosition(PlayGameView& view, const Tile& startTile, const Tile& endTile,
                                       int order) const;

    bool CanShow(DrawMode mode) const;
    bool IsCoordinateTextOn() const;
    void ShowCoordinateText(bool isOn, int x, int y);

    // --- membership
    void AddEntityView(EntityView& view, bool worldPositionStays);
    void AddEntityView(const EntityViewList& views);
    void AddEntityViews(const EntityViewList& views);  // keeping world positions
    void AddEntityViewWithoutChangeParent(EntityView& view);
    void RemoveEntityView(EntityView& view);
    void RemoveEntityView(const Entity& shown);
    void RemoveEntityViews(const EntityViewList& views);
    bool RemoveFromList(EntityView& view);
    bool RemoveFromList(const Entity& shown);
    // Takes the views of these entities out of the visible list (a hidden one stays hidden) and
    // answers them, in the tile view's reused list.
    const EntityViewList& DetachEntityViews(const EntityList& entities);
    void DestroyEntityView(EntityView& view);
    void DestroyEntityView(const Entity& shown);
    host::Task<> DestroyEntityViewAsync(Entity& shown, GameView& view, bool ignoreEffect);
    void DestroyAllEntityViews();

    // --- queries
    EntityView* GetEntityView(const Entity& shown) const;
    EntityView* GetEntityView(Layer layer) const;
    // Both answer the tile view's reused list, which the next such call overwrites.
    const EntityViewList& GetCanMoveEntityView();
    const EntityViewList& GetCanMoveOnConveyorEntityView();
    EntityViewList GetEntityViews(const EntityList& entities) const;

    // --- forwarding
    void OnMatch(PlayGameView& playGameView, Tile& start, Tile& end);
    void OnMatchFailed(PlayGameView& playGameView, Tile& shown);
    void OnStartMoveCamera();
    void OnEndMoveCamera();
    void OnMakeOtherEntity(Tile& shown, Entity& made);
    void OnMoveFollower(IPlayGameController& controller, Tile& shown, Tile& nextTile);
    host::Task<> OnBeforeMoveClimber(IPlayGameController& controller, Tile& shown, Tile& nextTile);
    host::Task<> MoveAsync(PlayGameView& view, Tile& start, Tile& end, MovingReason reason);
    void Conveyor(PlayGameView& view, Tile& start, Tile& end, std::vector<host::Task<>>& tasks);
    host::Task<> HideEntityViews(HideReason reason);
    host::Task<> RestoreHideEntityViews(HideReason reason);
    host::Task<> OnHitEntity(PlayGameView& view, Tile& shown, Entity& hit, HitType hitType);
    void UpdateEntityView(Entity& updated, Layer visibleMaxLayer);
    void UpdateAllEntities(DrawMode mode, Layer visibleMaxLayer);
    // Shrinks the movable views to nothing and then completes the tile; not awaited.
    void Shrink(TileCallback onTileComplete);
    host::Task<> Enlarge();

  protected:
    void OnDropped() override { CloseUseTasks(); }
    void Awake() override;
    void OnDestroy() override { EndUse(); }

  private:
    host::Node& Display() const;

    host::Ref<Tile> tile_;
    host::Handle<host::input::BoxCollider2D> boxCollider_;
    host::Handle<TileDebugView> debugView_;
    EntityViewList entityViews_;
    EntityViewList hideEntityViews_;
    EntityViewList externalResult_;
    EntityViewList internalSnapshot_;
};

}  // namespace kestrova::view
