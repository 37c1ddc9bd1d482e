#pragma once
// A playable board for the turn-cycle tests: the text-built board of the model tests, with the
// tap-a-group states, strategy and condition, a creator that drops pieces in a fixed colour cycle,
// a virtual 60 Hz clock and an optional view whose every animation takes a few frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/scheduler.h"
#include "kestrova/contracts/views.h"
#include "kestrova/rules/after_play_game_state.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/same_match.h"
#include "kestrova/support/board_fixture.h"

namespace rules_test {

using namespace kestrova;

// Drops pieces whose colours follow `cycle`; a clone goes on with the same cycle.
class CyclingCreator : public test::PlainEntity<CyclingCreator> {
  public:
    explicit CyclingCreator(std::vector<int> cycle)
        : PlainEntity(EntityIndex::DEFAULT_CREATOR), cycle(std::move(cycle)) {
        rules_.preventMove = true;
        rules_.canPlacePiece = false;
        layer_ = Layer::CREATOR;
    }
    bool IsCreator() const override { return true; }
    bool IsExcludePiece() const override { return true; }
    host::Ref<Entity> GetOrCreateCanMoveEntity(IPlayGameController&, Tile&, Tile*, bool) override {
        return host::MakeRef<test::TestPiece>(ColorIndex(cycle[next++ % cycle.size()]));
    }

    std::vector<int> cycle;
    std::size_t next = 0;
};

// What the level's end and turns looked like.
struct Outcome : ISolverListener, IPlayGameStartNewTurnEvent {
    void OnGameEnd(bool isWin, int, bool isForced) override { ends.push_back({isWin, isForced}); }
    void OnStartNewTurn(IPlayGameController&) override { ++newTurns; }

    struct End {
        bool isWin;
        bool isForced;
    };
    std::vector<End> ends;
    int newTurns = 0;
};

// A view whose every animation takes `latency` frames; it counts the calls it got.
class SlowView : public IPlayGameView {
  public:
    explicit SlowView(int latency) : latency(latency) {}

    void OnLoadStarted() override {}
    void OnLoadCompleted() override {}
    void OnCreateTile(Tile&) override {}
    void OnUpdateTile(Tile&) override {}
    void OnCreateEntity(Tile&, Entity&) override {}
    void OnUpdateEntity(Tile&, Entity&) override { ++updates; }
    host::Task<> OnDestroyEntity(Tile&, Entity&, bool) override { return Wait(); }
    void OnAddEntity(Tile&, Tile&, Entity&) override {}
    void OnUpdateCamera(GlobalSetting&) override {}
    host::Task<> OnSwap(Tile&, Tile&, SwapReason) override { return Wait(); }
    host::Task<> OnMove(Tile&, Tile&) override {
        ++moves;
        return Wait();
    }
    host::Task<> OnConveyor(std::vector<TileList> belts) override {
        conveyed.push_back(belts.size());
        return Wait();
    }
    host::Task<> OnConveyorEntity(Tile&, Entity&, TileList) override { return Wait(); }
    void OnCreateMission(Mission&) override {}
    host::Task<> OnAchieveMission(Mission&, Tile*, Entity*) override { return Wait(); }
    void OnChangeMission(Mission&, Tile*, Entity*) override {}
    void OnMatch(Tile&, const TileList&) override { ++matches; }
    void OnMatchFailed(Tile&) override { ++refused; }
    host::Task<> OnMakeEntity(Tile&, Entity&, MakeEntityReason) override { return Wait(); }
    host::Task<> OnHitEntity(Tile&, Entity&, HitType) override { return Wait(); }
    host::Task<> OnPrepareAbility(Ability&, TileList, TileList, TileCallback) override { return Wait(); }
    host::Task<> OnConvert(Tile&, Entity&, host::Ref<Entity>) override { return Wait(); }
    host::Task<> OnCreateBooster(Tile&, Entity&, host::Ref<Entity>, CreateBoosterReason) override {
        return Wait();
    }
    void OnChangeEntity(Tile&, Tile&, Entity&) override {}
    host::Task<> OnShuffle(std::vector<ShuffleHistory>, ShuffleReason) override { return Wait(); }
    host::Task<> OnChangeColor(Tile&, Entity&) override { return Wait(); }
    host::Task<> OnMerge(TileList, Tile&, MergeCondition&) override { return Wait(); }
    host::Task<> OnFlyAway(Tile&, Tile&, ColorIndex, Ability&, int) override { return Wait(); }
    host::Task<> OnSpreadPiece(Tile&, TileList, Entity&, TileCallback) override { return Wait(); }
    host::Task<> OnMoveEntities(Tile&, Tile&, EntityList) override { return Wait(); }
    host::Task<> OnHideEntities(Tile&, HideReason) override { return Wait(); }
    host::Task<> OnRestoreHideEntities(Tile&, HideReason) override { return Wait(); }
    host::Task<> ChangeCameraAsync(BoardArea, bool) override { return Wait(); }
    void OnChangeScore(int, int, const TileList*, Entity*) override {}
    void OnGameEnd(bool, int, bool) override {}
    host::Task<> OnCollectEntity(Tile&, Entity&, Tile&, Entity&, int, int) override { return Wait(); }
    void OnCreateEntityInCreator(Tile&, Entity&) override {}
    void OnMoveFollower(Tile&, Tile&) override {}
    host::Task<> OnBeforeMoveClimber(Tile&, Tile&) override { return Wait(); }
    void OnCombo(int) override {}
    host::Task<> OnShowCombo(int combo) override {
        shownCombos.push_back(combo);
        return Wait();
    }
    void OnChangeAllowedMove(int) override {}
    void BeforeGameUpdate() override {}
    void AfterGameUpdate() override {}
    IPlayGameController* Controller() const override { return nullptr; }
    ITileView* GetITileView(const Tile&) override { return nullptr; }

