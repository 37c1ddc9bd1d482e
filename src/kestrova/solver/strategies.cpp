/*
 * Implements the simple decisions a solver is built from: a score taken from the hint priority,
 * two ways to pick from scored choices, a test for when the board accepts a move, and two sources
 * of weights. The pick strategies receive the choices after scoring and deepening, need at least
 * one, and return the tile indexes to play. The file-based weights load on first use and stay
 * cached in the strategy, where later changes to them take effect.
 */
#include "kestrova/solver/strategies.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundation/data/json_asset.h"
#include "foundation/utility/probability.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/game_states.h"

namespace kestrova {

// The board returned is the real one, so it is marked as no copy; otherwise the choice would
// destroy it when released.
ScoredMove GetScoreByHintStrategy::GetScore(IInteraction& interaction, IPlayGameController& controller,
                                            IWeightStrategy&) {
    return {interaction.Priority(), host::RefOf(&controller), false};
}

std::vector<int> PickOnlyBestStrategy::Pick(std::vector<SolverChoice>& choices) {
    // The first of the highest scores.
    const SolverChoice& best =
        *std::max_element(choices.begin(), choices.end(),
                          [](const SolverChoice& a, const SolverChoice& b) { return a.score < b.score; });
    if (enableLog) {
        SolverConsole(fmt::format("Pick [{0}] >> Score: {1}", best.GetInputIndexString(), best.score));
    }
    return best.inputs;
}

PickStandardTableStrategy::PickStandardTableStrategy(float mean, float stdDeviation, Draw draw)
    : mean(mean), stdDeviation(stdDeviation), draw_(std::move(draw)) {
    // An empty draw function means the library's clamped normal draw; passing one in makes the
    // picks reproducible.
    if (!draw_) draw_ = &foundation::GaussianRandom::NextClamped;
}

float PickStandardTableStrategy::Mean() const {
    return std::clamp(mean, 0.0f, 1.0f);
}
float PickStandardTableStrategy::StdDeviation() const {
    return std::clamp(stdDeviation, 0.0f, 1.0f);
}

std::vector<int> PickStandardTableStrategy::Pick(std::vector<SolverChoice>& choices) {
    std::stable_sort(choices.begin(), choices.end(),
                     [](const SolverChoice& a, const SolverChoice& b) { return a.score < b.score; });
    const auto count = static_cast<int>(choices.size());
    // The products in single precision, the draw in double.
    const float drawMean = Mean() * static_cast<float>(count);
    const float drawDeviation = (StdDeviation() + StdDeviation()) * static_cast<float>(count);
    const double x = draw_(drawMean, drawDeviation, 0.0, static_cast<double>(count));
    // With a mean of 1 the draw can return the count itself, one past the last index.
    const int index = std::min(static_cast<int>(std::trunc(x)), count - 1);
    return choices[static_cast<std::size_t>(std::max(index, 0))].inputs;
}

bool MoveReadyStateStrategy::MoveWhen(IPlayGameController& controller) {
    if (controller.GetCurrentStateIndex() != GameStateIndex::READY) return false;
    const auto states = controller.CurrentStates();  // top first: the first pushed is last
    // If the bottom state is not a ReadyGameState the cast gives null, and the move is allowed.
    auto* ready = states.empty() ? nullptr : dynamic_cast<ReadyGameState*>(states.back().Get());
    return !(ready && ready->OnSwapOfMerge());
}

// With the default extra weight a normal piece gives 10, another movable entity 100, and a grow
// piece or one that cannot move 1000.
float DefaultWeightStrategy::GetEntityWeight(const Entity& entity) {
    if (entity.Index() == EntityIndex::NORMAL_PIECE) return 10;
    if (entity.Index() != EntityIndex::GROW_PIECE && entity.CanMove()) return 100;
    return GetExtraWeight();
}

// Urgency grows as the count falls: with a mission weight of 10000, 6 or more left gives 10000, 5
// gives 20000 and 2 gives 80000.
float DefaultWeightStrategy::GetTimeBombScore(int leftCount) {
    if (leftCount < 6) return GetMissionWeight() * static_cast<float>(6 - leftCount) * 2;
    return GetMissionWeight();
}

FileWeightStrategy::ScoreWeight& FileWeightStrategy::Weights() const {
    if (scoreWeightCached) return *scoreWeightCached;
    ScoreWeight weights;
    // Packaged resources are the app's; a bare tool without one plays with the defaults.
    const bool loaded =
        host::App::Exists() &&
        foundation::JsonTextAssetLoader<ScoreWeight>(kResourcePath, ScoreWeight{}).TryLoad(weights);
    // Cached even when loading failed, so the file is tried only once.
    scoreWeightCached = std::move(weights);
    if (!loaded) Save();
    return *scoreWeightCached;
}

float FileWeightStrategy::GetEntityWeight(const Entity& entity) {
    // try_emplace keeps a weight that is already there and otherwise adds an entry, which a
    // regulator can then find and change.
    return Weights().entityWeight.try_emplace(ScoreWeight::Key(entity.Index()), 1.0f).first->second;
}

float FileWeightStrategy::GetMissionEntityWeight(const Entity& entity) {
    return Weights().missionEntityWeight.try_emplace(ScoreWeight::Key(entity.Index()), 1.0f).first->second;
}

void FileWeightStrategy::Save() const {
    host::Log(host::LogLevel::Info, "ScoreWeight",
              fmt::format("{} cannot be saved outside the editor", Path));
}

}  // namespace kestrova
