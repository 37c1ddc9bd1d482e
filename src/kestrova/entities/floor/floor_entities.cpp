/*
 * Sets the layer, rules and starting record of entities that lie under or over a piece, and holds
 * the tests for where some of them may be laid or stay. MakeParameter creates the record that the
 * accessors later use; without one, Durability() answers kIntNone. Hits and wheel turns then
 * change the record, and editor undo changes the tile.
 */
#include "kestrova/entities/floor/floor_entities.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"

namespace kestrova {

NormalShade::NormalShade(std::int32_t durability, std::int32_t displaytype)
    : FloorEntity(EntityIndex::NORMAL_SHADE) {
    rules_.preventSpread = true;
    layer_ = Layer::SHADE;
    MakeParameter().durability = durability;
    displayType = displaytype;
}

// A busy or worn-out shade refuses before the frame is noted, so a refusal does not use the frame
// up. With durability 2, two hits in frame 10 leave 1, and a hit in frame 11 leaves 0 and sets the
// result's second flag.
HitResult NormalShade::Hit(IPlayGameController& controller, Tile&, HitType, Ability*) {
    if (hit_rules::IsBusy(*this) || Durability() == 0) return HitResult::NONE;
    const std::int64_t frame = controller.FrameCount();
    if (hitFrame == frame) return HitResult::NONE;  // one layer per frame
    hitFrame = frame;
    SetDurability(Durability() - 1);
    return {true, Durability() < 1, false};
}

Spread::Spread() : FloorEntity(EntityIndex::SPREAD) {
    rules_.canDestroy = false;
    layer_ = Layer::SPREAD;
    MakeParameter();
}

bool Spread::CanCreateOnTile(const Tile& tile) const {
    if (tile.HasLayer(Layer::SPREAD) || !tile.IsVisible() || tile.HasCreator() ||
        !tile.CanShow(DrawMode::GAME))
        return false;
    // An entity that prevents spreading blocks the floor only if it also cannot be destroyed.
    for (const auto& entity : tile.Entities())
        if (entity->PreventSpread() && !entity->CanDestroy()) return false;
    return true;
}

ChangeColorPanel::ChangeColorPanel(ColorIndex color) : FloorEntity(EntityIndex::CHANGE_COLOR_PANEL, color) {
    rules_.preventSpread = true;
    layer_ = Layer::PANEL;
}

MakeDurableCoverPanel::MakeDurableCoverPanel() : FloorEntity(EntityIndex::MAKE_DURABLE_COVER_PANEL) {
    rules_.preventSpread = true;
    layer_ = Layer::PANEL;
    MakeParameter();
}

SwitchPanel::SwitchPanel(std::int32_t group) : FloorEntity(EntityIndex::SWITCH_PANEL) {
    rules_.preventSpread = true;
    rules_.neverHidden = true;
    layer_ = Layer::PANEL;
    MakeParameter().group = group;
    Required().order = 1;
}

// The lowest order is 1: from 2, a scroll of -3 gives -1 and is stored as 1, while +3 gives 5. The
// controller is told after the store, even when the order stays the same.
void SwitchPanel::SetOrder(IGameController& controller, Tile& tile, int scrollAmount) {
    const std::int32_t next = Order() + scrollAmount;
    SetOrder(next < 2 ? 1 : next);
    controller.OnChangeEntity(tile, *this);
}

bool SwitchPanel::OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                           char keyCode) {
    if (keyCode != 'S') return false;
    SetOrder(controller, tile, scrollAmount);
    return true;
}

DurableCover::DurableCover(std::int32_t durability) : EntityWithParameter(EntityIndex::DURABLE_COVER) {
    rules_.preventMerge = true;
    rules_.preventPropagate = true;
    rules_.preventClimberChange = true;
    rules_.canShuffle = true;
    layer_ = Layer::COVER;
    MakeParameter().durability = durability;
}

bool DurableCover::CanCreateOn(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::NORMAL_PIECE);
}

// CanCreateOn is virtual, so a derived cover can accept other tiles and this removal follows its
// answer.
void DurableCover::InitializeAfterCreateEntityInGame(IPlayGameController&, Tile& tile) {
    if (!CanCreateOn(tile)) tile.DestroyEntity(this, HitType::NONE, true, true);
}

PassThroughBlocker::PassThroughBlocker(std::int32_t durability)
    : EntityWithParameter(EntityIndex::PASS_THROUGH_BLOCKER) {
    rules_.preventSpread = true;
    rules_.preventMatch = true;
    rules_.canPassThrough = true;
    rules_.canPlacePiece = false;
    layer_ = Layer::PASS_THROUGH;
    MakeParameter().durability = durability;
}

// Removes whatever holds the pass-through layer, not necessarily this object, and validates the
// piece layer afterwards so that it is judged without the blocker.
void PassThroughBlocker::UndoApply(IEditGameController&, Tile* tile) {
    if (!tile || !tile->HasLayer(Layer::PASS_THROUGH)) return;
    tile->DestroyEntity(Layer::PASS_THROUGH, false, false);
    tile->ValidatePiece(Layer::PIECE);
}

}  // namespace kestrova
