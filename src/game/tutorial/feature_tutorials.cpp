#include "game/tutorial/feature_tutorials.h"

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "game/events/collect_block/collect_block_banner.h"
#include "game/events/daily_spin/daily_spin.h"
#include "game/events/win_streak/win_streak.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

namespace {

bool StoredClear(const char* key) {
    return foundation::IntPlayerPrefs{key}.Get() == 1;
}

void StoreClear(const char* key, bool clear) {
    foundation::IntPlayerPrefs{key}.Set(clear ? 1 : 0);
}

}  // namespace

// ---- collect block

bool CollectBlockTutorialPopup::IsClear() {
    return StoredClear(kClearKey);
}

void CollectBlockTutorialPopup::SetIsClear(bool clear) {
    StoreClear(kClearKey, clear);
}

void CollectBlockTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

void CollectBlockTutorialPopup::Step1() {
    CollectBlockBannerButton* banner = collectBlockButton.Get();
    host::controls::Button* button = banner ? banner->ClickButton() : nullptr;
    if (!banner || !button) {
        host::LogWarning("Tutorial", "CollectBlockTutorialPopup :: Step1 : collectBlockButton is null");
        SetIsClear(true);
        ReleaseSwiper();
        CloseSelf();
        return;
    }
    ShowHighlight({.target = &banner->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickButton(); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition(),
                   .panelY = kPanelY});
}

void CollectBlockTutorialPopup::OnClickButton() {
    SetIsClear(true);
    CloseSelf();
    ResetAllLayer();
    ReleaseSwiper();
}

// ---- win streak

void WinStreakTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

void WinStreakTutorialPopup::Step1() {
    WinStreakButton* target = winStreakButton.Get();
    host::controls::Button* button = target ? target->button.Get() : nullptr;
    if (!target || !button || !target->GetNode().IsActiveInHierarchy()) {
        // Nothing to point at: the tutorial counts as seen rather than waiting over the page.
        host::LogWarning("Tutorial", "WinStreakTutorialPopup :: Step1 : winStreakButton is null");
        WinStreakController::OnFinishTutorial();
        ReleaseSwiper();
        CloseSelf();
        return;
    }
    ShowHighlight({.target = &target->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickButton(); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition(),
                   .panelY = kPanelY});
}

void WinStreakTutorialPopup::OnClickButton() {
    WinStreakController::OnFinishTutorial();
    CloseSelf();
    ResetAllLayer();
    ReleaseSwiper();
}

// ---- daily spin

bool DailySpinTutorialPopup::NeedShow() {
    return !HaveEverSeen(kName) && DailySpinManager::IsAbailable() && DailySpinManager::Instance().IsOpen();
}

void DailySpinTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    ShowPanel(false);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

void DailySpinTutorialPopup::Step1() {
    DailySpinButton* target = dailySpinButton.Get();
    host::controls::Button* button = target ? target->button.Get() : nullptr;
    if (!target || !button || !target->GetNode().IsActiveInHierarchy()) {
        host::LogWarning("Tutorial", "DailySpinTutorialPopup :: Step1 : dailySpinButton is null");
        ReleaseSwiper();
        CloseSelf();
        return;
    }
    ShowHighlight({.target = &target->GetNode(),
                   .button = button,
                   .onClick = [this] { tasks_.Start(OnClickButton()); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition(),
                   .panelY = kPanelY});
}

host::Task<> DailySpinTutorialPopup::OnClickButton() {
    // The button's own handler opens the wheel over this popup; this one leaves once it has.
    ResetAllLayer();
    ReleaseSwiper();
    ShowHand(false);
    ShowPanel(false);
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    CloseSelf();
}

// ---- teams

bool TeamTutorialPopup::IsClear() {
    return StoredClear(kClearKey);
}

void TeamTutorialPopup::SetIsClear(bool clear) {
    StoreClear(kClearKey, clear);
}

void TeamTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    Step1();
}

