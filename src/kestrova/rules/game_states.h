#pragma once
// The states that begin and end a turn: ready (waits for a tap or a booster and decides how the
// turn ends), success, fail and the combo display, with the parameters that travel between states
// and the two interactions that the ready state makes itself.

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/task.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/model/game_state.h"

namespace kestrova {

// The parameter with which the play state pops.
class PlayGameStateResult final : public StateParam {
  public:
    PlayGameStateResult(bool stateChanged, int combo) : stateChanged(stateChanged), combo(combo) {}
    const bool stateChanged;  // an interaction was executed or a piece dropped
    const int combo;
};

// The interactions the play state executes on entry.
class InteractionsParam final : public StateParam {
  public:
    InteractionsParam() = default;
    explicit InteractionsParam(InteractionList interactions) : interactions(std::move(interactions)) {}
    InteractionList interactions;
};

// Enters the play state without a first drop: the first drop and match run in the next frame.
class WaitUpdateParam final : public StateParam {};

// The parameter with which a pass of after-move steps may pop: whether the missions were completed
// as its last step to act found them, every step after that having passed its turn, so that the
// ready state reads that answer instead of asking the missions again.
class AfterPlayResult final : public StateParam {
  public:
    explicit AfterPlayResult(bool completed) : missionsCompleted(completed) {}
    const bool missionsCompleted;
};

// The combo that the combo display shows.
class ComboParam final : public StateParam {
  public:
    explicit ComboParam(int combo) : combo(combo) {}
    const int combo;
};

// Marks the end of a level as forced (a step ended it).
class ForcedParam final : public StateParam {
  public:
    explicit ForcedParam(bool forced) : forced(forced) {}
    const bool forced;
};

// A booster use.
class AbilityInteraction : public IInteraction {
  public:
    static host::Ref<AbilityInteraction> Get(host::Ref<Ability> ability, TileList tiles);
    virtual void Initialize(host::Ref<Ability> ability, TileList tiles);

    int Priority() const override { return 0; }
    const TileList& InputTiles() const override { return Tiles; }
    void SetInputTiles(TileList tiles) override { Tiles = std::move(tiles); }
    const TileList& TargetTiles() const override { return Tiles; }
    void PreExecute(IPlayGameController&) override {}
    void Execute(IPlayGameController& controller, int combo) override;
    void PostExecute(IPlayGameController&) override {}
    void OnPrepared() override {}
    void OnAbandoned() override {}
    std::string ToString() const;

    host::Ref<Ability> SelectedAbility;
    TileList Tiles;
};

// A tap on a piece that activates when touched alone.
class SingleTouchInteraction : public IInteraction {
  public:
    static host::Ref<SingleTouchInteraction> Get(IPlayGameController& controller, Tile& tile);

    int Priority() const override { return priority; }
    const TileList& InputTiles() const override { return inputTiles; }
    void SetInputTiles(TileList tiles) override { inputTiles = std::move(tiles); }
    const TileList& TargetTiles() const override { return inputTiles; }
    void PreExecute(IPlayGameController&) override {}
    void Execute(IPlayGameController& controller, int combo) override;
    void PostExecute(IPlayGameController&) override {}
    void OnPrepared() override {}
    void OnAbandoned() override {}

    host::Ref<Tile> tile;
    int priority = 0;

  private:
    TileList inputTiles;
};

class ReadyGameState : public GameState {
  public:
    ReadyGameState() : GameState(GameStateIndex::READY) {}

    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    void OnRestoreState(IPlayGameController& controller, GameStateIndex previousStateIndex,
                        StateParam* param) override;
    void OnLeaveState(IPlayGameController&) override {}
    void HandleUserInput(IPlayGameController& controller, const TileList& tiles) override;
    void UseAbility(IPlayGameController& controller, Ability& ability, const TileList& tiles) override;
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }

    virtual void Initialize(IPlayGameController& controller);
    virtual void ShowCombo(IPlayGameController& controller, int combo);
    // Turns a tap into interactions; a tap while the previous one is still being turned is dropped.
    virtual host::Task<> Interact(IPlayGameController& controller, TileList tiles);
    static void SendStartNewTurn(IPlayGameController& controller);

    bool OnSwapOfMerge() const { return onSwapOfMerge; }

    bool useAbility = false;
    int lastCombo = 0;

  protected:
    void SetOnSwapOfMerge(bool value) { onSwapOfMerge = value; }

  private:
    bool onSwapOfMerge = false;
    // Counts the resets, so that a restore can tell whether a nested one has just made it.
    std::uint64_t initializations_ = 0;
};

// Ends the level on entry; forced when the parameter says so. Neither state pops itself: the
// owner of the level continues or destroys it.
class EndGameState : public GameState {
  public:
    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    void OnRestoreState(IPlayGameController&, GameStateIndex, StateParam*) override {}
    void OnLeaveState(IPlayGameController&) override {}
    void HandleUserInput(IPlayGameController&, const TileList&) override {}

  protected:
    EndGameState(GameStateIndex index, bool isWin) : GameState(index), isWin(isWin) {}

  private:
    bool isWin;
};

class FailGameState : public EndGameState {
  public:
    FailGameState() : EndGameState(GameStateIndex::FAIL, false) {}
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }
};

class SuccessGameState : public EndGameState {
  public:
    SuccessGameState() : EndGameState(GameStateIndex::SUCCESS, true) {}
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }
};

// Shows the combo of the last turn, then pops; taps meanwhile are dropped.
class ShowComboGameState : public GameState {
  public:
    ShowComboGameState() : GameState(GameStateIndex::SHOW_COMBO) {}

    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    void OnRestoreState(IPlayGameController&, GameStateIndex, StateParam*) override {}
    void OnLeaveState(IPlayGameController&) override {}
    void HandleUserInput(IPlayGameController&, const TileList&) override {}
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }

  private:
    host::Task<> Show(IPlayGameController& controller, int combo);
};

}  // namespace kestrova
