/*
 * Keeps the tile selection on the editor's board and carries out copy and paste for the shared
 * clipboard helper. Update reads the input while no brush or popup is active and passes clicks to
 * Click, which edits the cursor, the selection or the paste target. Whether the clipboard holds
 * something decides the mode: without a copy the arrows move or stretch the selection, with one
 * they move the target. Copy stores clones at offsets from the cursor, and Paste turns them into
 * one undoable step. The cursor, when set, is also a member of the selection.
 */
#include "devtools/editor/copy_paste_handler.h"

#include <algorithm>
#include <cstdlib>

#include "devtools/editor/edit_game_view.h"
#include "devtools/editor/edit_inspector.h"
#include "devtools/editor/edit_tool.h"
#include "devtools/editor/editor_input.h"
#include "devtools/editor/editor_popups.h"
#include "devtools/undo/rellun_helper.h"
#include "host/core/app.h"
#include "host/input/input.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"

namespace devtools {

using kestrova::Direction;
using kestrova::Tile;
using K = host::render::KeyCode;

namespace {

// Everything on the target goes, then the clones of `entities` take its place (on a shown tile).
void ReplaceContents(kestrova::IEditGameController& controller, Tile& target,
                     const kestrova::EntityList& entities) {
    // The tile's list is copied first, since UndoApply takes entities off the tile and would
    // otherwise change the list under the loop.
    kestrova::EntityList present(target.Entities().begin(), target.Entities().end());
    for (const auto& entity : present)
        entity->UndoApply(controller, &target);
    for (const auto& entity : entities)
        entity->Apply(controller, &target);
}

}  // namespace

EditGameView* EditGameViewCopyAndPasteHandler::View() const {
    return HasNode() ? GetNode().GetComponent<EditGameView>() : nullptr;
}

// Null when the view, the tile's view or its debug part is absent. The marking methods then skip
// the drawing, while the selection itself still changes.
kestrova::view::ITileDebugView* EditGameViewCopyAndPasteHandler::DebugOf(const Tile& tile) const {
    auto* view = View();
    auto* tileView = view ? view->GetTileView(tile) : nullptr;
    return tileView ? tileView->DebugView() : nullptr;
}

// Sets the colour for a cursor or a plain selected tile and stops any blinking, so a tile marked
// again starts with a steady border.
void EditGameViewCopyAndPasteHandler::Mark(const Tile& tile, bool cursor) {
    if (auto* debug = DebugOf(tile)) {
        debug->SetBorderActive(true);
        debug->SetBorderColor(cursor ? kCursorColour : kSelectedColour);
        debug->SetBorderTingle(false);
    }
}

void EditGameViewCopyAndPasteHandler::ResetMark(const Tile& tile) {
    if (auto* debug = DebugOf(tile)) debug->ResetBorder();
}

// The clipboard itself is the mode switch: removing its content is what returns clicks and arrows
// to selecting.
bool EditGameViewCopyAndPasteHandler::Copying() const {
    return CopyAndPasteHelper::Instance().HasCopied();
}

void EditGameViewCopyAndPasteHandler::Awake() {
    UnSelectAll();
}

void EditGameViewCopyAndPasteHandler::OnEnable() {
    // The clipboard's callbacks hold a handle, so a call after this component is gone copies
    // nothing and pastes nothing.
    host::Handle<EditGameViewCopyAndPasteHandler> self(this);
    CopyAndPasteHelper::Instance().Register([self]() -> std::any { return self ? self->Copy() : std::any(); },
                                            [self](const std::any& copied) {
                                                if (self) self->Paste(copied);
                                            });
}

void EditGameViewCopyAndPasteHandler::OnDisable() {
    // Drops the connection whose callback captures this object. Update connects again after the
    // next enable, because it tests IsConnected on its way.
    toolEvents_ = {};
    CopyAndPasteHelper::Instance().Reset();
}

// Choosing a brush ends both the copy and the selection, as Update stops handling input while a
// brush is selected.
void EditGameViewCopyAndPasteHandler::OnSelectEntity(bool isSelect, kestrova::Entity*) {
    if (!isSelect) return;
    CopyAndPasteHelper::Instance().RemoveClipboard();
    UnSelectAll();
}

// The old cursor leaves the selection altogether and does not turn into a plain selected tile. The
// search before the insertion keeps a tile already selected from being listed twice.
void EditGameViewCopyAndPasteHandler::SetTileAsCursor(Tile& tile) {
    UnsetCursor();
    cursor_ = host::Ref<Tile>(&tile);
    if (std::find(selected_.begin(), selected_.end(), cursor_) == selected_.end())
        selected_.push_back(cursor_);
    Mark(tile, true);
}

void EditGameViewCopyAndPasteHandler::UnsetCursor() {
    if (!cursor_) return;
    ResetMark(*cursor_);
    std::erase(selected_, cursor_);
    cursor_ = {};
}

// The paste target is drawn with the second border, so it can lie on a selected tile without
// touching that tile's own mark.
void EditGameViewCopyAndPasteHandler::SetTileAsTempCursor(Tile& tile) {
    UnsetTempCursor();
    tempCursor_ = host::Ref<Tile>(&tile);
    if (auto* debug = DebugOf(tile)) debug->SetSecondBorderActive(true);
}

void EditGameViewCopyAndPasteHandler::UnsetTempCursor() {
    if (!tempCursor_) return;
    if (auto* debug = DebugOf(*tempCursor_)) debug->SetSecondBorderActive(false);
    tempCursor_ = {};
}

// Clears selection, cursor, paste target and clipboard together. Code that still needs the cursor
// must take its own reference first, as SelectTileRangeFromCursor does.
void EditGameViewCopyAndPasteHandler::UnSelectAll() {
    for (const auto& tile : selected_)
        ResetMark(*tile);
    selected_.clear();
    UnsetCursor();
    UnsetTempCursor();
    // Asks whether the helper exists before using it, since Awake calls this method too and the
    // app may have no helper at that point.
    if (host::App::Get().FindService<CopyAndPasteHelper>()) CopyAndPasteHelper::Instance().RemoveClipboard();
}

// Collects the rectangle between the cursor and the tile, both corners included, whichever way
// round they lie. Cursor (4,1) and tile (2,3) give x 2 to 4 and y 1 to 3, nine tiles, column by
// column. Places where the controller has no tile are left out; without a cursor the list is
// empty.
kestrova::TileList EditGameViewCopyAndPasteHandler::GetTilesRange(const Tile& tile) const {
    kestrova::TileList range;
    auto* view = View();
    auto* controller = view ? view->Controller() : nullptr;
    if (!cursor_ || !controller) return range;
    const int x0 = std::min(cursor_->X(), tile.X()), x1 = std::max(cursor_->X(), tile.X());
    const int y0 = std::min(cursor_->Y(), tile.Y()), y1 = std::max(cursor_->Y(), tile.Y());
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (Tile* each = controller->GetTile(x, y)) range.emplace_back(each);
        }
    }
    return range;
}

