/*
 * Draws pieces whose look depends on a number they carry, and plays what happens as that number
 * changes or the piece goes. Creating a view draws the entity's current state, and later updates
 * or hits draw it again from the entity. The bomb view also remembers the count it last showed,
 * because its animation depends on the step from old to new and not on the new count alone.
 * Removal effects are started without being awaited, and the returned task then holds the board
 * for a separate delay, tween or flight.
 */
#include "custom/view/blockers/counting_piece_views.h"

#include <map>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/pieces.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/mission/mission_move_animator.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

using kestrova::DrawMode;
using kestrova::Entity;

// ---- time bomb

const DrawInfo* CustomTimeBombPieceView::DrawInfoFor(kestrova::ColorIndex color) {
    // The random colour borrows the red picture under its own tint. The map is a function-local
    // static, so the pointer handed out stays valid after the call; a colour with no row gives
    // null, which DrawSprite answers with the goal icon.
    static const std::map<std::int32_t, DrawInfo> kDrawInfos{
        {kestrova::ColorIndex::RANDOM.Value(), DrawInfo("timebomb_red", kRandomTint)},
        {CustomColorIndex::RED.Value(), DrawInfo("timebomb_red", kWhiteTint)},
        {CustomColorIndex::YELLOW.Value(), DrawInfo("timebomb_yellow", kWhiteTint)},
        {CustomColorIndex::GREEN.Value(), DrawInfo("timebomb_green", kWhiteTint)},
        {CustomColorIndex::BLUE.Value(), DrawInfo("timebomb_blue", kWhiteTint)},
        {CustomColorIndex::PURPLE.Value(), DrawInfo("timebomb_purple", kWhiteTint)},
        {CustomColorIndex::ORANGE.Value(), DrawInfo("timebomb_orange", kWhiteTint)},
    };
    auto found = kDrawInfos.find(color.Value());
    return found == kDrawInfos.end() ? nullptr : &found->second;
}

const std::string* CustomTimeBombPieceView::CrashEffectFor(kestrova::ColorIndex color) {
    // There is no row for the random colour here, unlike in the sprite table, so callers must be
    // ready for null.
    static const std::map<std::int32_t, std::string> kCrashDrawInfos{
        {CustomColorIndex::RED.Value(), "CrashTimeBombRed"},
        {CustomColorIndex::YELLOW.Value(), "CrashTimeBombYellow"},
        {CustomColorIndex::GREEN.Value(), "CrashTimeBombGreen"},
        {CustomColorIndex::BLUE.Value(), "CrashTimeBombBlue"},
        {CustomColorIndex::PURPLE.Value(), "CrashTimeBombPurple"},
        {CustomColorIndex::ORANGE.Value(), "CrashTimeBombOrange"},
    };
    auto found = kCrashDrawInfos.find(color.Value());
    return found == kCrashDrawInfos.end() ? nullptr : &found->second;
}

// The order of the tests matters. A rise from 0 to 5 is "alive" even with the missions complete,
// since that test comes first. Otherwise 4 gives "safe", 3 gives "alertCrash" and 0 gives "dead",
// while completed missions turn both 3 and 0 into "safe".
const char* CustomTimeBombPieceView::TriggerFor(std::int32_t timeCount, std::int32_t previous,
                                                bool complete) {
    if (timeCount >= 1 && previous <= 0) return "alive";
    if (timeCount != 0 || complete) return timeCount > 3 || complete ? "safe" : "alertCrash";
    return "dead";
}

host::animation::AnimatorComponent* CustomTimeBombPieceView::Animator() const {
    return GetNode().GetComponent<host::animation::AnimatorComponent>();
}

void CustomTimeBombPieceView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                       kestrova::Layer visibleMaxLayer,
                                       std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // A view can be created again for another bomb, so the animator is sent back to its calm state
    // and the match state is cleared before the new bomb is drawn.
    SetTrigger(Animator(), "safe");
    matchableView.Reset();
    const auto* bomb = dynamic_cast<const kestrova::TimeBombPiece*>(&entity);
    // Taking the starting count here keeps the first OnUpdate quiet when the count has not moved.
    // An entity that is not a time bomb counts as 0.
    previousCount = bomb ? bomb->TimeCount() : 0;
    Redraw(entity);
}

