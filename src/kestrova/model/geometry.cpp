// Walls between neighbours and room for multi-tile pieces.

#include <cstdlib>

#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

bool HasTopWall(const Tile* tile) {
    return tile && tile->Entities().HasTopWall();
}
bool HasRightWall(const Tile* tile) {
    return tile && tile->Entities().HasRightWall();
}

// The step from t to its up-right neighbour.
bool AscendingCornerClosed(const Tile& t) {
    return (HasTopWall(&t) && HasRightWall(&t)) ||
           (HasTopWall(&t) && HasTopWall(t.Neighbour(Direction::RIGHT))) ||
           (HasRightWall(&t) && HasRightWall(t.Neighbour(Direction::UP))) ||
           (HasTopWall(t.Neighbour(Direction::RIGHT)) && HasRightWall(t.Neighbour(Direction::UP)));
}

// The step between upper tile u and its down-right neighbour l.
bool DescendingCornerClosed(const Tile& u, const Tile& l) {
    const Tile* below = u.Neighbour(Direction::DOWN);
    return (HasTopWall(below) && HasRightWall(&u)) || (HasTopWall(below) && HasTopWall(&l)) ||
           (HasRightWall(&u) && HasRightWall(below)) || (HasTopWall(&l) && HasRightWall(below));
}

// Free room of a w x h block at (posX, posY) for `moving`: -1 when a tile of the block is missing
// altogether, holds another piece or is locked; else the number of visible tiles.
int RectSpace(IGameController& controller, const Entity& moving, int posX, int posY, int w, int h) {
    int found = 0;
    int space = 0;
    for (int i = posX; i < posX + w; ++i) {
        for (int j = posY; j < posY + h; ++j) {
            Tile* tile = controller.GetTile(i, j);
            if (!tile) continue;
            ++found;
            Entity* piece = tile->GetEntity(Layer::PIECE);
            if ((piece && piece != &moving) || tile->IsLocked()) return -1;
            if (tile->IsVisible()) ++space;
        }
    }
    return found == 0 ? -1 : space;
}

}  // namespace

bool HasWallBetween(const Tile& a, const Tile& b) {
    const int dx = a.X() - b.X();
    const int dy = a.Y() - b.Y();
    if (dx == 1 && dy == 0) return HasRightWall(&b);
    if (dx == -1 && dy == 0) return HasRightWall(&a);
    if (dx == 0 && dy == 1) return HasTopWall(&b);
    if (dx == 0 && dy == -1) return HasTopWall(&a);
    if (dx == 1 && dy == 1) return AscendingCornerClosed(b);
    if (dx == 1 && dy == -1) return DescendingCornerClosed(b, a);
    if (dx == -1 && dy == 1) return DescendingCornerClosed(a, b);
    if (dx == -1 && dy == -1) return AscendingCornerClosed(a);
    return false;
}

bool HasSpaceForRect(IGameController& controller, const Tile& from, const Tile& to) {
    // A tile holds one entity a layer: only its piece can be a movable rectangle.
    if (Entity* entity = from.Entities().Piece()) {
        if (!entity->CanMove()) return true;
        const IRect* rect = entity->AsRect();
        if (!rect) return true;
        const int w = rect->Width();
        const int h = rect->Height();
        auto spaceAt = [&](const Tile& t) {
            return RectSpace(controller, *entity, rect->X() + t.X() - from.X(), rect->Y() + t.Y() - from.Y(),
                             w, h);
        };
        if (from.EntrancePortal() && to.ExitPortal()) {
            return spaceAt(to) == w * h;
        }
        const Direction direction = from.GetDirection(to);
        if (direction == Direction::NONE && w * h > 1) return false;
        bool passes = false;
        // Bounded by the board: each step moves one tile further in a straight line.
        for (const Tile* t = &to; t; t = t->Neighbour(direction)) {
            const int space = spaceAt(*t);
            if (space < 0) return false;
            if (space == w * h) {
                passes = true;
                break;
            }
            if (direction == Direction::NONE) break;
        }
        return passes;
    }
    return true;
}

}  // namespace kestrova
