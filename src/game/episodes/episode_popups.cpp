/*
 * Runs the popups around paying for and finishing an episode. The completion popups start a
 * coroutine on entering, play their animation and then close themselves by name.
 * EpisodeCompletePicturePopup has two forms, chosen by a bool in its parameter: a camera flash
 * that presents the picture, or a flight of the picture into the episode tab. PictureState, one
 * per app, carries the tab and the main page flag beyond the life of a single popup.
 */
#include "game/episodes/episode_popups.h"

#include <fmt/format.h>

#include "game/economy/popups/popup_parts.h"
#include "game/episodes/episode_manager.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"

namespace game::episode {

namespace {

struct PictureState {
    // A handle, so a tab destroyed with its page reads as null instead of dangling.
    host::Handle<host::Node> episodeTab;
    bool needShowMainPage = false;
};

PictureState& Picture() {
    return host::App::Get().Service<PictureState>();
}

}  // namespace

// ---- RenovationNotEnoughPopup

void RenovationNotEnoughPopup::OnClickPlay() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName, true);
}

// ---- RenovationRewardChestPopup

void RenovationRewardChestPopup::OnWillEnter(const ui::HandlerParam& param) {
    // Steps count from 1 and the list from 0, so step 2 takes rewardChests[1]. A step outside the
    // list leaves chestSprites as it was. The choice is made before the base class enters, so that
    // the base already finds it.
    const int step = EpisodeManager::Instance().GetCurrentRewardProgress();
    if (step >= 1 && step <= static_cast<int>(rewardChests.size()))
        chestSprites = rewardChests[static_cast<std::size_t>(step - 1)];
    RewardChestPopup::OnWillEnter(param);
}

// ---- EpisodeCompletePopup

void EpisodeCompletePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    PlaySound("episode_complete");
    StartRoutine(Play());
}

// Without an animator there is nothing to wait for, and the popup closes straight away.
host::Task<> EpisodeCompletePopup::Play() {
    if (animator) {
        animator->Play("play");
        co_await animator->WaitForEnd();
    }
    OnCompleteAnimation();
}

void EpisodeCompletePopup::OnCompleteAnimation() {
    // Started as a task of the app, so this method returns without waiting for the close.
    host::App::Get().Tasks().Start(CloseOwnPopup(kName));
}

// ---- EpisodeCompletePicturePopup

void EpisodeCompletePicturePopup::SetEpisodeTab(host::Node* target) {
    Picture().episodeTab = target;
}

// Returns null when there is neither a marker nor a live tab; MoveEpisodeTab then shrinks the
// picture where it is.
host::Node* EpisodeCompletePicturePopup::EpisodeTab() {
    // A marker on the episode tab's button names it before the tab itself.
    if (TutorialButtonAssignor* marker =
            TutorialButtonAssignor::Find(TutorialButtonAssignor::Type::episodeTab))
        return &marker->GetNode();
    return Picture().episodeTab.Get();
}

bool EpisodeCompletePicturePopup::NeedShowMainPage() {
    return Picture().needShowMainPage;
}

void EpisodeCompletePicturePopup::SetNeedShowMainPage(bool value) {
    Picture().needShowMainPage = value;
}

void EpisodeCompletePicturePopup::SetData(int index) {
    const auto& rows = Data::Episodes();
    const auto row = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(rows.size()) - 1));
    SetText(episodeNumberText, fmt::format("Episode.{}", index));
    SetText(episodeTitleText, rows[row].name);
    // The image follows the generator's picture by itself; the picture is drawn as the episode
    // finishes, so the frame shows the scene it became.
}

void EpisodeCompletePicturePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // AdvanceToNextEpisode has already run by now, so the finished episode is the one before the
    // current: with the index at 3, the popup shows episode 2.
    SetData(EpisodeManager::Instance().CurrentEpisodeIndex() - 1);
    // The pointer form of any_cast gives null instead of throwing when the parameter holds no
    // bool, and that counts as no flight. The value is read here, so the coroutine does not depend
    // on the parameter's lifetime.
    const bool* flyIn = std::any_cast<bool>(&param);
    StartRoutine(Run(flyIn && *flyIn));
}

