#pragma once
// A swap strategy whose search for possible matches works on colour layers of the live board
// instead of trying every swap on a clone: one layer of bits per piece colour, and for each
// swappable tile the swaps with its right and upper neighbours tried in scratch copies of them.

#include <cstdint>
#include <vector>

#include "kestrova/rules/swap_strategy.h"

namespace kestrova {

// What one tried swap (or one in-place search) found: the run lengths around the moved piece.
struct JobMatchInteraction {
    JobMatchInteraction(bool needToSwap, std::int32_t color) : Color(color), NeedToSwap(needToSwap) {}
    void Add(Direction direction);
    // No run at all; a colourless piece still gives a record.
    bool IsEmpty() const;

    std::int32_t TargetIndex = -1;
    std::int32_t AdjacentIndex = -1;
    std::int32_t Color;
    bool IsTemporary = false;
    bool NeedToSwap;
    std::uint8_t Up = 0, Down = 0, Left = 0, Right = 0;
    std::uint8_t DownLeft = 0, UpLeft = 0, UpRight = 0, DownRight = 0;
};

class Match3InteractionStrategyToJob : public Match3InteractionStrategy {
  public:
    // On the live board; without an area, the current camera's.
    InteractionList CreateInteractionInfos(IPlayGameController& controller,
                                           std::optional<BoardArea> boardArea = std::nullopt) override;
    InteractionList GenerateMatchInteractions(IPlayGameController& controller,
                                              std::optional<BoardArea> boardArea) override;
    // With byInput the possible swaps around the given tiles, without it the matches they are in
    // now. Results come in the order of the given tiles.
    InteractionList GenerateMatchInteractionDataInJob(IPlayGameController& controller,
                                                      std::optional<BoardArea> boardArea,
                                                      const std::vector<int>& processTileIndices,
                                                      bool byInput);
    static host::Ref<MatchInteraction> CreateMatchinteraction(
        IPlayGameController& controller, const std::vector<host::Ref<MatchCondition>>& conditions,
        const JobMatchInteraction& source, bool byInput);
};

}  // namespace kestrova
