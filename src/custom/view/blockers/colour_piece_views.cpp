/*
 * Draws pieces whose look depends on their entity's colour or display type. The crystal swaps its
 * sprite and remembers a colour word, which later names its break effect. The pieces with one
 * child per colour share a redraw that hides every child and then shows the one ChildFor names,
 * and they pass hits and matches on to matchableView. The capture piece picks a sprite when
 * created and, once collected, plays an animation before flying to the goal.
 */
#include "custom/view/blockers/colour_piece_views.h"

#include <cctype>
#include <map>

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_parameters.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/mission/ease_conversion.h"
#include "foundation/utility/random.h"
#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

using kestrova::ColorIndex;
using kestrova::DrawMode;
using kestrova::Entity;

// ---- crystal

const std::string* CustomAbsorbPieceView::SpriteFor(ColorIndex color) {
    // Redraw cuts the colour word out of these names, so each has to keep the "Crystal_" prefix.
    static const std::map<std::int32_t, std::string> kDrawInfos{
        {ColorIndex::ALL.Value(), "Crystal_rainbow"},
        {CustomColorIndex::RED.Value(), "Crystal_red"},
        {CustomColorIndex::YELLOW.Value(), "Crystal_yellow"},
        {CustomColorIndex::GREEN.Value(), "Crystal_green"},
        {CustomColorIndex::BLUE.Value(), "Crystal_blue"},
        {CustomColorIndex::PURPLE.Value(), "Crystal_purple"},
        {CustomColorIndex::ORANGE.Value(), "Crystal_orange"},
    };
    auto found = kDrawInfos.find(color.Value());
    return found == kDrawInfos.end() ? nullptr : &found->second;
}

void CustomAbsorbPieceView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                     kestrova::Layer visibleMaxLayer,
                                     std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // A crystal that breaks before taking a colour breaks white, not in an earlier use's colour.
    colorString = "White";
    // Set before Redraw, which leaves the sprite alone for a crystal without a colour and would
    // otherwise show the one from an earlier use.
    SetSpriteByName(spriteRenderer.Get(), "Crystal");
    Redraw(entity);
}

void CustomAbsorbPieceView::Redraw(const Entity& shown) {
    auto* animator = GetNode().GetComponent<host::animation::AnimatorComponent>();
    // An entity without the colour capability is treated as one that has not taken a colour yet.
    const ColorIndex color = ColorOf(&shown).value_or(ColorIndex::NO_COLOR);
    if (IsPlacementMode(drawMode) || color == ColorIndex::NO_COLOR) {
        PlayState(animator, "ready");
        return;
    }
    const std::string* name = SpriteFor(color);
    // A colour outside the table leaves the sprite, the animator state and the remembered word all
    // unchanged.
    if (!name) return;
    SetSpriteByName(spriteRenderer.Get(), *name);
    PlayState(animator, "change");
    // "Crystal_red" loses its prefix and becomes "red", then "Red", which makes the break effect
    // "CrashAbsorbRed".
    std::string word = name->substr(std::string("Crystal_").size());
    // The cast is needed because toupper is undefined for a negative char.
    if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    colorString = word;
}

host::Task<> CustomAbsorbPieceView::OnHit(kestrova::view::PlayGameView& view, kestrova::Tile&,
                                          Entity& hitEntity, kestrova::HitType) {
    // An entity without durability counts as broken. The break does not redraw, so its effect uses
    // the word from the last colour drawn, or "White" when there was none.
    if (DurabilityOf(&hitEntity).value_or(0) < 1) {
        PlayViewSound("crystal_destroy");
        // Parented to the game view's node instead of the piece's own, so the effect does not hang
        // on a breaking piece.
        MakeEffectAt("CrashAbsorb" + colorString, &view.GetNode(), "play", GetNode().WorldPosition());
    } else {
        PlayViewSound("crystal_match");
        Redraw(hitEntity);
    }
    return host::Task<>::Done();
}

// ---- pieces with one child per colour

void ColourChildPieceView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                    kestrova::Layer visibleMaxLayer,
                                    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Reset at each creation, so match state from an earlier use does not reach the new entity.
    matchableView.Reset();
    Redraw(&entity);
}

void ColourChildPieceView::OnUpdate(kestrova::Tile* tile, Entity& updated, kestrova::Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(&updated);
}

void ColourChildPieceView::Redraw(const Entity* shown) {
    // Hiding everything first means a null entity ends with no child showing.
    ShowOnlyChild(GetNode(), "");
    if (!shown) return;
    // An entity without a colour is passed on as NONE, so the derived class decides what that
    // looks like.
    ShowOnlyChild(GetNode(), ChildFor(ColorOf(shown).value_or(ColorIndex::NONE)));
}

host::Task<> ColourChildPieceView::OnHit(kestrova::view::PlayGameView&, kestrova::Tile&, Entity& hitEntity,
                                         kestrova::HitType) {
    return matchableView.OnHit(*this, hitEntity);
}

