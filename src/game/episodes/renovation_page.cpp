/*
 * Runs a visit to an episode's scene: OnWillEnter builds the scene, Redraw plays the steps that
 * bring it up to date, and OnDidLeave hands the scene back to its manager. Redraw awaits its steps
 * in turn, and they compare current progress with what was last shown, so a reward step already
 * booked is passed over. The static EpisodeSteps need no page, only the episode manager and the
 * popups. The redraw outlives single frames, so leaving_ tells it that the page is on its way out
 * and canEscape_ tells the escape key that it is still running.
 */
#include "game/episodes/renovation_page.h"

#include <fmt/format.h>

#include "foundation/scene/screen_lock.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_picture.h"
#include "game/episodes/episode_story.h"
#include "game/episodes/renovation_scene.h"
#include "game/episodes/renovation_tutorials.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"

namespace game::episode {

namespace {

EpisodeManager& EM() {
    return EpisodeManager::Instance();
}

// Three paid tasks of twelve give 0.25; an episode without tasks gives 0 instead of a division by
// zero.
float TaskFraction(int taskIndex) {
    const auto count = static_cast<float>(EM().CurrentEpisodeData().tasks.size());
    return count > 0 ? static_cast<float>(taskIndex) / count : 0.0f;
}

}  // namespace

// ---- RenovationStatusHandler

void RenovationStatusHandler::Collect() {
    // Without a chest root the flag stays down, so a later Setup can still collect.
    if (collected_ || !chestRoot) return;
    collected_ = true;
    for (std::size_t i = 0; i < chestRoot->ChildCount() && chests.size() < 3; ++i) {
        host::Node* chest = chestRoot->Child(i);
        chests.emplace_back(chest);
        auto* previewer = chest->GetComponentInChildren<RewardPreviewer>(true);
        // A preview that never showed has not collected its drawers yet.
        if (previewer && previewer->rewardViewer.empty()) {
            for (auto* drawer : previewer->GetNode().GetComponentsInChildren<RewardDrawer>(true))
                previewer->rewardViewer.emplace_back(drawer);
        }
        // A missing previewer is stored as an empty handle, so that entry i of both lists stays
        // the same chest.
        rewardPreviewers.emplace_back(previewer);
    }
}

void RenovationStatusHandler::Setup(bool isTaskAnimation) {
    Collect();
    SetText(magicPowerCount,
            fmt::to_string(Wallet::IsValid() ? Wallet::GetItemCount(std::string(item::kMagicPower)) : 0));
    const int task = EM().CurrentTaskIndex();
    // After paying the third of ten tasks the index is 3: the gauge is set to 0.2 here and
    // UpdateProgress then moves it to 0.3.
    if (gauge) gauge->UpdateGaugeSlider(TaskFraction(isTaskAnimation ? task - 1 : task), true, kGaugeSeconds);
    SetupChestPosition();
    SetupRewardPreviwer();
}

void RenovationStatusHandler::SetupChestPosition() {
    const auto& tasks = EM().CurrentEpisodeData().tasks;
    const float width = chestRoot ? chestRoot->LocalRect().size.x : 0.0f;
    std::size_t chest = 0;
    for (std::size_t j = 0; j < tasks.size() && chest < 3; ++j) {
        if (!tasks[j].hasReward) continue;
        if (chest < chests.size() && chests[chest]) {
            // A chest stands where the gauge will end once its task is paid. With ten tasks, a
            // reward on index 4 and a width of 600, x is 5 / 10 * 600 = 300.
            const float x = static_cast<float>(j + 1) / static_cast<float>(tasks.size()) * width;
            chests[chest]->EnsureRect().anchoredPosition = {x, 0};
        }
        // Counted even when the chest's node is missing, so the later chests still stand at their
        // own tasks.
        ++chest;
    }
}

void RenovationStatusHandler::SetupRewardPreviwer() {
    const auto& infos = EM().RewardInfos();
    for (std::size_t i = 0; i < rewardPreviewers.size(); ++i) {
        // Reward steps are numbered from 1, so chest 0 shows the rewards under key 1.
        const auto it = infos.find(static_cast<int>(i) + 1);
        if (rewardPreviewers[i] && it != infos.end()) rewardPreviewers[i]->Setup(it->second);
    }
}

host::Task<> RenovationStatusHandler::UpdateProgress() {
    if (gauge) gauge->UpdateGaugeSlider(TaskFraction(EM().CurrentTaskIndex()), false, kGaugeSeconds);
    const int p = EM().GetCurrentRewardProgress();
    // This has to run before GainReward, which books the step as shown; afterwards the two numbers
    // are equal and no chest would be punched. With step 2 reached and step 1 last shown, the
    // chest at index 1 moves.
    if (EM().LastShownRewardProgress() >= p || p < 1) co_return;
    const auto index = static_cast<std::size_t>(p - 1);
    if (index >= chests.size() || !chests[index] || chests[index]->ChildCount() == 0) co_return;
    host::Node& picture = *chests[index]->Child(0);
    // The gauge is not awaited. The punch starts 0.3 seconds into its half second and ends at
    // about 0.63, after the gauge has arrived.
    co_await host::Delay(0.3);
    co_await host::Tween::Scale(picture, 1.2f, 0.15f).Ease(host::Ease::OutQuad);
    co_await host::Tween::Scale(picture, 1.0f, 0.18f);
}

void RenovationStatusHandler::OnClickChest(int index) {
    ButtonFeedback();
    // A negative index turns into a huge unsigned one and fails the range check.
    const auto i = static_cast<std::size_t>(index);
    if (i < rewardPreviewers.size() && rewardPreviewers[i]) rewardPreviewers[i]->OnClick();
}

// ---- the shared steps

host::Task<> EpisodeSteps::UpdateProgress(host::Handle<RenovationStatusHandler> status) {
    // The lock lives in the coroutine's frame, so it is held across the await and let go when the
    // routine ends.
    const auto lock = foundation::ScreenMultiLock::Hold();
    if (status) co_await status->UpdateProgress();
}

host::Task<> EpisodeSteps::WaitForPopups() {
    // Waits only until no popup is opening or closing; a popup that stands open does not hold it
    // up.
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
}

std::string EpisodeSteps::RenovationRewardSource() {
    return fmt::format("event_episode_{}", EM().CurrentEpisodeIndex());
}

host::Task<> EpisodeSteps::GainReward(std::string where) {
    const int p = EM().GetCurrentRewardProgress();
    // Nothing happens before the first reward step or for a step already booked, so each redraw
    // can call this.
    if (p <= 0 || EM().LastShownRewardProgress() >= p) co_return;
    const auto it = EM().RewardInfos().find(p);
    if (it == EM().RewardInfos().end()) co_return;
    // A copy, so that the steps after the awaits do not depend on the map's entry.
    const RewardList rewards = it->second;
    (void)co_await ui::PopupManager::Instance().ShowAsync("RenovationRewardChestPopup", rewards);
    // The overlay's own updating is off from before the grant until the reward popup is done, so
    // the new amounts do not appear there early.
    StatusOverlay::DisableAutoUpdate();
    {
        // Granted and booked together: a kill after this never grants the step again.
        const StoredWriteBatch batch;
        RewardManager::GainRewards(rewards, where);
        EM().SetLastShownRewardProgress(p);
    }
    co_await IapRewardPopup::Show(rewards, false);
    StatusOverlay::EnableAutoUpdate();
}

host::Task<> EpisodeSteps::ShowCompletion() {
    auto& popups = ui::PopupManager::Instance();
    if (PopupAvailable(RenovationPage::kCompletePopup)) {
        // Waited for before each popup, since the one before may still be closing.
        co_await WaitForPopups();
        (void)co_await popups.ShowAsync(RenovationPage::kCompletePopup);
    }
    if (PopupAvailable(RenovationPage::kPicturePopup)) {
        co_await WaitForPopups();
        (void)co_await popups.ShowAsync(RenovationPage::kPicturePopup);
    }
}

// ---- RenovationPage

RenovationPage* RenovationPage::Current() {
    // The cast gives null both for another kind of page and for no page at all.
    return dynamic_cast<RenovationPage*>(ui::PageManager::Instance().CurrentPage());
}

void RenovationPage::OnWillEnter(const ui::HandlerParam& param) {
    PageHandler::OnWillEnter(param);
    canEscape_ = true;
    leaving_ = false;
    if (EM().LastShownEpisodeIndex() < EM().CurrentEpisodeIndex()) EM().ResetEpisode();
    auto* manager = RenovationManager::Instance();
    if (!manager) return;
    // The scene kept so far is destroyed before the new one is built; Instantiate itself only
    // replaces the handle.
    manager->Release();
    renovationHandler = manager->Instantiate(EM().CurrentEpisodeIndex(), canvasEpisode.Get());
    if (renovationHandler) renovationHandler->SetData(EM().CurrentEpisodeData());
    StartRedraw(false);
}

void RenovationPage::StartRedraw(bool isTaskAnimation) {
    Tasks().Start(Redraw(isTaskAnimation));
}

host::Task<> RenovationPage::Redraw(bool isTaskAnimation) {
    const EpisodeSteps::Running running(redraws_);
    // Blocks the escape key until the last line of the routine; OnClickBack does not look at it.
    canEscape_ = false;
    if (status) status->Setup(isTaskAnimation);
    InitUI();
    // The markers stay hidden until ShowTasks, so no further task can be paid from them during the
    // story or the reward.
    if (renovationHandler) renovationHandler->HideTasks();

    co_await EpisodeSteps::WaitForPopups();
    co_await EpisodeStoryManager::ShowStory(renovationHandler);
    // The scene settles on the look of the paid tasks, whatever the story showed of them.
    if (isTaskAnimation && renovationHandler) renovationHandler->DrawObject();
    co_await ShowUIAnimation();
    co_await EpisodeSteps::UpdateProgress(status);
    co_await EpisodeSteps::GainReward(EpisodeSteps::RenovationRewardSource());
    if (renovationHandler) co_await renovationHandler->ShowTasks();
    if (!leaving_ && RenovationPageTutorialPopup::NeedShow() &&
        PopupAvailable(RenovationPageTutorialPopup::kName)) {
        co_await EpisodeSteps::WaitForPopups();
        // Left meanwhile (the back button is live once the bar has slid in): the tutorial waits
        // for the next visit rather than holding the next page under its curtain.
        if (!leaving_)
            (void)co_await ui::PopupManager::Instance().ShowAsync(RenovationPageTutorialPopup::kName);
    }
    // Not marked when the player left early, so the tutorial can still come on the next visit.
    if (!leaving_) MarkRenovationTutorialsSeen(true);

    // With eight tasks the index is 8 once the last is paid. The advance comes first, which is why
    // the picture is drawn for the current index minus one.
    if (EM().CurrentTaskIndex() >= static_cast<int>(EM().CurrentEpisodeData().tasks.size())) {
        EM().AdvanceToNextEpisode();
        co_await EpisodeRenderTextureGenerator::Draw(EM().CurrentEpisodeIndex() - 1);
        co_await EpisodeSteps::ShowCompletion();
        EM().ResetEpisode();
        ui::PageUtility::Change(kMainPage);
    }
    canEscape_ = true;
}

// The rest position is read once only. A later redraw may find the bar displaced or still sliding,
// and reading it again would shift the bar for good.
void RenovationPage::InitUI() {
    // The top bar rests where the page lays it out and starts 150 above that.
    if (topUI && !topRest_) topRest_ = topUI->EnsureRect().anchoredPosition;
    if (topUI) topUI->EnsureRect().anchoredPosition = *topRest_ + glm::vec2(0, 150);
    if (backButton) backButton->EnsureRect().anchoredPosition = {-100, 0};
}

host::Task<> RenovationPage::ShowUIAnimation() {
    // Only the back button's slide is awaited; the top bar takes the same time, so the lock covers
    // both.
    const auto lock = foundation::ScreenMultiLock::Hold();
    if (topUI && topRest_)
        host::Tween::AnchorMove(*topUI, *topRest_, kSlideSeconds).Ease(host::Ease::OutBack);
    if (backButton)
        co_await host::Tween::AnchorMove(*backButton, {60, backButton->EnsureRect().anchoredPosition.y},
                                         kSlideSeconds)
            .Ease(host::Ease::OutBack);
}

void RenovationPage::OnEscape() {
    // While a popup is open, escape does not leave the page.
    if (canEscape_ && !ui::PopupManager::Instance().CurrentPopup()) ui::PageUtility::Change(kMainPage);
}

void RenovationPage::OnClickBack() {
    ButtonFeedback();
    ui::PageUtility::Change(kMainPage);
}

void RenovationPage::OnWillLeave() {
    PageHandler::OnWillLeave();
    // Set before the page goes, because a redraw waiting in one of its steps reads it when it
    // wakes.
    leaving_ = true;
    // The player found the page: the episode button's tutorial has done its work, whatever the
    // page's own tutorial had come to.
    ui::BasePopupHandler::SetHaveEverSeen(RenovationButtonTutorialPopup::kName, true);
    // Its target is on this page, which is going; it may be opening still (the back button took
    // a tap in the frame it came), and then it closes as soon as it has opened.
    if (auto* tutorial = dynamic_cast<RenovationPageTutorialPopup*>(
            ui::PopupManager::Instance().Find(RenovationPageTutorialPopup::kName));
        tutorial && tutorial->IsActivePopup())
        tutorial->CloseWithPage();
}

void RenovationPage::OnDidLeave() {
    PageHandler::OnDidLeave();
    // Moves the scene under the manager's root instead of destroying it, so it outlives this page.
    if (auto* manager = RenovationManager::Existing()) manager->Abandon();
    renovationHandler.Reset();
}

void RenovationPage::OnDisable() {
    // A page hidden or destroyed never takes the kept scene with it.
    if (auto* manager = RenovationManager::Existing()) manager->AbandonFrom(GetNode());
}

}  // namespace game::episode
