/*
 * Clones the board, strips the clone's random steps, feeds it the move's input and lets its hit,
 * splash and create events add to a running score. Simulate ties these stages together, and the
 * strategy at the end calls it once for a plain score, or once for the move and then for the
 * replies to it. The SimulationResult owns the clone until Detach hands it on, so a score that
 * depends on the level being cleared has to be read before that. Weights come from the caller's
 * strategy, and each is cut to an int before it is added.
 */
#include "kestrova/solver/simulation.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/pool.h"
#include "kestrova/rules/after_play_game_state.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/steps/board_steps.h"
#include "kestrova/rules/steps/panel_steps.h"
#include "kestrova/solver/solver_executor.h"

namespace kestrova {

namespace {

// FLY_AWAY_PIECE is not in this set: OnCreateEntity adds it by hand, while IsUnderCreatorPiece
// does not treat a creator of it as useful on that ground alone.
bool IsSpecialPiece(EntityIndex index) {
    return index == EntityIndex::LINE_PIECE || index == EntityIndex::BOMB_PIECE ||
           index == EntityIndex::RAINBOW_PIECE || index == EntityIndex::CROSS_PIECE;
}

// The ability's class name as its source spells it, without its namespace.
std::string AbilityName(const Ability* ability) {
    if (!ability) return {};
    const char* mangled = typeid(*ability).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the owner must release it with std::free and
    // not delete.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts after the last scope mark, so "a::b::C" becomes "C"; a name without one is kept whole.
    if (const auto scope = name.rfind("::"); scope != std::string::npos) name.erase(0, scope + 2);
    return name;
}

// Handed to RemoveStep as the test for a step. Being a dynamic_cast, it also accepts classes
// derived from Step.
template <class Step>
bool IsA(const AfterMatchStep& step) {
    return dynamic_cast<const Step*>(&step) != nullptr;
}

// The names are looked up by the enum's number, so their order must follow HitType. A negative
// number turns into a huge unsigned index and so also ends as "UNKNOWN".
const char* HitTypeName(HitType hitType) {
    static constexpr const char* kNames[] = {"NONE",
                                             "MATCH",
                                             "ABILITY",
                                             "RAINBOW",
                                             "ARRIVED",
                                             "LINE",
                                             "FLY_AWAY",
                                             "INFINITE",
                                             "SINGLE_ACTIVATION",
                                             "RAINBOW_CONVERT",
                                             "CHAIN_MERGE",
                                             "SINGLE_TOUCH_ACTIVATION"};
    const auto index = static_cast<std::size_t>(ToInt(hitType));
    return index < std::size(kNames) ? kNames[index] : "UNKNOWN";
}

// Cuts toward zero: 3.75 gives 3 and -3.75 gives -3.
int Truncate(double value) {
    return static_cast<int>(std::trunc(value));
}

}  // namespace

// ---- collecting the score

SimulationResult::SimulationResult(host::Ref<IPlayGameController> controller, IWeightStrategy& weightStrategy,
                                   bool keepHistories)
    : Controller(std::move(controller)), WeightStrategy(weightStrategy), keepHistories_(keepHistories) {
    // The subject manager is given this very object as listener, so the result must stay at one
    // address until Unsubscribe.
    Controller->SubjectManager().SubscribeSubjects(*this);
    subscribed_ = true;
}

SimulationResult::~SimulationResult() {
    Dispose();
}

void SimulationResult::Unsubscribe() {
    if (subscribed_ && Controller) Controller->SubjectManager().UnsubscribeSubjects(*this);
    subscribed_ = false;
}

// Unsubscribing comes first because it needs Controller, which the move then empties. From then on
// IsCleared returns false, and Dispose finds no board to destroy.
host::Ref<IPlayGameController> SimulationResult::Detach() {
    Unsubscribe();
    return std::move(Controller);
}

// Stops listening before the board is destroyed, so the teardown cannot add to Score. A second
// call does nothing, which lets the destructor run after an explicit Dispose.
void SimulationResult::Dispose() {
    Unsubscribe();
    if (Controller) Controller->DestroySelf();
    Controller.Reset();
}

bool SimulationResult::IsCleared() const {
    return Controller && Controller->IsMissionCompleted();
}

void SimulationResult::OnHit(IPlayGameController& controller, Tile& tile, Entity& entity, HitType hitType,
                             Ability* hitAbility) {
    const int score = GetScore(controller, &tile, entity);
    Score += score;
    if (keepHistories_) {
        Histories += fmt::format("Hit >> {0}, {1}, {2}, Score >> {3}\n", tile.Index(), HitTypeName(hitType),
                                 AbilityName(hitAbility), score);
    }
}

void SimulationResult::OnSplashHit(IPlayGameController& controller, Tile& tile, Tile&, HitType hitType,
                                   Entity*, Entity& entity, Ability* hitAbility) {
    const int score = GetScore(controller, &tile, entity);
    Score += score;
    if (keepHistories_) {
        Histories += fmt::format("SPLASH >> {0}, {1}, {2}, Score >> {3}\n", tile.Index(),
                                 HitTypeName(hitType), AbilityName(hitAbility), score);
    }
}

// These bonuses go into Score without a history line, so the logged hits can sum to less than
// Score.
void SimulationResult::OnCreateEntity(IPlayGameController&, EntityIndex index) {
    if (IsSpecialPiece(index) || index == EntityIndex::FLY_AWAY_PIECE)
        Score += Truncate(WeightStrategy.GetExtraWeight());
}

void SimulationResult::AddScore(IPlayGameController& controller, Tile* tile, Entity& entity) {
    Score += GetScore(controller, tile, entity);
}

// The first rule that fits decides, and the rules are not added up: an unfinished mission, then
// the column above, then a bomb's countdown, then the plain weight. The remaining count is read at
// the moment of the hit, so a mission completed earlier in the same move no longer raises later
// hits. With a mission weight of 2.5 and an entity weight of 1.5, the product 3.75 scores 3.
int SimulationResult::GetScore(IPlayGameController& controller, Tile* tile, Entity& entity) {
    for (const auto& mission : controller.Missions()) {
        if (!mission || !mission->missionEntity || mission->GetRemainCount(controller) < 1) continue;
        if (entity.IsValidMission(tile, *mission->missionEntity))
            return Truncate(WeightStrategy.GetMissionWeight() *
                            WeightStrategy.GetMissionEntityWeight(entity));
    }
    // AddScore may pass no tile, which skips the column checks. A time bomb below a treasure gets
    // the extra weight here and never reaches its countdown score.
    if (tile && (IsUnderTreasurePiece(controller, *tile) || IsUnderCreatorPiece(controller, *tile)))
        return Truncate(WeightStrategy.GetExtraWeight());
    if (auto* bomb = dynamic_cast<TimeBombPiece*>(&entity))
        return Truncate(WeightStrategy.GetTimeBombScore(bomb->TimeCount()));
    return Truncate(WeightStrategy.GetEntityWeight(entity));
}

bool SimulationResult::IsUnderTreasurePiece(IPlayGameController& controller, const Tile& tile) {
    if (tile.Conveyor()) return false;
    for (int y = tile.Y() + 1; y < controller.Height(); ++y) {
        const Tile* above = controller.GetTile(tile.X(), y);
        if (above && above->HasEntity(EntityIndex::TREASURE_PIECE)) return true;
    }
    return false;
}

// Only the first creator piece found going up is judged. It counts as an obstacle worth digging
// out when none of its products is a special piece or the entity of an unfinished mission; a
// creator without products therefore gives true.
bool SimulationResult::IsUnderCreatorPiece(IPlayGameController& controller, const Tile& tile) {
    // Board order is row by row from the bottom, so the nearest row above comes first.
    for (int y = tile.Y() + 1; y < controller.Height(); ++y) {
        const Tile* above = controller.GetTile(tile.X(), y);
        if (!above) continue;
        for (const auto& entity : above->Entities()) {
            auto* creator = dynamic_cast<const CreatorPiece*>(entity.Get());
            if (!creator) continue;
            for (const auto& detail : creator->CreatorDetails()) {
                if (!detail.entity) continue;
                const EntityIndex made = detail.entity->Index();
                if (IsSpecialPiece(made)) return false;
                for (const auto& mission : controller.Missions()) {
                    if (mission && mission->missionEntity && mission->missionEntity->Index() == made &&
                        mission->GetRemainCount(controller) > 0)
                        return false;
                }
            }
            return true;  // it brings nothing the level still needs
        }
    }
    return false;
}

// ---- playing a move on a copy

namespace SimulationUtility {

// Changes the given board in place, so it belongs on a clone and must run before the move is
// played. A board without an AFTER_PLAY state just keeps its steps.
void Initialize(IPlayGameController& controller, bool spawnDummyPiece) {
    auto& states = controller.States();
    if (auto found = states.find(GameStateIndex::AFTER_PLAY); found != states.end()) {
        if (auto* afterPlay = dynamic_cast<AfterPlayGameState*>(found->second.Get())) {
            afterPlay->RemoveStep(controller.Events(), IsA<CheckShuffleStep>);
            afterPlay->RemoveStep(controller.Events(), IsA<CheckSpecialPieceCreatorStep>);
        }
    }
    for (const auto& tile : controller.PlayingTiles()) {
        if (!tile->HasCreator()) continue;
        for (const auto& entity : tile->Entities())
            if (auto* creator = dynamic_cast<Creator*>(entity.Get()))
                creator->forceSpawnDummyPiece = spawnDummyPiece;
    }
}

std::unique_ptr<SimulationResult> GenerateResult(host::Ref<IPlayGameController> controller,
                                                 IWeightStrategy& weightStrategy, bool keepHistories) {
    return std::make_unique<SimulationResult>(std::move(controller), weightStrategy, keepHistories);
}

void ProgressOneStep(IPlayGameController& clonedCtrl, IInteraction& interaction) {
    TileList inputs;
    // The interaction's tiles belong to the board it was made for, so each is looked up again on
    // the clone by its coordinates.
    for (const auto& tile : interaction.InputTiles())
        if (tile) inputs.push_back(host::RefOf(clonedCtrl.GetTile(tile->X(), tile->Y())));
    clonedCtrl.HandleUserInput(inputs);
    // Updates before it tests, so a board that is still READY right after the input gets at least
    // one update. If 100 updates do not settle it, the clone stays in mid-move and the score
    // collected so far stands.
    for (int step = 0; step < GetScoreBySimulationStrategy::kStepLimit; ++step) {
        clonedCtrl.Update();
        if (clonedCtrl.GetCurrentStateIndex() == GameStateIndex::READY ||
            SolverUtility::IsGameEnd(clonedCtrl))
            return;
    }
    for (int i = 0; i < 3; ++i)
        SolverConsole("It's infinity Loop!!");
}

std::unique_ptr<SimulationResult> Simulate(IPlayGameController& controller, IInteraction& interaction,
                                           IWeightStrategy& weightStrategy, bool keepHistories) {
    host::Ref<IPlayGameController> copy = controller.Clone();
    Initialize(*copy, true);
    // The listener has to be in place before the move is played, or its hits would go unscored.
    // The result keeps a reference to weightStrategy, which must outlive it.
    auto result = GenerateResult(copy, weightStrategy, keepHistories);
    ProgressOneStep(*copy, interaction);
    return result;
}

}  // namespace SimulationUtility

// ---- the strategy

int GetScoreBySimulationStrategy::ScoreOf(const SimulationResult& result) const {
    // A clear replaces the collected sum and is not added to it, so all clearing moves score the
    // same.
    return result.IsCleared() ? ClearScore() : result.Score;
}

ScoredMove GetScoreBySimulationStrategy::GetScore(IInteraction& interaction, IPlayGameController& controller,
                                                  IWeightStrategy& weightStrategy) {
    auto result = SimulationUtility::Simulate(controller, interaction, weightStrategy, EnableLog);
    // Taken before Detach, since without its board the result would no longer count as cleared.
    const int score = ScoreOf(*result);
    if (EnableLog) {
        SolverConsole(fmt::format("Step {0} [{1}] : {2}", CurrentDimension,
                                  InteractionHelper::GetInputIndexString(interaction), score));
        SolverConsole(result->Histories);
    }
    // The board after the move goes to the caller without the finished simulation's listener.
    return {score, result->Detach(), true};
}

ScoredMove GetScoreBySimulationStrategy::GetScoreByTwoDepth(IInteraction& interaction,
                                                            IPlayGameController& controller,
                                                            IWeightStrategy& weightStrategy) {
    auto first = SimulationUtility::Simulate(controller, interaction, weightStrategy, EnableLog);
    const int firstScore = ScoreOf(*first);
    const std::string input = InteractionHelper::GetInputIndexString(interaction);
    if (EnableLog) {
        SolverConsole(fmt::format("Step 1 [{0}] : {1}", input, firstScore));
        SolverConsole(first->Histories);
    }
    // With the first listener gone, the replies are cloned from a board that reports to no result.
    // The reset then has nothing left to destroy.
    host::Ref<IPlayGameController> after = first->Detach();
    first.reset();

    // Starting at 0 means that a missing strategy, an empty reply list or only negative replies
    // leave the first score unchanged.
    int bestReply = 0;
    if (IInteractionStrategy* strategy = controller.Initializer().InteractionStrategy()) {
        // The replies are the moves of the board before the move, tried on the board after it.
        const InteractionList replies = strategy->CreateInteractionInfos(controller, std::nullopt);
        for (const auto& reply : replies) {
            // Once a reply clears the level no other can beat it, so the rest are not simulated.
            // The loop still runs on, because each reply has to be given back to the pool below.
            if (bestReply < ClearScore()) {
                auto result = SimulationUtility::Simulate(*after, *reply, weightStrategy, EnableLog);
                const int score = ScoreOf(*result);
                if (EnableLog) {
                    SolverConsole(fmt::format("Step 2 [{0}] : {1}", input, score));
                    SolverConsole(result->Histories);
                }
                bestReply = std::max(bestReply, score);
            }
            PoolHelper::Abandon(dynamic_cast<Poolable*>(reply.Get()));
        }
    }
    // With a factor of 0.5, a first score of 120 and a best reply of 75, 37.5 is cut to 37 and the
    // total is 157. A clearing reply adds 5,000,000, half of what clearing at once scores.
    const int weighted = Truncate(SimulationMultiple * static_cast<double>(bestReply));
    const int total = firstScore + weighted;
    SolverConsole(
        fmt::format("Step1 {0} + Step2*{1} {2} = {3}", firstScore, SimulationMultiple, weighted, total));
    return {total, std::move(after), true};
}

}  // namespace kestrova
