/*
 * Turns obstacle state into animator states, sprites, sounds and one-off effects. Each creation
 * passes through the base class first and then picks the look from the draw mode, the display type
 * and the durability. A hit handler reads the durability already lowered by that hit, starts the
 * matching reaction and returns a finished task, so nothing here makes the caller wait for a hit
 * to play out. Two parts run over time: the group button returns its delayed crash to the caller,
 * and the pot hands its shake to its own sequences. An entity without a durability is mostly read
 * as 0, the broken state.
 */
#include "custom/view/blockers/obstacle_views.h"

#include <algorithm>
#include <map>
#include <utility>

#include "custom/rules/entities/obstacles.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/mission/mission_move_animator.h"
#include "host/animation/animator_component.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

using kestrova::DrawMode;
using kestrova::Entity;

namespace {

// Looked up afresh at each call and never stored, so no view here keeps a raw animator pointer
// from one call to the next.
host::animation::AnimatorComponent* OwnAnimator(const host::Node& node) {
    return node.GetComponent<host::animation::AnimatorComponent>();
}

}  // namespace

// ---- group button

const std::string* CustomGroupBlockerPieceView::DrawTrigger(std::int32_t displayType,
                                                            std::int32_t durability) {
    // Keyed by display type, then durability: (1, 3) gives "3rdGreen". The map is static and
    // const, so the pointer handed out stays valid after the call.
    static const std::map<std::pair<std::int32_t, std::int32_t>, std::string> kDrawInfos{
        {{0, 1}, "1stYellow"}, {{0, 2}, "2ndYellow"}, {{0, 3}, "3rdYellow"}, {{0, 4}, "4thYellow"},
        {{1, 1}, "1stGreen"},  {{1, 2}, "2ndGreen"},  {{1, 3}, "3rdGreen"},  {{1, 4}, "4thGreen"},
    };
    auto found = kDrawInfos.find({displayType, durability});
    // A pair outside the table, such as durability 0, gives null, and Redraw then leaves the
    // animator in the state it had.
    return found == kDrawInfos.end() ? nullptr : &found->second;
}

// Durability here is what remains after the hit. A hit that leaves 0 has no entry, so OnHit shows
// nothing for it and the final break comes from CrashLater. 4 is missing too, because it is the
// highest step in the tables and no hit can lead down to it from another listed step.
const std::string* CustomGroupBlockerPieceView::HitTrigger(std::int32_t displayType,
                                                           std::int32_t durability) {
    // The trigger names the step just lost: a hit from 2 to 1 crashes the second.
    static const std::map<std::pair<std::int32_t, std::int32_t>, std::string> kHitInfos{
        {{0, 1}, "2ndYellowCrash"}, {{0, 2}, "3rdYellowCrash"}, {{0, 3}, "4thYellowCrash"},
        {{1, 1}, "2ndGreenCrash"},  {{1, 2}, "3rdGreenCrash"},  {{1, 3}, "4thGreenCrash"},
    };
    auto found = kHitInfos.find({displayType, durability});
    return found == kHitInfos.end() ? nullptr : &found->second;
}

host::animation::AnimatorComponent* CustomGroupBlockerPieceView::Animator() const {
    return OwnAnimator(GetNode());
}

void CustomGroupBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Has to be set before Redraw, since RefreshLinks hides both links while there is no tile.
    Tile = host::Ref<kestrova::Tile>(tile);
    Redraw(&entity);
}

// The tile passed in goes to the base class only; the links keep using the one stored at creation.
void CustomGroupBlockerPieceView::OnUpdate(kestrova::Tile* tile, Entity& updated,
                                           kestrova::Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(&updated);
}

// Brings trigger, editor text and links in line with the entity. A durability outside the table
// skips the trigger alone; text and links are still refreshed.
void CustomGroupBlockerPieceView::Redraw(const Entity* shown) {
    if (!shown) return;
    // Remembered because OnDestroyEntity and CrashLater get no entity and still need the colour.
    thisDisplayType = shown->displayType;
    if (const std::string* trigger = DrawTrigger(thisDisplayType, DurabilityOf(shown).value_or(0)))
        SetTrigger(Animator(), *trigger);
    DrawGroupText(*shown);
    RefreshLinks(thisDisplayType);
}

// The group number is an aid for the editor, so in other modes the child node is switched off. A
// prefab without the child or its label is left alone.
void CustomGroupBlockerPieceView::DrawGroupText(const Entity& shown) {
    host::Node* child = GetNode().FindChild("group");
    auto* text = child ? child->GetComponent<host::text::Label>() : nullptr;
    if (!text) return;
    const bool shownHere = drawMode == DrawMode::EDITOR;
    child->SetActive(shownHere);
    // An entity of another type fails the cast and keeps whatever text the label had.
    const auto* grouped = dynamic_cast<const kestrova::GroupBlockerPiece*>(&shown);
    if (shownHere && grouped) text->SetText(std::to_string(grouped->Group()));
}

