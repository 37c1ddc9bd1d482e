#pragma once
// Give the pieces that a level places with the colour RANDOM real colours at level start, each
// with its own rule: no piece starts in a match and a move exists (match-3), a move exists
// (tap-a-group), or nothing is done. Every draw is from the level's seeded random.

#include <functional>
#include <string>

#include "kestrova/contracts/interaction.h"

namespace kestrova {

class Match3RandomColorCalculator : public IRandomColorCalculator {
  public:
    // Works on a clone of the board and copies the colours back.
    void Calculate(IPlayGameController& controller) override;
};

class Match3NoCloneRandomColorCalculator : public IRandomColorCalculator {
  public:
    void Calculate(IPlayGameController& controller) override;
    // Calls `repeater` until it answers true, at most `randomRetryCount` times (at least once);
    // warns when the last try fails too.
    static void RepeatUntil(const std::function<bool()>& repeater, int randomRetryCount,
                            const std::string& warningMessage);
};

class SameMatchRandomColorCalculator : public IRandomColorCalculator {
  public:
    void Calculate(IPlayGameController& controller) override;
};

// Leaves the pieces RANDOM.
class ZeroRandomColorCalculator : public IRandomColorCalculator {
  public:
    void Calculate(IPlayGameController&) override {}
};

}  // namespace kestrova
