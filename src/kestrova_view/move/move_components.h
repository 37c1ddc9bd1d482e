#pragma once
// Motion effects that span several views, added to a view's move strategy by composition.
// CompositeEntityMoveStrategy wraps one inner strategy and an ordered list of components and
// calls them in a fixed order: components see a move before the inner strategy starts it, see
// the strategy's state after its per-frame step (FINISHED in the frame of arrival), and take
// their after-step while it still shows FINISHED, before the strategy resets itself.
//
// Components of one kind register per tile with a shared manager, which walks up a column through
// the rise-direction tiles (those whose pieces drop into a tile). The walks visit each tile once,
// so a level whose portals or gravity form a loop ends them.

#include <memory>
#include <unordered_map>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/views.h"

namespace kestrova::view {

class IEntityMoveComponent {
  public:
    virtual ~IEntityMoveComponent() = default;
    virtual void OnCreate(IEntityView& parent, Tile* tile) = 0;
    virtual void OnDestroy() = 0;
    virtual void AfterGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) = 0;
    virtual void OnWillBeforeGameUpdate(IGameController& controller, IPlayGameView& view,
                                        ITileView& tileView) = 0;
    virtual void OnDidBeforeGameUpdate(IGameController& controller, IPlayGameView& view,
                                       ITileView& tileView) = 0;
    virtual void Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                      DrawMode drawMode) = 0;
    virtual void MoveWithDirection(Vector2 direction, MovingReason reason) = 0;
    virtual void Conveyor(IPlayGameView& view, Tile& start, Tile& end) = 0;
};

class CompositeEntityMoveStrategy : public IEntityMoveStrategy {
  public:
    using Components = std::vector<std::unique_ptr<IEntityMoveComponent>>;
    CompositeEntityMoveStrategy(std::unique_ptr<IEntityMoveStrategy> strategy, Components components)
        : strategy_(std::move(strategy)), components_(std::move(components)) {}

    void OnCreate(IEntityView& parent, Tile* tile) override;
    void OnDestroy() override;
    void AfterGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    void BeforeGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    host::Task<> Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                      DrawMode drawMode) override;
    host::Task<> MoveWithDirection(Vector2 direction, MovingReason reason) override;
    host::Task<> Conveyor(IPlayGameView& view, Tile& start, Tile& end) override;
    MovingState GetMovingState() const override { return strategy_->GetMovingState(); }
    MovingReason GetMovingReason() const override { return strategy_->GetMovingReason(); }
    float Speed() const override { return strategy_->Speed(); }
    void SetSpeed(float speed) override { strategy_->SetSpeed(speed); }
    Vector2 OutDirection() const override { return strategy_->OutDirection(); }
    IEntityView* ParentEntityView() const override { return strategy_->ParentEntityView(); }
    bool IsMoving() const override { return strategy_->IsMoving(); }

    IEntityMoveStrategy& Strategy() const { return *strategy_; }
    const Components& GetComponents() const { return components_; }

  private:
    // Declared first, so the components, which watch it, go before it.
    std::unique_ptr<IEntityMoveStrategy> strategy_;
    Components components_;
};

// The components of one kind registered per tile. A tile's list is made on its first
// registration and stays, even empty, for the manager's life. Components hold their manager, so
// it outlives every one of them.
template <class T>
class EntityMoveComponentManager : public host::Counted {
  public:
    // Nothing for a null tile; a component added twice is listed twice.
    void AddStrategy(const Tile* tile, T* component) {
        if (tile) components_[tile].push_back(component);
    }
    // The first occurrence, when listed.
    void RemoveStrategy(const Tile* tile, T* component) {
        if (!tile) return;
        auto it = components_.find(tile);
        if (it == components_.end()) return;
        auto& list = it->second;
        for (auto entry = list.begin(); entry != list.end(); ++entry) {
            if (*entry == component) {
                list.erase(entry);
                return;
            }
        }
    }
    // The tile's list, or null when it has none.
    const std::vector<T*>* Components(const Tile* tile) const {
        auto it = tile ? components_.find(tile) : components_.end();
        return it == components_.end() ? nullptr : &it->second;
    }

  private:
    std::unordered_map<const Tile*, std::vector<T*>> components_;  // looked up, never walked
};

class BounceTweenEntityMoveComponent;

