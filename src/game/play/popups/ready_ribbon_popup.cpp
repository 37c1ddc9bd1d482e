/*
 * Plays the dragon's gift as one timed routine: a pause, the icon's appearance and flight, then
 * the popup's own close. OnDidEnter starts Run, which unpacks the controller and tile and awaits
 * DragonAppearAsync; GainAbilityAnimation builds the two tween sequences that play beside it. The
 * gain happens in the completion callback of fly_, so the flight has to finish before the popup
 * goes. A tap changes the time scale of the app's scheduler, not just the popup's, so it is set
 * back both at the show's end and in OnDisable.
 */
#include "game/play/popups/ready_ribbon_popup.h"

#include <vector>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/popups/popup_parts.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/haptics.h"

namespace game {
namespace {

void SetTimeScale(double scale) {
    host::App::Get().GetScheduler().SetTimeScale(scale);
}

void PlayGain(glm::vec3 at) {
    if (auto* effect = ui::EffectHandler::CreateEffect("AbilityGet", nullptr, "play"))
        effect->GetNode().SetWorldPosition(at);
    PlaySound("item_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::Reward);
}

}  // namespace

bool ReadyRibbonPopup::CanShow() {
    return DragonSystemHelper::IsOpen() && !DragonSystemHelper::IsDragonDeselected();
}

void ReadyRibbonPopup::OnWillEnter(const ui::HandlerParam& param) {
    if (abilityIcon) abilityIcon->GetNode().SetActive(false);
}

void ReadyRibbonPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    StartRoutine(Run(param));
}

host::Task<> ReadyRibbonPopup::Run(ui::HandlerParam param) {
    host::Ref<custom::CustomPlayGameController> controller;
    host::Lease<kestrova::Tile> tile;
    // Each part is taken only when it holds exactly the expected pointer type. With an empty list
    // both stay null: the icon is never shown, the two waits still pass, and the popup closes.
    if (const auto* parts = std::any_cast<std::vector<std::any>>(&param)) {
        if (!parts->empty()) {
            if (const auto* given = std::any_cast<custom::CustomPlayGameController*>(&(*parts)[0]))
                controller = host::Ref<custom::CustomPlayGameController>(*given);
        }
        if (parts->size() > 1) {
            if (const auto* given = std::any_cast<kestrova::Tile*>(&(*parts)[1]))
                tile = host::Lease<kestrova::Tile>(*given);
        }
    }
    co_await DragonAppearAsync(controller, tile);
    co_await CloseOwnPopup(kName);
}

host::Task<> ReadyRibbonPopup::DragonAppearAsync(host::Ref<custom::CustomPlayGameController> controller,
                                                 host::Lease<kestrova::Tile> tile) {
    isSkipable_ = true;
    co_await host::Delay(0.5);
    // The waits match the tweens: the flight starts 1 second into its sequence and lasts 0.5, so
    // it ends at 1.5 together with the second wait. The show takes 2 seconds at normal speed, and
    // a change to one of these times needs the others changed with it.
    if (controller) GainAbilityAnimation(*controller, tile.Get());
    co_await host::Delay(1.5);
    // The icon lands on this very frame: book the gain before the popup, and the icon with it, go.
    if (fly_.IsActive()) fly_.Complete();
    isSkipable_ = false;
    SetTimeScale(1);
}

void ReadyRibbonPopup::GainAbilityAnimation(custom::CustomPlayGameController& controller,
                                            kestrova::Tile* tile) {
    auto* view = dynamic_cast<custom::view::CustomPlayGameView*>(controller.View());
    if (!abilityIcon) return;
    host::Node& icon = abilityIcon->GetNode();
    icon.SetActive(true);
    SetSprite(abilityIcon, FindSprite(DragonSystemHelper::SelectedDragon().TypeSpriteName));
    icon.SetLocalPosition({10, 10, 10});
    icon.SetLocalScale(glm::vec3(0));
    host::Sequence& appear = appear_ = host::Sequence();
    // Read after the icon is placed above, because the move below keeps this depth.
    const glm::vec3 start = icon.WorldPosition();
    appear.Insert(0, host::Tween::Move(icon, {-0.5f, 3, start.z}, 0.5).Ease(host::Ease::OutBack))
        .Insert(0, host::Tween::Scale(icon, glm::vec3(1.5f), 0.5).Ease(host::Ease::OutBack))
        .OnComplete([] { PlaySound("dragon_ability1"); });
    // The reference is to the member itself, so what is inserted below is what DragonAppearAsync
    // finishes through fly_.
    host::Sequence& fly = fly_ = host::Sequence();
    kestrova::view::TileView* tileView = view && tile ? view->GetTileView(*tile) : nullptr;
    host::Node* counter = view ? view->MoveLeftTransform() : nullptr;
    // A tile with a view takes the icon, otherwise the moves counter does. Only the counter's
    // branch adds a move; the tile's branch just plays the effect.
    if (tileView) {
        host::Handle<host::Node> target(&tileView->GetNode());
        fly.Insert(1,
                   host::Tween::Move(icon, tileView->GetNode().WorldPosition(), 0.5).Ease(host::Ease::InQuad))
            .OnComplete([target] {
                if (target) PlayGain(target->WorldPosition());
            });
    } else if (counter) {
        // The callback holds its own reference to the board and checks the counter through a
        // handle. The move is added even if the counter's node is gone by then; only the effect is
        // skipped.
        host::Ref<custom::CustomPlayGameController> board(&controller);
        host::Handle<host::Node> target(counter);
        fly.Insert(1, host::Tween::Move(icon, counter->WorldPosition(), 0.5).Ease(host::Ease::InQuad))
            .OnComplete([board, target] {
                board->AddAllowedMove(1);
                if (target) PlayGain(target->WorldPosition());
            });
    }
}

void ReadyRibbonPopup::OnClickCurtain() {
    if (isSkipable_) SetTimeScale(kSkipTimeScale);
}

void ReadyRibbonPopup::OnDisable() {
    BasePopupHandler::OnDisable();
    SetTimeScale(1);
}

}  // namespace game
