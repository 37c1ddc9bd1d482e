/*
 * Draws the coloured car with its gauge and runs its jump and its drive. The child nodes are
 * looked up by name on creation, and each redraw then works out sprites, rotation and fill from
 * the entity. The jump ends through a completion source: the animator's event completes it in the
 * normal case, and reuse or destruction of the view completes it early, so that whoever awaits the
 * jump is released either way. The drive has no such source and checks a lease after each wait
 * instead.
 */
#include "custom/view/blockers/direction_clear_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <map>

#include "custom/rules/config/colors.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "host/animation/animator_component.h"
#include "host/animation/ease.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/rect/colour_collectors.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"

namespace custom::view {

using kestrova::DrawMode;
using kestrova::Entity;

namespace {

glm::vec4 Bytes(float r, float g, float b, float a) {
    return {r, g, b, a};
}

// The letter "r" gives "tankcar_body_r", "tankcar_gauge_r" and "tankcar_glass_r". The gauge name
// is only a stem: DrawBody adds the number of the segment to it.
DirectionClearBlockerPieceDrawInfo Row(glm::vec4 draw, const char* letter, glm::vec4 fill) {
    const std::string c(letter);
    return {draw, "tankcar_body_" + c, "tankcar_gauge_" + c, "tankcar_glass_" + c, fill};
}

// Degrees of a counter-clockwise turn about the z axis. A direction not listed gets 0 and keeps
// the picture as it was drawn.
float AngleOf(kestrova::Direction direction) {
    switch (direction) {
        case kestrova::Direction::DOWN:
            return 180;
        case kestrova::Direction::LEFT:
            return 90;
        case kestrova::Direction::RIGHT:
            return 270;
        default:
            return 0;
    }
}

}  // namespace

const DirectionClearBlockerPieceDrawInfo& CustomDirectionClearBlockerPieceView::DrawInfoFor(
    kestrova::ColorIndex color) {
    // The fill colours are given on the float scale as they stand (253 is not 253/255): the glow
    // of the fill effect saturates on purpose.
    static const glm::vec4 kWhite(1);
    static const std::map<std::int32_t, DirectionClearBlockerPieceDrawInfo> kDrawInfos{
        {kestrova::ColorIndex::RANDOM.Value(),
         Row(glm::vec4(0.5f, 0.5f, 0.5f, 1), "r", Bytes(253, 161, 93, 255))},
        {CustomColorIndex::RED.Value(), Row(kWhite, "r", Bytes(253, 161, 93, 255))},
        {CustomColorIndex::YELLOW.Value(), Row(kWhite, "y", Bytes(255, 230, 112, 255))},
        {CustomColorIndex::GREEN.Value(), Row(kWhite, "g", Bytes(154, 245, 65, 255))},
        {CustomColorIndex::BLUE.Value(), Row(kWhite, "b", Bytes(100, 222, 255, 255))},
        {CustomColorIndex::PURPLE.Value(), Row(kWhite, "p", Bytes(249, 114, 254, 255))},
        {CustomColorIndex::ORANGE.Value(), Row(kWhite, "o", Bytes(253, 183, 93, 255))},
    };
    auto found = kDrawInfos.find(color.Value());
    // The random row is part of the table above, so this second search finds it and the reference
    // returned is valid for any colour.
    if (found == kDrawInfos.end()) found = kDrawInfos.find(kestrova::ColorIndex::RANDOM.Value());
    return found->second;
}

float CustomDirectionClearBlockerPieceView::GetCompleteAmount(
    const kestrova::DirectionClearBlockerPiece& blocker) {
    // A maximum of 0 would divide by zero, so it counts as nothing filled. With a maximum of 4 and
    // 1 left the result is 1 - 0.25 = 0.75; the casts keep 1 / 4 from being cut to 0.
    if (blocker.maxDurability == 0) return 0;
    return 1.0f - static_cast<float>(blocker.Durability()) / static_cast<float>(blocker.maxDurability);
}

void CustomDirectionClearBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    // A jump from the view's earlier use is released before the base class closes the sequences,
    // because closing them stops the wait for the event that would have ended it.
    AbandonJump();
    DetachedSequenceView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    FindParts();
    Redraw(entity);
}

void CustomDirectionClearBlockerPieceView::OnUpdate(kestrova::Tile* tile, Entity& updated,
                                                    kestrova::Layer visibleMaxLayer) {
    DetachedSequenceView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated);
}

void CustomDirectionClearBlockerPieceView::DestroySelf() {
    // Same order as in OnCreate: whoever awaits the jump is let go before the sequences that would
    // end it are closed.
    AbandonJump();
    DetachedSequenceView::DestroySelf();
}

