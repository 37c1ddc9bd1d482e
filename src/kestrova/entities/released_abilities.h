#pragma once
// The abilities that entity kinds build and release, and the few that they recognise by type.
// Kinds reach them only through these functions, so the catalogue does not depend on the
// concrete ability classes. An ability kind that the engine does not offer yet answers an empty
// Ref: the entity then releases nothing when it is destroyed.

#include <cstdint>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

enum class LineDirection : std::int32_t;

namespace released {

using AbilityRef = host::Ref<Ability>;

AbilityRef RemoveLine(LineDirection lineDirection, bool includeCenter);
AbilityRef RemoveRhombusBomb(std::int32_t explosionRange, bool isRhombus);
AbilityRef RemoveDiagonalCross(ColorIndex color);
AbilityRef RemoveShortCross(bool hasFlyAbility);
AbilityRef RemoveShortDiagonal();
AbilityRef RemoveSquare();
AbilityRef FlyAway(std::int32_t flyCount, const AbilityRef& departureAbility);
AbilityRef Mystery();
AbilityRef AddMove(std::int32_t move);
AbilityRef CreateEntity(const host::Ref<Entity>& createdEntity);
AbilityRef CreateEntityWithDelay(const host::Ref<Entity>& createdEntity);
AbilityRef FillReverseGravity();
AbilityRef HitSameColor(ColorIndex color);
AbilityRef HitAll();
AbilityRef AddShade(std::int32_t maxDurability, std::int32_t addDurability, const TileList& affectedTiles);
AbilityRef AddResistanceOnTile(const AbilityRef& hitAbility, Tile& currentTile);
AbilityRef HideOrRestore(const TileList& targetTiles, bool isHide, HideReason reason);
AbilityRef DirectionClear(Direction clearDirection);
AbilityRef RemoveSameAdjacentPiece(EntityIndex entityIndex);
// Hits the rectangle grown by `explosionRange`, without the rectangle itself.
AbilityRef RemoveAroundRectExcludingCenter(std::int32_t x, std::int32_t y, std::int32_t width,
                                           std::int32_t height, std::int32_t explosionRange);
// Both abilities at once on the same targets; empty unless both exist.
AbilityRef Multi(const std::vector<AbilityRef>& abilities);
AbilityRef SpreadPieceNearby(std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                             const TileList& ignoreTiles, float timeOut);
AbilityRef SpreadPieceRandom(std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                             const TileList& ignoreTiles, float timeOut);
AbilityRef SpreadTreasurePiece(std::int32_t pieceCount, const host::Ref<Entity>& createEntity,
                               const TileList& ignoreTiles, float timeOut);

// The tiles of the match that `ability` executes (its selected tile, then its matched tiles),
// or nothing when it is not a match's ability.
TileList MatchTiles(const Ability* ability);
bool IsMatch(const Ability* ability);
bool IsDirectionClear(const Ability* ability);
bool IsHitOneTile(const Ability* ability);

}  // namespace released
}  // namespace kestrova
