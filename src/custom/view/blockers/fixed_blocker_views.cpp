/*
 * Draws blockers by their remaining durability or their colour and plays the sounds, animations
 * and effects of a hit. Two of the views run the hit as a detached sequence and hand the board a
 * finished task, so play goes on while the crash animation runs and the view then redraws itself.
 * Such sequences live no longer than one use of the view, as they are closed on creation and on
 * destruction. The simpler views start their effects and return at once, or return the very wait
 * that the board should sit through.
 */
#include "custom/view/blockers/fixed_blocker_views.h"

#include <algorithm>
#include <map>

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_initializer.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

using kestrova::DrawMode;
using kestrova::Entity;

// ---- DetachedSequenceView

void DetachedSequenceView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                    kestrova::Layer visibleMaxLayer,
                                    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    // A hit sequence from the view's earlier use could still be waiting and would later redraw the
    // old entity over the new one, so it is closed before anything is set up.
    sequences.Close();
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
}

void DetachedSequenceView::DestroySelf() {
    // Closed before the base class gives the view up, because a waiting sequence touches the node
    // when it resumes.
    sequences.Close();
    CustomEntityView::DestroySelf();
}

host::animation::AnimatorComponent* DetachedSequenceView::Animator() {
    // The flag is kept apart from the handle so that a missing animator is remembered too and not
    // searched for on each call. It is not cleared on reuse, so an animator added after the first
    // call goes unnoticed.
    if (!animatorLooked_) {
        animatorLooked_ = true;
        animator_ = host::Handle<host::animation::AnimatorComponent>(
            GetNode().GetComponent<host::animation::AnimatorComponent>());
    }
    return animator_.Get();
}

// ---- oak barrel

void CustomFixedBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    DetachedSequenceView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(entity);
}

void CustomFixedBlockerPieceView::Redraw(const Entity& shown) {
    if (drawMode == DrawMode::MISSION_FOR_PLACEMENT) {
        // A goal wears the stage of the barrels it counts, so that two goals of barrels of
        // different strengths each have their own picture; one of no strength is the plain barrel.
        PlayState(Animator(), TwoDigits(std::clamp(DurabilityOf(&shown).value_or(1), 1, 3), "idle"));
        return;
    }
    // On the board the durability is used without the clamp, and an entity without one counts as
    // 0.
    PlayState(Animator(), TwoDigits(DurabilityOf(&shown).value_or(0), "idle"));
}

host::Task<> CustomFixedBlockerPieceView::OnHit(kestrova::view::PlayGameView& view, kestrova::Tile&,
                                                Entity& hitEntity, kestrova::HitType) {
    // The entity goes in as a Ref and not as the plain reference, since the sequence outlives this
    // call. The view goes in as a raw pointer, which HitAsync uses only ahead of its wait; a use
    // after the wait would need a check that the board still exists.
    sequences.Start(HitAsync(&view, host::Ref<Entity>(&hitEntity)));
    return host::Task<>::Done();
}

host::Task<> CustomFixedBlockerPieceView::HitAsync(kestrova::view::PlayGameView* view,
                                                   host::Ref<Entity> hit) {
    // This is what the hit left over, so the crash state carries the number of the stage just
    // lost: with 2 left "03crash" plays, and then the idle state of stage 2.
    const std::int32_t durability = DurabilityOf(hit.Get()).value_or(0);
    if (durability == 2) {
        PlayViewSound("oakbarrel_paper");
        PlayState(Animator(), "03crash");
        co_await host::Delay(0.5);
    } else if (durability == 1) {
        PlayViewSound("oakbarrel_iron");
        PlayState(Animator(), "02crash");
        co_await host::Delay(0.5);
    } else {
        PlayViewSound("oakbarrel_destroy");
        MakeEffectAt("Crash_hotcake", &view->GetNode(), "play", GetNode().WorldPosition());
    }
    // Redrawing only after the delay lets the crash animation be seen. Redraw reads the durability
    // afresh, so a further hit during the wait is already counted in the idle state it picks. A
    // destroyed barrel has no idle state to return to.
    if (durability > 0) Redraw(*hit);
}

// ---- coloured barrel

