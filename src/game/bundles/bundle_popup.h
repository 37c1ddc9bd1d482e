#pragma once
// The screens through which offer bundles reach the player: the bundle popup that presents one
// bundle and buys it, the hard-level banner in the ready popup, the main page's side-bar buttons of the
// beginner, lucky and weekend bundles, and small decorations (the don't-give-up colouring, the bonus badge).
//
//   bool bought = std::any_cast<bool>(co_await ui::PopupManager::Instance().ShowAsync(
//       "BundlePopup", game::BundlePopupParam{"luckybundle", true}));
//
// Purchases go through StoreSystem::BuyItemAsync; when a bundle is on offer is bundle_items.h.

#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "foundation/scene/asset_pool.h"
#include "game/bundles/bundle_button.h"
#include "game/economy/store/store_items.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace ui {
class FireHolder;
class ScrollPage;
}  // namespace ui

namespace game {

class ShopItem;

// Fills the bundle popup with the one view of the bundle it shows.
class BundleItemInitializer : public host::Component {
  public:
    struct StoreBundle {
        std::string Name;  // the shop item id
        host::Handle<StoreItemBundle> Bundle;
    };

    IStoreItemListener* StoreItemListener = nullptr;  // the popup: it outlives this component
    host::Handle<StoreItemBundle> DontgiveupBundle;
    host::Handle<StoreItemBundle> HardLevelBundle;
    host::Handle<StoreItemBundle> SuperHardLevelBundle;
    std::vector<StoreBundle> StoreBundles;
    ShopItem* shopItem = nullptr;

    // Shows only the view of `itemId`; false, with every view hidden, for an id without a store
    // row or catalogue item, or that is no bundle of these.
    bool Initialize(const std::string& itemId);
    static ShopItem* GetShopItem(const std::string& shopId);

  private:
    void HideAll();
};

class BundlePopup : public ui::BasePopupHandler, public IStoreItemListener {
  public:
    static constexpr const char* kName = "BundlePopup";
    static constexpr const char* kHardLevelBannerPrefab = "bundles/hard_level_banner";

    host::Handle<BundleItemInitializer> initializer;
    std::vector<host::Handle<host::controls::Button>> quitButtons;

    BundlePopupParam popupParam;
    ShopItem* shopItem = nullptr;
    bool purchased = false;

    std::string ClassName() const override { return kName; }
    // A popup the game opened by itself stays until the player answers it.
    bool CanEscape() const override { return popupParam.canEscape && BasePopupHandler::CanEscape(); }
    ui::HandlerParam DefaultCloseParam() const override { return ui::HandlerParam(purchased); }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    void OnClickBuy();
    void Buy(ShopItem& item) override;
    void OnClickClose() override;

    // Where a bundle's purchase is booked: "iap_" and its id without "bundle".
    static std::string WhereOf(const std::string& shopItemId, const std::string& prefix = "iap_");
    // The offer's log zone: "iap_" and the whole id.
    static std::string ChanceZoneOf(const std::string& shopItemId) { return "iap_" + shopItemId; }

  private:
    host::Task<> BuyAsync(host::Ref<BundlePopup> self, std::string itemId);
    bool wired_ = false;
    host::Subscriptions quitWiring_;
};

// The cell colouring of the two don't-give-up offers.
class BaseBundleDrawer : public host::Component {
  public:
    virtual void Draw(const std::string& itemId) {}
};

class DontgiveupBundleDrawer : public BaseBundleDrawer {
  public:
    std::vector<host::Handle<host::render::UiImage>> shineImages;
    host::Handle<host::render::UiImage> storeItemBG;
    glm::vec4 shineColorDontgiveup1{1}, shineColorDontgiveup2{1};
    glm::vec4 bgColorDontgiveup1{1}, bgColorDontgiveup2{1};

    void Draw(const std::string& itemId) override;
};

// The discount badge's entrance, a moment after it shows.
class BonusBadgeHolder : public host::Component {
  public:
    float delay = 0;
    host::Handle<host::animation::AnimatorComponent> animator;

  protected:
    void OnEnable() override;

  private:
    host::Task<> PlayLater();
};

// The ready popup's offer of the hard or very hard level's bundle.
class HardLevelBundleBanner : public host::Component, public IStoreItemListener {
  public:
    static constexpr float kRiseUnits = 400;
    static constexpr double kRiseSeconds = 0.35;

