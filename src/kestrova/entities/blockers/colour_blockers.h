/*
 * Declares blockers whose destruction depends on a colour or releases something onto the board.
 * ColourBlocker filters splashes by the colour of the sending tile's piece and passes the matching
 * ones to the derived class's Hit, so a derived kind supplies only its own wear rule. The absorb,
 * line-resistance and shade blockers instead route both kinds of hit into a private CheckHit. What
 * they release travels in the inherited `ability`, filled during the last hit or, for shade, in
 * OnBeforeDestroy.
 */
#pragma once
// Blockers keyed to a colour or leaving something behind: colour blockers that break under a
// match of their colour, the absorb blocker, the line-resistance blocker and the shade blocker.

#include <cstdint>
#include <utility>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/pieces/normal_pieces.h"

namespace kestrova {

// Whether the piece on the tile whose hit sends a splash has `color`.
bool SplashedByColour(const Tile& caller, ColorIndex color);

// Colour blockers count for missions on their own kind and colour (or ALL).
template <class Base>
class ColourBlocker : public Base {
  public:
    bool CanMatch() const override { return false; }
    bool PreventSwap() const override { return true; }
    // Filters by hit type only; SplashHit adds the colour test, so a true answer here does not yet
    // mean that the splash counts.
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    // Both parts must hold: a mission for the same colour but another blocker kind does not count,
    // nor does one for this kind in a different colour.
    bool IsValidMission(const Tile*, const Entity& missionEntity) const override {
        return missionEntity.Index() == this->Index() && CountsForColour(missionEntity, this->GetColor());
    }
    HitResult SplashHit(IPlayGameController& controller, Tile& caller, HitType hitType, Entity*,
                        Tile& parentTile, Ability* hitAbility) override {
        // `caller` is the tile that sent the splash and `parentTile` the blocker's own. A red
        // blocker beside a blue match returns NONE here and keeps its state.
        if (!CanSplashHitByHitType(hitType) || !SplashedByColour(caller, this->GetColor()))
            return HitResult::NONE;
        // Hit is virtual, so the derived class's rule runs, with the blocker's own tile as its
        // tile.
        return this->Hit(controller, parentTile, hitType, hitAbility);
    }

  protected:
    // Hands its arguments on to Base, for the kinds below an index and a colour, then sets the
    // rules. Base depends on a template parameter, so inherited members need `this->` to be found.
    template <class... Args>
    explicit ColourBlocker(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->rules_.preventMatch = true;
        this->rules_.preventSpread = true;
    }
};

// Breaks under a single hit. The colour matters only for splashes: a direct hit goes straight to
// Hit, which does not look at it.
class FixedColorBlockerPiece : public ColourBlocker<Coloured<Piece<ColorParameter>>> {
  public:
    explicit FixedColorBlockerPiece(ColorIndex color)
        : ColourBlocker(EntityIndex::FIXED_COLOR_BLOCKER_PIECE, color) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
};

// Follows the same hit rule as the fixed kind; what differs is the index and that it can move.
class MovableColorBlockerPiece final : public ColourBlocker<Coloured<Piece<ColorParameter>>> {
  public:
    explicit MovableColorBlockerPiece(ColorIndex color)
        : ColourBlocker(EntityIndex::MOVABLE_COLOR_BLOCKER_PIECE, color) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
};

class FixedDurableColorBlockerPiece final
    : public ColourBlocker<Coloured<DurabilityPiece<DurabilityAndColorParameter>>> {
  public:
    FixedDurableColorBlockerPiece(ColorIndex color, std::int32_t durability)
        : ColourBlocker(EntityIndex::FIXED_DURABLE_COLOR_BLOCKER_PIECE, color) {
        // The base constructor is given only index and colour, so the durability has to be written
        // afterwards.
        SetDurability(durability);
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        // Overrides the rule's answer for a busy blocker with NONE.
        HitResult result = hit_rules::Durability(*this, {.busy = HitResult::NONE});
        // Destruction is read from the counter after a hit that changed something: 2 to 1 is not
        // destroyed, 1 to 0 is. An unchanged result is left as the rule gave it.
        if (result.changed) result.destroyed = Durability() == 0;
        return result;
    }
};

// Turns into a piece of the colour that broke it.
class AbsorbPiece : public BlockerPiece<DurabilityParameter> {
  public:
    // `entityIndex` is the kind to create on destruction, not this piece's own index, which is
    // fixed as ABSORB_PIECE.
    AbsorbPiece(std::int32_t durability, EntityIndex entityIndex)
        : BlockerPiece(EntityIndex::ABSORB_PIECE, durability), absorbedColorEntityIndex_(entityIndex) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    EntityIndex AbsorbedColorEntityIndex() const { return absorbedColorEntityIndex_; }
    bool CanMove() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    // Missions for absorbed colour pieces accept this blocker too, whatever their colour, since it
    // can turn into such a piece. Other missions fall back to the general test.
    bool IsAchievableMission(const Tile* tile, const Entity& missionEntity) const override {
        return missionEntity.Index() == EntityIndex::ABSORBED_COLOR_PIECE ||
               Entity::IsAchievableMission(tile, missionEntity);
    }
    HitResult Hit(IPlayGameController& controller, Tile& parentTile, HitType, Ability* hitAbility) override;
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity* hitEntity, Tile&,
                        Ability*) override;

