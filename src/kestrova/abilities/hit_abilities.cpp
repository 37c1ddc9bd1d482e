/*
 * Works out which tiles an ability strikes and hands them to PaceByView, which calls back to hit
 * each tile as the view reaches it, or at once when there is no view. HitAbility drives this flow:
 * a subclass supplies GetAffectedTiles, and the run, the usability check and the range query all
 * ask it, so they share one area rule. HitOneTileAbility stands outside that flow and passes its
 * single tile to the pacing directly.
 */
#include "kestrova/abilities/hit_abilities.h"

#include <fmt/format.h>

#include "kestrova/abilities/paced_by_view.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/editor_logger.h"

namespace kestrova {

host::Task<> HitAbility::Run(IPlayGameController& controller, TileList targets) {
    tileOnActivated = targets.at(0).Get();
    std::optional<TileList> affected = GetAffectedTiles(controller, targets);
    // Only nullopt stops the run here; an empty list goes on to the view with nothing to hit.
    if (!affected) {
        if (controller.Services().logger.WarningEnabled())
            EditorLogger::LogWarning(
                fmt::format("<color=yellow>AffectedTiles Not Found. {}</color>", ToString()));
        return host::Task<>::Done();
    }
    // Must come before the pacing: without a view the hits run inside PaceByView, and Activate
    // reads hasSpread at that moment.
    MergeSpread(targets[0]->CanInfectSpread());
    // The callback can fire after Run has returned, so it holds counted references to the ability
    // and the board.
    host::Ref<HitAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    PaceByView(controller, *this, &targets, std::move(*affected),
               [self, board](Tile& tile) { self->Activate(tile, *board); });
    return host::Task<>::Done();
}

void HitAbility::Activate(Tile& target, IPlayGameController& controller) {
    play_tile::Hit(target, controller, GetHitType(), this, hasSpread);
}

bool HitAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return !targets.empty() && targets[0] && controller.IsInsideCurrentCamera(*targets[0]) &&
           GetAffectedTiles(controller, targets).has_value();
}

// Folds nullopt into an empty list, so a caller cannot tell an unusable tile from an empty area.
TileList HitAbility::CalculateAffectedTiles(IPlayGameController& controller, Tile& startTile) {
    std::optional<TileList> affected = GetAffectedTiles(controller, TileList{host::Ref<Tile>(&startTile)});
    return affected ? std::move(*affected) : TileList{};
}

std::optional<TileList> HitAllAbility::GetAffectedTiles(IPlayGameController& controller, const TileList&) {
    return controller.PlayingTiles();
}

bool HitSameColorAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    // The base check comes first because it guarantees that targets[0] exists and is not null.
    if (!HitAbility::CanUseAbility(controller, targets)) return false;
    const Entity* piece = targets[0]->Piece();
    return piece && dynamic_cast<const IColor*>(piece);
}

std::optional<TileList> HitSameColorAbility::GetAffectedTiles(IPlayGameController& controller,
                                                              const TileList&) {
    TileList affected;
    for (const auto& tile : controller.PlayingTiles())
        if (const Entity* piece = tile->Piece(); piece && CanHit(*piece)) affected.push_back(tile);
    return affected;
}

bool HitSameColorAbility::CanHit(const Entity& entity) const {
    if (!entity.CanDestroy()) return false;
    // Excluded by index before the colour test, so such a piece is skipped even if its colour
    // matches.
    if (entity.Index() == EntityIndex::FILL_COLOR_PIECE) return false;
    const auto* colored = dynamic_cast<const IColor*>(&entity);
    if (!colored || !entity.CanMove()) return false;
    return colored->GetColor() == color_;
}

host::Task<> HitOneTileAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    host::Ref<HitOneTileAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    // Passing null for the targets gives the view an empty target list; the tile travels only as
    // the affected one.
    PaceByView(controller, *this, nullptr, TileList{targets[0]}, [self, board](Tile& tile) {
        play_tile::Hit(tile, *board, self->hitType, self.Get(), self->spreads);
    });
    return host::Task<>::Done();
}

bool HitOneTileAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return !targets.empty() && targets[0] && controller.IsInsideCurrentCamera(*targets[0]) &&
           !targets[0]->HasCreator() && targets[0]->Piece();
}

}  // namespace kestrova
