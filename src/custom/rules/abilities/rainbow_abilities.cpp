/*
 * Carries out the rainbow effects as tasks on a play controller. A merged rainbow lists the tiles
 * of one colour, turns each into a special as it is reported, hits the tiles that refused, then
 * fires the specials in turn; the lists that join these steps are members of the ability, so they
 * hold one run at a time. The lone rainbow and the double one collect their tiles first and then
 * hit them, in one batch without a view or one by one from the view's reports. Locks are scoped
 * objects that last as long as the coroutine or block holding them.
 */
#include "custom/rules/abilities/rainbow_abilities.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>

#include "custom/rules/abilities/batch_hits.h"
#include "custom/rules/abilities/tile_hold.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/play/missions.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/abilities/board_abilities.h"
#include "kestrova/abilities/paced_by_view.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

namespace {

constexpr const char* kLog = "Custom";

// Looks through the whole board for this very entity, by identity and not by kind. Gives an empty
// reference when no tile holds it any more, which the caller must check.
host::Ref<Tile> HolderOf(IPlayGameController& controller, const Entity& entity) {
    for (const auto& tile : controller.Tiles())
        if (tile->HasEntity(&entity)) return tile;
    return {};
}

}  // namespace

// Convert and fire.

IRainbowConvertStrategy& CustomRainbowConvertAbility::GetStrategy(IPlayGameController& controller) {
    // fallback_ is handed to the base as the strategy for a controller whose initializer offers
    // none.
    return RainbowConvertAbility::GetStrategy(controller, fallback_);
}

ColorIndex CustomRainbowConvertAbility::GetTargetColor(IPlayGameController& controller, Tile* target,
                                                       const std::vector<ColorIndex>* excludeColors) {
    return RainbowConvertAbility::GetTargetColor(controller, target, excludeColors, fallback_);
}

bool CustomRainbowConvertAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return CanUseAbility(controller, targets, {});
}

// The exclusion list is taken by value because the search adds each colour that turned out to have
// no tiles. Suppose the pick is colour 0 with no tiles: 0 is excluded and the next pick, say 3, is
// tried. If a target's own colour 2 has no tiles, the second round yields 2 again and the answer
// is false, which is what stops the loop from repeating forever.
bool CustomRainbowConvertAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets,
                                                std::vector<ColorIndex> excludeColors) {
    if (targets.size() < 2 || !targets[1]) return false;
    IRainbowConvertStrategy& strategy = GetStrategy(controller);
    for (;;) {
        const ColorIndex color = GetTargetColor(controller, targets[1].Get(), &excludeColors);
        // A colour tried before (the target's own, or the last one a pick has left) finds nothing new.
        if (std::find(excludeColors.begin(), excludeColors.end(), color) != excludeColors.end()) return false;
        const std::optional<TileList> tiles = strategy.GetAffectedTilesForConvert(controller, color);
        // Nullopt means that the colour cannot be converted at all, so no further colour is tried;
        // an empty list only rules out this one.
        if (!tiles) return false;
        if (!tiles->empty()) return true;
        excludeColors.push_back(color);
    }
}

host::Task<> CustomRainbowConvertAbility::Run(IPlayGameController& controller, TileList targets) {
    // The ability object may be run again, so whatever an earlier run left in the three
    // collections is dropped before anything else, even when the targets turn out to be unusable.
    createdEntities.clear();
    preventedTiles.clear();
    affectedTilesForConvert.clear();
    if (targets.size() < 3 || !targets[0] || !targets[1] || !targets[2]) co_return;
    // Read before the rainbow leaves the board.
    const ColorIndex color = GetTargetColor(controller, targets[2].Get(), nullptr);
    tileOnActivated = targets[0].Get();
    // The merged specials leave without going off.
    targets[1]->DestroyEntity(Layer::PIECE, false, false);
    targets[2]->DestroyEntity(Layer::PIECE, false, false);
    // The list is made after both merged pieces have been destroyed, so it reflects the board
    // without them.
    std::optional<TileList> convert = GetStrategy(controller).GetAffectedTilesForConvert(controller, color);
    if (!convert) co_return;
    affectedTilesForConvert = std::move(*convert);
    // The colour picked above only selects the tiles. NO_COLOR is what travels on from here,
    // through OnReported and Convert to CreateEntity, so the specials are asked for without a
    // colour.
    co_await OnPrepareAbility(controller, std::move(targets), ColorIndex::NO_COLOR);
}

