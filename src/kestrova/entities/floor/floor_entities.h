#pragma once
// Entities that share a tile with a piece: below it the shade, the spread floor and the panels;
// above it the durable cover, the pass-through blocker and the walls; and the score mission's icon.

#include <cstdint>
#include <utility>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/pieces/normal_pieces.h"

namespace kestrova {

// What every floor entity answers: it never moves or matches, and the piece above still splashes.
template <class Base>
class FloorEntity : public Base {
  public:
    bool CanMove() const override { return false; }
    bool CanMoveOnConveyor() const override { return false; }
    bool CanMatch() const override { return false; }

  protected:
    template <class... Args>
    explicit FloorEntity(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->rules_.preventSendSplashHit = false;
    }
};

// Worn away one layer per frame by the hits that reach it.
class NormalShade : public FloorEntity<EntityWithParameter<DurabilityParameter>>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    NormalShade(std::int32_t durability, std::int32_t displaytype);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    std::int32_t Durability() const override {
        return GetParameter() ? GetParameter()->durability : kIntNone;
    }
    void SetDurability(std::int32_t value) { Required().durability = value; }
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability*) override;

    std::int64_t hitFrame = 0;
};

// Laid by spreading hits and never removed.
class Spread : public FloorEntity<EntityWithParameter<ZeroParameter>> {
  public:
    Spread();
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanCreateOnTile(const Tile& tile) const override;
};

class ChangeColorPanel final : public FloorEntity<Coloured<EntityWithParameter<ColorParameter>>> {
  public:
    explicit ChangeColorPanel(ColorIndex color);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

class MakeDurableCoverPanel final : public FloorEntity<EntityWithParameter<ZeroParameter>> {
  public:
    MakeDurableCoverPanel();
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    bool PreventGrow() const override { return true; }
};

class SwitchPanel final : public FloorEntity<EntityWithParameter<GroupAndOrderParameter>> {
  public:
    explicit SwitchPanel(std::int32_t group);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    std::int32_t Group() const { return Required().group; }
    void SetGroup(std::int32_t value) { Required().group = value; }
    std::int32_t Order() const { return Required().order; }
    void SetOrder(std::int32_t value) { Required().order = value; }

    void SetOrder(IGameController& controller, Tile& tile, int scrollAmount);
    // The editor passes the key held while the wheel turns.
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;
    const char* GetTooltipComment() const override { return "- S + Wheel : Edit Order"; }
};

// Protects the normal piece under it; matches beside it do not splash the tile.
class DurableCover : public EntityWithParameter<DurabilityParameter>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    explicit DurableCover(std::int32_t durability);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    virtual std::int32_t DURABILITY_MAX() const { return 1; }
    std::int32_t Durability() const override {
        return GetParameter() ? GetParameter()->durability : kIntNone;
    }
    void SetDurability(std::int32_t value) { Required().durability = value; }

    bool PreventSplashHit() const override { return true; }
    bool PreventGrow() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        if (Durability() == 0) return HitResult::NONE;
        SetDurability(Durability() - 1);
        return {true, Durability() < 1, true};
    }
    void InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) override;

  protected:
    virtual bool CanCreateOn(const Tile& tile) const;
};

// Pieces fall through its tile but none is placed there.
class PassThroughBlocker final : public EntityWithParameter<DurabilityParameter>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    explicit PassThroughBlocker(std::int32_t durability);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    std::int32_t Durability() const override {
        return GetParameter() ? GetParameter()->durability : kIntNone;
    }
    void SetDurability(std::int32_t value) { Required().durability = value; }

    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool IsExcludePiece() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this);
    }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? hit_rules::Durability(*this) : HitResult::NONE;
    }
    void UndoApply(IEditGameController& controller, Tile* tile) override;
};

// Closes the upper or right edge of its tile for drops, swaps and growth.
template <EntityIndex kIndex, Layer kLayer>
class Wall final : public FloorEntity<EntityWithParameter<ZeroParameter>> {
  public:
    Wall() : FloorEntity(kIndex) {
        layer_ = kLayer;
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};
using TopWall = Wall<EntityIndex::TOP_WALL, Layer::TOP_WALL>;
using RightWall = Wall<EntityIndex::RIGHT_WALL, Layer::RIGHT_WALL>;

// The score mission's goal icon.
class ScoreDisplayerEntity final : public EntityWithParameter<ZeroParameter> {
  public:
    ScoreDisplayerEntity() : EntityWithParameter(EntityIndex::SCORE_DISPLAYER) { MakeParameter(); }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

}  // namespace kestrova