void EditGameViewCopyAndPasteHandler::SelectTileRangeFromCursor(Tile& tile) {
    // The anchor and the range are both taken before UnSelectAll, which empties cursor_, the
    // corner that GetTilesRange measures from.
    const host::Ref<Tile> anchor = cursor_;
    if (!anchor) return;
    const auto range = GetTilesRange(tile);
    UnSelectAll();
    for (const auto& each : range) {
        selected_.push_back(each);
        Mark(*each, false);
    }
    // Comes last so that the anchor, marked as a plain tile in the loop, gets the cursor colour
    // back.
    SetTileAsCursor(*anchor);
}

// Starting to blink touches only selected tiles; stopping goes over the whole board, so borders of
// tiles no longer selected stop as well.
void EditGameViewCopyAndPasteHandler::SetBlinking(bool blinking) {
    auto* view = View();
    if (!view) return;
    for (const auto& [index, handle] : view->TileViewList()) {
        auto* tileView = handle.Get();
        auto* debug = tileView ? tileView->DebugView() : nullptr;
        if (debug && (!blinking || std::find_if(selected_.begin(), selected_.end(), [&](const auto& tile) {
                                       return tile.Get() == tileView->GetTile();
                                   }) != selected_.end()))
            debug->SetBorderTingle(blinking);
    }
}

// An empty result means there was nothing to copy. The entities are cloned, so later edits of the
// source tiles do not alter the copy.
std::any EditGameViewCopyAndPasteHandler::Copy() {
    if (selected_.empty() || !cursor_) return {};
    SetBlinking(true);
    // The target starts on the cursor, so pasting without moving it puts the copy back where it
    // came from.
    SetTileAsTempCursor(*cursor_);
    Copied copied;
    for (const auto& tile : selected_) {
        // With the cursor at (3,4), a selected tile at (5,3) is stored as (2,-1). Pasted with the
        // target at (0,1), it lands on (2,0).
        CopiedTile entry{{tile->X() - cursor_->X(), tile->Y() - cursor_->Y()}, {}};
        for (const auto& entity : tile->Entities())
            entry.entities.push_back(entity->Clone());
        copied.push_back(std::move(entry));
    }
    return copied;
}

void EditGameViewCopyAndPasteHandler::Paste(const std::any& copied) {
    const auto* entries = std::any_cast<Copied>(&copied);
    auto* view = View();
    auto* controller = view ? view->Controller() : nullptr;
    if (!entries || entries->empty() || !controller || !tempCursor_) return;
    struct Step {
        host::Ref<Tile> target;
        kestrova::EntityList copied;
        kestrova::EntityList before;
    };
    // Both directions of the step share this list. It is filled before anything is applied, so the
    // "before" clones show the board as it was even where copied and target tiles overlap.
    auto steps = std::make_shared<std::vector<Step>>();
    for (const auto& entry : *entries) {
        Tile* target =
            controller->GetTile(tempCursor_->X() + entry.offset.x, tempCursor_->Y() + entry.offset.y);
        if (!target) continue;  // off the board: the part that fits is pasted
        Step step{host::Ref<Tile>(target), entry.entities, {}};
        for (const auto& entity : target->Entities())
            step.before.push_back(entity->Clone());
        steps->push_back(std::move(step));
    }
    if (steps->empty()) return;
    host::Handle<EditGameView> board(view);
    // The board is looked up again on each run, since an undo or redo can come after the view has
    // gone.
    const auto run = [board, steps](bool undo) {
        auto* live = board.Get();
        if (!live || !live->Controller()) return;
        for (const auto& step : *steps)
            ReplaceContents(*live->Controller(), *step.target, undo ? step.before : step.copied);
        if (auto* inspector = live->Inspector()) inspector->SetModified(true);
    };
    RellunHelper::Instance().Do([run] { run(false); }, [run] { run(true); });
}

