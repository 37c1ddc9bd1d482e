#pragma once
// The game's view of one board tile: a dark glass cell under the pieces, the shock wave that
// pushes its pieces away from an explosion, and where views of arriving entities start. Beside
// it, CustomTileExtension: the per-tile timings every area effect shares.

#include <glm/vec3.hpp>

#include "host/core/task.h"
#include "kestrova_view/board/tile_view.h"

namespace custom::view {

using kestrova::DrawMode;
using kestrova::Tile;
using kestrova::view::PlayGameView;

class CustomTileView : public kestrova::view::TileView {
  public:
    // Sprites are one unit across (the box of one tile in the art): this shows it at tile size.
    static constexpr float kCellScale = 71;

    void OnCreate(kestrova::IGameController& controller, Tile& shown, glm::vec3 position,
                  DrawMode mode) override;
    void OnUpdateTile(Tile& shown, DrawMode mode) override;
    void DestroySelf() override;
    // Every view made for a missing entity starts three tiles above its straight offset.
    glm::vec3 GetLocalPosition(PlayGameView& view, const Tile& startTile, const Tile& endTile,
                               int order) const override;

    // Pushes the tile's movable pieces away from `originPosition` (world) and back.
    host::Task<> AnimateShockWave(float strengthMultiplier, glm::vec3 originPosition);

  private:
    // The world position of the index-th text label on the tile, stacked down from its corner.
    glm::vec3 GetLebelPosition(int index) const;
};

struct CustomTileExtension {
    // 50 ms for every tile of distance from the origin (Manhattan), on the scaled clock.
    static host::Task<> DelayFromDistance(const Tile& tile, const Tile& originTile);
    // Starts the shock wave of `tile` in the view's level tasks and returns at once.
    static void DoShockWaveMove(Tile& tile, PlayGameView& view, Tile* originTile, int distanceOffset,
                                float strengthMultiplier);
};

}  // namespace custom::view
