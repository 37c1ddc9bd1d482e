/*
 * Gives each lock kind its veto flags and its answer to hits, all over one durability record that
 * DurabilityLock builds, reads and writes. Constructors set the flags, overrides add the answers
 * that depend on the kind, and Hit and SplashHit end in hit_rules::Durability or in a count of the
 * lock's own. The flag preventMove and the answer CanMove are separate: PassableBlockerLock cannot
 * move itself, yet it leaves the flag alone so that pieces get through. When a kind changes, both
 * need a look.
 */
#pragma once
// Locks stand in the LOCK layer over the piece of their tile. Their vetoes hold the piece; every
// hit reaches the lock first and stops there; the lock is destroyed when its durability runs out.

#include <cstdint>
#include <string>

#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/hit_rules.h"

namespace kestrova {

// The durability that every lock keeps in its record.
class DurabilityLock : public Lock<DurabilityParameter> {
  public:
    // Reading works without a record and gives kIntNone; SetDurability throws in that state, so
    // code that drops the record must not go on to count hits.
    std::int32_t Durability() const override {
        return GetParameter() ? GetParameter()->durability : kIntNone;
    }
    void SetDurability(std::int32_t value) override { Required().durability = value; }

  protected:
    DurabilityLock(EntityIndex index, std::int32_t durability) : Lock(index) {
        // Builds the record here because SetDurability goes through Required(), which throws while
        // there is none.
        MakeParameter().durability = durability;
    }
};

// Busy stops the hit; nothing left below 1. Taken by the match locks.
inline constexpr hit_rules::DurabilityRule kMatchLockRule{.spentBelowOne = true};

// With splashes refused, only a direct hit wears this lock down. It sets no preventMatch, so the
// flag keeps the value the bases give it.
class FixedMatchLock final : public DurabilityLock {
  public:
    explicit FixedMatchLock(std::int32_t durability)
        : DurabilityLock(EntityIndex::FIXED_MATCH_LOCK, durability) {
        rules_.preventMove = true;
        rules_.preventShuffle = true;
        rules_.preventSpread = true;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool PreventSplashHit() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this, kMatchLockRule);
    }
};

// Differs from FixedMatchLock in leaving out both preventMove and the CanMove override, so the
// lock itself adds no veto on movement; swaps and shuffles stay refused.
class MovableMatchLock final : public DurabilityLock {
  public:
    explicit MovableMatchLock(std::int32_t durability)
        : DurabilityLock(EntityIndex::MOVABLE_MATCH_LOCK, durability) {
        rules_.preventShuffle = true;
        rules_.preventSpread = true;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    std::string ToString() const override;

    bool PreventSwap() const override { return true; }
    bool PreventSplashHit() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this, kMatchLockRule);
    }
};

// Keeps pieces out of its tile and counts at most one hit per frame, except infinite hits.
class CaptureLock : public DurabilityLock {
  public:
    explicit CaptureLock(std::int32_t durability) : DurabilityLock(EntityIndex::CAPTURE_LOCK, durability) {
        rules_.preventMove = true;
        rules_.preventMatch = true;
        rules_.preventShuffle = true;
        rules_.preventSpread = true;
        // This flag is what keeps other pieces out of the tile. BlockerLock sets the same four
        // vetoes above but not this one.
        rules_.canPlacePiece = false;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    HitResult Hit(IPlayGameController& controller, Tile&, HitType hitType, Ability*) override {
        return CheckHit(controller, hitType);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability*) override {
        // The hit type is not filtered here, so a splash counts like a direct hit and shares its
        // limit: an ordinary hit and an ordinary splash in one frame take 1 together, not 2.
        return CheckHit(controller, hitType);
    }

    // CheckHit also writes it for infinite hits, so an ordinary hit that follows in the same frame
    // is not counted.
    std::int64_t hitFrame = 0;  // the frame of its last counted hit

  protected:
    // Hit and SplashHit both end here, so an override changes the two together.
    virtual HitResult CheckHit(IPlayGameController& controller, HitType hitType);
};

class BlockerLock : public DurabilityLock {
  public:
    explicit BlockerLock(std::int32_t durability) : DurabilityLock(EntityIndex::BLOCKER_LOCK, durability) {
        rules_.preventMove = true;
        rules_.preventMatch = true;
        rules_.preventShuffle = true;
        rules_.preventSpread = true;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    // A direct hit counts whatever its type; only splashes are filtered, and one that is neither
    // match nor rainbow returns NONE with the durability untouched.
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this);
    }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? hit_rules::Durability(*this) : HitResult::NONE;
    }
};

// Moves with its piece and keeps other pieces out.
class MovableCaptureLock : public DurabilityLock {
  public:
    explicit MovableCaptureLock(std::int32_t durability)
        : DurabilityLock(EntityIndex::MOVABLE_CAPTURE_LOCK, durability) {
        // No preventMove here, in contrast to CaptureLock: setting it would pin the lock and its
        // piece to the tile.
        rules_.preventMatch = true;
        rules_.preventShuffle = true;
        rules_.preventSpread = true;
        rules_.canPlacePiece = false;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool PreventSwap() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return CheckHit(); }
    // Every splash that arrives counts, with no test of its type and no limit per frame in this
    // class.
    HitResult SplashHit(IPlayGameController&, Tile&, HitType, Entity*, Tile&, Ability*) override {
        return CheckHit();
    }

