#pragma once
// Listener contracts of a play controller's own event bus. A listener subscribes once on the
// controller's SubjectManager and is filed under every contract it implements; it hears only the
// controller it subscribed to.

#include "foundation/core/subjects.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

class IPlayGameCascadeEvent : public virtual foundation::ISubjectEvent {
  public:
    virtual void OnCascade(int count) = 0;
};
class IPlayGameCreateEntityEvent : public virtual foundation::ISubjectEvent {
  public:
    virtual void OnCreateEntity(IPlayGameController& controller, EntityIndex index) = 0;
};
class IPlayGameHitEvent : public virtual foundation::ISubjectEvent {
  public:
    virtual void OnHit(IPlayGameController& controller, Tile& tile, Entity& entity, HitType hitType,
                       Ability* hitAbility) = 0;
};
class IPlayGameShuffleEvent : public virtual foundation::ISubjectEvent {
  public:
    virtual void OnShuffle() = 0;
};
class IPlayGameSplashHitEvent : public virtual foundation::ISubjectEvent {
  public:
    virtual void OnSplashHit(IPlayGameController& controller, Tile& tile, Tile& caller, HitType hitType,
                             Entity* hitEntity, Entity& entity, Ability* hitAbility) = 0;
};
class IPlayGameStartNewTurnEvent : public virtual foundation::ISubjectEvent {
  public:
    virtual void OnStartNewTurn(IPlayGameController& controller) = 0;
};
class IShuffleEvent : public virtual foundation::ISubjectEvent {
  public:
    virtual void OnShuffleFailed() = 0;
};

// The board's own destroys, hits, creations and spent moves, heard by the states and after-move steps that
// subscribe to them on the play controller's BoardEvents (board_events.h).
class IBoardDestroyListener {
  public:
    virtual ~IBoardDestroyListener() = default;
    virtual void OnDestroyEntity(Tile& tile, Entity& entity) = 0;
};
class IBoardHitListener {
  public:
    virtual ~IBoardHitListener() = default;
    virtual void OnHitEntity(Entity& entity) = 0;
};
class IBoardCreateListener {
  public:
    virtual ~IBoardCreateListener() = default;
    virtual void OnCreateEntity(Entity& entity) = 0;
};

class IBoardMoveListener {
  public:
    virtual ~IBoardMoveListener() = default;
    // A move was spent; `allowedMove` are left.
    virtual void OnDecreaseAllowedMove(int allowedMove) = 0;
};

class IEntityEventListener {
  public:
    virtual ~IEntityEventListener() = default;
    virtual void OnEntityChanged() = 0;
};

// Told at the end of a game, after the view.
class ISolverListener {
  public:
    virtual ~ISolverListener() = default;
    virtual void OnGameEnd(bool isWin, int score, bool isForced) = 0;
};

}  // namespace kestrova