host::Task<> CustomRainbowConvertAbility::RunAsync(IPlayGameController& controller, TileList targets) {
    const InputLockHold input(controller);
    // The qualified name bypasses virtual dispatch. The line and bomb variants override Run to
    // start RunAsync, so a plain Run call here would start the sequence again and again without
    // ever converting.
    co_await CustomRainbowConvertAbility::Run(controller, std::move(targets));
}

// Handles one tile's turn. Taking the tile off the list makes it a one-time step: a second report
// of the same tile finds nothing and returns.
void CustomRainbowConvertAbility::OnReported(IPlayGameController& controller, Tile& tile, ColorIndex color) {
    const auto listed = std::find_if(affectedTilesForConvert.begin(), affectedTilesForConvert.end(),
                                     [&](const auto& t) { return t.Get() == &tile; });
    if (listed == affectedTilesForConvert.end()) return;  // reported before
    // The reference is moved out before the erase, so the tile stays held for the rest of the
    // function.
    host::Ref<Tile> keep = std::move(*listed);
    affectedTilesForConvert.erase(listed);
    // Checked at the tile's turn and not when the list was made, because the tile's state may have
    // changed in between. Such a tile waits in preventedTiles until the conversions have been
    // paced.
    if (keep->PreventMatch()) {
        preventedTiles.push_back(keep);
        return;
    }
    // The conversion runs as a task of its own on the board's scope, so the view's report returns
    // without waiting for it.
    controller.Tasks().Start(Convert(controller, keep, color));
}

host::Task<> CustomRainbowConvertAbility::OnPrepareAbility(IPlayGameController& controller, TileList targets,
                                                           ColorIndex color) {
    // The pivot's fly-away lock keeps the board unstable, and so the turn open, until the last
    // special has gone off.
    const TileHold flyAway({targets.at(0)}, TileHold::Kind::FlyAway);
    {
        // Ends with the inner block, so the pivot is free of this lock before the prevented tiles
        // are hit, while the fly-away lock around it lasts to the end of the coroutine.
        const TileHold pivot({targets[0]}, TileHold::Kind::General);
        // The callback owns both references, so the ability and the controller outlive any report
        // still to come.
        host::Ref<CustomRainbowConvertAbility> self(this);
        host::Ref<IPlayGameController> board(&controller);
        try {
            // Each listed tile is locked until the view reports it; a view that stops short lands
            // the rest when its animation ends, and without a view all land at once.
            co_await PaceByViewAndWait(
                controller, *this, &targets, affectedTilesForConvert,
                [self, board, color](Tile& tile) { self->OnReported(*board, tile, color); },
                PaceLock::General);
        } catch (const host::Cancelled&) {
            // Cancellation leaves the coroutine here, and neither the prevented tiles nor the
            // specials are hit.
            throw;
        } catch (const std::exception& error) {
            // Any other standard exception costs only the animation: the sequence goes on and
            // fires the specials made so far.
            host::LogError(kLog, "The conversion's animation failed: {}", error.what());
        }
    }
    HitPreventedTiles(controller);
    co_await host::Delay(kPauseBeforeFiring, host::TimeKind::Scaled, controller.CancellationToken());
    co_await HitEntitiesAsync(controller);
}

host::Task<> CustomRainbowConvertAbility::Convert(IPlayGameController& controller, host::Ref<Tile> tile,
                                                  ColorIndex color) {
    host::Ref<Entity> entity = CreateEntity(controller, color);
    // No entity means no conversion: the tile keeps its piece and nothing is recorded for firing.
    if (!entity) co_return;
    entity->OnCreateInGame(controller);
    // A std::map walks its keys upwards, so negating the index reverses the order: tiles 5 and 12
    // get the keys -5 and -12, and the special on tile 12 fires first.
    createdEntities[-tile->Index()] = entity;
    // Lives until the awaited conversion is done, so the firing loop, which waits on locked tiles,
    // cannot hit this one halfway through.
    const TileHold busy({tile}, TileHold::Kind::General);
    // The replaced normal piece counts for the missions like any destroyed piece.
    co_await play_tile::Convert(*tile, controller, entity, color != ColorIndex::NO_COLOR);
}

