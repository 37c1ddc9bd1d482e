#pragma once
// Rectangle blockers in the PIECE layer: they fill their tiles, lose one durability per counted
// hit and are destroyed at 0, some releasing an effect as they go.

#include <cstdint>

#include "kestrova/entities/rect/rect_entity.h"

namespace kestrova {

// Only splashes from pieces of its colour count; takes a new colour every turn; when destroyed it
// hits every piece of the colour it had.
class ChangeColorBlockerPiece final : public EntityWithRectBlockerPiece<ColorAndRectAndDurabilityParameter>,
                                      public IColor,
                                      public IChangeEveryTurnEntity {
  public:
    ChangeColorBlockerPiece(ColorIndex startColor, std::int32_t durability, std::int32_t width,
                            std::int32_t height)
        : EntityWithRectBlockerPiece(EntityIndex::CHANGE_COLOR_BLOCKER_PIECE, durability, durability, width,
                                     height) {
        AddTrait(EntityTrait::ChangesEveryTurn);
        Required().color = startColor;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    ColorIndex GetColor() const override { return Required().color.value_or(ColorIndex::RANDOM); }
    void SetColor(ColorIndex color) override {
        Required().color = color;
        CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    // Stores any value, unlike the clamped blockers.
    void SetDurability(std::int32_t value) { Required().durability = value; }

    using Entity::OnCreateInGame;
    void OnCreateInGame(IPlayGameController& controller) override;
    void InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile&) override {
        InitColor(controller);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile& caller, HitType hitType, Entity* hitEntity,
                        Tile& parentTile, Ability* hitAbility) override;
    HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility) override;
    bool OnChangeTurn(IPlayGameController& controller) override;

  protected:
    void InitColor(IPlayGameController& controller);
};

// Lays shade around and under itself when destroyed.
class DestroyWithShadeBlockerPiece : public EntityWithRectBlockerPiece<DurabilityAndRectParameter> {
  public:
    DestroyWithShadeBlockerPiece(std::int32_t durability, std::int32_t durabilityMax, std::int32_t width,
                                 std::int32_t height)
        : EntityWithRectBlockerPiece(EntityIndex::DESTROY_WITH_SHADE_BLOCKER_PIECE, durability, durabilityMax,
                                     width, height) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    void OnBeforeDestroy(IPlayGameController& controller) override { ability = CreateAbility(controller); }

  protected:
    virtual host::Ref<Ability> CreateAbility(IPlayGameController& controller);
    virtual TileList GetAffectedTiles(IPlayGameController& controller);
};

// Spreads treasure pieces over the board when destroyed.
class DestroyWithSpreadTreasurePiece : public EntityWithRectBlockerPiece<DurabilityAndRectParameter> {
  public:
    DestroyWithSpreadTreasurePiece(std::int32_t durability, std::int32_t durabilityMax, std::int32_t width,
                                   std::int32_t height)
        : EntityWithRectBlockerPiece(EntityIndex::DESTROY_WITH_SPREAD_TREASURE_PIECE, durability,
                                     durabilityMax, width, height) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    virtual std::int32_t SpreadCount() const { return 3; }
    void OnBeforeDestroy(IPlayGameController& controller) override { ability = GetSpreadAbility(controller); }

  protected:
    virtual host::Ref<Ability> GetSpreadAbility(IPlayGameController& controller);
};

// Takes no splash hits: only direct hits wear it down.
class FixedSpecialRectBlockerPiece : public EntityWithRectBlockerPiece<DurabilityAndRectParameter> {
  public:
    FixedSpecialRectBlockerPiece(std::int32_t durability, std::int32_t durabilityMax, std::int32_t width,
                                 std::int32_t height)
        : EntityWithRectBlockerPiece(EntityIndex::FIXED_SPECIAL_RECT_BLOCKER_PIECE, durability, durabilityMax,
                                     width, height) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    bool CanSplashHitByHitType(HitType) const override { return false; }
};

}  // namespace kestrova
