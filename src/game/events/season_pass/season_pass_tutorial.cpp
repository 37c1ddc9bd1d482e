/*
 * Drives a four-step guided tour by pairs of methods: a StepN puts a highlight over its target,
 * and the matching OnClickStepN clears that highlight and starts the next step as a task. Targets
 * inside the track's popup are moved into this popup by Lift and returned by PutBack, both working
 * through lifted_. Step1 to Step4 check Seen first and hand over to End if it holds. End and
 * OnDisable both undo what a step may have left behind: the lifted nodes, the disabled table and
 * the running_ link.
 */
#include "game/events/season_pass/season_pass_tutorial.h"

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/events/season_pass/season_pass_popup.h"
#include "game/events/season_pass/season_pass_screens.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

namespace {

// Indexed by step minus one: step 1 puts the panel at -300, step 4 at -400.
constexpr float kPanelY[] = {-300, -400, -250, -400};

// False when no popup is open, so a wait for a popup to leave the top also ends on an empty stack.
bool TopIs(const char* name) {
    const ui::PopupHandler* top = ui::PopupManager::Instance().CurrentPopup();
    return top && top->GetName() == name;
}

// The row of the first step among the track's laid-out cells.
SeasonPassItem* FirstRow() {
    // The first step sits at cell index 1, not 0. The result is null while the popup is gone or
    // that cell is not laid out, so callers check it before use.
    SeasonPassPopup* popup = SeasonPassTutorialPopup::seasonPassPopup.Get();
    if (!popup) return nullptr;
    const auto found = popup->ListItems().find(1);
    if (found == popup->ListItems().end() || !found->second) return nullptr;
    return found->second->GetComponent<SeasonPassItem>();
}

// Does nothing once the table is gone, so End and OnDisable can call it at any stage.
void SetTableEnabled(bool enabled) {
    if (ui::TableView* table = SeasonPassTutorialPopup::seasonPassTableView.Get()) table->SetEnabled(enabled);
}

}  // namespace

// Step 4 takes the default branch, as would any number outside 1 to 3.
std::string SeasonPassTutorialPopup::Message(int step) {
    switch (step) {
        case 1:
            return "<color=#FEBF31>Glimmer Pass</color> Unlocked!\nLet's check it out right now!";
        case 2:
            return "To celebrate the opening of the Glimmer Pass, we will give you the first reward!";
        case 3:
            return "Magic keys can unlock\nvarious rewards!\nLet's see how to collect it?";
        default:
            return "Activate the Glimmer Pass to get special rewards!";
    }
}

bool SeasonPassTutorialPopup::Seen() const {
    return SeasonPassController::HaveEverSeenTutorial();
}

void SeasonPassTutorialPopup::SetDescription(int step) {
    if (description) description->SetText(Message(step));
}

void SeasonPassTutorialPopup::ShowAll(bool shown) {
    // The animator root's node keeps its own active state. Without an animator root the comparison
    // is with null, and every child is switched.
    for (const auto& child : GetNode().Children())
        if (child.Get() != (animatorRoot ? &animatorRoot->GetNode() : nullptr)) child->SetActive(shown);
    if (!shown) ShowHand(false);
}

void SeasonPassTutorialPopup::Lift(host::Node& node, LiftFor use) {
    host::render::CanvasGroup* shownOnly = nullptr;
    if (use == LiftFor::Show) {
        shownOnly = &node.AddComponent<host::render::CanvasGroup>();
        shownOnly->interactable = false;
        shownOnly->blocksRaycasts = false;
    }
    // The place is recorded before the move: SetParent below keeps the world position, which
    // rewrites the local values, and the sibling index would be lost.
    lifted_.push_back(
        {&node, node.Parent(), node.SiblingIndex(), node.LocalPosition(), node.LocalScale(), shownOnly});
    node.SetParent(&GetNode(), true);
    // Over the curtain and the panel, under the hand.
    node.SetAsLastSibling();
}

