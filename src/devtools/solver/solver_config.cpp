/*
 * Keeps the solver choices as prefixed keys of the shared configuration and builds a solver from
 * them. Getters go through Read with a default and setters through Write; strategies are stored as
 * plain integers, which ReadStrategy checks on the way back. No copy is held here, so a new value
 * counts from the next read, while a solver already built keeps the strategies it was given.
 */
#include "devtools/solver/solver_config.h"

#include <memory>
#include <stdexcept>

#include "foundation/config/configuration.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/solver.h"
#include "kestrova/solver/strategies.h"

namespace devtools {

namespace {

// "Seed" becomes "SolverConfig_Seed". A getter and its setter must pass the same short name to
// meet at one key.
std::string Key(const char* name) {
    return std::string(SolverConfigHelper::Prefix) + name;
}

template <class T>
T Read(const char* name, T defaultValue) {
    return foundation::Configuration::Instance().Get<T>(Key(name), defaultValue);
}

template <class T>
void Write(const char* name, T value) {
    foundation::Configuration::Instance().Set<T>(Key(name), value);
}

// A stored strategy as its enumeration; a value outside it is refused.
template <class E>
E ReadStrategy(const char* name) {
    const int value = Read<int>(name, 0);
    // The three strategy enumerations have just the values 0 and 1. One that gains a third value
    // needs this bound raised, or reading that value throws.
    if (value < 0 || value > 1) throw std::out_of_range(Key(name) + ": " + std::to_string(value));
    return static_cast<E>(value);
}

}  // namespace

int SolverConfigHelper::Seed() {
    return Read<int>("Seed", 0);
}
void SolverConfigHelper::SetSeed(int value) {
    Write<int>("Seed", value);
}
int SolverConfigHelper::SimulationDimension() {
    return Read<int>("SimulationDimension", 1);
}
void SolverConfigHelper::SetSimulationDimension(int value) {
    Write<int>("SimulationDimension", value);
}
bool SolverConfigHelper::WithView() {
    return Read<bool>("WithView", true);
}
void SolverConfigHelper::SetWithView(bool value) {
    Write<bool>("WithView", value);
}
ScoreStrategy SolverConfigHelper::ScoreStrategy() {
    // The qualified name is needed: inside the class the bare name finds this function, not the
    // enumeration.
    return ReadStrategy<devtools::ScoreStrategy>("ScoreStrategy");
}
void SolverConfigHelper::SetScoreStrategy(devtools::ScoreStrategy value) {
    Write<int>("ScoreStrategy", static_cast<int>(value));
}
MoveStrategy SolverConfigHelper::MoveStrategy() {
    return ReadStrategy<devtools::MoveStrategy>("MoveStrategy");
}
void SolverConfigHelper::SetMoveStrategy(devtools::MoveStrategy value) {
    Write<int>("MoveStrategy", static_cast<int>(value));
}
PickStrategy SolverConfigHelper::PickStrategy() {
    return ReadStrategy<devtools::PickStrategy>("PickStrategy");
}
void SolverConfigHelper::SetPickStrategy(devtools::PickStrategy value) {
    Write<int>("PickStrategy", static_cast<int>(value));
}
float SolverConfigHelper::PickAIMean() {
    return Read<float>("PickAIMean", 1.0f);
}
void SolverConfigHelper::SetPickAIMean(float value) {
    Write<float>("PickAIMean", value);
}
float SolverConfigHelper::PickAIDeviation() {
    return Read<float>("PickAIDeviation", 0.0f);
}
void SolverConfigHelper::SetPickAIDeviation(float value) {
    Write<float>("PickAIDeviation", value);
}

// An invalid stored strategy throws before a solver exists, and the strategies built so far are
// freed by their pointers. Hint scoring here is the library's own; SolverHandler::GetSolver puts
// the game's in its place.
host::Ref<kestrova::ISolver> SolverConfigHelper::GetSolver() {
    std::unique_ptr<kestrova::IScoreStrategy> score;
    if (ScoreStrategy() == ScoreStrategy::HintBased) {
        score = std::make_unique<kestrova::GetScoreByHintStrategy>();
    } else {
        // The dimension is read only on this branch, so it has no effect under hint scoring.
        score = std::make_unique<kestrova::GetScoreBySimulationStrategy>(SimulationDimension());
    }
    std::unique_ptr<kestrova::IMoveStrategy> move;
    if (MoveStrategy() == MoveStrategy::WhenReady) {
        move = std::make_unique<kestrova::MoveReadyStateStrategy>();
    } else {
        move = std::make_unique<kestrova::MoveAnyTimeStrategy>();
    }
    std::unique_ptr<kestrova::IPickStrategy> pick;
    if (PickStrategy() == PickStrategy::PickBest) {
        pick = std::make_unique<kestrova::PickOnlyBestStrategy>();
    } else {
        pick = std::make_unique<kestrova::PickStandardTableStrategy>(PickAIMean(), PickAIDeviation());
    }
    return host::MakeRef<kestrova::BasicSolver>(std::move(score), std::move(move), std::move(pick));
}

}  // namespace devtools
