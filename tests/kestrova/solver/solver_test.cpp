// The solver's run loop, its stock strategies and scoring a move on a copy of the board.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/core/app.h"
#include "host/core/resources.h"
#include "kestrova/abilities/area_abilities.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/mission.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/solver_executor.h"
#include "kestrova/solver/solver_fixture.h"
#include "kestrova/solver/strategies.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using solver_test::SimulatingSolver;
using solver_test::SolverBoard;

// The row of C gives each column a creator. Below it every colour has one stacked pair, such as
// the two R in the first column, so there are moves to choose from at the start.
const std::vector<std::string> kThreeColours{"C C C", "R G B", "R G B", "G B R"};

// The board starts with three reds, so a goal of four cannot be met without at least one refill
// from the creators. The move count is checked from two sides: against the controller's remaining
// moves and against the number of recorded inputs.
TEST(SolverRun, PlaysALevelToItsWinWithinItsMoves) {
    SolverBoard board(kThreeColours, {.moves = 6});
    board.AddGoal(0, 4);
    board.Start();
    test::LogCapture logs;
    const SolverResult result = board.Run(*SimulatingSolver());

    EXPECT_TRUE(result.isCleared);
    EXPECT_EQ(result.failReason, FailReason::OutOfMoves);  // left so on a cleared level
    EXPECT_EQ(result.initialMoveCount, 6);
    EXPECT_EQ(result.usedMoveCount, 6 - board.controller->AllowedMove());
    EXPECT_GE(result.usedMoveCount, 1);
    EXPECT_EQ(result.moveInfos.size(),
              static_cast<std::size_t>(result.usedMoveCount));  // one tapped tile a move
    EXPECT_TRUE(result.leftMissions.empty());
    EXPECT_FALSE(result.leftEntities.empty());
    EXPECT_EQ(board.controller->GetCurrentStateIndex(), GameStateIndex::SUCCESS);
    EXPECT_TRUE(logs.Errors().empty());
}

TEST(SolverRun, ALevelThatIsOverOrHasNoMoveEndsWithoutInput) {
    SolverBoard over(kThreeColours, {.moves = 4});
    // A goal of zero is met from the outset, so the run has to report a cleared level with no
    // input and no move spent.
    over.AddGoal(0, 0);
    over.Start();
    const SolverResult done = over.Run(*SimulatingSolver());
    EXPECT_TRUE(done.isCleared);
    EXPECT_TRUE(done.moveInfos.empty());
    EXPECT_EQ(done.usedMoveCount, 0);

    // No two neighbours share a colour and nothing refills: there is no candidate at all.
    SolverBoard stuck({"R G", "G R"}, {.moves = 3});
    stuck.AddGoal(0, 5);
    stuck.Start();
    // A depth of two must cope with an empty candidate list too, since there is no first move to
    // look for a reply to.
    const SolverResult none = stuck.Run(*SimulatingSolver(2));
    EXPECT_FALSE(none.isCleared);
    EXPECT_TRUE(none.moveInfos.empty());
    EXPECT_EQ(none.failReason, FailReason::OutOfMoves);
    // Nothing was played, so the mission still lacks its full five and the four starting pieces
    // are all counted as left.
    EXPECT_EQ(none.leftMissions, (EntityCounts{{EntityIndex::NORMAL_PIECE, 5}}));
    EXPECT_EQ(none.leftEntities, (EntityCounts{{EntityIndex::NORMAL_PIECE, 4}}));
}

// Completes the level a few frames into the after-move pass, as a treasure that is still falling
// when the last move is spent does.
class LateWinStep : public AfterMatchStep {
  public:
    // The coroutine waits over several frames, so it is handed a counted reference that keeps the
    // controller alive meanwhile. Finish is static and therefore keeps no pointer to the step
    // itself.
    host::Task<StepResult> Activate(IPlayGameController& controller, bool) override {
        return Finish(host::RefOf(&controller));
    }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

