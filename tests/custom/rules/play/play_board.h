#pragma once
// A board played by the game's own controller, states, chain-merge strategy and match condition,
// built from rows of text as the engine's tests do. Special pieces here ignore a chain's own hits,
// as the game's do, and fire when tapped alone.

#include <memory>
#include <string>
#include <vector>

#include "custom/rules/play/chain_merge_strategy.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/play/game_states.h"
#include "custom/rules/play/match_conditions.h"
#include "kestrova/rules/play_fixture.h"
#include "kestrova/support/board_fixture.h"

namespace play_test {

using namespace kestrova;

// A line, bomb or rainbow piece of no colour: fires alone, ignores the chain's hits.
class TestSpecial : public test::PlainEntity<TestSpecial> {
  public:
    explicit TestSpecial(EntityIndex index) : PlainEntity(index) {
        rules_.canPlacePiece = false;
        layer_ = Layer::PIECE;
    }
    bool CanMatch() const override { return true; }
    bool HasSingleTouchActivation() const override { return true; }
    ColorIndex GetColor() const override { return ColorIndex::NO_COLOR; }
    HitResult Hit(IPlayGameController&, Tile&, HitType hitType, Ability*) override {
        if (hitType == HitType::CHAIN_MERGE || GetMatchState() != MatchState::READY) return HitResult::NONE;
        return {true, true, false};
    }
};

// A step that counts its activations and answers a given result, or fails.
class CountingStep : public AfterMatchStep {
  public:
    explicit CountingStep(StepResult answer = StepResult::FINISHED, bool fails = false)
        : answer(answer), fails(fails) {}
    host::Task<StepResult> Activate(IPlayGameController&, bool timePaused) override {
        ++activations;
        pausedSeen.push_back(timePaused);
        if (fails) throw std::runtime_error("step broke");
        return host::Task<StepResult>::FromResult(answer);
    }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    StepResult answer;
    bool fails;
    int activations = 0;
    std::vector<bool> pausedSeen;
};

// The game's own view: the engine view's slow animations, and a record of the game's hooks.
class GameView : public rules_test::SlowView, public custom::ICustomPlayGameView {
  public:
    explicit GameView(int latency) : SlowView(latency) {}
    void OnStartBonusTime(int bonusCoin) override { calls.push_back("start " + std::to_string(bonusCoin)); }
    void OnStartBonusTimeHitBooster() override { calls.push_back("fire"); }
    void OnEndBonusTime(int coinCount) override { calls.push_back("end " + std::to_string(coinCount)); }
    host::Task<> OnDestroyBonusPiece(Tile&, int coinCount) override {
        calls.push_back("piece " + std::to_string(coinCount));
        return Animate(bonusPieceFrames);
    }
    void OnContinueGame(int addedMoves) override {
        calls.push_back("continue " + std::to_string(addedMoves));
    }
    host::Task<> OnBeforeCreateFreeBooster(Tile&) override { return Animate(); }
    host::Task<> OnCreateFreeBooster(Tile&, Entity&, host::Ref<Entity>, CreateBoosterReason) override {
        return Animate();
    }
    host::Task<> OnCreateReadyBooster(Tile&, Entity&, host::Ref<Entity>, CreateBoosterReason) override {
        return Animate();
    }

    int Animating() const { return *animating; }

    std::vector<std::string> calls;
    int bonusPieceFrames = 0;

  private:
    host::Task<> Animate(int frames = -1);
    std::shared_ptr<int> animating = std::make_shared<int>(0);
};

struct GameOptions {
    std::vector<host::Ref<AfterMatchStep>> playSteps;
    std::vector<host::Ref<AfterMatchStep>> afterPlaySteps;
    IPlayGameView* view = nullptr;
    int moves = 10;
    std::vector<int> creatorCycle{0, 1, 2};
    int matchDelayMs = 300;
};

// Rows as in test::Board, plus `l` `b` `w` for a line, bomb and rainbow piece; `C` is a creator
// that cycles through the given colours.
class GameBoard {
  public:
    explicit GameBoard(std::vector<std::string> rows, GameOptions options = {});
    ~GameBoard();

    Tile& At(int x, int y) const { return *controller->GetTile(x, y); }
    std::vector<std::string> Render() const;
    void Start();
    // One frame: the controller's update (which steps a headless board's own clock), then the
    // shared clock that a view's animations run on.
    void Frame();
    // Frames until READY is on top with nothing locked, or the level ended; false after `limit`.
    bool Settle(int limit = 600);
    bool Tap(int x, int y);
    GameStateIndex Top() const { return controller->GetCurrentStateIndex(); }
    int LockedTiles() const;

    host::Scheduler scheduler;
    host::Scheduler::Use use{scheduler};
    std::unique_ptr<test::TestInitializer> initializer;
    std::unique_ptr<custom::CustomChainMergeInteractionStrategy> strategy;
    host::Ref<custom::CustomPlayGameController> controller;
    rules_test::Outcome outcome;
};

}  // namespace play_test
