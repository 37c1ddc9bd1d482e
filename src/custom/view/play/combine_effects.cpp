#include "custom/view/play/combine_effects.h"

#include "custom/view/play/custom_play_game_view.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

void BombBombCombinationHandler::Setup(kestrova::ColorIndex) {
    ui::SimpleSound::Instance().Play("bigrocketbomb");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::BombReady);
}

void BombBombCombinationHandler::PlaySound() {
    ui::SimpleSound::Instance().Play("bomb");
    if (CustomPlayGameView* view = CustomPlayGameView::Current())
        view->LevelTasks().Start(ui::HapticHelper::PlayBigBomb());
}

void SpinCombineAnimationHandler::Setup(kestrova::view::EntityView* view1,
                                        kestrova::view::EntityView* view2) {
    if (!view1 || !view2) return;
    ui::SimpleSound::Instance().Play("bigrocketbomb");
    const std::pair<kestrova::view::EntityView*, host::Node*> hung[] = {{view1, item1.Get()},
                                                                        {view2, item2.Get()}};
    for (const auto& [view, anchor] : hung) {
        if (!anchor) continue;
        host::Node& node = view->GetNode();
        node.SetParent(anchor, true);
        node.SetLocalPosition(glm::vec3(0));
        node.SetLocalScale(glm::vec3(1));
        view->ResetRenderers("Default", "MaskSprite0");
    }
    for (kestrova::view::EntityView* view : {view1, view2}) {
        auto* animatable = dynamic_cast<ICombineAnimatable*>(view);
        if (!animatable) continue;
        animatable->SetSpecialBlockSticker(false);
        host::Node& sprite = animatable->GetSpriteTransform();
        sprite.SetLocalPosition(glm::vec3(0));
        sprite.SetLocalScale(glm::vec3(1));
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

}  // namespace custom::view