  private:
    // Shared end of Hit and SplashHit, which differ only in where they find `color`. NO_COLOR is
    // allowed and means that nothing is created.
    HitResult CheckHit(IPlayGameController& controller, ColorIndex color);

    // Passed to the controller's CreateEntity when the last durability goes.
    EntityIndex absorbedColorEntityIndex_;
};

// Destroyed by a line, it keeps the rest of that line off the tiles behind it.
class LineResistancePiece : public BlockerPiece<DurabilityParameter> {
  public:
    explicit LineResistancePiece(std::int32_t durability)
        : BlockerPiece(EntityIndex::LINE_RESISTANCE_PIECE, durability) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return true; }
    // Narrower than the colour and absorb blockers: a rainbow splash does not reach it.
    bool CanSplashHitByHitType(HitType hitType) const override { return hitType == HitType::MATCH; }
    HitResult Hit(IPlayGameController&, Tile& parentTile, HitType hitType, Ability* hitAbility) override;
    HitResult SplashHit(IPlayGameController&, Tile& caller, HitType hitType, Entity*, Tile& parentTile,
                        Ability*) override;

  private:
    // `hitAbility` may be null, as it is for splashes; the piece then breaks without laying a
    // resistance.
    HitResult CheckHit(Tile& parentTile, HitType hitType, Ability* hitAbility);
};

// Lays shade around the tile where it lost its last durability.
class MovableDestroyWithShadeBlockerPiece : public BlockerPiece<DurabilityParameter> {
  public:
    explicit MovableDestroyWithShadeBlockerPiece(std::int32_t durability)
        : BlockerPiece(EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE, durability) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanSplashHitByHitType(HitType hitType) const override { return hitType == HitType::MATCH; }
    HitResult Hit(IPlayGameController&, Tile& parentTile, HitType, Ability*) override {
        return CheckHit(parentTile);
    }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile& parentTile,
                        Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(parentTile) : HitResult::NONE;
    }
    // Has to run after the destroying hit, because CreateAbility works from the tile index which
    // that hit stored.
    void OnBeforeDestroy(IPlayGameController& controller) override { ability = CreateAbility(controller); }

    // Written only by the hit that brings durability to 0; until then it keeps its initial value
    // and says nothing about where the piece is.
    std::int32_t destroyedTileIndex = 0;

  protected:
    // Calls GetAffectedTiles, so a subclass can override that one to move the shade, or this one
    // to release something else.
    virtual host::Ref<Ability> CreateAbility(IPlayGameController& controller);
    virtual TileList GetAffectedTiles(IPlayGameController& controller);

  private:
    HitResult CheckHit(Tile& parentTile);
};

}  // namespace kestrova
