#pragma once
// Two goal objects on the multi-tile base: the puzzle picture under shades, completed when no shade
// is left over it, and the treasure piece, collected when it arrives on a treasure goal.

#include "kestrova/entities/rect/rect_entity.h"

namespace kestrova {

class Puzzle : public EntityWithRect<RectParameter>, public IDestroyListener {
  public:
    Puzzle(std::int32_t width, std::int32_t height);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool PreventSwap() const override { return false; }
    bool PreventGrow() const override { return false; }
    bool PreventBossMove() const override { return false; }
    bool OnDestroyEntity(IPlayGameController& controller, Tile& parentTile, Tile& destroyedEntityTile,
                         Entity& destroyedEntity) override;
    void InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) override;

  private:
    // Some covered position, off-board ones included, still holds a shade.
    bool Validate(IGameController& controller) const;
};

class TreasurePiece : public EntityWithRect<RectParameter>, public IValidateEntity {
  public:
    TreasurePiece() : TreasurePiece(1, 1) {
        rules_.preventMatch = true;
        rules_.canPlacePiece = false;
    }
    TreasurePiece(std::int32_t width, std::int32_t height);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return true; }
    bool CanMoveOnConveyor() const override { return IsSingleTile(); }
    HitResult Hit(IPlayGameController& controller, Tile& parentTile, HitType, Ability* hitAbility) override;
    void Validate(Tile& tile, IPlayGameController& controller) override;
    // A creator feeds the tile, or some feeder without a wall and with room is fed itself.
    static bool CanDropFromGravityRiseDirection(IPlayGameController& controller, Tile& dropToTile);

  protected:
    virtual bool IsTreasureArrived(Tile& tile, IPlayGameController& controller);
    virtual bool CanAchievedWhenArrivedEndTiles() const { return false; }
};

}  // namespace kestrova
