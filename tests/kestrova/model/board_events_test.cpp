#include "kestrova/model/board_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kestrova/model/play_game_controller.h"
#include "kestrova/rules/after_play_game_state.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// A step that counts the destroys and hits it hears and writes them in a shared log, if it has
// one; `onDestroy` runs as it hears a destroy.
class ListeningStep : public BoardSubscriber<AfterMatchStep, IBoardDestroyListener, IBoardHitListener> {
  public:
    ListeningStep(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    host::Task<StepResult> Activate(IPlayGameController&, bool) override {
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    void OnDestroyEntity(Tile&, Entity&) override {
        ++destroys;
        if (onDestroy) onDestroy();
        Write("destroy");
    }
    void OnHitEntity(Entity&) override {
        ++hits;
        Write("hit");
    }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onDestroy;
    int destroys = 0;
    int hits = 0;

  private:
    void Write(const char* what) {
        if (log) log->push_back(name + " " + what);
    }
};

// Hears nothing, so it is filed nowhere.
class DeafStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController&, bool) override {
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
};

// A table state that writes what it hears in the shared log.
class LoggingState : public test::TestState {
  public:
    LoggingState(GameStateIndex index, std::vector<std::string>* log) : TestState(index, nullptr), log(log) {}
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }
    void OnDestroyEntity(Tile& tile, Entity& entity) override {
        TestState::OnDestroyEntity(tile, entity);
        log->push_back(ToString(Index()) + " destroy");
    }
    void OnCreateEntity(Entity& entity) override {
        TestState::OnCreateEntity(entity);
        log->push_back(ToString(Index()) + " create");
    }
    std::vector<std::string>* log;
};

AfterPlayGameState& AfterPlayOf(IPlayGameController& controller) {
    return dynamic_cast<AfterPlayGameState&>(*controller.States().at(GameStateIndex::AFTER_PLAY));
}

// A board whose table holds a logging state below and above the after-play state, whose steps are
// `steps`; each event is told of a piece off the board, as of tile (0, 0).
struct ListenedBoard {
    explicit ListenedBoard(std::vector<host::Ref<AfterMatchStep>> steps) {
        board = Board::Build(
            [&](test::TestInitializer& init) {
                init.states[GameStateIndex::READY] = host::MakeRef<LoggingState>(GameStateIndex::READY, &log);
                init.states[GameStateIndex::AFTER_PLAY] = host::MakeRef<AfterPlayGameState>(std::move(steps));
                init.states[GameStateIndex::FAIL] = host::MakeRef<LoggingState>(GameStateIndex::FAIL, &log);
            },
            {"."});
    }
    PlayGameController& Controller() const { return *board.controller; }
    void Create() { Controller().SendCreateEntity(board.At(0, 0), *piece, false, true); }
    void Hit() { Controller().SendHitEntity(board.At(0, 0), *piece, HitType::MATCH); }
    void Destroy() { EXPECT_TRUE(Controller().SendDestroyEntity(board.At(0, 0), *piece, true).IsDone()); }

    std::vector<std::string> log;
    Board board;
    host::Ref<Entity> piece = host::MakeRef<test::TestPiece>(ColorIndex(0));
};

using Log = std::vector<std::string>;

// Each event reaches only those that hear it: the table's states in the table's order, each
// state's steps in their list's order where the state stands; a step that hears nothing is never
// filed.
TEST(BoardEvents, EachEventReachesItsOwnSubscribersInTheTablesOrder) {
    auto first = host::MakeRef<ListeningStep>("first", nullptr);
    auto second = host::MakeRef<ListeningStep>("second", nullptr);
    ListenedBoard board({first, host::MakeRef<DeafStep>(), second});
    first->log = second->log = &board.log;

    EXPECT_EQ(board.Controller().Events().Count<IBoardDestroyListener>(), 4u);
    EXPECT_EQ(board.Controller().Events().Count<IBoardHitListener>(), 2u);
    EXPECT_EQ(board.Controller().Events().Count<IBoardCreateListener>(), 2u);
    board.Create();
    EXPECT_EQ(board.log, (Log{"READY create", "FAIL create"}));
    board.log.clear();
    board.Hit();
    EXPECT_EQ(board.log, (Log{"first hit", "second hit"}));
    board.log.clear();
    board.Destroy();
    EXPECT_EQ(board.log, (Log{"READY destroy", "first destroy", "second destroy", "FAIL destroy"}));
}

