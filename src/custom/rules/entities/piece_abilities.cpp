#include "custom/rules/entities/piece_abilities.h"

#include "kestrova/abilities/area_abilities.h"
#include "kestrova/abilities/boss_abilities.h"
#include "kestrova/abilities/fly_away_abilities.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/abilities/spread_entity_abilities.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/rules/coloured_rainbow.h"

namespace custom::piece_abilities {

using namespace kestrova;

AbilityRef RemoveLine(LineDirection direction, ColorIndex) {
    return host::MakeRef<RemoveLineAbility>(direction, false);
}

AbilityRef SquareBomb(std::int32_t explosionRange) {
    return host::MakeRef<RemoveRhombusBombAbility>(explosionRange, false);
}

AbilityRef TargetColorRainbow(ColorIndex color) {
    return host::MakeRef<RainbowTargetColorAbility>(color, false);
}

AbilityRef HitSameColorJamJar(ColorIndex color) {
    return host::MakeRef<HitSameColorAbility>(color);
}

AbilityRef RemoveSameAdjacentPiece(EntityIndex entityIndex) {
    return host::MakeRef<RemoveSameAdjacentPieceAbility>(entityIndex);
}

AbilityRef SpreadPieceNearby(std::int32_t, std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                             const TileList& ignoreTiles, float timeOut) {
    return host::MakeRef<SpreadPieceNearbyAbility>(pieceCount, createEntity, ignoreTiles, timeOut);
}

AbilityRef SpreadCloud(std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                       const TileList& ignoreTiles, float timeOut) {
    return host::MakeRef<SpreadPieceNearbyAbility>(pieceCount, createEntity, ignoreTiles, timeOut);
}

namespace {

// Laid only by the blocker that prepared it, never by the destroy flow that releases abilities.
class BlockerShadeAbility final : public Ability {
  public:
    explicit BlockerShadeAbility(host::Ref<AddShadeAbility> shade) : shade_(std::move(shade)) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override {
        return shade_->Run(controller, std::move(targets));
    }
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return false; }

  private:
    host::Ref<AddShadeAbility> shade_;
};

}  // namespace

AbilityRef AddShade(std::int32_t maxDurability, std::int32_t addDurability, const TileList& tiles) {
    return host::MakeRef<BlockerShadeAbility>(
        host::MakeRef<AddShadeAbility>(maxDurability, addDurability, tiles));
}

TileList AffectedTiles(Ability& ability, IPlayGameController& controller, Tile& tile) {
    auto* ranged = dynamic_cast<ICalculableRangeAbility*>(&ability);
    return ranged ? ranged->CalculateAffectedTiles(controller, tile) : TileList{};
}

bool IsRemoveSameAdjacentPiece(const Ability* ability) {
    return dynamic_cast<const RemoveSameAdjacentPieceAbility*>(ability) != nullptr;
}

bool IsFlyAwayWithEntity(const Ability* ability) {
    return dynamic_cast<const FlyAwayWithEntityAbility*>(ability) != nullptr;
}

bool IsHitOneTile(const Ability* ability) {
    return released::IsHitOneTile(ability);
}

bool IsMatch(const Ability* ability) {
    return released::IsMatch(ability);
}

std::optional<HitAllKind> HitAllKindOf(const Ability*) {
    return std::nullopt;
}

}  // namespace custom::piece_abilities
