/*
 * Runs a chest that is worked by two taps on one curtain, and the popup that wraps it.
 * OpenRewardAsync stores the list, brings the chest up and only then lets the curtain take taps;
 * the first tap starts Open, which ends by showing the claim button, and the next one claims. The
 * button's active state is what tells the two taps apart. RewardChestPopup passes its parameter to
 * the chest while it holds the screen lock, and the claim closes the popup that ParentPopup finds,
 * with rewards_ as its result.
 */
#include "game/economy/reward_popup/reward_chest.h"

#include <fmt/format.h>

#include "game/economy/popups/popup_parts.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"

namespace game {

void RewardChest::Start() {
    // OpenRewardAsync may call this before the component's own start. Without the flag the later
    // call would connect the curtain a second time and switch it off again.
    if (started_) return;
    if (clickableCurtain) {
        curtainClicked_ = clickableCurtain->onClick.Connect([this] { OnClickCurtain(); });
    }
    SetCurtainInteractable(false);
    started_ = true;
}

void RewardChest::OnEnable() {
    if (animator) animator->Play("ready");
}

ui::BasePopupHandler* RewardChest::ParentPopup() {
    if (parentPopupHandler) return parentPopupHandler.Get();
    return GetNode().GetComponentInParent<ui::BasePopupHandler>();
}

void RewardChest::SetCurtainInteractable(bool interactable) {
    if (clickableCurtain) clickableCurtain->SetInteractable(interactable);
}

bool RewardChest::IsOpened() const {
    return claimButton && claimButton->IsActiveSelf();
}

bool PlayChestOpening(host::animation::AnimatorComponent& animator, std::size_t rewards) {
    // Counts down until a clip exists: with openings up to "open3", five rewards try "open5" and
    // "open4", then play "open3". Zero rewards skip the loop and give false.
    for (std::size_t count = rewards; count > 0; --count)
        if (animator.Play(fmt::format("open{}", count))) return true;
    return false;
}

host::Task<> RewardChest::OpenRewardAsync(RewardList rewardInfos) {
    if (!started_) Start();
    rewards_ = std::move(rewardInfos);
    // Nulls go before anything counts the list, since Open picks the clip by its size: three
    // entries with one null play "open2".
    std::erase(rewards_, nullptr);
    // Also puts IsOpened back to false, so a chest used again takes its next tap as an opening.
    SetShown(claimButton, false);
    SetShown(tapHint, false);
    // Drawn afresh each time, at full size, where the row lays them out.
    if (rewardHolder) {
        rewardHolder->SetDrawers(rewards_);
        for (const auto& drawer : rewardHolder->GetAllDrawers())
            if (drawer) drawer->GetNode().SetLocalScale(glm::vec3(1));
    }
    SetShown(rewardObject, true);
    PlaySound("reward_appear");
    if (animator) {
        // OnClickClaim leaves the animator disabled, so a second showing has to switch it back on
        // before playing.
        animator->SetEnabled(true);
        animator->Play("on");
        StartRoutine(PlayOpenBoxSound());
    }
    co_await host::Delay(0.6);
    SetCurtainInteractable(true);
    SetShown(tapHint, !IsOpened());
}

void RewardChest::OnClickCurtain() {
    // Read before Open can show the button. The curtain then stays off until Open ends, so a quick
    // second tap cannot start another opening.
    const bool claim = IsOpened();
    SetCurtainInteractable(false);
    SetShown(tapHint, false);
    if (claim)
        OnClickClaim();
    else
        StartRoutine(Open());
}

host::Task<> RewardChest::Open() {
    // The result is ignored: with no matching clip the sound and the claim button still come after
    // the same delays.
    if (animator) PlayChestOpening(*animator, rewards_.size());
    co_await host::Delay(0.3);
    PlaySound("reward_open");
    co_await host::Delay(0.7);
    SetShown(claimButton, true);
    SetCurtainInteractable(true);
}

void RewardChest::OnClickClaim() {
    PlaySound("btn_click");
    SetShown(claimButton, false);
    if (animator) animator->SetEnabled(false);
    if (rewardHolder)
        for (const auto& drawer : rewardHolder->GetAllDrawers())
            if (drawer) host::Tween::KillTarget(drawer->GetNode());
    ui::BasePopupHandler* popup = ParentPopup();
    if (!popup) return;
    ui::PopupManager::Instance().CloseByName(popup->GetName(), ui::HandlerParam(rewards_));
}

host::Task<> RewardChest::PlayOpenBoxSound() {
    co_await animator->WaitForEvent("PlayOpenBoxSound");
    PlaySound("sfx_reward_chest_jump");
}

void PaintChest(const std::vector<host::Handle<host::render::UiImage>>& images,
                const std::vector<std::string>& sprites) {
    for (std::size_t i = 0; i < images.size() && i < sprites.size(); ++i)
        SetSprite(images[i], FindSprite(sprites[i]));
}

std::vector<host::Handle<host::render::UiImage>> FindImages(host::Node& root,
                                                            const std::vector<std::string>& paths) {
    std::vector<host::Handle<host::render::UiImage>> images;
    for (const std::string& path : paths) {
        host::Node* node = root.Find(path);
        // An empty handle keeps the place of a path that finds nothing, so image i still pairs
        // with sprite i.
        images.emplace_back(node ? node->GetComponent<host::render::UiImage>() : nullptr);
    }
    return images;
}

void RewardChestPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (chestImages_.empty()) chestImages_ = FindImages(GetNode(), chestImagePaths);
    PaintChest(chestImages_, chestSprites);
    // The pointer form of any_cast gives null for a parameter of another type, and the chest is
    // then not started. Present takes the list by value because it runs on after `param` may be
    // gone.
    if (const RewardList* rewards = std::any_cast<RewardList>(&param)) StartRoutine(Present(*rewards));
}

host::Task<> RewardChestPopup::Present(RewardList rewards) {
    // Released however the chest's appearance ends, a closed popup included.
    lock_ = foundation::ScreenMultiLock::Hold();
    if (chest) co_await chest->OpenRewardAsync(std::move(rewards));
    lock_.Release();
}

void RewardChestPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    lock_.Release();
}

}  // namespace game
