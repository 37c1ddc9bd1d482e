/*
 * Routes hits along two paths that meet in one CheckHit per piece: a direct hit goes straight
 * there, a splash hit only if its type is a match or a rainbow. DurableRect supplies this routing
 * and keeps the count in the entity's record; the spreader and the collecting piece have the same
 * routing of their own on a plain rectangle record. Durability therefore lives in the record for
 * the pieces derived from DurableRect, in a member for the spreader, and nowhere for the
 * collecting piece.
 */
#pragma once
// Multi-tile pieces that stay on the board or release an area effect when worn down: the hit-all
// and spin-hit pieces, the rechargeable blocker, the permanent piece spreader and the
// collect-mission piece.

#include <cstdint>

#include "kestrova/entities/infinite_hit_guard.h"
#include "kestrova/entities/rect/rect_entity.h"
#include "kestrova/model/mission.h"

namespace kestrova {

// The durability kept in a rectangle record, stored unclamped.
template <class T>
class DurableRect : public EntityWithRect<T>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    std::int32_t Durability() const override {
        // Without a record the value is kIntNone, so code that tests for 0 looks at the record
        // first, as HitAllPiece::CheckHit does.
        return this->GetParameter() ? this->GetParameter()->durability : kIntNone;
    }
    // Not virtual: a derived type that declares its own SetDurability hides this one, and a call
    // made through DurableRect still stores the raw value.
    void SetDurability(std::int32_t value) { this->Required().durability = value; }
    bool PreventSwap() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    // The tile and the hit type are dropped, so a hit on any covered tile counts alike against the
    // one shared durability.
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability* hitAbility) override {
        return CheckHit(controller, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, hitAbility) : HitResult::NONE;
    }
    // Both hit paths end here, and each derived piece decides what a hit costs and when the piece
    // is used up.
    virtual HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility) = 0;

  protected:
    DurableRect(EntityIndex index, std::int32_t durability, std::int32_t width, std::int32_t height)
        : EntityWithRect<T>(index) {
        // The base depends on T, so its members have to be reached through this->, otherwise the
        // names are not looked up there.
        this->rules_.preventMatch = true;
        this->rules_.preventSpread = true;
        this->rules_.canPlacePiece = false;
        this->layer_ = Layer::PIECE;
        this->MakeRect(width, height);
        this->Required().durability = durability;
    }
};

// Hits every playing tile when destroyed; an ability counts once on it.
class HitAllPiece : public DurableRect<DurabilityAndRectParameter> {
  public:
    HitAllPiece(std::int32_t durability, std::int32_t maxDurability, std::int32_t width, std::int32_t height);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    std::int32_t MAX_DURABILITY() const { return maxDurability_; }
    HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility) override;

  private:
    // Fixed at construction and read through MAX_DURABILITY; hits lower the record's durability
    // and leave this value as it was.
    std::int32_t maxDurability_;
};

// Hits a ring two tiles wide around itself twice when destroyed; only a match's ability may
// count on several of its tiles.
class SpinHitPiece : public DurableRect<DurabilityAndRectParameter> {
  public:
    SpinHitPiece(std::int32_t durability, std::int32_t maxDurability, std::int32_t width, std::int32_t height)
        : DurableRect(EntityIndex::SPIN_HIT_PIECE, durability, width, height),
          maxDurability_(maxDurability) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    std::int32_t MAX_DURABILITY() const { return maxDurability_; }
    bool PreventMultiHitByAbility(const Ability* hitAbility) const override;
    HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility) override;

  private:
    std::int32_t maxDurability_;
};

