/*
 * Shows or hides the armed booster's banner from the booster bar's selection signal. The signal
 * carries no booster: each time it fires, the handler asks the bar which one is selected, then
 * fills in and drops the banner or puts it away. The subscription lasts from enable to disable.
 */
#include "game/play/popups/booster_mask_handler.h"

#include "game/economy/booster/booster_data.h"
#include "game/play/booster/booster_handler.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "host/animation/tween.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"

namespace game {

void BoosterMaskHandler::Setup(ui::BoosterType type) {
    if (boosterImage) boosterImage->sprite = BoosterData::GetBoosterSprite(type);
    if (description) description->SetText(BoosterHandler::GetIngameBoosterDescription(type));
    if (boosterName) boosterName->SetText(BoosterHandler::GetBoosterTitle(type));
    host::Node* root = boosterRoot.Get();
    if (!root) return;
    root->SetActive(true);
    // A slide still running would go on moving the root, so it ends before the start position is
    // set.
    host::Tween::KillTarget(*root);
    root->EnsureRect().anchoredPosition = {0, kStartY};
    host::Tween::AnchorMove(*root, {0, kRestY}, kSlideSeconds).Ease(host::Ease::OutBack).Target(*root);
}

void BoosterMaskHandler::Hide() {
    if (host::Node* root = boosterRoot.Get()) {
        host::Tween::KillTarget(*root);
        root->SetActive(false);
    }
}

void BoosterMaskHandler::OnEnable() {
    selection_ = IngameBoosterHandler::OnSelectPlayBooster().Connect([this] { Follow(); });
}

void BoosterMaskHandler::OnDisable() {
    // Assigning an empty subscription lets go of the old one, so a disabled banner no longer
    // follows the bar.
    selection_ = {};
}

void BoosterMaskHandler::Follow() {
    const IngameBoosterHandler* selected = IngameBoosterHandler::SelectedIngameBooster();
    // No selected handler counts as NONE, so both cases hide the banner.
    const ui::BoosterType type = selected ? selected->boosterType : ui::BoosterType::NONE;
    if (type == ui::BoosterType::NONE) {
        Hide();
    } else {
        Setup(type);
    }
}

}  // namespace game
