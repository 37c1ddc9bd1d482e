/*
 * Plays the boosters' board effects and tells the waiting game code when the hit lands.
 * HandleBoosterAnimation places the effect, then waits on canUseAbility; events from the animation
 * clip arrive by name in OnAnimationEvent, and the handler of the hit completes that source. The
 * caller goes on at the hit, not at the end of the clip, which finishes by itself and then gives
 * the node up to the pool. The subclasses differ in where they place the node and in the order of
 * hit, sound, shake and haptics.
 */
#include "game/play/booster/booster_animation.h"

#include <numbers>

#include "custom/view/play/custom_play_game_view.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {
namespace {

// A tile without a view gives the world origin, so callers need no check of their own.
glm::vec3 TilePosition(custom::view::CustomPlayGameView& view, kestrova::Tile& tile) {
    auto* tileView = view.GetTileView(tile);
    return tileView ? tileView->GetNode().WorldPosition() : glm::vec3(0);
}

}  // namespace

// ---- base

host::Task<> BoosterAnimationHandler::HandleBoosterAnimation(custom::view::CustomPlayGameView& view,
                                                             kestrova::TileList tiles) {
    ui::SimpleSound::Instance().Play("magiccircle");
    // Set before the wait, as the clip's events use it to shake the board.
    View = &view;
    Place(view, tiles);
    co_await AwaitHit();
    OnHitCame();
}

void BoosterAnimationHandler::OnFinishAnimation() {
    foundation::Pool::Abandon(GetNode());
}

// The two names common to the boosters go to their own methods; other names go to OnClipEvent,
// where the fireball handles its extra ones.
void BoosterAnimationHandler::OnAnimationEvent(const std::string& name) {
    if (name == "OnFinishAnimation")
        OnFinishAnimation();
    else if (name == "OnHitTile")
        OnHitTile();
    else
        OnClipEvent(name);
}

host::Task<bool> BoosterAnimationHandler::AwaitHit() {
    // A new source for each use: a completed one would let the next wait through at once.
    canUseAbility = host::CompletionSource<bool>();
    return canUseAbility.GetTask();
}

void BoosterAnimationHandler::CompleteHit() {
    // Only the first hit counts, so a clip may send more than one hit event for the same use.
    if (!canUseAbility.IsDone()) canUseAbility.TrySetResult(true);
}

// ---- fireball

void FireballAnimationHandler::Place(custom::view::CustomPlayGameView& view,
                                     const kestrova::TileList& tiles) {
    if (!tiles.empty()) {
        auto& tile = *tiles.front();
        GetNode().SetWorldPosition(TilePosition(view, tile));
        // Mirrored over the left half, so the hammer swings in from the board's middle.
        const auto* controller = view.Controller();
        // On a board 9 wide the half is 4.5: X of 4 is mirrored, X of 5 is not. The scale is set
        // in both cases, so a node used again does not keep an earlier mirroring. Without a
        // controller it is not mirrored.
        const bool left = controller && controller->Width() * 0.5 > tile.X();
        GetNode().SetLocalScale(left ? glm::vec3(-1, 1, 1) : glm::vec3(1, 1, 1));
    }
}

void FireballAnimationHandler::OnUseHammer() {
    ui::SimpleSound::Instance().Play("fireball");
    // Shakes the board and completes the hit. The clip can also send OnUseAbility by itself, which
    // does the same without sound or haptics.
    OnUseAbility();
    host::App::Get().Tasks().Start(ui::HapticHelper::PlayFireball());
}

void FireballAnimationHandler::OnUseAbility() {
    if (View) View->ShakeBoard();
    CompleteHit();
}

void FireballAnimationHandler::OnClipEvent(const std::string& name) {
    if (name == "OnUseHammer")
        OnUseHammer();
    else if (name == "OnUseAbility")
        OnUseAbility();
}

// ---- ice arrow

void IceArrowAnimationHandler::Place(custom::view::CustomPlayGameView& view,
                                     const kestrova::TileList& tiles) {
    if (!tiles.empty()) {
        kestrova::Tile* start = tiles.front().Get();
        // Follows the left links to the end of the run, so a tile with two neighbours to its left
        // starts the arrow two tiles further left. Tiles of one unbroken run share the same start.
        while (start->Neighbour(kestrova::Direction::LEFT))
            start = start->Neighbour(kestrova::Direction::LEFT);
        GetNode().SetWorldPosition(TilePosition(view, *start));
    }
}

void IceArrowAnimationHandler::OnHitTile() {
    CompleteHit();
    ui::SimpleSound::Instance().Play("icearrow");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::IceArrow);
}

// ---- thunderbolt

void ThunderBoltAnimationHandler::Place(custom::view::CustomPlayGameView& view,
                                        const kestrova::TileList& tiles) {
    if (!tiles.empty()) {
        const auto position = TilePosition(view, *tiles.front());
        // Takes only x and z from the tile; the height is fixed at 0 whatever the tile's own.
        GetNode().SetWorldPosition({position.x, 0, position.z});
    }
}

void ThunderBoltAnimationHandler::OnHitTile() {
    CompleteHit();
    ui::SimpleSound::Instance().Play("thunderbolt");
    // The shake comes 0.1 s after the hit and runs as a task, so the hit does not wait for it.
    tasks_.Start(ShakeLater());
}

host::Task<> ThunderBoltAnimationHandler::ShakeLater() {
    co_await host::Delay(0.1);
    if (View) View->ShakeBoard();
    host::App::Get().Tasks().Start(ui::HapticHelper::PlayThunderbolt());
}

// ---- tornado

void RainbowAnimationHandler::Place(custom::view::CustomPlayGameView&, const kestrova::TileList&) {
    // The effect belongs to the whole board, so the tiles are ignored and an empty list makes no
    // difference.
    GetNode().SetWorldPosition(glm::vec3(0));
}

void RainbowAnimationHandler::OnHitCame() {
    // The long shake starts before the shuffle does.
    if (View) View->ShakeBoardTornado();
}

void RainbowAnimationHandler::OnHitTile() {
    ui::SimpleSound::Instance().Play("tornado");
    CompleteHit();
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::Tornado);
}

}  // namespace game
