/*
 * Draws the blockers that fall with the pieces and plays their hits. When a view is created, it
 * picks sprites, child nodes and animator states from the entity's type, colour or durability,
 * with separate looks for the mission modes. A hit plays its sound and effect at once. Follow-ups
 * that nobody awaits run in the view's `sequences` scope, which is closed on reuse, so a late
 * redraw cannot touch the next entity. The frog differs: its hit task lasts a quarter second and
 * then hands the bubble flights to the level's tasks, which outlive the view.
 */
#include "custom/view/blockers/movable_blocker_views.h"

#include <algorithm>
#include <map>
#include <vector>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/mission/mission_move_animator.h"
#include "foundation/utility/random.h"
#include "host/animation/animator_component.h"
#include "host/animation/ease.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "ui/effects/effect_handler.h"

namespace custom::view {

using kestrova::DrawMode;
using kestrova::Entity;
using Type = CustomMovableBlockerPiece::TYPE;

namespace {

constexpr int TypeIndex(Type type) {
    return static_cast<int>(type);
}

// Returns null for the cloud, whose icon is a node of its own, and for a value outside the enum;
// the caller then leaves the sprite as it is.
const char* MissionSprite(std::int32_t type) {
    switch (static_cast<Type>(type)) {
        case Type::MAGICBALL:
            return "MagicBall";
        case Type::SANDGLASS:
            return "sandglass_m";
        case Type::WOODEN_STATUE:
            return "Statue_1";
        case Type::CLOUD:
            break;
    }
    return nullptr;
}

}  // namespace

// ---- magic ball, sandglass, wooden statue, cloud

void CustomMovableBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    // The base goes first because it closes the scope of the previous use; a sandglass or statue
    // redraw still waiting there could otherwise draw over the new blocker.
    DetachedSequenceView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(entity);
    if (mode == DrawMode::MISSION_FOR_PLACEMENT) {
        GetNode().SetLocalScale(glm::vec3(1.25f));
        GetNode().SetLocalPosition({0, 7, 0});
    } else {
        // A pooled view may still carry the 1.25 scale and the offset of 7 from an earlier use as
        // a placement icon, so the normal look is set explicitly.
        GetNode().SetLocalScale(glm::vec3(1));
        GetNode().SetLocalPosition(glm::vec3(0));
    }
}

// Without an entity the answer comes from `displayType`, the type of the last redraw.
bool CustomMovableBlockerPieceView::HasGainAnimation(kestrova::Tile*, Entity* shown) {
    const std::int32_t type = shown ? shown->displayType : displayType;
    return type != TypeIndex(Type::MAGICBALL);
}

void CustomMovableBlockerPieceView::Redraw(const Entity& shown) {
    displayType = shown.displayType;
    // Turns on the node of the current type and turns off the rest, which also clears what an
    // earlier use left visible. A type outside the range, such as 4, leaves all of them off, gives
    // a null `typeSprite` and matches no case below.
    for (int i = 0; i < kTypeCount; ++i)
        SetActive(displays[i].Get(), i == displayType);
    auto* typeSprite = displayType >= 0 && displayType < kTypeCount ? sprites[displayType].Get() : nullptr;
    const std::int32_t durability = DurabilityOf(&shown).value_or(0);

    // Mission icons ignore durability: a damaged statue still shows "Statue_1" and its
    // "01StatueIdle" state. The early return keeps the board states below from replacing them.
    if (IsMissionMode(drawMode)) {
        if (const char* name = MissionSprite(displayType)) SetSpriteByName(typeSprite, name);
        if (displayType == TypeIndex(Type::WOODEN_STATUE)) PlayState(animator.Get(), "01StatueIdle");
        if (displayType == TypeIndex(Type::CLOUD)) {
            SetActive(cloudMission.Get(), true);
            SetActive(cloudCenter.Get(), false);
        }
        return;
    }
    switch (static_cast<Type>(displayType)) {
        case Type::CLOUD:
            SetActive(cloudCenter.Get(), true);
            SetActive(cloudMission.Get(), false);
            PlayState(cloudAnimator.Get(), "idle");
            break;
        case Type::MAGICBALL:
            SetSpriteByName(typeSprite, "MagicBall");
            break;
        case Type::SANDGLASS:
            SetSpriteByName(typeSprite, "sandglass_1");
            PlayState(animator.Get(), TwoDigits(durability, "idle"));
            break;
        case Type::WOODEN_STATUE:
            // Statue sprites run from 1 to 3, so a missing durability (read as 0) gives "Statue_1"
            // and a durability of 5 gives "Statue_3". The animator state below takes the unclamped
            // number.
            SetSpriteByName(typeSprite, "Statue_" + std::to_string(std::clamp(durability, 1, 3)));
            PlayState(animator.Get(), TwoDigits(durability, "StatueIdle"));
            break;
    }
}

