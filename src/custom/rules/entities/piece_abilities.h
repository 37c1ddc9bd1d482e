#pragma once
// The effects that the game's pieces and obstacles prepare and the few they recognise, kept behind
// functions so that the kinds do not depend on the concrete ability classes.

#include <cstdint>
#include <optional>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/parameters/parameter_enums.h"

namespace custom::piece_abilities {

using AbilityRef = host::Ref<kestrova::Ability>;

// The line a line piece clears, without its own tile.
AbilityRef RemoveLine(kestrova::LineDirection direction, kestrova::ColorIndex color);
// The square a bomb clears around its tile.
AbilityRef SquareBomb(std::int32_t explosionRange);
// A rainbow that hits the pieces of one colour.
AbilityRef TargetColorRainbow(kestrova::ColorIndex color);
// The burst of a full fill-colour jar: every piece of its colour.
AbilityRef HitSameColorJamJar(kestrova::ColorIndex color);
AbilityRef RemoveSameAdjacentPiece(kestrova::EntityIndex entityIndex);
AbilityRef SpreadPieceNearby(std::int32_t displayType, std::int32_t pieceCount,
                             const host::Ref<kestrova::Entity>& createEntity,
                             const kestrova::TileList& ignoreTiles, float timeOut);
AbilityRef SpreadCloud(std::int32_t pieceCount, const host::Ref<kestrova::Entity>& createEntity,
                       const kestrova::TileList& ignoreTiles, float timeOut);
AbilityRef AddShade(std::int32_t maxDurability, std::int32_t addDurability, const kestrova::TileList& tiles);

// The tiles a line piece's line, or a bomb's square, would hit from `tile`.
kestrova::TileList LineAffectedTiles(kestrova::LineDirection direction, kestrova::ColorIndex color,
                                     kestrova::IPlayGameController& controller, kestrova::Tile& tile);
kestrova::TileList SquareBombAffectedTiles(std::int32_t explosionRange,
                                           kestrova::IPlayGameController& controller, kestrova::Tile& tile);

bool IsRemoveSameAdjacentPiece(const kestrova::Ability* ability);
bool IsFlyAwayWithEntity(const kestrova::Ability* ability);
bool IsHitOneTile(const kestrova::Ability* ability);
bool IsMatch(const kestrova::Ability* ability);

// The hit-all booster's two forms.
enum class HitAllKind : std::int32_t { HIT_ALL = 101, RAINBOW_DOUBLE = 102 };
std::optional<HitAllKind> HitAllKindOf(const kestrova::Ability* ability);

}  // namespace custom::piece_abilities
