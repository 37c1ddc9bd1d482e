/*
 * Counts time bombs down by one per pass and ends the level when one reaches zero. Activate
 * collects the bomb tiles, and CheckTimeOver updates them and reports back through the timeOver
 * member, which Activate reads to decide on the fail state. Nothing here waits, so the returned
 * task is already complete.
 */
#include "kestrova/rules/steps/time_count_step.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/tile.h"

namespace kestrova {

bool CheckTimeCountStep::IsValidForStep(const Tile& tile) const {
    if (tile.HasEntity(EntityIndex::TIME_BOMB_PIECE)) return true;
    // A creator that can still drop a bomb also makes the tile relevant, though no bomb is on it
    // yet. Only selections marked as selected count.
    if (!tile.HasCreator()) return false;
    for (const auto& entity : tile.Entities()) {
        const auto* creator = dynamic_cast<const Creator*>(entity.Get());
        if (!creator || !creator->GetParameter()) continue;
        for (const auto& selection : creator->GetParameter()->creatorSelections)
            if (selection.selected && selection.createdEntity &&
                selection.createdEntity->Index() == EntityIndex::TIME_BOMB_PIECE)
                return true;
    }
    return false;
}

host::Task<StepResult> CheckTimeCountStep::Activate(IPlayGameController& controller, bool timePaused) {
    TileList bombTiles;
    for (const auto& tile : controller.PlayingTiles())
        if (tile->HasEntity(EntityIndex::TIME_BOMB_PIECE)) bombTiles.push_back(tile);
    if (bombTiles.empty()) return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    // CheckTimeOver only ever sets this to true, so a value left from an earlier pass would fail
    // the level again.
    timeOver = false;
    CheckTimeOver(controller, bombTiles, timePaused);
    // The loss is unforced, like running out of moves. The after-play pass sees the fail state on
    // top and ends there instead of playing on over the lost level.
    if (timeOver && !controller.IsMissionCompleted()) controller.PushState(GameStateIndex::FAIL, nullptr);
    return host::Task<StepResult>::FromResult(StepResult::FINISHED);
}

void CheckTimeCountStep::CheckTimeOver(IPlayGameController& controller, const TileList& timeBombTiles,
                                       bool timePaused) {
    for (const auto& tile : timeBombTiles) {
        auto* bomb = tile->GetEntity<TimeBombPiece>();
        if (!bomb) continue;
        // A new bomb skips its first countdown, and loses the mark even while time is paused.
        // Created with 3, it shows 3, 2, 1 and 0 over four unpaused passes, so the fourth sets
        // timeOver.
        if (bomb->created)
            bomb->created = false;
        else if (!timePaused)
            bomb->SetTimeCount(bomb->TimeCount() - 1);
        if (auto* view = controller.View()) view->OnUpdateEntity(*tile, *bomb);
        if (bomb->TimeCount() == 0) timeOver = true;
    }
}

}  // namespace kestrova
