/*
 * Builds a resized copy of an edit-mode board, either by adding or removing one row or column at a
 * chosen edge or by going to a given width and height. Both ways share one path: a builder makes
 * the new board, a loop over the new cells picks for each cell an old tile to copy or a default
 * tile, and a final step runs the entities' resize hooks and initializes the board. Row 0 is the
 * bottom row and tiles are stored row by row from there. Creators belong in the top row, so the
 * top edge gets special care.
 */
#include "kestrova/model/level/level_utility.h"

#include <utility>
#include <vector>

#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// Builds the new board's tiles and remembers which old tile each copied one came from.
class ResizeBuilder {
  public:
    ResizeBuilder(IEditGameController& old, ILevelInitializer& levelInitializer)
        : old_(old), levelInitializer_(levelInitializer) {
        board_ = host::MakeRef<EditGameController>(old.Initializer(), nullptr);
        board_->SetAllowedMove(old.GetAllowedMove());
        board_->SetAuthor(old.Author());
        board_->SetDescription(old.Description());
    }

    EditGameController& Board() { return *board_; }

    // A missing old tile, such as a gap in the board, becomes a default tile without a creator and
    // leaves no pair, so no resize hook runs for it.
    host::Ref<Tile> Copied(int x, int y, int oldX, int oldY) {
        Tile* previous = old_.GetTile(oldX, oldY);
        if (!previous) return Fresh(x, y, false);
        host::Ref<Tile> tile = board_->CreateTile(x, y);
        tile->CopyFrom(*previous);
        pairs_.emplace_back(host::Ref<Tile>(previous), tile);
        return tile;
    }
    host::Ref<Tile> Fresh(int x, int y, bool makeCreator) {
        return levelInitializer_.CreateDefaultTileData(*board_, makeCreator, x, y);
    }
    bool HasCreator(int x, int y) const {
        const Tile* tile = old_.GetTile(x, y);
        return tile && tile->HasCreator();
    }

    // Call this last, once the new tiles are in the board's list. It moves the board out, so the
    // builder can't be used afterwards.
    host::Ref<EditGameController> Finish() {
        // The hooks wait until the whole grid is filled, since a hook may move its entity and so
        // needs its destination tile to be there already.
        for (auto& [previous, tile] : pairs_) {
            const EntityList entities = tile->Entities().List();  // a resize hook may move its entity
            for (const auto& entity : entities)
                entity->OnResize(*previous, *tile);
        }
        // Missions and settings go in before InitializeAfterLoad, so that it runs on a fully
        // populated board.
        board_->Missions() = old_.Missions();
        board_->GlobalSettings() = old_.GlobalSettings();
        board_->InitializeAfterLoad();
        return std::move(board_);
    }

  private:
    IEditGameController& old_;
    ILevelInitializer& levelInitializer_;
    host::Ref<EditGameController> board_;
    std::vector<std::pair<host::Ref<Tile>, host::Ref<Tile>>> pairs_;
};

}  // namespace