void CustomRainbowConvertAbility::HitPreventedTiles(IPlayGameController& controller) {
    // A copy is walked, so a change to the member during a hit cannot invalidate the loop.
    const TileList prevented = preventedTiles;
    for (const auto& tile : prevented)
        play_tile::Hit(*tile, controller, HitType::RAINBOW, this, false);
}

host::Task<> CustomRainbowConvertAbility::HitEntitiesAsync(IPlayGameController& controller) {
    // The loop suspends between specials, so it walks its own copy of the map. The copied
    // references also keep each special alive after it has left the board, which the lookup below
    // relies on.
    const auto specials = createdEntities;
    for (const auto& [key, special] : specials) {
        const double pause = special->Index() == EntityIndex::LINE_PIECE ? kPauseAfterLine : kPauseAfterOther;
        // The special may have dropped since it was made, or gone in an earlier blast.
        host::Ref<Tile> tile = HolderOf(controller, *special);
        // A special that is gone is skipped together with its pause, so the next one follows
        // without delay.
        if (!tile) continue;
        if (tile->IsLocked())
            co_await host::WaitUntil([tile] { return !tile->IsLocked(); }, controller.CancellationToken());
        play_tile::HitWithValidator(*tile, controller, HitType::RAINBOW_CONVERT, this, hasSpread,
                                    host::MakeRef<CustomDestroyPieceHitValidator>());
        // So that this ability may hit the tile again for a later special.
        tile->RemoveResistanceFromAbility(this);
        // Two line pieces and a bomb give pauses of 0.4, 0.4 and 0.25, which adds up to 1.05 of
        // scaled time besides any waiting for locks.
        co_await host::Delay(pause, host::TimeKind::Scaled, controller.CancellationToken());
    }
}

host::Task<> CustomRainbowLineAbility::Run(IPlayGameController& controller, TileList targets) {
    // The board's scope owns the sequence from here on. The finished task returned below tells the
    // caller nothing about its end or its failure.
    controller.Tasks().Start(RunAsync(controller, std::move(targets)));
    return host::Task<>::Done();
}

host::Ref<Entity> CustomRainbowLineAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeColouredSpecial(controller, EntityIndex::LINE_PIECE, color);
}

host::Task<> CustomRainbowBombAbility::Run(IPlayGameController& controller, TileList targets) {
    controller.Tasks().Start(RunAsync(controller, std::move(targets)));
    return host::Task<>::Done();
}

host::Ref<Entity> CustomRainbowBombAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeColouredSpecial(controller, EntityIndex::BOMB_PIECE, color);
}

host::Ref<Entity> CustomRainbowCrossAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeColouredSpecial(controller, EntityIndex::CROSS_PIECE, color);
}

// A rainbow alone.

std::optional<TileList> CustomRainbowTargetColorAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                          const TileList&) {
    TileList tiles;
    for (const auto& tile : controller.PlayingTiles()) {
        const Entity* piece = tile->Piece();
        // The trait test keeps out special pieces that share the colour.
        if (piece && piece->Has(EntityTrait::NormalPiece) && piece->GetColor() == colorIndex_ &&
            !tile->IsLockedRainbow())
            tiles.push_back(tile);
    }
    return tiles;
}

bool CustomRainbowTargetColorAbility::CanUseAbility(IPlayGameController& controller,
                                                    const TileList& targets) {
    const bool can = !targets.empty() && targets[0] && controller.IsInsideCurrentCamera(*targets[0]);
    // A debug build checks that this shortcut and the base agree; the base's answer is not used
    // otherwise.
    assert(can == RainbowRandomAbility::CanUseAbility(controller, targets));
    return can;
}

host::Task<> CustomRainbowTargetColorAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    // The view path is a separate coroutine, so that this function itself can stay a plain one and
    // finish at once without a view.
    if (controller.View()) return RunWithView(controller, std::move(targets));
    // Without a view every hit lands before SendPrepareAbility returns.
    try {
        const InputLockHold input(controller);
        targets[0]->DestroyEntity(Layer::PIECE, false, false);
        TileList affected = *GetAffectedTiles(controller, targets);
        SendPrepareAbility(controller, std::move(targets), std::move(affected)).Result();
    } catch (...) {
        // This is no coroutine, so an exception would otherwise fly straight out of the call;
        // wrapped in a task, it reaches the caller when the task is awaited.
        return host::Task<>::FromError(std::current_exception());
    }
    return host::Task<>::Done();
}

host::Task<> CustomRainbowTargetColorAbility::RunWithView(IPlayGameController& controller, TileList targets) {
    // Kept in the coroutine's frame, so input stays locked until the last hit has been paced.
    const InputLockHold input(controller);
    targets[0]->DestroyEntity(Layer::PIECE, false, false);
    TileList affected = *GetAffectedTiles(controller, targets);
    co_await SendPrepareAbility(controller, std::move(targets), std::move(affected));
}

// Takes no input lock and does not remove the rainbow; both callers have done so beforehand.
host::Task<> CustomRainbowTargetColorAbility::SendPrepareAbility(IPlayGameController& controller,
                                                                 TileList targets, TileList affected) {
    if (!controller.View()) {
        // Each as Activate hits it, in one batch.
        BatchHits hits(controller, *this);
        for (const auto& tile : affected)
            hits.Hit(*tile, HitType::RAINBOW, false);
        return host::Task<>::Done();
    }
    host::Ref<CustomRainbowTargetColorAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    return PaceByViewAndWait(
        controller, *this, &targets, std::move(affected),
        [self, board](Tile& tile) { self->Activate(*board, tile); }, PaceLock::General);
}

void CustomRainbowTargetColorAbility::Activate(IPlayGameController& controller, Tile& tile) {
    play_tile::Hit(tile, controller, HitType::RAINBOW, this, false);
}

// Two rainbows.

host::Task<> CustomHitAllAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    try {
        // The pair is counted before any tile is hit, and only for the double rainbow on a
        // controller that From recognises; HIT_ALL clears the same tiles uncounted.
        if (customType_ == Type::RAINBOW_DOUBLE)
            if (auto* game = CustomPlayGameController::From(controller)) game->CountRainbowPair();
        tileOnActivated = targets[0].Get();
        TileList affected = *GetAffectedTiles(controller, targets);
        if (controller.View()) return RunWithView(controller, std::move(targets), std::move(affected));
        // Each as Activate hits it, in one batch.
        BatchHits hits(controller, *this);
        for (const auto& tile : affected)
            hits.Hit(*tile, GetHitType(), hasSpread);
    } catch (...) {
        return host::Task<>::FromError(std::current_exception());
    }
    return host::Task<>::Done();
}

host::Task<> CustomHitAllAbility::RunWithView(IPlayGameController& controller, TileList targets,
                                              TileList affected) {
    const InputLockHold input(controller);
    // This hold covers every affected tile until the whole sweep is over, whereas the rainbow hold
    // below is given up tile by tile.
    const TileHold drops(affected, TileHold::Kind::Drop);
    // Until the sweep reaches a tile no other hit gets there, and a rainbow set off by the sweep
    // only finds targets among the tiles already swept.
    TileHold unswept(affected, TileHold::Kind::Rainbow);
    // The callback gets a bare pointer to a local. That works because the coroutine's frame, and
    // the hold in it, stays in place while the pacing is awaited.
    TileHold* sweep = &unswept;
    host::Ref<CustomHitAllAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    co_await PaceByViewAndWait(
        controller, *this, &targets, std::move(affected),
        [self, board, sweep](Tile& tile) {
            // The release must come before the hit, or the tile would still be rainbow-locked when
            // its own hit lands.
            sweep->Release(tile);
            self->Activate(tile, *board);
        },
        PaceLock::Drop);
}

}  // namespace custom
