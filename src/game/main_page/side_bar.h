#pragma once
// The main page's side bars: columns of small icons beside the level view (the star chest, offer
// bundles, events). Each column has a PageBannerHandler that shows an icon only while the icon
// says it can be shown, redraws them when what they show changes, and, once the page has entered,
// plays their pending gain animations one after another: each icon that animates starts 0.4 s
// times the number of animations begun so far after the one before.

#include <string>
#include <vector>

#include "game/seams/side_bar_icon.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace game {

// A banner whose gain animation the side bar plays on entering (see banner_animation.h).
class IEventAnimBanner;

class PageBannerHandler : public host::Component {
  public:
    static constexpr double kStaggerSeconds = 0.4;
    static constexpr double kAnimateDelaySeconds = 0.2;

    bool isLeft = false;

    // Each icon shown exactly while it can be, and redrawn when shown.
    void Redraw();
    // The same without redrawing.
    void SetActive();
    // Only the right-hand bar follows the shop.
    void OnShopItemStatusChanged(const std::string& shopId);
    // One pass of the gain animations; the page starts it as a routine of its own.
    host::Task<> AnimateBanners();

    // Every icon below the bar, inactive ones included, in hierarchy order; collected at the
    // first use, once the bar's prefab is whole.
    const std::vector<host::Handle<SideBarIcon>>& BannerIcons();
    double DelaySeconds() const noexcept { return delaySec_; }

  protected:
    // While shown it follows the shop's changes and what the features name (a bundle bought).
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> CoTriggerToAnimateBanner(host::Handle<SideBarIcon> icon);
    static host::Task<> Animate(host::Ref<host::Component> owner);

    std::vector<host::Handle<SideBarIcon>> bannerIcons_;
    host::Subscription shopChanged_;
    std::vector<host::Subscription> featureChanges_;
    host::Subscription videoWatched_;
    bool collected_ = false;
    double delaySec_ = 0;
};

}  // namespace game
