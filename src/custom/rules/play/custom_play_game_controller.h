#pragma once
// The controller of one level in play, with what this game adds to the engine's: one input lock
// that the play and after-play states share (merges, abilities, boosters and view animations take
// it), bonus time after a win, the game's match score and dynamic difficulty, collect-event
// progress for destroyed pieces, and the hooks through which the booster steps show boosters.
//
// Without a view the board steps a clock of its own with every update, so that the rules' waits
// (bonus delays, frames between steps) end on a headless board too. A copy made for simulation
// touches nothing outside its board: no event, no wallet, no view.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "custom/rules/play/merge_kind_tiles.h"
#include "custom/rules/play/play_hooks.h"
#include "host/core/scheduler.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/play_game_controller.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

class CustomPlayGameState;
class CustomAfterPlayGameState;

class CustomPlayGameController : public PlayGameController {
  public:
    static constexpr int bonusCoinPerMove = 2;

    CustomPlayGameController(IGameInitializer& initializer, IPlayGameView* view, std::int32_t seed = -1);
    CustomPlayGameController(IGameInitializer& initializer, IPlayGameView* view, const Configuration* config,
                             std::int32_t seed = -1);
    // A copy for simulation: no view, a clock of its own, nothing reported outside the board.
    CustomPlayGameController(const CustomPlayGameController& other);
    ~CustomPlayGameController() override;

    // The game's controller behind a controller, or null.
    static CustomPlayGameController* From(IPlayGameController& controller);
    // The game's play view, or null without a view or with one of another kind.
    ICustomPlayGameView* CustomView() const;
    bool IsSimulation() const { return simulation_; }
    // Two rainbow jewels set off together, for the daily quest; nothing in a simulation.
    void CountRainbowPair();

    void StartGame() override;
    void PushState(GameStateIndex index, StateParam* param) override;
    void ContinueGame(int moveToAddCount) override;
    void Update() override;
    // How EndFrame left the frame loop: not ended (a view, or no clock of the board's own), ended
    // with `running` left off the top by what the tick resumed, ended with a tick that resumed
    // something (`running` still on top), or ended with a tick that ran nobody's code, so that the
    // board stands exactly as `running`'s frame left it.
    enum class FrameEnd { NotEnded, Left, Woke, Idle };
    // Ends the frame under way as the frame loop would (counts it and ticks the board's clock), for
    // `running`, the state on top, to take the next frame within the same Update; only on a board
    // without a view that keeps a clock of its own.
    FrameEnd EndFrame(const GameState& running);
    bool HandleUserInput(const TileList& tiles) override;
    void UseAbility(Ability& ability, const TileList& tiles) override;
    void DestroySelf() override;
    int CalculateMatchScore(int matchedCount, int combo) override;

    // Whether the level-difficulty rules choose the dynamic difficulty (set before the level loads).
    void CalculateDynamicDifficulty(bool value) { needCalculateGameDifficulty = value; }
    using PlayGameController::CalculateDynamicDifficulty;

    // Counted and nested: every LockInput is matched by one UnlockInput.
    void LockInput();
    void UnlockInput();
    bool IsLockedInput() const;
    // How a tap the rules refuse goes where the play state, entered with no interaction, would
    // stand still: it enters (Enters) unless it need not. A board that would need no reset and
    // whose clock nothing waits on takes the tap with nothing done (Refused); one whose entry
    // would only reset match states takes that entry and its frames here (Counted), the frames as
    // the board's own: its frame count and its clock's ticks up to the one the state pops in. The
    // ready state then resets itself as that pop would have.
    enum class RefusedTap : std::uint8_t { Enters, Refused, Counted };
    RefusedTap TakeRefusedTap();
    // A board without a view reads its own clock, which each of its frames moves by one step.
    bool SleepsThrough(int frames) override;

    // Bonus time after a win.
    int BasedBonusCoin() const;
    void StartBonusTime();
    void StopBonusTime();
    host::Task<> WaitBonusTimeView();
    void OnStartBonusTimeHitBooster();
    void OnEndBonusTime();
    void OnDestroyBonusPiece(Tile& tile, Entity& entity);
    static int GetBonusCoinCount(const Entity* entity);

