#pragma once
// The game's pieces that cover a rectangle of tiles: treasures collected at the bottom of the
// board, the hit-all and spin-hit pieces, the 2x2 collect-colour piece and the pancake.

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/task.h"
#include "kestrova/entities/rect/area_pieces.h"
#include "kestrova/entities/rect/collect_colour_pieces.h"
#include "kestrova/entities/rect/goal_pieces.h"

namespace custom {

// Arrives on the tiles where drops end, not on a treasure goal; its arrival holds the drops of
// its tiles until the hit that collects it has been shown.
class CustomTreasurePiece : public kestrova::TreasurePiece {
  public:
    enum class TYPE : std::int32_t {
        Small = 0,
        Big = 1,
        PieceCake = 2,
        Candy = 3,
        CandyBag = 4,
        MAX_COUNT = 5,
        ALL = 6
    };

    explicit CustomTreasurePiece(TYPE type) { displayType = static_cast<std::int32_t>(type); }
    CustomTreasurePiece(TYPE type, std::int32_t width, std::int32_t height) : TreasurePiece(width, height) {
        displayType = static_cast<std::int32_t>(type);
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    kestrova::Rgba GetScoreColor() const override;
    void Validate(kestrova::Tile& tile, kestrova::IPlayGameController& controller) override;
    host::Task<> HitAsync(host::Ref<kestrova::Tile> tile, kestrova::IPlayGameController& controller);

  protected:
    bool IsTreasureArrived(kestrova::Tile& tile, kestrova::IPlayGameController& controller) override;
    bool CanAchievedWhenArrivedEndTiles() const override { return true; }
};

// Loses one point for every covered tile an ability hits, and releases nothing when destroyed.
class CustomHitAllPiece : public kestrova::HitAllPiece {
  public:
    CustomHitAllPiece(std::int32_t durability, std::int32_t maxDurability, std::int32_t width,
                      std::int32_t height)
        : HitAllPiece(durability, maxDurability, width, height) {
        ability = {};
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::HitResult CheckHit(kestrova::IPlayGameController& controller,
                                 kestrova::Ability* hitAbility) override;
};

class CustomSpinHitPiece : public kestrova::SpinHitPiece {
  public:
    CustomSpinHitPiece(std::int32_t durability, std::int32_t maxDurability, std::int32_t width,
                       std::int32_t height)
        : SpinHitPiece(durability, maxDurability, width, height) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    kestrova::Rgba GetScoreColor() const override;
    kestrova::HitResult CheckHit(kestrova::IPlayGameController& controller,
                                 kestrova::Ability* hitAbility) override;
};

// A 2x2 piece holding the colours of the non-empty colour names; a direct hit takes a random one
// of them, a matched colour beside it takes that colour.
class CustomCollectColorPiece : public kestrova::CollectColorPiece {
  public:
    static constexpr std::int32_t DISPLAY_COLOR4 = 0;
    static constexpr std::int32_t DISPLAY_COLOR5 = 1;

    CustomCollectColorPiece(std::int32_t displaytype, const std::vector<std::string>& colorNames);
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    bool PreventMultiHitByAbility(const kestrova::Ability*) const override { return true; }

    std::int32_t removeColorValue = -1;  // the colour taken last, for its view

  protected:
    kestrova::HitResult RemoveColor(kestrova::IPlayGameController& controller, kestrova::Ability* hitAbility,
                                    std::int32_t colorValue) override;
};

// Never destroyed: each move's first hit counts as a hit on a fixed blocker.
class Pancake : public kestrova::EntityWithRect<kestrova::RectParameter> {
  public:
    Pancake(std::int32_t width, std::int32_t height);
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool CanSplashHitByHitType(kestrova::HitType hitType) const override;
    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    kestrova::HitResult SplashHit(kestrova::IPlayGameController& controller, kestrova::Tile& caller,
                                  kestrova::HitType hitType, kestrova::Entity* hitEntity,
                                  kestrova::Tile& parentTile, kestrova::Ability* hitAbility) override;

  private:
    kestrova::HitResult CheckHit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                                 kestrova::Ability* hitAbility);
};

}  // namespace custom
