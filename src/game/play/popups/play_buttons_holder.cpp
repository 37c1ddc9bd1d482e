#include "game/play/popups/play_buttons_holder.h"

#include "custom/rules/config/game_parameters.h"
#include "game/economy/heart_store/heart_store_popup.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/popups/popup_parts.h"
#include "game/play/popups/play_button_result.h"
#include "host/scene/node.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/notice_popup.h"
#include "ui/popup/popup_manager.h"
#include "ui/theme/theme.h"

namespace game {

void PlayButtonsHolder::Init(int levelIndex) {
    levelIndex_ = levelIndex;
    if (const ui::Theme* theme = ui::ThemeHelper::GetTheme(levelIndex))
        SetSprite(playButtonImage, theme->playButton);
}

void PlayButtonsHolder::OnClickPlay() {
    ButtonFeedback();
    if (custom::GameParametersManager::Instance().useHeartSystem &&
        !HeartManager::Instance().CanUseHeart(1)) {
        auto* popup = GetNode().GetComponentInParent<ui::BasePopupHandler>();
        HeartStorePopup::Show(popup ? popup->GetName() : std::string());
        return;
    }
    ClosePopupWithPlayButtonResult(true);
}

void PlayButtonsHolder::ClosePopupWithPlayButtonResult(bool goToLevel) {
    // The popup the buttons sit on, by its name: a tap reaches only the top popup, and a close
    // by name cannot take another popup that has just come over it.
    auto* popup = GetNode().GetComponentInParent<ui::BasePopupHandler>();
    if (!popup) return;
    ui::PopupManager::Instance().CloseByName(popup->GetName(), PlayButtonResult{goToLevel, levelIndex_},
                                             true);
}

}  // namespace game
