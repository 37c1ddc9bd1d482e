/*
 * Opens and closes the in-level settings panel and the dark curtain behind it, and leads from its
 * quit button out of the level. The gear button, the pause event and enabling all go through
 * UpdateSettingsButtons, which moves the curtain first and then the panel. isSettingOn_ says
 * whether the panel is fully open: an animated opening sets it when its sequence completes, a
 * closing clears it at once. The switches are redrawn from the stored settings, so they hold no
 * state of their own here. Quitting closes the panel, asks the player, and passes a yes to the
 * play page.
 */
#include "game/play/settings/setting_play_scene.h"

#include <fmt/format.h>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/game_end_result.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/play/page/current_game_data.h"
#include "game/play/page/play_page.h"
#include "host/core/log.h"
#include "host/scene/node.h"
#include "ui/popup/notice_popup.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {
namespace {

constexpr std::string_view kCategory = "SettingPlaySceneHandler";
// What a level plays, when the music comes back on during one.
constexpr const char* kPlayMusic = "bgm_play1";

}  // namespace

// ---- the curtain

void SettingPlaySceneMaskHandler::ToggleCurtain(bool active) {
    if (curtain) {
        curtain->GetNode().SetActive(active);
        if (active) {
            // Made clear on each opening, so the fade runs from 0 to 0.75 whatever the last one
            // left.
            curtain->colour = {0, 0, 0, 0};
            host::Tween::Fade(*curtain, 0.75f, 0.2).Ease(host::Ease::Linear);
        }
    }
    if (!canvas) return;
    if (active) {
        // The canvas's own layer and order are saved before the lines below overwrite them;
        // closing reads them back from here.
        cachedDefaultLayer_.emplace(canvas->sortingLayer, canvas->sortingOrder);
        canvas->overrideSorting = true;
        canvas->sortingLayer = host::render::SortingLayerByName(kSettingSortingLayerName);
        canvas->sortingOrder = kSettingOrderInLayer;
    } else {
        canvas->overrideSorting = false;
        // Closed before it ever opened: nothing to put back.
        if (cachedDefaultLayer_) {
            canvas->sortingLayer = cachedDefaultLayer_->first;
            canvas->sortingOrder = cachedDefaultLayer_->second;
        }
    }
}

void SettingPlaySceneMaskHandler::OnClickMiddleBackground() {
    if (!settingRoot || !settingRoot->IsSettingOn()) return;
    ToggleCurtain(false);
    settingRoot->OnClickSettingButton();
}

// ---- the panel

void SettingPlaySceneHandler::Start() {
    TakeButtons();
}

void SettingPlaySceneHandler::TakeButtons() {
    // Runs once, whether Start or the first animated opening gets here first. On a device without
    // haptics three buttons become two; a second pass would take away a button that works.
    if (tookButtons_) return;
    tookButtons_ = true;
    // The last button switches haptics, which a device without them does not offer.
    if (!ui::HapticHelper::IsSupported() && !buttons.empty()) {
        if (buttons.back()) buttons.back()->SetActive(false);
        buttons.pop_back();
    }
}

void SettingPlaySceneHandler::OnEnable() {
    // The panel starts closed, without animation, each time it is enabled.
    UpdateSettingsButtons(false, false);
}

void SettingPlaySceneHandler::DrawSwitches() {
    const auto& settings = ui::SettingManager::Instance();
    SetShown(musicOff, !settings.IsBgmOn());
    SetShown(soundOff, !settings.IsSfxOn());
    SetShown(hapticOff, !ui::HapticHelper::EnableHaptic());
}

void SettingPlaySceneHandler::OnClickMusic() {
    ButtonFeedback();
    if (ui::SettingManager::Instance().ToggleBgmSetting())
        ui::SimpleSound::Instance().PlayBGM(kPlayMusic);
    else
        ui::SimpleSound::Instance().StopBGM(0);
    DrawSwitches();
}

void SettingPlaySceneHandler::OnClickSound() {
    ui::SettingManager::Instance().ToggleSfxSetting();
    // Given after the switch, so the feedback already runs under the new setting.
    ButtonFeedback();
    DrawSwitches();
}

void SettingPlaySceneHandler::OnClickHaptic() {
    ui::HapticHelper::ToggleHapticSetting();
    ButtonFeedback();
    DrawSwitches();
}

void SettingPlaySceneHandler::UpdateSettingsButtons(bool open, bool playAnimation) {
    if (IsExpired() || !HasNode()) return;
    if (settingMaskHandler) settingMaskHandler->ToggleCurtain(open);
    // An exception from the animation ends here with a log line, so the caller carries on:
    // OnClickQuit, for one, still asks its question.
    try {
        ToggleSettings(open, playAnimation);
    } catch (const std::exception& error) {
        host::Log(host::LogLevel::Verbose, kCategory, "Error : while SettingPlaySceneHandler Animation");
    }
}

