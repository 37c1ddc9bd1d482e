/*
 * Turns the button presses of the leaving and rating popups into a close by name, with a value for
 * whoever opened the popup: a bool for a decision, nothing when no answer is needed. The answer of
 * the enjoyment question is what RateUsPopupCheck branches on to choose the next popup. The quit
 * popup works in stages: entering picks its first screen, and each press on quit shows the next
 * loss or, when none is left, closes with true.
 */
#include "game/main_page/exit_popups.h"

#include "game/economy/lives/heart_manager.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/data_helpers.h"
#include "game/main_page/setting_popup.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/current_game_data.h"
#include "game/play/popups/fail_popup.h"
#include "host/core/log.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "platform/help/help.h"
#include "platform/notifications/alarm_manager.h"
#include "platform/startup/delayed_quit.h"
#include "ui/popup/popup_manager.h"
#include "ui/theme/theme.h"
#include "ui/theme/title_holder.h"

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
    // The reminders are scheduled afresh for the time away.
    platform::AlarmManager::ToggleAlarms(true);
    platform::DelayedQuitHelper::QuitApplication();
}

void HavingFunPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // Marked on entering rather than on an answer, so a player who dismisses the question with the
    // back key has been asked as well.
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
    // The help desk's pages, with the player's details sent along.
    platform::Help::ShowHelp();
}

void SendUsFeedbackPopup::OnClickNo() {
    ButtonFeedback();
    CloseNamed(kName);
}

void QuitPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (failInfo) failInfo->Initialize();
    // A popup built without failInfo counts as having no bonus to lose.
    const bool hasLoss = failInfo && failInfo->HasInfo();
    // With infinite hearts no life is at stake, so the life screen is skipped: the first bonus
    // shows at once, or the default text when there is none.
    if (HeartManager::Instance().IsInfiniteHeart()) {
        SetShown(heartInfo, false);
        if (hasLoss) {
            RedrawFailInfo();
        } else {
            SetShown(defaultDescription, true);
            if (failInfo) failInfo->GetNode().SetActive(false);
        }
    } else {
        // The life comes first; the bonuses wait for the quit button.
        SetShown(defaultDescription, false);
        SetShown(heartInfo, true);
        if (failInfo) failInfo->GetNode().SetActive(false);
    }
    IngameBoosterHandler::DeselectPlayBooster();
    SetupTheme(ui::ThemeHelper::GetTheme(CurrentGameData::Get().levelIndex));
}

void QuitPopup::SetupTheme(const ui::Theme* theme) {
    // Without a theme the popup keeps the pictures it already has.
    if (!theme) return;
    SetSprite(popupBG, theme->popupBG);
    SetSprite(popupInnerBG, theme->popupInnerBG);
    SetSprite(closeButton, theme->closeButton);
    if (titleHolder) titleHolder->SetupTheme(theme);
}

void QuitPopup::RedrawFailInfo() {
    SetShown(defaultDescription, false);
    SetShown(heartInfo, false);
    if (!failInfo) return;
    // OnWillEnter switches this node off when the life is shown first, so it has to be switched on
    // again here.
    failInfo->GetNode().SetActive(true);
    failInfo->Show();
}

void QuitPopup::OnClickQuit() {
    ButtonFeedback();
    // With finite lives and two running bonuses, the first press replaces the life with bonus one,
    // the second shows bonus two, and the third closes with true. With infinite hearts bonus one
    // is already up, so two presses are enough.
    if (failInfo && failInfo->HasInfo()) {
        RedrawFailInfo();
        return;
    }
    CloseNamed(kName, true);
}

void QuitPopup::OnClickPlayOn() {
    ButtonFeedback();
    CloseNamed(kName, false);
}

}  // namespace game
