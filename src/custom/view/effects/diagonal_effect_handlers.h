#pragma once
// The diagonal family: both diagonals through a tile, the diagonals with its row and column, and
// the wide diagonal bands. Each draws its beams where the ability goes off and hits every affected
// tile 50 ms per tile of distance from there, pushing the hit tile's outer neighbours away with a
// shock wave. Unlike the line family there is no sound and no minimum hold: the effect lasts just
// until its last hit.
//
// The beam is upright unturned; turned by the diagonal angle a = atan2(tile height, tile width)
// − 90° (−45° on square tiles) it runs along the rising diagonal, by −a along the falling one.

#include <glm/vec3.hpp>

#include "custom/view/play/ability_handler.h"
#include "kestrova/abilities/area_abilities.h"
#include "kestrova/model/parameters/parameter_enums.h"

namespace custom::view {

// The turn, in degrees, that lays an upright beam along the rising diagonal of the game's tiles.
float DiagonalAngle();

// The hit of one tile of a diagonal effect after its distance delay, with shock waves to the
// neighbours that lie away from the origin; `alongLines` also pushes the neighbours of a tile in
// the origin's row (down, up) or column (left, right).
host::Task<> DelayDiagonalHit(PlayGameView& view, host::Ref<Tile> affectedTile, host::Ref<Tile> startTile,
                              bool alongLines, int extraDelayMs, TileCallback onTileComplete);

class RemoveDiagonalCrossWithColorAbilityHandler : public AbilityHandler {
  public:
    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;

  protected:
    // One beam: HORIZONTAL lies along the falling diagonal, VERTICAL along the rising one; any
    // other direction leaves it upright.
    virtual void DrawLinePieceEffect(const kestrova::RemoveDiagonalCrossAbility& ability,
                                     glm::vec3 effectPosition, kestrova::LineDirection direction);
};

class RemoveLineAndDiagonalCrossWithColorAbilityHandler : public AbilityHandler {
  public:
    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;

  protected:
    // The rising and falling beams, then a row beam and a column beam as the ability's lines ask.
    virtual void DrawLinePieceEffect(const kestrova::RemoveLineAndDiagonalCrossAbility& ability,
                                     glm::vec3 effectPosition);
};

class RemoveWideDiagonalCrossWithColorAbilityHandler : public AbilityHandler {
  public:
    static constexpr float kBandOffset = 0.7f;  // world units (about a tile) between parallel beams
    static constexpr int kFallingDelayMs = 500;

    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
    // The band a tile belongs to: falling where it lies up-left or down-right of the origin, else
    // rising (the origin's row and column included).
    static kestrova::FlagLineDirection BandOf(const Tile& tile, const Tile& origin);

  protected:
    // Three rising beams with a board shake, then 500 ms later three falling beams with another.
    virtual host::Task<> DrawLinePieceEffect(PlayGameView& view,
                                             const kestrova::RemoveWideDiagonalCrossAbility& ability,
                                             glm::vec3 effectPosition);
};

}  // namespace custom::view
