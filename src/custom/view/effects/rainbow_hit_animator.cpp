/*
 * Fires beams from a coloured book and, after fixed waits, hits the whole target list in one go.
 * It builds its visuals with MakeEffectBook and MakeBeam and holds them in RainbowPoolUses, but
 * shares no base behaviour with RainbowAnimator. An arriving beam only gives a pulse; the hits
 * come from Animate itself and do not depend on the beams. The colour is read from the ability by
 * the handler, not from a target.
 */
#include "custom/view/effects/rainbow_hit_animator.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/view/effects/effect_hits.h"
#include "custom/view/effects/rainbow_animator.h"
#include "custom/view/pieces/special_piece_views.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/utility/collections.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

namespace {

// Cuts the time to whole milliseconds: 0.0809 s becomes 80.9, then 80, so the wait lasts 0.08 s.
host::Task<> Wait(float seconds, host::CancellationToken token) {
    return host::DelayTask(std::trunc(static_cast<double>(seconds) * 1000.0) / 1000.0, host::TimeKind::Scaled,
                           std::move(token));
}

}  // namespace

host::Task<> RainbowHitAnimator::Animate(PlayGameView& view, host::Ref<Tile> startTile,
                                         TileList affectedTiles, TileCallback onTileComplete,
                                         kestrova::ColorIndex colorIndex) {
    View = &view;
    OnTileComplete = onTileComplete;
    cancellationToken_ =
        view.Controller() ? view.Controller()->CancellationToken() : host::CancellationToken{};
    uses_.ForgetBeams();
    const auto& tuning = GameParametersManager::Instance();
    beamExpandDurationRange_ = tuning.beamExpandRandomDuration;
    beamDisappearDelayRange_ = tuning.beamDisappearRamdomDelay;
    // However the effect ends, the book and the beams go back.
    struct Release {
        // Declared before the book is made, so a failure in MakeEffectBook, a cancelled wait and a
        // normal end all pass through it.
        RainbowHitAnimator* animator;
        ~Release() { animator->DestroySelf(); }
    } release{this};
    ui::SimpleSound::Instance().Play("spellbook");
    // Made before the targets are looked at, so the book opens even for an empty list. It also
    // stands outside the try block, so a failure here reaches the caller.
    CustomRainbowPieceView& book =
        MakeEffectBook(view, TilePosition(view, *startTile), colorIndex, uses_.book);
    book.AnimateOn();
    host::Log(host::LogLevel::Debug, "custom_view", "RainbowHitAnimator : AnimateBeams");
    try {
        co_await AnimateBeams(view, affectedTiles, startTile, colorIndex);
        co_await Wait(beamExpandDurationRange_.min, cancellationToken_);
        co_await Wait(beamDisappearDelayRange_.min, cancellationToken_);
    } catch (const host::Cancelled& cancelled) {
        host::Log(host::LogLevel::Verbose, "custom_view",
                  fmt::format("RainbowAnimator Cancelled: {0}", cancelled.what()));
        // A cancelled effect hits no tile and skips the closing animation; the guard still runs on
        // this return.
        co_return;
    }
    // Every target together, in the ability's order.
    if (onTileComplete)
        for (const auto& tile : affectedTiles)
            if (tile) onTileComplete(*tile);
    // Looked up through the lease again, because waits and callbacks have run since the book was
    // made and it may be gone.
    if (auto* shown = uses_.BookView()) shown->AnimateDisappear();
}

host::Task<> RainbowHitAnimator::AnimateBeams(PlayGameView& view, TileList affectedTiles,
                                              host::Ref<Tile> startTile, kestrova::ColorIndex colorIndex) {
    const glm::vec3 start = TilePosition(view, *startTile);
    // The random order stays in this method. Targets A, B, C may be beamed as C, A, B, while
    // Animate hits them as A, B, C.
    const TileList shuffled = foundation::Shuffle(affectedTiles);
    const float pause = GameParametersManager::Instance().beamChargeInterval.min;
    for (const auto& tile : shuffled) {
        CreateBeam(start, TilePosition(view, *tile), colorIndex);
        co_await Wait(pause, cancellationToken_);
    }
}

void RainbowHitAnimator::CreateBeam(glm::vec3 start, glm::vec3 end, kestrova::ColorIndex colorIndex) {
    host::Tween move;
    ui::EffectHandler* beam = MakeBeam(start, end, colorIndex, beamExpandDurationRange_.min,
                                       View ? BoardWorldUnit(*View) : 100.0f, move);
    // The target of a missing beam is still hit, since Animate goes through the tiles and not the
    // beams.
    if (!beam) return;
    // Captures nothing, so it needs neither the animator nor the tile. A beam cleared in flight
    // gives no pulse.
    move.OnComplete([] { ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::RainbowConvert); });
    uses_.AddBeam(beam->GetNode(), move);
}

void RainbowHitAnimator::DestroySelf() {
    uses_.Release();
}

host::Task<> RainbowTargetColorAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                             TileList targetTiles, TileList affectedTiles,
                                                             TileCallback onTileComplete) {
    if (targetTiles.empty() || !targetTiles.front())
        throw std::invalid_argument("a rainbow needs its own tile");
    // The exact type matters here because the book and the beams take their colour from it. The
    // check comes before an animator exists, so a wrong ability draws nothing.
    auto* rainbow = dynamic_cast<CustomRainbowTargetColorAbility*>(&ability);
    if (!rainbow) throw std::bad_cast();
    auto animator = host::MakeRef<RainbowHitAnimator>();
    co_await animator->Animate(view, targetTiles.front(), std::move(affectedTiles), std::move(onTileComplete),
                               rainbow->GetColorIndex());
}

}  // namespace custom::view