void CustomDirectionClearBlockerPieceView::FindParts() {
    host::Node& self = GetNode();
    host::Node* body = self.FindChild("body");
    bodyRenderer = body ? body->GetComponent<host::render::SpriteRenderer>() : nullptr;
    // The gauge, glass and fill effect are children of the body and turn with it, while the two
    // labels below hang from the root and stay upright. A part that is not found stays null, and
    // the drawing code skips it.
    gauge = body ? body->FindChild("gauge") : nullptr;
    // The lookup runs on each creation, so without this a reused view would list its segments
    // twice and DrawBody would split the fill among too many.
    gaugeRenderers.clear();
    if (gauge)
        for (const auto& child : gauge->Children())
            if (auto* renderer = child->GetComponent<host::render::SpriteRenderer>())
                gaugeRenderers.push_back(renderer);
    host::Node* glass = body ? body->FindChild("glass") : nullptr;
    glassRenderer = glass ? glass->GetComponent<host::render::SpriteRenderer>() : nullptr;
    host::Node* fill = body ? body->FindChild("fillEffect") : nullptr;
    fillEffectRenderer = fill ? fill->GetComponent<host::render::SpriteRenderer>() : nullptr;
    host::Node* durability = self.FindChild("durability");
    durabilityText = durability ? durability->GetComponent<host::text::Label>() : nullptr;
    host::Node* order = self.FindChild("order");
    orderText = order ? order->GetComponent<host::text::Label>() : nullptr;
}

void CustomDirectionClearBlockerPieceView::Redraw(const Entity& shown) {
    piece = host::Ref<Entity>(const_cast<Entity*>(&shown));
    if (bodyRenderer) bodyRenderer->GetNode().SetActive(true);
    const auto* blocker = dynamic_cast<const kestrova::DirectionClearBlockerPiece*>(&shown);
    // An entity without a colour is looked up as NONE, which has no row and so takes the random
    // look.
    const auto& info = DrawInfoFor(ColorOf(&shown).value_or(kestrova::ColorIndex::NONE));
    DrawNormalSprites(info);
    if (blocker) {
        SetRotation(*blocker);
        const float amount = GetCompleteAmount(*blocker);
        DrawBody(info, amount);
        DrawFillEffect(amount);
    }
    DrawEditorInfos(blocker);
}

void CustomDirectionClearBlockerPieceView::DrawNormalSprites(const DirectionClearBlockerPieceDrawInfo& info) {
    SetSpriteByName(bodyRenderer, info.bodySpriteName);
    SetSpriteByName(glassRenderer, info.glassSpriteName);
    SetTint(bodyRenderer, info.drawColor);
    SetTint(fillEffectRenderer, info.fillEffectColor);
}

void CustomDirectionClearBlockerPieceView::SetRotation(const kestrova::DirectionClearBlockerPiece& blocker) {
    if (!bodyRenderer) return;
    const glm::quat turn = glm::angleAxis(glm::radians(AngleOf(blocker.GetDirection())), glm::vec3(0, 0, 1));
    // Built from the root's rotation and not from the body's current one, so drawing twice does
    // not turn the car twice.
    bodyRenderer->GetNode().SetWorldRotation(GetNode().WorldRotation() * turn);
}

void CustomDirectionClearBlockerPieceView::DrawBody(const DirectionClearBlockerPieceDrawInfo& info,
                                                    float completeAmount) {
    const std::size_t n = gaugeRenderers.size();
    if (n == 0) return;
    // The segments share the fill evenly and are filled in child order. With 4 segments and an
    // amount of 0.6 they take 0.25, 0.25, 0.1 and 0, and the last one is hidden.
    const float share = 1.0f / static_cast<float>(n);
    float remainder = completeAmount;
    for (std::size_t i = 0; i < n; ++i) {
        host::render::SpriteRenderer* segment = gaugeRenderers[i];
        // Sprite numbers run against the child order: of 4 segments the first child gets the
        // suffix 3 and the last gets 0.
        SetSpriteByName(segment, fmt::format("{}_{}", info.gaugeSpriteName, n - 1 - i));
        const float b = std::clamp(remainder, 0.0f, share);
        segment->GetNode().SetActive(b > 0);
        segment->GetNode().SetLocalScale({1, b, 1});
        remainder -= b;
    }
}