const std::string* CustomFixedColorBlockerPieceView::SpriteFor(kestrova::ColorIndex color) {
    // The sprite names must keep the "OakBarrel_" prefix, because Redraw cuts it off and uses the
    // rest to name the break effect.
    static const std::map<std::int32_t, std::string> kDrawInfos{
        {kestrova::ColorIndex::RANDOM.Value(), "OakBarrel_Rainbow"},
        {CustomColorIndex::RED.Value(), "OakBarrel_Red"},
        {CustomColorIndex::YELLOW.Value(), "OakBarrel_Yellow"},
        {CustomColorIndex::GREEN.Value(), "OakBarrel_Green"},
        {CustomColorIndex::BLUE.Value(), "OakBarrel_Blue"},
        {CustomColorIndex::PURPLE.Value(), "OakBarrel_Purple"},
        {CustomColorIndex::ORANGE.Value(), "OakBarrel_Orange"},
    };
    auto found = kDrawInfos.find(color.Value());
    return found == kDrawInfos.end() ? nullptr : &found->second;
}

void CustomFixedColorBlockerPieceView::Redraw(const Entity& shown) {
    // A reused renderer may still carry another tint, which would falsify the colour of the
    // barrel.
    SetTint(sprite.Get(), glm::vec4(1));
    if (drawMode == DrawMode::MISSION_FOR_PLACEMENT) {
        // A goal shows the rainbow barrel whatever the entity's colour. The result can be
        // dereferenced unchecked because the random colour has a row in the table.
        SetSpriteByName(sprite.Get(), *SpriteFor(kestrova::ColorIndex::RANDOM));
        return;
    }
    const std::string* name = SpriteFor(ColorOf(&shown).value_or(kestrova::ColorIndex::NO_COLOR));
    // A colour without a row leaves both the sprite and colorString as they were.
    if (!name) return;
    SetSpriteByName(sprite.Get(), *name);
    // "OakBarrel_Red" leaves "Red", from which OnHit makes "CrashFixedRed".
    colorString = name->substr(std::string("OakBarrel_").size());
}

host::Task<> CustomFixedColorBlockerPieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, Entity&,
                                                     kestrova::HitType) {
    PlayViewSound("oakbarrel_destroy", 0.5f);
    // The colour comes from the last redraw and not from the entity being hit, so the effect
    // matches the barrel that was on screen.
    MakeEffectAt("CrashFixed" + colorString, nullptr, "play", GetNode().WorldPosition());
    return host::Task<>::Done();
}

// ---- owl cage

void CustomFixedSpecialRectBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    DetachedSequenceView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    if (rootTransform) pivot = rootTransform;
    Redraw(entity);
}

void CustomFixedSpecialRectBlockerPieceView::Redraw(const Entity& shown) {
    const auto* rect = dynamic_cast<const kestrova::IRect*>(&shown);
    // The size is needed to place the picture, so an entity that is not a rectangle is not drawn
    // at all.
    if (!rect) return;
    if (IsPlacementMode(drawMode)) {
        SetActive(mission.Get(), true);
        SetActive(rootTransform.Get(), false);
        return;
    }
    SetActive(mission.Get(), false);
    SetActive(rootTransform.Get(), true);
    if (auto* animator = Animator()) {
        // The animator is switched on before Play. Play jumps straight to the idle state, whereas
        // a hit uses triggers.
        animator->SetEnabled(true);
        animator->Play(TwoDigits(DurabilityOf(&shown).value_or(0), "idle"));
    }
    if (host::Node* body = rootTransform.Get()) {
        const auto& initializer = CustomGameInitializer::Initializer();
        const glm::vec3 at = body->LocalPosition();
        // Moves the picture from the centre of the first tile to the centre of the rectangle. A
        // width of 2 shifts it by (2 - 1) * 0.5, half a tile, and a width of 1 not at all; z is
        // kept so the depth order does not change.
        body->SetLocalPosition({(rect->Width() - 1) * 0.5f * initializer.TileWidth(),
                                (rect->Height() - 1) * 0.5f * initializer.TileHeight(), at.z});
        body->SetLocalScale(glm::vec3(1));
    }
}