  private:
    static host::Task<StepResult> Finish(host::Ref<IPlayGameController> controller) {
        // While moves remain the step ends at once and changes nothing, so only the pass after the
        // last move is drawn out.
        if (controller->AllowedMove() > 0) co_return StepResult::FINISHED;
        for (int frame = 0; frame < 5; ++frame)
            co_await host::NextFrame();
        // Lowering the goals to zero makes the missions count as met, but not before five frames
        // have gone by with no moves left.
        for (auto& mission : controller->Missions())
            if (auto* goal = dynamic_cast<DestroyEntityMission*>(mission.Get())) goal->SetGoal(0);
        co_return StepResult::FINISHED;
    }
};

TEST(SolverRun, TheLastMoveIsJudgedOnceTheBoardHasSettled) {
    SolverBoard board(kThreeColours, {.moves = 1, .steps = {host::MakeRef<LateWinStep>()}});
    // One move on nine pieces cannot destroy fifty, and the creators' cycle of 0, 1, 2 does not
    // hold colour 3. The win can therefore come only from LateWinStep. A run that judged the level
    // as soon as the moves reached zero, without waiting for the after-move pass, would report a
    // loss here.
    board.AddGoal(3, 50);
    board.Start();
    const SolverResult result = board.Run(*SimulatingSolver());
    EXPECT_EQ(result.usedMoveCount, 1);
    EXPECT_TRUE(result.isCleared);
    EXPECT_EQ(board.controller->GetCurrentStateIndex(), GameStateIndex::SUCCESS);
}

TEST(SolverRun, WithAViewTheRunFollowsTheFramesAndEndsAtRest) {
    // The view is declared before the board because the controller holds a plain pointer to it;
    // locals are destroyed in reverse order, so the view outlives the controller.
    rules_test::SlowView view(3);
    SolverBoard board(kThreeColours, {.moves = 6, .view = &view});
    board.AddGoal(0, 4);
    board.Start();
    const SolverResult result = board.Run(*SimulatingSolver());
    EXPECT_TRUE(result.isCleared);
    // Shows that the moves really went through the view; otherwise the check for leftover locks
    // below would prove little.
    EXPECT_GT(view.moves, 0);
    // A run that ended in the middle of a move would leave tiles locked, so free tiles show that
    // it waited for the board to come to rest.
    for (const auto& tile : board.controller->Tiles())
        EXPECT_FALSE(tile->IsLocked() || tile->IsLockedDrop()) << tile->ToString();
}

TEST(SolverRun, TheLookAheadKeepsToItsTimeBudget) {
    // Depth 1 has no replies to look at and so cannot time out, while depth 2 has to stop at its
    // limit and log it.
    for (const int dimension : {1, 2}) {
        SolverBoard board(kThreeColours, {.moves = 2});
        board.AddGoal(3, 50);
        board.Start();
        auto solver = SimulatingSolver(dimension);
        double now = 0;
        // Each reading of this clock moves it on by ten, so time runs out by the count of readings
        // and not by the speed of the machine. The lambda refers to the local above it, which must
        // live as long as the settings are used.
        SolverSettings settings{.enableLog = true, .clock = [&] { return now += 10; }};
        auto choices = SolverExecutor::GetAvailableChoices(*board.controller, solver->ScoreStrategy(),
                                                           solver->WeightStrategy());
        ASSERT_FALSE(choices.empty());
        const int before = choices.front().score;
        test::LogCapture logs;
        SolverExecutor::CalculateExtraScores(*solver, settings, choices);
        EXPECT_EQ(logs.Contains("Time out! Stopped"), dimension == 2);
        // At depth 2 the budget runs out before the first candidate has gained anything, so its
        // score is still the one from the plain simulation. This also lets the same list be used
        // again for the unlimited pass.
        EXPECT_EQ(choices.front().score, before);

        // Without a time limit every candidate gains its best reply.
        settings.moveLimitSeconds = SolverSettings::NoTimeLimit;
        // The same clock keeps jumping by ten, but without a limit that no longer stops the
        // look-ahead, and at depth 2 the best reply is added to the first candidate's score.
        SolverExecutor::CalculateExtraScores(*solver, settings, choices);
        if (dimension == 2) EXPECT_GT(choices.front().score, before);
    }
}

