/*
 * Turns a choice of ranking into a filled table and its matching indicator. A tap on a group or
 * sub-group button first redraws the buttons, then goes up to `LeaderboardRoot`, which stores the
 * choice and passes it to `LeaderboardHandler`. The handler picks one of two tables, awaits the
 * rows in a coroutine and sends state changes back up to the root, which forwards them to the
 * indicator. The popup drives the ends of this path: entering initialises and refreshes, leaving
 * abandons. Nodes and components are held by handles and looked up at each use, since they may be
 * gone by then.
 */
#include "game/leaderboard/leaderboard_screen.h"

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "game/logs/log_helper.h"
#include "host/controls/selectable.h"
#include "host/scene/node.h"
#include "ui/ranking/hover_bubble.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_module.h"

namespace game::leaderboard {

namespace {

using ui::ranking::Extensions;

void Toggle(const host::Handle<host::Node>& on, const host::Handle<host::Node>& off, bool active) {
    if (host::Node* node = on.Get()) node->SetActive(active);
    if (host::Node* node = off.Get()) node->SetActive(!active);
}

}  // namespace

void GroupButton::Toggle(bool on) {
    leaderboard::Toggle(activatedImage, deactivatedImage, on);
}

void SubGroupButton::Toggle(bool on) {
    leaderboard::Toggle(activatedImage, deactivatedImage, on);
}

// ---- LeaderboardGroupButtonHandler

void LeaderboardGroupButtonHandler::Init(Group group, SubGroup subGroup,
                                         const std::vector<Group>& supportGroupTypes) {
    // A found listener also marks the binding as done, so a later call can't connect the clicks a
    // second time.
    if (listener_) return;
    listener_ = Extensions::GetComponentInParentRecursive<ILeaderboardGroupButtonListener>(GetNode());
    for (GroupButton* button : GetNode().GetComponentsInChildren<GroupButton>(true)) {
        const bool offered = std::find(supportGroupTypes.begin(), supportGroupTypes.end(),
                                       button->groupType) != supportGroupTypes.end();
        // A group that isn't offered stays out of `groupBtns` too, so no redraw can select it.
        // With the root's default of players and teams, the friends button ends here.
        if (!offered) {
            button->GetNode().SetActive(false);
            continue;
        }
        groupBtns[button->groupType] = button;
        if (auto* press = button->GetComponent<host::controls::Button>())
            clicks_ += press->onClick.Connect([this, handle = host::Handle<GroupButton>(button)] {
                // The handle is resolved at the tap, because the button may have gone since it was
                // connected.
                if (GroupButton* live = handle.Get()) OnClickGroupBtn(*live);
            });
        button->Toggle(false);
    }
    host::Node* parent = GetNode().Parent();
    for (SubGroupButton* button :
         (parent ? *parent : GetNode()).GetComponentsInChildren<SubGroupButton>(true)) {
        subGroupBtns[button->subGroupType] = button;
        if (auto* press = button->GetComponent<host::controls::Button>())
            clicks_ += press->onClick.Connect([this, handle = host::Handle<SubGroupButton>(button)] {
                if (SubGroupButton* live = handle.Get()) OnClickSubGroupBtn(*live);
            });
        button->Toggle(false);
    }
    // These read the maps filled above, so they come last. They only draw: the listener isn't
    // told, and the first load comes from the root's `Refresh`.
    RedrawSubGroupButtons(group);
    RedrawToggles(group, subGroup);
}

// A new group starts at its own default sub-group; the sub-group shown before isn't carried over.
// The root makes the same choice from the same button, which keeps the buttons and the table in
// step.
void LeaderboardGroupButtonHandler::OnClickGroupBtn(GroupButton& button) {
    ExternalFunctionsDelegate::PlayButtonClickSound();
    RedrawSubGroupButtons(button.groupType);
    RedrawToggles(button.groupType, button.defaultSubGroupType);
    if (listener_) listener_->OnClickGroupButton(button);
}

void LeaderboardGroupButtonHandler::OnClickSubGroupBtn(SubGroupButton& button) {
    ExternalFunctionsDelegate::PlayButtonClickSound();
    const GroupButton* group = currentGroupBtn.Get();
    RedrawToggles(group ? group->groupType : Group::Players, button.subGroupType);
    if (listener_) listener_->OnClickSubGroupButton(button);
}

// Shows just the sub-groups the group's button lists. For a group without a bound button there is
// no list, so they are all hidden.
void LeaderboardGroupButtonHandler::RedrawSubGroupButtons(Group group) {
    auto found = groupBtns.find(group);
    const GroupButton* owner = found == groupBtns.end() ? nullptr : found->second.Get();
    for (auto& [type, button] : subGroupBtns) {
        SubGroupButton* live = button.Get();
        if (!live) continue;
        const bool listed =
            owner && std::find(owner->supportSubGroupTypes.begin(), owner->supportSubGroupTypes.end(),
                               type) != owner->supportSubGroupTypes.end();
        live->GetNode().SetActive(listed);
    }
}

// Switches the old button off before the new one on, so a repeated choice ends switched on. When
// the wanted button isn't bound, the current one is kept and lit again.
void LeaderboardGroupButtonHandler::RedrawToggles(Group group, SubGroup subGroup) {
    if (GroupButton* before = currentGroupBtn.Get()) before->Toggle(false);
    if (auto found = groupBtns.find(group); found != groupBtns.end()) currentGroupBtn = found->second;
    if (GroupButton* now = currentGroupBtn.Get()) now->Toggle(true);
    if (SubGroupButton* before = currentSubGroupBtn.Get()) before->Toggle(false);
    if (auto found = subGroupBtns.find(subGroup); found != subGroupBtns.end())
        currentSubGroupBtn = found->second;
    if (SubGroupButton* now = currentSubGroupBtn.Get()) now->Toggle(true);
}

// ---- LeaderboardHandler

void LeaderboardHandler::MakeBuffers() {
    // Both `Start` and `Redraw` come through here, so the tables are ready whichever runs first,
    // and they are paired only once.
    if (buffered_) return;
    buffered_ = true;
    bufferObject = {firstTable.Get(), secondTable.Get()};
    if (LeaderboardTableView* front = bufferObject.FrontBuffer()) front->SetActiveObject(true);
    if (LeaderboardTableView* back = bufferObject.BackBuffer()) back->SetActiveObject(false);
}

void LeaderboardHandler::SetState(LeaderboardState state) {
    // The listener hears of changes only; setting the same state again is silent.
    if (state == state_) return;
    state_ = state;
    if (!stateListener_)
        stateListener_ = Extensions::GetComponentInParentRecursive<ILeaderboardStateListener>(GetNode());
    if (stateListener_) stateListener_->OnChangeLeaderboardState(state);
}

// Goes back to `None`, so the next load's state counts as a change even if it equals the last one.
// The tables and `itemDatas` keep their content.
void LeaderboardHandler::Abandon() {
    SetState(LeaderboardState::None);
    loads_.Close();
}

void LeaderboardHandler::Redraw(Group group, SubGroup subGroup) {
    MakeBuffers();
    groupType = group;
    subGroupType = subGroup;
    // The earlier load must end before a table is chosen, or it could still fill or swap the
    // tables under the new one.
    loads_.Close();
    LeaderboardTableView* target = nullptr;
    bool swapAfter = false;
    if (LeaderboardDataHelper::IsWillUpdate(group)) {
        // From the network: an empty table shows under the loading indicator meanwhile.
        SetState(LeaderboardState::Loading);
        bufferObject.SwapBuffer();
        target = bufferObject.FrontBuffer();
    } else {
        // Held fresh: filled behind the shown table, then swapped in at once.
        target = bufferObject.BackBuffer();
        swapAfter = true;
    }
    if (!target) return;
    loads_.Start(UpdateList(host::Handle<LeaderboardTableView>(target), swapAfter, group, subGroup));
}

host::Task<> LeaderboardHandler::UpdateList(host::Handle<LeaderboardTableView> target, bool swapAfter,
                                            Group group, SubGroup subGroup) {
    // Hides the pinned rows before the wait, so that the previous ranking's own row doesn't stand
    // over the table while it loads.
    if (LeaderboardTableView* table = target.Get()) table->PrepareMyItem();
    ANRLoggingTimeTracker& tracker = ANRLoggingTimeTracker::Get(kTrackerName);
    std::optional<std::vector<LeaderboardRow>> rows;
    try {
        rows = co_await LeaderboardDataHelper::GetLeaderboardData(group, subGroup);
    } catch (...) {
        // The tracker is closed on this path as well, then the exception goes on to the caller.
        tracker.Dispose();
        throw;
    }
    tracker.Dispose();
    // Copied here because `rows` is moved into the table below. After a failed load it holds no
    // value, which differs from an empty ranking.
    itemDatas = rows;
    LeaderboardTableView* table = target.Get();
    if (rows) {
        SetState(LeaderboardState::Connected);
        if (table) {
            table->SetActiveObject(true);
            table->SetItemDatas(group, std::move(*rows));
        }
    } else {
        SetState(LeaderboardState::Disconnected);
    }
    if (table) {
        // The rows and their group must be set before this, as row making reads both. The pinned
        // row follows, since it depends on where the list now stands.
        table->RefreshAll();
        table->UpdateMyItem();
    }
    // Only a table filled behind is swapped. In the network case the target is already in front,
    // and another swap would send it back and clear it.
    if (swapAfter) bufferObject.SwapBuffer();
}

// ---- LeaderboardRoot

void LeaderboardRoot::Init() {
    if (LeaderboardStateIndicator* indicator = stateIndicator.Get()) indicator->Init();
    // The same pair as the initial `currentGroup` and `currentSubGroup`, so the lit buttons match
    // the first `Refresh`.
    if (LeaderboardGroupButtonHandler* buttons = groupBtnHandler.Get())
        buttons->Init(Group::Players, SubGroup::Global, supportGroupTypes);
}

void LeaderboardRoot::Refresh() {
    if (LeaderboardHandler* handler = leaderboard.Get()) {
        handler->Abandon();
        handler->Redraw(currentGroup, currentSubGroup);
    }
}

void LeaderboardRoot::Abandon() {
    if (LeaderboardHandler* handler = leaderboard.Get()) handler->Abandon();
}

void LeaderboardRoot::ChangeLeaderboard(Group group, SubGroup subGroup) {
    LeaderboardHandler* handler = leaderboard.Get();
    if (!handler) return;
    // A tap on the choice already shown skips the return to `None` but still redraws.
    if (group != currentGroup || subGroup != currentSubGroup) handler->Abandon();
    currentGroup = group;
    currentSubGroup = subGroup;
    handler->Redraw(group, subGroup);
}

void LeaderboardRoot::OnClickGroupButton(GroupButton& button) {
    ChangeLeaderboard(button.groupType, button.defaultSubGroupType);
}

void LeaderboardRoot::OnClickSubGroupButton(SubGroupButton& button) {
    ChangeLeaderboard(currentGroup, button.subGroupType);
}

void LeaderboardRoot::OnClickLeaderboardItem(const LeaderboardRow& data, glm::vec2 position) {
    // A row without a team has no id here, so no bubble opens.
    const std::string teamId = TeamIdOf(data);
    if (teamId.empty()) return;
    if (auto* badge = teamBubbleBadge.Get())
        badge->sprite = ExternalFunctionsDelegate::GetTeamBadgeSprite(TeamBadgeIndexOf(data));
    // The team id travels as the bubble's data and comes back in `OnClickShowTeamBubble`.
    if (ui::ranking::HoverBubble* bubble = showTeamBubble.Get())
        bubble->ShowWithData({position.x, position.y, 0}, teamId);
}

void LeaderboardRoot::OnChangeLeaderboardState(LeaderboardState state) {
    if (LeaderboardStateIndicator* indicator = stateIndicator.Get()) indicator->ChangeState(state);
}

void LeaderboardRoot::OnClickShowTeamBubble(const std::any& data) {
    ui::QLSoundHelper::Instance().Play(kBubbleSound, false, 1);
    ui::HapticHelper::PlayButton();
    // The pointer form of `any_cast` gives null for another type instead of throwing; the popup
    // then gets an empty id.
    const auto* teamId = std::any_cast<std::string>(&data);
    ExternalFunctionsDelegate::ShowTeamInfoPopup(teamId ? *teamId : std::string());
}

void LeaderboardRoot::OnEnable() {
    if (ui::ranking::HoverBubble* bubble = showTeamBubble.Get())
        bubbleClicked_ =
            bubble->OnClickBubble.Connect([this](const std::any& data) { OnClickShowTeamBubble(data); });
}

// Taps on the bubble are heard only while the root is enabled; `OnEnable` connects again.
void LeaderboardRoot::OnDisable() {
    bubbleClicked_.Reset();
}

// ---- LeaderboardPopup

void LeaderboardPopup::Start() {
    if (initialized_) return;
    initialized_ = true;
    if (LeaderboardRoot* top = root.Get()) top->Init();
}

void LeaderboardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // Entering may come before the host's own `Start`. The indicator has to be initialised before
    // `Refresh` sends it states, and the flag keeps the second call from repeating that.
    Start();
    if (LeaderboardRoot* top = root.Get()) top->Refresh();
}

void LeaderboardPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    if (LeaderboardRoot* top = root.Get()) top->Abandon();
}

}  // namespace game::leaderboard
