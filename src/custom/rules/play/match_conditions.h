#pragma once
// The game's match rule: a tapped same-colour group of two or more clears, and its size decides
// the special piece left on the tapped tile. Also a plus-shaped rule kept for reuse, and the
// display colours that scores and collect effects take from a piece's colour.

#include <cstddef>
#include <map>

#include "host/core/small_blocks.h"
#include "kestrova/contracts/values.h"
#include "kestrova/rules/match_conditions.h"
#include "kestrova/rules/same_match.h"

namespace custom {

using namespace kestrova;

class CustomSameMatchCondition final : public SameMatchCondition {
  public:
    static constexpr int MinCountLine = 5;
    static constexpr int MinCountBomb = 7;
    static constexpr int MinCountRainbow = 9;

    // A group's record of two or more holds a copy of its own: the one the strategy kept once no
    // record holds it, else a new one, whose block comes from the thread's small-block lists, as
    // the record's does.
    static void* operator new(std::size_t size) { return host::AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { host::FreeSmallBlock(block, size); }

    CustomSameMatchCondition() : SameMatchCondition(true) {}

    bool CanMatch(MatchInteraction& data) override;
    host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) override;
    int GetHintPriority() const override { return hintPriority; }
    // Forgets the group it last accepted, as a new one knows none.
    void Forget() {
        connectedCount = 0;
        hintPriority = 0;
    }

    int hintPriority = 0;
};

class CustomCrossMatchCondition : public CrossMatchCondition {
  public:
    CustomCrossMatchCondition() : CrossMatchCondition(true) {}
    host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) override;
};

namespace ScoreColorMatcher {

// Display colour by piece colour value.
const std::map<int, Rgba>& COLORS();
// Opaque white for a colour outside the map.
Rgba GetScoreColorByColorIndex(ColorIndex color);

}  // namespace ScoreColorMatcher

}  // namespace custom
