/*
 * Draws one board cell and pushes its pieces when a shock wave passes. DoShockWaveMove filters out
 * tiles that cannot take part and starts a task among the level's tasks. That task waits in
 * proportion to the distance from the origin, locks drops on the tile and awaits AnimateShockWave,
 * which gathers the pushes of the pieces' views. The cell's sprite, colour and scale are set again
 * at each tile update.
 */
#include "custom/view/board/custom_tile_view.h"

#include <fmt/format.h>

#include <cstdlib>
#include <typeinfo>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/game_parameters.h"
#include "custom/view/entity/custom_entity_view.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/singleton_component.h"
#include "host/core/scheduler.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

namespace {

// Counts steps along rows and columns: from (1, 1) to (3, 2) is 3, and a diagonal neighbour is 2
// away.
int Distance(const Tile& a, const Tile& b) {
    return std::abs(a.X() - b.X()) + std::abs(a.Y() - b.Y());
}

host::Task<> WaitMilliseconds(int milliseconds) {
    co_await host::Delay(milliseconds * 0.001);
}

// Holds a drop lock on a tile for as long as it lives, so every exit of a wave releases it.
struct DropLock {
    // Keeps a reference to the tile, so the tile is still there when the destructor unlocks it.
    explicit DropLock(Tile& tile) : tile(&tile) { tile.LockDrop(); }
    ~DropLock() { tile->UnlockDrop(); }
    // A copy would unlock the same tile a second time.
    DropLock(const DropLock&) = delete;
    DropLock& operator=(const DropLock&) = delete;
    host::Ref<Tile> tile;
};

host::Task<> ShockWave(host::Ref<Tile> tile, PlayGameView& view, host::Ref<Tile> originTile,
                       int distanceOffset, float strengthMultiplier) {
    const auto& tuning = GameParametersManager::Instance();
    // Tiles within the offset start together: at distance 3 with offset 1 there are 2 steps, and
    // at distance 1 there are none.
    const int steps = std::max(0, Distance(*originTile, *tile) - distanceOffset);
    // In whole milliseconds, the fraction cut off. With a duration of 0.5, a timing of 0.25 and 2
    // steps it is 250.
    const int delay =
        static_cast<int>(tuning.shockWaveDuration * tuning.shockWaveTransmissionTiming * steps * 1000);
    if (delay > 0) co_await WaitMilliseconds(delay);  // the origin's ring starts at once
    // Looked up after the wait, since the views may have changed while the wave was on its way.
    auto* origin = view.GetTileView(*originTile);
    auto* target = dynamic_cast<CustomTileView*>(view.GetTileView(*tile));
    if (!origin || !target) co_return;
    const glm::vec3 originPosition = origin->GetNode().WorldPosition();
    // Holds the view for the length of the animation, which runs on its members.
    host::Ref<CustomTileView> keep(target);
    // Taken only now, so the tile is not locked during the delay.
    DropLock lock(*tile);
    co_await keep->AnimateShockWave(strengthMultiplier, originPosition);
}

}  // namespace

void CustomTileView::OnCreate(kestrova::IGameController& controller, Tile& shown, glm::vec3 position,
                              DrawMode mode) {
    // The cell keeps the material of its prefab; the engine's mask choice is not made here.
    auto* cell = background.Get();
    // Copied before the base creation and put back after it, because that call may replace the
    // material.
    const std::string material = cell ? cell->material : std::string();
    // The depth passed in is replaced by minus the row, so a tile with a higher Y gets a lower z.
    TileView::OnCreate(controller, shown, {position.x, position.y, -static_cast<float>(shown.Y())}, mode);
    if (cell) cell->material = material;
    if (mode == DrawMode::EDITOR) {
        // The engine's creation has given it a tile-sized collider on the tile layer.
        OnUpdateTile(shown, mode);
    }
}

void CustomTileView::OnUpdateTile(Tile& shown, DrawMode mode) {
    TileView::OnUpdateTile(shown, mode);
    auto* cell = background.Get();
    if (!cell) return;
    cell->sprite = CachedSprite("boardbg");
    // Black at 200 of 255 opacity, about 0.78; the editor replaces it with plain white below.
    cell->SetColour({0, 0, 0, 200.0f / 255});
    cell->GetNode().SetLocalScale({kCellScale, kCellScale, 1});
    if (mode != DrawMode::EDITOR) return;
    if (!shown.IsVisible()) cell->sprite = CachedSprite("editor_empty");
    // Tested last, so a tile that is both invisible and impassable shows the immovable sprite.
    if (!shown.CanPassThroughPiece()) cell->sprite = CachedSprite("editor_immovable");
    cell->SetColour({1, 1, 1, 1});
}

void CustomTileView::DestroySelf() {
    // Counted before the teardown, because the message needs the number of views from before
    // anything was removed.
    const std::size_t count = VisibleViews().size() + HiddenViews().size();
    try {
        TileView::DestroySelf();
    } catch (const host::DeadReference& error) {
        foundation::Debugger::Assert(false,
                                     fmt::format("Null Ref On TileView Destroy! / {}: {} (Entity Count: {})",
                                                 foundation::TypeName(typeid(error)), error.what(), count));
    }
}

// Offset of the start tile from the end tile, raised by three tile sizes. The last argument has no
// effect.
glm::vec3 CustomTileView::GetLocalPosition(PlayGameView& view, const Tile& startTile, const Tile& endTile,
                                           int) const {
    const glm::vec3 start = view.GetTilePosition(startTile);
    const glm::vec3 end = view.GetTilePosition(endTile);
    return {start.x - end.x, start.y - end.y + 3 * CustomGameInitializer::kTileSize, 0};
}

// Stacks labels downwards from the upper left: index 0 sits 0.5 above the centre, index 2 only
// 0.1.
glm::vec3 CustomTileView::GetLebelPosition(int index) const {
    return GetNode().WorldPosition() + glm::vec3(-0.5f, 0.5f, 0) +
           glm::vec3(0, -0.2f * static_cast<float>(index), 0);
}

// Starts a push for each piece view that allows it and finishes when all of them have. Without a
// tile or a movable view it is done at once.
host::Task<> CustomTileView::AnimateShockWave(float strengthMultiplier, glm::vec3 originPosition) {
    std::vector<host::Task<>> pushes;
    if (Tile* shown = tile()) {
        for (const auto& entity : shown->Entities().List()) {
            auto* view = dynamic_cast<CustomEntityView*>(GetEntityView(*entity));
            if (view && view->CanShockWaveMove())
                pushes.push_back(view->DoShockWaveMove(originPosition, strengthMultiplier));
        }
    }
    if (pushes.empty()) return host::Task<>::Done();
    return host::WhenAll(std::move(pushes));
}

// Waits 50 milliseconds per step, so a tile 2 steps away waits 100.
host::Task<> CustomTileExtension::DelayFromDistance(const Tile& tile, const Tile& originTile) {
    return WaitMilliseconds(static_cast<int>(0.05 * Distance(tile, originTile) * 1000));
}

void CustomTileExtension::DoShockWaveMove(Tile& tile, PlayGameView& view, Tile* originTile,
                                          int distanceOffset, float strengthMultiplier) {
    // Checked once, when the wave is started, and not again after its delay.
    if (!originTile || tile.IsLocked() || !tile.CanMove()) return;
    // The tiles are passed as references that keep them alive until the task has finished with
    // them.
    view.LevelTasks().Start(ShockWave(host::Ref<Tile>(&tile), view, host::Ref<Tile>(originTile),
                                      distanceOffset, strengthMultiplier));
}

}  // namespace custom::view
