#pragma once
// The game's own scoring of a candidate move for the solver: the move's priority, plus a score for
// every piece or blocker it would hit that counts for a mission still open. A group's match counts
// its tiles and what its splash reaches; a line or bomb piece's tap counts what it would clear.
// A hit is worth more once few moves are left.

#include <limits>

#include "kestrova/contracts/fwd.h"
#include "kestrova/solver/solver.h"

namespace devtools {

class CustomGetScoreByHintStrategy : public kestrova::IScoreStrategy {
  public:
    static constexpr int kScoreFewMovesLeft = 100;  // with 20 moves or fewer left
    static constexpr int kScoreManyMovesLeft = 20;
    static constexpr int kFewMoves = 20;

    int ClearScore() const override { return std::numeric_limits<int>::max(); }
    kestrova::ScoredMove GetScore(kestrova::IInteraction& interaction,
                                  kestrova::IPlayGameController& controller,
                                  kestrova::IWeightStrategy& weightStrategy) override;
};

}  // namespace devtools