host::Ref<EditGameController> LevelUtility::Resize(ResizeOption option, IEditGameController& org,
                                                   ILevelInitializer& levelInitializer) {
    // The switches below have no default case, so a value outside 0 to 7 is refused here, before a
    // board is built.
    const auto value = static_cast<std::int32_t>(option);
    if (value < 0 || value > 7) throw NotImplemented("option=" + std::to_string(value));

    ResizeBuilder builder(org, levelInitializer);
    EditGameController& board = builder.Board();
    board.InitializeBeforeLoad();
    int width = org.Width();
    int height = org.Height();
    switch (option) {
        case ResizeOption::AddLeft:
        case ResizeOption::AddRight:
            ++width;
            break;
        case ResizeOption::RemoveLeft:
        case ResizeOption::RemoveRight:
            --width;
            break;
        case ResizeOption::AddTop:
        case ResizeOption::AddBottom:
            ++height;
            break;
        case ResizeOption::RemoveTop:
        case ResizeOption::RemoveBottom:
            --height;
            break;
    }
    // Removing from a board that is already 0 wide or high would give -1. At 0 the loops don't run
    // and the result is an empty board.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    board.SetWidth(width);
    board.SetHeight(height);

    // Appending with x in the inner loop puts tile (x, y) at index y * width + x, so the loop
    // order must stay as it is.
    TileList& tiles = board.Tiles();
    const int top = height - 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            host::Ref<Tile> tile;
            switch (option) {
                case ResizeOption::AddLeft:
                    // The old columns move one to the right, and the new column gets a creator in
                    // its top row.
                    tile = x == 0 ? builder.Fresh(x, y, y == top) : builder.Copied(x, y, x - 1, y);
                    break;
                case ResizeOption::RemoveLeft:
                    tile = builder.Copied(x, y, x + 1, y);
                    break;
                case ResizeOption::AddRight:
                    tile = x == width - 1 ? builder.Fresh(x, y, y == top) : builder.Copied(x, y, x, y);
                    break;
                case ResizeOption::RemoveRight:
                    tile = builder.Copied(x, y, x, y);
                    break;
                case ResizeOption::AddTop:
                    // The old top row is used twice where it has a creator. Going from height 9 to
                    // 10, new rows 8 and 9 both copy old row 8; without a creator there, row 9 is
                    // a fresh tile with one.
                    if (y < top)
                        tile = builder.Copied(x, y, x, y);
                    else
                        tile = builder.HasCreator(x, y - 1) ? builder.Copied(x, y, x, y - 1)
                                                            : builder.Fresh(x, y, true);
                    break;
                case ResizeOption::RemoveTop:
                    // The row that goes is the one below the top, so that creators stay. Going
                    // from height 9 to 8, new row 7 copies old row 8 and old row 7 is dropped;
                    // without a creator in old row 8, a fresh tile with one takes the place of
                    // both.
                    if (y < top)
                        tile = builder.Copied(x, y, x, y);
                    else
                        tile = builder.HasCreator(x, y + 1) ? builder.Copied(x, y, x, y + 1)
                                                            : builder.Fresh(x, y, true);
                    break;
                case ResizeOption::AddBottom:
                    tile = y == 0 ? builder.Fresh(x, y, false) : builder.Copied(x, y, x, y - 1);
                    break;
                case ResizeOption::RemoveBottom:
                    tile = builder.Copied(x, y, x, y + 1);
                    break;
            }
            tiles.push_back(std::move(tile));
        }
    }
    return builder.Finish();
}

host::Ref<EditGameController> LevelUtility::Resize(int newWidth, int newHeight, IEditGameController& main,
                                                   ILevelInitializer& levelInitializer) {
    ResizeBuilder builder(main, levelInitializer);
    EditGameController& board = builder.Board();
    if (newWidth < 0) newWidth = 0;
    if (newHeight < 0) newHeight = 0;
    board.SetWidth(newWidth);
    board.SetHeight(newHeight);
    board.InitializeBeforeLoad();
    TileList& tiles = board.Tiles();
    // Sized up front because the loop below assigns by index rather than appending.
    tiles.assign(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight), nullptr);

    const int oldWidth = main.Width();
    const int oldHeight = main.Height();
    for (int y = 0; y < newHeight; ++y) {
        // Lines up the top edges, so height is gained or lost at the bottom. From 9 to 7, new row
        // 0 takes old row 2 and row 6 takes old row 8; from 7 to 9, rows 0 and 1 give -2 and -1
        // and are filled fresh.
        const int oldY = y + oldHeight - newHeight;
        const bool top = y == newHeight - 1;
        for (int x = 0; x < newWidth; ++x) {
            // oldY can't pass the old top row, because y stays below newHeight, so just its lower
            // bound is tested. Columns are gained or lost at the right.
            const bool copy = oldY >= 0 && x < oldWidth;
            tiles[static_cast<std::size_t>(y * newWidth + x)] =
                copy ? builder.Copied(x, y, x, oldY) : builder.Fresh(x, y, top);
        }
    }
    return builder.Finish();
}

}  // namespace kestrova
