#pragma once
// Board-wide questions asked through the game's interaction strategy (does this tile match now, is
// any move left), the exchange of two neighbouring tiles' pieces, and the playing of merges.

#include <optional>
#include <string>

#include "host/core/task.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

class MatchInteraction;

namespace InteractionHelper {

// The strategy's record for the tile; empty when the strategy builds none or another kind.
host::Ref<MatchInteraction> CreateMatchData(IPlayGameController& controller, Tile& tile, bool byInput);
bool HasMatch(IPlayGameController& controller, Tile& tile);
// At least one interaction in the area (the whole board without one).
bool IsInteractable(IPlayGameController& controller, std::optional<BoardArea> boardArea);
bool CanSwap(IPlayGameController& controller, Tile& a, Tile& b);
// Exchanges the movable entities at once, then shows it with both tiles locked.
host::Task<> SwapAsync(IPlayGameController& controller, Tile& a, Tile& b, SwapReason reason);
void SwapMovableEntity(Tile& first, Tile& second);
// A swap that merges two special pieces: shown, counted for merge missions, one move spent. The
// pieces stay; the merge's own execution removes them.
host::Task<> Merge(IPlayGameController& controller, Tile& a, Tile& b, MergeCondition& mergeCondition);
// A group merged onto a pivot; a and b are the pair whose kinds chose the merge.
host::Task<> Merge(IPlayGameController& controller, Tile& pivot, Tile& a, Tile& b,
                   MergeCondition& mergeCondition);
Direction GetInputDirection(const IInteraction& interaction);
std::string GetInputIndexString(const IInteraction& interaction);
// A short text of any interaction, for trace lines.
std::string ToText(const IInteraction* interaction);

}  // namespace InteractionHelper

}  // namespace kestrova