void CustomTimeBombPieceView::OnUpdate(kestrova::Tile* tile, Entity& updated,
                                       kestrova::Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated);
    const auto* bomb = dynamic_cast<const kestrova::TimeBombPiece*>(&updated);
    // An update may come for reasons other than the count, and firing the trigger again for an
    // equal count would restart the animation.
    if (!bomb || previousCount == bomb->TimeCount()) return;
    // PlayAnimation still reads the old value from previousCount, so the new count may be stored
    // only after it. Stored first, a change from 0 to 5 would look like 5 to 5 and lose its
    // "alive".
    PlayAnimation(bomb->TimeCount());
    previousCount = bomb->TimeCount();
}

void CustomTimeBombPieceView::Redraw(const Entity& shown) {
    const auto* bomb = dynamic_cast<const kestrova::TimeBombPiece*>(&shown);
    if (!bomb) return;
    DrawSprite(*bomb);
    DrawCountText(*bomb);
}

void CustomTimeBombPieceView::DrawSprite(const kestrova::TimeBombPiece& bomb) {
    // Set ahead of the sprite check, so the centre follows the draw mode even in a view without a
    // main sprite.
    if (centerRenderer) centerRenderer->GetNode().SetActive(IsMissionMode(drawMode));
    if (!spriteRenderer) return;
    if (const DrawInfo* info = DrawInfoFor(bomb.GetColor())) {
        info->Draw(*spriteRenderer);
    } else {
        DrawInfo("icon_goal_tb", kWhiteTint).Draw(*spriteRenderer);
    }
}

void CustomTimeBombPieceView::DrawCountText(const kestrova::TimeBombPiece& bomb) {
    if (!countText) return;
    // A goal icon stands for a kind of bomb and not for one with its own countdown, so the number
    // is hidden in the mission modes and its text is left as it was.
    const bool shown = !IsMissionMode(drawMode);
    countText->GetNode().SetActive(shown);
    if (shown) countText->SetText(std::to_string(bomb.TimeCount()));
}

void CustomTimeBombPieceView::PlayAnimation(std::int32_t timeCount) {
    // The editors change counts freely, so no trigger plays there. OnUpdate still records the new
    // count after this return.
    if (drawMode == DrawMode::EDITOR || drawMode == DrawMode::EDITOR_FOR_PLACEMENT) return;
    // The running level's controller: the board this view stands on.
    const auto* board = GetNode().GetComponentInParent<kestrova::view::PlayGameView>();
    // With no board above the view, or a board without a controller, the missions count as not
    // completed and the count alone picks the trigger.
    const bool completed = board && board->Controller() && board->Controller()->IsMissionCompleted();
    SetTrigger(Animator(), TriggerFor(timeCount, previousCount, completed));
}

void CustomTimeBombPieceView::OnMatch(kestrova::view::PlayGameView& playGameView, kestrova::Tile& start,
                                      kestrova::Tile& end) {
    matchableView.OnMatch(*this, playGameView, start, end);
}

host::Task<> CustomTimeBombPieceView::OnDestroyEntity(kestrova::view::GameView&, bool) {
    // The picture is removed at once, so the bomb is gone from sight while the crash effect plays
    // and the task below is still waiting.
    if (spriteRenderer) spriteRenderer->sprite = nullptr;
    if (entity) PlayCrashEffect(*entity);
    return WaitMatchDelay();
}

void CustomTimeBombPieceView::PlayCrashEffect(const Entity& shown) {
    const auto* bomb = dynamic_cast<const CustomTimeBombPiece*>(&shown);
    // A bomb already marked as achieved for a mission gets no crash effect, and neither does an
    // entity of another type.
    if (!bomb || bomb->missionAchieved) return;
    // A colour without a crash effect (the random colour) breaks without one.
    const std::string* effect = CrashEffectFor(bomb->GetColor());
    if (!effect) return;
    MakeEffectAt(*effect, nullptr, "play", GetNode().WorldPosition());
}