    int latency;
    int moves = 0;
    int matches = 0;
    int refused = 0;
    int updates = 0;
    std::vector<std::size_t> conveyed;
    std::vector<int> shownCombos;

  private:
    host::Task<> Wait() const;
};

struct PlayOptions {
    std::vector<host::Ref<AfterMatchStep>> steps;
    IPlayGameView* view = nullptr;
    int moves = 10;
    std::vector<int> creatorCycle{0, 1, 2};
    // Called with the initializer before the controller is made.
    std::function<void(test::TestInitializer&)> configure;
    // Makes the initializer, for tests that need one of another kind.
    std::function<std::unique_ptr<test::TestInitializer>()> makeInitializer;
    // Called once the tiles are in, before the level is loaded: gravity, portals, floors.
    std::function<void(PlayGameController&)> beforeLoad;
    std::int32_t seed = 42;
};

// The tap-a-group strategy, condition and states on `initializer`, with `steps` after each play;
// the strategy, which the initializer points to, is the caller's to keep.
std::unique_ptr<AdjacentMergeInteractionStrategy> InstallTapRules(
    test::TestInitializer& initializer, std::vector<host::Ref<AfterMatchStep>> steps);

// A started level. Rows as in test::Board; `C` is a cycling creator here.
class PlayBoard {
  public:
    PlayBoard(std::vector<std::string> rows, PlayOptions options = {});
    ~PlayBoard();

    // Starts the level; the first Settle does it when nothing has.
    void Start();
    Tile& At(int x, int y) const { return *controller->GetTile(x, y); }
    std::vector<std::string> Render() const;
    // One frame: the controller's update, then the clock.
    void Frame();
    // Frames until the turn is over (READY on top, or the level ended); false after `limit`.
    bool Settle(int limit = 600);
    bool Tap(int x, int y);
    GameStateIndex Top() const { return controller->GetCurrentStateIndex(); }
    int LockedTiles() const;
    void AddMission(host::Ref<Mission> mission);

    host::Scheduler scheduler;
    host::Scheduler::Use use{scheduler};
    std::unique_ptr<test::TestInitializer> initializer;
    std::unique_ptr<AdjacentMergeInteractionStrategy> strategy;
    host::Ref<test::TestPlayController> controller;
    Outcome outcome;
};

}  // namespace rules_test
