/*
 * Draws episode rows from the stored progress and runs the two popups around reaching an episode.
 * A row compares its index with three stored values: the current episode, the last one unlocked
 * and the last finish shown. The unlock popup draws the reached episode's row, plays its lock
 * opening and only then offers the continue button, while the loading popup plays one animation
 * and closes itself. Drawing is not read-only, because showing a finish for the first time records
 * it.
 */
#include "game/episodes/episode_unlock.h"

#include <fmt/format.h>

#include "game/economy/popups/popup_parts.h"
#include "game/episodes/episode_manager.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/effects/effect_handler.h"
#include "ui/popup/popup_manager.h"

namespace game::episode {

namespace {

EpisodeManager& EM() {
    return EpisodeManager::Instance();
}

constexpr glm::vec4 kGreyTint{0.75f, 0.75f, 0.75f, 1.0f};

void Play(const host::Handle<host::animation::AnimatorComponent>& animator, const std::string& state) {
    if (animator) animator->Play(state);
}

}  // namespace

// ---- EpisodeItem

std::string EpisodeItem::ThumbnailOf(int index) {
    return fmt::format("img_thumb_episode_{:02}", index);
}

void EpisodeItem::SetGrey(bool grey) {
    if (!episodeImage) return;
    episodeImage->material = grey ? "Greyscale" : "Default";
    episodeImage->SetColour(grey ? kGreyTint : glm::vec4(1));
}

// Sets every part on both paths, since a reused row still carries its previous episode's look.
// With current episode 3, last unlocked 3 and last shown finish 1, row 2 plays "on", row 3 is
// unlocked in full colour, and row 4 is locked and grey.
void EpisodeItem::SetData(int index) {
    index_ = index;
    const auto& rows = Data::Episodes();
    const int last = static_cast<int>(rows.size()) - 1;
    const auto& row = rows[static_cast<std::size_t>(std::clamp(index, 0, last))];
    SetText(episodeNumberText, fmt::format("Episode.{}", index));
    SetText(episodeTitleText, row.name);
    if (index == last) {
        SetShown(comingsoonImage, true);
        if (episodeImage) episodeImage->GetNode().SetActive(false);
        if (episodeBadge) episodeBadge->GetNode().SetActive(false);
        SetShown(unlockLevelHolder, false);
        Play(locker, "unlock_idle");
        Play(completed, "off");
        SetShown(line, false);
        return;
    }
    SetShown(comingsoonImage, false);
    SetShown(unlockLevelHolder, false);
    if (episodeImage) {
        episodeImage->GetNode().SetActive(true);
        episodeImage->sprite = FindSprite(ThumbnailOf(index));
    }
    if (episodeBadge) {
        episodeBadge->GetNode().SetActive(true);
        episodeBadge->sprite =
            FindSprite(row.type == EpisodeType::Jigsaw ? "icon_episode_puzzle02" : "icon_episode_story");
    }
    Play(locker, EM().LastUnlockedEpisodeIndex() < index ? "lock" : "unlock_idle");
    if (index < EM().CurrentEpisodeIndex()) {
        // The finished mark swings in the first time the row is drawn finished.
        const bool first = EM().LastShownCompleteOnEpisodeItem() < index;
        // Recording this makes the next draw use "on_idle", and moves EpisodeTab::FocusIndex on,
        // which starts the list's slide.
        if (first) EM().SetLastShownCompleteOnEpisodeItem(index);
        Play(completed, first ? "on" : "on_idle");
    } else {
        Play(completed, "off");
    }
    SetGrey(EM().CurrentEpisodeIndex() < index);
    SetShown(line, true);
    // Only episode 1 shows this holder, and only until its unlock has been recorded.
    if (index == 1 && EM().LastUnlockedEpisodeIndex() < 1) SetShown(unlockLevelHolder, true);
}

host::Task<> EpisodeItem::UnlockAnimation() {
    SetShown(unlockLevelHolder, false);
    SetShown(line, false);
    // SetData leaves the current episode in full colour, so the row is greyed here to have
    // something to reveal.
    SetGrey(true);
    co_await host::Delay(0.5);
    Play(locker, "unlock");
    co_await host::Delay(1.0);
    PlaySound("fairy_spell");
    if (!episodeImage) co_return;
    // Only the tint brightens, from 0.75 to 1, while the greyscale material stays on;
    // SetGrey(false) then brings the colours back. With the two delays the whole sequence takes
    // about 2.5 seconds.
    co_await host::Tween::Colour(*episodeImage, glm::vec4(1), kUnlockTintSeconds);
    SetGrey(false);
}

// ---- EpisodeUnlockPopup

void EpisodeUnlockPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The prologue is never announced: the first announcement is episode 1.
    const int index = std::max(EM().CurrentEpisodeIndex(), 1);
    SetShown(continueButton, false);
    Play(titleAnimator, "on");
    StartRoutine(UnlockAsync(index));
    // Stored after the routine is started, because SetData plays "lock" only while the stored
    // index is below this one. Storing on entry also means the announcement counts even if the
    // animation is cut short.
    EM().SetLastUnlockedEpisodeIndex(index);
}

host::Task<> EpisodeUnlockPopup::UnlockAsync(int currentEpisodeIndex) {
    if (episodeItem) {
        episodeItem->SetData(currentEpisodeIndex);
        co_await episodeItem->UnlockAnimation();
    }
    // Reached without a row too, so the popup, which refuses the back key, can still be closed.
    ShowContinueButton();
}

void EpisodeUnlockPopup::ShowContinueButton() {
    if (!continueButton) return;
    continueButton->SetActive(true);
    continueButton->SetLocalScale(glm::vec3(0));
    host::Tween::Scale(*continueButton, 1.0f, 0.5f).Ease(host::Ease::OutBack, 3);
}

void EpisodeUnlockPopup::OnClickContinue() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName);
}

// ---- Episode1LoadingPopup

bool Episode1LoadingPopup::CanShow() {
    // Both conditions matter: a player already past episode 1 never gets the interlude, even if it
    // was not seen.
    return EM().CurrentEpisodeIndex() == 1 && !ui::BasePopupHandler::HaveEverSeen(kName);
}

void Episode1LoadingPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    StartRoutine(Play());
}

host::Task<> Episode1LoadingPopup::Play() {
    if (animator) {
        animator->Play("on");
        co_await host::WaitUntil([this] {
            // The handle is read again on each check, so an animator that disappears ends the wait
            // instead of leaving the popup open.
            auto* played = animator ? animator->GetAnimator() : nullptr;
            return !played || !ui::AnimatorExtension::IsPlaying(*played);
        });
    }
    co_await CloseOwnPopup(kName);
}

bool EpisodeUnlockPopupCheck::CanShow() {
    return EpisodeManager::Instance().NeedShowUnlockPopup();
}

}  // namespace game::episode
