/*
 * Walks a rectangle grown by a range on every side, column by column, and appends the tiles found
 * there, leaving out corners or the rectangle itself on request.
 */
#include "kestrova/entities/tile_search.h"

#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/tile.h"

namespace kestrova {

void FindSquareTiles(IGameController& controller, TileList& affectedTiles, int range, int centerX,
                     int centerY, int width, int height, FindSquareOption option) {
    // The centre is the rectangle's lowest corner: centerX 3, range 1 and width 2 give columns 2
    // to 5.
    const int minX = centerX - range, maxX = centerX + range + width - 1;
    const int minY = centerY - range, maxY = centerY + range + height - 1;
    for (int x = minX; x <= maxX; ++x) {
        for (int y = minY; y <= maxY; ++y) {
            const bool corner = (x == minX || x == maxX) && (y == minY || y == maxY);
            if (option == FindSquareOption::ExcludeVertices && corner) continue;
            const bool inner = x >= centerX && x < centerX + width && y >= centerY && y < centerY + height;
            if (option == FindSquareOption::ExcludeCenter && inner) continue;
            // Places without a tile are skipped; earlier list contents stay.
            if (Tile* tile = controller.GetTile(x, y)) affectedTiles.push_back(host::RefOf(tile));
        }
    }
}

}  // namespace kestrova
