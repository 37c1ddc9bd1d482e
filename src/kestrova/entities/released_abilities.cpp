/*
 * Thin makers each build one concrete ability from their arguments and hand it back through the
 * base Ref, while the functions at the end go the other way and test a base pointer by
 * dynamic_cast. No state is kept between calls, so two calls with equal arguments give two
 * abilities that differ by identity. The makers only construct; the effect waits until Run is
 * called on the result.
 */
#include "kestrova/entities/released_abilities.h"

#include "kestrova/abilities/area_abilities.h"
#include "kestrova/abilities/board_abilities.h"
#include "kestrova/abilities/boss_abilities.h"
#include "kestrova/abilities/fly_away_abilities.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/abilities/multi_abilities.h"
#include "kestrova/abilities/spread_abilities.h"
#include "kestrova/abilities/spread_entity_abilities.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/parameters/parameter_enums.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/match_interaction.h"

// A maker whose ability kind the engine does not offer yet answers an empty Ref, so the entity
// releases nothing; such a kind is never recognised either.

namespace kestrova::released {

// The header declares LineDirection with its underlying type only, which is enough to pass it by
// value.
AbilityRef RemoveLine(LineDirection lineDirection, bool includeCenter) {
    return host::MakeRef<RemoveLineAbility>(lineDirection, includeCenter);
}
AbilityRef RemoveRhombusBomb(std::int32_t explosionRange, bool isRhombus) {
    return host::MakeRef<RemoveRhombusBombAbility>(explosionRange, isRhombus);
}
AbilityRef RemoveDiagonalCross(ColorIndex color) {
    return host::MakeRef<RemoveDiagonalCrossAbility>(color);
}
AbilityRef RemoveShortCross(bool hasFlyAbility) {
    return host::MakeRef<RemoveShortCrossAbility>(hasFlyAbility);
}
AbilityRef RemoveShortDiagonal() {
    return host::MakeRef<RemoveShortDiagonalAbility>();
}
AbilityRef RemoveSquare() {
    return host::MakeRef<RemoveSquareAbility>();
}
// An empty departureAbility is not filtered here, unlike the parts in Multi: the FlyAwayAbility is
// still made and is given the empty Ref.
AbilityRef FlyAway(std::int32_t flyCount, const AbilityRef& departureAbility) {
    return host::MakeRef<FlyAwayAbility>(flyCount, departureAbility);
}
AbilityRef Mystery() {
    return host::MakeRef<MysteryAbility>();
}
AbilityRef AddMove(std::int32_t move) {
    return host::MakeRef<AddMoveAbility>(move);
}
// The entity goes on as the Ref that came in; no Clone is made at this point.
AbilityRef CreateEntity(const host::Ref<Entity>& createdEntity) {
    return host::MakeRef<CreateEntityAbility>(createdEntity);
}
AbilityRef CreateEntityWithDelay(const host::Ref<Entity>& createdEntity) {
    return host::MakeRef<CreateEntityAbilityWithDelay>(createdEntity);
}
AbilityRef FillReverseGravity() {
    return host::MakeRef<FillReverseGravityAbility>();
}
AbilityRef HitSameColor(ColorIndex color) {
    return host::MakeRef<HitSameColorAbility>(color);
}
AbilityRef HitAll() {
    return host::MakeRef<HitAllAbility>();
}
AbilityRef AddShade(std::int32_t maxDurability, std::int32_t addDurability, const TileList& affectedTiles) {
    return host::MakeRef<AddShadeAbility>(maxDurability, addDurability, affectedTiles);
}
// The tile comes by reference, so a caller that holds a pointer must rule out null before the
// call.
AbilityRef AddResistanceOnTile(const AbilityRef& hitAbility, Tile& currentTile) {
    return host::MakeRef<AddResistanceOnTileAbility>(hitAbility, currentTile);
}
AbilityRef HideOrRestore(const TileList& targetTiles, bool isHide, HideReason reason) {
    return host::MakeRef<HideOrRestoreAbility>(targetTiles, isHide, reason);
}
AbilityRef DirectionClear(Direction clearDirection) {
    return host::MakeRef<DirectionClearAbility>(clearDirection);
}
AbilityRef RemoveSameAdjacentPiece(EntityIndex entityIndex) {
    return host::MakeRef<RemoveSameAdjacentPieceAbility>(entityIndex);
}
AbilityRef RemoveAroundRectExcludingCenter(std::int32_t x, std::int32_t y, std::int32_t width,
                                           std::int32_t height, std::int32_t explosionRange) {
    // The option is fixed here rather than left to the caller. As FindSquareTiles reads it, a 2 by
    // 2 rectangle with range 1 grows to 4 by 4, and 12 tiles remain.
    return host::MakeRef<RemoveAroundRectAbility>(x, y, width, height, explosionRange,
                                                  FindSquareOption::ExcludeCenter);
}
AbilityRef Multi(const std::vector<AbilityRef>& abilities) {
    // One empty part voids the whole, so a combination is never released by halves. An empty list
    // passes the loop and gives a MultiAbility without parts.
    for (const auto& ability : abilities)
        if (!ability) return {};
    return host::MakeRef<MultiAbility>(abilities);
}
// The three spread makers take the same parameters, so swapping one for another still compiles;
// the class named in MakeRef is the only difference.
AbilityRef SpreadPieceNearby(std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                             const TileList& ignoreTiles, float timeOut) {
    return host::MakeRef<SpreadPieceNearbyAbility>(pieceCount, createEntity, ignoreTiles, timeOut);
}
AbilityRef SpreadPieceRandom(std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                             const TileList& ignoreTiles, float timeOut) {
    return host::MakeRef<SpreadPieceRandomAbility>(pieceCount, createEntity, ignoreTiles, timeOut);
}
AbilityRef SpreadTreasurePiece(std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                               const TileList& ignoreTiles, float timeOut) {
    return host::MakeRef<SpreadTreasurePieceAbility>(pieceCount, createEntity, ignoreTiles, timeOut);
}

TileList MatchTiles(const Ability* ability) {
    const auto* matchAbility = dynamic_cast<const MatchAbility*>(ability);
    // A null ability, another kind and a match ability whose match is unset all end here with an
    // empty list.
    if (!matchAbility || !matchAbility->match) return {};
    TileList tiles;
    // Duplicates are not removed: with A selected and the links A and B, the list is A, A, B.
    if (matchAbility->match->SelectedTile) tiles.push_back(matchAbility->match->SelectedTile);
    for (Tile* tile : matchAbility->match->MatchedLinks())
        tiles.push_back(host::RefOf(tile));
    return tiles;
}
// Goes by type alone, so it can be true while MatchTiles returns nothing because the match is
// unset.
bool IsMatch(const Ability* ability) {
    return dynamic_cast<const MatchAbility*>(ability) != nullptr;
}
bool IsDirectionClear(const Ability* ability) {
    return dynamic_cast<const DirectionClearAbility*>(ability) != nullptr;
}
// As in the other checks, null answers false and a class derived from the one named answers true.
bool IsHitOneTile(const Ability* ability) {
    return dynamic_cast<const HitOneTileAbility*>(ability) != nullptr;
}

}  // namespace kestrova::released