void CustomGroupBlockerPieceView::RefreshLinks(std::int32_t displayType) {
    // Without a tile there are no neighbours to compare with, so both links go dark.
    if (!Tile) {
        for (auto* link : {downLink.Get(), leftLink.Get()})
            if (link) link->GetNode().SetActive(false);
        return;
    }
    // Each button draws only its lower and left link, so a shared side is drawn once: for two
    // buttons side by side, the right one's left link joins them.
    DrawSingleLink(displayType, kestrova::Direction::DOWN);
    DrawSingleLink(displayType, kestrova::Direction::LEFT);
}

void CustomGroupBlockerPieceView::DrawSingleLink(std::int32_t displayType, kestrova::Direction direction) {
    // The cast gives null for an empty tile as well as for another kind of piece; the link then
    // stays as it was.
    const auto* own = dynamic_cast<const kestrova::GroupBlockerPiece*>(Tile->Piece());
    if (!own) return;
    host::render::SpriteRenderer* link =
        direction == kestrova::Direction::DOWN ? downLink.Get() : leftLink.Get();
    if (!link) return;
    const kestrova::Tile* neighbour = Tile->Neighbour(direction);
    const auto* other =
        neighbour ? dynamic_cast<const kestrova::GroupBlockerPiece*>(neighbour->Piece()) : nullptr;
    // Lit only between equal groups: group 3 beside group 3 shows the link, while group 5, another
    // piece or the board's edge hides it.
    link->GetNode().SetActive(other && other->Group() == own->Group());
    // Display type 1 is green and every other value yellow, the same choice the hit and crash
    // effects make.
    SetSpriteByName(link, displayType == 1 ? "button_string_g_8" : "button_string_y_8");
}

host::Task<> CustomGroupBlockerPieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&,
                                                Entity& hitEntity, kestrova::HitType) {
    // The effect is tied to the trigger: a durability without a crash step gets neither.
    if (const std::string* trigger =
            HitTrigger(hitEntity.displayType, DurabilityOf(&hitEntity).value_or(0))) {
        SetTrigger(Animator(), *trigger);
        MakeEffectAt(thisDisplayType == 1 ? "ButtonHitGreen" : "ButtonHitYellow", nullptr, "play",
                     GetNode().WorldPosition());
    }
    return host::Task<>::Done();
}

host::Task<> CustomGroupBlockerPieceView::OnDestroyEntity(kestrova::view::GameView&, bool) {
    // Cleared before the refresh, so that RefreshLinks takes its path without a tile and hides
    // both links at once instead of comparing groups again.
    Tile.Reset();
    RefreshLinks(thisDisplayType);
    return CrashLater();
}

// Plays the crash effect a moment after the destruction. The view may be gone by then, so
// everything the effect needs is read before the wait.
host::Task<> CustomGroupBlockerPieceView::CrashLater() {
    // Tells after the wait whether this view is still the same live one; members may be touched
    // only if it is.
    const host::Lease<CustomGroupBlockerPieceView> self(this);
    const glm::vec3 at = GetNode().WorldPosition();
    const char* effect = thisDisplayType == 1 ? "ButtonCrashGreen" : "ButtonCrashYellow";
    co_await host::Delay(kDestroyDelaySeconds);
    // A live view gives its current position, which may have moved during the delay; otherwise the
    // position saved before the wait is used. The effect name is a string literal and outlives the
    // view.
    MakeEffectAt(effect, nullptr, "play", self ? GetNode().WorldPosition() : at);
}

// ---- oven

host::animation::AnimatorComponent* CustomRegenerateBlockerPieceView::Animator() const {
    return OwnAnimator(GetNode());
}

void CustomRegenerateBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    const bool icon = IsMissionMode(mode);
    SetActive(missionObject.Get(), icon);
    SetActive(entityObject.Get(), !icon);
    // A goal icon has no oven state to show, so its durability is not recorded and no idle state
    // is played.
    if (icon) return;
    currentDurability = DurabilityOf(&entity).value_or(0);
    Redraw();
}

// Sets the resting picture without a transition: 2 is off, 1 is on. Other values leave the
// animator alone.
void CustomRegenerateBlockerPieceView::Redraw() {
    if (currentDurability == 2) PlayState(Animator(), "offIdle");
    if (currentDurability == 1) PlayState(Animator(), "onIdle");
}

// Compares with the durability last shown, so a change that OnHit has already animated is not
// played again. Going from 1 to 2 is the regeneration and plays "off"; other changes are only
// recorded.
void CustomRegenerateBlockerPieceView::OnUpdate(kestrova::Tile*, Entity& updated, kestrova::Layer) {
    const std::int32_t durability = DurabilityOf(&updated).value_or(0);
    if (durability == currentDurability) return;
    if (durability == 2) PlayState(Animator(), "off");
    currentDurability = durability;
}

