/*
 * Supplies the timing, tile locks and effect placement that ability handlers build on. A handler
 * takes its origin from the target list, turns each tile's distance into a delay, adds one
 * HitAfter task per tile to a TileHits and awaits them together with a pause. Tile locks live in
 * coroutine frames, so the end of a frame frees them.
 */
#include "custom/view/effects/effect_hits.h"

#include <cstdlib>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>

#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "ui/effects/effect_handler.h"

namespace custom::view {

host::Ref<kestrova::Tile> OriginTile(const kestrova::TileList& targetTiles, const char* error) {
    if (targetTiles.empty() || !targetTiles.front()) throw std::invalid_argument(error);
    return targetTiles.front();
}

int TileDistance(const kestrova::Tile& a, const kestrova::Tile& b) {
    return std::abs(a.X() - b.X()) + std::abs(a.Y() - b.Y());
}

int DistanceDelayMs(const kestrova::Tile& tile, const kestrova::Tile& origin) {
    // A tile two columns and one row away is three steps off and gets 150 ms; a diagonal neighbour
    // gets 100 ms, not 50.
    return TileDistance(tile, origin) * 50;
}

host::Task<> DelayMs(int milliseconds) {
    if (milliseconds <= 0) return host::Task<>::Done();
    return host::DelayTask(milliseconds / 1000.0, host::TimeKind::Scaled);
}

// The tile and callback are taken by value so the coroutine frame owns them through the wait. With
// a callback set, the tile must not be null.
host::Task<> HitAfter(int milliseconds, host::Ref<kestrova::Tile> tile,
                      kestrova::TileCallback onTileComplete) {
    if (milliseconds > 0) co_await host::Delay(milliseconds / 1000.0, host::TimeKind::Scaled);
    if (onTileComplete) onTileComplete(*tile);
}

namespace {

// Ties one Lock to one Unlock; a copy would unlock the tile a second time, so copying is deleted.
struct TileLock {
    host::Ref<kestrova::Tile> tile;
    explicit TileLock(host::Ref<kestrova::Tile> t) : tile(std::move(t)) { tile->Lock(); }
    ~TileLock() { tile->Unlock(); }
    TileLock(const TileLock&) = delete;
    TileLock& operator=(const TileLock&) = delete;
};

}  // namespace

host::Task<> HoldTile(host::Ref<kestrova::Tile> tile, int milliseconds) {
    const TileLock lock(std::move(tile));
    co_await host::Delay(milliseconds / 1000.0, host::TimeKind::Scaled);
}

host::Task<> LockAdjacentTiles(const kestrova::TileList& targetTiles) {
    if (targetTiles.size() < 3) return host::Task<>::Done();
    // Tiles are compared by identity: targets A, B, C hold B, while A, A, C hold C.
    host::Ref<kestrova::Tile> merged =
        targetTiles[1].Get() == targetTiles[0].Get() ? targetTiles[2] : targetTiles[1];
    if (!merged) return host::Task<>::Done();
    return HoldTile(std::move(merged), 350);
}

host::Task<> TileHits::All(host::Task<> pause) {
    // The pause acts as a minimum length: hits ending at 250 ms with a 400 ms pause finish at 400.
    // The list is moved out, so every Add must come first.
    tasks_.push_back(std::move(pause));
    return host::WhenAll(std::move(tasks_));
}

ui::EffectHandler* PlaceEffect(const std::string& name, glm::vec3 position) {
    ui::EffectHandler* effect = ui::EffectHandler::CreateEffect(name, nullptr, "play");
    if (effect) effect->GetNode().SetWorldPosition(position);
    return effect;
}

ui::EffectHandler* PlaceEffect(const std::string& name, glm::vec3 position, float degrees) {
    ui::EffectHandler* effect = PlaceEffect(name, position);
    if (effect) effect->GetNode().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
    return effect;
}

glm::vec3 TilePosition(const kestrova::view::PlayGameView& view, const kestrova::Tile& tile) {
    const auto* tileView = view.GetTileView(tile);
    return tileView ? tileView->GetNode().WorldPosition() : glm::vec3(0);
}

float BoardWorldUnit(const kestrova::view::PlayGameView& view) {
    constexpr float kBoardUnitsPerWorldUnit = 100;
    const float scale = view.GetNode().LossyScale().x;
    // A board scaled to 0.01 gives a unit of 1; a zero or negative scale counts as 1 and gives
    // 100.
    return kBoardUnitsPerWorldUnit * (scale > 0 ? scale : 1.0f);
}

}  // namespace custom::view
