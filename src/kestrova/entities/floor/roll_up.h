#pragma once
// The roll-up carpet over a path of tiles, rolled up from its end one tile per hit, and the
// treasure goal on which treasures are collected.
//
// Walks along a carpet are bounded by the board's size: a carpet broken in the middle has no end,
// a looped one would never reach one; in both cases there is nothing to roll.

#include <cstdint>

#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/hit_rules.h"

namespace kestrova {

class RollUp : public EntityWithParameter<RollUpParameter>, public IPath, public IDestroyListener {
  public:
    RollUp(PathType type, Direction input, Direction output);
    RollUp(const RollUp& other);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    PathType Type() const override { return GetParameter() ? GetParameter()->type : PathType::NONE; }
    Direction Input() const override { return GetParameter() ? GetParameter()->input : Direction::NONE; }
    Direction Output() const override { return GetParameter() ? GetParameter()->output : Direction::NONE; }
    void SetType(PathType value) { Required().type = value; }
    void SetInput(Direction value) { Required().input = value; }
    void SetOutput(Direction value) { Required().output = value; }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool IsExcludePiece() const override { return true; }
    bool PreventBossMove() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }

    bool IsValidMission(const Tile*, const Entity& missionEntity) const override {
        return missionEntity.Index() == EntityIndex::ROLL_UP;
    }
    HitResult Hit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                  Ability* hitAbility) override {
        return CheckHit(controller, parentTile, hitType, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile& parentTile,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, parentTile, hitType, hitAbility)
                                              : HitResult{};
    }
    bool OnDestroyEntity(IPlayGameController&, Tile&, Tile&, Entity& destroyedEntity) override;

    // The END or SINGLE tile that `tile`'s carpet rolls up next, or null.
    static Tile* GetEndRollUpTile(IPlayGameController& controller, Tile& tile);
    // `distance` plus the steps to the end, or -1 when the carpet has no end.
    static int DistanceFromEnd(IPlayGameController& controller, Tile& tile, int distance);
    static void SetRollUpDirection(IGameController& controller, const TileList& tiles);

    void Apply(IEditGameController& controller, Tile* tile) override;
    void UndoApply(IEditGameController& controller, Tile* tile) override;
    void DragFinished(IEditGameController& controller, const TileList& tiles) override {
        if (!tiles.empty()) SetRollUpDirection(controller, tiles);
    }

    bool isChange = false;  // just became the end by a roll that has not finished
    host::Ref<RollUp> destroyed;
    host::Ref<Ability> prevHitAbility;

    // Makes this tile the carpet's new end after `rollUp`, the old end, was rolled up.
    virtual void ChangeType(RollUp& rollUp, Ability* hitAbility);

  protected:
    // Ready again, it forgets the hit that rolled it and that it became the end.
    bool HearMatchState(MatchState state) override;
    virtual bool HasResistance(HitType hitType, Ability* hitAbility) const;
    virtual void ChangeEndRollUpTile(IPlayGameController& controller, Tile& tile, RollUp& piece,
                                     Ability* hitAbility);

  private:
    HitResult CheckHit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                       Ability* hitAbility);
    static void AddResistanceFromAbility(IPlayGameController& controller, Tile& endTile, Ability* hitAbility);
    static void RemoveConnectedRollUps(IEditGameController& controller, Tile* tile);
};

class TreasureGoal final : public Goal<DirectionParameter> {
  public:
    explicit TreasureGoal(Direction direction) : Goal(EntityIndex::TREASURE_GOAL) {
        rules_.preventSendSplashHit = false;
        rules_.canDestroy = false;
        layer_ = Layer::TREASURE_GOAL;
        MakeParameter().direction = direction;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    Direction GetDirection() const { return GetParameter() ? GetParameter()->direction : Direction::NONE; }
    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool CanMoveOnConveyor() const override { return false; }
};

}  // namespace kestrova
