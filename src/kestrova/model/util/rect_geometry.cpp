/*
 * Finds the tiles under a rectangle of cells and moves a rectangle entity from one set of tiles to
 * another. The lookups by offset and by direction reduce to GetRectInfoFromPosition, which asks
 * the controller for each cell. Relocate uses the offset lookup twice and sets the pivot last,
 * because both lookups measure from the rectangle's X and Y.
 */
#include "kestrova/model/util/rect_geometry.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"

namespace kestrova {

RectInfo RectExtension::GetRectInfoFromPosition(const IRect& rect, IGameController& controller, int posX,
                                                int posY) {
    RectInfo info;
    for (int x = posX; x < posX + rect.Width(); ++x)
        for (int y = posY; y < posY + rect.Height(); ++y)
            if (Tile* tile = controller.GetTile(x, y)) info.tiles.push_back(host::RefOf(tile));
    // Looked up on its own: it is null when this corner has no tile, even if other cells gave
    // some.
    info.anchor = controller.GetTile(posX, posY);
    return info;
}

TileList RectExtension::GetTiles(const IRect& rect, IGameController& controller) {
    return GetRectInfoFromPosition(rect, controller, rect.X(), rect.Y()).tiles;
}

RectInfo RectExtension::GetRectInfoFromDiff(const IRect& rect, IGameController& controller, int diffX,
                                            int diffY) {
    return GetRectInfoFromPosition(rect, controller, rect.X() + diffX, rect.Y() + diffY);
}

RectInfo RectExtension::GetRectInfoFromDirection(const IRect& rect, IGameController& controller,
                                                 Direction direction, int distance) {
    int dx = 0, dy = 0;
    if (IsBoardDirection(direction)) {
        const Offset offset = kDirectionOffsets[static_cast<int>(direction)];
        dx = offset.dx * distance;
        dy = offset.dy * distance;
    }
    return GetRectInfoFromDiff(rect, controller, dx, dy);
}

void RectExtension::SetPivot(IRect& rect, const Tile& tile) {
    rect.SetX(tile.X());
    rect.SetY(tile.Y());
}

std::pair<Tile*, Tile*> RectExtension::Relocate(IRect& rectEntity, IPlayGameController& controller,
                                                const Tile& dropFromTile, const Tile& dropToTile) {
    auto* entity = dynamic_cast<Entity*>(&rectEntity);
    if (!entity) {
        Tile* here = controller.GetTile(rectEntity.X(), rectEntity.Y());
        return {here, here};
    }
    host::Ref<Entity> keep = host::RefOf(entity);  // it is off every tile for a moment
    const RectInfo from = GetRectInfoFromDiff(rectEntity, controller, 0, 0);
    // All old tiles let go before any new one takes the entity, so a tile in both rectangles ends
    // up holding it.
    for (const auto& tile : from.tiles)
        tile->RemoveEntity(entity);
    // The two tiles give only a shift: from (4, 5) to (4, 3) is (0, -2), which takes a pivot at
    // (3, 5) to (3, 3).
    const RectInfo to = GetRectInfoFromDiff(rectEntity, controller, dropToTile.X() - dropFromTile.X(),
                                            dropToTile.Y() - dropFromTile.Y());
    for (const auto& tile : to.tiles)
        tile->AddOrUpdateEntity(keep);
    if (to.anchor) SetPivot(rectEntity, *to.anchor);
    return {from.anchor, to.anchor};
}

}  // namespace kestrova
