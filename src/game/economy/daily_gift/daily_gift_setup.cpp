/*
 * Teaches the prefab registry how to build the day cell, the daily gift popup and the welcome-back
 * popup from their tags, then wires the feature into the app. Registration ties attribute names to
 * member pointers, so that prefab text ends up as references, string lists or button actions on
 * the component. InstallDailyGift takes the registry from the app's prefab library, points both
 * popups at one prefab folder, and starts the day check and the online recording, which run on app
 * events from then on.
 */
#include "game/economy/daily_gift/daily_gift_setup.h"

#include "foundation/utility/text.h"
#include "game/economy/daily_gift/daily_gift_popup.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/daily_gift/welcome_back_popup.h"
#include "game/economy/reward_popup/reward_chest.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

void RegisterDailyGiftComponents(host::prefab::Registry& registry) {
    using host::Node;
    using host::prefab::Attribute;
    using host::text::Label;
    registry.Add<DailyGiftItem>("DailyGiftItem")
        .Reference<Label>("dayTitle", &DailyGiftItem::dayTitle)
        .Reference<Node>("todayBackground", &DailyGiftItem::todayBackground)
        .Reference<Node>("todayFrame", &DailyGiftItem::todayFrame)
        .Reference<Node>("giftHolder", &DailyGiftItem::giftHolder)
        .Reference<Node>("rewardContent", &DailyGiftItem::rewardContent)
        .Reference<Node>("clearedBackground", &DailyGiftItem::clearedBackground)
        .Reference<RewardDrawerHolder>("rewardHolder", &DailyGiftItem::rewardHolder);
    // Makes a field setter for one of the popup's string lists. The inner lambda captures the
    // member pointer by value because it is kept by the registry after this function has returned.
    // An attribute text of a,b fills the list with two entries.
    const auto list = [](std::vector<std::string> DailyGiftPopup::* member) {
        return [member](DailyGiftPopup& p, const Attribute& a) {
            p.*member = foundation::SplitList(a.Text(), ',');
        };
    };
    ui::AddPopupType<DailyGiftPopup>(registry, DailyGiftPopup::kName)
        .Reference<Node>("claimButton", &DailyGiftPopup::claimButton)
        .Reference<RewardChest>("rewardChest", &DailyGiftPopup::rewardChest)
        .Reference<Node>("dayViewsRoot", &DailyGiftPopup::dayViewsRoot)
        .Field("chestImages", list(&DailyGiftPopup::chestImagePaths))
        .Field("redChestSprites", list(&DailyGiftPopup::redChestSprites))
        .Field("blueChestSprites", list(&DailyGiftPopup::blueChestSprites))
        .Action("OnClickClaim", [](DailyGiftPopup& p) { p.OnClickClaim(); });
    ui::AddPopupType<WelcomeBackPopup>(registry, WelcomeBackPopup::kName)
        .Reference<Node>("claimButton", &WelcomeBackPopup::claimButton)
        .Action("OnClickClaim", [](WelcomeBackPopup& p) { p.OnClickClaim(); });
}

void InstallDailyGift(host::App& app) {
    RegisterDailyGiftComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    ui::SetPopupPrefabFolder(DailyGiftPopup::kName, "daily_gift");
    ui::SetPopupPrefabFolder(WelcomeBackPopup::kName, "daily_gift");
    DayCheckHelper::Install(app);
    WelcomeBackPopup::Install(app);
}

}  // namespace game
