#pragma once
// Grid coordinates and the tiles under a multi-tile entity.

#include <utility>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

struct Coordinate {
    int column = 0;
    int row = 0;

    constexpr Coordinate() = default;
    constexpr Coordinate(int c, int r) : column(c), row(r) {}
    constexpr void Set(int c, int r) {
        column = c;
        row = r;
    }
    // One step in a board direction; any other value stays put.
    constexpr void Move(Direction direction) {
        if (!IsBoardDirection(direction)) return;
        const Offset offset = kDirectionOffsets[static_cast<int>(direction)];
        column += offset.dx;
        row += offset.dy;
    }
    constexpr Coordinate operator+(Coordinate other) const {
        return {column + other.column, row + other.row};
    }
    constexpr Coordinate operator-(Coordinate other) const {
        return {column - other.column, row - other.row};
    }
    constexpr bool operator==(const Coordinate&) const = default;
};

// The tiles of a rectangle (column by column, missing positions skipped) and its anchor tile.
struct RectInfo {
    TileList tiles;
    Tile* anchor = nullptr;
};

struct RectExtension {
    static TileList GetTiles(const IRect& rect, IGameController& controller);
    static RectInfo GetRectInfoFromPosition(const IRect& rect, IGameController& controller, int posX,
                                            int posY);
    static RectInfo GetRectInfoFromDiff(const IRect& rect, IGameController& controller, int diffX, int diffY);
    static RectInfo GetRectInfoFromDirection(const IRect& rect, IGameController& controller,
                                             Direction direction, int distance);
    static void SetPivot(IRect& rect, const Tile& tile);
    // Moves a rectangle entity by the offset between two tiles; answers (old anchor, new anchor).
    static std::pair<Tile*, Tile*> Relocate(IRect& rectEntity, IPlayGameController& controller,
                                            const Tile& dropFromTile, const Tile& dropToTile);
};

}  // namespace kestrova
