/*
 * Guides the player to the Team tab and then to the join button inside it, and remembers in the
 * player preferences that this was done. Both targets are found through TutorialButtonAssignor
 * markers placed in the prefabs. Step1 runs on entering, its tap starts Step2, and the join tap
 * stores the clear flag and closes. A missing target at either step ends the same way through
 * GiveUp, with a warning in the log.
 */
#include "game/tutorial/feature_tutorials.h"

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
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

// Just the value 1 counts as done; other stored numbers read as not done.
bool StoredClear(const char* key) {
    return foundation::IntPlayerPrefs{key}.Get() == 1;
}

void StoreClear(const char* key, bool clear) {
    foundation::IntPlayerPrefs{key}.Set(clear ? 1 : 0);
}

}  // namespace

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
    // Stored as done although no step was completed, so IsClear() holds from now on and a missing
    // marker does not count as an unfinished tutorial.
    SetIsClear(true);
    CloseSelf();
}

void TeamTutorialPopup::Step1() {
    TutorialButtonAssignor* marker = TutorialButtonAssignor::Find(TutorialButtonAssignor::Type::TeamTab);
    auto* button = marker ? marker->GetComponent<host::controls::Button>() : nullptr;
    if (!marker || !button) return GiveUp("teamTab");
    // The hand points at the marker's root when one is set, else at the marker's own node. The
    // highlight itself uses the marker's node in both cases.
    host::Node* point = marker->root ? marker->root.Get() : &marker->GetNode();
    ShowHighlight({.target = &marker->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickTeamTab(); },
                   .handState = "ArrowMoveDown",
                   .handPosition = point->WorldPosition(),
                   .handAbove = true});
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
        // The lock is held for this block alone, so taps pass again before the join button is
        // connected below.
        co_await host::Delay(kTabComeInSeconds);
    }
    // Searched after the wait, when the tab has come in.
    TutorialButtonAssignor* marker = TutorialButtonAssignor::Find(TutorialButtonAssignor::Type::JoinButton);
    if (!marker) host::LogWarning("Tutorial", "TeamTutorialPopup :: Step2 : joinButton is null");
    auto* button = marker ? marker->GetComponent<host::controls::Button>() : nullptr;
    if (!marker || !button || !maskRoot) co_return GiveUp("joinButton");
    // The join button now belongs to the tutorial: drawn over the curtain and out of the tab.
    marker->GetNode().SetParent(&maskRoot->GetNode(), true);
    ConnectStep(*button, [this] { OnClickJoinButton(); });
    ShowHand(true);
    if (animatorRoot) {
        animatorRoot->Play("ArrowMoveRight");
        animatorRoot->GetNode().SetLocalScale({1, 1, 1});  // beside the join button, upright again
        // The hand goes a little below the point: a marker at height 2.0 puts it at 1.647.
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
    FeatureTutorialFields(ui::AddPopupType<TeamTutorialPopup>(registry, TeamTutorialPopup::kName))
        .Reference<host::render::SpriteRenderer>("maskRoot", &TeamTutorialPopup::maskRoot);
    registry.Add<TutorialButtonAssignor>("TutorialButtonAssignor")
        .Field("buttonType",
               [](TutorialButtonAssignor& c, const host::prefab::Attribute& a) {
                   // Prefabs store the type as a plain integer, cast without a range check.
                   // Renumbering the enum would change which button existing prefabs mark.
                   c.buttonType = static_cast<TutorialButtonAssignor::Type>(a.Int());
               })
        .Reference<Node>("root", &TutorialButtonAssignor::root);
    ui::SetPopupPrefabFolder(TeamTutorialPopup::kName, "tutorial");
}

}  // namespace game
