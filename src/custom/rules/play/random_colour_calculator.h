#pragma once
// Gives the entities that a level or a creator places with the colour RANDOM real colours, so that
// the board offers at least one move; after a hundred tries without one it leaves them RANDOM.

#include "kestrova/contracts/interaction.h"

namespace custom {

using namespace kestrova;

class CustomRandomColorCalculator : public IRandomColorCalculator {
  public:
    static constexpr int RANDOM_RETRY_COUNT = 100;

    void Calculate(IPlayGameController& controller) override;
    void AddRandomColorEntity(IPlayGameController& controller);
    void ChangeRandomColor(IPlayGameController& controller);
    void RollbackRandomColor();

    EntityList randomColoredEntities;
};

}  // namespace custom