// The entity already holds the durability left after the hit, so 0 means this hit was the last.
// The returned task is done at once, so the sandglass and statue sequences run on without holding
// up the caller.
host::Task<> CustomMovableBlockerPieceView::OnHit(kestrova::view::PlayGameView& view, kestrova::Tile&,
                                                  Entity& hitEntity, kestrova::HitType) {
    const std::int32_t durability = DurabilityOf(&hitEntity).value_or(0);
    switch (static_cast<Type>(hitEntity.displayType)) {
        case Type::MAGICBALL:
            PlayViewSound("magicball_destroy");
            MakeEffectAt("CrashMovableWhite", &view.GetNode(), "play", GetNode().WorldPosition());
            if (durability >= 1) Redraw(hitEntity);
            break;
        case Type::SANDGLASS:
            // The sequence can outlive this call, so it gets a Ref of its own instead of the
            // `hitEntity` reference.
            sequences.Start(HitSandglass(host::Ref<Entity>(&hitEntity)));
            break;
        case Type::WOODEN_STATUE:
            sequences.Start(HitWoodenStatue(host::Ref<Entity>(&hitEntity)));
            break;
        case Type::CLOUD:
            PlayViewSound("cloud2");
            PlayState(cloudAnimator.Get(), "hit");
            break;
    }
    return host::Task<>::Done();
}

// The last hit only plays the collect sound. A surviving sandglass plays its crash state for half
// a second and then returns to the idle state of its remaining durability.
host::Task<> CustomMovableBlockerPieceView::HitSandglass(host::Ref<Entity> hit) {
    if (DurabilityOf(hit.Get()).value_or(0) < 1) {
        PlayViewSound("sandglass_collect");
        co_return;
    }
    PlayViewSound("sandglass_match", 0.5f);
    PlayState(animator.Get(), "02crash");
    // Runs in this use's scope: a view given back meanwhile never redraws its old blocker.
    co_await host::Delay(0.5);
    // Durability is read again here, after the wait, so the redraw shows the entity as it is now
    // and not as it was when the hit began.
    Redraw(*hit);
}

host::Task<> CustomMovableBlockerPieceView::HitWoodenStatue(host::Ref<Entity> hit) {
    const std::int32_t durability = DurabilityOf(hit.Get()).value_or(0);
    if (durability < 1) {
        PlayViewSound("statue_collect");
        co_return;
    }
    PlayViewSound("statue_match");
    MakeEffectAt("Crash_egg" + std::to_string(durability), nullptr, "play", GetNode().WorldPosition());
    // The crash state belongs to the step just lost, hence the one added back. A statue going from
    // 3 to 2 plays effect "Crash_egg2" and the crash state for 3, then after half a second redraws
    // as "Statue_2".
    PlayState(animator.Get(), TwoDigits(durability + 1, "StatueCrash"));
    co_await host::Delay(0.5);
    Redraw(*hit);
}

