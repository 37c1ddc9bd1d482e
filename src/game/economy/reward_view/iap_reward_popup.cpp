/*
 * Plays the arrival of rewards in step with the popup callbacks: entering stores the list and
 * takes the screen lock, and once entered, Present builds the drawers, runs one of two animations,
 * frees the lock and asks for the close. The choice between the animations is a flag shared across
 * the App, which Show writes before opening and Present reads after the popup has entered.
 * BuildDrawers has to run before either animation, because both walk the drawers it collects.
 */
#include "game/economy/reward_view/iap_reward_popup.h"

#include <algorithm>

#include "foundation/storage/player_prefs.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/status_overlay.h"
#include "host/animation/tween.h"
#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

// Kept as an App service and not in the popup, so that Show can set it before the popup opens.
struct RewardPopupState {
    bool toDestination = true;
};

RewardPopupState& State() {
    return host::App::Get().Service<RewardPopupState>();
}

// With no current page the answer is false, so FlyToCounters then leaves the status overlay open.
bool IsOnPlayPage() {
    ui::PageHandler* page = ui::PageManager::Instance().CurrentPage();
    return page && page->GetName() == "PlayPage";
}

}  // namespace

bool IapRewardPopup::ToDestination() {
    return State().toDestination;
}
void IapRewardPopup::SetToDestination(bool value) {
    State().toDestination = value;
}

// Only the presence of the key counts, not the number stored under it.
bool IapRewardPopup::DidFirstReward() {
    return foundation::StoredPreferences().HasKey(kFirstRewardKey);
}
void IapRewardPopup::SetDidFirstReward(bool) {
    foundation::StoredPreferences().SetInt(kFirstRewardKey, 1);
}

host::Task<> IapRewardPopup::Show(RewardList rewardInfos, bool toDestination) {
    SetToDestination(toDestination);
    co_await ui::PopupManager::Instance().ShowAsync(kName, ui::HandlerParam(Param{std::move(rewardInfos)}));
    // The offer to save the progress comes with the accounts; until then there is none.
}

void IapRewardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    rewards.clear();
    rewardCoin.reset();
    // The pointer form of any_cast gives null for a parameter of another type; the list then stays
    // empty and Present goes straight to closing.
    if (const Param* given = std::any_cast<Param>(&param)) rewards = given->RewardInfos;
    lock_ = foundation::ScreenMultiLock::Hold();
}

void IapRewardPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    StartRoutine(Present());
}

void IapRewardPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    if (curtain) host::Tween::KillTarget(*curtain);
    // Present normally frees the lock before it asks for the close; this covers a popup that
    // leaves earlier.
    lock_.Release();
}

host::Task<> IapRewardPopup::Present() {
    // Null entries go first, because the coin search and the drawers dereference what is left.
    std::erase(rewards, nullptr);
    if (!rewards.empty()) {
        if (ToDestination()) {
            // In fly mode the first coin reward leaves the list before the drawers are built: the
            // status overlay animates it, and the remaining rewards keep the same indices as their
            // drawers. When floating, the coin stays in the list and gets a drawer like the
            // others.
            auto coin = std::find_if(rewards.begin(), rewards.end(),
                                     [](const auto& r) { return r->itemId == "coin"; });
            if (coin != rewards.end()) {
                rewardCoin = *coin;
                rewards.erase(coin);
            }
            BuildDrawers();
            co_await FlyToCounters();
        } else {
            BuildDrawers();
            co_await FloatUp();
        }
        StatusOverlay::EnableAutoUpdate();
    }
    lock_.Release();
    co_await CloseSelf();
}

host::Task<> IapRewardPopup::CloseSelf() {
    ui::PopupManager& popups = ui::PopupManager::Instance();
    co_await host::WaitUntil([&popups] { return !popups.IsChanging(); });
    popups.CloseByName(kName);
}

