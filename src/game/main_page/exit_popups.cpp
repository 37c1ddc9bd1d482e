#include "game/main_page/exit_popups.h"

#include "game/economy/progress/data_helpers.h"
#include "game/main_page/setting_popup.h"
#include "game/play/popups/popup_parts.h"
#include "host/core/log.h"
#include "platform/startup/delayed_quit.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

void CloseNamed(const char* name, ui::HandlerParam result = {}) {
    ui::PopupManager::Instance().CloseByName(name, std::move(result), true);
}

}  // namespace

void ExitPopup::OnWillEnter(const ui::HandlerParam& param) {
    host::Log(host::LogLevel::Verbose, kName, "ExitPopup OnWillEnter");
    BasePopupHandler::OnWillEnter(param);
}

void ExitPopup::OnClickQuitPopup() {
    ButtonFeedback();
    CloseNamed(kName);
}

void ExitPopup::OnClickQuitGame() {
    ButtonFeedback();
    // Local notifications come with a later feature: there are none to schedule before leaving.
    platform::DelayedQuitHelper::QuitApplication();
}

void HavingFunPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    RateData::SetShowRate();
}

void HavingFunPopup::OnClickYes() {
    ButtonFeedback();
    CloseNamed(kName, true);
}

void HavingFunPopup::OnClickNo() {
    ButtonFeedback();
    CloseNamed(kName, false);
}

void RateUsPopup::OnClickYes() {
    ButtonFeedback();
    SettingPopup::ShowStoreRating();
    RateData::SetDidRate(true);
    CloseNamed(kName);
}

void RateUsPopup::OnClickNo() {
    ButtonFeedback();
    CloseNamed(kName);
}

void SendUsFeedbackPopup::OnClickYes() {
    ButtonFeedback();
    CloseNamed(kName);
}

void SendUsFeedbackPopup::OnClickNo() {
    ButtonFeedback();
    CloseNamed(kName);
}

}  // namespace game