TEST(SolverRun, ASingleStepChoosesWithItsReplyAndPlaysOnlyWhenAsked) {
    SolverBoard board(kThreeColours, {.moves = 6});
    board.AddGoal(0, 4);
    board.Start();
    auto solver = SimulatingSolver(2);
    const auto before = board.Render();
    test::LogCapture logs;
    // With false as the last argument the choice is worked out and returned, but the board must
    // look the same afterwards.
    const auto chosen = SolverExecutor::MoveOne(*board.controller, *solver, false).Result();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(board.Render(), before);
    EXPECT_TRUE(logs.Contains("Step1 "));  // the two-move summary is always written

    // Nothing has changed since the first call, so the same input has to come out again. This time
    // it is played, which takes the moves from 6 to 5.
    const auto played = SolverExecutor::MoveOne(*board.controller, *solver, true).Result();
    EXPECT_EQ(played, chosen);
    EXPECT_EQ(board.controller->AllowedMove(), 5);
    EXPECT_EQ(board.controller->GetCurrentStateIndex(), GameStateIndex::READY);  // stepped until it may move

    SolverBoard stuck({"R G", "G R"}, {.moves = 3});
    stuck.Start();
    // With no candidate the returned list is empty, even though playing was asked for.
    EXPECT_TRUE(SolverExecutor::MoveOne(*stuck.controller, *solver, true).Result().empty());
}

TEST(SolverResultText, ListsTheCountsLeftAndTheMoves) {
    SolverResult result;
    result.dynamicDifficulty = 2;
    result.initialMoveCount = 20;
    result.usedMoveCount = 7;
    result.isCleared = true;
    result.leftEntities = {{EntityIndex::NORMAL_PIECE, 12}, {EntityIndex::FIXED_BLOCKER_PIECE, 3}};
    result.moveInfos = {4, 5, 11};
    // Fields that were not set print as 0. Each entity left is written as its name and count in
    // quotes, such as 'NORMAL_PIECE_12', and each move in parentheses. The order follows the lists
    // as they were filled, and the whole text has to match, line breaks included.
    EXPECT_EQ(
        result.ToString(),
        "dd: 2, cl: True, im: 20, um: 7, sh: 0, cc: 0, Mcc: 0\n'NORMAL_PIECE_12','FIXED_BLOCKER_PIECE_3'\n"
        "(4),(5),(11)\n");
}

// ---- scoring by simulation

struct Scored {
    std::vector<int> inputs;
    int score;
};

// Keeps just the inputs and the score of each candidate. The tests read the front as the best move
// and the back as the worst, so they rely on GetAvailableChoices handing the list back sorted.
std::vector<Scored> ScoreAll(SolverBoard& board, int dimension = 1) {
    auto solver = SimulatingSolver(dimension);
    std::vector<Scored> scored;
    for (auto& choice : SolverExecutor::GetAvailableChoices(*board.controller, solver->ScoreStrategy(),
                                                            solver->WeightStrategy()))
        scored.push_back({choice.inputs, choice.score});
    return scored;
}

// A red pair beside a blocker, and a blue pair away from it; no other neighbours share a colour.
const std::vector<std::string> kTwoPairs{"C C C C C", "X R R G P", "G Y P B B", "Y P G P Y"};

// Differs from SolverBoard::AddGoal in its target: this goal is met by destroying blockers, the X
// in kTwoPairs, which a match beside them reaches by its splash.
void AddBlockerGoal(SolverBoard& board, int goal) {
    auto mission = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestBlocker>());
    mission->SetGoal(goal);
    mission->AfterInitialize(*board.controller, board.controller->Tiles());
    board.controller->Missions().push_back(std::move(mission));
}