host::Task<> CustomTimeBombPieceView::WaitMatchDelay() {
    // The entity is copied to a local because the coroutine suspends below, and the member may be
    // changed before it resumes. A matched bomb waits for its match animation; any other waits for
    // the same fixed delay that matches use, so both kinds leave the board in step.
    host::Ref<Entity> bomb = entity;
    if (matchableView.Matched() && bomb) {
        co_await matchableView.OnHit(*this, *bomb);
    } else {
        co_await host::Delay(MatchableView::GetDelaySecond());
    }
}

host::Task<> CustomTimeBombPieceView::OnAchieveMission(kestrova::view::PlayGameView&, glm::vec3 goalPosition,
                                                       kestrova::Tile*, Entity*) {
    return MissionMoveAnimator::MoveOnly(goalPosition, GetNode(), 0);
}

// ---- add-move piece

std::string CustomAddMovePieceView::ChildFor(std::int32_t displayType, std::int32_t move,
                                             std::int32_t durability) {
    // Display type 0 with 3 moves gives "3", and type 1 with durability 2 gives "wrap2". Numbers
    // outside the ranges, such as 6 moves or durability 0, give an empty name that stands for no
    // child.
    if (displayType == 0 && move >= 1 && move <= 5) return std::to_string(move);
    if (displayType == 1 && durability >= 1 && durability <= 4) return "wrap" + std::to_string(durability);
    return {};
}

void CustomAddMovePieceView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                      kestrova::Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(entity);
}

void CustomAddMovePieceView::Redraw(const Entity& shown) {
    const auto* piece = dynamic_cast<const kestrova::AddMovePiece*>(&shown);
    ShowOnlyChild(GetNode(), piece ? ChildFor(piece->displayType, piece->Move(), piece->Durability()) : "");
}

host::Task<> CustomAddMovePieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, Entity& hitEntity,
                                           kestrova::HitType) {
    // The durability is what remains after the hit: anything but 0 only needs a new picture and
    // ends at once, while 0 makes the caller wait for the shrinking. An entity without durability
    // is left alone.
    const auto durability = DurabilityOf(&hitEntity);
    if (!durability) return host::Task<>::Done();
    if (*durability != 0) {
        Redraw(hitEntity);
        return host::Task<>::Done();
    }
    return ShrinkAway();
}

host::Task<> CustomAddMovePieceView::ShrinkAway() {
    co_await host::Tween::Scale(GetNode(), 0.0f, 0.3);
}

// ---- line-resistance balloon

void CustomLineResistancePieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(entity);
}

void CustomLineResistancePieceView::Redraw(const Entity& shown) {
    static const std::map<std::int32_t, std::string> kDurabilitySprites{{1, "swirl_balloon"}};
    // A goal icon is drawn as a balloon of durability 1 whatever the entity holds. Elsewhere the
    // real durability is looked up, and a value without a row, such as 0, gives an empty sprite
    // name.
    const std::int32_t key = IsMissionMode(drawMode) ? 1 : DurabilityOf(&shown).value_or(0);
    auto found = kDurabilitySprites.find(key);
    SetSpriteByName(spriteRenderer.Get(), found == kDurabilitySprites.end() ? std::string() : found->second);
}

host::Task<> CustomLineResistancePieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&,
                                                  Entity& hitEntity, kestrova::HitType) {
    Redraw(hitEntity);
    return host::Task<>::Done();
}

host::Task<> CustomLineResistancePieceView::OnDestroyEntity(kestrova::view::GameView&, bool) {
    // The effect is placed by world position with no parent given, and Pop waits a fixed 0.3
    // seconds without asking whether the effect has ended.
    MakeEffectAt("CrashSwirlBalloon", nullptr, "play", GetNode().WorldPosition());
    return Pop();
}

host::Task<> CustomLineResistancePieceView::Pop() {
    co_await host::Delay(0.3);
}

}  // namespace custom::view
