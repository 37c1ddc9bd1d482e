#pragma once
// The boss's move: it jumps off its tiles (restoring what it had hidden there), lands on new ones
// and hides what lies under it. Landing tiles stay locked until the boss has landed.

#include <optional>

#include "kestrova/contracts/values.h"
#include "kestrova/model/ability.h"

namespace kestrova {

// Hides (or restores) the hideable entities of its tiles; with a view each tile stays locked
// until its animation is over, however that ends.
class HideOrRestoreAbility final : public Ability {
  public:
    HideOrRestoreAbility(TileList tiles, bool hide, HideReason why)
        : targetTiles(std::move(tiles)), isHide(hide), reason(why) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return !targetTiles.empty(); }

    TileList targetTiles;
    bool isHide;
    HideReason reason;
};

// Which tiles a shade may be laid on: visible, inside the camera, with nothing below the piece
// layer but a puzzle or a shade, and no indestructible piece.
class AddShadeAbilityStrategy {
  public:
    bool CanAffectTile(IPlayGameController& controller, const Tile& tile) const;
};

// Lays shade on its tiles, or thickens the shade of the same display type there.
class AddShadeAbility : public Ability {
  public:
    // A maximum or a step below 1 is refused with std::invalid_argument.
    AddShadeAbility(int maxDurability, int addDurability, TileList tiles, int displayType = 0);
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    // Without tiles of its own it adopts the run's targets, for this run and the later ones.
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return !affectedTiles.empty(); }

    int maxDurability;
    int addDurability;
    int displayType;
    TileList affectedTiles;
    AddShadeAbilityStrategy strategy;
};

// One boss move, as the boss move strategy computes it.
struct JumpMoveData {
    JumpMoveData(host::Ref<Entity> target, host::Ref<Tile> from, host::Ref<Tile> to, Direction initial,
                 Direction newMove = Direction::NONE)
        : targetEntity(std::move(target)),
          fromTile(std::move(from)),
          toTile(std::move(to)),
          initialDirection(initial),
          newMoveDirection(newMove) {}

    bool IsOutAndIn() const { return newMoveDirection != Direction::NONE; }
    bool IsNewSpawn() const { return !fromTile; }
    bool ComeFromOutOfBoard() const { return IsOutAndIn() || IsNewSpawn(); }
    // The boss's rectangle at its old anchor; nullopt for a boss that spawns onto the board.
    std::optional<TileList> CalculateFromTiles(IGameController& controller) const;
    TileList CalculateToTiles(IGameController& controller) const;

    host::Ref<Entity> targetEntity;
    host::Ref<Tile> fromTile;
    host::Ref<Tile> toTile;
    Direction initialDirection;
    Direction newMoveDirection;
};

class JumpMoveAbility final : public Ability {
  public:
    explicit JumpMoveAbility(JumpMoveData data, host::Ref<Ability> onJump = {},
                             host::Ref<Ability> onLand = {}, IAbilityView* abilityView = nullptr)
        : moveData(std::move(data)), abilityOnJump(std::move(onJump)), abilityOnLand(std::move(onLand)) {
        view = abilityView;
    }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    // Moves the boss in the model at once and starts the jump and the landing. An error is logged
    // after every lock this run took has been released; the run then completes.
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }

    JumpMoveData moveData;
    host::Ref<Ability> abilityOnJump;
    host::Ref<Ability> abilityOnLand;
    std::optional<TileList> fromTiles;
    TileList toTiles;
};

}  // namespace kestrova
