#include "game/competitive/race_popups.h"

#include <fmt/format.h>

#include <algorithm>
#include <any>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/time/server_time.h"
#include "game/competitive/race_manager.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/reward_popup/reward_chest.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

namespace {

using foundation::Debugger;

glm::vec4 Black(float alpha) {
    return {0, 0, 0, alpha};
}

// The paid rewards fly to the counters once no other popup change runs.
// The counters wait, as the claim left them, until the reward has flown to them.
host::Task<> FlyRewards(RewardList rewards) {
    try {
        co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
        co_await IapRewardPopup::Show(std::move(rewards), true);
    } catch (...) {
        StatusOverlay::EnableAutoUpdate();
        throw;
    }
    StatusOverlay::EnableAutoUpdate();
}

}  // namespace

// ---- VardaRaceRewardChestPopup

int VardaRaceRewardChestPopup::ChestIndexOf(int rank) {
    return rank == 1 ? 0 : rank == 2 ? 1 : 2;
}

void VardaRaceRewardChestPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The chests in the layout's order: ranks 1, 2 and 3.
    if (rewardChests.empty())
        for (RewardChest* chest : GetNode().GetComponentsInChildren<RewardChest>(true))
            rewardChests.emplace_back(chest);
    for (const auto& chest : rewardChests)
        if (chest) chest->GetNode().SetActive(false);
    rewardInfos_.clear();
    const auto* parameter = std::any_cast<Parameter>(&param);
    if (!parameter) return;
    rewardInfos_ = parameter->rewardInfos;
    const std::size_t index = static_cast<std::size_t>(ChestIndexOf(parameter->rank));
    if (index >= rewardChests.size() || !rewardChests[index]) return;
    host::Handle<RewardChest> chest = rewardChests[index];
    // The winner's chest is the red one.
    const char* colour = index == 0 ? "red" : "blue";
    for (const char* part : {"base", "lid"})
        if (host::Node* image =
                chest->GetNode().Find(std::string("Body/") + (part[0] == 'b' ? "Base" : "Lid")))
            if (auto* picture = image->GetComponent<host::render::UiImage>())
                picture->sprite = FindSprite(fmt::format("chest_{}_{}", colour, part));
    chest->parentPopupHandler = host::Handle<ui::BasePopupHandler>(this);
    chest->GetNode().SetActive(true);
    StartRoutine(OpenChest(chest, rewardInfos_));
}

host::Task<> VardaRaceRewardChestPopup::OpenChest(host::Handle<RewardChest> chest, RewardList rewards) {
    const auto lock = foundation::ScreenMultiLock::Hold();
    if (chest) co_await chest->OpenRewardAsync(std::move(rewards));
}

void VardaRaceRewardChestPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    if (rewardInfos_.empty()) return;
    // Paid already, with the race's mark: only the flight to the counters is left.
    ui::PopupManager::Instance().Tasks().Start(FlyRewards(rewardInfos_));
}

// ---- HowToPlayRacePopup

void HowToPlayRacePopup::OnWillEnter(const ui::HandlerParam& param) {
    SetText(goalText, fmt::format(fmt::runtime(GoalText), VardaRaceHelper::MaxScore()));
    BaseHowToPlayPopup::OnWillEnter(param);
}

// ---- VardaRaceSearchingPopup

void VardaRaceSearchingPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    StartRoutine(CloseLater());
}

host::Task<> VardaRaceSearchingPopup::CloseLater() {
    co_await host::Delay(kShowSeconds);
    co_await CloseOwnPopup(kName);
}

// ---- VardaRaceGainHandler

void VardaRaceGainHandler::IconAnimation() {
    ui::SimpleSound::Instance().Play("coin_get", false, 0.02f, 1, 1);
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    if (raceIcon) {
        host::Node& node = *raceIcon;
        const glm::vec3 rest = node.LocalScale();
        host::Tween::CompleteTarget(*this);
        host::Sequence punch;
        punch.Append(host::Tween::Scale(node, rest * 1.25f, 0.15).Ease(host::Ease::OutQuad));
        punch.Append(host::Tween::Scale(node, rest, 0.12).Ease(host::Ease::Linear));
        punch.Append(host::Tween::Scale(node, rest * 1.05f, 0.12).Ease(host::Ease::Linear));
        punch.Append(host::Tween::Scale(node, rest, 0.1).Ease(host::Ease::Linear));
        punch.Target(*this);
    }
    if (gainEffect) gainEffect->Play();
}

