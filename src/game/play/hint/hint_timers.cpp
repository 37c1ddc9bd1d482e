/*
 * Counts waiting time frame by frame and, once it passes a delay, starts a coroutine that puts
 * effects on board tiles. The counting is shared: UpdateTimer in the base adds up the time, and
 * the derived timers supply the delay and the ShowHint coroutine. Two flags steer it: showHint
 * holds the count while a cycle is on show, and disabled stops it when the level has nothing to
 * hint at. Effects are created through EffectAt and kept in a shared list, from which ClearEffects
 * gives them back.
 */
#include "game/play/hint/hint_timers.h"

#include <numbers>
#include <unordered_set>

#include "custom/view/board/custom_tile_view.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "ui/effects/effect_handler.h"

namespace game {
namespace {

using kestrova::Direction;

// The arrow's own picture points up.
std::optional<float> ArrowRotation(Direction direction) {
    // Positive angles turn counter-clockwise about z, so the upward arrow turned by +90 degrees
    // points left. Other directions give no angle, and the caller then leaves the rotation alone.
    switch (direction) {
        case Direction::UP:
            return 0.0f;
        case Direction::LEFT:
            return std::numbers::pi_v<float> / 2;
        case Direction::DOWN:
            return std::numbers::pi_v<float>;
        case Direction::RIGHT:
            return -std::numbers::pi_v<float> / 2;
        default:
            return std::nullopt;
    }
}

ui::EffectHandler* EffectAt(kestrova::view::PlayGameView& view, kestrova::Tile& tile,
                            const std::string& name) {
    // A tile without a view gives null, so callers must test the result before they store it.
    auto* tileView = view.GetTileView(tile);
    if (!tileView) return nullptr;
    auto* effect = ui::EffectHandler::CreateEffect(name, nullptr, "play");
    if (effect) effect->GetNode().SetWorldPosition(tileView->GetNode().WorldPosition());
    return effect;
}

}  // namespace

void HintTimerBase::UpdateTimer(kestrova::IPlayGameController& controller,
                                kestrova::view::PlayGameView& view) {
    if (disabled || showHint || controller.GetCurrentStateIndex() != kestrova::GameStateIndex::READY) return;
    elapsedTime += static_cast<float>(host::Scheduler::Current().Time().deltaTime);
    const float delay = HintDelaySecond();
    if (elapsedTime <= delay) return;
    // Subtracting the delay keeps the overshoot: a count of 10.02 s goes on from 0.02 s, not from
    // zero.
    elapsedTime -= delay;
    // The cycle outlives this call, so it gets counted references instead of the plain ones passed
    // in.
    tasks_.Start(ShowHint(host::Ref<kestrova::IPlayGameController>(&controller),
                          host::Ref<kestrova::view::PlayGameView>(&view)));
}

void HintTimerBase::ClearEffects() {
    // A handle can be empty by now, when its effect has already gone, and is then skipped.
    for (auto& effect : effects)
        if (effect) effect->DestroyEffect();
    effects.clear();
}

// ---- gravity

void GravityHintTimer::Initialize() {
    ClearEffects();
    showHint = false;
    disabled = false;
    // The first hint comes with the first counted frame.
    elapsedTime = HINT_DELAY_SECOND;
}

host::Task<> GravityHintTimer::ShowHint(host::Ref<kestrova::IPlayGameController> controller,
                                        host::Ref<kestrova::view::PlayGameView> view) {
    const auto& tiles = controller->Tiles();
    // A tile with no drop direction or with several counts as not straight, as does a single
    // direction other than down.
    const bool straightDown =
        std::all_of(tiles.begin(), tiles.end(), [](const host::Ref<kestrova::Tile>& tile) {
            return tile->DropDirections().size() == 1 && tile->DropDirections().front() == Direction::DOWN;
        });
    if (straightDown) {
        disabled = true;
        co_return;
    }
    showHint = true;
    std::vector<host::Task<>> arrows;
    // Shared by the paths of all creators: where two paths join, the later one stops, so no tile
    // gets two arrows. It also ends a path that loops back on itself.
    std::unordered_set<const kestrova::Tile*> passed;
    for (const auto& creator : tiles) {
        if (!creator->HasCreator()) continue;
        float delay = 0;
        kestrova::Tile* previous = creator.Get();
        kestrova::Tile* current =
            creator->DropDirectionTiles().empty() ? nullptr : creator->DropDirectionTiles().front();
        while (current) {
            if (!passed.insert(current).second) break;
            // Tiles outside the camera are walked through but add no delay, so the visible arrows
            // follow each other without a gap. The fourth visible tile of a path starts at 0.15 s.
            if (controller->IsInsideCurrentCamera(*current)) {
                arrows.push_back(CreateEffect(delay, view, host::Ref<kestrova::Tile>(current),
                                              host::Ref<kestrova::Tile>(previous)));
                delay += CREATE_EFFECT_DELAY;
            }
            previous = current;
            current = current->DropDirectionTiles().empty() ? nullptr : current->DropDirectionTiles().front();
        }
    }
    // Paths run side by side, as the delay starts at 0 for each creator. The longest one sets the
    // length: nine visible tiles take 8 × 0.05 + 0.3 + 1.0 = 1.7 s.
    co_await host::WhenAll(std::move(arrows));
    showHint = false;
}

host::Task<> GravityHintTimer::CreateEffect(float delay, host::Ref<kestrova::view::PlayGameView> view,
                                            host::Ref<kestrova::Tile> tile,
                                            host::Ref<kestrova::Tile> fromTile) {
    // The delay is cut to whole milliseconds.
    co_await host::Delay(static_cast<int>(delay * 1000) / 1000.0);
    CreateGravityArrow(*view, *tile);
    co_await host::Delay(0.3);
    // The wave is given the tile the path came from, which for the first tile is the creator.
    custom::view::CustomTileExtension::DoShockWaveMove(*tile, *view, fromTile.Get(), 1, 0.5f);
    co_await host::Delay(1.0);
}

void GravityHintTimer::CreateGravityArrow(kestrova::view::PlayGameView& view, kestrova::Tile& tile) {
    auto* effect = EffectAt(view, tile, "GravityArrow");
    if (!effect) return;
    effects.emplace_back(effect);
    // A tile without a drop direction gets a downward arrow.
    const auto direction = tile.DropDirections().empty() ? Direction::DOWN : tile.DropDirections().front();
    if (auto angle = ArrowRotation(direction))
        effect->GetNode().SetLocalRotation(glm::angleAxis(*angle, glm::vec3(0, 0, 1)));
}

// ---- layers

void LayerHintTimer::Initialize() {
    ClearEffects();
    showHint = false;
    disabled = false;
    // Unlike the gravity timer, the first hint here needs the full wait.
    elapsedTime = 0;
}

void LayerHintTimer::Reset() {
    ClearEffects();
    showHint = false;
    disabled = false;
    elapsedTime = 0;
}

bool LayerHintTimer::HasShadeMission(kestrova::IPlayGameController& controller) {
    // Missions without an entity are passed over, and an empty list gives false.
    for (const auto& mission : controller.Missions())
        if (mission->missionEntity && mission->missionEntity->Index() == kestrova::EntityIndex::NORMAL_SHADE)
            return true;
    return false;
}

host::Task<> LayerHintTimer::ShowHint(host::Ref<kestrova::IPlayGameController> controller,
                                      host::Ref<kestrova::view::PlayGameView> view) {
    if (!HasShadeMission(*controller)) {
        // Saves looking through the missions again until Initialize or Reset clears the flag.
        disabled = true;
        co_return;
    }
    std::vector<kestrova::Tile*> shaded;
    for (const auto& tile : controller->PlayingTiles())
        if (tile->HasEntity(kestrova::EntityIndex::NORMAL_SHADE)) shaded.push_back(tile.Get());
    // Returns without switching off, so the test is repeated after another delay: six shaded tiles
    // get no alarm now, but may be down to five by then.
    if (shaded.empty() || shaded.size() > kMaxTiles) co_return;
    ClearEffects();
    showHint = true;
    // The raw tile pointers are used up before the first wait below, so they need no references of
    // their own.
    for (auto* tile : shaded)
        if (auto* effect = EffectAt(*view, *tile, "LayerAlarm")) effects.emplace_back(effect);
    co_await host::Delay(kAlarmSeconds);
    ClearEffects();
    showHint = false;
    disabled = false;
    // The next alarm waits a full delay after this one ends.
    elapsedTime = 0;
}

}  // namespace game