    host::Handle<StoreItemBundle> hardLevelBundle;
    host::Handle<host::render::UiImage> background;
    host::Handle<ui::FireHolder> fireHolder;
    host::Handle<host::text::Label> bundleTitleText;
    std::vector<host::Handle<host::text::Label>> texts1, texts2;
    // The outlines of the two kinds of text, by the level's difficulty.
    host::render::Rgba hardFontMaterial1{122, 20, 8, 255}, hardFontMaterial2{122, 20, 8, 255};
    host::render::Rgba superHardFontMaterial1{42, 10, 102, 255}, superHardFontMaterial2{42, 10, 102, 255};
    std::string bundleId;

    static std::string GetShowTimeKey(const std::string& id) { return id + "_banner"; }

    void Initialize(int levelIndex);
    host::Task<> ShowAnimation();
    void OnClickBanner();
    void Buy(ShopItem& item) override;

  private:
    host::Task<> OpenPopup();
    host::Task<> BuyAsync(host::Ref<HardLevelBundleBanner> self);
};

// The continue popup's strip of special bundles on offer: at most two banners, paging between
// them every 5 s while the continue popup is on top. Banners are pooled by kind.
class BundleBannerHolder : public host::Component {
  public:
    static constexpr double kPageSeconds = 5;
    static constexpr double kEntranceDelay = 0.2;
    static constexpr float kRiseUnits = 400;
    static constexpr double kRiseSeconds = 0.35;
    static constexpr const char* kPrefab = "bundles/bundle_banner_strip";

    host::Handle<host::Node> bundleBannerRoot;
    host::Handle<host::Node> bannerSlot0, bannerSlot1;
    host::Handle<ui::ScrollPage> scrollPage;
    std::vector<std::string> specialInfos;  // the ids on show, in order
    std::vector<host::Lease<foundation::Recycler>> storeItems;

    // The banner pool of a row; empty for a row without a banner.
    static std::string BannerOf(const std::string& id);

    // Fills the strip for `listener`, then slides it in and starts the paging.
    host::Task<> Show(IStoreItemListener* storeItemListener);
    host::Task<> Entrance();
    // After a purchase through a banner: the strip as it stands now, at once.
    void OnBundleBuy(IStoreItemListener* storeItemListener);

  protected:
    // The banners go back to their pool while the strip's nodes still stand.
    void OnDisable() override { ReleaseBanners(); }

  private:
    void Fill(IStoreItemListener* listener);
    void ReleaseBanners();
    void RestartPaging();
    host::Task<> Paging(int run);
    int pagingRun_ = 0;
    bool pagerReady_ = false;
    host::Subscription dragEnded_;
};

// The side-bar buttons of the beginner, lucky and weekend bundles (the side bar redraws them when
// a bundle is bought); a button with a timer counts down to the end of its bundle's offer.
class OfferBundleButton : public BundleButton {
  public:
    host::Handle<host::text::Label> timer;  // optional
    void Redraw() override;

  protected:
    void OnEnable() override;
    void Update() override;
};

class BeginnerBundleButton : public OfferBundleButton {
  public:
    std::string ItemID() const override;
    bool CanShow() const override;
};

class LuckyBundleButton : public OfferBundleButton {
  public:
    std::string ItemID() const override;
    bool CanShow() const override;
};

class WeekendBundleButton : public OfferBundleButton {
  public:
    std::string ItemID() const override;
    // Only once neither the beginner nor the lucky bundle is on offer.
    bool CanShow() const override;
};

// The bundles' screens: tags, banner pools, the popup's folder and the shop's hooks.
void RegisterBundleComponents(host::prefab::Registry& registry);
void InstallBundles(host::App& app);

// The offer bundle that the main page pops by itself, from the second entry of a run on; the
// popup cannot be escaped, and the beginner bundle counts as shown once it closes.
class BundlePopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string currentBundleId;

    std::string PopupName() const override { return BundlePopup::kName; }
    ui::HandlerParam GetParam() override { return BundlePopupParam{currentBundleId, false}; }
    bool CanShow() override;
    ui::CloseCallback GetCloseCallback() override;
};

}  // namespace game