void SeasonPassTutorialPopup::PutBack() {
    // Last lifted goes back first, as each index was taken with the earlier nodes already gone.
    // Say A at 2 and B at 5 share a parent: with A lifted, B is recorded at 4. Putting B back at 4
    // and then A at 2 pushes B to 5 again; the other order would leave B one place short.
    for (auto it = lifted_.rbegin(); it != lifted_.rend(); ++it) {
        if (auto* group = it->shownOnly.Get()) {
            // Off at once: a destroy waits for the frame's end.
            group->SetEnabled(false);
            group->Destroy();
        }
        // The node or its old parent may have been destroyed meanwhile; there is then no place to
        // restore. The added group is removed before this check, so that happens either way.
        if (!it->node || !it->parent) continue;
        it->node->SetParent(it->parent.Get(), false);
        it->node->SetSiblingIndex(it->sibling);
        it->node->SetLocalPosition(it->localPosition);
        it->node->SetLocalScale(it->localScale);
    }
    // With the list emptied, a second call does nothing, so OnDisable can follow End.
    lifted_.clear();
}

void SeasonPassTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    running_ = host::Handle<SeasonPassTutorialPopup>(this);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

// Repeats End's clean-up for a popup that is disabled without passing through End.
void SeasonPassTutorialPopup::OnDisable() {
    running_ = {};
    PutBack();
    SetTableEnabled(true);
    BaseTutorialPopup::OnDisable();
}

void SeasonPassTutorialPopup::End() {
    running_ = {};
    DropSteps();
    ResetAllLayer();
    PutBack();
    ReleaseSwiper();
    SetTableEnabled(true);
    CloseSelf();
}

void SeasonPassTutorialPopup::Step1() {
    if (Seen()) return End();
    foundation::Debugger::Assert(static_cast<bool>(seasonPassButton),
                                 "SeasonPassTutorialPopup :: Step1 : seasonPassButton is null");
    SeasonPassButton* target = seasonPassButton.Get();
    host::controls::Button* button = target ? target->button.Get() : nullptr;
    if (!target || !button || !target->GetNode().IsActiveInHierarchy()) {
        // Nothing to point at: the tutorial is not offered again.
        SeasonPassController::OnFinishTutorial();
        return End();
    }
    SetDescription(1);
    // Only this step names a target to ShowHighlight; the later ones lift their nodes into this
    // popup instead.
    ShowHighlight({.target = &target->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickStep1(); },
                   .handPosition = button->GetNode().WorldPosition(),
                   .panelY = kPanelY[0]});
}

void SeasonPassTutorialPopup::OnClickStep1() {
    // The button's own handler opens the track on the same tap.
    ResetAllLayer();
    PutBack();
    ReleaseSwiper();
    ShowHand(false);
    ShowPanel(false);
    tasks_.Start(Step2());
}

host::Task<> SeasonPassTutorialPopup::Step2() {
    if (Seen()) co_return End();
    HideCurtain();
    // The fixed wait comes before the lock is looked at: a lock not yet taken right after the tap
    // would let the next wait pass at once.
    co_await host::Delay(kTrackOpenSeconds);
    // The track's opening sweep holds the screen.
    co_await host::WaitUntil([] { return !foundation::ScreenMultiLock::IsLock(); });
    ShowCurtain();
    SeasonPassItem* row = FirstRow();
    SeasonPassRewardHolder* holder = row ? row->free.Get() : nullptr;
    foundation::Debugger::Assert(holder != nullptr,
                                 "SeasonPassTutorialPopup :: Step2 : seasonPassFreeRewardHolder is null");
    // Ends without OnFinishTutorial, so this exit does not mark the tutorial seen.
    if (!holder || !holder->claimButton) co_return End();
    if (!holder->IsClaimable()) {
        // Claimed in a start that ended before the tutorial did: nothing is left to point at.
        tasks_.Start(Step3());
        co_return;
    }
    // Stays off through step 3, until step 4's tap, End or OnDisable turns it on again.
    SetTableEnabled(false);
    SetDescription(2);
    Lift(holder->GetNode());
    ShowHighlight({.button = holder->claimButton.Get(),
                   .onClick = [this] { OnClickStep2(); },
                   .handPosition = holder->claimButton->GetNode().WorldPosition(),
                   .panelY = kPanelY[1]});
    // A second way into the same step. The handler drops the remaining connection, so Step3 is not
    // started twice.
    if (holder->itemButton) ConnectStep(*holder->itemButton, [this] { OnClickStep2(); });
}

void SeasonPassTutorialPopup::OnClickStep2() {
    // The claim button's own handler claims the reward on the same tap; the other way in goes.
    DropSteps();
    ResetAllLayer();
    PutBack();
    ShowHand(false);
    ShowPanel(false);
    tasks_.Start(Step3());
}