// Never destroyed: its durability refills a limited number of times, then it goes inert.
class PermanentRechargeableBlockerPiece : public DurableRect<RechargeableDurabilityAndRectParameter> {
  public:
    PermanentRechargeableBlockerPiece(std::int32_t width, std::int32_t height, std::int32_t durability,
                                      std::int32_t rechargeCount)
        : DurableRect(EntityIndex::PERMANENT_RECHARGEABLE_BLOCKER_PIECE, durability, width, height),
          initialDurability_(durability) {
        rules_.canDestroy = false;
        // Written straight to the record, past the clamp in SetRechargeCount. A negative count
        // stays as given and acts like none, because the tests ask for less than 1.
        Required().rechargeCount = rechargeCount;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    std::int32_t InitialDurability() const { return initialDurability_; }
    bool IsExpired() const { return isExpired_; }
    std::int32_t DurabilityOverCount() const { return durabilityOverCount_; }
    // Hides the base setter and stops at 0, so the decrement in CheckHit cannot leave a negative
    // durability behind.
    void SetDurability(std::int32_t value) { Required().durability = value < 0 ? 0 : value; }
    std::int32_t RechargeCount() const { return GetParameter() ? GetParameter()->rechargeCount : kIntNone; }
    void SetRechargeCount(std::int32_t value) { Required().rechargeCount = value < 0 ? 0 : value; }

    bool PreventGrow() const override { return true; }
    HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility) override;
    virtual void ResetDurabilityOverCount() { durabilityOverCount_ = 0; }
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;

  protected:
    // CheckHit calls this with durability at 0 and a recharge left. An override has to lift
    // durability above 0, or each later hit leads straight back here while recharges remain.
    virtual void Recharge();

  private:
    // The refill value, taken from the constructor and untouched by SetDurability, so a durability
    // changed later does not alter what a recharge restores.
    std::int32_t initialDurability_;
    bool isExpired_ = false;
    // Goes up by one each time a hit uses up the durability, on a refill as well as on expiry,
    // until ResetDurabilityOverCount clears it. A piece with one recharge thus reaches 2 when it
    // expires.
    std::int32_t durabilityOverCount_ = 0;
};

// Counts four hits, then throws four new pieces around itself and starts again.
class PermanentPieceSpreader : public EntityWithRect<RectParameter>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    PermanentPieceSpreader(std::int32_t width, std::int32_t height);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // Serves both as the refill value and as the amount given to the spread, so an override
    // changes the two together. The first cycle starts from the initial value of durability_
    // instead.
    virtual std::int32_t DURABILITY_MAX() const { return 4; }
    // Held in the object and not in the record, so there is a value even without a record and no
    // kIntNone case.
    std::int32_t Durability() const override { return durability_; }
    void SetDurability(std::int32_t value) { durability_ = value; }

    bool PreventSwap() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability* hitAbility) override {
        return CheckHit(controller, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, hitAbility) : HitResult::NONE;
    }
    // Hits take the count from 4 to 3, 2 and 1, and the fourth refills it within the same call,
    // which is why there is no test for 0 at the start.
    virtual HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility);

  private:
    void Spread(IPlayGameController& controller, Ability* hitAbility);

    std::int32_t durability_ = 4;
};

// Turns every hit into a reported hit of its mission's entity.
class CollectMissionPiece : public EntityWithRect<RectParameter> {
  public:
    CollectMissionPiece(host::Ref<Mission> missionPattern, std::int32_t width, std::int32_t height);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // Null until InitializeAfterCreateEntity has run, and also afterwards if the board has no
    // mission that matches the pattern.
    Mission* GetMission() const { return mission_.Get(); }
    bool PreventSwap() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    void InitializeAfterCreateEntity(IGameController& controller, Tile& tile) override;
    HitResult Hit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                  Ability* hitAbility) override {
        return CheckHit(controller, parentTile, hitType, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile& caller, HitType hitType, Entity*, Tile&,
                        Ability* hitAbility) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, caller, hitType, hitAbility)
                                              : HitResult::NONE;
    }
    // Virtual, so a derived piece can send its reported hits from a different tile than the root
    // of its rectangle.
    virtual Tile* GetOriginTile(IPlayGameController& controller) const;

  protected:
    virtual HitResult CheckHit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                               Ability* hitAbility);

  private:
    // Describes the wanted mission by its kind and entity kind. Hits are reported to the entity of
    // the board's matching mission, not to this pattern.
    host::Ref<Mission> missionPattern_;
    host::Ref<Mission> mission_;  // the level's mission it reports to, or none
    // Asked with the hit type, the ability and the frame. A hit it calls a repeat is ignored
    // before resistance is added or the mission is told.
    InfiniteHitGuard infiniteHit_;
};

}  // namespace kestrova