void ColourChildPieceView::OnMatch(kestrova::view::PlayGameView& playGameView, kestrova::Tile& start,
                                   kestrova::Tile& end) {
    matchableView.OnMatch(*this, playGameView, start, end);
}

namespace {

// Null means the colour has no word; the two ChildFor versions below treat that case differently.
const char* ColourWord(ColorIndex color) {
    static const std::map<std::int32_t, const char*> kWords{
        {ColorIndex::RANDOM.Value(), "random"},       {CustomColorIndex::RED.Value(), "red"},
        {CustomColorIndex::YELLOW.Value(), "yellow"}, {CustomColorIndex::GREEN.Value(), "green"},
        {CustomColorIndex::BLUE.Value(), "blue"},     {CustomColorIndex::PURPLE.Value(), "purple"},
        {CustomColorIndex::ORANGE.Value(), "orange"},
    };
    auto found = kWords.find(color.Value());
    return found == kWords.end() ? nullptr : found->second;
}

}  // namespace

void CustomAbsorbedColorPieceView::OnCreate(
    kestrova::Tile* tile, Entity& entity, DrawMode mode, kestrova::Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    ColourChildPieceView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    if (mode == DrawMode::MISSION_FOR_PLACEMENT) GetNode().SetLocalScale(glm::vec3(1.1f));
}

std::string CustomAbsorbedColorPieceView::ChildFor(ColorIndex color) const {
    const char* word = ColourWord(color);
    // The test is needed because a std::string must not be built from a null pointer. The empty
    // name makes ShowOnlyChild hide all children.
    return word ? word : "";
}

std::string CustomChameleonPieceView::ChildFor(ColorIndex color) const {
    const char* word = ColourWord(color);
    // A colour without a word still shows something here, the "mission" child.
    if (!word) return "mission";
    if (color == ColorIndex::RANDOM) return word;
    // The children for real colours carry the marker in front of the word, while the random one is
    // named by the word alone.
    return std::string(kestrova::view::kEffectMarker) + word;
}

// ---- capture piece

host::animation::AnimatorComponent* CustomCapturePieceView::Animator() const {
    return GetNode().GetComponent<host::animation::AnimatorComponent>();
}

void CustomCapturePieceView::OnCreate(kestrova::Tile* tile, Entity& entity, DrawMode mode,
                                      kestrova::Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, entity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    SetTrigger(Animator(), "idle");
    SetSprite(entity);
}

void CustomCapturePieceView::SetSprite(const Entity& shown) {
    // A display type other than 1 or 2 keeps whatever sprite the renderer already has.
    if (shown.displayType == 2) SetSpriteByName(sprite.Get(), "obj_land_goldbar");
    if (shown.displayType == 1)
        SetSpriteByName(sprite.Get(),
                        drawMode == DrawMode::MISSION_FOR_PLACEMENT ? "icon_goal_slime" : "slime_duck");
}

host::Task<> CustomCapturePieceView::OnAchieveMission(kestrova::view::PlayGameView&, glm::vec3 goalPosition,
                                                      kestrova::Tile*, Entity*) {
    return CatchAndFly(goalPosition);
}

host::Task<> CustomCapturePieceView::CatchAndFly(glm::vec3 goal) {
    // Guards the wait below: the view may be gone or in other use by the time the delay ends.
    const host::Lease<CustomCapturePieceView> self(this);
    if (auto* animator = Animator(); animator && animator->GetAnimator()) {
        // Drops an "idle" trigger still pending from OnCreate, which could otherwise compete with
        // "get". Without an animator both steps are skipped and the flight still happens.
        animator->GetAnimator()->ResetTrigger("idle");
        animator->SetTrigger("get");
    }
    const auto& tuning = GameParametersManager::Instance();
    // The cast cuts the delay down to whole milliseconds: a setting of 0.3456 waits 0.345 s.
    co_await host::Delay(static_cast<int>(tuning.waitCapturePieceAnimation * 1000) / 1000.0);
    if (!self) co_return;
    goal.z = 0;
    // Cosmetic: the app's unseeded generator.
    const auto& range = tuning.missionMoveRandomDuration;
    // Spreads the duration evenly over the range: with 0.6 to 1.0 and a draw of 0.25 the flight
    // takes 0.7 s.
    const double d = range.min + (range.max - range.min) * foundation::SharedRandom().NextDouble();
    host::Tween move = host::Tween::Move(GetNode(), goal, d).Ease(ToHostEase(tuning.missionMoveEase));
    // Both tweens are started before either is awaited, so they run together over the same
    // duration, and the second await adds no further flight time.
    host::Tween shrink = host::Tween::Scale(GetNode(), 0.55f, d);
    co_await move;
    co_await shrink;
}

}  // namespace custom::view