class BounceTweenEntityMoveComponentManager
    : public EntityMoveComponentManager<BounceTweenEntityMoveComponent> {
  public:
    // Raises the distance of every component on `tile` and up its column to at least
    // `moveDistance`; the walk stops at tiles without a list.
    void SendMoveDistance(IPlayGameView& view, int moveDistance, const Tile* tile);
};

// Counts how far its view has fallen and has its subclass play a landing bounce. A landing piece
// passes its distance up the column, so the pieces above it bounce at least as hard.
class BounceTweenEntityMoveComponent : public IEntityMoveComponent {
  public:
    BounceTweenEntityMoveComponent(IEntityMoveStrategy& strategy,
                                   host::Ref<BounceTweenEntityMoveComponentManager> manager)
        : strategy_(&strategy), manager_(std::move(manager)) {}
    ~BounceTweenEntityMoveComponent() override;

    void OnCreate(IEntityView& parent, Tile* tile) override;
    void OnDestroy() override;
    void AfterGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    void OnWillBeforeGameUpdate(IGameController&, IPlayGameView&, ITileView&) override {}
    void OnDidBeforeGameUpdate(IGameController& controller, IPlayGameView& view,
                               ITileView& tileView) override;
    void Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason, DrawMode drawMode) override;
    void MoveWithDirection(Vector2, MovingReason) override {}
    void Conveyor(IPlayGameView& view, Tile& start, Tile& end) override;

    // The landing animation of the view, from `moveDistance` and the fall's direction.
    virtual void CreateBounceTween(IPlayGameView& view, Vector2 currentOutDirection) = 0;
    // Ends a running landing animation; called also when none runs.
    virtual void StopBounce() = 0;

    static int GetDistance(const Tile& start, const Tile& end);
    void SendMoveDistance(int otherMoveDistance) { moveDistance = std::max(moveDistance, otherMoveDistance); }

    const Tile* GetTile() const { return tile_; }
    void SetTile(const Tile* tile) { tile_ = tile; }

    // Tiles fallen since the last landing bounce.
    int moveDistance = 0;

  protected:
    IEntityMoveStrategy& Strategy() const { return *strategy_; }

  private:
    void Follow(const Tile& start, const Tile& end);

    IEntityMoveStrategy* strategy_;  // the composite that owns this component owns it too
    host::Ref<BounceTweenEntityMoveComponentManager> manager_;
    const Tile* tile_ = nullptr;  // the key it is registered under
};

class SameSpeedEntityMoveComponent;

class SameSpeedEntityMoveComponentManager : public EntityMoveComponentManager<SameSpeedEntityMoveComponent> {
  public:
    // The lowest moving piece found going up the column from `tile` gives its speed to every
    // piece on its tile and above.
    void UpdateSpeed(IPlayGameController& controller, IPlayGameView& view, const Tile* tile);
    void SendSpeed(IPlayGameView& view, float speed, const Tile* tile);
};

// Lets the pieces above a moving piece take its speed.
class SameSpeedEntityMoveComponent : public IEntityMoveComponent {
  public:
    SameSpeedEntityMoveComponent(IEntityMoveStrategy& strategy,
                                 host::Ref<SameSpeedEntityMoveComponentManager> manager)
        : strategy_(&strategy), manager_(std::move(manager)) {}
    ~SameSpeedEntityMoveComponent() override;

    void OnCreate(IEntityView& parent, Tile* tile) override;
    void OnDestroy() override;
    void AfterGameUpdate(IGameController&, IPlayGameView&, ITileView&) override {}
    void OnWillBeforeGameUpdate(IGameController&, IPlayGameView&, ITileView&) override {}
    void OnDidBeforeGameUpdate(IGameController&, IPlayGameView&, ITileView&) override {}
    void Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason, DrawMode drawMode) override;
    void MoveWithDirection(Vector2, MovingReason) override {}
    void Conveyor(IPlayGameView& view, Tile& start, Tile& end) override;

    // The strategy's speed while it moves.
    bool GetSpeed(float& result) const;
    void SendSpeed(float otherSpeed) { strategy_->SetSpeed(otherSpeed); }

    const Tile* GetTile() const { return tile_; }
    void SetTile(const Tile* tile) { tile_ = tile; }

  private:
    void Follow(const Tile& start, const Tile& end);

    IEntityMoveStrategy* strategy_;
    host::Ref<SameSpeedEntityMoveComponentManager> manager_;
    const Tile* tile_ = nullptr;
};

}  // namespace kestrova::view