host::Task<> VardaRaceGainHandler::GainWithAnimation() {
    host::Ref<host::Component> self(this);
    co_await GainAnimation();
    IconAnimation();
    const VardaRaceManager& race = VardaRaceManager::Instance();
    const int current = VardaRaceManager::CurrentRank();
    if (rank) {
        rank->SetText(fmt::to_string(current));
        if (current < race.PrevRank) {
            host::Node& node = rank->GetNode();
            node.SetLocalScale(glm::vec3(2));
            host::Tween::Scale(node, 1.0f, 0.2).Target(node);
        }
    }
    if (gainHandler) gainHandler->OnComplete();
}

// ---- VardaRaceRewardPopup

void VardaRaceRewardPopupItemDrawer::DrawReward(const std::string& rewardId, int count) {
    SetSprite(rewardImage, VardaRaceHelper::GetRewardSprite(rewardId));
    SetText(rewardCount, fmt::format("x{}", count));
}

void VardaRaceRewardPopup::Start() {
    BasePopupHandler::Start();
    if (rewardDrawers.empty())
        for (VardaRaceRewardPopupItemDrawer* drawer :
             GetNode().GetComponentsInChildren<VardaRaceRewardPopupItemDrawer>(true))
            rewardDrawers.emplace_back(drawer);
    for (const auto& drawer : rewardDrawers)
        originRewardItemPositions_.push_back(drawer ? drawer->GetNode().LocalPosition() : glm::vec3(0));
    host::Handle<VardaRaceRewardPopup> self(this);
    if (clickableCurtain)
        buttons_ += clickableCurtain->onClick.Connect([self] {
            if (self) self->OnClickChestCurtain();
        });
    if (claimButton)
        buttons_ += claimButton->onClick.Connect([self] {
            if (self) self->OnClickClaim();
        });
    SetCurtainInteractable(false);
}

void VardaRaceRewardPopup::OnEnable() {
    BasePopupHandler::OnEnable();
    if (chestAnimator) chestAnimator->Play("ready");
}

void VardaRaceRewardPopup::OnDisable() {
    BasePopupHandler::OnDisable();
}

void VardaRaceRewardPopup::SetCurtainInteractable(bool interactable) {
    if (clickableCurtain) clickableCurtain->interactable = interactable;
}

void VardaRaceRewardPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    if (const auto* data = std::any_cast<host::Ref<VardaRaceData>>(&param); data && *data)
        SetData(**data);
    else
        StartRoutine(CloseOwnPopup(kName));
}

void VardaRaceRewardPopup::SetData(const VardaRaceData& data) {
    const VardaRaceItemData* mine = VardaRaceDataHelper::GetMyItemData(data.LeaderboardData);
    SetText(descriptionTMP, fmt::format(fmt::runtime(DescriptionText),
                                        VardaRaceDataHelper::RankToString(mine ? mine->Rank() : 0)));
    const std::map<std::string, int> rewards =
        data.ReceiveRewardResult ? data.ReceiveRewardResult->rewardInfo : std::map<std::string, int>{};
    if (!VardaRaceDataHelper::HasReward(&rewards)) {
        Debugger::Error("VardaRaceRewardPopup :: SetData : rewardInfo is empty");
        StartRoutine(CloseOwnPopup(kName));
        return;
    }
    rewardDictionary_ = rewards;
    StartRoutine(AnimateChestOn(rewards));
}

