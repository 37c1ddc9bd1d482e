/*
 * Runs the sounds, haptics, board shake and piece hand-over of merge effects, and registers the
 * play view's components with the prefab registry. Components built on the animator follower check
 * their node's animator on each update, and the named clip events they receive trigger their sound
 * or shake. Whatever needs a level asks for the current play view at that moment and is skipped
 * when there is none. The spin effect instead takes over two existing piece views and gives its
 * own node back to the pool after a fixed time.
 */
#include "custom/view/play/combine_effects.h"

#include "custom/view/board/board_bounds.h"
#include "custom/view/mission/mission_holder.h"
#include "custom/view/pieces/special_piece_views.h"
#include "custom/view/play/custom_play_game_view.h"
#include "custom/view/play/fly_away_animator.h"
#include "custom/view/play/win_streak_show.h"
#include "foundation/scene/asset_pool.h"
#include "host/animation/animator_component.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

void AnimationEventComponent::Update() {
    auto* component = GetComponent<host::animation::AnimatorComponent>();
    host::animation::Animator* current = component ? component->GetAnimator() : nullptr;
    // The same animator keeps its one connection, so an event is not delivered twice. A different
    // one, or none at all, falls through and drops the old connection first.
    if (current == watched_) return;
    watched_ = current;
    events_ = {};
    if (current)
        events_ = current->onEvent.Connect([this](const std::string& name) { OnAnimationEvent(name); });
}

// Clearing the pointer along with the connection makes the next Update connect afresh, even if the
// new animator happens to sit at the old address.
void AnimationEventComponent::OnDisable() {
    events_ = {};
    watched_ = nullptr;
}

void BombBombCombinationHandler::Setup(kestrova::ColorIndex) {
    ui::SimpleSound::Instance().Play("bigrocketbomb");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::BombReady);
}

void BombBombCombinationHandler::PlaySound() {
    ui::SimpleSound::Instance().Play("bomb");
    // The rumble runs as a task in the level's scope, so it needs a play view; the sound above
    // plays without one.
    if (CustomPlayGameView* view = CustomPlayGameView::Current())
        view->LevelTasks().Start(ui::HapticHelper::PlayBigBomb());
}

void SpinCombineAnimationHandler::Setup(kestrova::view::EntityView* view1,
                                        kestrova::view::EntityView* view2) {
    // Checked before the sound, so an incomplete pair is silent and neither view is moved.
    if (!view1 || !view2) return;
    ui::SimpleSound::Instance().Play("bigrocketbomb");
    const std::pair<kestrova::view::EntityView*, host::Node*> hung[] = {{view1, item1.Get()},
                                                                        {view2, item2.Get()}};
    for (const auto& [view, anchor] : hung) {
        // A missing anchor skips only its own view, which still goes through the second loop.
        if (!anchor) continue;
        host::Node& node = view->GetNode();
        node.SetParent(anchor, true);
        // Local values count from the parent, so they are reset only after the view hangs on its
        // anchor; this centres it there at the anchor's own scale.
        node.SetLocalPosition(glm::vec3(0));
        node.SetLocalScale(glm::vec3(1));
        view->ResetRenderers("Default", "MaskSprite0");
    }
    // Only views that also implement ICombineAnimatable have a sticker to hide and a sprite to
    // centre; others keep their inner layout. The sprite is reset separately because it can carry
    // an offset or scale of its own inside the view.
    for (kestrova::view::EntityView* view : {view1, view2}) {
        auto* animatable = dynamic_cast<ICombineAnimatable*>(view);
        if (!animatable) continue;
        animatable->SetSpecialBlockSticker(false);
        if (host::Node* sprite = animatable->GetSpriteTransform()) {
            sprite->SetLocalPosition(glm::vec3(0));
            sprite->SetLocalScale(glm::vec3(1));
        }
    }
}

host::Task<> SpinCombineAnimationHandler::DestroyAsync() {
    co_await host::Delay(kLifetimeSeconds);
    foundation::Pool::Abandon(GetNode());
}

void BoardShakeHandler::ShakeBoard() {
    if (CustomPlayGameView* view = CustomPlayGameView::Current()) view->ShakeBoard();
}

void LinePieceEffectHandler::PlaySound() {
    ui::SimpleSound::Instance().Play("rocket");
}

void LinePieceEffectHandler::PlayHaptic() {
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::Linebreaker);
}

const std::vector<const char*>& PlayViewEffects() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<const char*> names{"BlockSwipe",         "CombineItem",       "BombBombCombine",
                                                "CombineAnimation",   "TwoTwoTarget",      "TwoTwoDeparture",
                                                "CrashTwoTwo",        "RainbowRainbow",    "GetTankCar",
                                                "ReadyBoosterAppear", "FreeBoosterAppear", "CoinBonus"};
    return names;
}

void RegisterPlayViewComponents(host::prefab::Registry& registry) {
    RegisterWinStreakShow(registry);
    using View = CustomPlayGameView;
    registry.Add<View>("CustomPlayGameView")
        .Reference<host::text::Label>("moveLeftText", &View::moveLeftText)
        .Reference<host::Node>("lastMoveText", &View::lastMoveText)
        .Reference<host::Node>("moveCountEffect", &View::moveCountEffect)
        .Reference<BoardBounds>("boardBounds", &View::boardBounds)
        .Reference<host::Node>("missionParent", &View::missionParent)
        .Reference<host::render::UiImage>("moveLeftBG", &View::moveLeftBG)
        .Reference<MissionHolder>("missionHolder", &View::missionHolder);
    registry.Add<BombBombCombinationHandler>("BombBombCombinationHandler");
    registry.Add<SpinCombineAnimationHandler>("SpinCombineAnimationHandler")
        .Reference<host::Node>("item1", &SpinCombineAnimationHandler::item1)
        .Reference<host::Node>("item2", &SpinCombineAnimationHandler::item2);
    registry.Add<BoardShakeHandler>("BoardShakeHandler");
    registry.Add<LinePieceEffectHandler>("LinePieceEffectHandler");
    registry.Add<CrashTwoTwoEffectHandler>("CrashTwoTwoEffectHandler")
        .Reference<host::render::SpriteRenderer>("piece", &CrashTwoTwoEffectHandler::piece)
        .Field("materials", [](CrashTwoTwoEffectHandler& crash, const host::prefab::Attribute& attribute) {
            std::string list(attribute.Text());
            // Splits at commas, skipping empty parts and keeping spaces. For "a,,b" start goes 0,
            // 2, 3 and then 5, past the size of 4, which leaves "a" and "b". The min turns a
            // failed find into the end of the text, so the last name needs no comma after it, and
            // an empty text adds nothing.
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                if (comma > start) crash.materials.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        });
}

}  // namespace custom::view
