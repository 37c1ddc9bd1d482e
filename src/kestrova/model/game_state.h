#pragma once
// GameState: one state of the turn loop on the play controller's stack. The controller enters,
// restores and leaves states synchronously, updates the top one every frame and tells every
// registered state of created, hit and destroyed entities.

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

// The parameter that travels with a push or a pop (AfterPlayParam, the play result, ...). The
// states tell the kinds apart by a cast on every push and pop, so each kind is final: a cast to a
// final class is one compare of the object's vtable instead of a walk of its class tree.
class StateParam : public host::Counted {
  public:
    ~StateParam() override;
};

// The parameter of the after-play state: whether its steps run without counting time (at the
// start of the level, after a continue and after a booster use).
class AfterPlayParam final : public StateParam {
  public:
    explicit AfterPlayParam(bool paused) : timePaused(paused) {}
    const bool timePaused;
};

class GameState : public host::Counted {
  public:
    ~GameState() override;

    GameStateIndex Index() const noexcept { return index_; }

    virtual void OnEnterState(IPlayGameController& controller, StateParam* param) = 0;
    virtual void OnRestoreState(IPlayGameController& controller, GameStateIndex previousStateIndex,
                                StateParam* param) = 0;
    virtual void OnLeaveState(IPlayGameController& controller) = 0;
    virtual void HandleUserInput(IPlayGameController& controller, const TileList& tiles) = 0;
    virtual void InitializeAfterLoad(IPlayGameController& controller) {}
    virtual void Update(IPlayGameController& controller) {}
    virtual void UseAbility(IPlayGameController& controller, Ability& ability, const TileList& tiles) {}
    // The board's destroys, hits and creations, which most states do not hear: these versions note
    // that the state does not, and the controller passes it by from then on. An override does not
    // call them.
    virtual void OnDestroyEntity(Tile& tile, Entity& entity) { hearsDestroys_ = false; }
    virtual void OnHitEntity(Entity& entity) { hearsHits_ = false; }
    virtual void OnCreateEntity(Entity& entity) { hearsCreations_ = false; }
    bool HearsDestroys() const noexcept { return hearsDestroys_; }
    bool HearsHits() const noexcept { return hearsHits_; }
    bool HearsCreations() const noexcept { return hearsCreations_; }
    // A member-by-member copy, for a controller clone.
    virtual host::Ref<GameState> Clone() const = 0;
    virtual void Dispose() {}

  protected:
    explicit GameState(GameStateIndex index) noexcept : index_(index) {}
    GameState(const GameState&) = default;

    template <class Kind>
    static host::Ref<GameState> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }

  private:
    GameStateIndex index_;
    bool hearsDestroys_ = true;
    bool hearsHits_ = true;
    bool hearsCreations_ = true;
};

}  // namespace kestrova
