// The developer's solver choices: their defaults, the packaged values, and the solver built from
// them.

#include "devtools/solver/solver_config.h"

#include <gtest/gtest.h>

#include "foundation/config/configuration.h"
#include "host/core/app.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/solver.h"
#include "kestrova/solver/strategies.h"

namespace {

using devtools::SolverConfigHelper;

// Pins down how SolverConfigHelper resolves its choices and which solver GetSolver builds from
// them. Each test first gives the process-wide Configuration a packaged text, then reads the
// getters or builds a solver and recognises its strategies by type. Choices written through the
// setters go on top of that text, so they have to follow the Packaged call.
class SolverConfig : public testing::Test {
  protected:
    // The source keeps its own copy of the text, so it can be read after this call returns;
    // nullopt stands for no packaged text at all.
    void Packaged(std::optional<std::string> text) {
        foundation::Configuration::Instance().SetSource([text] { return text; });
    }
    host::App app_{{.virtualClock = true}};
};

TEST_F(SolverConfig, WithNothingPackagedTheSolverScoresByHintMovesWhenReadyAndPicksTheBest) {
    Packaged(std::nullopt);
    EXPECT_EQ(SolverConfigHelper::Seed(), 0);
    EXPECT_EQ(SolverConfigHelper::SimulationDimension(), 1);
    EXPECT_TRUE(SolverConfigHelper::WithView());
    EXPECT_EQ(SolverConfigHelper::PickAIMean(), 1.0f);
    EXPECT_EQ(SolverConfigHelper::PickAIDeviation(), 0.0f);
    auto solver = SolverConfigHelper::GetSolver();
    // The cast gives null for an unrelated strategy, while a class derived from the named one
    // passes too.
    EXPECT_NE(dynamic_cast<kestrova::GetScoreByHintStrategy*>(&solver->ScoreStrategy()), nullptr);
    EXPECT_NE(dynamic_cast<kestrova::MoveReadyStateStrategy*>(&solver->MoveStrategyStrategy()), nullptr);
    EXPECT_NE(dynamic_cast<kestrova::PickOnlyBestStrategy*>(&solver->PickStrategyStrategy()), nullptr);
}

TEST_F(SolverConfig, TheOtherChoicesBuildTheirStrategiesWithTheirNumbers) {
    Packaged(R"({"SolverConfig_ScoreStrategy":1,"SolverConfig_SimulationDimension":3})");
    SolverConfigHelper::SetMoveStrategy(devtools::MoveStrategy::WhenAnyTime);
    SolverConfigHelper::SetPickStrategy(devtools::PickStrategy::PickWithTable);
    SolverConfigHelper::SetPickAIMean(0.7f);
    SolverConfigHelper::SetPickAIDeviation(0.2f);
    auto solver = SolverConfigHelper::GetSolver();
    auto* score = dynamic_cast<kestrova::GetScoreBySimulationStrategy*>(&solver->ScoreStrategy());
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->Dimension, 3);
    EXPECT_NE(dynamic_cast<kestrova::MoveAnyTimeStrategy*>(&solver->MoveStrategyStrategy()), nullptr);
    auto* pick = dynamic_cast<kestrova::PickStandardTableStrategy*>(&solver->PickStrategyStrategy());
    ASSERT_NE(pick, nullptr);
    EXPECT_FLOAT_EQ(pick->Mean(), 0.7f);
    EXPECT_FLOAT_EQ(pick->StdDeviation(), 0.2f);

    // Written choices live in memory only: the next run starts from the packaged values again.
    Packaged(R"({"SolverConfig_ScoreStrategy":1,"SolverConfig_SimulationDimension":3})");
    // The text names no move strategy, so the WhenAnyTime written above would show here if it had
    // outlived the new source.
    EXPECT_EQ(SolverConfigHelper::MoveStrategy(), devtools::MoveStrategy::WhenReady);
}

TEST_F(SolverConfig, AStrategyOutsideItsValuesIsRefused) {
    Packaged(R"({"SolverConfig_PickStrategy":2})");
    EXPECT_THROW(SolverConfigHelper::GetSolver(), std::out_of_range);
    // This text replaces the one with pick strategy 2, so the getter fails on the score value -1
    // alone.
    Packaged(R"({"SolverConfig_ScoreStrategy":-1})");
    EXPECT_THROW(SolverConfigHelper::ScoreStrategy(), std::out_of_range);
}

}  // namespace
