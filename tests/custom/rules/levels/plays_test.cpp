// Plays of the shipped levels: seeded replays, and random taps that must always leave the board
// at rest, unlocked and without a logged error.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "custom/rules/play/game_states.h"
#include "kestrova/contracts/events.h"
#include "kestrova/rules/after_play_game_state.h"
#include "kestrova/rules/color_groups.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/solver.h"
#include "kestrova/solver/strategies.h"
#include "level_player.h"
#include "support/log_capture.h"

namespace levels_test {
namespace {

class LevelPlays : public ::testing::Test {
  protected:
    // One row of the levels tool's CSV: the solver plays the level once with the seed.
    std::string SolverRow(int level, std::int32_t seed) {
        using namespace kestrova;
        LevelPlay play(initializer, ReadLevel(level), seed);
        SolverSettings settings;
        settings.moveLimitSeconds = SolverSettings::NoTimeLimit;
        auto solver = host::MakeRef<BasicSolver>(std::make_unique<GetScoreBySimulationStrategy>(1),
                                                 std::make_unique<MoveReadyStateStrategy>(),
                                                 std::make_unique<PickOnlyBestStrategy>(), nullptr, settings);
        auto run = solver->StartSolver(play.Controller(), host::CancellationToken());
        EXPECT_TRUE(run.IsDone());
        const SolverResult result = run.Result();
        return fmt::format("{},{},{},{},{}", level, seed, result.isCleared ? 1 : 0, result.usedMoveCount,
                           play.Controller().Score());
    }

