#pragma once
// Abilities that change the board without hitting it: more moves, resistance to a line, a new
// entity, an unstoppable clear along one direction, a larger reverse-gravity area, a swap. And the
// hit validator of the converting rainbows.

#include "kestrova/abilities/spread_abilities.h"
#include "kestrova/model/hit_pipeline.h"

namespace kestrova {

class AddMoveAbility final : public Ability {
  public:
    explicit AddMoveAbility(int moves) : move(moves) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    int move;
};

// Makes the tiles beyond currentTile, seen from where hitAbility started, resist hitAbility.
class AddResistanceOnTileAbility : public Ability {
  public:
    AddResistanceOnTileAbility(host::Ref<Ability> ability, Tile& tile)
        : hitAbility(std::move(ability)), currentTile(&tile) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }

    virtual void AddResistanceDiagonal(IGameController& controller, int dx, int dy);
    virtual void AddResistanceHorizontal(IGameController& controller, int dx);
    virtual void AddResistanceVertical(IGameController& controller, int dy);

    host::Ref<Ability> hitAbility;
    host::Ref<Tile> currentTile;

  protected:
    void Resist(Tile* tile) {
        if (tile) tile->AddResistanceFromAbility(hitAbility.Get());
    }
};

// The same with wedges that widen by one tile on each side per step.
class AddWideResistanceOnTileAbility final : public AddResistanceOnTileAbility {
  public:
    using AddResistanceOnTileAbility::AddResistanceOnTileAbility;
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    void AddResistanceDiagonal(IGameController& controller, int dx, int dy) override;
    void AddResistanceHorizontal(IGameController& controller, int dx) override;
    void AddResistanceVertical(IGameController& controller, int dy) override;
};

// The grouped bomb whose hits name another ability as the hitting one.
class ConvertedBombAbility final : public RemoveRhombusBombWithSpreadAbility {
  public:
    ConvertedBombAbility(host::Ref<Ability> convert, ColorIndex color, int range, bool rhombus, bool center)
        : RemoveRhombusBombWithSpreadAbility(color, range, rhombus, center),
          convertAbility(std::move(convert)) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Ref<Ability> convertAbility;

  protected:
    Ability* AbilityToEntity() override { return convertAbility.Get(); }
};

// Puts a clone of the prototype on the first target.
class CreateEntityAbility final : public Ability {
  public:
    explicit CreateEntityAbility(host::Ref<Entity> prototype) : createdEntity(std::move(prototype)) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }
    host::Ref<Entity> createdEntity;
};

// The same; with a view, the tile stays locked until the view has shown the new entity.
class CreateEntityAbilityWithDelay final : public Ability {
  public:
    explicit CreateEntityAbilityWithDelay(host::Ref<Entity> prototype)
        : createdEntity(std::move(prototype)) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }
    host::Ref<Entity> createdEntity;
};

// Unstoppable hits on the destroyable pieces from the target to the camera edge, while the
// direction-clear blocker still stands on the target.
class DirectionClearAbility final : public Ability {
  public:
    explicit DirectionClearAbility(Direction direction) : clearDirection_(direction) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    Direction ClearDirection() const { return clearDirection_; }

  private:
    Direction clearDirection_;
};

// Grows the reverse-gravity area by the level's fill length, then lets the running board's own
// game states recompute what depends on gravity.
class FillReverseGravityAbility final : public Ability {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
};

// Swaps the movable entities of its two targets.
class SwitchAbility final : public Ability {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
};

// Hits each entity from the top down until it is destroyed or stops changing, down to the piece.
class DestroyPieceHitValidator final : public IHitValidator {
  public:
    void Validate(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility) override;
    bool TraverseAllEntities() const override { return traverseAllEntities_; }
    std::span<const HitRecord> HitResults() const override { return hitResults_; }

    // Bound on the hits one entity takes, for kinds that change for ever.
    static constexpr int kMaxHitsPerEntity = 1000;

  private:
    bool traverseAllEntities_ = false;
    std::vector<HitRecord> hitResults_;
};

}  // namespace kestrova
