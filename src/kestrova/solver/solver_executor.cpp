/*
 * Plays a started level to its end by scoring the possible moves, picking one and feeding its
 * tiles to the board. An ISolver's strategies decide when to move, what a move is worth and which
 * to take, while SolverExecutor loops around them and counts shuffles and cascades from the
 * board's events. Scoring can leave a candidate with a board copy, and SolverChoice carries the
 * duty to destroy it, so that duty has one holder at a time. Choices are scored and sorted, then
 * deepened, then picked, and cleared before the real board moves. Both solvers enter through
 * SolverUtility::Start.
 */
#include "kestrova/solver/solver_executor.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/pool.h"
#include "kestrova/serializer/level_names.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/strategies.h"

namespace kestrova {

namespace {

constexpr const char* kSolverLog = "Solver";

// Every state in which a board has come to rest.
bool IsAtRest(GameStateIndex state) {
    return state == GameStateIndex::NONE || state == GameStateIndex::READY || state == GameStateIndex::FAIL ||
           state == GameStateIndex::SUCCESS;
}

// Seconds from the injected clock if there is one, else from the steady clock, which does not jump
// when the system time is changed. Its zero point is arbitrary, so only the difference of two
// readings means something.
double Now(const SolverSettings& settings) {
    if (settings.clock) return settings.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The pool deals in Poolable, so the interaction is cast across to it; one that is not Poolable
// reaches Abandon as null.
void ReturnToPool(const host::Ref<IInteraction>& interaction) {
    PoolHelper::Abandon(dynamic_cast<Poolable*>(interaction.Get()));
}

// Keeps the executor on the controller's event hub for the run, and takes it off on every exit:
// the hub does not own its listeners.
class RunSubscription {
  public:
    RunSubscription(foundation::SubjectManager& hub, SolverExecutor& executor)
        : hub_(hub), executor_(executor) {
        hub_.SubscribeSubjects(executor_);
    }
    // A copy would unsubscribe the executor when it died, while the run still needs the events.
    RunSubscription(const RunSubscription&) = delete;
    RunSubscription& operator=(const RunSubscription&) = delete;
    ~RunSubscription() { hub_.UnsubscribeSubjects(executor_); }

  private:
    foundation::SubjectManager& hub_;
    SolverExecutor& executor_;
};

// Tears a board copy down on every exit of the scope that played it.
struct CopyRelease {
    // A plain reference that keeps nothing alive: declare this after the Ref that holds the board,
    // so that it is destroyed first and the board still exists when DestroySelf is called.
    IPlayGameController& board;
    ~CopyRelease() { board.DestroySelf(); }
};

}  // namespace

void SolverConsole(std::string_view message) {
    host::Log(host::LogLevel::Info, kSolverLog, message);
}

// ---- result and choices

std::string SolverResult::ToString() const {
    // Gives three lines: the summary, the entities left and the tile indexes played. Tiles 4 and 9
    // print as "(4),(9)", and an empty list leaves its line blank.
    std::string text = fmt::format("dd: {0}, cl: {1}, im: {2}, um: {3}, sh: {4}, cc: {5}, Mcc: {6}\n",
                                   dynamicDifficulty, isCleared ? "True" : "False", initialMoveCount,
                                   usedMoveCount, shuffleCount, cascadeCount, maxCascadeCount);
    std::vector<std::string> parts;
    for (const auto& [index, count] : leftEntities)
        parts.push_back(fmt::format("'{0}_{1}'", EnumText(index), count));
    text += fmt::format("{}\n", fmt::join(parts, ","));
    parts.clear();
    for (int index : moveInfos)
        parts.push_back(fmt::format("({0})", index));
    text += fmt::format("{}\n", fmt::join(parts, ","));
    return text;
}

SolverChoice::SolverChoice(std::vector<int> inputs, int score, host::Ref<IPlayGameController> controller,
                           bool ownsController)
    : inputs(std::move(inputs)),
      score(score),
      controller_(std::move(controller)),
      ownsController_(ownsController) {}

// Clearing the source's flag keeps its destructor from destroying the board that now belongs to
// this choice.
SolverChoice::SolverChoice(SolverChoice&& other) noexcept
    : inputs(std::move(other.inputs)),
      score(other.score),
      controller_(std::move(other.controller_)),
      ownsController_(std::exchange(other.ownsController_, false)) {}

SolverChoice& SolverChoice::operator=(SolverChoice&& other) noexcept {
    // Without this check a self-move would release the very board it is meant to keep.
    if (this == &other) return *this;
    Release();
    inputs = std::move(other.inputs);
    score = other.score;
    controller_ = std::move(other.controller_);
    ownsController_ = std::exchange(other.ownsController_, false);
    return *this;
}

SolverChoice::~SolverChoice() {
    Release();
}

// Can be called repeatedly: the reference and the flag are both cleared, so a second call finds
// nothing to destroy. A board that is not owned only loses this reference.
void SolverChoice::Release() {
    // A copy's running tasks hold it; destroying it ends them and frees its tiles.
    if (ownsController_ && controller_) controller_->DestroySelf();
    controller_.Reset();
    ownsController_ = false;
}

// Needs a choice that still holds a board; after a move or a Release the reference is empty.
IPlayGameController& SolverChoice::Controller() const {
    return *controller_;
}

void SolverChoice::SetController(host::Ref<IPlayGameController> controller, bool ownsController) {
    // The same board must not go through Release, which would destroy it just before it is stored
    // again. Ownership can only be gained here, never dropped.
    if (controller.Get() == controller_.Get()) {
        ownsController_ = ownsController_ || ownsController;
        return;
    }
    Release();
    controller_ = std::move(controller);
    ownsController_ = ownsController;
}

// Hands the duty to destroy the board to the caller and returns whether there was one. The
// reference stays, so the board can still be fetched from this choice afterwards.
bool SolverChoice::ReleaseOwnership() {
    return std::exchange(ownsController_, false);
}

// Positions count from 1 and the entries run together: inputs 4 and 9 give
// "Tile(1):(4)Tile(2):(9)".
std::string SolverChoice::GetInputIndexString() const {
    std::string text;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        text += fmt::format("Tile({0}):({1})", i + 1, inputs[i]);
    return text;
}

// ---- solvers

BasicSolver::BasicSolver(std::unique_ptr<IScoreStrategy> scoreLogic,
                         std::unique_ptr<IMoveStrategy> moveStrategy,
                         std::unique_ptr<IPickStrategy> pickStrategyStrategy,
                         std::unique_ptr<IWeightStrategy> weightStrategy, SolverSettings settings)
    : settings(std::move(settings)),
      scoreStrategy_(std::move(scoreLogic)),
      moveStrategy_(std::move(moveStrategy)),
      pickStrategy_(std::move(pickStrategyStrategy)),
      weightStrategy_(weightStrategy ? std::move(weightStrategy)
                                     : std::make_unique<DefaultWeightStrategy>()) {}

BasicSolver::~BasicSolver() = default;

host::Task<SolverResult> BasicSolver::StartSolver(IPlayGameController& controller,
                                                  host::CancellationToken token) {
    // The settings are copied into the run, so changing them later does not affect one in
    // progress. The solver and the board go by reference and must outlive the task.
    return SolverUtility::Start(controller, *this, std::move(token), settings);
}

// The weights are always a FileWeightStrategy, because the regulator adjusts that type between
// runs; a caller cannot supply another.
BasicSolverWithWeight::BasicSolverWithWeight(std::unique_ptr<IScoreStrategy> scoreLogic,
                                             std::unique_ptr<IMoveStrategy> moveStrategyLogic,
                                             std::unique_ptr<IScoreWeightRegulator> weightRegulator,
                                             int repeatCount,
                                             std::unique_ptr<IPickStrategy> pickStrategyStrategy,
                                             SolverSettings settings)
    : WeightRegulator(std::move(weightRegulator)),
      RepeatCount(repeatCount),
      settings(std::move(settings)),
      scoreStrategy_(std::move(scoreLogic)),
      moveStrategy_(std::move(moveStrategyLogic)),
      pickStrategy_(std::move(pickStrategyStrategy)),
      weightStrategy_(std::make_unique<FileWeightStrategy>()) {}

BasicSolverWithWeight::~BasicSolverWithWeight() = default;

IWeightStrategy& BasicSolverWithWeight::WeightStrategy() {
    return *weightStrategy_;
}

// Returns the result of the last run only. A RepeatCount of zero or less plays nothing and returns
// a default result.
host::Task<SolverResult> BasicSolverWithWeight::StartSolver(IPlayGameController& controller,
                                                            host::CancellationToken token) {
    SolverResult last;
    for (int run = 0; run < RepeatCount; ++run) {
        // Each run plays a copy of the started board; the board given is never played.
        host::Ref<IPlayGameController> copy = controller.Clone();
        // Declared after the copy, so the board is torn down before its reference goes, also when
        // the run throws.
        const CopyRelease release{*copy};
        copy->StartGame();
        last = co_await SolverUtility::Start(*copy, *this, token, settings);
        // Regulating after the run lets the next one score with the changed weights. They live in
        // the solver, so they also carry over to a later StartSolver call. Without a regulator the
        // runs simply repeat.
        if (WeightRegulator) WeightRegulator->Regulate(last, *weightStrategy_);
    }
    co_return last;
}

namespace SolverUtility {

// Each run gets a new executor, so its counters start at zero. The coroutine awaits instead of
// returning the inner task, which keeps the executor alive until the run is over.
host::Task<SolverResult> Start(IPlayGameController& controller, ISolver& solver,
                               host::CancellationToken token, SolverSettings settings) {
    auto executor = host::MakeRef<SolverExecutor>();
    co_return co_await executor->ExecuteSolver(controller, solver, std::move(token), std::move(settings));
}

// Having no moves left counts as the end even while pieces are still falling, which is why
// ExecuteSolver lets the board settle afterwards.
bool IsGameEnd(IPlayGameController& controller) {
    return controller.GetCurrentStateIndex() == GameStateIndex::FAIL || controller.AllowedMove() == 0 ||
           controller.IsMissionCompleted() || controller.DidTimeBombExploded();
}

}  // namespace SolverUtility

// ---- the run

void SolverExecutor::OnCascade(int count) {
    // Cascades of 2, 5 and 3 leave a total of 10 and a maximum of 5.
    cascadeCount += count;
    maxCascadeCount = std::max(maxCascadeCount, count);
}

// Each pass makes a move if the move strategy allows one, then advances the board by one step. The
// loop ends when the game does, on cancellation, when no move exists, or when one of the two
// guards finds the run stuck.
host::Task<SolverResult> SolverExecutor::ExecuteSolver(IPlayGameController& controller, ISolver& solver,
                                                       host::CancellationToken token,
                                                       SolverSettings settings) {
    SolverResult result;
    result.dynamicDifficulty = controller.CurrentDynamicDifficulty().Value();
    // Read before the first move, since WriteResult subtracts the moves left at the end from this
    // number.
    result.initialMoveCount = controller.AllowedMove();
    const RunSubscription subscription(controller.SubjectManager(), *this);
    int idle = 0;
    bool invalidSolver = false;

    while (!IsFinished(controller, token)) {
        if (solver.MoveStrategyStrategy().MoveWhen(controller)) {
            auto choices = GetAvailableChoices(controller, solver.ScoreStrategy(), solver.WeightStrategy());
            CalculateExtraScores(solver, settings, choices);
            // Running out of candidates is not a solver error: invalidSolver stays false, and
            // WriteResult finds the reason in the state of the board.
            if (choices.empty()) break;
            const std::vector<int> picked = solver.PickStrategyStrategy().Pick(choices);
            choices.clear();  // the boards the candidates reached go before the real move
            // Only an accepted move resets the idle count and is recorded. A refused one lets idle
            // run on, so a solver that keeps offering it is stopped in the end.
            if (controller.HandleUserInput(ConvertIndexesToTiles(controller, picked))) {
                idle = 0;
                result.moveInfos.insert(result.moveInfos.end(), picked.begin(), picked.end());
                if (settings.subjectManager) {
                    settings.subjectManager->Notify<ISolverMoveEvent>(
                        [&](ISolverMoveEvent& listener) { listener.Move(picked, controller); });
                }
            }
            // moveInfos holds tile indexes, not moves, so a two-tile move adds two entries. With
            // 20 initial moves the limit is 200 entries, which the 101st such move passes.
            if (result.moveInfos.size() >
                static_cast<std::size_t>(kMoveInfoFactor * controller.InitialAllowedMove())) {
                int locked = 0;
                for (const auto& tile : controller.PlayingTiles())
                    if (tile->IsLocked()) ++locked;
                SolverConsole(
                    fmt::format("It's wrong!!! | State: {0}", ToString(controller.GetCurrentStateIndex())));
                SolverConsole(fmt::format("It's wrong!!! | Lock Tiles: {0}", locked));
                host::LogError(kSolverLog, "It's wrong!!!");
                invalidSolver = true;
                break;
            }
        }
        // With a view the host's frames drive the board, so the run only waits for the next one.
        // Without a view nobody else steps it; this loop does, and never suspends.
        if (controller.View())
            co_await host::NextFrame();
        else
            controller.Update();
        // Idle is raised after this check, so it reads 0 in the pass that made a move and 1001 in
        // the 1002nd pass counted from there, which is the one that stops.
        if (idle > kIdleLimit) {
            host::LogError(kSolverLog, "Infinity Loop!!!");
            invalidSolver = true;
            break;
        }
        ++idle;
    }

    // The last move's cascade (a treasure still falling, a chain still going off) belongs to the
    // result, with a view and without one.
    if (controller.View()) {
        while (!IsAtRest(controller.GetCurrentStateIndex())) {
            // Cancellation also ends the main loop, but there the run goes on to give a result. It
            // throws only here, when a board with a view is still moving.
            if (token.IsCancellationRequested()) throw host::Cancelled();
            co_await host::NextFrame();
        }
    } else {
        // The step limit ends the wait for a board that never comes to rest; the result is then
        // written from the state it is in.
        for (int step = 0; step < kSettleLimit && !IsAtRest(controller.GetCurrentStateIndex()); ++step)
            controller.Update();
    }
    // Must come after the settling, since the last cascade can still complete a mission and raise
    // the counts.
    WriteResult(controller, result, invalidSolver);
    co_return result;
}

void SolverExecutor::WriteResult(IPlayGameController& controller, SolverResult& result,
                                 bool invalidSolver) const {
    // The mission decides alone: a run stopped as invalid still counts as cleared if its missions
    // are complete, and failReason is then left untouched.
    result.isCleared = controller.IsMissionCompleted();
    if (!result.isCleared) {
        // The first match wins, so the order is a ranking: a run with both a failed shuffle and an
        // exploded bomb reports ShuffleFailed. OutOfMoves is what remains when nothing else fits,
        // including a cancelled run.
        if (invalidSolver)
            result.failReason = FailReason::InvalidSolver;
        else if (ShuffleFailed)
            result.failReason = FailReason::ShuffleFailed;
        else if (controller.DidTimeBombExploded())
            result.failReason = FailReason::TimeBombExploded;
        else
            result.failReason = FailReason::OutOfMoves;
    }
    // Starting with 25 moves and ending with 7 gives 18 used.
    result.usedMoveCount = result.initialMoveCount - controller.AllowedMove();
    result.leftEntities = GetLeftEntities(controller);
    result.leftMissions = GetLeftMissions(controller);
    result.shuffleCount = shuffleCount;
    result.cascadeCount = cascadeCount;
    result.maxCascadeCount = maxCascadeCount;
}

bool SolverExecutor::IsFinished(IPlayGameController& controller, const host::CancellationToken& token) {
    return SolverUtility::IsGameEnd(controller) || token.IsCancellationRequested() || !controller.CanPlay();
}

// Scores the candidates in the order the interaction strategy lists them and returns them best
// first. The list is empty when the board has no interaction strategy or offers no move.
std::vector<SolverChoice> SolverExecutor::GetAvailableChoices(IPlayGameController& controller,
                                                              IScoreStrategy& scoreStrategy,
                                                              IWeightStrategy& weightStrategy) {
    std::vector<SolverChoice> choices;
    IInteractionStrategy* strategy = controller.Initializer().InteractionStrategy();
    if (!strategy) return choices;
    const InteractionList interactions = strategy->CreateInteractionInfos(controller, std::nullopt);
    choices.reserve(interactions.size());
    bool cleared = false;
    for (const auto& interaction : interactions) {
        // Once a move reaches the clear score the rest are not scored, which saves their
        // simulations. The loop still runs on, because each interaction has to go back to the
        // pool.
        if (!cleared) {
            ScoredMove scored = scoreStrategy.GetScore(*interaction, controller, weightStrategy);
            choices.emplace_back(ConvertTilesToIndexes(interaction->InputTiles()), scored.score,
                                 std::move(scored.controller), scored.isCopy);
            cleared = scored.score >= scoreStrategy.ClearScore();
        }
        // Comes after the tile indexes are copied out; the interaction must not be used once it is
        // back in the pool.
        ReturnToPool(interaction);
    }
    SortByScore(choices);
    return choices;
}

void SolverExecutor::SortByScore(std::vector<SolverChoice>& choices) {
    // A choice moves once: its place is found on (score, place) pairs, which sort in a few
    // instructions a compare where the choices' own moves would each hand over a board.
    std::vector<std::pair<int, std::uint32_t>> order;
    order.reserve(choices.size());
    // Scores 5, 9, 5 become (5,0), (9,1), (5,2) and sort to places 1, 0, 2. Only the score is
    // compared, so the stable sort keeps the two fives in order.
    for (std::size_t at = 0; at < choices.size(); ++at)
        order.emplace_back(choices[at].score, static_cast<std::uint32_t>(at));
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<SolverChoice> sorted;
    sorted.reserve(choices.size());
    for (const auto& [score, at] : order)
        sorted.push_back(std::move(choices[at]));
    choices = std::move(sorted);
}

// Looks further ahead by adding to each choice the score of its best reply, then the best reply to
// that, one depth a round. The scores change but the list is not sorted again, so a pick strategy
// must not rely on its order.
void SolverExecutor::CalculateExtraScores(ISolver& solver, const SolverSettings& settings,
                                          std::vector<SolverChoice>& availableChoices) {
    const double started = Now(settings);
    const int clearScore = solver.ScoreStrategy().ClearScore();
    // A move that already clears needs no look-ahead.
    if (std::any_of(availableChoices.begin(), availableChoices.end(),
                    [&](const SolverChoice& choice) { return choice.score >= clearScore; }))
        return;
    // Only the simulation strategy has a depth to deepen. With another strategy, or a Dimension
    // below 2, the first scores stand.
    auto* simulation = dynamic_cast<GetScoreBySimulationStrategy*>(&solver.ScoreStrategy());
    if (!simulation || simulation->Dimension < 2) return;

    const double limitMs = static_cast<double>(settings.moveLimitSeconds) * 1000.0;
    const auto elapsedMs = [&] { return (Now(settings) - started) * 1000.0; };
    const auto timedOut = [&] {
        // A limit of 2 seconds is 2000 ms, and reaching it exactly does not yet count as over.
        if (elapsedMs() <= limitMs) return false;
        if (settings.enableLog) {
            SolverConsole(fmt::format("Time out! Stopped {0}",
                                      static_cast<long long>(std::trunc(elapsedMs() / 1000.0))));
        }
        return true;
    };

    // The scores passed in already cover depth 1, so a Dimension of 3 makes two rounds, at depths
    // 2 and 3.
    int depth = 1;
    do {
        if (timedOut()) return;
        ++depth;
        for (auto& choice : availableChoices) {
            // Stopping inside a round leaves the earlier choices one reply deeper than the later
            // ones. The list came in best first, so the strongest candidates get their look-ahead
            // before time runs out.
            if (timedOut()) break;
            simulation->CurrentDimension = depth;
            auto replies =
                GetAvailableChoices(choice.Controller(), solver.ScoreStrategy(), solver.WeightStrategy());
            // A board without replies keeps its score and its place in the list.
            if (replies.empty()) continue;
            // The first of the highest scores; the replies are sorted already.
            SolverChoice& best = replies.front();
            // The reply counts by simulationMultiple, with the fraction dropped: a reply of 75 at
            // 0.5 adds 37, not 37.5.
            choice.score +=
                static_cast<int>(std::trunc(best.score * static_cast<double>(settings.simulationMultiple)));
            if (settings.enableLog) {
                SolverConsole(fmt::format("[{0}], BestStep2 [{1}], score: {2}, result: {3}",
                                          choice.GetInputIndexString(), best.GetInputIndexString(),
                                          best.score, choice.score));
            }
            // The choice goes on from the board its best reply reached, and owns it from now on.
            const bool owned = best.ReleaseOwnership();
            // Ownership has to leave the reply first, or the end of this iteration would destroy
            // the board along with the replies. SetController also destroys the board the choice
            // owned before.
            choice.SetController(best.ControllerRef(), owned);
        }
    } while (depth < simulation->Dimension);
}

// Looks the tiles up on the board given. Choices carry indexes because their interactions are back
// in the pool by the time a move is played.
TileList SolverExecutor::ConvertIndexesToTiles(IPlayGameController& controller,
                                               const std::vector<int>& indexes) {
    TileList tiles;
    tiles.reserve(indexes.size());
    for (int index : indexes)
        tiles.push_back(host::RefOf(controller.GetTile(index)));
    return tiles;
}

// A missing tile becomes -1 instead of being skipped, so each input keeps its position.
std::vector<int> SolverExecutor::ConvertTilesToIndexes(const TileList& tiles) {
    std::vector<int> indexes;
    indexes.reserve(tiles.size());
    for (const auto& tile : tiles)
        indexes.push_back(tile ? tile->Index() : -1);
    return indexes;
}

// Entries stand in the order the entities are first met: tiles holding A and B, then A, give A 2
// and B 1.
EntityCounts SolverExecutor::GetLeftEntities(IPlayGameController& controller) {
    EntityCounts counts;
    for (const auto& tile : controller.PlayingTiles()) {
        for (const auto& entity : tile->Entities()) {
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [&](const auto& entry) { return entry.first == entity->Index(); });
            if (found == counts.end())
                counts.emplace_back(entity->Index(), 1);
            else
                ++found->second;
        }
    }
    return counts;
}

// Missions are not merged: two unfinished ones for the same entity give two entries. Those without
// an entity or with nothing left are skipped.
EntityCounts SolverExecutor::GetLeftMissions(IPlayGameController& controller) {
    EntityCounts counts;
    for (const auto& mission : controller.Missions()) {
        if (!mission || !mission->missionEntity) continue;
        const int remain = mission->GetRemainCount(controller);
        if (remain > 0) counts.emplace_back(mission->missionEntity->Index(), remain);
    }
    return counts;
}

// Scores the candidates itself instead of calling CalculateExtraScores: a simulation strategy
// looks two moves deep through GetScoreByTwoDepth, others score as usual. The choices reach the
// pick strategy unsorted.
host::Task<std::vector<int>> SolverExecutor::MoveOne(IPlayGameController& controller, ISolver& solver,
                                                     bool withMove) {
    std::vector<SolverChoice> choices;
    IInteractionStrategy* strategy = controller.Initializer().InteractionStrategy();
    auto* simulation = dynamic_cast<GetScoreBySimulationStrategy*>(&solver.ScoreStrategy());
    if (strategy) {
        const InteractionList interactions = strategy->CreateInteractionInfos(controller, std::nullopt);
        bool cleared = false;
        for (const auto& interaction : interactions) {
            if (!cleared) {
                ScoredMove scored =
                    simulation
                        ? simulation->GetScoreByTwoDepth(*interaction, controller, solver.WeightStrategy())
                        : solver.ScoreStrategy().GetScore(*interaction, controller, solver.WeightStrategy());
                choices.emplace_back(ConvertTilesToIndexes(interaction->InputTiles()), scored.score,
                                     std::move(scored.controller), scored.isCopy);
                cleared = scored.score >= solver.ScoreStrategy().ClearScore();
            }
            ReturnToPool(interaction);
        }
    }
    if (choices.empty()) co_return std::vector<int>{};
    std::vector<int> picked = solver.PickStrategyStrategy().Pick(choices);
    // Destroys the boards the candidates own before the real one is played.
    choices.clear();
    if (!withMove) co_return picked;

    controller.HandleUserInput(ConvertIndexesToTiles(controller, picked));
    // Steps until the next move is allowed or the game is over. A move strategy that always agrees
    // ends this at once, with no step taken.
    for (int pass = 0;
         !solver.MoveStrategyStrategy().MoveWhen(controller) && !SolverUtility::IsGameEnd(controller);
         ++pass) {
        // Passes 0 to 99 step the board; after those 100 the wait is given up and the picked move
        // is still returned.
        if (pass >= 100) {
            for (int i = 0; i < 3; ++i)
                SolverConsole("It's infinity Loop!!");
            break;
        }
        if (controller.View())
            co_await host::NextFrame();
        else
            controller.Update();
    }
    co_return picked;
}

}  // namespace kestrova