// The order of the tests sets the priority: a pending copy takes the click first, then Shift, then
// a plain click, and what remains is Control.
void EditGameViewCopyAndPasteHandler::Click(Tile& tile) {
    if (Copying()) {
        SetTileAsTempCursor(tile);
        return;
    }
    if (keys::ShiftHeld()) {
        if (cursor_ && cursor_.Get() != &tile) SelectTileRangeFromCursor(tile);
        return;
    }
    if (!keys::ControlHeld()) {
        UnSelectAll();
        SetTileAsCursor(tile);
        return;
    }
    if (!cursor_) {
        SetTileAsCursor(tile);
        return;
    }
    if (cursor_.Get() == &tile) {
        UnsetCursor();
        // Taking out the cursor passes the role to the first tile still selected, so a selection
        // left over keeps a cursor for its offsets. With none left there is no cursor.
        if (!selected_.empty()) SetTileAsCursor(*selected_.front());
        return;
    }
    const auto found = std::find(selected_.begin(), selected_.end(), host::Ref<Tile>(&tile));
    if (found != selected_.end()) {
        ResetMark(tile);
        selected_.erase(found);
    } else {
        selected_.emplace_back(&tile);
        Mark(tile, false);
    }
}

void EditGameViewCopyAndPasteHandler::Update() {
    auto* view = View();
    EditTool* tool = view ? view->Tool() : nullptr;
    if (!tool || tool->IsSelectedEntity() || PopupUtility::Instance().CurrentPopup()) return;
    // Connected here and not in OnEnable, because the tool is only reachable through a view that
    // has one.
    if (!toolEvents_.IsConnected())
        toolEvents_ = tool->onSelectEntity.Connect(
            [this](bool isSelect, kestrova::Entity* entity) { OnSelectEntity(isSelect, entity); });
    auto& input = EditorInput::Instance();
    if (input.ButtonDown(EditorInput::kLeft)) {
        if (Tile* tile = view->TileAt(input.MousePosition(), true)) {
            Click(*tile);
            return;
        }
    }
    const std::pair<K, Direction> arrows[] = {{K::Right, Direction::RIGHT},
                                              {K::Left, Direction::LEFT},
                                              {K::Up, Direction::UP},
                                              {K::Down, Direction::DOWN}};
    if (keys::ShiftHeld() && cursor_ && !Copying()) {
        // The selected tile farthest from the cursor grows the rectangle.
        host::Ref<Tile> farthest = cursor_;
        // Starting at -1 lets the cursor itself count with distance 0. From cursor (2,2) with a
        // selection reaching (4,3), the far corner is 3 steps away; the right arrow moves it to
        // (5,3), and the rectangle becomes 4 by 2 tiles.
        int distance = -1;
        for (const auto& tile : selected_) {
            const int d = std::abs(tile->X() - cursor_->X()) + std::abs(tile->Y() - cursor_->Y());
            if (d > distance) {
                distance = d;
                farthest = tile;
            }
        }
        for (const auto& [key, side] : arrows) {
            if (!input.KeyDown(key)) continue;
            if (Tile* next = farthest->Neighbour(side)) SelectTileRangeFromCursor(*next);
        }
        return;
    }
    if (cursor_ && !Copying()) {
        for (const auto& [key, side] : arrows) {
            if (!input.KeyDown(key) || !cursor_) continue;
            if (Tile* next = cursor_->Neighbour(side)) {
                // Holds the neighbour by reference while the whole selection is cleared, then
                // makes it the only selected tile.
                const host::Ref<Tile> keep(next);
                UnSelectAll();
                SetTileAsCursor(*keep);
            }
        }
    }
    if (tempCursor_ && Copying()) {
        for (const auto& [key, side] : arrows) {
            if (!input.KeyDown(key) || !tempCursor_) continue;
            if (Tile* next = tempCursor_->Neighbour(side)) SetTileAsTempCursor(*next);
        }
    }
    // The first press ends a copy but keeps the selection; with no copy pending, a press clears
    // the selection.
    if (input.KeyDown(K::Escape)) {
        if (Copying()) {
            SetBlinking(false);
            CopyAndPasteHelper::Instance().RemoveClipboard();
            UnsetTempCursor();
        } else {
            UnSelectAll();
        }
    }
}

}  // namespace devtools
