/*
 * Runs the effects of three kinds of floor panel: rotating contents, refilling pieces and adding
 * covers. The steps share no state and follow one pattern: do nothing while time is paused, find
 * the panel tiles, change the board at once, then await the collected animations together. The
 * board is thus already up to date while the view is still catching up.
 */
#include "kestrova/rules/steps/panel_steps.h"

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/special_piece_panel.h"
#include "kestrova/model/tile.h"

namespace kestrova {

bool CheckSwitchStep::IsValidForStep(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::SWITCH_PANEL);
}

host::Task<StepResult> CheckSwitchStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (timePaused) co_return StepResult::FINISHED;
    TileList switchTiles;
    for (const auto& tile : controller.PlayingTiles())
        if (tile->HasEntity(EntityIndex::SWITCH_PANEL)) switchTiles.push_back(tile);
    std::vector<host::Task<>> tasks;
    for (const auto& tile : switchTiles) {
        auto* panel = tile->GetEntity<SwitchPanel>();
        // A group turns from its panel numbered 1, so a group without one stays still. The tasks
        // of different groups are awaited together.
        if (panel && panel->Order() == 1) SwitchTiles(controller, *tile, switchTiles, tasks);
    }
    co_await host::WhenAll(std::move(tasks));
    co_return StepResult::FINISHED;
}

void CheckSwitchStep::SwitchTiles(IPlayGameController& controller, Tile& firstTile,
                                  const TileList& switchTiles, std::vector<host::Task<>>& tasks) {
    // Read without a null test: the caller has already found the panel on this tile.
    const int group = firstTile.GetEntity<SwitchPanel>()->Group();
    TileList members;
    for (const auto& tile : switchTiles)
        if (auto* panel = tile->GetEntity<SwitchPanel>(); panel && panel->Group() == group)
            members.push_back(tile);
    // One member that cannot move stops the whole group. This is checked before anything is
    // detached, so no group is left half turned.
    for (const auto& tile : members)
        if (!tile->CanMove()) return;

    // If two panels of a group share a number, the first in board order is used.
    auto findOrder = [&](int order) -> Tile* {
        for (const auto& tile : members)
            if (tile->GetEntity<SwitchPanel>()->Order() == order) return tile.Get();
        return nullptr;
    };
    // Without a panel 2 the group does not turn, and the first panel keeps its pieces: nothing is
    // taken off it until there is somewhere to put them.
    if (!findOrder(2)) return;
    EntityList moving = firstTile.DetachCanMoveEntities();
    Tile* source = &firstTile;
    // Pushes the contents along the numbering. With A, B, C on panels 1, 2, 3, A is lifted off,
    // put on 2 and displaces B, which displaces C on 3. No panel 4 exists, so C goes to panel 1
    // and the result is C, A, B. The first missing number ends the chain: with panels 1, 2 and 4,
    // panel 4 takes no part.
    for (int order = 2;; ++order) {
        Tile* destination = findOrder(order);
        if (!destination) break;
        EntityList displaced = controller.MoveEntities(*destination, moving);
        // Must come before moving is overwritten, as it reports the entities that have just
        // arrived, not the displaced ones.
        tasks.push_back(controller.OnMoveEntitiesAsync(*source, *destination, moving));
        moving = std::move(displaced);
        source = destination;
    }
    // Closes the ring. The first tile gave up its movable entities at the start, so the return
    // value is not needed.
    controller.MoveEntities(firstTile, moving);
    tasks.push_back(controller.OnMoveEntitiesAsync(*source, firstTile, moving));
}

bool CheckSpecialPieceCreatorStep::IsValidForStep(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::CREATE_SPECIAL_PIECE_PANEL);
}

// Works in three passes: refill the empty panels, run the colour calculator once over the result,
// then report to the view. Reporting inside the first loop would show pieces before the calculator
// had run.
host::Task<StepResult> CheckSpecialPieceCreatorStep::Activate(IPlayGameController& controller,
                                                              bool timePaused) {
    if (timePaused) co_return StepResult::FINISHED;
    TileList panels;
    for (const auto& tile : controller.PlayingTiles())
        if (tile->HasEntity(EntityIndex::CREATE_SPECIAL_PIECE_PANEL)) panels.push_back(tile);
    if (panels.empty()) co_return StepResult::FINISHED;
    for (const auto& tile : panels) {
        if (tile->Piece()) continue;
        // A hidden piece comes back: the panel waits for it.
        bool hiddenPiece = false;
        for (const auto& hidden : tile->HiddenEntities())
            if (hidden && hidden->GetLayer() == Layer::PIECE) hiddenPiece = true;
        if (hiddenPiece) continue;
        if (auto* panel = tile->GetEntity<CreateSpecialPiecePanel>()) panel->CreatePiece(controller, *tile);
    }
    if (auto* calculator = controller.Initializer().RandomColorCalculator())
        calculator->Calculate(controller);
    std::vector<host::Task<>> tasks;
    if (auto* view = controller.View()) {
        for (const auto& tile : panels) {
            Entity* piece = tile->Piece();
            // Still empty when a hidden piece is awaited or the panel created nothing.
            if (!piece) continue;
            view->OnUpdateEntity(*tile, *piece);
            tasks.push_back(view->OnMakeEntity(*tile, *piece, MakeEntityReason::SPECIAL_PIECE_CREATOR_PANEL));
        }
    }
    co_await host::WhenAll(std::move(tasks));
    co_return StepResult::FINISHED;
}

// Override point for which pieces get a cover. Activate also demands a piece with a colour, so an
// override that accepts more kinds still cannot cover a colourless one.
bool CheckCoverPanelStep::CanMakeCover(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::NORMAL_PIECE);
}

bool CheckCoverPanelStep::IsValidForStep(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::DURABLE_COVER) ||
           tile.HasEntity(EntityIndex::MAKE_DURABLE_COVER_PANEL);
}

host::Task<StepResult> CheckCoverPanelStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (timePaused) co_return StepResult::FINISHED;
    std::vector<host::Task<>> tasks;
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile || !tile->HasEntity(EntityIndex::MAKE_DURABLE_COVER_PANEL)) continue;
        // An existing cover is left alone, so a panel never stacks a second one on its tile.
        if (!tile->Piece() || tile->HasEntity(EntityIndex::DURABLE_COVER)) continue;
        if (!CanMakeCover(*tile) || !dynamic_cast<const IColor*>(tile->Piece())) continue;
        // A board whose game has no cover template makes no covers.
        host::Ref<Entity> cover = controller.CreateEntity(EntityIndex::DURABLE_COVER);
        if (!cover) continue;
        // The cover is placed and the tile marked as checked even without a view; only the
        // animation depends on one.
        tile->SetEntity(cover, false, false);
        if (auto* view = controller.View())
            tasks.push_back(view->OnMakeEntity(*tile, *cover, MakeEntityReason::MAKE_COVER));
        tile->SetChecked(true);
    }
    co_await host::WhenAll(std::move(tasks));
    co_return StepResult::FINISHED;
}

}  // namespace kestrova