host::Task<> VardaRaceRewardPopup::AnimateChestOn(std::map<std::string, int> rewards) {
    if (claimButton) claimButton->GetNode().SetActive(false);
    for (const auto& drawer : rewardDrawers)
        if (drawer) drawer->GetNode().SetActive(false);
    std::size_t i = 0;
    for (const auto& [rewardId, count] : rewards) {
        if (i >= rewardDrawers.size()) {
            Debugger::Error("VardaRaceRewardPopup :: AnimateChestOn : Out of range");
            break;
        }
        if (VardaRaceRewardPopupItemDrawer* drawer = rewardDrawers[i].Get()) {
            drawer->GetNode().SetActive(true);
            drawer->DrawReward(rewardId, count);
            if (i < originRewardItemPositions_.size())
                drawer->GetNode().SetLocalPosition(originRewardItemPositions_[i]);
            drawer->GetNode().SetLocalScale(glm::vec3(1));
        }
        ++i;
    }
    if (rewardObject) rewardObject->SetActive(true);
    if (chestAnimator) chestAnimator->Play("on");
    co_await host::Delay(0.6);
    SetCurtainInteractable(true);
}

void VardaRaceRewardPopup::OnClickChestCurtain() {
    if (claimButton && claimButton->GetNode().IsActiveSelf())
        OnClickClaim();
    else
        StartRoutine(AnimateChestOpen());
    SetCurtainInteractable(false);
}

host::Task<> VardaRaceRewardPopup::AnimateChestOpen() {
    if (chestAnimator) PlayChestOpening(*chestAnimator, rewardDictionary_.size());
    co_await host::Delay(0.3);
    co_await host::Delay(0.7);
    if (claimButton) claimButton->GetNode().SetActive(true);
    SetCurtainInteractable(true);
}

void VardaRaceRewardPopup::OnClickClaim() {
    VardaRaceHelper::PlayButtonSound();
    if (claimButton) claimButton->GetNode().SetActive(false);
    if (chestAnimator) chestAnimator->SetEnabled(false);
    for (const auto& drawer : rewardDrawers)
        if (drawer) host::Tween::KillTarget(drawer->GetNode());
    ui::PopupManager::Instance().Tasks().Start(Claim());
}

host::Task<> VardaRaceRewardPopup::Claim() {
    const bool confirmed = co_await VardaRaceHelper::ConfirmAsync();
    Debugger::Verbose(fmt::format("VardaRaceRewardPopup :: OnClickClaim : confirmed {}", confirmed));
    co_await CloseOwnPopup(kName);
    if (!confirmed) ShowToast("You need an Internet\n connection to claim reward");
}

// ---- VardaRaceButtonTweener

void VardaRaceButtonTweener::Start() {
    onUpScale_ = GetNode().LocalScale();
    if (onUpScale_.x < 0.1f || onUpScale_.y < 0.1f) onUpScale_ = glm::vec3(1);
    onDownScale_ = onUpScale_ * scaleDownRatio;
    // The control's own press state tells the press and the release (or the pointer leaving).
    if (auto* button = GetNode().GetComponent<host::controls::Selectable>()) {
        host::Handle<VardaRaceButtonTweener> self(this);
        pointer_ += button->onStateChanged.Connect([self](host::controls::SelectionState state) {
            if (!self) return;
            if (state == host::controls::SelectionState::Pressed)
                self->ButtonDown();
            else
                self->ButtonUp();
        });
    }
}

std::string VardaRaceButtonTweener::TweenId() const {
    return "VardaRaceButtonTweener_" + GetNode().name;
}

void VardaRaceButtonTweener::ButtonDown() {
    if (duration < 1e-6f) {
        GetNode().SetLocalScale(onDownScale_);
        return;
    }
    GetNode().SetLocalScale(onUpScale_);
    tweenTargetScale_ = onDownScale_;
    if (internalTweenInProgress_) host::Tween::CompleteId(TweenId());
    TweenButton();
}

void VardaRaceButtonTweener::ButtonUp() {
    if (duration < 1e-6f) {
        GetNode().SetLocalScale(onUpScale_);
        return;
    }
    tweenTargetScale_ = onUpScale_;
    if (internalTweenInProgress_) host::Tween::CompleteId(TweenId());
    TweenButton();
}