TEST(SimulatedScore, MissionHitsOutweighTheRestAndAClearingMoveTakesTheTop) {
    SolverBoard board(kTwoPairs, {.moves = 5});
    // The board holds one blocker, so a goal of three cannot be met by a single move. The red pair
    // therefore earns a mission hit without winning the level, and its score stays an ordinary
    // sum.
    AddBlockerGoal(board, 3);
    board.Start();
    const auto before = board.Render();
    const auto scored = ScoreAll(board);
    ASSERT_EQ(scored.size(), 4u);  // one for each tile of the two pairs
    // A candidate's first input is a tile index, so the tile it names can be looked up on the real
    // board to see which pair came out on top.
    const int top = scored.front().inputs.at(0);
    EXPECT_EQ(board.controller->GetTile(top)->Piece()->GetColor(), ColorIndex(0));
    EXPECT_GE(scored.front().score, 10000);  // the splash on the blocker counts for the mission
    EXPECT_LT(scored.back().score, 10000);   // plain pieces only
    // Scoring played nothing on the real board.
    EXPECT_EQ(board.Render(), before);
    EXPECT_EQ(board.controller->AllowedMove(), 5);

    SolverBoard last(kTwoPairs, {.moves = 5});
    // With a goal of one the same splash wins the level, and the move gets the fixed top score of
    // 10000000 in place of a sum.
    AddBlockerGoal(last, 1);
    last.Start();
    EXPECT_EQ(ScoreAll(last).front().score, 10000000);
}

TEST(SimulatedScore, TheCopyRefillsWithInertPlaceholders) {
    // The engine's own creators are needed here, since the cycling ones would go on making
    // coloured pieces in the copy as well.
    SolverBoard board(kThreeColours, {.moves = 5, .engineCreators = true});
    board.AddGoal(0, 10);
    board.Start();
    auto interactions = board.initializer->InteractionStrategy()->CreateInteractionInfos(*board.controller);
    ASSERT_FALSE(interactions.empty());
    DefaultWeightStrategy weights;
    auto result = SimulationUtility::Simulate(*board.controller, *interactions.front(), weights);
    int dummies = 0;
    for (const auto& tile : result->Controller->Tiles()) {
        if (Entity* piece = tile->Piece(); piece && piece->Index() == EntityIndex::DUMMY) {
            ++dummies;
            // A placeholder that could match would let refills that are not known in advance add
            // to a move's score.
            EXPECT_FALSE(piece->CanMatch());
        }
    }
    // A tapped group has at least two pieces, so at least two places in the copy have to be
    // refilled.
    EXPECT_GE(dummies, 2);
    for (const auto& tile : board.controller->Tiles())
        EXPECT_FALSE(tile->Piece() && tile->Piece()->Index() == EntityIndex::DUMMY);
}

// The history lines the solver's log shows: tile, hit type, the hitting ability's class, score.
TEST(SimulatedScore, HistoriesNameTheTileTheHitAndTheAbility) {
    SolverBoard board(kThreeColours, {.moves = 5});
    board.Start();
    DefaultWeightStrategy weights;
    SimulationResult result(board.controller->Clone(), weights, true);
    Tile* tile = nullptr;
    // The loop does not break, so it ends on the last playing tile that holds a piece. The plain
    // pointer stays valid because the result keeps the copied controller.
    for (const auto& candidate : result.Controller->PlayingTiles())
        if (candidate->Piece()) tile = candidate.Get();
    ASSERT_NE(tile, nullptr);
    RemoveLineAbility line(LineDirection::HORIZONTAL);
    result.OnHit(*result.Controller, *tile, *tile->Piece(), HitType::LINE, &line);
    const int first = result.Score;
    // No ability is passed for the splash, so its history line has an empty name between the two
    // commas.
    result.OnSplashHit(*result.Controller, *tile, *tile, HitType::MATCH, nullptr, *tile->Piece(), nullptr);
    // Each line shows what its own hit added, not the running total, which is why the second score
    // is the difference from the first.
    EXPECT_EQ(result.Histories, fmt::format("Hit >> {0}, LINE, RemoveLineAbility, Score >> {1}\n"
                                            "SPLASH >> {0}, MATCH, , Score >> {2}\n",
                                            tile->Index(), first, result.Score - first));
}

// ---- picks and weights