// A step taken out while an event is told hears no more of it, whether it is still ahead or is the
// one being told (which stays alive until the event ends); the rest hear as before.
TEST(BoardEvents, AStepTakenOutDuringAnEventHearsNoMoreOfIt) {
    auto first = host::MakeRef<ListeningStep>("first", nullptr);
    auto second = host::MakeRef<ListeningStep>("second", nullptr);
    ListenedBoard board({first, second});
    first->log = second->log = &board.log;
    const host::Handle<AfterMatchStep> firstAlive(first.Get());
    ListeningStep* firstStep = first.Get();
    first->onDestroy = [&] {
        AfterPlayGameState& afterPlay = AfterPlayOf(board.Controller());
        BoardEvents& events = board.Controller().Events();
        EXPECT_TRUE(
            afterPlay.RemoveStep(events, [&](const AfterMatchStep& step) { return &step == second.Get(); }));
        EXPECT_TRUE(
            afterPlay.RemoveStep(events, [&](const AfterMatchStep& step) { return &step == firstStep; }));
    };
    first.Reset();  // the after-play state and the board's events hold it now

    board.Destroy();
    EXPECT_EQ(board.log, (Log{"READY destroy", "first destroy", "FAIL destroy"}));
    EXPECT_FALSE(firstAlive);  // let go once the event ended
    EXPECT_TRUE(AfterPlayOf(board.Controller()).Steps().empty());
    board.log.clear();
    board.Destroy();
    board.Hit();
    EXPECT_EQ(board.log, (Log{"READY destroy", "FAIL destroy"}));
    EXPECT_EQ(second->destroys, 0);
    EXPECT_EQ(second->hits, 0);
}

// A clone files its own copies of the states and steps: an event on either board reaches only
// that board's own.
TEST(BoardEvents, AClonesEventsReachItsOwnCopiesOnly) {
    auto step = host::MakeRef<ListeningStep>("step", nullptr);
    ListenedBoard board({step});
    const host::Ref<IPlayGameController> clone = board.Controller().Clone();
    auto& clonedStep = dynamic_cast<ListeningStep&>(*AfterPlayOf(*clone).Steps().at(0));
    auto& clonedReady = dynamic_cast<LoggingState&>(*clone->States().at(GameStateIndex::READY));
    auto& ready = dynamic_cast<LoggingState&>(*board.Controller().States().at(GameStateIndex::READY));
    ASSERT_NE(&clonedStep, step.Get());

    Tile& clonedTile = *clone->GetTile(0, 0);
    EXPECT_TRUE(clone->SendDestroyEntity(clonedTile, *board.piece, true).IsDone());
    clone->SendHitEntity(clonedTile, *board.piece, HitType::MATCH);
    EXPECT_EQ(clonedStep.destroys, 1);
    EXPECT_EQ(clonedStep.hits, 1);
    EXPECT_EQ(clonedReady.destroyed, 1);
    EXPECT_EQ(step->destroys, 0);
    EXPECT_EQ(step->hits, 0);
    EXPECT_EQ(ready.destroyed, 0);

    board.Destroy();
    EXPECT_EQ(step->destroys, 1);
    EXPECT_EQ(ready.destroyed, 1);
    EXPECT_EQ(clonedStep.destroys, 1);
    EXPECT_EQ(clonedReady.destroyed, 1);
    clone->DestroySelf();
}

}  // namespace
