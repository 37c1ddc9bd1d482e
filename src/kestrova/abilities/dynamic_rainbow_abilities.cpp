/*
 * Runs the rainbows that collect their tiles step by step and hit them at the end. The merge
 * ability sweeps the playing tiles for one colour until a sweep finds nothing, while the convert
 * abilities ask a strategy for tiles and may turn each into the special their CreateEntity makes.
 * Both put every tile they find into a RainbowHeld before its beam is awaited, then release the
 * whole list and hit it. The view's handler is optional: without it the search and the hits run
 * with no beams to wait for.
 */
#include "kestrova/abilities/dynamic_rainbow_abilities.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "kestrova/abilities/board_abilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// The tiles a dynamic rainbow has taken, rainbow-locked until their final hit; whatever is still
// held when the run ends some other way (an error, a closed board) is only released.
class RainbowHeld {
  public:
    RainbowHeld() = default;
    // A copy would unlock the same tiles a second time, so the holder cannot be copied.
    RainbowHeld(const RainbowHeld&) = delete;
    RainbowHeld& operator=(const RainbowHeld&) = delete;
    ~RainbowHeld() {
        for (auto& tile : tiles_)
            tile->UnlockRainbow();
    }
    // The lock also marks the tile as taken: CanAffectTile refuses it from now on, so a later
    // sweep does not find it again.
    void Take(host::Ref<Tile> tile) {
        tile->LockRainbow();
        tiles_.push_back(std::move(tile));
    }
    // Hands the tiles over for their final hits, unlocked.
    TileList Release() {
        TileList tiles = std::move(tiles_);
        // A moved-from list need not be empty. Clearing it makes sure the destructor has nothing
        // left to unlock a second time.
        tiles_.clear();
        for (auto& tile : tiles)
            tile->UnlockRainbow();
        return tiles;
    }

  private:
    TileList tiles_;
};

// The result is null both when there is no view and when the view does not offer the beam
// animation.
IDynamicRainbowAbilityHandler* HandlerOf(IPlayGameController& controller) {
    return dynamic_cast<IDynamicRainbowAbilityHandler*>(controller.View());
}

void StartConvert(IPlayGameController& controller, DynamicRainbowConvertAbility& ability, Tile& tile,
                  ColorIndex color) {
    host::Ref<Entity> special = ability.CreateEntity(controller, color);
    // A null special leaves the tile unconverted, though it stays held and still gets its final
    // hit.
    if (!special) return;
    special->OnCreateInGame(controller);
    // The conversion runs as a task of its own, so the search for the next tile does not wait for
    // it.
    controller.Tasks().Start(play_tile::Convert(tile, controller, special, color != ColorIndex::NO_COLOR));
}

}  // namespace

bool DynamicRainbowByMergeAbility::HasConvertTargetEntity(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::NORMAL_PIECE) || tile.HasEntity(EntityIndex::CHAMELEON_PIECE);
}

bool DynamicRainbowByMergeAbility::CanAffectTile(const Tile& tile, ColorIndex searchColor) const {
    if (!tile.IsVisible() || tile.Entities().Empty() || tile.FlyAwayCount() != 0 || tile.IsLockedRainbow())
        return false;
    // A single entity that prevents matching rules out the whole tile, whatever its piece is.
    for (const auto& entity : tile.Entities())
        if (entity->PreventMatch()) return false;
    const Entity* piece = tile.Piece();
    const auto* colored = dynamic_cast<const IColor*>(piece);
    // The piece must have a colour, be normal or chameleon, not be destroyed already and match the
    // searched colour.
    return colored && HasConvertTargetEntity(tile) && piece->GetMatchState() != MatchState::DESTROYED &&
           colored->GetColor() == searchColor;
}

host::Task<> DynamicRainbowByMergeAbility::Run(IPlayGameController& controller, TileList targets) {
    host::Ref<Tile> rainbow;
    for (const auto& tile : targets)
        if (tile && tile->HasEntity(EntityIndex::RAINBOW_PIECE)) {
            rainbow = tile;
            break;
        }
    if (!rainbow) co_return;
    tileOnActivated = rainbow.Get();
    // The spread is read from the two merged tiles before the rainbow piece is destroyed, and it
    // is used only in the final hits.
    if (targets.size() >= 3) MergeSpread(targets[1]->CanInfectSpread() || targets[2]->CanInfectSpread());
    rainbow->DestroyEntity(Layer::PIECE, false, false);
    // This lock lives in the coroutine's frame, so the drop lock on the rainbow's tile lasts
    // through every wait until the run ends.
    const ScopedTileLock dropLock(*rainbow, ScopedTileLock::Kind::Drop);

    IDynamicRainbowAbilityHandler* handler = HandlerOf(controller);
    RainbowHeld held;
    if (handler) co_await handler->OnAppearDynamicRainbow(*this);
    // A colour below zero stops the run before any tile is taken; the drop lock is released as the
    // exception leaves.
    if (color_.Value() < 0) throw std::out_of_range("searchColor=" + std::to_string(color_.Value()));
    int order = 0;
    // Pieces may arrive while beams are drawn, so one sweep is not enough. If the first takes two
    // tiles and a matching piece lands meanwhile, the second takes that one, and the third finds
    // none and ends the loop.
    for (bool foundInSweep = true; foundInSweep;) {
        foundInSweep = false;
        // The sweep goes over a copy, because the board's own list could change during the waits
        // inside the loop.
        for (const auto& tile : TileList(controller.PlayingTiles())) {
            if (!CanAffectTile(*tile, color_)) continue;
            foundInSweep = true;
            held.Take(tile);
            if (handler)
                co_await handler->OnRainbowBeam({rainbow, tile, host::RefOf(tile->Piece()), order++});
        }
    }
    if (handler) co_await handler->OnDisappearDynamicRainbow(*this);
    if (splashOnActivatedTile)
        play_tile::SendSplashHit(*rainbow, controller, HitType::RAINBOW, rainbow->Piece(), this);
    // Release unlocks every tile before the first hit is sent, so no hit meets a lock of this run.
    for (const auto& tile : held.Release())
        play_tile::Hit(*tile, controller, HitType::RAINBOW, this, hasSpread);
}