    // Booster appearances, shown by the game's view.
    host::Task<> OnBeforeCreateFreeBooster(Tile& tile);
    host::Task<> OnCreateFreeBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                     CreateBoosterReason reason);
    host::Task<> OnCreateReadyBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                      CreateBoosterReason reason);
    host::Task<> OnBeforeCreateDragonBooster(Tile& tile);
    host::Task<> OnCreateDragonBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                       CreateBoosterReason reason);

    // Multi-tile entities, each counted once at its anchor (GetEntityCount already counts so).
    int GetRectEntityCount(EntityIndex entityIndex);
    int GetRectEntityCount(const Entity& entity);

    // Which tiles hold a piece of a merge kind, for the check for a move left; a clone starts its own.
    MergeKindTiles& MergePieceTiles() { return mergePieceTiles_; }
    // The place of the tile that last proved a move left without a merge (it has a partner of its
    // colour or fires alone), asked first by the next check: most moves leave it so.
    std::size_t& LoneMoveAt() { return loneMoveAt_; }
    // The strategy that answers this board's taps on pieces of no merge kind from the tiles'
    // neighbours (none: null), as the strategy last kept it (chain_merge_strategy.h); a clone asks
    // again.
    struct NeighbourTaps {
        bool kept = false;
        const IInteractionStrategy* strategy = nullptr;
    };
    NeighbourTaps& KeptNeighbourTaps() { return neighbourTaps_; }

    int bonusCoin = 0;
    bool needCalculateGameDifficulty = false;

  protected:
    host::Ref<PlayGameController> CopyForClone() const override;
    void CalculateDynamicDifficultyInternal() override;

  public:
    // An animation the play page waits for before the end-of-level popups.
    struct Pending : host::Counted {
        bool done = false;
    };

  protected:
    // The player's cleared pieces for the collection quest and the daily mission, and the bonus
    // pieces of the level's end.
    void OnDestroyTold(Tile& tile, Entity& entity, bool ignoreMission) override;

  private:
    // A rocket, bomb or rainbow set off, for the daily quest.
    void CountSpecialPiece(const Entity& entity) const;

    void Track(host::Task<> animation);
    CustomPlayGameState* PlayState();
    CustomAfterPlayGameState* AfterPlayState();
    const CustomPlayGameState* PlayState() const;
    const CustomAfterPlayGameState* AfterPlayState() const;

    // Makes the board's own clock current while the rules run, when it has one.
    struct ClockScope {
        explicit ClockScope(host::Scheduler* clock);
        std::optional<host::Scheduler::Use> use;
    };
    ClockScope UseClock() { return ClockScope(clock_.get()); }

    std::vector<host::Ref<Pending>> bonusTimeAnimation;
    // The app's play services as the board is made (the app outlives its boards), so that a
    // destroyed piece reports to the game without a lookup in the app; clones take the same.
    PlayServices* playServices_ = FindPlayServices();
    bool simulation_ = false;
    std::unique_ptr<host::Scheduler> clock_;  // a headless board's; outlives the board's tasks
    MergeKindTiles mergePieceTiles_;
    std::size_t loneMoveAt_ = MergeKindTiles::kNone;
    NeighbourTaps neighbourTaps_;
};

// Holds the game's input lock for as long as it lives; nothing on another controller.
class InputLockHold {
  public:
    explicit InputLockHold(IPlayGameController& controller);
    InputLockHold(const InputLockHold&) = delete;
    InputLockHold& operator=(const InputLockHold&) = delete;
    ~InputLockHold();

  private:
    host::Ref<IPlayGameController> held_;
    CustomPlayGameController* controller_;
};

// The game's board cell: hidden outside the play page's camera, and growth enters empty cells.
class CustomTile : public Tile {
  public:
    CustomTile(IGameController* controller, int x, int y) : Tile(controller, x, y) {}
    CustomTile(IGameController* controller, const Tile& tile) : Tile(controller, tile) {}

    bool CanShow(DrawMode mode) const override;
    bool CanGrow() const override;
    bool IsInsideCamera() const;
};

// The level editor's controller.
class CustomEditGameController : public EditGameController {
  public:
    CustomEditGameController(IGameInitializer& initializer, IEditGameView* view)
        : EditGameController(initializer, view) {}
};

}  // namespace custom
