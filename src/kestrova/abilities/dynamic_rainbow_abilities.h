#pragma once
// Rainbows that follow the board while their beams are drawn: tiles are found one by one (the
// board moves on between beams), rainbow-locked as they are found, and hit together once the
// rainbow has gone. Every lock a run takes is released on every way out of it.

#include "kestrova/abilities/rainbow_abilities.h"

namespace kestrova {

struct RainbowBeamData {
    host::Ref<Tile> startTile;
    host::Ref<Tile> targetTile;
    host::Ref<Entity> targetEntity;  // the piece there when the beam was made
    int order = 0;
};

// The beam animation, which a play view may offer.
class IDynamicRainbowAbilityHandler {
  public:
    virtual ~IDynamicRainbowAbilityHandler() = default;
    virtual host::Task<> OnAppearDynamicRainbow(Ability& rainbowAbility) = 0;
    virtual host::Task<> OnRainbowBeam(RainbowBeamData beamData) = 0;
    virtual host::Task<> OnDisappearDynamicRainbow(Ability& rainbowAbility) = 0;
};

class DynamicRainbowByMergeAbility final : public Ability, public IRainbowByMergeAbility {
  public:
    explicit DynamicRainbowByMergeAbility(bool splash) : splashOnActivatedTile(splash) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    IRainbowByMergeAbility* AsRainbowByMerge() override { return this; }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList& targets) override { return targets.size() == 3; }
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override { color_ = color; }

    bool HasConvertTargetEntity(const Tile& tile) const;
    bool CanAffectTile(const Tile& tile, ColorIndex searchColor) const;

    bool splashOnActivatedTile;

  private:
    ColorIndex color_ = ColorIndex::NONE;
};

class DynamicRainbowConvertAbility : public Ability {
  public:
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    virtual host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) = 0;

  protected:
    DynamicRainbowConvertAbility() = default;
    DynamicRainbowConvertAbility(const DynamicRainbowConvertAbility&) = default;
};

class DynamicRainbowLineAbility final : public DynamicRainbowConvertAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) override;
};
class DynamicRainbowBombAbility final : public DynamicRainbowConvertAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) override;
};
class DynamicRainbowFlyAwayAbility final : public DynamicRainbowConvertAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CreateEntity(IPlayGameController& controller, ColorIndex color) override;
};

}  // namespace kestrova
