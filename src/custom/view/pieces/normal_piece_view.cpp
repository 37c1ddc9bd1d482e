/*
 * Draws the coloured pieces, whose face shows how large their connected group is, and plays their
 * gathering, breaking and goal flight. The tile's cached group picks one of four tables and the
 * entity's colour picks the entry. When a moved piece lands, AfterGameUpdate starts a task that
 * finds the groups afresh and redraws the members through the board's view. OnMatch may mark the
 * piece as gathering and lease it a glow; OnDestroyEntity then ends either that gathering or the
 * ordinary way, with sound and crash effect, and both give the glow back.
 */
#include "custom/view/pieces/normal_piece_view.h"

#include <cmath>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/pieces.h"
#include "custom/view/mission/mission_move_animator.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

namespace {

using kestrova::ColorIndex;

// One table of the six colours and the grey stand-in for a colour still to be drawn.
ColorDrawInfos MakeTable(const std::string& suffix) {
    const std::pair<ColorIndex, const char*> colours[] = {
        {CustomColorIndex::RED, "red"},       {CustomColorIndex::YELLOW, "yellow"},
        {CustomColorIndex::GREEN, "green"},   {CustomColorIndex::BLUE, "blue"},
        {CustomColorIndex::PURPLE, "purple"}, {CustomColorIndex::ORANGE, "orange"},
    };
    ColorDrawInfos table;
    // RANDOM uses the red sprite under its own tint. With suffix "_bomb" the blue entry becomes
    // "block_blue_bomb".
    table.emplace(ColorIndex::RANDOM, DrawInfo("block_red" + suffix, kRandomTint));
    for (const auto& [colour, name] : colours)
        table.emplace(colour, DrawInfo(std::string("block_") + name + suffix, kWhiteTint));
    return table;
}

// No tile or no cached group counts as 0, which leads to the plain face.
std::size_t GroupSize(const Tile* tile) {
    return tile && tile->CachedColorConnectedTiles() ? tile->CachedColorConnectedTiles()->Count() : 0;
}

// Redraws the piece of `member` through the board's view, which reaches the piece view's update.
void RedrawMember(kestrova::IGameController& controller, Tile& member) {
    // A controller that is not a play controller, or has no view, makes this do nothing.
    auto* board = dynamic_cast<kestrova::IPlayGameController*>(&controller);
    auto* view = board ? board->View() : nullptr;
    if (!view) return;
    if (Entity* piece = member.GetEntity(Layer::PIECE)) view->OnUpdateEntity(member, *piece);
}

}  // namespace

const ColorDrawInfos& CustomNormalPieceView::DRAW_INFOS() {
    static const ColorDrawInfos table = MakeTable("");
    return table;
}
const ColorDrawInfos& CustomNormalPieceView::DRAW_INFOS_LINE() {
    static const ColorDrawInfos table = MakeTable("_line_d");
    return table;
}
const ColorDrawInfos& CustomNormalPieceView::DRAW_INFOS_BOMB() {
    static const ColorDrawInfos table = MakeTable("_bomb");
    return table;
}
const ColorDrawInfos& CustomNormalPieceView::DRAW_INFOS_RAINBOW() {
    static const ColorDrawInfos table = MakeTable("_cube");
    return table;
}

const std::unordered_map<ColorIndex, std::string>& CustomNormalPieceView::EFFECT_INFOS() {
    static const std::unordered_map<ColorIndex, std::string> table{
        {CustomColorIndex::RED, "CrashRed"},       {CustomColorIndex::YELLOW, "CrashYellow"},
        {CustomColorIndex::GREEN, "CrashGreen"},   {CustomColorIndex::BLUE, "CrashBlue"},
        {CustomColorIndex::PURPLE, "CrashPurple"}, {CustomColorIndex::ORANGE, "CrashOrange"},
    };
    return table;
}

const ColorDrawInfos& CustomNormalPieceView::DrawInfosForGroup(std::size_t count) {
    // Tested from the largest down, so the first hit is the right one: 4 gives the plain face, 5
    // and 6 the line, 7 and 8 the bomb, 9 and more the rainbow.
    if (count >= 9) return DRAW_INFOS_RAINBOW();
    if (count >= 7) return DRAW_INFOS_BOMB();
    if (count >= 5) return DRAW_INFOS_LINE();
    return DRAW_INFOS();
}

void CustomNormalPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                     std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    matchableView.Reset();
    host::Node* sprite = GetNode().FindChild("sprite");
    // Looked up anew on each creation; without a "sprite" child the handle is null and Redraw
    // leaves the piece alone.
    spriteRenderer = sprite ? sprite->GetComponent<host::render::SpriteRenderer>() : nullptr;
    Redraw(tile, &boundEntity);
}

void CustomNormalPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(tile, &updated);
}

void CustomNormalPieceView::Redraw(Tile* tile, Entity* shown) {
    if (!shown) return;
    auto* renderer = spriteRenderer.Get();
    const auto* coloured = dynamic_cast<const kestrova::IColor*>(shown);
    if (!renderer || !coloured) return;
    const ColorDrawInfos& table = DrawInfosForGroup(GroupSize(tile));
    const auto entry = table.find(coloured->GetColor());
    // A colour missing from the table leaves the face as it was.
    if (entry != table.end()) entry->second.Draw(*renderer);
}

void CustomNormalPieceView::OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) {
    host::Node& node = GetNode();
    // Stops tweens on the node, such as a landing bounce, and then puts rotation and scale back to
    // rest, since a killed tween may leave them midway. This comes before matchableView.OnMatch,
    // so that a tween started there is not killed with them.
    host::Tween::KillTarget(node);
    node.SetLocalEulerAngles(glm::vec3(0));
    node.SetLocalScale(glm::vec3(1));
    matchableView.OnMatch(*this, playGameView, start, end);
    // A view that did not take up the match gets no glow.
    if (!matchableView.Matched()) return;
    // A second gathering takes a second glow; only the latest is kept (and given back).
    if (auto* effect = ui::EffectHandler::CreateEffect("MergeBlock", &node, "play")) {
        effect->GetNode().SetLocalPosition(glm::vec3(0));
        matchEffect =
            host::Lease<foundation::Recycler>(effect->GetNode().GetComponent<foundation::Recycler>());
    }
}

host::Task<> CustomNormalPieceView::OnDestroyEntity(kestrova::view::GameView&, bool ignoreEffect) {
    // A gathered piece ends by its gathering, without the break sound and the crash effect.
    if (matchableView.Matched()) return EndGathering();
    // Empties the sprite at once, so the piece itself is gone while the crash effect plays in its
    // place.
    if (auto* renderer = spriteRenderer.Get()) renderer->sprite = nullptr;
    CreateDestroyEffect(ignoreEffect, CanShowDestroyEffect(ignoreEffect));
    ClearMatchEffect();
    return host::Task<>::Done();
}

host::Task<> CustomNormalPieceView::EndGathering() {
    // The glow is cleared after the wait, so it stays on for the whole gathering. Without an
    // entity there is nothing to await and it goes immediately.
    if (entity) co_await matchableView.OnHit(*this, *entity);
    ClearMatchEffect();
}

void CustomNormalPieceView::CreateDestroyEffect(bool ignoreEffect, bool showCrashPieceEffect) {
    const double now = host::Scheduler::Current().Time().time;
    // Alternates two sounds by the second: at 12.3 s the remainder is 0.3 and gives 1, at 13.7 s
    // it is 1.7 and gives 2.
    const int variant = static_cast<int>(std::fmod(now, 2.0)) + 1;
    ui::SimpleSound::Instance().Play(fmt::format("block_match{}", variant), false, 0.02f, 0.5f, 1);
    // The sound has been played by now, so ignoreEffect drops the visual effect but not the sound.
    if (ignoreEffect || !entity) return;
    const auto* coloured = dynamic_cast<const kestrova::IColor*>(entity.Get());
    if (!coloured) return;
    const auto entry = EFFECT_INFOS().find(coloured->GetColor());
    if (entry == EFFECT_INFOS().end()) return;
    auto* effect = ui::EffectHandler::CreateEffect(entry->second, nullptr, "play");
    if (!effect) return;
    effect->GetNode().SetWorldPosition(GetNode().WorldPosition());
    if (auto* handler = effect->GetNode().GetComponent<NormalPieceEffectHandler>())
        handler->SetActivePiece(showCrashPieceEffect);
}

bool CustomNormalPieceView::CanShowDestroyEffect(bool ignoreEffect) const {
    if (ignoreEffect) return false;
    if (!entity) return true;
    // A piece already counted for a goal gives false, which CreateDestroyEffect hands to the
    // effect's SetActivePiece; the effect itself is still created.
    if (const auto* piece = dynamic_cast<const CustomNormalPiece*>(entity.Get()))
        return !piece->missionAchieved;
    return true;
}