// Started by OnAchieveMission next to the cloud's flight, so the hit state begins 0.2 seconds into
// it without delaying the flight.
host::Task<> CustomMovableBlockerPieceView::CloudHitLater() {
    co_await host::Delay(0.2);
    PlayState(cloudAnimator.Get(), "hit");
}

// ---- coloured magic ball

const MovableColorBlockerPieceView::Look* MovableColorBlockerPieceView::LookFor(kestrova::ColorIndex color) {
    // Built on the first call and never changed afterwards, so the pointers handed out stay valid
    // for the rest of the program.
    static const std::map<std::int32_t, Look> kDrawInfos{
        {kestrova::ColorIndex::RANDOM.Value(), {"MagicBall_Rainbow", "Rainbow"}},
        {kestrova::ColorIndex::NO_COLOR.Value(), {"MagicBall", "White"}},
        {CustomColorIndex::RED.Value(), {"MagicBall_Red", "Red"}},
        {CustomColorIndex::YELLOW.Value(), {"MagicBall_Yellow", "Yellow"}},
        {CustomColorIndex::GREEN.Value(), {"MagicBall_Green", "Green"}},
        {CustomColorIndex::BLUE.Value(), {"MagicBall_Blue", "Blue"}},
        {CustomColorIndex::PURPLE.Value(), {"MagicBall_Purple", "Purple"}},
        {CustomColorIndex::ORANGE.Value(), {"MagicBall_Orange", "Orange"}},
    };
    // A colour without a row gives null, and callers must check for it unless they ask for a
    // colour listed above.
    auto found = kDrawInfos.find(color.Value());
    return found == kDrawInfos.end() ? nullptr : &found->second;
}

void MovableColorBlockerPieceView::Redraw(const Entity& shown) {
    // Resets any tint left on the sprite, since the colour comes from the sprite itself.
    SetTint(sprite.Get(), glm::vec4(1));
    // The placement icon is the rainbow ball whatever the entity's colour, and `colorString` keeps
    // its earlier value. RANDOM has a row in the table, so the result needs no null check.
    if (drawMode == DrawMode::MISSION_FOR_PLACEMENT) {
        SetSpriteByName(sprite.Get(), LookFor(kestrova::ColorIndex::RANDOM)->sprite);
        return;
    }
    // ALL stands in for an entity without a colour and has no row of its own. When no row is
    // found, both the sprite and `colorString` stay as they were, so the two keep matching each
    // other.
    const Look* look = LookFor(ColorOf(&shown).value_or(kestrova::ColorIndex::ALL));
    if (!look) return;
    SetSpriteByName(sprite.Get(), look->sprite);
    colorString = look->word;
}

host::Task<> MovableColorBlockerPieceView::OnHit(kestrova::view::PlayGameView& view, kestrova::Tile&, Entity&,
                                                 kestrova::HitType) {
    PlayViewSound("magicball_destroy");
    // The effect is named after the ball last drawn, not the entity's present colour: a red ball
    // gives "CrashMovableRed" and a rainbow one "CrashMovableRainbow". A new colour word in the
    // table therefore needs an effect of that name.
    MakeEffectAt("CrashMovable" + colorString, &view.GetNode(), "play", GetNode().WorldPosition());
    return host::Task<>::Done();
}

// ---- small owl cage

void MovableSpecialBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Cage and icon are set as opposites, so exactly one is switched on whichever way a pooled
    // view was used before.
    const bool icon = IsPlacementMode(mode);
    SetActive(mission.Get(), icon);
    SetActive(rectOffset.Get(), !icon);
}

// Durability is not consulted: each hit plays the full break and sends the owl off from the same
// point as the cage effect.
host::Task<> MovableSpecialBlockerPieceView::OnHit(kestrova::view::PlayGameView& view, kestrova::Tile&,
                                                   Entity&, kestrova::HitType) {
    const glm::vec3 at = GetNode().WorldPosition();
    PlayViewSound("birdcage_destroy");
    MakeEffectAt("CrashMovableSpecialBlocker", nullptr, "play", at);
    PlayViewSound("birdcage_owl");
    MakeEffectAt("BirdFlySmall", &view.GetNode(), "play", at);
    return host::Task<>::Done();
}

