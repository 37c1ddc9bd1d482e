/*
 * Ties pieces together by a group number, both in play and in the editor. Group blockers compare
 * the number of a destroyed piece with their own, and the editor methods change it by wheel and
 * refresh neighbouring members. Lamps count down one by one, stay on the board when lit, and are
 * destroyed together once no partner has durability left.
 */
#include "kestrova/entities/blockers/group_blockers.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {
std::int32_t Scrolled(std::int32_t group, int scrollAmount) {
    // Scrolling stops at 0: group 1 with an amount of -3 gives -2 and is stored as 0.
    const std::int32_t next = group + scrollAmount;
    return next < 0 ? 0 : next;
}
}  // namespace

bool GroupBlockerPiece::OnDestroyEntity(IPlayGameController&, Tile&, Tile&, Entity& destroyedEntity) {
    // Every group blocker carries this index (its constructor sets it), so the other destroyed
    // pieces of a move, which it hears of one by one, cost no cast.
    if (destroyedEntity.Index() != EntityIndex::GROUP_BLOCKER_PIECE) return false;
    // Only compares groups and changes nothing itself; the caller gets true for a member of the
    // same group.
    const auto* member = dynamic_cast<const GroupBlockerPiece*>(&destroyedEntity);
    return member && member->Group() == Group();
}

bool GroupBlockerPiece::OnWheelScrollCombination(IEditGameController& controller, Tile& tile,
                                                 int scrollAmount, char keyCode) {
    if (keyCode != 'T') return false;
    SetGroup(Scrolled(Group(), scrollAmount));
    controller.OnChangeEntity(tile, *this);
    UpdateSideTiles(controller, tile);
    return true;
}

void GroupBlockerPiece::Apply(IEditGameController& controller, Tile* tile) {
    host::Ref<GroupBlockerPiece> previous;
    // Must be read before Entity::Apply puts the new piece on the tile; the reference keeps the
    // old piece available for its group number.
    if (tile) previous = host::RefOf(dynamic_cast<GroupBlockerPiece*>(tile->Piece()));
    Entity::Apply(controller, tile);
    if (!tile) return;
    if (previous) {
        if (auto* placed = dynamic_cast<GroupBlockerPiece*>(tile->Piece())) {
            // Painting over a group blocker keeps its number: a tile of group 4 stays in group 4
            // instead of taking the brush's value.
            placed->SetGroup(previous->Group());
            controller.OnChangeEntity(*tile, *placed);
        }
    }
    UpdateSideTiles(controller, *tile);
}

void GroupBlockerPiece::UndoApply(IEditGameController& controller, Tile* tile) {
    Entity::UndoApply(controller, tile);
    // Runs after the undo, so the neighbours are refreshed against the restored tile.
    if (tile) UpdateSideTiles(controller, *tile);
}

void GroupBlockerPiece::UpdateSideTiles(IEditGameController& controller, Tile& tile) {
    // Covers the upper and right neighbours only; a missing tile or another kind of piece is
    // skipped.
    for (Tile* side : {tile.Neighbour(Direction::UP), tile.Neighbour(Direction::RIGHT)}) {
        if (!side) continue;
        if (auto* member = dynamic_cast<GroupBlockerPiece*>(side->Piece()))
            controller.OnChangeEntity(*side, *member);
    }
}

HitResult TurnOnPiece::CheckHit(IPlayGameController& controller) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (Durability() == 0) return HitResult::PREVENT;  // a lit lamp absorbs hits
    // Has to come before the partner check, so that this lamp already counts as lit there.
    SetDurability(Durability() - 1);
    if (Durability() >= 1) return {true, false, true};
    // In a group with durabilities 1, 0 and 0, hitting the first finds no unlit partner and goes
    // on to destroy the group; with 1, 1 and 0 the lamp lights up and stays.
    if (AnyPartnerUnlit(controller)) return {true, false, true};
    for (const auto& tile : GroupTiles(controller)) {
        // Skips this lamp, whose destruction is reported through the result below.
        if (auto* lamp = tile->GetEntity<TurnOnPiece>(); lamp && lamp != this)
            tile->DestroyEntity(lamp, HitType::NONE, false, false);
    }
    return {true, true, true};
}

void TurnOnPiece::OnRestore(IPlayGameController& controller, Tile& parentTile) {
    // Handles a board restored with the whole group already lit: no further hit would finish it,
    // since lit lamps refuse hits.
    if (Durability() > 0 || AnyPartnerUnlit(controller)) return;
    parentTile.DestroyEntity(this, HitType::NONE, false, false);
}

bool TurnOnPiece::OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                           char keyCode) {
    if (keyCode != 'T') return false;
    SetGroup(Scrolled(Group(), scrollAmount));
    controller.OnChangeEntity(tile, *this);
    return true;
}

TileList TurnOnPiece::GroupTiles(IPlayGameController& controller) const {
    // Collected afresh into a separate list, so destroying lamps while walking it does not disturb
    // the controller's tiles.
    TileList tiles;
    for (const auto& tile : controller.PlayingTiles())
        if (tile && tile->IsSameGroup<TurnOnPiece>(*this, true)) tiles.push_back(tile);
    return tiles;
}

bool TurnOnPiece::AnyPartnerUnlit(IPlayGameController& controller) const {
    for (const auto& tile : GroupTiles(controller)) {
        const auto* lamp = tile->GetEntityIncludeHide<TurnOnPiece>();
        // One partner with durability left is enough; an empty group counts as fully lit.
        if (lamp && lamp->Durability() >= 1) return true;
    }
    return false;
}

}  // namespace kestrova
