/*
 * Builds a family of blockers on one counter kept in the entity's parameter record.
 * DurabilityPiece reads and writes that counter, BlockerPiece adds the shared match and spread
 * rules, and the concrete kinds choose their hit rule, mobility and splash filter. A direct hit
 * enters through Hit; a splash enters through SplashHit, which in most kinds asks
 * CanSplashHitByHitType before it applies the same wear. Two kinds also implement OnChangeTurn, so
 * their state moves on without a hit.
 */
#pragma once
// Blockers in the PIECE layer whose whole behaviour is a durability counter: which hits reach
// them, whether they fall, whether a hit goes on to the floor below, and how they change per turn.

#include <cstdint>
#include <utility>

#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/hit_rules.h"

namespace kestrova {

// A piece-layer kind whose durability lives in its record as `durability`.
template <class T>
class DurabilityPiece : public Piece<T>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    // Can be read without a record and then gives kIntNone, so callers that compare the value must
    // allow for that.
    std::int32_t Durability() const override {
        return this->GetParameter() ? this->GetParameter()->durability : kIntNone;
    }
    // Virtual so that a kind can limit its range; changes made through it respect the limits of
    // the most derived class.
    virtual void SetDurability(std::int32_t value) { this->Required().durability = value; }

  protected:
    // Creates the record and writes the field directly. SetDurability would not reach a subclass's
    // override during construction, so such limits play no part in the starting value.
    DurabilityPiece(EntityIndex index, std::int32_t durability = 0) : Piece<T>(index) {
        this->MakeParameter().durability = durability;
    }
};

// What every blocker of this family answers: it never matches and keeps spread floor off.
template <class T>
class BlockerPiece : public DurabilityPiece<T> {
  public:
    bool CanMatch() const override { return false; }

  protected:
    // Forwards index and durability to DurabilityPiece, then sets the rules on top. Subclasses
    // that need further rules add them in their own constructor body, which runs later.
    template <class... Args>
    explicit BlockerPiece(Args&&... args) : DurabilityPiece<T>(std::forward<Args>(args)...) {
        this->rules_.preventMatch = true;
        this->rules_.preventSpread = true;
    }
};

class FixedBlockerPiece : public BlockerPiece<DurabilityParameter> {
  public:
    explicit FixedBlockerPiece(std::int32_t durability)
        : BlockerPiece(EntityIndex::FIXED_BLOCKER_PIECE, durability) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    // Takes the same path as an accepted splash, so overriding CheckHit changes both.
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return CheckHit(); }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit() : HitResult::NONE;
    }

  protected:
    // Lets a subclass keep this behaviour under its own entity index.
    FixedBlockerPiece(EntityIndex index, std::int32_t durability) : BlockerPiece(index, durability) {}
    // The hook for a different wear rule; it receives neither tile nor hit type, so it cannot
    // depend on them.
    virtual HitResult CheckHit() { return hit_rules::Durability(*this); }
};

// Only direct hits wear it down.
class FixedSpecialBlockerPiece final : public BlockerPiece<DurabilityParameter> {
  public:
    explicit FixedSpecialBlockerPiece(std::int32_t durability)
        : BlockerPiece(EntityIndex::FIXED_SPECIAL_BLOCKER_PIECE, durability) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this);
    }
};

// Falls like a piece; a busy one lets hits through to the floor.
inline constexpr hit_rules::DurabilityRule kPassingDurabilityRule{.busy = HitResult::NONE,
                                                                  .preventHit = false};

class MovableBlockerPiece : public BlockerPiece<DurabilityParameter> {
  public:
    // `canSplashRainbow` is fixed at construction and widens the splash filter; it has no effect
    // on direct hits.
    MovableBlockerPiece(std::int32_t durability, bool canSplashRainbow)
        : BlockerPiece(EntityIndex::MOVABLE_BLOCKER_PIECE, durability), canSplashRainbow_(canSplashRainbow) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanSplashRainbow() const { return canSplashRainbow_; }
    // A match splash is accepted either way. A rainbow splash needs the flag: with it the piece
    // loses durability, without it SplashHit returns NONE.
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hitType == HitType::MATCH || (canSplashRainbow_ && hitType == HitType::RAINBOW);
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this, kPassingDurabilityRule);
    }
    // Uses the same passing rule as Hit, so a splash and a direct hit wear the piece down alike.
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? hit_rules::Durability(*this, kPassingDurabilityRule)
                                              : HitResult::NONE;
    }

  private:
    bool canSplashRainbow_;
};