// ---- switching blocker

void CustomMovableTurnInvincibleBlockerPieceView::Redraw(const Entity& shown) {
    if (IsMissionMode(drawMode)) {
        SetSpriteByName(sprite.Get(), "AROUND_SWITCHING_OPEN_m");
        return;
    }
    // An entity of another class makes the cast null and is drawn open, the same as a blocker that
    // is not invincible at the moment.
    const auto* blocker = dynamic_cast<const kestrova::MovableTurnInvincibleBlockerPiece*>(&shown);
    const bool closed = blocker && blocker->IsInvincible();
    SetSpriteByName(sprite.Get(), closed ? "AROUND_SWITCHING_CLOSE" : "AROUND_SWITCHING_OPEN");
}

host::Task<> CustomMovableTurnInvincibleBlockerPieceView::OnHit(kestrova::view::PlayGameView&,
                                                                kestrova::Tile&, Entity& hitEntity,
                                                                kestrova::HitType) {
    MakeEffectAt("Crash_blocker", nullptr, "play", GetNode().WorldPosition());
    PlayViewSound("dounut_destroy", 1, 0);
    // Only a survivor is redrawn, which also picks up whether it is now open or closed. After the
    // last hit the sprite stays as it was.
    if (DurabilityOf(&hitEntity).value_or(0) > 0) Redraw(hitEntity);
    return host::Task<>::Done();
}

// ---- frog

void CustomMovableDestroyWithShadeBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    // The flag is cleared and the old scope closed before Redraw, which may start a new idle loop.
    // Calling the base after Redraw would close the scope that loop runs in.
    isEnableIdleAnimation = false;
    DetachedSequenceView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw();
}

void CustomMovableDestroyWithShadeBlockerPieceView::Redraw() {
    auto* frogAnimator = Animator();
    if (IsMissionMode(drawMode)) {
        SetActive(root.Get(), false);
        SetActive(mission.Get(), true);
        if (frogAnimator) frogAnimator->SetEnabled(false);
        return;
    }
    SetActive(root.Get(), true);
    SetActive(mission.Get(), false);
    if (frogAnimator) frogAnimator->SetEnabled(true);
    // The flag must be set before the start, because the loop tests it first and would end at
    // once. Each call adds a loop, so Redraw relies on OnCreate having closed the previous one.
    isEnableIdleAnimation = true;
    sequences.Start(IdleAnimationAsync());
}

// Stops the idle loop both ways: the flag ends it at its next test, and closing the scope ends a
// wait in progress.
void CustomMovableDestroyWithShadeBlockerPieceView::OnDisable() {
    isEnableIdleAnimation = false;
    sequences.Close();
    DetachedSequenceView::OnDisable();
}

host::Task<> CustomMovableDestroyWithShadeBlockerPieceView::IdleAnimationAsync() {
    // Cosmetic: the app's unseeded generator, never the level's.
    auto& random = foundation::SharedRandom();
    while (isEnableIdleAnimation) {
        const std::int32_t waitMs = random.Next(2000, 4000);
        co_await host::Delay(waitMs / 1000.0);
        // A hit may have cleared the flag during the wait; without this second test the hidden
        // frog would still be given an idle state.
        if (!isEnableIdleAnimation) break;
        const std::int32_t k = random.Next(0, 4);
        // A draw of 0 plays nothing, so some rounds pass without a move; a 2 plays "idle_02".
        if (k > 0) PlayState(Animator(), "idle_0" + std::to_string(k));
    }
}

