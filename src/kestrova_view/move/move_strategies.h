#pragma once
// How an entity view catches up with the engine. The engine moves an entity between tiles at
// once; the view's move strategy turns each move into motion, frame by frame, and tells whether
// the motion is still under way. The simulation waits for it in one of two ways:
// - the instant strategy answers every move at once, but keeps the tile `checked` and the entity
//   flagged as moving until the view has landed, so the play loop neither settles nor matches it;
// - the wait strategy answers each move with a task that completes on arrival.
//
// Positions are local to the view's parent (its tile view) in board units, y up; speeds are units
// per second on the scaled frame time. Each use of a pooled view gets a new strategy; it keeps
// its view by the use it was made for and does nothing to a view that went back to its pool.

#include <cstdint>
#include <glm/vec3.hpp>

#include "host/core/completion.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/views.h"

namespace host {
class Node;
}

namespace kestrova::view {

class EntityView;

// Directions of board sides, and whether a move is worth showing.
struct EntityMoveUtility {
    // The motion toward that side: DOWN (0, -1), LEFT (-1, 0), UP (0, 1), RIGHT (1, 0); else (0, 0).
    static Vector2 GetOutDirection(Direction direction);
    // The motion of something that enters a tile from that side; else (0, 0).
    static Vector2 GetInDirection(Direction direction);
    // Inside the current camera area and showable: the start, the end or the tile below the end.
    static bool IsMovingVisible(IPlayGameView& view, const Tile* start, const Tile* end, DrawMode drawMode);
    static bool IsMovingVisible(IPlayGameView& view, const Tile* tile, DrawMode drawMode);
};

class BaseEntityMoveStrategy : public IEntityMoveStrategy {
  public:
    MovingState GetMovingState() const override { return movingState_; }
    MovingReason GetMovingReason() const override { return movingReason_; }
    virtual void SetMovingReason(MovingReason reason) { movingReason_ = reason; }
    float Speed() const override { return speed_; }
    void SetSpeed(float speed) override { speed_ = speed; }
    Vector2 OutDirection() const override { return outDirection_; }
    virtual void SetOutDirection(Vector2 direction) { outDirection_ = direction; }
    // The view of the current use; null once it has gone back to its pool.
    IEntityView* ParentEntityView() const override;

    void OnCreate(IEntityView& parent, Tile* tile) override;
    void OnDestroy() override { SetMovingState(MovingState::DESTROYED); }
    void AfterGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override {}
    void BeforeGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override {}
    virtual void SetMovingState(MovingState state) { movingState_ = state; }
    bool IsMoving() const override;

  protected:
    // The moved view as a scene object, when it is one and still in the use this strategy serves.
    EntityView* Parent() const;
    host::Node* ParentNode() const;

  private:
    MovingState movingState_ = MovingState::READY;
    MovingReason movingReason_ = MovingReason::NONE;
    float speed_ = 0;
    Vector2 outDirection_;
    // The view owns its strategy, so it outlives it; the use number tells a reused view apart.
    IEntityView* parent_ = nullptr;
    EntityView* parentView_ = nullptr;
    std::uint64_t parentUse_ = 0;
};

// Motion driven by a speed: it accelerates up to a cap (a swap moves at a constant speed),
// shrinks into a portal entrance and grows out of its exit, and rides a conveyor belt that
// wraps around through a ghost copy that leaves the start tile while the view enters the end.
class SpeedEntityMoveStrategy : public BaseEntityMoveStrategy {
  public:
    float EndDropSpeed = 1000;
    float StartDropSpeed = 500;
    float DropAcceleration = 2000;
    float SwapSpeed = 200;

    void OnDestroy() override;
    void AfterGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    void BeforeGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    host::Task<> Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                      DrawMode drawMode) override;
    host::Task<> MoveWithDirection(Vector2 direction, MovingReason reason) override;
    host::Task<> Conveyor(IPlayGameView& view, Tile& start, Tile& end) override;

    virtual void DropMove(Vector2 direction, host::Node& transform);
    virtual void PortalScaleAnimation(IGameController& controller, glm::vec3 remainMove, bool portalIn);
    virtual glm::vec3 CalculatePortalInEndPosition(IPlayGameView& view, Vector2 direction);
    virtual bool IsClimb(IPlayGameView& view, const Tile& tile);
    virtual bool IsLinkedTile(const Tile& start, const Tile& end);

    // The ghost of a conveyor wrap-around, while it is on the board.
    EntityView* PortalInView() const { return portalInView.Get(); }

  protected:
    // Sends the ghost back to its pool: the wrap-around is over or cut short.
    void DestroyPortalInView();

    Vector2 inDirection;
    host::Lease<EntityView> portalInView;
    glm::vec3 portalInEndPosition{0, 0, 0};
};

// Places a falling view straight above its tile, at least as far as any view below it still is
// from its own tile, so falling pieces keep their spacing; holds the play loop back while moving.
class InstantEntityMoveStrategy : public SpeedEntityMoveStrategy {
  public:
    void BeforeGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    void AfterGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    host::Task<> Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                      DrawMode drawMode) override;

    void OnDestroy() override;

    float GetMaxMagnitude(IPlayGameView& view, Tile& end) const;

  private:
    void SetEntityMoving(bool moving);
    bool flaggedMoving_ = false;
};

// Every move answers a task that completes when the view has arrived (at once for a move
// nobody can see), or when the view is destroyed or moved again first.
class WaitEntityMoveStrategy : public SpeedEntityMoveStrategy {
  public:
    void OnDestroy() override;
    void BeforeGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    host::Task<> Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                      DrawMode drawMode) override;
    host::Task<> MoveWithDirection(Vector2 direction, MovingReason reason) override;
    host::Task<> Conveyor(IPlayGameView& view, Tile& start, Tile& end) override;

    virtual host::Task<> CreateMyTask();
    virtual void CompleteMyTask();

  protected:
    std::optional<host::CompletionSource<>> waitMoveTask;
};

// No motion: the view stands at its new tile at once and the tile is checked on the next frame.
class TeleportEntityMoveStrategy : public BaseEntityMoveStrategy {
  public:
    void OnDestroy() override;
    void BeforeGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    host::Task<> Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                      DrawMode drawMode) override;
    host::Task<> MoveWithDirection(Vector2 direction, MovingReason reason) override;
    host::Task<> Conveyor(IPlayGameView& view, Tile& start, Tile& end) override;

  protected:
    void Place();
    host::Lease<Tile> teleportedTile;
};

}  // namespace kestrova::view