void SettingPlaySceneHandler::ToggleSettings(bool open, bool playAnimation) {
    SetShown(buttonRoot, open);
    if (canvas)
        canvas->sortingLayer = open ? host::render::SortingLayer::Front : host::render::SortingLayer::Canvas;
    if (!open) {
        // An opening still under way would count the panel open once it played out, with the
        // panel hidden and the board refusing every tap: it ends here, where it stands.
        buttonSeq_.Kill(false);
        gearTurn_.Kill(false);
        isSettingOn_ = false;
        return;
    }
    if (!playAnimation) {
        DrawSwitches();
        buttonSeq_.Kill(false);
        // No sequence runs on this path to set the flag on completion, so it is set directly.
        isSettingOn_ = true;
        return;
    }
    TakeButtons();
    DrawSwitches();
    // An earlier opening is dropped without completing, so its callback cannot mark the panel open
    // ahead of the new one.
    buttonSeq_.Kill(false);
    auto* group = buttonRoot ? buttonRoot->GetComponent<host::render::CanvasGroup>() : nullptr;
    host::Sequence sequence;
    if (group) {
        group->alpha = 0;
        // The tween holds a handle, so a step that comes after the group is gone does nothing.
        host::Handle<host::render::CanvasGroup> fading(group);
        sequence.Insert(0, host::Tween::Value(0.0f, 1.0f, 0.2, [fading](float alpha) {
                               if (fading) fading->alpha = alpha;
                           }).Ease(host::Ease::Linear));
    }
    if (settingIcon) {
        gearTurn_.Kill(false);
        gearTurn_ = host::Tween::LocalRotateEuler(*settingIcon, {0, 0, 360}, 0.3).Relative();
    }
    // The buttons fan out from one point, the first going farthest, at 0.06 seconds per step of
    // spacing. With three, the first starts at 0 and takes 0.18 to go three steps, the second
    // starts at 0.04 and takes 0.12 for two, and the third starts at 0.08 and takes 0.06 for one.
    // All are in place by 0.18, before the 0.2 second fade ends.
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
        host::Node* button = buttons[i].Get();
        if (!button || !button->rect) continue;
        button->rect->anchoredPosition = {0, 0};
        sequence.Insert(i * 0.04,
                        host::Tween::AnchorMove(*button, {0, (n - i) * kButtonSpacing}, (n - i) * 0.06));
    }
    // The panel's address in the id keeps the sequences of two live panels apart.
    sequence.Id(fmt::format("SettingPlayScene{}", static_cast<const void*>(this))).Target(*this);
    sequence.OnComplete([this] { isSettingOn_ = true; });
    buttonSeq_ = sequence;
}

void SettingPlaySceneHandler::OnClickSettingButton() {
    auto* controller = CurrentGameData::Get().PlayController();
    // The panel answers only while the board is ready and takes input. A refused press returns
    // before the feedback, so the player gets none.
    if (!controller || controller->GetCurrentStateIndex() != kestrova::GameStateIndex::READY ||
        controller->IsLockedInput())
        return;
    ButtonFeedback();
    UpdateSettingsButtons(!isSettingOn_, true);
}

void SettingPlaySceneHandler::OnPause() {
    // A panel already open stays as it is, and with a popup up the panel is not opened.
    if (!isSettingOn_ && !ui::PopupManager::Instance().CurrentPopup()) UpdateSettingsButtons(true, false);
}

void SettingPlaySceneHandler::OnClickQuit() {
    ButtonFeedback();
    UpdateSettingsButtons(false, true);
    StartRoutine(QuitAsync());
}

host::Task<> SettingPlaySceneHandler::QuitAsync() {
    // The main page's quit question, with what the loss costs; a plain question where the game
    // is built without it.
    const ui::HandlerParam answer =
        PopupAvailable(kQuitPopup)
            ? co_await ui::PopupManager::Instance().ShowAsync(kQuitPopup)
            : co_await ui::PopupManager::Instance().ShowAsync(
                  ui::NoticePopup::kName,
                  ui::NoticePopup::Content{"Quit level?", "You will lose this try at the level.", "Quit"});
    // An answer that is not a bool gives null here and counts as staying, the same as a plain no.
    const bool* leave = std::any_cast<bool>(&answer);
    if (!leave || !*leave) co_return;
    // The page logs the quit, shows the fail popup and acts on its answer; leaving may take this
    // panel with the page.
    if (PlayPage* page = PlayPage::Instance()) page->QuitLevel();
}

}  // namespace game