std::vector<SolverChoice> Choices(const std::vector<int>& scores) {
    // Each candidate's input is its own position in the list, so a pick shows directly which one
    // was chosen. The controller is null, so the sort and the picks under test may use no more
    // than inputs and scores.
    std::vector<SolverChoice> choices;
    for (std::size_t i = 0; i < scores.size(); ++i)
        choices.emplace_back(std::vector<int>{static_cast<int>(i)}, scores[i],
                             host::Ref<IPlayGameController>(), false);
    return choices;
}

TEST(SolverPicks, ChoicesSortHighestFirstKeepingTiesInOrder) {
    // The two nines stand at positions 1 and 3, then comes the seven at 5, the threes at 0 and 4,
    // and the one at 2. A sort that is not stable could swap the equal ones and make the solver's
    // choice vary.
    auto choices = Choices({3, 9, 1, 9, 3, 7});
    SolverExecutor::SortByScore(choices);
    std::vector<int> order;
    for (const auto& choice : choices)
        order.push_back(choice.inputs.front());
    EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 0, 4, 2}));
}

TEST(SolverPicks, BestAndNormalDistributionPicks) {
    host::App app({.virtualClock = true});  // the shared normal draws
    auto tied = Choices({5, 9, 9, 1});
    EXPECT_EQ(PickOnlyBestStrategy().Pick(tied), std::vector<int>{1});  // the first of equal bests

    struct Case {
        float mean;
        float deviation;
        std::vector<int> scores;
        int picked;  // the input of the chosen candidate
    };
    // With a deviation of 0 the draw equals the mean, so the result is exact. A mean of 0.5 over
    // ten candidates gives rank 5 counted from zero at the worst, which is the score 50 at input
    // 5. A mean of 1 over three gives 3, one past the end, and is lowered to 2, the best.
    const std::vector<Case> cases{
        {0.5f, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 5},  // the sixth-worst
        {1, 0, {30, 10, 20}, 0},                                // the best: n lowered to n - 1
        {0, 0, {30, 10, 20}, 1},                                // the worst
        {7, -3, {30, 10, 20}, 0},                               // clamped to 1 and 0
        {0.2f, 0.9f, {42}, 0},                                  // a single candidate
    };
    for (const auto& c : cases) {
        auto choices = Choices(c.scores);
        PickStandardTableStrategy pick(c.mean, c.deviation);
        EXPECT_EQ(pick.Pick(choices), std::vector<int>{c.picked}) << c.mean << " " << c.deviation;
    }
}

TEST(SolverWeights, DefaultWeights) {
    DefaultWeightStrategy weights;
    EXPECT_EQ(weights.GetEntityWeight(NormalPiece(ColorIndex(0))), 10);
    EXPECT_EQ(weights.GetEntityWeight(MysteryPiece(ColorIndex(0), 1)), 100);  // moves
    EXPECT_EQ(weights.GetEntityWeight(GrowPiece(1, 1)), 1000);                // moves, yet weighs extra
    // From a count of six upward the score is a flat 10000. Below that the values fit 20000 times
    // (6 - count): 5 gives 20000, 1 gives 100000 and 0 gives 120000, so a bomb about to go off
    // outweighs much else.
    EXPECT_EQ(weights.GetTimeBombScore(6), 10000);
    EXPECT_EQ(weights.GetTimeBombScore(40), 10000);
    EXPECT_EQ(weights.GetTimeBombScore(5), 20000);
    EXPECT_EQ(weights.GetTimeBombScore(1), 100000);
    EXPECT_EQ(weights.GetTimeBombScore(0), 120000);
}