bool DynamicRainbowConvertAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    // The size is checked first because targets[1] is read right after it.
    return targets.size() >= 2 && RainbowConvertAbility::AnyColourHasTiles(controller, targets[1].Get(), {});
}

host::Task<> DynamicRainbowConvertAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.size() < 3 || !targets[0] || !targets[1] || !targets[2]) co_return;
    DefaultRainbowConvertStrategy fallback;
    tileOnActivated = targets[0].Get();
    // The colour, the single-touch flag and the spread are all read before the merged pieces are
    // destroyed or moved.
    const ColorIndex searchColor =
        RainbowConvertAbility::GetTargetColor(controller, targets[1].Get(), nullptr, fallback);
    const bool singleTouch = targets[1]->CanSingleTouchActivation();
    MergeSpread(targets[1]->CanInfectSpread() || targets[2]->CanInfectSpread());
    targets[2]->DestroyEntity(Layer::PIECE, false, false);
    // The beams start at targets[0] and the strategy is given its piece, so the piece layer is
    // changed over from targets[1] unless both are the same tile.
    if (targets[0] != targets[1]) play_tile::ChangeEntity(*targets[0], controller, *targets[1], Layer::PIECE);
    const ScopedTileLock dropLock(*targets[0], ScopedTileLock::Kind::Drop);
    // A rainbow merged with a single-touch piece makes specials without a colour, and StartConvert
    // then passes false as the last argument of Convert.
    const ColorIndex convertColor = singleTouch ? ColorIndex::NO_COLOR : searchColor;

    IDynamicRainbowAbilityHandler* handler = HandlerOf(controller);
    RainbowHeld held;
    if (handler) co_await handler->OnAppearDynamicRainbow(*this);
    // The fallback strategy is a local of this coroutine, so the reference stays valid across the
    // waits below.
    IRainbowConvertStrategy& strategy = RainbowConvertAbility::GetStrategy(controller, fallback);
    AffectedTileSource next =
        strategy.EnumerateAffectedTiles(controller, host::RefOf(targets[0]->Piece()), searchColor);
    int order = 0;
    while (auto found = next()) {
        auto [tile, convert] = std::move(*found);
        // The tile is locked before its beam is awaited, and a conversion starts only after that
        // beam.
        held.Take(tile);
        if (handler) co_await handler->OnRainbowBeam({targets[0], tile, host::RefOf(tile->Piece()), order});
        ++order;
        if (convert) StartConvert(controller, *this, *tile, convertColor);
    }
    if (handler) co_await handler->OnDisappearDynamicRainbow(*this);
    // Without a searched colour the activated tile is hit too, ahead of the collected ones.
    if (searchColor == ColorIndex::NO_COLOR)
        play_tile::HitWithValidator(*targets[0], controller, HitType::RAINBOW, this, hasSpread,
                                    host::MakeRef<DestroyPieceHitValidator>());
    for (const auto& tile : held.Release())
        play_tile::HitWithValidator(*tile, controller, HitType::RAINBOW_CONVERT, this, hasSpread,
                                    host::MakeRef<DestroyPieceHitValidator>());
}

// The three subclasses differ only in the special they make; the run itself is shared.
host::Ref<Entity> DynamicRainbowLineAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeRandomLine(controller, color);
}

host::Ref<Entity> DynamicRainbowBombAbility::CreateEntity(IPlayGameController& controller, ColorIndex color) {
    return MakeColouredSpecial(controller, EntityIndex::BOMB_PIECE, color);
}

host::Ref<Entity> DynamicRainbowFlyAwayAbility::CreateEntity(IPlayGameController& controller,
                                                             ColorIndex color) {
    return MakeColouredSpecial(controller, EntityIndex::FLY_AWAY_PIECE, color);
}

}  // namespace kestrova
