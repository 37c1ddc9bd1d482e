#pragma once
// Boss abilities that change pieces: covers and locks laid or thickened, specials turned back into
// normal pieces, treasures lifted one row. Each keeps the tiles it works on locked while the boss's
// animation shows it, and releases them however that ends. The boss's shuffle lives with the
// shuffle rules.

#include "kestrova/model/ability.h"

namespace kestrova {

class AddCoverAbility final : public Ability {
  public:
    explicit AddCoverAbility(int maximum) : maxDurability(maximum) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList& targets) override { return !targets.empty(); }
    static bool CanCover(const Tile* tile);
    int maxDurability;
};

class AddMovableLockAbility final : public Ability {
  public:
    explicit AddMovableLockAbility(int maximum) : maxDurability(maximum) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList& targets) override { return !targets.empty(); }
    static bool CanTarget(const Tile* tile);
    int maxDurability;
};

// Turns up to targetTileCount specials (line, bomb, fly-away, cross) back into normal pieces of
// their colour; which ones is drawn from the app's shared random, not the level's.
class ConvertSpecialToNormalAbility final : public Ability {
  public:
    ConvertSpecialToNormalAbility(IAbilityView* abilityView, int count) : targetTileCount(count) {
        view = abilityView;
    }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }
    static bool CanTarget(const Tile& tile);
    int targetTileCount;
};

// Lifts each treasure one tile against gravity.
class TreasureMoveUpAbility final : public Ability {
  public:
    explicit TreasureMoveUpAbility(IAbilityView* abilityView) { view = abilityView; }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }
    static bool CanTarget(Tile& tile);
    static bool CanSwap(const Tile* tile);
};

}  // namespace kestrova
