#include "game/competitive/rush_screens_registration.h"

#include "foundation/scene/asset_pool.h"
#include "game/competitive/league_registration.h"
#include "game/competitive/rush_screens.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/seams/main_page.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/list/table_view.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using host::Node;
using host::controls::Button;
using host::prefab::Attribute;
using host::prefab::Registry;
using host::render::UiImage;
using host::text::Label;

constexpr const char* kTutorialPopup = "RushTutorialPopup";
constexpr int kButtonFrames = 60;

// The rush's tutorial, once the rush is open and its season can be joined, while the rush's
// button shows on the page: the button's own redraw asks for the same season, so it is given a
// moment to show.
host::Task<bool> RushTutorialDue() {
    if (ui::BasePopupHandler::HaveEverSeen(kTutorialPopup) ||
        !co_await VardaRushManager::Instance().NeedShowTutorial())
        co_return false;
    for (int frame = 0; frame < kButtonFrames && !RushButton::AnyShown(); ++frame)
        co_await host::NextFrame();
    co_return RushButton::AnyShown();
}

}  // namespace

void RegisterRushScreenComponents(Registry& registry) {
    if (registry.Find("RushButton")) return;
    RegisterEventLeaderboardComponents(registry);
    registry.Add<RushTrophyHolder>("RushTrophyHolder")
        .Reference<Label>("rankText", &RushTrophyHolder::rankText);
    registry.Add<RushRewardHolder>("RushRewardHolder")
        .Reference<UiImage>("rewardImage", &RushRewardHolder::rewardImage)
        .Reference<RewardPreviewer>("rewardPreviewer", &RushRewardHolder::rewardPreviewer)
        .Action("OnClick", [](RushRewardHolder& c) { c.OnClick(); });
    registry.Add<RushItemSpriteInfo>("RushItemSpriteInfo")
        .Field("bgSprite",
               [](RushItemSpriteInfo& c, const Attribute& a) { c.bgSprite = std::string(a.Text()); })
        .Field("myBGSprite",
               [](RushItemSpriteInfo& c, const Attribute& a) { c.myBGSprite = std::string(a.Text()); });
    registry.Add<RushItem>("RushItem")
        .Reference<UiImage>("bg", &RushItem::bg)
        .Reference<UiImage>("teamBadge", &RushItem::teamBadge)
        .Reference<UiImage>("scoreTextBG", &RushItem::scoreTextBG)
        .Reference<UiImage>("medal", &RushItem::medal)
        .Reference<Label>("rank", &RushItem::rank)
        .Reference<Label>("userName", &RushItem::userName)
        .Reference<Label>("userTeamName", &RushItem::userTeamName)
        .Reference<Label>("scoreLabel", &RushItem::scoreLabel)
        .Reference<Label>("score", &RushItem::score)
        .Reference<RushRewardHolder>("rewardHolder", &RushItem::rewardHolder)
        .Reference<RushItemSpriteInfo>("spriteInfo", &RushItem::spriteInfo);
    registry.Add<RushTableView>("RushTableView")
        .Reference<ui::TableView>("tableView", &RushTableView::tableView)
        .Reference<Node>("myItemsTopRoot", &RushTableView::myItemsTopRoot)
        .Reference<Node>("myItemsBottomRoot", &RushTableView::myItemsBottomRoot);
    registry.Add<RushButton>("RushButton")
        .Reference<Button>("button", &RushButton::button)
        .Reference<RushTrophyHolder>("trophyHolder", &RushButton::trophyHolder)
        .Reference<ui::TimerHolder>("timerHolder", &RushButton::timerHolder)
        .Reference<Node>("timerRoot", &RushButton::timerRoot)
        .Reference<Node>("badge", &RushButton::badge)
        .Reference<Node>("iconRoot", &RushButton::iconRoot)
        .Reference<VardaRushGainHandler>("gainHandler", &RushButton::gainHandler);
    registry.Add<RushButtonDelegate>("RushButtonDelegate")
        .Reference<RushButton>("rushButton", &RushButtonDelegate::rushButton);
    registry.Add<RushPopupCore>("RushPopupCore")
        .Reference<VardaRushRoot>("root", &RushPopupCore::root)
        .Reference<Button>("claimButton", &RushPopupCore::claimButton)
        .Reference<Button>("quitButton", &RushPopupCore::quitButton)
        .Reference<Button>("continueButton", &RushPopupCore::continueButton)
        .Reference<RushTrophyHolder>("trophyHolder", &RushPopupCore::trophyHolder)
        .Reference<RushRewardHolder>("rewardHolder", &RushPopupCore::rewardHolder)
        .Reference<ui::TimerHolder>("timerHolder", &RushPopupCore::timerHolder);
    ui::AddPopupType<RushJoinPopup>(registry, RushJoinPopup::kName)
        .Reference<Button>("howToPlayButton", &RushJoinPopup::howToPlayButton)
        .Reference<Button>("continueButton", &RushJoinPopup::continueButton)
        .Reference<ui::TimerHolder>("timerHolder", &RushJoinPopup::timerHolder);
    ui::AddPopupType<RushPopup>(registry, RushPopup::kName)
        .Reference<RushPopupCore>("core", &RushPopup::core)
        .Reference<Button>("howToPlayButton", &RushPopup::howToPlayButton);
    HowToPlayFields(ui::AddPopupType<HowToPlayRushPopup>(registry, HowToPlayRushPopup::kName));
}

void RegisterRushScreens(host::App& app) {
    RegisterRushScreenComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    for (const char* popup : {RushJoinPopup::kName, RushPopup::kName, HowToPlayRushPopup::kName})
        ui::SetPopupPrefabFolder(popup, "competitive");
    foundation::Pool::RegisterPrefabPool(RushItem::kPoolName, "competitive/rush_item", "Competitive");
    app.Service<MainPageSeam>().sideBar.Add({.feature = "competitive",
                                             .order = 200,
                                             .column = "Right",
                                             .name = "Rush",
                                             .prefab = "competitive/rush_button"});
    // After the season pass's, before the race's and the daily spin's.
    app.Service<MainPageSeam>().tutorials.Add(
        {.feature = "competitive",
         .order = 450,
         .dueAsync = [] { return RushTutorialDue(); },
         .popup = kTutorialPopup,
         .seen = [] { VardaRushManager::SetHaveEverSeenTutorialPopup(true); }});
}

}  // namespace game
