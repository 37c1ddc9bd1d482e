#pragma once
// The line family: a line piece, two line pieces merged (a cross) and a line piece merged with a
// bomb (three rows and three columns). Each draws its effect at the tile where the ability goes
// off and hits every affected tile 50 ms per tile of distance from there; the effect holds the
// board for at least 400 ms and until its last hit.

#include <glm/vec3.hpp>

#include "custom/view/play/ability_handler.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/parameters/parameter_enums.h"

namespace kestrova {
class RemoveLineWithSpreadAbility;
class RemoveCrossWithSpreadAbility;
}  // namespace kestrova

namespace custom::view {

class RemoveLineWithSpreadAbilityHandler : public AbilityHandler {
  public:
    static constexpr int kHoldMs = 400;

    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
    // The distance-delayed hit of one tile; the direction changes nothing.
    static host::Task<> DelayTileExplosionFromDistance(PlayGameView& view, host::Ref<Tile> originTile,
                                                       host::Ref<Tile> affectedTile,
                                                       kestrova::LineDirection lineDirection,
                                                       TileCallback onTileComplete);

  protected:
    // One beam along the ability's line: turned 90 degrees for a row, upright for a column.
    virtual void DrawLinePieceEffect(const kestrova::RemoveLineWithSpreadAbility& ability,
                                     glm::vec3 effectPosition);
};

class RemoveCrossWithSpreadAbilityHandler : public AbilityHandler {
  public:
    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;

  protected:
    // One beam along `direction`; the colour does not change it.
    virtual void DrawLinePieceEffect(const kestrova::RemoveCrossWithSpreadAbility& ability,
                                     glm::vec3 effectPosition, kestrova::LineDirection direction,
                                     kestrova::ColorIndex color);
};

class RemoveWideCrossWithSpreadAbilityHandler : public AbilityHandler {
  public:
    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
    host::Task<> DelayTileExplosionFromDistance(PlayGameView& view, host::Ref<Tile> originTile,
                                                host::Ref<Tile> affectedTile,
                                                kestrova::LineDirection lineDirection,
                                                TileCallback onTileComplete);

  private:
    void CreateEffect(glm::vec3 position);
};

}  // namespace custom::view
