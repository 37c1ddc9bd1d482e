#pragma once
// GameState: one state of the turn loop on the play controller's stack. The controller enters,
// restores and leaves states synchronously and updates the top one every frame; the states of its
// table (and their steps) that hear the board's creations, hits and destroys subscribe to them.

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
    // Files the state under the board events it hears (a kind that hears derives from
    // BoardSubscriber, board_events.h), and what it answers for (its steps), or takes them out: the
    // board files its table's states as it lists the table, in the table's order. A state that
    // hears nothing and has no steps files nothing.
    virtual void SubscribeTo(BoardEvents& events) {}
    virtual void UnsubscribeFrom(BoardEvents& events) {}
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
};

}  // namespace kestrova
