#pragma once
// The boss: a multi-tile entity in its own top layer that hides what lies under it while it stands
// there and is worn down by hits until its health is gone. The boss step moves it and makes it
// attack, using the turn counters it carries.

#include <cstdint>

#include "kestrova/entities/rect/rect_entity.h"

namespace kestrova {

class BossPiece final : public EntityWithRect<BossParameter>,
                        public IDurability,
                        public IColor,
                        public IDirection {
  public:
    const IDurability* AsDurability() const override { return this; }
    BossPiece(ColorIndex color, std::int32_t width, std::int32_t height);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    std::int32_t Durability() const override {
        return GetParameter() ? GetParameter()->durability : kIntNone;
    }
    void SetDurability(std::int32_t value) { Required().durability = value; }
    ColorIndex GetColor() const override {
        return GetParameter() ? GetParameter()->color.value_or(ColorIndex::NO_COLOR) : ColorIndex::NO_COLOR;
    }
    void SetColor(ColorIndex color) override {
        Required().color = color;
        CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    Direction GetDirection() const override {
        return GetParameter() ? GetParameter()->direction : Direction::DOWN;
    }
    void SetDirection(Direction direction) override { Required().direction = direction; }

    bool PreventSwap() const override { return true; }
    bool PreventGrow() const override { return true; }
    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }

    void OnCreateAfterLoad(IGameController& controller, Tile& tile) override;
    using EntityWithRect::OnCreateInGame;
    void OnCreateInGame(IPlayGameController& controller) override;
    void InitializeAfterCreateEntity(IGameController& controller, Tile& tile) override;
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability* hitAbility) override {
        return CheckHit(controller, hitAbility);
    }
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile&,
                        Ability*) override {
        return CanSplashHitByHitType(hitType) ? CheckHit(controller, nullptr) : HitResult::NONE;
    }
    int CompareTo(const Entity* other) const override;
    // B turns the boss a quarter clockwise, whatever the wheel's amount.
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;
    const char* GetTooltipComment() const override { return "- B + Wheel : Edit Direction"; }

    virtual HitResult CheckHit(IPlayGameController& controller, Ability* hitAbility);

    std::int32_t lastAttackTurn = 0;
    std::int32_t lastMoveTurn = 0;
    bool justCreated = false;  // the boss step skips its next move check
};

}  // namespace kestrova