    RulesApp app;
    custom::CustomGameInitializer initializer;
};

// A seed gives the same row whatever was played before it: levels whose rules draw from the
// level's generator, the app's shared one (thrown bubbles and blockers, lamps) or both.
TEST_F(LevelPlays, ASeedReplaysTheSameSolverRowInAnyOrder) {
    test::LogCapture log;  // the solver's progress notes stay out of the test's output
    const std::vector<std::pair<int, std::int32_t>> plays{{41, 3}, {47, 1}, {49, 2}, {60, 5}};
    std::vector<std::string> forward;
    for (const auto& [level, seed] : plays)
        forward.push_back(SolverRow(level, seed));
    std::vector<std::string> backward(plays.size());
    for (std::size_t i = plays.size(); i-- > 0;)
        backward[i] = SolverRow(plays[i].first, plays[i].second);
    EXPECT_EQ(forward, backward);
    for (const auto& line : log.Errors())
        ADD_FAILURE() << line.category << ": " << line.message;
}

// A slice of the long random-tap run, one play of every level: every tap comes to rest, the
// level ends with nothing locked and nothing is logged as an error.
TEST_F(LevelPlays, RandomTapsOnEveryLevelEndCleanly) {
    for (const int level : LevelNumbers()) {
        test::LogCapture log;
        LevelPlay play(initializer, ReadLevel(level), level);
        const PlayEnd end = play.PlayRandomly(600);
        EXPECT_EQ(end.fault, "") << "level " << level;
        EXPECT_TRUE(play.Ended()) << "level " << level << " still running after " << end.taps << " taps";
        EXPECT_GT(end.moves, 0) << "level " << level;
        for (const auto& line : log.Errors())
            ADD_FAILURE() << "level " << level << ": " << line.category << ": " << line.message;
    }
}

// Plays on one initializer share its turn states. Each new board, also one that takes the memory
// of a board already gone, has the play state counting its moves, which is what starts the
// after-move steps (chameleons, growth, spreaders) once a move is spent.
TEST_F(LevelPlays, EveryBoardOfOneInitializerCountsItsMovesForTheAfterMoveSteps) {
    auto* state = dynamic_cast<custom::CustomPlayGameState*>(
        initializer.States().at(kestrova::GameStateIndex::PLAY).Get());
    ASSERT_NE(state, nullptr);
    const std::string level = ReadLevel(18);  // chameleons, which change colour after every move
    for (int play = 1; play <= 4; ++play) {
        LevelPlay board(initializer, level, play);
        const int before = state->usedMove;
        board.Controller().DecreaseAllowedMove();
        EXPECT_EQ(state->usedMove, before + 1) << "play " << play;
        state->usedMove = before;
    }
}

// One initializer's step objects serve board after board. Whether a board grows its sprouts or
// closes its bubble makers is its own: played after a level with neither, such a level plays tap
// for tap as it does on an initializer of its own.
TEST_F(LevelPlays, ABoardPlaysAsAloneAfterAnotherLevelOnTheSameInitializer) {
    for (const int level : {44, 45, 47}) {
        custom::CustomGameInitializer own;
        Signature alone;
        LevelPlay(own, ReadLevel(level), 5).PlayRandomly(kSignedPlayTaps, &alone);

        LevelPlay(initializer, ReadLevel(1), 5).PlayRandomly(kSignedPlayTaps);
        Signature after;
        LevelPlay(initializer, ReadLevel(level), 5).PlayRandomly(kSignedPlayTaps, &after);
        EXPECT_EQ(after.value, alone.value) << "level " << level;
    }
}

// A board without a view plays by its rules alone: with a frame clock that leaps a second at every
// read, as a busy machine's would seem to, the after-move pass still runs without yielding and
// every tap comes out as it does on a steady clock.
TEST_F(LevelPlays, ABoardWithoutAViewPlaysTheSameWhateverItsFrameClockReads) {
    const auto sign = [&](int level, bool leaping) {
        LevelPlay play(initializer, ReadLevel(level), level);
        auto& state = play.Controller().States().at(kestrova::GameStateIndex::AFTER_PLAY);
        auto* afterPlay = dynamic_cast<kestrova::AfterPlayGameState*>(state.Get());
        EXPECT_NE(afterPlay, nullptr);
        if (afterPlay && leaping) afterPlay->clock = [now = 0.0]() mutable { return now += 1.0; };
        Signature signature;
        const PlayEnd end = play.PlayRandomly(kSignedPlayTaps, &signature);
        for (const int part : {int{end.won}, end.moves, end.taps, end.score})
            signature.Add(part);
        return signature.value;
    };
    for (const int level : {44, 45})
        EXPECT_EQ(sign(level, true), sign(level, false)) << "level " << level;
}

// A mission that adds up the durability on its tiles keeps which tiles may hold some, and asks only
// those: after every tap of random plays of the levels that have one, what it answers is what a
// sweep of its tiles counts, and whether the level's missions are done agrees with each mission.
TEST_F(LevelPlays, KeptMissionCountsAgreeWithASweepAfterEveryTap) {
    using namespace kestrova;
    int checked = 0;
    for (const int level : LevelNumbers()) {
        for (const std::int32_t seed : {1, 2}) {
            LevelPlay play(initializer, ReadLevel(level), seed);
            auto& missions = play.Controller().Missions();
            const bool kept = std::ranges::any_of(missions, [](const host::Ref<Mission>& mission) {
                return dynamic_cast<EliminateDurabilityEntityMission*>(mission.Get()) != nullptr;
            });
            if (!kept) break;
            for (int tap = 0; tap < 300 && !play.Ended(); ++tap) {
                ASSERT_TRUE(play.Tap(play.RandomTile())) << "level " << level;
                bool left = false;
                for (const auto& mission : missions) {
                    if (auto* durable = dynamic_cast<EliminateDurabilityEntityMission*>(mission.Get())) {
                        EXPECT_EQ(durable->GetRemainCount(play.Controller()), durable->GetGoalCount())
                            << "level " << level << ", seed " << seed << ", tap " << tap;
                        ++checked;
                    }
                    left = left || mission->HasRemaining(play.Controller());
                }
                EXPECT_EQ(play.Controller().IsMissionCompleted(), !left)
                    << "level " << level << ", tap " << tap;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

// A tap on a lone piece is refused. On a still board without a view the play state it would enter
// changes nothing, so none is entered; a board with something still to settle enters it.
TEST_F(LevelPlays, ARefusedTapEntersThePlayStateOnlyWhereThatStateHasSomethingToDo) {
    using namespace kestrova;
    for (const bool busy : {false, true}) {
        LevelPlay play(initializer, ReadLevel(1), 7);
        ASSERT_TRUE(play.Tap(play.RandomTile()));  // plays or not, the board comes to rest
        auto& board = play.Controller();
        TileList lone;
        for (const auto& tile : board.PlayingTiles()) {
            tile->FindColorConnectedTiles(true);
            if (tile->CanMatch() && !tile->CanSingleTouchActivation() && tile->CachedColorConnectedTiles() &&
                tile->CachedColorConnectedTiles()->Count() == 1) {
                lone.push_back(tile);
                break;
            }
        }
        ASSERT_EQ(lone.size(), 1u) << "no lone piece to tap";
        // A first refused tap settles what the move left listed for the play state to reset.
        ASSERT_TRUE(play.Tap(*lone.front()));
        Tile* locked = busy ? board.PlayingTiles().front().Get() : nullptr;
        if (locked) locked->Lock();
        const int moves = board.AllowedMove();
        ASSERT_TRUE(board.HandleUserInput(lone));
        EXPECT_EQ(board.GetCurrentStateIndex(), busy ? GameStateIndex::PLAY : GameStateIndex::READY)
            << (busy ? "a locked tile" : "a still board");
        if (locked) locked->Unlock();
        for (int frame = 0; frame < 10; ++frame)
            board.Update();
        EXPECT_EQ(board.GetCurrentStateIndex(), GameStateIndex::READY);
        EXPECT_EQ(board.AllowedMove(), moves) << "a refused tap is no move";
    }
}

// A refused tap whose play state would only set ready what the board's record lists as unready,
// and then stand still, is taken at once: the ready state stays on top, nothing stays listed, and
// the board counts the state's frames on its clock. From there the level plays on tap for tap as
// it does after that state entered and popped; with a tile busy the same tap enters it, and so it
// does where the state's frames would close the portals.
TEST_F(LevelPlays, ARefusedTapWhoseEntryOnlySetsListedEntitiesReadyPlaysOnAsTheEnteredState) {
    using namespace kestrova;
    enum class Take { AtOnce, Entered, Busy };
    struct Outcome {
        int tap = -1;  // the refused tap, the first on a board at rest with tiles listed unready
        std::int64_t frames = 0;
        std::uint64_t signature = 0;
    };
    // The passes of a move after which its portals close.
    constexpr int kPortalsCloseAfter = 300;
    const auto play = [&](Take take, int dropFrame) {
        LevelPlay board(initializer, ReadLevel(1), 7);
        auto& controller = board.Controller();
        Outcome outcome;
        for (int tap = 0; tap < 60 && outcome.tap < 0 && !board.Ended(); ++tap) {
            const TileChanges* record = controller.Changes();
            Tile* lone = nullptr;
            for (const auto& tile : controller.PlayingTiles()) {
                tile->FindColorConnectedTiles(true);
                if (tile->CanMatch() && !tile->CanSingleTouchActivation() &&
                    tile->CachedColorConnectedTiles() && tile->CachedColorConnectedTiles()->Count() == 1) {
                    lone = tile.Get();
                    break;
                }
            }
            if (!record || record->Unready().empty() || !lone) {
                EXPECT_TRUE(board.Tap(board.RandomTile()));
                continue;
            }
            outcome.tap = tap;
            if (dropFrame >= 0)
                dynamic_cast<PlayGameState&>(*controller.StateAt(GameStateIndex::PLAY)).dropFrame = dropFrame;
            const bool enters = take == Take::Busy || dropFrame == kPortalsCloseAfter - 1;
            const std::int64_t before = controller.FrameCount();
            const TileList tiles{host::RefOf(lone)};
            Tile& busy = *controller.PlayingTiles().front();
            if (take == Take::Entered) {
                host::Task<InteractionList> interact = controller.Interact(tiles);
                EXPECT_TRUE(interact.IsDone() && interact.Result().empty());
                InteractionsParam none;
                controller.PushState(GameStateIndex::PLAY, &none);
            } else {
                if (take == Take::Busy) busy.Lock();
                EXPECT_TRUE(controller.HandleUserInput(tiles));
                EXPECT_EQ(controller.GetCurrentStateIndex(),
                          enters ? GameStateIndex::PLAY : GameStateIndex::READY);
                if (take == Take::Busy) busy.Unlock();
            }
            for (int frame = 0; frame < 10 && controller.GetCurrentStateIndex() != GameStateIndex::READY;
                 ++frame)
                controller.Update();
            EXPECT_EQ(controller.GetCurrentStateIndex(), GameStateIndex::READY);
            EXPECT_TRUE(controller.Changes()->Unready().empty());
            outcome.frames = controller.FrameCount() - before;
        }
        Signature signature;
        board.PlayRandomly(kSignedPlayTaps, &signature);
        outcome.signature = signature.value;
        return outcome;
    };
    // As the move left it, and one pass short of the portals' closing.
    for (const int dropFrame : {-1, kPortalsCloseAfter - 1}) {
        const Outcome atOnce = play(Take::AtOnce, dropFrame);
        const Outcome entered = play(Take::Entered, dropFrame);
        ASSERT_GE(atOnce.tap, 0) << "no refused tap on a board with tiles listed unready";
        EXPECT_EQ(atOnce.tap, entered.tap) << dropFrame;
        EXPECT_EQ(atOnce.frames, entered.frames) << dropFrame;
        EXPECT_EQ(atOnce.frames, custom::CustomPlayGameState::kStableFrames) << dropFrame;
        EXPECT_EQ(atOnce.signature, entered.signature) << dropFrame;
        EXPECT_EQ(play(Take::Busy, dropFrame).tap, atOnce.tap) << dropFrame;
    }
}

// The board's groups are rebuilt only around what changed since the last regroup: a board without
// group hints regroups only when asked, so in random plays of levels across the catalogue (the
// chameleons' colour changes, merges, obstacles that hide or cover pieces) a regroup after one, two
// or three moves leaves each playing tile's group listing what a walk from scratch lists, in its
// order.
TEST_F(LevelPlays, TheGroupsKeptFromRegroupToRegroupAreThoseAWalkFromScratchLists) {
    using namespace kestrova;
    int compared = 0;
    for (const int level : {1, 9, 18, 24, 33, 41, 47, 52, 60}) {
        for (const std::int32_t seed : {3, 4}) {
            LevelPlay play(initializer, ReadLevel(level), seed);
            int movesSinceRegroup = 0;
            for (int tap = 0; tap < 120 && !play.Ended(); ++tap) {
                const int movesBefore = play.Controller().AllowedMove();
                ASSERT_TRUE(play.Tap(play.RandomTile())) << "level " << level;
                if (play.Controller().AllowedMove() == movesBefore) continue;  // no move
                if (++movesSinceRegroup < 1 + tap % 3) continue;
                movesSinceRegroup = 0;
                RegroupPlayingTiles(play.Controller());
                ASSERT_TRUE(GroupsMatchRebuild(play.Controller()))
                    << "level " << level << ", seed " << seed << ", tap " << tap;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

// The moves benchmark's seeded plays, one of every level, sign the same as they always have: a
// change to the engine that keeps play as it was keeps this value. A change of play on purpose
// sets the new value here, with what changed in its commit.
TEST_F(LevelPlays, TheBenchmarksRandomPlaysKeepTheirSignature) {
    test::LogCapture log;
    std::vector<std::string> levels;
    for (const int level : LevelNumbers())
        levels.push_back(ReadLevel(level));
    // Last set when the grow and spawner steps began deciding per board: the sprout levels grow
    // now, whatever level the shared initializer played before them.
    EXPECT_EQ(fmt::format("{:016x}", SignRandomPlays(initializer, levels, 1, kSignedPlayTaps)),
              "40381289352dfb85");
}

}  // namespace
}  // namespace levels_test
