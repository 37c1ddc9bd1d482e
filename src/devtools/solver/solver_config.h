#pragma once
// The developer's choice of solver: how a move is scored, when one may be made and how the next
// is picked, with their numbers and whether runs are shown on screen. The choices are keys of the
// module configuration ("SolverConfig_..."), so they start from the packaged values or the
// defaults below and last until the app ends. A stored strategy outside its values is an
// std::out_of_range wherever it is read.

#include <cstdint>
#include <string>

#include "host/core/counted.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {
class ISolver;
}

namespace devtools {

enum class ScoreStrategy : std::int32_t { HintBased = 0, Simulation = 1 };
enum class MoveStrategy : std::int32_t { WhenReady = 0, WhenAnyTime = 1 };
enum class PickStrategy : std::int32_t { PickBest = 0, PickWithTable = 1 };

struct SolverConfigHelper {
    static constexpr const char* Prefix = "SolverConfig_";

    static int Seed();
    static void SetSeed(int value);
    static int SimulationDimension();
    static void SetSimulationDimension(int value);
    static bool WithView();
    static void SetWithView(bool value);
    static devtools::ScoreStrategy ScoreStrategy();
    static void SetScoreStrategy(devtools::ScoreStrategy value);
    static devtools::MoveStrategy MoveStrategy();
    static void SetMoveStrategy(devtools::MoveStrategy value);
    static devtools::PickStrategy PickStrategy();
    static void SetPickStrategy(devtools::PickStrategy value);
    static float PickAIMean();
    static void SetPickAIMean(float value);
    static float PickAIDeviation();
    static void SetPickAIDeviation(float value);

    // A new solver of the three chosen strategies (read in the order score, move, pick).
    static host::Ref<kestrova::ISolver> GetSolver();
};

}  // namespace devtools
