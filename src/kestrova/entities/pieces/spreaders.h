#pragma once
// Blockers that throw new pieces onto the board when hit, so that a mission about those pieces can
// be completed, and the multi entity: a bundle replaced by copies of what it lists when placed.

#include <cstdint>

#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/pieces/normal_pieces.h"

namespace kestrova {

// A spreader that reacts to direct hits and to the splashes of matches and rainbows alike, through
// its kind's CheckHit.
template <class Base>
class HitSpreader : public Base {
  public:
    using Base::Base;
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController& controller, Tile& parentTile, HitType, Ability* hitAbility) override {
        return CheckHit(controller, parentTile, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile& parentTile,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, parentTile, hitAbility)
                                              : HitResult::NONE;
    }

  protected:
    virtual HitResult CheckHit(IPlayGameController& controller, Tile& parentTile, Ability* hitAbility) = 0;
};

// Throws one copy of its mission entity per hit while the board holds fewer than still needed.
class MissionEntitySpreader : public HitSpreader<Piece<EntityParameter>> {
  public:
    explicit MissionEntitySpreader(host::Ref<Entity> entity);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool CanMatch() const override { return false; }
    bool CanSpreadable(IPlayGameController& controller) const;

  protected:
    HitResult CheckHit(IPlayGameController& controller, Tile& parentTile, Ability* hitAbility) override;
};

// Throws one copy of its entity when it breaks, whatever the mission needs.
class MovableDestroyWithMissionEntitySpreader : public HitSpreader<Piece<ZeroParameter>>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    MovableDestroyWithMissionEntitySpreader(std::int32_t durability, host::Ref<Entity> entity)
        : HitSpreader(EntityIndex::MOVABLE_DESTROY_WITH_PIECE_SPREADER),
          entity_(std::move(entity)),
          durability_(durability) {
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    const host::Ref<Entity>& GetEntity() const { return entity_; }
    std::int32_t Durability() const override { return durability_; }
    bool CanMove() const override { return true; }
    bool CanMatch() const override { return false; }

  protected:
    HitResult CheckHit(IPlayGameController& controller, Tile& parentTile, Ability* hitAbility) override;
    virtual void Spread(IPlayGameController& controller, Tile& parentTile, Ability* hitAbility);

  private:
    host::Ref<Entity> entity_;
    std::int32_t durability_;
};

// Throws up to three normal pieces of its colour every third hit; never destroyed.
class PermanentNormalPieceSpreader : public Coloured<Piece<ColorParameter>>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    explicit PermanentNormalPieceSpreader(ColorIndex color)
        : Coloured(EntityIndex::PERMANENT_NORMAL_PIECE_SPREADER, color) {
        rules_.preventMatch = true;
        rules_.preventSpread = true;
        rules_.canDestroy = false;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    virtual std::int32_t DurabilityMax() const { return 3; }
    virtual std::int32_t ThrowCount() const { return 3; }
    std::int32_t Durability() const override { return durability_; }

    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    bool CanMatch() const override { return false; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    bool IsAchievableMission(const Tile*, const Entity& missionEntity) const override;
    void OnCreateAfterLoad(IGameController& controller, Tile& tile) override;
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability* hitAbility) override {
        return CheckHit(controller, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, hitAbility) : HitResult::NONE;
    }
    // Whether its colour's mission still needs pieces the board does not hold.
    bool IsActive(IPlayGameController& controller) const { return GetTotalRemainThrowCount(controller) > 0; }
    virtual int GetTotalRemainThrowCount(IPlayGameController& controller) const;

  protected:
    virtual HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility);
    virtual void Spread(IPlayGameController& controller, Ability* hitAbility);
    virtual host::Ref<Ability> GetSpreadAbility(int throwCount, const host::Ref<Entity>& createEntity,
                                                const TileList& ignoreTiles);

  private:
    std::int32_t durability_ = 3;  // hits left until the next throw; a loaded level sets it again
    std::int32_t tileIndex_ = -1;  // its tile's board index, once a level has placed it
};

// A bundle that places copies of the entities it lists; it never stands on a board itself.
class MultiEntity final : public EntityWithParameter<EntityListParameter> {
  public:
    MultiEntity() : EntityWithParameter(EntityIndex::MULTI_ENTITY) {}
    explicit MultiEntity(const EntityList& entities);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    int CompareTo(const Entity* other) const override;
    using Entity::OnCreateInGame;
    void OnCreateInGame(IPlayGameController& controller, Tile& tile) override;
    void InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) override;
};

}  // namespace kestrova
