#pragma once
// Multi-tile pieces that hold a set of colours and are destroyed once every colour has been taken:
// a matched piece of a held colour splashing them takes that colour.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestrova/entities/rect/rect_entity.h"

namespace kestrova {

class BaseCollectColorPiece : public EntityWithRect<ColorListAndRectParameter>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    const std::vector<std::string>& ColorNames() const { return *colorNames_; }
    // The number of colours still to take.
    std::int32_t Durability() const override;

    bool CanSplashHitByHitType(HitType hitType) const override {
        return hit_rules::IsMatchOrRainbow(hitType);
    }
    // Neither kind tests its state: a colour still held is taken whenever it splashes the piece.
    HitResult SplashHit(IPlayGameController& controller, Tile& caller, HitType hitType, Entity* hitEntity,
                        Tile& parentTile, Ability* hitAbility) override;

  protected:
    BaseCollectColorPiece(EntityIndex index, const std::vector<std::string>& colorNames, std::int32_t width,
                          std::int32_t height);
    virtual HitResult RemoveColor(IPlayGameController& controller, Ability* hitAbility,
                                  std::int32_t colorValue);
    std::vector<std::int32_t>& ColorIndices();

  private:
    std::shared_ptr<const std::vector<std::string>> colorNames_;
};

// Direct hits do nothing; when destroyed it hits the whole board.
class CollectColorPiece : public BaseCollectColorPiece {
  public:
    CollectColorPiece(const std::vector<std::string>& colorNames, std::int32_t width, std::int32_t height);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return HitResult::NONE; }
};

// Every direct hit takes one remaining colour, drawn from the level's random.
class MultiColorBlockerPiece final : public BaseCollectColorPiece {
  public:
    MultiColorBlockerPiece(const std::vector<std::string>& colorNames, std::int32_t width,
                           std::int32_t height)
        : BaseCollectColorPiece(EntityIndex::MULTI_COLOR_BLOCKER_PIECE, colorNames, width, height) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    HitResult Hit(IPlayGameController& controller, Tile&, HitType, Ability* hitAbility) override;
};

}  // namespace kestrova