void IapRewardPopup::BuildDrawers() {
    drawers.clear();
    if (!rewardDrawerHolder) return;
    rewardDrawerHolder->SetDrawers(rewards, 1, RewardDrawer::kOriginFontSize);
    // Laid out once: the drawers move on their own from here on.
    if (layoutGroup) {
        layoutGroup->Arrange();
        layoutGroup->SetEnabled(false);
    }
    for (const auto& drawer : rewardDrawerHolder->GetAllDrawers()) {
        if (!drawer) continue;
        // Drawers start at scale 0, so they stay unseen until FloatUp grows them or FlyToCounters
        // sets them to 1.
        drawer->GetNode().SetLocalScale(glm::vec3(0));
        drawers.push_back(drawer);
    }
}

host::Task<> IapRewardPopup::FloatUp() {
    host::Sequence timeline;
    for (std::size_t k = 0; k < drawers.size(); ++k) {
        if (!drawers[k]) continue;
        host::Node& node = drawers[k]->GetNode();
        auto* group = node.GetComponent<host::render::CanvasGroup>();
        if (!group) group = &node.AddComponent<host::render::CanvasGroup>();
        host::Handle<host::render::CanvasGroup> fade(group);
        // Drawers start 0.2 apart. The third (k = 2) starts at 0.4, reaches full size at 0.7,
        // begins to fade at 1.1 and ends both its rise and its fade at 1.6.
        const double t = 0.2 * static_cast<double>(k);
        timeline.InsertCallback(t, [fade] {
            if (fade) fade->alpha = 1;
        });
        glm::vec3 top = node.LocalPosition();
        top.y = 60;
        timeline.Insert(t, host::Tween::LocalMove(node, top, 1.2).Ease(host::Ease::Linear));
        timeline.Insert(t, host::Tween::Scale(node, 1.0f, 0.3).Ease(host::Ease::OutBack, 1.0f));
        timeline.Insert(t + 0.7, host::Tween::Value(1.0f, 0.0f, 0.5, [fade](float alpha) {
                                     if (fade) fade->alpha = alpha;
                                 }).Ease(host::Ease::Linear));
    }
    co_await timeline;
}

host::Task<> IapRewardPopup::FlyToCounters() {
    StatusOverlay::ShowUpOnPopup(true, true);
    if (rewardCoin) {
        // The coin animation runs in the overlay's own task scope and is not awaited here; the
        // fixed delay of 1.5 gives it a head start on the other rewards. With a coin alone, the
        // counters go back under the popup after 1.5 + 0.9 = 2.4.
        StatusOverlay::Tasks().Start(StatusOverlay::AnimateRewardGain(rewardCoin));
        co_await host::Delay(1.5);
    }
    std::vector<host::Task<>> flights;
    // Both lengths bound the loop, since there are no drawers without a holder and fewer than
    // rewards when the pool runs short.
    for (std::size_t i = 0; i < drawers.size() && i < rewards.size(); ++i) {
        // A reward without a target (its counter is not on screen) stays hidden.
        if (!drawers[i] || !GainItemHelper::GetDestination(rewards[i].get())) continue;
        host::Node& node = drawers[i]->GetNode();
        node.SetLocalScale(glm::vec3(1));
        // Flights are collected here and awaited after the loop, so one still in the air does not
        // hold up the next, and the counters go down only after the last has ended.
        flights.push_back(GainItemHelper::AnimateGainItem(node, rewards[i]));
        co_await host::Delay(0.1);
    }
    for (auto& flight : flights)
        co_await flight;
    co_await host::Delay(0.9);
    StatusOverlay::ShowDownUnderPopup(true);
    if (IsOnPlayPage()) {
        // A std::out_of_range from Close is swallowed, so Present still goes on to free the lock
        // and close the popup.
        try {
            ui::OverlayManager::Instance().Close(StatusOverlay::kName);
        } catch (const std::out_of_range&) {
        }
    }
}

}  // namespace game