host::Task<> CustomFixedSpecialRectBlockerPieceView::OnHit(kestrova::view::PlayGameView& view,
                                                           kestrova::Tile&, Entity& hitEntity,
                                                           kestrova::HitType) {
    // As with the barrel, the board gets a finished task while the sequence holds its own Ref to
    // the entity.
    sequences.Start(HitAsync(&view, host::Ref<Entity>(&hitEntity)));
    return host::Task<>::Done();
}

host::Task<> CustomFixedSpecialRectBlockerPieceView::HitAsync(kestrova::view::PlayGameView* view,
                                                              host::Ref<Entity> hit) {
    const std::int32_t durability = DurabilityOf(hit.Get()).value_or(0);
    // A view without the anchor places the effect at its own position, so the effect is still
    // played.
    const auto anchorPosition = [this](const host::Handle<host::Node>& anchor) {
        return anchor ? anchor->WorldPosition() : GetNode().WorldPosition();
    };
    // The number is what remains after the hit. An owl flies off at 1 and another at 0, each from
    // its own anchor. Here 0 is tested by itself, so a count above 2 plays no effect and is only
    // redrawn; an entity without durability counts as 0 and breaks.
    if (durability == 2) {
        PlayViewSound("birdcage_match");
        SetTrigger(Animator(), "03crash");
        co_await host::Delay(0.18);
    } else if (durability == 1) {
        PlayViewSound("birdcage_match");
        PlayViewSound("birdcage_owl");
        SetTrigger(Animator(), "02crash");
        MakeEffectAt("BirdFly", &view->GetNode(), "fly", anchorPosition(birdAnchor1));
        co_await host::Delay(0.18);
    } else if (durability == 0) {
        PlayViewSound("birdcage_destroy");
        PlayViewSound("birdcage_owl");
        MakeEffectAt("CrashFixedSpecialRectBlocker", nullptr, "play", anchorPosition(rootTransform));
        MakeEffectAt("BirdFly", &view->GetNode(), "play", anchorPosition(birdAnchor0));
    }
    if (durability > 0) Redraw(*hit);
}

// ---- magic cube

void FixedSpecialBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // The goal icon and the board picture are separate nodes, and both are set each time because a
    // reused view may come from the other mode.
    const bool icon = IsMissionMode(mode);
    SetActive(root.Get(), !icon);
    SetActive(mission.Get(), icon);
}

host::Task<> FixedSpecialBlockerPieceView::OnHit(kestrova::view::PlayGameView& view, kestrova::Tile&, Entity&,
                                                 kestrova::HitType) {
    // The durability is not consulted: each hit plays the full break effect, and the board does
    // not wait for it.
    PlayViewSound("magicball_destroy");
    MakeEffectAt("CrashMagicCube", &view.GetNode(), "play", GetNode().WorldPosition());
    return host::Task<>::Done();
}

// ---- one child per step

void ChildPerDurabilityView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                      kestrova::Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(entity);
}

void ChildPerDurabilityView::Redraw(const Entity& shown) {
    const auto durability = DurabilityOf(&shown);
    // A durability of 2 shows the child named "2". Without a durability the name is empty and
    // stands for no child.
    ShowOnlyChild(GetNode(), durability ? std::to_string(*durability) : std::string());
}

host::Task<> ChildPerDurabilityView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, Entity& hitEntity,
                                           kestrova::HitType) {
    // A missing durability is treated like a used-up one, so the piece shrinks away and the board
    // waits for the tween.
    if (DurabilityOf(&hitEntity).value_or(0) <= 0) return ShrinkAway();
    // The new step is drawn before the hold begins, so it is already visible while the board
    // waits. A hold of 0 returns a finished task without going through a delay.
    Redraw(hitEntity);
    const double hold = SurvivedHoldSeconds();
    return hold > 0 ? Hold(hold) : host::Task<>::Done();
}

host::Task<> ChildPerDurabilityView::ShrinkAway() {
    co_await host::Tween::Scale(GetNode(), 0.0f, 0.3);
}

// OnHit is a plain function that hands back a task, so the waiting has to sit in a coroutine of
// its own.
host::Task<> ChildPerDurabilityView::Hold(double seconds) {
    co_await host::Delay(seconds);
}

}  // namespace custom::view