// The weight file: its weights when packaged and readable, the defaults otherwise.
TEST(SolverWeights, FileWeights) {
    struct Case {
        const char* name;
        const char* text;  // the packaged file, or none
        float missionWeight;
        float blockerWeight;  // of MOVABLE_BLOCKER_PIECE (6)
    };
    // The second file lists a weight for key 6 alone, so the normal piece checked below falls back
    // to 1 there just as it does with the defaults. Text that cannot be parsed has to give the
    // same weights as no file.
    const Case cases[] = {
        {"no file", nullptr, 20, 1},
        {"a file", R"({"missionWeight": 5, "extraWeight": 7, "entityWeight": {"6": 3}})", 5, 3},
        {"a file that does not read", "{ not json", 20, 1},
    };
    const auto root = std::filesystem::path(::testing::TempDir()) / "score_weight";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, or the file written for one case would still be
        // there for the next.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the weights are loaded.
        if (c.text) std::ofstream(root / "ScoreWeight.json") << c.text;
        host::App app({.virtualClock = true});
        // The root has to point at this case's folder before the strategy is created, so that its
        // load finds this file or none.
        app.Service<host::Resources>().SetRoot(root);
        test::LogCapture log;

        FileWeightStrategy weights;
        EXPECT_EQ(weights.GetMissionWeight(), c.missionWeight);
        const MovableBlockerPiece blocker(1, true);
        EXPECT_EQ(weights.GetEntityWeight(blocker), c.blockerWeight);
        EXPECT_EQ(weights.GetEntityWeight(NormalPiece(ColorIndex(0))), 1);
        // A kind never met weighs 1 and is kept from then on.
        EXPECT_EQ(weights.GetMissionEntityWeight(blocker), 1);
        // Asking for the weight added the entry. Its key is the entity's index written as text,
        // the same form the file uses.
        EXPECT_EQ(weights.Weights().missionEntityWeight.count("6"), 1u);
        // A time bomb weighs the extra weight, whatever its count.
        EXPECT_EQ(weights.GetTimeBombScore(0), weights.GetExtraWeight());
        EXPECT_EQ(weights.GetTimeBombScore(40), weights.GetExtraWeight());
    }
}

// Counts the runs it is told of, and raises the mission weight after each.
struct CountingRegulator : IScoreWeightRegulator {
    void Regulate(const SolverResult& result, FileWeightStrategy& strategy) override {
        results.push_back(result);
        // Weights() gives access to the strategy's own values, so each increase stays in place for
        // the next run and they add up.
        strategy.Weights().missionWeight += 1;
    }
    std::vector<SolverResult> results;
};

TEST(SolverWithWeight, EachRunPlaysACopyAndTunesTheWeightsAfterIt) {
    // Zero repeats covers the solver that plays no run at all, and two repeats shows that tuning
    // carries over from one run to the next.
    for (const int repeat : {0, 2}) {
        SCOPED_TRACE(repeat);
        SolverBoard board(kThreeColours, {.moves = 6});
        board.AddGoal(0, 4);
        board.Start();
        const auto before = board.Render();
        auto regulator = std::make_unique<CountingRegulator>();
        // The reference is taken before ownership moves into the solver. The object itself stays
        // where it is, so the reference holds for as long as the solver lives.
        CountingRegulator& counted = *regulator;
        auto solver = host::MakeRef<BasicSolverWithWeight>(
            std::make_unique<GetScoreBySimulationStrategy>(1), std::make_unique<MoveReadyStateStrategy>(),
            std::move(regulator), repeat, std::make_unique<PickOnlyBestStrategy>());
        auto run = solver->StartSolver(*board.controller, host::CancellationToken());
        // The board has no view, so its controller moves the clock with its own updates and the
        // whole run is finished when StartSolver returns. No frame loop is needed here.
        ASSERT_TRUE(run.IsDone());
        const SolverResult result = run.Result();

        ASSERT_EQ(static_cast<int>(counted.results.size()), repeat);
        // The weight starts at 20 and gains 1 after each run, so two repeats end at 22 and none
        // leaves it at 20.
        EXPECT_EQ(solver->WeightStrategy().GetMissionWeight(), 20.0f + static_cast<float>(repeat));
        if (repeat > 0) {
            EXPECT_TRUE(result.isCleared);
            EXPECT_FALSE(result.moveInfos.empty());
        } else {
            // With no run played the result has no moves in it.
            EXPECT_TRUE(result.moveInfos.empty());
        }
        // The board given is never played.
        EXPECT_EQ(board.Render(), before);
        EXPECT_EQ(board.controller->AllowedMove(), 6);
    }
}

}  // namespace