// Its durability is clamped to 0..DurabilityMax; only abilities reach it.
class MovableSpecialBlockerPiece : public BlockerPiece<DurabilityParameter> {
  public:
    explicit MovableSpecialBlockerPiece(std::int32_t durability)
        : BlockerPiece(EntityIndex::MOVABLE_SPECIAL_BLOCKER_PIECE, durability) {
        // Set in addition to the match and spread rules from BlockerPiece.
        rules_.preventShuffle = true;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // Virtual upper limit used by SetDurability. A subclass with more layers overrides this and
    // inherits the clamp.
    virtual std::int32_t DurabilityMax() const { return 1; }
    // With the maximum of 1, a value of -1 is stored as 0 and 3 as 1.
    void SetDurability(std::int32_t value) override {
        Required().durability = value < 0 ? 0 : value > DurabilityMax() ? DurabilityMax() : value;
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        HitResult result = hit_rules::Durability(*this, kPassingDurabilityRule);
        // Reads destruction from the clamped counter, which SetDurability keeps from falling below
        // 0, so comparing with 0 is enough.
        if (result.changed) result.destroyed = Durability() == 0;
        return result;
    }
};

// Outer layers yield only to direct hits; the last one to any splash as well.
class MixedBlockerPiece : public BlockerPiece<DurabilityParameter> {
  public:
    explicit MixedBlockerPiece(std::int32_t durability)
        : BlockerPiece(EntityIndex::MIXED_BLOCKER_PIECE, durability) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    // Uses the same limit of 2 as SplashHit; change both together, or the announced filter and the
    // real behaviour drift apart. Without a record the answer is true.
    bool CanSplashHitByHitType(HitType) const override { return !GetParameter() || Durability() < 2; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this);
    }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType, Entity*, Tile&, Ability*) override {
        // A piece with durability 3 ignores splashes until direct hits have brought it to 1; the
        // next splash can then take the last layer. The hit type is not looked at, so any splash
        // will do.
        if (GetParameter() && Durability() >= 2) return {};
        return hit_rules::Durability(*this);
    }
};

// Releases a hit on its four neighbours when destroyed.
class ChainObstaclePiece : public BlockerPiece<DurabilityParameter> {
  public:
    // Also prepares the ability that hits the neighbours, so it exists from the start and not only
    // once the piece breaks.
    explicit ChainObstaclePiece(std::int32_t durability);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    // Only the counter changes here; the release was stored in `ability` at construction.
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this);
    }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? hit_rules::Durability(*this) : HitResult::NONE;
    }
};

// Never destroyed: its hits count only as hits.
class PermanentBlockerPiece final : public Piece<ZeroParameter> {
  public:
    PermanentBlockerPiece() : Piece(EntityIndex::PERMANENT_BLOCKER_PIECE) {
        rules_.preventMatch = true;
        rules_.preventSpread = true;
        // Backs up CheckHit, which never reports destruction.
        rules_.canDestroy = false;
        // The record has no durability; this class has no counter to wear down.
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool CanMatch() const override { return false; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return CheckHit(); }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        // A splash of another type gives an empty result, while an accepted one is treated like a
        // direct hit.
        return CanSplashHitByHitType(hitType) ? CheckHit() : HitResult{};
    }

  private:
    HitResult CheckHit() const {
        // Reports a change without destruction, so the hit registers although nothing in the piece
        // is altered.
        return hit_rules::IsBusy(*this) ? HitResult::PREVENT : HitResult{true, false, true};
    }
};

// Switches between falling and standing still with every hit that wears it down.
class HitReactionMobilityChangeableBlockerPiece : public BlockerPiece<DurabilityAndActiveParameter> {
  public:
    HitReactionMobilityChangeableBlockerPiece(bool isMovableWhenSpawn, std::int32_t durability)
        : BlockerPiece(EntityIndex::HIT_REACTION_MOBILITY_CHANGEABLE_BLOCKER_PIECE, durability) {
        // In this class `isActive` means that the piece can move; the turn-invincible blocker uses
        // the same field for invincibility.
        Required().isActive = isMovableWhenSpawn;
        // Marks the piece as one whose CanMove answer can change during play, so that answer must
        // not be taken as fixed for the kind.
        AddTrait(EntityTrait::MobilityChanges);
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // A piece without a record counts as standing still.
    bool IsMovable() const { return GetParameter() && GetParameter()->isActive; }
    bool CanMove() const override { return IsMovable(); }
    bool PreventSwap() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return CheckHit(); }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit() : HitResult::NONE;
    }

  protected:
    // Lowers the counter and flips `isActive` in one step, so a hit refused as busy or spent
    // leaves the mobility alone too.
    virtual HitResult CheckHit();
};