// Not a coroutine itself: sound, hiding and effect happen during the call, and only the returned
// HitAsync waits. The references are wrapped as Handle and Ref because that task goes on after
// this call returns.
host::Task<> CustomMovableDestroyWithShadeBlockerPieceView::OnHit(kestrova::view::PlayGameView& view,
                                                                  kestrova::Tile& tile, Entity& hitEntity,
                                                                  kestrova::HitType) {
    PlayViewSound("frog");
    isEnableIdleAnimation = false;
    SetActive(root.Get(), false);
    MakeEffectAt("CrashFrog", &view.GetNode(), "play", GetNode().WorldPosition());
    return HitAsync(host::Handle<kestrova::view::PlayGameView>(&view), host::Ref<kestrova::Tile>(&tile),
                    host::Ref<Entity>(&hitEntity));
}

host::Task<> CustomMovableDestroyWithShadeBlockerPieceView::HitAsync(
    host::Handle<kestrova::view::PlayGameView> view, host::Ref<kestrova::Tile> tile, host::Ref<Entity> hit) {
    co_await host::Delay(0.25);
    // If the board view is gone after the quarter second, neither the flights nor the frog's
    // ability run. The flights are started but not awaited, so the hit task ends here.
    if (auto* board = view.Get()) board->LevelTasks().Start(MoveBubbleAsync(view, tile, hit));
}

host::Task<> CustomMovableDestroyWithShadeBlockerPieceView::MoveBubbleAsync(
    host::Handle<kestrova::view::PlayGameView> view, host::Ref<kestrova::Tile> tile, host::Ref<Entity> hit) {
    auto* frog = dynamic_cast<CustomMovableDestroyWithShadeBlockerPiece*>(hit.Get());
    if (!frog || !view) co_return;
    std::vector<host::Tween> flights;
    host::Node& parent = view->GetCameraOffset();
    for (const auto& target : frog->affectedTiles) {
        // Empty targets get no bubble, and a bubble that cannot be created is skipped too. Neither
        // stops the ability below, which runs once for the frog and not per bubble.
        if (!target) continue;
        ui::EffectHandler* bubble = ui::EffectHandler::CreateEffect("MoveBubble", &parent, "play");
        if (!bubble) continue;
        host::Node& node = bubble->GetNode();
        node.SetLocalPosition(view->GetTilePosition(*tile));
        node.SetLocalScale(glm::vec3(90));
        host::Handle<ui::EffectHandler> handle(bubble);
        host::Tween flight = host::Tween::LocalMove(node, view->GetTilePosition(*target), 0.3);
        flight.Ease(host::Ease::OutBack);
        // Captures a Handle and not the raw pointer, because the effect may be destroyed by
        // something else before its flight completes.
        flight.OnComplete([handle] {
            if (auto* done = handle.Get()) done->DestroyEffect();
        });
        flights.push_back(flight);
    }
    // All flights are created before the first is awaited, so they overlap and do not queue up at
    // 0.3 seconds each. With no flights the loop is empty and the ability follows directly.
    for (auto& flight : flights)
        co_await flight;
    // The board may have gone away during the flights, so the handle is tested again. Running the
    // ability last makes its effect on the board follow the bubbles' landing.
    if (view && view->Controller()) frog->RunAbility(*view->Controller());
}

// ---- flights to the goal

host::Task<> CustomMovableBlockerPieceView::OnAchieveMission(kestrova::view::PlayGameView&,
                                                             glm::vec3 goalPosition, kestrova::Tile*,
                                                             Entity*) {
    // The cloud flies as its full body, so the icon is swapped out first and the delayed hit state
    // plays on the body during the flight. Other types fly from their current world position with
    // the node as drawn.
    if (displayType == TypeIndex(Type::CLOUD)) {
        SetActive(cloudMission.Get(), false);
        SetActive(cloudCenter.Get(), true);
        sequences.Start(CloudHitLater());
        return MissionMoveAnimator::CloudScaleUp(goalPosition, GetNode(), 1);
    }
    return MissionMoveAnimator::OutBackScaleUp(GetNode().WorldPosition(), goalPosition, GetNode(), 1);
}

}  // namespace custom::view