// The flag is changed after the animation but before the close, so code that waits for the popup
// to close reads the new value.
host::Task<> EpisodeCompletePicturePopup::Run(bool flyIn) {
    if (flyIn) {
        co_await MoveEpisodeTab();
        SetNeedShowMainPage(false);
    } else {
        co_await PictureAnimation();
        SetNeedShowMainPage(true);
    }
    co_await CloseOwnPopup(kName);
}

// The front curtain is the white flash and the back one the darkening behind the picture. Fades
// that are not awaited run alongside the rest.
host::Task<> EpisodeCompletePicturePopup::PictureAnimation() {
    PlaySound("camera_flash");
    if (frontCurtain) frontCurtain->SetColour({1, 1, 1, 0});
    if (backCurtain) backCurtain->SetColour({0, 0, 0, 0});
    if (!root) co_return;
    root->SetActive(false);
    // Lasts as long as the flash's rise and fall together, so the background is fully dark just as
    // the flash is gone.
    if (backCurtain) host::Tween::Fade(*backCurtain, 0.85f, curtainInDuration + curtainOutDuration);
    if (frontCurtain) {
        host::Tween::Fade(*frontCurtain, 1.0f, curtainInDuration);
    }
    co_await host::Delay(curtainInDuration);
    if (frontCurtain) host::Tween::Fade(*frontCurtain, 0.0f, curtainOutDuration);
    // Switched on while the flash covers everything, so the picture does not pop in but appears as
    // the white fades.
    root->SetActive(true);
    root->SetLocalScale(glm::vec3(1));
    co_await host::Tween::Scale(*root, 1.02f, 0.2f);
    co_await host::Tween::Scale(*root, 0.99f, 0.2f);
    co_await host::Tween::Scale(*root, 1.0f, 0.15f);
    co_await host::Delay(0.5);
    co_await host::Tween::Scale(*root, 0.0f, 0.3f).Ease(host::Ease::InBack);
}

host::Task<> EpisodeCompletePicturePopup::MoveEpisodeTab() {
    if (frontCurtain) frontCurtain->SetColour({0, 0, 0, 0});
    if (backCurtain) backCurtain->SetColour({0, 0, 0, 0});
    if (!root) co_return;
    root->SetActive(true);
    root->SetLocalPosition({0, 100, 0});
    root->SetLocalScale(glm::vec3(0.3f));
    co_await host::Tween::Scale(*root, 0.8f, 0.5f).Ease(host::Ease::OutBack);
    co_await host::Delay(0.3);
    PlaySound("swipe");
    // Looked up only now, after the waits, so that a tab which went away in the meantime is not
    // used.
    if (host::Node* target = EpisodeTab()) {
        const glm::vec3 start = root->WorldPosition();
        const glm::vec3 end = target->WorldPosition() + glm::vec3(1, 1, 0);
        // The points bend the path, first upright and then sideways: from (0, 0) to (4, 8) they
        // are (0, 4) and (2, 8).
        const glm::vec3 c1{start.x, start.y + (end.y - start.y) / 2, end.z};
        const glm::vec3 c2{start.x + (end.x - start.x) / 2, end.y, end.z};
        // Spin, shrinking and path all last 1.0, so awaiting the path covers all three. The path
        // is in world space because the tab's position is taken there too, not relative to the
        // picture's parent.
        host::Tween::LocalRotateEuler(*root, {0, 0, -720}, 1.0f);
        host::Tween::Scale(*root, 0.0f, 1.0f);
        co_await host::Tween::Path(*root, {c1, c2, end}, 1.0f, host::PathSpace::World);
    } else {
        co_await host::Tween::Scale(*root, 0.0f, 0.6f).Ease(host::Ease::InBack);
    }
    PlaySound("picture_input");
}

// ---- HowToPlayEpisodePopup

void HowToPlayEpisodePopup::Open() {
    ButtonFeedback();
    ui::PopupManager::Instance().Show(kName);
}

}  // namespace game::episode
