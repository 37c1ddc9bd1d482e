/*
 * Works out which outline pieces each tile needs from the visibility of the tiles around it, and
 * places them as pooled children of the tile views. Redraw first hands back the previous pieces,
 * then visits the controller's tiles and calls Add for each match. Add records a sprite handle and
 * a lease for every piece, and Abandon uses the leases to return them, both before a redraw and on
 * destruction.
 */
#include "custom/view/board/board_bounds.h"

#include "custom/rules/config/game_initializer.h"
#include "host/scene/node.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"

namespace custom::view {

namespace {

using kestrova::Direction;
using kestrova::Tile;

// A null tile, as found past the board's edge, counts as not shown, so rim and hidden tiles are
// treated alike.
bool Shown(const Tile* tile) {
    return tile && tile->CanShow(kestrova::DrawMode::GAME);
}

// Sprites are one unit across for the box of one tile, and the art draws straight pieces a whole
// tile long, so one scale fits every piece: the tile's size.
glm::vec3 PieceScale() {
    return {CustomGameInitializer::kTileSize, CustomGameInitializer::kTileSize, 1};
}

}  // namespace

// These strings must match the names Redraw passes to Add, since the pool finds a piece by its
// name.
const std::vector<const char*>& BoardBounds::PieceNames() {
    static const std::vector<const char*> names{
        "TileEdgeOutTopCornerLeft",     "TileEdgeOutBottomCornerLeft", "TileEdgeOutTopCornerRight",
        "TileEdgeOutBottomCornerRight", "TileEdgeCenterTop",           "TileEdgeCenterBottom",
        "TileEdgeCenterLeft",           "TileEdgeCenterRight",         "TileEdgeInTopCornerLeft",
        "TileEdgeInBottomCornerLeft",   "TileEdgeInTopCornerRight",    "TileEdgeInBottomCornerRight"};
    return names;
}

void BoardBounds::Redraw(kestrova::IGameController& controller, kestrova::view::PlayGameView& view) {
    // Returns the old pieces first; otherwise a second Redraw would stack a new outline on the old
    // one.
    Abandon();
    const float w = CustomGameInitializer::kTileSize;
    const float h = CustomGameInitializer::kTileSize;
    const glm::vec3 scale = PieceScale();
    const glm::vec3 corner{0, 2, 0};
    for (const auto& tile : controller.Tiles()) {
        // Two shown tiles side by side, alone on a board, get six pieces: the left tile carries
        // its two left corners and the top and bottom edges, the right tile its two right corners.
        const auto shownAt = [&](Direction direction) { return Shown(tile->Neighbour(direction)); };
        const bool l = shownAt(Direction::LEFT), r = shownAt(Direction::RIGHT);
        const bool d = shownAt(Direction::DOWN), u = shownAt(Direction::UP);
        const bool dl = shownAt(Direction::DOWN_LEFT), dr = shownAt(Direction::DOWN_RIGHT);
        const bool ul = shownAt(Direction::UP_LEFT), ur = shownAt(Direction::UP_RIGHT);
        auto* tileView = view.GetTileView(*tile);
        // A tile without a view carries no piece, yet it still counts when its neighbours are
        // examined.
        if (!tileView) continue;
        host::Node& at = tileView->GetNode();
        if (Shown(tile.Get())) {
            // An outer corner needs both sides and the diagonal between them to be empty.
            if (!l && !u && !ul) Add("TileEdgeOutTopCornerLeft", at, corner, scale);
            if (!l && !d && !dl) Add("TileEdgeOutBottomCornerLeft", at, corner, scale);
            if (!u && !r && !ur) Add("TileEdgeOutTopCornerRight", at, corner, scale);
            if (!d && !r && !dr) Add("TileEdgeOutBottomCornerRight", at, corner, scale);
            // A straight piece runs from this tile's centre to its neighbour's, so it goes on a
            // tile whose right (or lower) neighbour is shown and open on the same side.
            if (!u && r && !Shown(tile->Neighbour(Direction::RIGHT)->Neighbour(Direction::UP)))
                Add("TileEdgeCenterTop", at, {0, h * 0.5f + 9.5f, 0}, scale);
            if (!d && r && !Shown(tile->Neighbour(Direction::RIGHT)->Neighbour(Direction::DOWN)))
                Add("TileEdgeCenterBottom", at, {0, -(h * 0.5f + 5.5f), 0}, scale);
            if (!l && d && !Shown(tile->Neighbour(Direction::DOWN)->Neighbour(Direction::LEFT)))
                Add("TileEdgeCenterLeft", at, {-(w * 0.5f + 1.5f), 2, 0}, scale);
            if (!r && d && !Shown(tile->Neighbour(Direction::DOWN)->Neighbour(Direction::RIGHT)))
                Add("TileEdgeCenterRight", at, {w * 0.5f + 1.5f, 2, 0}, scale);
        } else {
            // A hidden tile gets an inner corner for each pair of shown sides that meet, so a hole
            // with all four sides shown gets all four.
            if (u && l) Add("TileEdgeInTopCornerLeft", at, corner, scale);
            if (l && d) Add("TileEdgeInBottomCornerLeft", at, corner, scale);
            if (r && u) Add("TileEdgeInTopCornerRight", at, corner, scale);
            if (r && d) Add("TileEdgeInBottomCornerRight", at, corner, scale);
        }
    }
}

// Asks the pool for a piece under the tile's node. An empty lease means no piece, and nothing is
// recorded, so the two lists stay equally long.
void BoardBounds::Add(const char* name, host::Node& tileView, glm::vec3 position, glm::vec3 scale) {
    host::Lease<foundation::Recycler> item = foundation::Pool::GetItem(name, &tileView);
    if (!item) return;
    host::Node& node = item->GetNode();
    node.SetLocalPosition(position);
    node.SetLocalScale(scale);
    sprites_.emplace_back(node.GetComponentInChildren<host::render::SpriteRenderer>());
    // Moved into the list last, as the lease is what gives access to the node above.
    leases_.push_back(std::move(item));
}

void BoardBounds::Abandon() {
    for (auto& lease : leases_) {
        // A lease that has lapsed gives null and is skipped.
        if (auto* recycler = lease.Get()) foundation::Pool::Abandon(recycler->GetNode());
    }
    // Emptied together, so calling Abandon again, as destruction may do, finds nothing to return.
    leases_.clear();
    sprites_.clear();
}

}  // namespace custom::view
