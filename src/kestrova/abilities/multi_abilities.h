#pragma once
// Several abilities run as one, and the mystery piece's weighted draw.

#include <cstdint>
#include <vector>

#include "kestrova/model/ability.h"

namespace kestrova {

class MultiAbility final : public Ability {
  public:
    explicit MultiAbility(std::vector<host::Ref<Ability>> members) : abilities(std::move(members)) {}
    // A bundle of copies of the members.
    host::Ref<Ability> Clone() const override;
    // Starts every member in order with the same targets, then waits for all.
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    // Every member is usable.
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;

    std::vector<host::Ref<Ability>> abilities;
};

// Turns the target into an entity drawn from the level's weighted mystery list.
class MysteryAbility final : public Ability {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    // The level has a mystery setting.
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;

    static bool CanSpawnMystery(std::int32_t accumulated, const std::vector<std::int32_t>& accumulatedCounts);
    // One seeded draw in [0, accumulated); the first entry whose running sum exceeds it.
    static std::size_t GetRandomIndex(IPlayGameController& controller, std::int32_t accumulated,
                                      const std::vector<std::int32_t>& accumulatedCounts);
};

}  // namespace kestrova