host::Task<> SeasonPassTutorialPopup::Step3() {
    if (Seen()) co_return End();
    HideCurtain();
    co_await host::Delay(kGaugeStepSeconds);
    ShowCurtain();
    foundation::Debugger::Assert(static_cast<bool>(seasonPassGauge),
                                 "SeasonPassTutorialPopup :: Step3 : seasonPassGauge is null");
    host::Node* target = seasonPassGauge.Get();
    auto* button = target ? target->GetComponent<host::controls::Button>() : nullptr;
    if (!button) co_return End();
    // The hand points at the level medal inside the header when there is one, otherwise at the
    // header itself.
    auto* medal = target->GetComponentInChildren<SeasonPassLevelHolder>(true);
    SetDescription(3);
    Lift(*target);
    ShowHighlight({.button = button,
                   .onClick = [this] { OnClickStep3(); },
                   .handPosition = (medal ? medal->GetNode() : *target).WorldPosition(),
                   .panelY = kPanelY[2]});
}

void SeasonPassTutorialPopup::OnClickStep3() {
    // The header's own handler opens the how-to-play popup on the same tap.
    ResetAllLayer();
    PutBack();
    ShowHand(false);
    ShowPanel(false);
    tasks_.Start(Step4());
}

host::Task<> SeasonPassTutorialPopup::Step4() {
    if (Seen()) co_return End();
    ShowAll(false);
    // Gives the how-to-play popup time to reach the top. Tested at once, the condition below could
    // already hold before it opened, and the step would appear underneath it.
    co_await host::Delay(0.1);
    co_await host::WaitUntil([] { return !TopIs(HowToPlaySeasonPassPopup::kName); });
    ShowAll(true);
    foundation::Debugger::Assert(static_cast<bool>(seasonPassActiveButton),
                                 "SeasonPassTutorialPopup :: Step4 : seasonPassActiveButton is null");
    foundation::Debugger::Assert(static_cast<bool>(glimmerPass),
                                 "SeasonPassTutorialPopup :: Step4 : glimmerPass is null");
    // A missing row or premium reward does not end this step; it is merely not lit. Only the
    // button is required.
    SeasonPassItem* row = FirstRow();
    SeasonPassRewardHolder* premium = row ? row->premium.Get() : nullptr;
    foundation::Debugger::Assert(premium != nullptr,
                                 "SeasonPassTutorialPopup :: Step4 : seasonPassPremiumRewardHolder is null");
    host::controls::Button* active = seasonPassActiveButton.Get();
    if (!active || !active->GetNode().IsActiveInHierarchy()) {
        // The pass is owned already: nothing is left to show.
        SeasonPassController::OnFinishTutorial();
        co_return End();
    }
    SetDescription(4);
    // The premium lane's heading and first reward are shown too; the button alone leads on.
    if (glimmerPass) Lift(*glimmerPass, LiftFor::Show);
    if (premium) Lift(premium->GetNode(), LiftFor::Show);
    // Lifted after the display-only pieces, so as the last sibling it is drawn over them.
    Lift(active->GetNode());
    ShowHighlight({.button = active,
                   .onClick = [this] { OnClickStep4(); },
                   .handPosition = active->GetNode().WorldPosition(),
                   .panelY = kPanelY[3]});
}

void SeasonPassTutorialPopup::OnClickStep4() {
    // The button's own handler opens the purchase on the same tap.
    ResetAllLayer();
    PutBack();
    SetTableEnabled(true);
    ShowAll(false);
    // Marked seen on the tap, before the purchase screen's outcome is known, so quitting from
    // there does not bring the tutorial back. running_ stays set until End.
    SeasonPassController::OnFinishTutorial();
    tasks_.Start(Finish());
}

host::Task<> SeasonPassTutorialPopup::Finish() {
    // The purchase screen closes, then the player closes the track.
    co_await host::WaitUntil([] { return TopIs(SeasonPassPopup::kName); });
    // This popup lies beneath the others, so it reaches the top only when the track and whatever
    // was opened over it have closed.
    co_await host::WaitUntil([] { return TopIs(kName); });
    End();
}

// Only the label is bound here besides the shared tutorial fields; the static target handles are
// filled at run time by the targets themselves.
void RegisterSeasonPassTutorial(host::prefab::Registry& registry) {
    FeatureTutorialFields(ui::AddPopupType<SeasonPassTutorialPopup>(registry, SeasonPassTutorialPopup::kName))
        .Reference<host::text::Label>("description", &SeasonPassTutorialPopup::description);
}

}  // namespace game
