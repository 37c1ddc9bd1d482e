#pragma once
// How narrow a finished level was: a win with almost no moves left, or a loss with the missions
// nearly done, is close to 1; a comfortable win or a loss far from the goal is close to 0. The work
// left in the missions is weighed by strategies, the game's own first.

#include <cstdint>
#include <memory>
#include <vector>

#include "kestrova/contracts/fwd.h"

namespace kestrova {

class INarrownessCalculationStrategy {
  public:
    virtual ~INarrownessCalculationStrategy() = default;
    // True when this strategy weighs the mission, with the weight in `score`.
    virtual bool TryCalculateMissionScore(Mission& mission, IPlayGameController& controller,
                                          std::int32_t& score) = 0;
};

// Treasures weigh the rows they still have to fall, and a full board height for each one not yet
// on the board.
class TreasurePieceNarrownessCalculationStrategy final : public INarrownessCalculationStrategy {
  public:
    bool TryCalculateMissionScore(Mission& mission, IPlayGameController& controller,
                                  std::int32_t& score) override;
};

// Any mission weighs its remaining count, or the durability still to remove when its entity is
// durable (except for missions that count hits or whole entities).
class DefaultNarrownessCalculationStrategy final : public INarrownessCalculationStrategy {
  public:
    bool TryCalculateMissionScore(Mission& mission, IPlayGameController& controller,
                                  std::int32_t& score) override;
};

class NarrownessCalculator {
  public:
    // The game's strategies (not owned; the initializer keeps them) come before the built-ins.
    NarrownessCalculator(IPlayGameController& controller,
                         const std::vector<INarrownessCalculationStrategy*>* strategies);

    float CalculateNarrowness(bool isWin, std::int32_t remainMove);
    std::int32_t InitialMissionScore() const { return initialMissionScore_; }
    std::int32_t MissionScore();

  private:
    IPlayGameController* controller_;  // owns this calculator
    TreasurePieceNarrownessCalculationStrategy treasure_;
    DefaultNarrownessCalculationStrategy default_;
    std::vector<INarrownessCalculationStrategy*> strategies_;
    std::int32_t initialMissionScore_ = 0;
};

}  // namespace kestrova