  protected:
    virtual HitResult CheckHit() { return hit_rules::Durability(*this); }
};

// Matches and splashes as the piece it held when it was placed or when play started.
class FixedChangeableLock : public DurabilityLock {
  public:
    explicit FixedChangeableLock(std::int32_t durability)
        : DurabilityLock(EntityIndex::FIXED_CHANGEABLE_LOCK, durability) {
        rules_.preventMove = true;
        rules_.preventShuffle = true;
        rules_.preventSpread = true;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    // Matching is decided by the remembered piece, not by whatever the tile holds now. With no
    // piece remembered the lock does not match.
    bool CanMatch() const override { return lockedPiece && lockedPiece->CanMatch(); }
    // An empty link refuses splashes, so a lock that has not yet been given its piece is worn down
    // by direct hits only.
    bool PreventSplashHit() const override { return !lockedPiece || lockedPiece->PreventSplashHit(); }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this);
    }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        // The remembered piece chooses which splash types count, but the durability lost is the
        // lock's; the piece itself is only asked and never hit from here.
        if (!lockedPiece || !lockedPiece->CanSplashHitByHitType(hitType)) return HitResult::NONE;
        return hit_rules::Durability(*this);
    }
    // Declaring only the overload with a tile would hide the base's one-argument form from calls
    // made through this type; this forwarding override keeps both callable.
    void OnCreateInGame(IPlayGameController& controller) override {
        DurabilityLock::OnCreateInGame(controller);
    }
    void OnCreateInGame(IPlayGameController& controller, Tile& tile) override;
    void InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) override;

    // Both setters in the source file overwrite it, so the later of the two calls decides. Nothing
    // here clears it when the tile's piece changes.
    host::Ref<Entity> lockedPiece;  // fixed when the lock is placed or play starts
};

// Matches in its own right, whatever piece lies under it, and takes match and rainbow splashes as
// well as direct hits. FixedMatchLock refuses those splashes.
class UnmovableMatchLock final : public DurabilityLock {
  public:
    explicit UnmovableMatchLock(std::int32_t durability)
        : DurabilityLock(EntityIndex::UNMOVABLE_MATCH_LOCK, durability) {
        rules_.preventMove = true;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    std::string ToString() const override;

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool CanMatch() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Durability(*this, kMatchLockRule);
    }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? hit_rules::Durability(*this, kMatchLockRule)
                                              : HitResult::NONE;
    }
};

// Pieces move through its tile; its durability is held within 0..DurabilityMax.
class PassableBlockerLock : public DurabilityLock {
  public:
    explicit PassableBlockerLock(std::int32_t durability)
        : DurabilityLock(EntityIndex::PASSABLE_BLOCKER_LOCK, durability) {
        rules_.preventMatch = true;
        rules_.preventShuffle = true;
        rules_.preventSpread = true;
        // The base constructor has stored the value as given, so it is written again through the
        // clamp: 5 becomes 1 and -2 becomes 0.
        SetDurability(durability);
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // The upper bound that SetDurability reads on each write; raising it in a derived kind does
    // not touch a value already stored.
    virtual std::int32_t DurabilityMax() const { return 1; }
    void SetDurability(std::int32_t value) override {
        // Each write passes through this clamp, so a count that would fall below 0 stays at 0,
        // which CheckHit relies on when it compares with 0.
        Required().durability = value < 0 ? 0 : value > DurabilityMax() ? DurabilityMax() : value;
    }

    bool PreventSwap() const override { return true; }
    // Concerns the lock alone. preventMove is not set in the constructor, since that would stop
    // the pieces that travel through the tile.
    bool CanMove() const override { return false; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return CheckHit(); }
    HitResult SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*, Tile&, Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit() : HitResult::NONE;
    }

  private:
    HitResult CheckHit() {
        HitResult result = hit_rules::Durability(*this);
        // Destruction is read back from the stored, clamped durability rather than taken from the
        // rule's result. A hit that changed nothing keeps the result as it came.
        if (result.changed) result.destroyed = Durability() == 0;
        return result;
    }
};

// Pieces move through it; it counts hits even while busy.
class PassThroughMatchLock final : public DurabilityLock {
  public:
    explicit PassThroughMatchLock(std::int32_t durability)
        : DurabilityLock(EntityIndex::PASS_THROUGH_MATCH_LOCK, durability) {
        // The only veto flag this kind adds itself. Setting preventMove or canPlacePiece = false,
        // as other locks do, would bar the pieces that pass.
        rules_.preventSpread = true;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool PreventSwap() const override { return true; }
    bool PreventSplashHit() const override { return true; }
    bool CanMove() const override { return false; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        // Counts by hand because hit_rules::Durability would bring in the busy test. From 2, the
        // first hit leaves 1, the second leaves 0 and destroys the lock, and a third returns NONE.
        const std::int32_t before = Durability();
        if (before < 1) return HitResult::NONE;
        SetDurability(before - 1);
        return {true, Durability() < 1, true};
    }
};

}  // namespace kestrova