void CustomNormalPieceView::ClearMatchEffect() {
    if (auto* recycler = matchEffect.Get()) {
        // An effect with a handler ends through it; a node without one goes to the pool's Abandon
        // instead.
        if (auto* effect = recycler->GetNode().GetComponent<ui::EffectHandler>())
            effect->DestroyEffect();
        else
            foundation::Pool::Abandon(recycler->GetNode());
    }
    // The lease is emptied in either case, so calling this again, as DestroySelf may do after a
    // destruction, does nothing.
    matchEffect.Reset();
}

host::Task<> CustomNormalPieceView::OnAchieveMission(PlayGameView&, glm::vec3 goalPosition, Tile*, Entity*) {
    return MissionMoveAnimator::MoveOnly(goalPosition, GetNode(), 0);
}

host::Task<> CustomNormalPieceView::Move(kestrova::IPlayGameView& view, Tile& start, Tile& end,
                                         kestrova::MovingReason reason) {
    // Noted before the move starts, because the regrouping after landing works on the tile the
    // piece arrives at.
    parentTile = host::Ref<Tile>(&end);
    return CustomEntityView::Move(view, start, end, reason);
}

void CustomNormalPieceView::AfterGameUpdate(kestrova::IGameController& controller, PlayGameView& playGameView,
                                            kestrova::view::TileView& tileView) {
    // The base call is what may take the state from FINISHED to READY, so the state is read on
    // both sides of it. The pair is seen once per landing, and landings for a reason other than
    // MOVE do not regroup.
    const MovingState before = GetMovingState();
    CustomEntityView::AfterGameUpdate(controller, playGameView, tileView);
    const MovingState after = GetMovingState();
    const auto* strategy = MoveStrategy();
    if (before == MovingState::FINISHED && after == MovingState::READY && strategy &&
        strategy->GetMovingReason() == kestrova::MovingReason::MOVE)
        UseTasks().Start(UpdateColorConnected(playGameView, parentTile));
}

host::Task<> CustomNormalPieceView::UpdateColorConnected(PlayGameView& view, host::Ref<Tile> tile) {
    // Puts the regrouping off to the next frame, after the updates of the frame in which the piece
    // landed.
    co_await host::NextFrame();
    auto* controller = view.Controller();
    if (!tile || !controller) co_return;
    if (const auto group = tile->CachedColorConnectedTiles()) {
        // A copy of the members, because clearing the tiles' caches below may let go of the group
        // being walked.
        const kestrova::TileLinks members(group->tiles.begin(), group->tiles.end());
        // All caches are cleared before the first search; otherwise the test in the next loop
        // would take an old group for a new one.
        for (Tile* member : members)
            member->ClearCachedColorConnectedTiles();
        for (Tile* member : members) {
            // Skips a member whose cache an earlier search in this loop has filled. If a group of
            // 5 has split into 3 and 2 and a search fills its whole group, two searches serve all
            // five.
            if (!member->CachedColorConnectedTiles()) member->FindColorConnectedTiles(false);
            RedrawMember(*controller, *member);
        }
        co_return;
    }
    // Without a cached group there are no former members to refresh, so the search starts from
    // this tile and its piece is redrawn.
    tile->FindColorConnectedTiles(false);
    RedrawMember(*controller, *tile);
}

bool CustomNormalPieceView::HasGainAnimation(Tile* tile, Entity*) {
    // True for groups of 1 to 4, the sizes with the plain face; from 5 on, or without a cached
    // group, it is false.
    return tile && tile->CachedColorConnectedTiles() && tile->CachedColorConnectedTiles()->Count() < 5;
}

void CustomNormalPieceView::DestroySelf() {
    // The glow sits under this view's node, so it is given back before the base call disposes of
    // the view.
    ClearMatchEffect();
    CustomEntityView::DestroySelf();
}

void CustomNormalPieceView::OnDisable() {
    CustomEntityView::OnDisable();
    // GetNode is called only once HasNode has confirmed a node; tweens still aimed at it end here,
    // so none keeps moving a disabled piece.
    if (HasNode()) host::Tween::KillTarget(GetNode());
}

}  // namespace custom::view