// Alternates between vulnerable and invincible from one move to the next.
class MovableTurnInvincibleBlockerPiece : public BlockerPiece<DurabilityAndActiveParameter>,
                                          public IChangeEveryTurnEntity {
  public:
    MovableTurnInvincibleBlockerPiece(bool isInvincibleOnSpawn, std::int32_t durability)
        : BlockerPiece(EntityIndex::MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE, durability) {
        AddTrait(EntityTrait::TurnInvincible);
        AddTrait(EntityTrait::ChangesEveryTurn);
        // Chooses the phase: two pieces created with opposite values stay opposite as long as both
        // receive the same turn changes.
        Required().isActive = isInvincibleOnSpawn;
    }
    // Names the same trait as the constructor adds; the two must stay equal.
    static constexpr EntityTrait kTrait = EntityTrait::TurnInvincible;
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool IsInvincible() const { return GetParameter() && GetParameter()->isActive; }
    // Does nothing without a record, matching IsInvincible, which then answers false.
    void SetInvincible(bool value) {
        if (auto* parameter = GetParameter()) parameter->isActive = value;
    }
    bool CanMove() const override { return true; }
    bool PreventSwap() const override { return true; }
    // While invincible, a splash is refused here and gives NONE, whereas a direct hit reaches
    // CheckHit and gives PREVENT.
    bool CanSplashHitByHitType(HitType hitType) const override {
        return !IsInvincible() && hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return CheckHit(); }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override;
    bool OnChangeTurn(IPlayGameController& controller) override;

  protected:
    virtual HitResult CheckHit();
};

// Regenerate tests only for RegenerateByOne and treats any other value as a full refill, so a new
// mode needs its own branch there.
enum class RegenerateType : std::int32_t { RegenerateByOne = 0, RegenerateAll = 1 };

// Heals between moves in which it was not hit; its maximum is the prototype's durability.
class RegenerateBlockerPiece : public BlockerPiece<DurabilityParameter>, public IChangeEveryTurnEntity {
  public:
    // `durability` is both the starting value and the cap. The base constructor stores it before
    // `maxDurability_` is set, which works because it bypasses SetDurability.
    RegenerateBlockerPiece(RegenerateType regenerateType, std::int32_t durability)
        : BlockerPiece(EntityIndex::REGENERATE_BLOCKER_PIECE, durability),
          regenerateType_(regenerateType),
          maxDurability_(durability) {
        AddTrait(EntityTrait::Regenerating);
        AddTrait(EntityTrait::ChangesEveryTurn);
    }
    static constexpr EntityTrait kTrait = EntityTrait::Regenerating;
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    RegenerateType GetRegenerateType() const { return regenerateType_; }
    std::int32_t MaxDurability() const { return maxDurability_; }
    // Caps only at the top: with a maximum of 3, 4 becomes 3 while 2 is stored as it is.
    void SetDurability(std::int32_t value) override {
        Required().durability = value < maxDurability_ ? value : maxDurability_;
    }
    bool CanSplashHitByHitType(HitType hitType) const override { return hitType == HitType::MATCH; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override;
    // Accepted splashes run through Hit, so they set `isDamaged` and delay the healing just as
    // direct hits do.
    HitResult SplashHit(IPlayGameController& controller, Tile& caller, HitType hitType, Entity*, Tile&,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? Hit(controller, caller, hitType, hitAbility)
                                              : HitResult::NONE;
    }
    // Returns whether the durability changed, so a turn that only clears the damage flag reports
    // false.
    bool OnChangeTurn(IPlayGameController&) override { return Regenerate(); }

    bool isDamaged = false;  // lost durability since the last turn change

  protected:
    // A subclass that replaces this has to clear `isDamaged` itself, or one hit would stop the
    // healing for good.
    virtual bool Regenerate();

  private:
    RegenerateType regenerateType_;
    // Never changes after construction, so healing cannot raise the cap.
    std::int32_t maxDurability_;
};

}  // namespace kestrova
