/*
 * Draws the play button for one level and turns a tap into the popup that fits. Init settles
 * whether the level exists, and OnClickPlay and Play go by that stored answer until the next Init.
 * The level they open is read from the player's progress at the tap, not from the index given to
 * Init, so Init has to run again when progress moves on. Enabling and disabling the button
 * registers and releases it as a target for flying gains.
 */
#include "game/main_page/main_play_button.h"

#include <fmt/format.h>

#include "custom/rules/config/game_parameters.h"
#include "game/economy/booster/double_score.h"
#include "game/economy/heart_store/heart_store_popup.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/status/status_overlay.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/popups/ready_popup.h"
#include "game/seams/main_page.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/effects/button_scale.h"
#include "ui/popup/notice_popup.h"
#include "ui/popup/popup_manager.h"
#include "ui/theme/theme.h"
#include "ui/theme/title_holder.h"

namespace game {

void MainPlayButtonHolder::Init(int levelIndex) {
    currentLevelIndex_ = levelIndex;
    SetText(levelTitle, fmt::format("Level {}", levelIndex + 1));
    // With a MaxLevel of 100, index 99 reads "Level 100" and can be played, while index 100 reads
    // "Level 101" and gets the disabled picture. This is settled before the check for a picture,
    // so Play has its answer even without one.
    canPlayLevel_ = levelIndex >= 0 && levelIndex + 1 <= LevelDataLoader::MaxLevel();
    if (!playButtonImage) return;
    if (canPlayLevel_) {
        SetupTheme(ui::ThemeHelper::GetTheme(levelIndex));
    } else {
        playButtonImage->sprite = disableButtonSprite;
        if (fireHolder) fireHolder->GetNode().SetActive(false);
    }
}

void MainPlayButtonHolder::SetupTheme(const ui::Theme* theme) {
    if (!theme) return;
    SetSprite(playButtonImage, theme->playButton);
    if (fireHolder) fireHolder->SetupTheme(theme->difficulty);
}

void MainPlayButtonHolder::SetInteractable(bool interactable) {
    // Works on the picture and not on the button's own `interactable`, which the coin jar block
    // switches, so the two do not overwrite each other.
    if (playButtonImage) playButtonImage->raycastTarget = interactable;
}

void MainPlayButtonHolder::OnClickPlay() {
    ButtonFeedback();
    // With the heart system off the second test is not even made, and a lack of hearts does not
    // hold up play.
    if (custom::GameParametersManager::Instance().useHeartSystem &&
        !HeartManager::Instance().CanUseHeart(1)) {
        ShowHeartStorePopup();
        return;
    }
    // What features offer first (a hard level's bundle); the ready popup waits behind it.
    if (canPlayLevel_) {
        const int level = PlayerInfo::HighestClearedLevelIndex();
        for (const PlayOffer& offer : MainPageSeam::Get().playOffers.Entries())
            if (offer.offer) offer.offer(level);
    }
    Play();
}

void MainPlayButtonHolder::ShowHeartStorePopup() {
    HeartStorePopup::Show("ReadyPopup");
}

void MainPlayButtonHolder::Play() {
    if (canPlayLevel_)
        ReadyPopup::Show(PlayerInfo::HighestClearedLevelIndex());
    else
        ShowToast(kNoLevelMessage);
}

void MainPlayButtonHolder::OnEnable() {
    if (StatusOverlay::WillBreakCoinJar()) StartRoutine(BlockWhileCoinJarBreaks());
    GainItemHelper::AddAsListener(GainAnimatableKey, *this);
    if (doubleScoreHolder) doubleScoreHolder->Set();
}

void MainPlayButtonHolder::OnDisable() {
    GainItemHelper::ReleaseFromListener(GainAnimatableKey);
}

host::Task<> MainPlayButtonHolder::BlockWhileCoinJarBreaks() {
    if (playButton) playButton->interactable = false;
    if (playButtonTweener) playButtonTweener->SetEnabled(false);
    try {
        co_await host::Delay(kCoinJarBlockSeconds);
    } catch (...) {
        // Put back however the wait ends: the button is switched off or destroyed meanwhile.
        if (playButton) playButton->interactable = true;
        if (playButtonTweener) playButtonTweener->SetEnabled(true);
        // Thrown on, so that a cancelled or failed wait still ends the routine as such and does
        // not look finished.
        throw;
    }
    if (playButton) playButton->interactable = true;
    if (playButtonTweener) playButtonTweener->SetEnabled(true);
}

void MainPlayButtonHolder::OnArrived(const RewardInfo*) {
    if (buttonFlare) buttonFlare->Play();
    Bounce();
    if (doubleScoreHolder) doubleScoreHolder->Set();
}

void MainPlayButtonHolder::Bounce() {
    host::Node& node = GetNode();
    // Finishes a bounce still running, found through the Target set below, so that arrivals in
    // quick succession do not leave two sequences pulling at one scale. A whole bounce takes 0.3
    // seconds.
    host::Tween::CompleteTarget(*this);
    host::Sequence sequence;
    sequence.Append(host::Tween::Scale(node, 0.95f, 0.1).Ease(host::Ease::Linear))
        .Append(host::Tween::Scale(node, 1.02f, 0.1).Ease(host::Ease::OutQuad))
        .Append(host::Tween::Scale(node, 1.0f, 0.1).Ease(host::Ease::Linear));
    // The node may be gone by the time the sequence completes, so the callback holds a handle and
    // checks it.
    host::Handle<host::Node> target(&node);
    sequence.OnComplete([target] {
        if (target) target->SetLocalScale(glm::vec3(1));
    });
    sequence.Target(*this);
}

glm::vec3 MainPlayButtonHolder::GetDestPos(const RewardInfo*) {
    return GetNode().WorldPosition();
}

glm::vec3 MainPlayButtonHolder::GetDestScale() {
    return GetNode().LocalScale();
}

}  // namespace game