// From 2 to 1 the oven lights up; at 0 or below it breaks. A hit that leaves 2 or more is silent.
host::Task<> CustomRegenerateBlockerPieceView::OnHit(kestrova::view::PlayGameView& view, kestrova::Tile&,
                                                     Entity& hitEntity, kestrova::HitType) {
    const std::int32_t durability = DurabilityOf(&hitEntity).value_or(0);
    if (durability == 1) {
        PlayViewSound("oven_match");
        PlayState(Animator(), "on");
    } else if (durability < 1) {
        PlayViewSound("oven_break");
        MakeEffectAt("CrashOven", &view.GetNode(), "play", GetNode().WorldPosition());
    }
    // Recorded here so that the OnUpdate for the same change finds no difference and returns
    // early.
    currentDurability = durability;
    return host::Task<>::Done();
}

host::Task<> CustomRegenerateBlockerPieceView::OnAchieveMission(kestrova::view::PlayGameView&,
                                                                glm::vec3 goalPosition, kestrova::Tile*,
                                                                Entity*) {
    return MissionMoveAnimator::OutBackScaleUp(GetNode().WorldPosition(), goalPosition, GetNode(), 1);
}

// ---- pot

void CustomPermanentBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    DetachedSequenceView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Without this reset a view that had closed in an earlier use would ignore every hit.
    isClose = false;
    const bool icon = IsMissionMode(mode);
    SetActive(missionRoot.Get(), icon);
    SetActive(entityRoot.Get(), !icon);
    // Played for the goal icon too, as there is no early return for it here.
    PlayState(Animator(), "open");
}

// A closed pot ignores hits. An open one hands the shake to the sequences and returns at once, so
// the caller is not held for the second it lasts.
host::Task<> CustomPermanentBlockerPieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, Entity&,
                                                    kestrova::HitType) {
    if (isClose) return host::Task<>::Done();
    PlayViewSound("pot_match");
    sequences.Start(HitAnimationAsync());
    return host::Task<>::Done();
}

// Raises the sorting order from -100 to -50 for the length of the shake, then puts it back.
host::Task<> CustomPermanentBlockerPieceView::HitAnimationAsync() {
    // Drawn above its neighbours while it shakes, for one second.
    if (sortingGroup) sortingGroup->sortingOrder = -50;
    SetTrigger(Animator(), "hit");
    co_await host::Delay(1.0);
    // The handle is tested again because the group may have gone during the wait.
    if (sortingGroup) sortingGroup->sortingOrder = -100;
}

// Matches by entity index alone, so the pot closes whatever display type the mission names. The
// isClose test keeps the sound and the trigger from playing twice.
void CustomPermanentBlockerPieceView::OnCompleteMission(kestrova::Mission& completed) {
    if (isClose || !completed.missionEntity) return;
    if (completed.missionEntity->Index() != kestrova::EntityIndex::PERMANENT_BLOCKER_PIECE) return;
    PlayViewSound("pot_close");
    SetTrigger(Animator(), "off");
    isClose = true;
}

host::Task<> CustomPermanentBlockerPieceView::OnAchieveMission(kestrova::view::PlayGameView&,
                                                               glm::vec3 goalPosition, kestrova::Tile*,
                                                               Entity*) {
    return MissionMoveAnimator::ElasticScaleUp(goalPosition, GetNode(), 0.1f);
}

// ---- mushroom

void CustomChainObstaclePieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    const bool icon = IsMissionMode(mode);
    SetActive(mission.Get(), icon);
    SetActive(center.Get(), !icon);
    if (icon) return;
    const std::int32_t durability = DurabilityOf(&entity).value_or(0);
    // The state numbers rise as durability falls: 2 plays "01" and 1 plays "02".
    if (durability == 2) PlayState(OwnAnimator(GetNode()), "01");
    if (durability == 1) PlayState(OwnAnimator(GetNode()), "02");
}

// A hit that leaves 1 cracks the mushroom with "01_crash"; one that leaves 0 plays the break.
// Higher values show no reaction.
host::Task<> CustomChainObstaclePieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&,
                                                 Entity& hitEntity, kestrova::HitType) {
    const std::int32_t durability = DurabilityOf(&hitEntity).value_or(0);
    if (durability == 0) {
        PlayViewSound("mushroom_2");
        MakeEffectAt("CrashChainObstacle", nullptr, "play", GetNode().WorldPosition());
    } else if (durability == 1) {
        PlayViewSound("mushroom_1", 0.5f);
        PlayState(OwnAnimator(GetNode()), "01_crash");
    }
    return host::Task<>::Done();
}

