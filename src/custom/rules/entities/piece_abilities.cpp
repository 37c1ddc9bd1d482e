/*
 * Builds the abilities that pieces keep for later and answers questions about abilities handed in
 * by callers. The makers each return a new counted object, so no two callers share one. The two
 * tile queries construct the same ability class on the stack, ask it for its tiles and drop it,
 * which leaves no object behind. The recognisers test the runtime type, and nothing here keeps
 * state between calls.
 */
#include "custom/rules/entities/piece_abilities.h"

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/abilities/spread_abilities.h"
#include "kestrova/abilities/fly_away_abilities.h"
#include "kestrova/entities/released_abilities.h"

namespace custom::piece_abilities {

using namespace kestrova;

AbilityRef RemoveLine(LineDirection direction, ColorIndex color) {
    return host::MakeRef<CustomRemoveLineAbility>(direction, color, false);
}

AbilityRef SquareBomb(std::int32_t explosionRange) {
    return host::MakeRef<CustomRemoveSquareBombAbility>(explosionRange);
}

AbilityRef TargetColorRainbow(ColorIndex color) {
    return host::MakeRef<CustomRainbowTargetColorAbility>(color);
}

AbilityRef HitSameColorJamJar(ColorIndex color) {
    return host::MakeRef<CustomHitSameColorAbility>(color, CustomHitSameColorAbility::TYPE::JAMJAR);
}

AbilityRef RemoveSameAdjacentPiece(EntityIndex entityIndex) {
    return host::MakeRef<CustomRemoveSameAdjacentPieceAbility>(entityIndex);
}

AbilityRef SpreadPieceNearby(std::int32_t displayType, std::int32_t pieceCount,
                             const host::Ref<Entity>& createEntity, const TileList& ignoreTiles,
                             float timeOut) {
    return host::MakeRef<CustomSpreadPieceNearbyAbility>(displayType, pieceCount, createEntity, ignoreTiles,
                                                         timeOut);
}

AbilityRef SpreadCloud(std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                       const TileList& ignoreTiles, float timeOut) {
    return host::MakeRef<CustomSpreadCloudAbility>(pieceCount, createEntity, ignoreTiles, timeOut);
}

AbilityRef AddShade(std::int32_t maxDurability, std::int32_t addDurability, const TileList& tiles) {
    return host::MakeRef<CustomAddShadeAbility>(maxDurability, addDurability, tiles);
}

// Passes the same three arguments as RemoveLine, so the tiles reported come from the class that
// does the clearing. A change to the arguments in one of the two functions must be made in the
// other as well. The search starts from a list holding just `tile`.
TileList LineAffectedTiles(LineDirection direction, ColorIndex color, IPlayGameController& controller,
                           Tile& tile) {
    return CustomRemoveLineAbility(direction, color, false)
        .GetAffectedTiles(controller, TileList{host::RefOf(&tile)});
}

TileList SquareBombAffectedTiles(std::int32_t explosionRange, IPlayGameController& controller, Tile& tile) {
    return CustomRemoveSquareBombAbility(explosionRange).GetAffectedTiles(controller, tile);
}

// A null ability gives false, because dynamic_cast of a null pointer yields null. A class derived
// from the tested one would also give true.
bool IsRemoveSameAdjacentPiece(const Ability* ability) {
    return dynamic_cast<const CustomRemoveSameAdjacentPieceAbility*>(ability) != nullptr;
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

// Empty for null and for abilities that are not hit-all. Otherwise RAINBOW_DOUBLE maps to its own
// kind, while whatever other type the ability reports falls back to HIT_ALL.
std::optional<HitAllKind> HitAllKindOf(const Ability* ability) {
    const auto* hitAll = dynamic_cast<const CustomHitAllAbility*>(ability);
    if (!hitAll) return std::nullopt;
    return hitAll->CustomType() == CustomHitAllAbility::Type::RAINBOW_DOUBLE ? HitAllKind::RAINBOW_DOUBLE
                                                                             : HitAllKind::HIT_ALL;
}

}  // namespace custom::piece_abilities
