#pragma once
// Abilities that hit the tiles they affect, one hit per tile as the view's animation reaches it,
// and the three simple ones: every playing tile, every piece of one colour, one tile.

#include <string>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/model/ability.h"

namespace kestrova {

// The area an ability would affect if it went off at a tile, without running it.
class ICalculableRangeAbility {
  public:
    virtual ~ICalculableRangeAbility() = default;
    // A fresh list the caller may change; never null.
    virtual TileList CalculateAffectedTiles(IPlayGameController& controller, Tile& startTile) = 0;
};

class HitAbility : public Ability, public ICalculableRangeAbility {
  public:
    // Works out the affected tiles (none: a warning while warnings are on, and nothing else), takes
    // the first target's spread, and hits each affected tile as the view reports it. The returned
    // task is complete at once; the tile locks say when the hits have landed.
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    // A target inside the camera, and an area (an empty one counts).
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    TileList CalculateAffectedTiles(IPlayGameController& controller, Tile& startTile) override;

    virtual HitType GetHitType() const { return HitType::ABILITY; }
    // Starts the hit of one affected tile with the hit type and spread of this moment.
    virtual void Activate(Tile& target, IPlayGameController& controller);
    // The tiles a run with these targets affects, or nullopt when it cannot be used with them.
    virtual std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                                     const TileList& targets) = 0;

  protected:
    HitAbility() = default;
    HitAbility(const HitAbility&) = default;
};

class HitAllAbility : public HitAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    // Every playing tile, in board order.
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
};

class HitSameColorAbility : public HitAbility, public IColor {
  public:
    explicit HitSameColorAbility(ColorIndex color) : color_(color) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }

    // Usable from a tile whose piece has a colour, whichever colour that is.
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    // The playing tiles whose piece CanHit.
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override { color_ = color; }
    // A destroyable, movable piece of this colour that is not a fill-colour piece.
    bool CanHit(const Entity& entity) const;

  private:
    ColorIndex color_;
};

// Hits its first target alone, with its own hit type and spread flag.
class HitOneTileAbility final : public Ability {
  public:
    explicit HitOneTileAbility(bool spread, HitType type = HitType::ABILITY)
        : spreads(spread), hitType(type) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }

    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    // A target inside the camera, without a creator, with a piece.
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;

    bool spreads;
    HitType hitType;
};

}  // namespace kestrova