// ---- snow and paper star

void CustomHitReactionMobilityChangeableBlockerPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(entity);
}

// The display type decides which of two unrelated looks is drawn; a value that is neither draws
// nothing.
void CustomHitReactionMobilityChangeableBlockerPieceView::Redraw(const Entity& shown) {
    using Blocker = CustomHitReactionMobilityChangeableBlockerPiece;
    if (shown.displayType == Blocker::DISPLAY_SNOW) RedrawSnow(shown);
    if (shown.displayType == Blocker::DISPLAY_PAPER_STAR) RedrawPaperStar(shown);
}

// Snow on the board uses the animated root, and its goal icon uses the sprite; exactly one of them
// is active.
void CustomHitReactionMobilityChangeableBlockerPieceView::RedrawSnow(const Entity& shown) {
    const bool icon = IsMissionMode(drawMode);
    if (snowAnimator) snowAnimator->SetEnabled(!icon);
    if (mission) mission->GetNode().SetActive(icon);
    SetActive(rootTransform.Get(), !icon);
    if (icon) return;
    const std::int32_t durability = DurabilityOf(&shown).value_or(0);
    if (durability == 2) PlayState(snowAnimator.Get(), "01");
    // Redraw serves creation and hits alike, so this state plays in both cases when 1 is left.
    if (durability == 1) PlayState(snowAnimator.Get(), "01_crash");
}

// The star has no animation: the sprite that is only an icon for snow is its picture on the board
// as well, so the snow's root and animator are switched off.
void CustomHitReactionMobilityChangeableBlockerPieceView::RedrawPaperStar(const Entity& shown) {
    if (snowAnimator) snowAnimator->SetEnabled(false);
    SetActive(rootTransform.Get(), false);
    if (!mission) return;
    mission->GetNode().SetActive(true);
    // The last hit brings the durability to 0 just before the star goes: it keeps its last step
    // while it breaks, since there is no picture of a star with nothing left.
    const std::int32_t step = IsMissionMode(drawMode) ? 1 : std::max(1, DurabilityOf(&shown).value_or(1));
    // Durability 3 shows the picture ending in 3, and 0 is raised to 1. A goal icon is fixed at 1.
    SetSpriteByName(mission.Get(), "blocker_around_paperstar_" + std::to_string(step));
}

host::Task<> CustomHitReactionMobilityChangeableBlockerPieceView::OnHit(kestrova::view::PlayGameView& view,
                                                                        kestrova::Tile&, Entity& hitEntity,
                                                                        kestrova::HitType) {
    using Blocker = CustomHitReactionMobilityChangeableBlockerPiece;
    if (hitEntity.displayType == Blocker::DISPLAY_SNOW) {
        const std::int32_t durability = DurabilityOf(&hitEntity).value_or(0);
        if (durability == 0)
            MakeEffectAt("CrashCrystalSnow", &view.GetNode(), "play", GetNode().WorldPosition());
        // Only a hit that leaves 1 sounds "snow2"; any other remainder, 0 included, sounds
        // "snow1".
        PlayViewSound(durability == 1 ? "snow2" : "snow1");
    }
    // Runs for both looks and is the whole reaction of the paper star: its sprite moves to the new
    // step.
    Redraw(hitEntity);
    return host::Task<>::Done();
}

// ---- accordion

host::animation::AnimatorComponent* HitMissionBlockerPieceView::Animator() const {
    return OwnAnimator(GetNode());
}

void HitMissionBlockerPieceView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                          kestrova::Layer visibleMaxLayer,
                                          std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // The trail depends on DrawMode::MISSION itself, while body and icon follow IsMissionMode.
    SetActive(trailEffect.Get(), mode == DrawMode::MISSION);
    Redraw();
}

void HitMissionBlockerPieceView::Redraw() {
    const bool icon = IsMissionMode(drawMode);
    SetActive(body.Get(), !icon);
    SetActive(mission.Get(), icon);
    // The animator is enabled before it is told to play, and stays disabled for an icon, whose
    // body is hidden.
    if (auto* animator = Animator()) {
        animator->SetEnabled(!icon);
        if (!icon) animator->Play("idle");
    }
}

// Durability is not read, so every hit looks and sounds the same.
host::Task<> HitMissionBlockerPieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, Entity&,
                                               kestrova::HitType) {
    PlayViewSound("accordion_match");
    PlayState(Animator(), "hit");
    return host::Task<>::Done();
}

host::Task<> HitMissionBlockerPieceView::OnDestroyEntity(kestrova::view::GameView&, bool) {
    // Off screen too: the break is heard and shown whatever the board says.
    PlayViewSound("accordian_break");
    MakeEffectAt("CrashAccordion", nullptr, "play", GetNode().WorldPosition());
    return host::Task<>::Done();
}

}  // namespace custom::view
