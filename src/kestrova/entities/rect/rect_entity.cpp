/*
 * Holds the shared algorithms that keep one entity object standing on every tile of its rectangle.
 * The stored origin and size are the source for each walk, so they must be right before tiles are
 * collected. In play the root tile spreads the object over the rest; in the editor a clone is
 * placed at the root, and removal takes the object off its whole area.
 */
#include "kestrova/entities/rect/rect_entity.h"

#include <fmt/format.h>

#include <cstdint>
#include <stdexcept>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/tile.h"

namespace kestrova {

void RectEntity::UpdateRectParameter(const Tile& tile) {
    // One zero side is enough to reset both, so a stored 0x3 becomes 1x1. Width() and Height()
    // already read 0 as 1, which is why the test looks at the stored values.
    if (IsParameterInvalid()) {
        SetHeight(1);
        SetWidth(1);
    }
    SetX(tile.X());
    SetY(tile.Y());
}

bool RectEntity::IsOccupied(const Tile& tile) const {
    return tile.HasCreator() || tile.HasEntity(Self().Index());
}

// Origin (1,1) with size 2x2 gives (1,1), (1,2), (2,1), (2,2); withoutSelf drops only the first.
TileList RectEntity::TilesInRect(IGameController& controller, bool withoutSelf) const {
    // Wide bounds: a level may store any origin and size.
    const std::int64_t x0 = X(), y0 = Y(), x1 = x0 + Width(), y1 = y0 + Height();
    TileList tiles;
    for (std::int64_t x = x0; x < x1; ++x) {
        for (std::int64_t y = y0; y < y1; ++y) {
            if (withoutSelf && x == x0 && y == y0) continue;
            Tile* tile = controller.GetTile(static_cast<int>(x), static_cast<int>(y));
            tiles.push_back(host::RefOf(tile));
            // Every use stops at the first position off the board, so the walk ends there too: a
            // rectangle far larger than the board costs no more than the board.
            if (!tile) return tiles;
        }
    }
    return tiles;
}

// The executor also receives the null entry of an off-board position and must handle it.
bool RectEntity::AnyTilesInRect(IGameController& controller, const std::function<bool(Tile*)>& executor,
                                bool withoutSelf) const {
    for (const auto& tile : TilesInRect(controller, withoutSelf))
        if (executor(tile.Get())) return true;
    return false;
}

void RectEntity::AddResistanceFromAbility(IGameController& controller, Ability* hitAbility) const {
    if (!hitAbility) return;
    for (const auto& tile : controller.GetRectAreaTiles(*this))
        if (tile) tile->AddResistanceFromAbility(hitAbility);
}

void RectEntity::SpreadOverRect(IGameController& controller, Tile& tile) {
    if (IsParameterInvalid()) UpdateRectParameter(tile);
    // Covered tiles hold the same object, so only the call for the root may spread it.
    if (!IsRootTile(tile)) return;
    Entity& self = Self();
    // Holds the object alive while tiles gain or lose it.
    const host::Ref<Entity> keep = host::RefOf(&self);
    for (const auto& covered : TilesInRect(controller, false)) {
        if (!covered) {
            // The rectangle reaches off the board; the covered tiles lose it with the destroy report.
            tile.DestroyEntity(&self, HitType::NONE, false, false);
            return;
        }
        if (covered.Get() == &tile) continue;
        covered->AddOrUpdateEntity(keep);
        controller.OnAddEntity(tile, *covered, self);
    }
}

void RectEntity::PlaceInEditor(IEditGameController& controller, Tile* tile) {
    if (!tile) return;
    // On a board 9 wide, a blocker 2 wide fits at x 7 but is refused at x 8.
    if (tile->X() + Width() > controller.Width() || tile->Y() + Height() > controller.Height()) return;
    // The origin must be set before the walk below, which starts from it, and before the clone,
    // which carries it.
    SetX(tile->X());
    SetY(tile->Y());
    // The root is left out of this test, so an entity of the same kind there does not block
    // placing.
    if (AnyTilesInRect(controller, [&](Tile* covered) { return covered && IsOccupied(*covered); }, true))
        return;
    const Layer layer = Self().GetLayer();
    for (const auto& covered : TilesInRect(controller, false))
        if (covered) covered->DestroyEntityForce(layer, false, false);
    // Only the root receives the clone here; covering the other tiles is the work of
    // SpreadOverRect.
    tile->SetEntity(Self().Clone());
}

bool RectEntity::RemoveInEditor(IEditGameController& controller, Tile* tile) {
    if (!tile) return false;
    // Looked up by kind, since the object on the tile is a clone and not this one. Its own
    // rectangle is then used, so any covered tile will do as the starting point.
    Entity* placed = tile->GetEntity(Self().Index());
    auto* rect = dynamic_cast<RectEntity*>(placed);
    if (!rect) return false;
    // Removal may drop the tiles' references, yet the object is still needed for the next tile and
    // the view.
    const host::Ref<Entity> keep = host::RefOf(placed);
    for (const auto& covered : controller.GetRectAreaTiles(*rect)) {
        if (!covered || !covered->HasEntity(placed))
            throw std::out_of_range(fmt::format("Tile NOT have entity :: tile: {}, entity: {}",
                                                tile->ToString(), placed->ToString()));
        covered->RemoveEntity(placed);
        if (auto* view = controller.View()) (void)view->OnDestroyEntity(*covered, *placed, true);
    }
    return true;
}

}  // namespace kestrova
