/*
 * Plays the hit-all ability as timed hits, after an opening show when it is a double rainbow. The
 * handler awaits the show, then starts one timer per affected tile among the level's tasks and
 * waits a fixed time for the spread. The controller's token is passed to the delays, so the show
 * and the hits follow the level's cancellation.
 */
#include "custom/view/play/hit_all_ability_handler.h"

#include <cstdlib>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "host/animation/tween.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

namespace {

// The tiles, callback and token come by value because this task can still be waiting after
// HandleAbility has returned and its lists are gone.
host::Task<> DelayTileExplosionFromDistance(host::Ref<Tile> origin, host::Ref<Tile> tile,
                                            TileCallback onTileComplete, host::CancellationToken token) {
    // From (2,3) to (5,1) the distance is 3 + 2 = 5 tiles, a delay of 0.25 s. The origin itself
    // has distance 0 and is hit without a delay.
    const int distance = std::abs(tile->X() - origin->X()) + std::abs(tile->Y() - origin->Y());
    if (distance > 0)
        co_await host::Delay(distance * CustomHitAllAbilityHandler::kSecondsPerTile, host::TimeKind::Scaled,
                             std::move(token));
    if (onTileComplete) onTileComplete(*tile);
}

host::Task<> PlayDoubleRainbowShow(PlayGameView& view, Tile& origin, Tile* other,
                                   host::CancellationToken token) {
    const auto* originView = view.GetTileView(origin);
    if (originView) {
        const glm::vec3 from = originView->GetNode().WorldPosition();
        if (auto* effect = ui::EffectHandler::CreateEffect("RainbowRainbow", nullptr, "play")) {
            effect->GetNode().SetWorldPosition(from);
            const auto* otherView = other ? view.GetTileView(*other) : nullptr;
            // The effect slides to the midpoint of the two pieces, or stays on the origin when the
            // second tile or its view is absent.
            const glm::vec3 to = otherView ? (from + otherView->GetNode().WorldPosition()) * 0.5f : from;
            host::Tween::Move(effect->GetNode(), to, 0.2);
        }
    }
    ui::SimpleSound::Instance().Play("bigspellbook");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::BombReady);
    co_await host::Delay(CustomHitAllAbilityHandler::kShowSeconds, host::TimeKind::Scaled, token);
    // Started among the level's tasks rather than awaited, so the hits do not wait for the
    // vibration to finish.
    view.LevelTasks().Start(ui::HapticHelper::PlayBigRainbow());
}

}  // namespace

host::Task<> CustomHitAllAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                       TileList targetTiles, TileList affectedTiles,
                                                       TileCallback onTileComplete) {
    // Returning here calls onTileComplete for no tile.
    if (targetTiles.empty() || !targetTiles.front() || !view.Controller()) co_return;
    const host::Ref<Tile> origin = targetTiles.front();
    const host::CancellationToken token = view.Controller()->CancellationToken();
    const auto* hitAll = dynamic_cast<const CustomHitAllAbility*>(&ability);
    // Another kind of ability is logged but still spreads its hits; it merely gets no show.
    if (!hitAll)
        host::Log(host::LogLevel::Info, "kestrova_view", "Not CustomHitAllAbility!!");
    else if (hitAll->CustomType() == CustomHitAllAbility::Type::RAINBOW_DOUBLE)
        co_await PlayDoubleRainbowShow(view, *origin, targetTiles.size() > 1 ? targetTiles[1].Get() : nullptr,
                                       token);
    // Each tile has a timer of its own, which outlives this call when the tile is far.
    for (const auto& tile : affectedTiles)
        if (tile)
            view.LevelTasks().Start(DelayTileExplosionFromDistance(origin, tile, onTileComplete, token));
    // 0.8 s covers 16 tiles at 0.05 s each; a tile farther away is hit after this task has ended.
    co_await host::Delay(kSpreadSeconds, host::TimeKind::Scaled, token);
}

}  // namespace custom::view