void TeamTutorialPopup::GiveUp(const char* target) {
    host::LogWarning("Tutorial", "TeamTutorialPopup :: {} is not assigned", target);
    SetIsClear(true);
    CloseSelf();
}

void TeamTutorialPopup::Step1() {
    TutorialButtonAssignor* marker = teamTab.Get();
    auto* button = marker ? marker->GetComponent<host::controls::Button>() : nullptr;
    if (!marker || !button) return GiveUp("teamTab");
    host::Node* point = marker->root ? marker->root.Get() : &marker->GetNode();
    ShowHighlight({.target = &marker->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickTeamTab(); },
                   .handState = "ArrowMoveDown",
                   .handPosition = point->WorldPosition()});
}

void TeamTutorialPopup::OnClickTeamTab() {
    ResetAllLayer();
    ShowHand(false);
    ShowPanel(false);
    tasks_.Start(Step2());
}

host::Task<> TeamTutorialPopup::Step2() {
    if (maskRoot) maskRoot->SetColour({0, 0, 0, 0});
    {
        // The Team tab slides in meanwhile: no tap reaches the page.
        const auto lock = foundation::ScreenMultiLock::Hold();
        co_await host::Delay(kTabComeInSeconds);
    }
    if (!joinButton) host::LogWarning("Tutorial", "TeamTutorialPopup :: Step2 : joinButton is null");
    TutorialButtonAssignor* marker = joinButton.Get();
    auto* button = marker ? marker->GetComponent<host::controls::Button>() : nullptr;
    if (!marker || !button || !maskRoot) co_return GiveUp("joinButton");
    // The join button now belongs to the tutorial: drawn over the curtain and out of the tab.
    marker->GetNode().SetParent(&maskRoot->GetNode(), true);
    ConnectStep(*button, [this] { OnClickJoinButton(); });
    ShowHand(true);
    if (animatorRoot) {
        animatorRoot->Play("ArrowMoveRight");
        host::Node* point = marker->root ? marker->root.Get() : &marker->GetNode();
        animatorRoot->GetNode().SetWorldPosition(point->WorldPosition() - glm::vec3(0, kJoinHandDrop, 0));
    }
}

void TeamTutorialPopup::OnClickJoinButton() {
    SetIsClear(true);
    CloseSelf();
}

// ---- registration

void RegisterFeatureTutorials(host::prefab::Registry& registry) {
    using host::Node;
    FeatureTutorialFields(
        ui::AddPopupType<CollectBlockTutorialPopup>(registry, CollectBlockTutorialPopup::kName))
        .Reference<Node>("maskRoot", &CollectBlockTutorialPopup::maskRoot);
    FeatureTutorialFields(ui::AddPopupType<WinStreakTutorialPopup>(registry, WinStreakTutorialPopup::kName))
        .Reference<Node>("maskRoot", &WinStreakTutorialPopup::maskRoot);
    FeatureTutorialFields(ui::AddPopupType<TeamTutorialPopup>(registry, TeamTutorialPopup::kName))
        .Reference<host::render::SpriteRenderer>("maskRoot", &TeamTutorialPopup::maskRoot);
    registry.Add<TutorialButtonAssignor>("TutorialButtonAssignor")
        .Field("buttonType",
               [](TutorialButtonAssignor& c, const host::prefab::Attribute& a) {
                   c.buttonType = static_cast<TutorialButtonAssignor::Type>(a.Int());
               })
        .Reference<Node>("root", &TutorialButtonAssignor::root);
    FeatureTutorialFields(ui::AddPopupType<DailySpinTutorialPopup>(registry, DailySpinTutorialPopup::kName));
    for (const char* popup : {CollectBlockTutorialPopup::kName, WinStreakTutorialPopup::kName,
                              DailySpinTutorialPopup::kName, TeamTutorialPopup::kName})
        ui::SetPopupPrefabFolder(popup, "tutorial");
}

}  // namespace game
