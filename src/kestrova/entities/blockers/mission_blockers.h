/*
 * Defines blockers whose end depends on more than their own hits: a release on breaking, a
 * mission's remaining count, a lock on the same tile, or the way the blow arrived. Direct hits and
 * accepted splashes meet in a private CheckHit for the first two kinds. The capture piece takes no
 * hit code of its own and reacts to destruction and validation instead. The mole keeps a flag that
 * tells its mission whether its removal counts.
 */
#pragma once
// Fixed blockers tied to another mechanism of the board: the fly-away blocker, the hit-mission
// blocker, the capture piece under its lock and the moving mole.

#include <cstdint>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/infinite_hit_guard.h"

namespace kestrova {

// Sends fly-away pieces out when it breaks.
class FlyAwayBlockerPiece final : public BlockerPiece<CountAndDurabilityParameter> {
  public:
    FlyAwayBlockerPiece(std::int32_t durability, std::int32_t flyCount)
        : BlockerPiece(EntityIndex::FLY_AWAY_BLOCKER_PIECE, durability) {
        // Relies on the base constructor having built the record with the durability, since
        // Required() throws without one.
        Required().count = flyCount;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    std::int32_t Count() const { return GetParameter() ? GetParameter()->count : kIntNone; }
    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override { return hitType == HitType::MATCH; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return CheckHit(); }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        // Splashes other than MATCH return an empty result before the busy test and cost no
        // durability.
        return CanSplashHitByHitType(hitType) ? CheckHit() : HitResult{};
    }

  private:
    HitResult CheckHit();
};

// Counts hits for its mission; the hit that completes the mission clears every one of its kind.
class HitMissionBlockerPiece : public Piece<ZeroParameter> {
  public:
    HitMissionBlockerPiece() : Piece(EntityIndex::HIT_MISSION_BLOCKER_PIECE) {
        rules_.preventMatch = true;
        rules_.preventSpread = true;
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool CanMatch() const override { return false; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController& controller, Tile&, HitType hitType, Ability* hitAbility) override {
        return CheckHit(controller, hitType, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, hitType, hitAbility) : HitResult::NONE;
    }

  private:
    HitResult CheckHit(IPlayGameController& controller, HitType hitType, Ability* hitAbility);

    // Belongs to this one blocker, so what it recognises as a repeat is judged for each blocker
    // separately.
    InfiniteHitGuard infiniteHit_;
};

// Collected as soon as no capture lock holds it.
class CapturePiece : public Piece<ZeroParameter>, public IValidateEntity, public IDestroyListener {
  public:
    CapturePiece() : Piece(EntityIndex::CAPTURE_PIECE) {
        rules_.preventMatch = true;
        // The traits go with the two interfaces: validation leads to Validate, and destruction
        // nearby leads to OnDestroyEntity. Both end in NeedDestroy, so they agree on when the
        // piece is free.
        AddTrait(EntityTrait::ValidatesItself);
        AddTrait(EntityTrait::HearsDestruction);
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return false; }
    bool OnDestroyEntity(IPlayGameController&, Tile& parentTile, Tile&, Entity&) override {
        // Only the answer is given here; the piece is not destroyed in this method. The destroyed
        // entity is not looked at, because the state of the piece's own tile decides.
        return NeedDestroy(parentTile);
    }
    void Validate(Tile& tile, IPlayGameController& controller) override;

  private:
    bool NeedDestroy(const Tile& parentTile) const;
};

// Counts for its mission only when hit directly; a match beside it chases it away uncounted.
class MovingMolePiece final : public Piece<ZeroParameter> {
  public:
    MovingMolePiece() : Piece(EntityIndex::MOVING_MOLE_PIECE) {
        rules_.preventMatch = true;
        rules_.preventShuffle = true;
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool CanMatch() const override { return false; }
    bool PreventGrow() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override { return hitType == HitType::MATCH; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        if (hit_rules::IsBusy(*this)) return HitResult::NONE;
        // Must be set before the result reports destruction, so that IsValidMission answers true
        // when the mole's removal is counted.
        isValidMission = true;
        return {true, true, false};
    }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        // Destroys the mole but leaves isValidMission as it is: in play, where loading sets it to
        // false, the mole goes without counting.
        return hitType == HitType::MATCH ? HitResult{true, true, false} : HitResult::NONE;
    }
    bool IsValidMission(const Tile* tile, const Entity& missionEntity) const override {
        return isValidMission && Entity::IsValidMission(tile, missionEntity);
    }
    // Leaves the flag out, so a mole that has not been hit yet still shows that its mission can be
    // achieved, although IsValidMission says no.
    bool IsAchievableMission(const Tile* tile, const Entity& missionEntity) const override {
        return Entity::IsValidMission(tile, missionEntity);
    }
    // Sets the flag to true under an edit controller and to false under any other, replacing
    // whatever it held before.
    void OnCreateAfterLoad(IGameController& controller, Tile& tile) override;
    void Apply(IEditGameController& controller, Tile* tile) override {
        // A mole placed by the editor counts at once, as one loaded in the editor does.
        isValidMission = true;
        Entity::Apply(controller, tile);
    }

    bool isValidMission = false;  // its destruction counts for its mission
};

}  // namespace kestrova
