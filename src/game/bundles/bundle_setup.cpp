/*
 * Teaches the prefab registry how to build the offer bundles' components and connects the offers
 * to popups, pools and the shop. RegisterBundleComponents maps each prefab tag to a type, and its
 * attributes to members, lists or click actions; the helpers above it return the setters for
 * attributes that a plain Reference does not cover. InstallBundles runs that registration on the
 * app's registry, then names the popup's folder, the banner pools and the shop's hooks. Those
 * hooks keep no state here: they ask BundleItemManager on each call.
 */
#include <string>

#include "foundation/scene/asset_pool.h"
#include "game/bundles/bundle_items.h"
#include "game/bundles/bundle_popup.h"
#include "game/economy/store/store_data.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/list/scroll_page.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/theme/title_holder.h"

namespace game {

namespace {

using host::prefab::Attribute;
using host::prefab::Registry;

// Must match the folder part of the banner paths in InstallBundles, which spell it out again.
constexpr const char* kPopupFolder = "bundles";

// Appends the T on the named node to a list; each attribute names one node.
template <class C, class T>
auto AppendTo(std::vector<host::Handle<T>> C::* member) {
    // Binding goes through a callback, so the component is kept as a handle and tested when the
    // node arrives; if it has gone by then, nothing is written. A named node without a T adds no
    // entry, so the list can be shorter than the number of attributes. Two attributes naming the
    // same node add it twice.
    return [member](C& component, const Attribute& attribute) {
        host::Handle<C> self(&component);
        attribute.BindNode([self, member](host::Node& node) {
            if (!self) return;
            if (T* found = node.GetComponent<T>()) ((*self).*member).emplace_back(found);
        });
    };
}

// One of the popup's special bundle views, under its shop item id.
auto StoreBundle(const char* id) {
    // Only the pointer to id is captured, so the text must outlive the registered field; pass
    // constants, not the c_str() of a temporary.
    return [id](BundleItemInitializer& component, const Attribute& attribute) {
        host::Handle<BundleItemInitializer> self(&component);
        attribute.BindNode([self, id](host::Node& node) {
            if (!self) return;
            // Unlike AppendTo, this adds an entry even when the node has no StoreItemBundle. The
            // id then stands beside an empty handle, so code that walks StoreBundles has to test
            // the handle before using it.
            self->StoreBundles.push_back(
                {id, host::Handle<StoreItemBundle>(node.GetComponent<StoreItemBundle>())});
        });
    };
}

// Registers one of the side buttons: the tag, its button reference and the click action that
// prefabs call by name. C must have a button member and OnClickButton. The template keyword is
// needed because the type of `type` depends on C.
template <class C>
void AddBundleButton(Registry& registry, const char* tag) {
    auto type = registry.Add<C>(tag);
    type.template Reference<host::controls::Button>("button", &C::button).Action("OnClickButton", [](C& c) {
        c.OnClickButton();
    });
    // The test has to be if constexpr: for BeginnerBundleButton the branch is dropped at compile
    // time, so that class needs no timer member. With a plain if, &C::timer would have to compile
    // for it too.
    if constexpr (!std::is_same_v<C, BeginnerBundleButton>)
        type.template Reference<host::text::Label>("timer", &C::timer);
}

}  // namespace

// Safe to repeat on the same registry, since the BundlePopup tag stands for the whole set. If that
// tag were registered elsewhere first, none of the components below would be added, so keep its
// registration in this function.
void RegisterBundleComponents(Registry& registry) {
    if (registry.Find("BundlePopup")) return;  // once per registry
    registry.Add<BundleButton>("BundleButton")
        .Reference<host::controls::Button>("button", &BundleButton::button);
    // Three bundles have members of their own, while the beginner, lucky and weekend ones all go
    // into the StoreBundles list under their ids. A further special bundle needs one more
    // StoreBundle field here, not a new member.
    registry.Add<BundleItemInitializer>("BundleItemInitializer")
        .Reference<StoreItemBundle>("DontgiveupBundle", &BundleItemInitializer::DontgiveupBundle)
        .Reference<StoreItemBundle>("HardLevelBundle", &BundleItemInitializer::HardLevelBundle)
        .Reference<StoreItemBundle>("SuperHardLevelBundle", &BundleItemInitializer::SuperHardLevelBundle)
        .Field("beginnerBundle", StoreBundle(bundle_id::kBeginner))
        .Field("luckyBundle", StoreBundle(bundle_id::kLucky))
        .Field("weekendBundle", StoreBundle(bundle_id::kWeekend));
    // quitButton may be given several times in a prefab; each one is added to quitButtons. The
    // text given to Action is the name a prefab uses for the click, so renaming it here means
    // changing the prefabs as well.
    ui::AddPopupType<BundlePopup>(registry, BundlePopup::kName)
        .Reference<BundleItemInitializer>("initializer", &BundlePopup::initializer)
        .Field("quitButton", AppendTo<BundlePopup, host::controls::Button>(&BundlePopup::quitButtons))
        .Action("OnClickBuy", [](BundlePopup& c) { c.OnClickBuy(); });
    // The shine images are a list, but storeItemBG is a single reference. The colours come in
    // pairs ending in 1 and 2, each read as a four-part vector.
    registry.Add<DontgiveupBundleDrawer>("DontgiveupBundleDrawer")
        .Field("shineImage",
               AppendTo<DontgiveupBundleDrawer, host::render::UiImage>(&DontgiveupBundleDrawer::shineImages))
        .Reference<host::render::UiImage>("storeItemBG", &DontgiveupBundleDrawer::storeItemBG)
        .Field("shineColorDontgiveup1",
               [](DontgiveupBundleDrawer& c, const Attribute& a) { c.shineColorDontgiveup1 = a.Vec4(); })
        .Field("shineColorDontgiveup2",
               [](DontgiveupBundleDrawer& c, const Attribute& a) { c.shineColorDontgiveup2 = a.Vec4(); })
        .Field("bgColorDontgiveup1",
               [](DontgiveupBundleDrawer& c, const Attribute& a) { c.bgColorDontgiveup1 = a.Vec4(); })
        .Field("bgColorDontgiveup2",
               [](DontgiveupBundleDrawer& c, const Attribute& a) { c.bgColorDontgiveup2 = a.Vec4(); });
    registry.Add<BonusBadgeHolder>("BonusBadgeHolder")
        .Field("delay", [](BonusBadgeHolder& c, const Attribute& a) { c.delay = a.Float(); })
        .Reference<host::animation::AnimatorComponent>("animator", &BonusBadgeHolder::animator);
    // text1 and text2 fill two separate lists, so a label's attribute name decides which group it
    // belongs to. The font materials are read as plain colours, one pair for hard levels and one
    // for super hard ones.
    registry.Add<HardLevelBundleBanner>("HardLevelBundleBanner")
        .Reference<StoreItemBundle>("hardLevelBundle", &HardLevelBundleBanner::hardLevelBundle)
        .Reference<host::render::UiImage>("background", &HardLevelBundleBanner::background)
        .Reference<ui::FireHolder>("fireHolder", &HardLevelBundleBanner::fireHolder)
        .Reference<host::text::Label>("bundleTitleText", &HardLevelBundleBanner::bundleTitleText)
        .Field("text1", AppendTo<HardLevelBundleBanner, host::text::Label>(&HardLevelBundleBanner::texts1))
        .Field("text2", AppendTo<HardLevelBundleBanner, host::text::Label>(&HardLevelBundleBanner::texts2))
        .Field("hardFontMaterial1",
               [](HardLevelBundleBanner& c, const Attribute& a) { c.hardFontMaterial1 = a.Colour(); })
        .Field("hardFontMaterial2",
               [](HardLevelBundleBanner& c, const Attribute& a) { c.hardFontMaterial2 = a.Colour(); })
        .Field("superHardFontMaterial1",
               [](HardLevelBundleBanner& c, const Attribute& a) { c.superHardFontMaterial1 = a.Colour(); })
        .Field("superHardFontMaterial2",
               [](HardLevelBundleBanner& c, const Attribute& a) { c.superHardFontMaterial2 = a.Colour(); })
        .Action("OnClickBanner", [](HardLevelBundleBanner& c) { c.OnClickBanner(); });
    registry.Add<BundleBannerHolder>("BundleBannerHolder")
        .Reference<host::Node>("bundleBannerRoot", &BundleBannerHolder::bundleBannerRoot)
        .Reference<host::Node>("bannerSlot0", &BundleBannerHolder::bannerSlot0)
        .Reference<host::Node>("bannerSlot1", &BundleBannerHolder::bannerSlot1)
        .Reference<ui::ScrollPage>("scrollPage", &BundleBannerHolder::scrollPage);
    AddBundleButton<BeginnerBundleButton>(registry, "BeginnerBundleButton");
    AddBundleButton<LuckyBundleButton>(registry, "LuckyBundleButton");
    AddBundleButton<WeekendBundleButton>(registry, "WeekendBundleButton");
}

void InstallBundles(host::App& app) {
    RegisterBundleComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    ui::SetPopupPrefabFolder(BundlePopup::kName, kPopupFolder);
    // The pool's name comes from BannerOf and its prefab path from the id: an id of "abc" gives
    // "bundles/abc_banner". The std::string at the front is needed because two character pointers
    // cannot be joined with +. A special bundle with a banner in the strip needs its id in this
    // list.
    for (const char* id : {bundle_id::kWeekend, bundle_id::kBeginner, bundle_id::kLucky})
        foundation::Pool::RegisterPrefabPool(BundleBannerHolder::BannerOf(id),
                                             std::string("bundles/") + id + "_banner", "Bundles");
    // The shop's special rows are on sale by the offers' rules.
    ShopHooks& shop = ShopHooks::Instance();
    // Each hook is a single slot, so assigning it replaces whatever function was set before.
    shop.isBundleAvailable = [](const std::string& id) { return BundleItemManager::IsAvailable(id); };
    shop.isBeginnerBundlePurchasable = [] { return BundleItemManager::data_Beginner.IsPurchasable(); };
    shop.countUpPurchaseOf = [](const std::string& id) { BundleItemManager::CountUpPurchaseOf(id); };
    // An id for which GetTimer gives nothing has no end time and yields nullopt, which callers
    // must tell apart from a date.
    shop.offerEndTime = [](const std::string& id) -> std::optional<host::DateTime> {
        if (const auto timer = BundleItemManager::GetTimer(id)) return timer->DestTime();
        return std::nullopt;
    };
}

}  // namespace game
