/*
 * Keeps a bar of icons in step with what can be shown, and plays their gain animations as a
 * staggered pass. While the bar is enabled, signals from the shop, the features and the reward
 * videos lead to Redraw, which asks the icons whether they can show and switches their nodes.
 * AnimateBanners starts a routine for an icon that can show; the routines push delaySec_ up and
 * the pass sleeps by it, so that field links the two.
 */
#include "game/main_page/side_bar.h"

#include "foundation/scene/screen_lock.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/reward_popup/reward_video_popup.h"
#include "game/economy/reward_view/event_gain_handler.h"
#include "game/economy/store/store_system.h"
#include "game/main_page/star_reward_banner.h"
#include "game/seams/main_page.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

// ---- PageBannerHandler

const std::vector<host::Handle<SideBarIcon>>& PageBannerHandler::BannerIcons() {
    // A flag rather than a test for an empty list, so a bar without icons is searched only once
    // too. Icons added after the first call are not picked up.
    if (!collected_) {
        collected_ = true;
        for (SideBarIcon* icon : GetNode().GetComponentsInChildren<SideBarIcon>(true))
            bannerIcons_.emplace_back(icon);
    }
    return bannerIcons_;
}

void PageBannerHandler::OnEnable() {
    shopChanged_ = StoreSystem::OnShopItemStatusChanged().Connect(
        [this](const std::string& id) { OnShopItemStatusChanged(id); });
    for (const SideBarRedraw& redraw : MainPageSeam::Get().sideBarRedraws.Entries())
        if (redraw.connect) featureChanges_.push_back(redraw.connect([this] { Redraw(); }));
    // The free-video button goes with the day's last video.
    videoWatched_ = RewardVideoPopup::OnWatchRewardVideo().Connect([this](int) { Redraw(); });
}

// The connected lambdas hold a bare this, so none may stay connected past here. featureChanges_
// must be emptied as well because OnEnable appends to it: a second enabling would otherwise redraw
// twice for one change.
void PageBannerHandler::OnDisable() {
    shopChanged_.Reset();
    featureChanges_.clear();
    videoWatched_.Reset();
}

void PageBannerHandler::Redraw() {
    for (const host::Handle<SideBarIcon>& handle : BannerIcons()) {
        SideBarIcon* icon = handle.Get();
        if (!icon) continue;
        const bool show = icon->CanShow();
        icon->GetNode().SetActive(show);
        if (show) icon->Redraw();
    }
}

void PageBannerHandler::SetActive() {
    for (const host::Handle<SideBarIcon>& handle : BannerIcons()) {
        if (SideBarIcon* icon = handle.Get()) icon->GetNode().SetActive(icon->CanShow());
    }
}

// isLeft is read when the signal comes, not when it is connected. The left bar still redraws for
// feature changes and watched videos.
void PageBannerHandler::OnShopItemStatusChanged(const std::string&) {
    if (!isLeft) Redraw();
}

host::Task<> PageBannerHandler::AnimateBanners() {
    // Held over the whole pass, so the entry's popups wait for every icon's gain to begin, not
    // only for the ones begun so far.
    const auto lock = foundation::ScreenMultiLock::Hold();
    delaySec_ = 0;
    // Walks a copy of the list, since the loop is suspended between icons. With A, B and C showing
    // and only A and C animating, A raises delaySec_ to 0.4 and the pass waits 0.4 s, B adds
    // nothing but costs another 0.4 s, then C raises it to 0.8.
    for (const host::Handle<SideBarIcon>& handle : std::vector(BannerIcons())) {
        SideBarIcon* icon = handle.Get();
        if (!icon || !icon->CanShow()) continue;
        // Runs to its first wait at once, so the stagger already counts this icon's animations.
        StartRoutine(CoTriggerToAnimateBanner(handle));
        co_await host::Delay(delaySec_);
    }
}

host::Task<> PageBannerHandler::CoTriggerToAnimateBanner(host::Handle<SideBarIcon> icon) {
    // A lock of its own, because the pass can end and drop its lock while this icon is still
    // animating.
    const auto lock = foundation::ScreenMultiLock::Hold();
    if (!icon) co_return;
    host::Ref<host::Component> owner(icon.Get());
    if (auto* banner = dynamic_cast<IEventAnimBanner*>(icon.Get()); banner && banner->CanAnim()) {
        delaySec_ += kStaggerSeconds;
        co_await Animate(owner);
    }
    // The icon may have gone during Animate. One that has both interfaces plays them in turn, and
    // its second 0.4 s is added only when the first animation has ended.
    if (!icon) co_return;
    if (auto* handler = dynamic_cast<IEventGainHandler*>(icon.Get()); handler && handler->CanAnimation()) {
        delaySec_ += kStaggerSeconds;
        co_await handler->GainAnimation();
    }
}

host::Task<> PageBannerHandler::Animate(host::Ref<host::Component> owner) {
    co_await host::Delay(kAnimateDelaySeconds);
    if (owner->IsExpired()) co_return;
    if (auto* banner = dynamic_cast<IEventAnimBanner*>(owner.Get())) co_await banner->Animate();
}

}  // namespace game
