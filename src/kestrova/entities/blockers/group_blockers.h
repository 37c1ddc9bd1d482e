#pragma once
// Fixed blockers whose members form numbered groups: a group blocker falls apart as a whole; a lamp
// is lit by wearing it down and the whole group goes once every lamp of it is lit.

#include <cstdint>

#include "kestrova/entities/blockers/durable_blockers.h"

namespace kestrova {

template <class Self>
class GroupPiece : public BlockerPiece<DurabilityAndGroupParameter>, public IGroup {
  public:
    host::Ref<Entity> Clone() const override { return CopyOf(static_cast<const Self&>(*this)); }
    std::int32_t Group() const override { return GetParameter() ? GetParameter()->group : kIntNone; }
    const IGroup* AsGroup() const override { return this; }
    void SetGroup(std::int32_t value) { Required().group = value; }
    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }

  protected:
    GroupPiece(EntityIndex index, std::int32_t durability) : BlockerPiece(index, durability) {
        AddTrait(EntityTrait::Grouped);
        SetGroup(0);
    }
};

class GroupBlockerPiece : public GroupPiece<GroupBlockerPiece>, public IDestroyListener {
  public:
    explicit GroupBlockerPiece(std::int32_t durability)
        : GroupPiece(EntityIndex::GROUP_BLOCKER_PIECE, durability) {
        // Only another group blocker can be a member of its group: the board tells it of no other.
        AddTrait(EntityTrait::HearsKindredDestruction);
    }

    bool CanSplashHitByHitType(HitType hitType) const override { return hitType == HitType::MATCH; }
    HitResult Hit(IPlayGameController& controller, Tile& parentTile, HitType, Ability*) override {
        return CheckHit(controller, parentTile);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile& parentTile,
                        Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, parentTile) : HitResult{};
    }
    // Goes with every destroyed member of its group.
    bool OnDestroyEntity(IPlayGameController& controller, Tile& parentTile, Tile& destroyedEntityTile,
                         Entity& destroyedEntity) override;
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;
    const char* GetTooltipComment() const override { return "- T + Wheel : Edit Group"; }
    void Apply(IEditGameController& controller, Tile* tile) override;
    void UndoApply(IEditGameController& controller, Tile* tile) override;

  protected:
    virtual HitResult CheckHit(IPlayGameController&, Tile&) { return hit_rules::Durability(*this); }

  private:
    // The views that join neighbouring members redraw the tiles above and to the right.
    static void UpdateSideTiles(IEditGameController& controller, Tile& tile);
};

class TurnOnPiece : public GroupPiece<TurnOnPiece> {
  public:
    explicit TurnOnPiece(std::int32_t durability) : GroupPiece(EntityIndex::TURN_ON_PIECE, durability) {}

    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability*) override {
        return CheckHit(controller);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller) : HitResult{};
    }
    void OnRestore(IPlayGameController& controller, Tile& parentTile) override;
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;

  protected:
    virtual HitResult CheckHit(IPlayGameController& controller);

  private:
    // The playing tiles that hold another lamp of this group, hidden ones included.
    TileList GroupTiles(IPlayGameController& controller) const;
    bool AnyPartnerUnlit(IPlayGameController& controller) const;
};

}  // namespace kestrova
