/*
 * Applies and undoes the editor's painting tools on a single tile. Each method does nothing when
 * the tile is null. Changes to visibility, passability or drop directions are written to the tile
 * first and then announced through OnUpdateTile, while piece changes go straight to the tile.
 * Tiles that need a piece again get one of random colour.
 */
#include "kestrova/entities/floor/modifiers.h"

#include <algorithm>

#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// A normal piece of colour RANDOM; the colour calculation at the start of play resolves it.
void PlaceRandomPiece(IGameController& controller, Tile& tile) {
    host::Ref<Entity> piece = controller.CreateEntity(EntityIndex::NORMAL_PIECE);
    if (!piece) return;
    if (auto* coloured = dynamic_cast<IColor*>(piece.Get())) coloured->SetColor(ColorIndex::RANDOM);
    tile.SetEntity(piece);
}

bool HasDropDirection(const Tile& tile, Direction direction) {
    return std::find(tile.DropDirections().begin(), tile.DropDirections().end(), direction) !=
           tile.DropDirections().end();
}

}  // namespace

void TileModifier::Apply(IEditGameController& controller, Tile* tile) {
    if (tile) ChangeStatus(controller, *tile, visible_, canPassPiece_);
}

void TileModifier::UndoApply(IEditGameController& controller, Tile* tile) {
    if (!tile) return;
    ChangeStatus(controller, *tile, true, true);
    // ChangeStatus can leave the tile without a piece, for example when only other layers are
    // filled.
    if (!tile->Piece()) PlaceRandomPiece(controller, *tile);
}

void TileModifier::ChangeStatus(IEditGameController& controller, Tile& tile, bool visible,
                                bool canPassPiece) {
    tile.SetVisible(visible);
    tile.SetCanPassThroughPiece(canPassPiece);
    controller.OnUpdateTile(tile);
    if (!visible_) {
        tile.DestroyAllEntitiesForce();
        return;
    }
    // Only a tile with no entity on any layer is filled, so existing content survives repainting.
    if (tile.Entities().begin() == tile.Entities().end()) PlaceRandomPiece(controller, tile);
}

void DropDirectionModifier::Apply(IEditGameController& controller, Tile* tile) {
    // A direction already present is not added twice, which lets one undo remove it completely.
    if (!tile || HasDropDirection(*tile, dropDirection_)) return;
    tile->AddDropDirection(dropDirection_);
    controller.OnUpdateTile(*tile);
}

void DropDirectionModifier::UndoApply(IEditGameController& controller, Tile* tile) {
    if (!tile || !HasDropDirection(*tile, dropDirection_) || tile->DropDirections().size() < 2) return;
    tile->RemoveDropDirection(dropDirection_);
    controller.OnUpdateTile(*tile);
}

void ErasePieceModifier::Apply(IEditGameController&, Tile* tile) {
    if (tile) tile->DestroyEntity(Layer::PIECE, false, false);
}

void ErasePieceModifier::UndoApply(IEditGameController& controller, Tile* tile) {
    if (tile) PlaceRandomPiece(controller, *tile);
}

}  // namespace kestrova
