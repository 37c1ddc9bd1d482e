/*
 * Separates earning steps from walking them. Blockers and receivers only raise hitCount, through
 * hits or destruction reports, and the code that walks them has to take the steps off again and
 * switch canMoveTemporary on and off around the move. The sender knows nothing of its receivers:
 * it is an ordinary coloured piece whose destruction they hear about. The climber and its changer
 * share no state with the followers and hold just a colour or a direction.
 */
#pragma once
// Followers bank steps that the follower step walks along a road to a goal: a follower blocker
// banks one per hit on it, a follower receiver one per follower sender destroyed anywhere. The
// climber is a coloured piece the climber step lifts; the climber changer marks where pieces turn
// into climbers.

#include <cstdint>

#include "kestrova/entities/infinite_hit_guard.h"
#include "kestrova/entities/pieces/normal_pieces.h"

namespace kestrova {

// Base of both follower kinds, built only through them. It has no durability, and its record is
// empty, so the banked steps are not part of the stored parameters.
class FollowerPiece : public Piece<ZeroParameter> {
  public:
    // Only the follower step moves a follower, and only while it does.
    bool CanMove() const override { return canMoveTemporary; }
    // Stays false even while canMoveTemporary is set, so a walking follower never joins a match.
    bool CanMatch() const override { return false; }

    // Hits add up: three counted before the next walk leave 3 here.
    std::int32_t hitCount = 0;  // steps banked and not yet walked
    // Must be cleared after a walk; while it is true, CanMove lets anything that asks treat the
    // follower as a movable piece.
    bool canMoveTemporary = false;

  protected:
    explicit FollowerPiece(EntityIndex index) : Piece(index) {
        rules_.preventMatch = true;
        MakeParameter();
        // Tells code that goes by traits that CanMove can change during the life of this entity,
        // so its answer is not to be kept.
        AddTrait(EntityTrait::MobilityChanges);
    }
};

// Sits on its own FOLLOWER layer. A direct hit of any type is passed to CheckHit, but a splash
// only when it comes from a match or a rainbow.
class FollowerBlockerPiece : public FollowerPiece {
  public:
    FollowerBlockerPiece() : FollowerPiece(EntityIndex::FOLLOWER_BLOCKER_PIECE) {
        rules_.preventSpread = true;
        layer_ = Layer::FOLLOWER;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                  Ability* hitAbility) override {
        return CheckHit(controller, parentTile, hitType, hitAbility, false);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile& parentTile,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, parentTile, hitType, hitAbility, true)
                                              : HitResult{};
    }

  protected:
    // isSplash tells an override which way the hit came; the version here treats both alike.
    virtual HitResult CheckHit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                               Ability* hitAbility, bool isSplash);

  private:
    // Each blocker has its own guard, so one infinite hit striking two blockers banks a step on
    // both.
    InfiniteHitGuard infiniteHit_;
};

// Hits bank nothing here; its steps come from OnDestroyEntity alone, and the HearsDestruction
// trait marks it as a listener.
class FollowerReceiverPiece final : public FollowerPiece, public IDestroyListener {
  public:
    FollowerReceiverPiece() : FollowerPiece(EntityIndex::FOLLOWER_RECEIVER_PIECE) {
        rules_.preventSpread = true;
        AddTrait(EntityTrait::HearsDestruction);
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool OnDestroyEntity(IPlayGameController&, Tile&, Tile&, Entity& destroyedEntity) override {
        // Each receiver told of the event adds its own step, so one sender destroyed with two
        // receivers listening banks two steps in all. The sender's colour is not compared.
        if (destroyedEntity.Index() == EntityIndex::FOLLOWER_SENDER_PIECE) ++hitCount;
        return false;
    }
};

// Matches by colour like a normal piece and goes with the first hit that finds it ready.
class FollowerSenderPiece final : public Coloured<Piece<ColorParameter>> {
  public:
    explicit FollowerSenderPiece(ColorIndex color) : Coloured(EntityIndex::FOLLOWER_SENDER_PIECE, color) {
        rules_.preventSendSplashHit = false;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
};

// A panel under the road's end: it takes no piece, match or spread on its tile, and splashes do
// not reach it.
class FollowerGoal final : public EntityWithParameter<ZeroParameter> {
  public:
    explicit FollowerGoal(std::int32_t displaytype) : EntityWithParameter(EntityIndex::FOLLOWER_GOAL) {
        rules_.preventMatch = true;
        rules_.preventSpread = true;
        rules_.canPlacePiece = false;
        layer_ = Layer::PANEL;
        displayType = displaytype;
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool PreventSplashHit() const override { return true; }
    bool IsExcludePiece() const override { return true; }
    // Removed by a hit only on a tile that also carries a treasure goal.
    HitResult Hit(IPlayGameController&, Tile& parentTile, HitType, Ability*) override;
};

// One hit destroys it; being lifted is not handled here.
class ClimberPiece : public Coloured<Piece<ColorParameter>> {
  public:
    explicit ClimberPiece(ColorIndex color) : Coloured(EntityIndex::CLIMBER_PIECE, color) {
        rules_.preventSendSplashHit = false;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
    bool IsValidMission(const Tile*, const Entity& missionEntity) const override {
        // Both the kind and the colour have to fit, so a normal-piece mission of the same colour
        // does not count a climber.
        return missionEntity.Index() == Index() && CountsForColour(missionEntity, GetColor());
    }
};

// A fixed marker on its own layer that carries a direction; hits cannot destroy it, and neither
// moves nor conveyors shift it.
class ClimberChanger final : public Goal<DirectionParameter> {
  public:
    explicit ClimberChanger(Direction direction) : Goal(EntityIndex::CLIMBER_CHANGER) {
        rules_.preventSendSplashHit = false;
        rules_.canDestroy = false;
        layer_ = Layer::CLIMBER_CHANGER;
        MakeParameter().direction = direction;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // Reads as NONE when there is no record, so callers need to handle that value.
    Direction GetDirection() const { return GetParameter() ? GetParameter()->direction : Direction::NONE; }
    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool CanMoveOnConveyor() const override { return false; }
};

}  // namespace kestrova