void VardaRaceButtonTweener::TweenButton() {
    host::Handle<VardaRaceButtonTweener> self(this);
    internalTweenInProgress_ = true;
    host::Tween::Scale(GetNode(), tweenTargetScale_, duration)
        .Ease(host::Ease::Linear)
        .Unscaled()
        .Id(TweenId())
        .OnComplete([self] {
            if (self) self->internalTweenInProgress_ = false;
        })
        .Target(GetNode());
}

void VardaRaceButtonTweener::OnDisable() {
    host::Tween::CompleteId(TweenId());
    host::Tween::KillTarget(GetNode());
    GetNode().SetLocalScale(onUpScale_);
}

// ---- VardaRaceCustomScaleAnimation

host::Task<> VardaRaceCustomScaleAnimation::AnimationIn() {
    if (root) root->SetLocalScale(glm::vec3(0.001f));
    if (curtain) curtain->SetColour(Black(0));
    co_await host::NextFrame();
    co_await PlayFadeAnim(true);
}

host::Task<> VardaRaceCustomScaleAnimation::AnimationOut() {
    return PlayFadeAnim(false);
}

host::Task<> VardaRaceCustomScaleAnimation::PlayFadeAnim(bool inAnim) {
    host::Sequence sequence;
    if (curtain) {
        if (inAnim) curtain->SetColour(Black(0));
        sequence.Insert(inAnim ? 0.0 : outBeforeCurtainDelay,
                        host::Tween::Colour(*curtain, Black(inAnim ? inCurtainAlpha : 0),
                                            inAnim ? inCurtainDuration : outCurtainDuration));
    }
    if (root) {
        host::Node& node = *root;
        if (inAnim) {
            node.SetLocalScale(inStartScale);
            sequence.Insert(
                inAfterCurtainDelay,
                host::Tween::Scale(node, glm::vec3(1), inDuration).Ease(host::Ease::OutBack, inAmplitude));
        } else {
            sequence.Insert(0, host::Tween::Scale(node, glm::vec3(0.01f), outDuration)
                                   .Ease(host::Ease::InBack, outAmplitude));
        }
    }
    sequence.Target(GetNode());
    co_await sequence;
    if (root) root->SetLocalScale(glm::vec3(1));
}

// ---- VardaRaceRotate

void VardaRaceRotate::Update() {
    const float dt = static_cast<float>(host::Scheduler::Current().Time().deltaTime);
    host::Node& node = GetNode();
    node.SetLocalRotation(node.LocalRotation() * glm::quat(glm::radians(speed * dt)));
}

// ---- VardaRaceTimer

void VardaRaceTimer::SetRemainTime(host::TimeSpan remain) {
    finishDateTime_ = host::DateTime::UtcNow() + remain;
}

void VardaRaceTimer::OnEnable() {
    cachedTimeSpan_ = host::TimeSpan();
    sinceUpdate_ = 0;
    UpdateTimerText();
}

void VardaRaceTimer::Update() {
    sinceUpdate_ += host::Scheduler::Current().Time().deltaTime;
    if (sinceUpdate_ < 1) return;
    sinceUpdate_ = 0;
    UpdateTimerText();
}

void VardaRaceTimer::UpdateTimerText() {
    if (!timerTMP) return;
    const host::TimeSpan span = finishDateTime_ - foundation::ClientTime::Instance().GetClientTime(false);
    if (span.Days() > 0 && span.Days() == cachedTimeSpan_.Days()) return;
    const bool over = span.TotalSeconds() <= 0;
    timerTMP->SetText(over ? finishText : TimeFormatFunc(span));
    const bool crossed = over && cachedTimeSpan_.TotalSeconds() > 0;
    cachedTimeSpan_ = span;
    if (crossed) OnTimerFinished.Emit();
}

std::string VardaRaceTimer::TimeFormatFunc(host::TimeSpan span) {
    if (span.Days() >= 2) return fmt::format("{} Days", span.Days());
    if (span.Days() == 1) return "1 Day";
    return fmt::format("{:02d}:{:02d}:{:02d}", span.Hours(), span.Minutes(), span.Seconds());
}

}  // namespace game
