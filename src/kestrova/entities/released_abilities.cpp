#include "kestrova/entities/released_abilities.h"

#include "kestrova/model/ability.h"
#include "kestrova/model/parameters/parameter_enums.h"

// The ability kinds are not offered by the engine yet: each maker answers an empty Ref, so the
// entity releases nothing, and no ability is recognised as one of the named kinds.

namespace kestrova::released {

AbilityRef RemoveLine(LineDirection, bool) {
    return {};
}
AbilityRef RemoveRhombusBomb(std::int32_t, bool) {
    return {};
}
AbilityRef RemoveDiagonalCross(ColorIndex) {
    return {};
}
AbilityRef RemoveShortCross(bool) {
    return {};
}
AbilityRef RemoveShortDiagonal() {
    return {};
}
AbilityRef RemoveSquare() {
    return {};
}
AbilityRef FlyAway(std::int32_t, const AbilityRef&) {
    return {};
}
AbilityRef Mystery() {
    return {};
}
AbilityRef AddMove(std::int32_t) {
    return {};
}
AbilityRef CreateEntity(const host::Ref<Entity>&) {
    return {};
}
AbilityRef CreateEntityWithDelay(const host::Ref<Entity>&) {
    return {};
}
AbilityRef FillReverseGravity() {
    return {};
}
AbilityRef HitSameColor(ColorIndex) {
    return {};
}
AbilityRef HitAll() {
    return {};
}
AbilityRef AddShade(std::int32_t, std::int32_t, const TileList&) {
    return {};
}
AbilityRef AddResistanceOnTile(const AbilityRef&, Tile&) {
    return {};
}
AbilityRef HideOrRestore(const TileList&, bool, HideReason) {
    return {};
}
AbilityRef DirectionClear(Direction) {
    return {};
}
AbilityRef RemoveSameAdjacentPiece(EntityIndex) {
    return {};
}
AbilityRef RemoveAroundRectExcludingCenter(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                           std::int32_t) {
    return {};
}
AbilityRef Multi(const std::vector<AbilityRef>&) {
    return {};
}
AbilityRef SpreadPieceNearby(std::int32_t, const host::Ref<Entity>&, const TileList&, float) {
    return {};
}
AbilityRef SpreadPieceRandom(std::int32_t, const host::Ref<Entity>&, const TileList&, float) {
    return {};
}
AbilityRef SpreadTreasurePiece(std::int32_t, const host::Ref<Entity>&, const TileList&, float) {
    return {};
}

TileList MatchTiles(const Ability*) {
    return {};
}
bool IsMatch(const Ability*) {
    return false;
}
bool IsDirectionClear(const Ability*) {
    return false;
}
bool IsHitOneTile(const Ability*) {
    return false;
}

}  // namespace kestrova::released
