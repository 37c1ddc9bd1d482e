#pragma once
// Bomb explosions: the game's square bomb (a bomb piece, or two bombs merged) hits its whole
// square together 100 ms after it goes off; the rhombus bomb spreads outwards ring by ring, 50 ms
// per tile of distance, in its colour's explosion.

#include <glm/vec3.hpp>

#include "custom/view/play/ability_handler.h"

namespace kestrova {
class RemoveRhombusBombWithSpreadAbility;
}
namespace custom {
class CustomRemoveSquareBombAbility;
}

namespace custom::view {

class RemoveSquareBombAbilityHandler : public AbilityHandler {
  public:
    static constexpr int kHitMs = 100;
    static constexpr int kBigRange = 3;  // two bombs merged

    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
    // The hit of one tile, the same 100 ms for every tile of the square.
    host::Task<> DelayTileExplosionFromDistance(PlayGameView& view, host::Ref<Tile> originTile,
                                                host::Ref<Tile> affectedTile, const TileList& affectedTiles,
                                                TileCallback onTileComplete);

  private:
    void DrawBombEffect(PlayGameView& view, const CustomRemoveSquareBombAbility& ability, glm::vec3 position);
};

class RemoveRhombusBombWithSpreadAbilityHandler : public AbilityHandler {
  public:
    static constexpr int kHoldMs = 1000;

    struct EffectInfo {
        const char* normalEffectName;
        const char* bigEffectName;
    };
    // The explosion of each game colour; null for any other colour.
    static const EffectInfo* EffectNames(kestrova::ColorIndex color);

    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
    host::Task<> DelayTileExplosionFromDistance(PlayGameView& view, host::Ref<Tile> originTile,
                                                host::Ref<Tile> affectedTile, const TileList& affectedTiles,
                                                TileCallback onTileComplete);

  private:
    void DrawBombEffect(const kestrova::RemoveRhombusBombWithSpreadAbility& ability, glm::vec3 position);
};

}  // namespace custom::view
