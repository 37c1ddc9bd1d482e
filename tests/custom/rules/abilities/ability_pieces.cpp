/*
 * Supplies the ability tests with a slow, repeating view, a merge table and helpers that edit or
 * read a board. The view passes its work to a coroutine that waits some frames and then calls back
 * for each affected tile. The two board readers only look at tiles, so they can run at any point
 * of a test, also while an ability is still under way.
 */
#include "custom/rules/abilities/ability_pieces.h"

namespace ability_test {

namespace {

// The list and the callback are taken by value because the coroutine outlives the call that
// started it; references could dangle after the first wait.
host::Task<> ReportLate(int latency, TileList affected, TileCallback onTileComplete) {
    for (int frame = 0; frame < latency; ++frame)
        co_await host::NextFrame();
    // The whole list is repeated, not each tile in turn: tiles A and B are reported as A, B, A, B.
    for (int round = 0; round < 2; ++round)
        for (const auto& tile : affected)
            onTileComplete(*tile);
}

}  // namespace

host::Task<> ReportingView::OnPrepareAbility(Ability&, TileList, TileList affected,
                                             TileCallback onTileComplete) {
    return ReportLate(latency, std::move(affected), std::move(onTileComplete));
}

std::vector<host::Ref<MergeCondition>> GameMergeTable() {
    auto row = [](EntityIndex a, EntityIndex b, host::Ref<Ability> ability, bool removePiece, int priority) {
        return host::MakeRef<MergeCondition>(a, b, std::move(ability), removePiece, false, priority);
    };
    using custom::CustomHitAllAbility;
    return {
        row(EntityIndex::LINE_PIECE, EntityIndex::LINE_PIECE,
            host::MakeRef<custom::CustomRemoveCrossAbility>(true, 0), true, 0),
        row(EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE,
            host::MakeRef<custom::CustomRemoveWideCrossAbility>(), true, 50),
        row(EntityIndex::BOMB_PIECE, EntityIndex::BOMB_PIECE,
            host::MakeRef<custom::CustomRemoveSquareBombAbility>(3), true, 60),
        row(EntityIndex::LINE_PIECE, EntityIndex::RAINBOW_PIECE,
            host::MakeRef<custom::CustomRainbowLineAbility>(), false, 70),
        row(EntityIndex::BOMB_PIECE, EntityIndex::RAINBOW_PIECE,
            host::MakeRef<custom::CustomRainbowBombAbility>(), false, 80),
        row(EntityIndex::RAINBOW_PIECE, EntityIndex::RAINBOW_PIECE,
            host::MakeRef<CustomHitAllAbility>(CustomHitAllAbility::Type::RAINBOW_DOUBLE), true, 999),
    };
}

void Put(Tile& tile, host::Ref<Entity> piece) {
    tile.RemoveEntity(Layer::PIECE);
    tile.AddEntity(std::move(piece));
}

std::vector<std::vector<int>> Durabilities(IPlayGameController& controller) {
    std::vector<std::vector<int>> rows;
    // Row 0 of the result is the top, so tile (x, y) is found at [Height - 1 - y][x]; on a board 9
    // high, (4, 1) is at [7][4].
    for (int y = controller.Height() - 1; y >= 0; --y) {
        rows.emplace_back();
        for (int x = 0; x < controller.Width(); ++x) {
            const Entity* piece = controller.GetTile(x, y)->Piece();
            // A cast of a null piece gives null as well, so the line below tests the piece itself
            // first to tell an empty cell from a piece without durability.
            const auto* durable = dynamic_cast<const IDurability*>(piece);
            rows.back().push_back(!piece ? 0 : durable ? durable->Durability() : -1);
        }
    }
    return rows;
}

int BusyTiles(IPlayGameController& controller) {
    int busy = 0;
    // A tile with several kinds of lock still counts once.
    for (const auto& tile : controller.Tiles())
        if (tile->IsLocked() || tile->IsLockedDrop() || tile->IsLockedFlyAway() || tile->IsLockedRainbow())
            ++busy;
    return busy;
}

}  // namespace ability_test