void CustomDirectionClearBlockerPieceView::DrawFillEffect(float completeAmount) {
    if (!fillEffectRenderer) return;
    host::Node& fill = fillEffectRenderer->GetNode();
    // The effect marks the edge of a partial fill, so an empty or a full gauge has none. Comparing
    // floats exactly works here, since an untouched durability divides to exactly 1 and a used-up
    // one to exactly 0.
    const bool shown = completeAmount != 0 && completeAmount != 1;
    fill.SetActive(shown);
    if (!shown) return;
    const float bodyScaleY = bodyRenderer ? bodyRenderer->GetNode().LocalScale().y : 1.0f;
    glm::vec3 at = fill.LocalPosition();
    // The height rises with the fill: an amount of 0.5 gives 20 - 26 = -6. The effect is a child
    // of the body, so dividing by the body's y scale keeps that distance the same however the body
    // is scaled; a scale of 0 is replaced by 1.
    at.y = (completeAmount * 40 - 26) / (bodyScaleY != 0 ? bodyScaleY : 1.0f);
    fill.SetLocalPosition(at);
}

void CustomDirectionClearBlockerPieceView::DrawEditorInfos(
    const kestrova::DirectionClearBlockerPiece* blocker) {
    // Only the plain editor mode shows the labels. They are switched off in other modes too, since
    // a reused view may still have them on.
    const bool shown = drawMode == DrawMode::EDITOR && blocker;
    for (host::text::Label* text : {orderText, durabilityText})
        if (text) text->GetNode().SetActive(shown);
    if (!shown) return;
    if (orderText) orderText->SetText(fmt::format("O: {}", blocker->Order()));
    if (durabilityText) durabilityText->SetText(fmt::format("D: {}", blocker->Durability()));
}

// ---- jump and drive

host::Task<> CustomDirectionClearBlockerPieceView::PlayJumpAnimation() {
    AbandonJump();
    finishedAnimReady.emplace();
    // The task is taken before anything can reset the source, so this coroutine has its own hold
    // on the result. The value is not looked at: a finished jump and an abandoned one both let the
    // caller go on.
    host::Task<bool> ended = finishedAnimReady->GetTask();
    // The wait for the event starts before the trigger is fired, so that an early event is not
    // missed.
    sequences.Start(AwaitJumpEnd());
    SetTrigger(Animator(), "ready");
    co_await std::move(ended);
}

host::Task<> CustomDirectionClearBlockerPieceView::AwaitJumpEnd() {
    auto* animator = Animator();
    if (!animator) co_return;
    co_await animator->WaitForEvent(kJumpEndEvent);
    SetFinishedAnimReady();
}

void CustomDirectionClearBlockerPieceView::SetFinishedAnimReady() {
    // The source stays in place after completion, so a repeated event finds it already completed
    // and changes nothing.
    if (finishedAnimReady) finishedAnimReady->TrySetResult(true);
}

void CustomDirectionClearBlockerPieceView::AbandonJump() {
    // Completing comes before the reset; dropping the source first would leave the awaiting
    // coroutine with nothing to wake it.
    if (finishedAnimReady) finishedAnimReady->TrySetResult(false);
    finishedAnimReady.reset();
}

host::Task<> CustomDirectionClearBlockerPieceView::PlayMoveAnimation(float moveDurationPerTile,
                                                                     kestrova::view::TileView& targetTileView,
                                                                     int maxDistance) {
    // The target's position is read now, so the drive keeps no reference to the tile view across
    // its waits.
    return DriveAsync(moveDurationPerTile, targetTileView.GetNode().WorldPosition(), maxDistance);
}

host::Task<> CustomDirectionClearBlockerPieceView::DriveAsync(float d, glm::vec3 target, int maxDistance) {
    // The board may give the view back mid-drive; a reused view is not this drive's to touch.
    const host::Lease<CustomDirectionClearBlockerPieceView> self(this);
    auto* group = GetNode().GetComponent<host::render::SortingGroup>();
    // The car is lifted to the front layer before the first wait, so it is drawn over the board
    // for the whole drive.
    if (group) group->sortingLayer = host::render::SortingLayer::GameFront;
    co_await host::Delay(1.7 * d);
    if (!self) co_return;
    // The duration comes to d * maxDistance: with d = 0.1 and a distance of 5 it is 0.5. Linear
    // easing gives equal stretches equal time, which keeps the car in step with a fixed time per
    // tile.
    host::Tween drive = host::Tween::Move(GetNode(), target, d + d * maxDistance - d);
    drive.Ease(host::Ease::Linear);
    co_await drive;
    if (!self) co_return;
    // The sorting group is looked up again because the pointer from before the waits may no longer
    // be valid.
    if (auto* after = GetNode().GetComponent<host::render::SortingGroup>())
        after->sortingLayer = host::render::SortingLayer::Game;
}

}  // namespace custom::view
