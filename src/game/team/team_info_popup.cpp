/*
 * Shows one team's popup and runs what the player can do in it. OpenPopup fetches the team before
 * the popup exists, then passes the record in a Param; OnWillEnter stores it, wires the table and
 * draws. teamInfo is the record on display and members its sorted copy, which the table callbacks
 * read, so a new teamInfo reaches the screen only through UpdateTeamInfo. The click handlers start
 * coroutines that check or ask, call the controller under a screen lock, then close with a
 * JoinType or redraw. A press on a row opens MemberMenu, whose Data tells RunMemberAction whom to
 * act on.
 */
#include "game/team/team_info_popup.h"

#include <fmt/format.h>

#include <glm/common.hpp>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "host/text/text_layout.h"
#include "platform/team/team_db_controller.h"
#include "ui/list/table_view.h"

namespace game::team {

using platform::band::DBErrorCode;
using platform::band::TeamDBController;

namespace {

TeamDBController& Controller() {
    return TeamDBController::Instance();
}

void LogFailure(std::string_view where, DBErrorCode code) {
    foundation::Debugger::Verbose(fmt::format("TeamInfoPopup :: {} : {}", where, CodeName(code)));
}

// Looks the player up in the controller's own team record, not in the popup's teamInfo, so the
// answer concerns the player's team whichever team is on show. A player absent from that record
// gets None.
MemberRank MyRank() {
    const auto& members = Controller().TeamData().Members;
    const auto it = members.find(Controller().MyData().UId);
    return it == members.end() ? MemberRank::None : it->second.Rank;
}

// Only the name is escaped, before the colour tags go round it: escaping the joined string would
// turn those tags into visible text too.
std::string Highlight(const std::string& userName) {
    return "<color=#FEB81C>" + host::text::EscapeRichText(userName) + "</color>";
}

}  // namespace

// ---- MemberMenu

namespace {

// Moves the bubble back inside its parent's rectangle (the popup), wherever the row it opened
// on lies.
void KeepInside(host::Node& bubble) {
    const host::Node* area = bubble.Parent();
    // Without a parent rectangle there is nothing to measure against, and the bubble stays where
    // it was put.
    if (!area || !area->rect || !bubble.rect) return;
    const host::Rect bounds = area->LocalRect();
    const host::Rect box = bubble.RectInParent();
    // low is positive where the bubble sticks out below the minimum edge, high is negative where
    // it passes the maximum edge; the clamps below drop the other signs. With a parent from 0 to
    // 600 and a bubble from 550 to 700, low is -550 and counts as 0, high is -100, and the bubble
    // moves back by 100.
    const glm::vec2 low = bounds.min - box.min;
    const glm::vec2 high = (bounds.min + bounds.size) - (box.min + box.size);
    bubble.rect->anchoredPosition += glm::max(low, glm::vec2(0)) + glm::min(high, glm::vec2(0));
}

}  // namespace

void MemberMenu::Show(glm::vec3 pos, const TeamMember& data) {
    // Ends the countdown of an earlier showing first; otherwise its Hide would close the menu just
    // reopened on another row.
    showing_.Close();
    if (scaleRoot) {
        host::Tween::KillTarget(*scaleRoot);
        // A zero position means "leave it where it is", not the world's origin.
        if (pos != glm::vec3(0)) scaleRoot->SetWorldPosition(pos);
        // A punch killed midway can leave an odd scale, so it is reset. Position and scale both
        // come before KeepInside, which measures the resulting box.
        scaleRoot->SetLocalScale(glm::vec3(1));
        KeepInside(*scaleRoot);
    }
    if (canvasGroup) {
        // An old fade must stop before alpha is set, or it would go on writing its own values over
        // the zero from which the new fade-in starts.
        host::Tween::KillTarget(*canvasGroup);
        canvasGroup->alpha = 0;
    }
    // The last child draws over the rows.
    GetNode().SetAsLastSibling();
    GetNode().SetActive(true);
    SetShown(blocker, true);
    // RunMemberAction reads this copy when an entry is pressed, so the menu does not depend on the
    // row, which may be released or refilled meanwhile.
    Data = data;
    UpdateUI(data);
    showing_.Start(Appear());
}

namespace {

// Fades from the current alpha, so a fade that starts halfway through another does not jump. The
// setter holds a handle because the group may be destroyed within the 0.2 seconds, and Target ties
// the tween to the group so that KillTarget can find it.
host::Tween FadeGroup(host::render::CanvasGroup& group, float to) {
    host::Handle<host::render::CanvasGroup> handle(&group);
    return std::move(host::Tween::Value(group.alpha, to, 0.2, [handle](float alpha) {
                         if (handle) handle->alpha = alpha;
                     }).Target(group));
}

}  // namespace

host::Task<> MemberMenu::Appear() {
    if (scaleRoot) (void)host::Tween::PunchScale(*scaleRoot, glm::vec3(0.05f), 0.2, 1, 1);
    if (canvasGroup) (void)FadeGroup(*canvasGroup, 1);
    co_await host::Delay(kShowSeconds);
    Hide();
}

void MemberMenu::Hide() {
    // Choosing an entry hides the menu without stopping the countdown in showing_, so Hide can be
    // called again later; on a menu already inactive that second call ends here.
    if (!GetNode().IsActiveSelf()) return;
    // The blocker goes at once, not after the fade, so presses reach the popup again while the
    // menu is still fading out.
    SetShown(blocker, false);
    if (scaleRoot) host::Tween::KillTarget(*scaleRoot);
    if (canvasGroup) host::Tween::KillTarget(*canvasGroup);
    if (scaleRoot) (void)host::Tween::PunchScale(*scaleRoot, glm::vec3(0.1f), 0.2, 1, 1);
    // The node stays active until the fade completes and may be destroyed before then, hence a
    // handle in the callback instead of a reference.
    host::Handle<host::Node> self(&GetNode());
    if (canvasGroup) {
        (void)FadeGroup(*canvasGroup, 0).OnComplete([self] {
            if (self) self->SetActive(false);
        });
    } else {
        GetNode().SetActive(false);
    }
}

// Kicking needs a strictly higher rank: a leader may kick co-leaders and members, a co-leader only
// plain members. Promotion and demotion are for the leader alone, and the target's rank decides
// which of the two is offered.
void MemberMenu::UpdateUI(const TeamMember& target) {
    const MemberRank mine = MyRank();
    const bool manager = mine > MemberRank::Member;
    SetShown(kick, manager && target.Rank < mine);
    SetShown(demoteCoLeader, manager && mine == MemberRank::Leader && target.Rank == MemberRank::CoLeader);
    SetShown(makeCoLeader, manager && mine == MemberRank::Leader && target.Rank == MemberRank::Member);
}

// ---- TeamInfoPopup

void TeamInfoPopup::OpenPopup(std::string id, std::string where, CloseCallback onClose) {
    // The fetch runs among the popup manager's tasks because there is no popup instance yet to own
    // it.
    ui::PopupManager::Instance().Tasks().Start(
        OpenPopupAsync(std::move(id), std::move(where), std::move(onClose)));
}

host::Task<> TeamInfoPopup::OpenPopupAsync(std::string id, std::string where, CloseCallback onClose) {
    platform::band::DBResult<Team> result;
    {
        // The inner block releases the lock as soon as the answer is in, before the toast or the
        // popup appears.
        const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
        result = co_await Controller().GetTeamInfoAsync(id, false);
    }
    if (!result.Succeeded()) {
        LogFailure("OpenPopup", result.error);
        ToastFailure(result.error);
        co_return;
    }
    ui::CloseCallback callback;
    if (onClose)
        callback = [onClose](const ui::HandlerParam& closed) {
            // A popup closed through CloseWith carries a JoinType. Any other content makes the
            // cast fail, and the opener gets nullopt, which differs from JoinType::NONE, the
            // result of leaving the team.
            const auto* type = std::any_cast<JoinType>(&closed);
            onClose(type ? std::optional<JoinType>(*type) : std::nullopt);
        };
    PopupUtility::Show(kName, Param{std::move(result.data), std::move(where)}, std::move(callback));
}

void TeamInfoPopup::OnWillEnter(const ui::HandlerParam& param) {
    TeamPopupHandler::OnWillEnter(param);
    if (const auto* given = std::any_cast<Param>(&param)) {
        teamInfo = given->teamInfo;
        whereOpen = given->zone;
    }
    teamId = teamInfo.UId;
    // The callbacks must be in place before UpdatePopup, which ends by refreshing the table. They
    // capture this, so OnWillLeave takes them out again.
    if (tableView) {
        tableView->onGetTotalCellItemCount = [this] { return static_cast<int>(members.size()); };
        tableView->onGetCellItemSize = [](int) { return glm::vec2(kRowWidth, kRowHeight); };
        tableView->onGetCellItem = [this](int index) { return GetCell(index); };
        released_ = tableView->onReleaseCellItem.Connect(
            [](host::Node& cell) { foundation::Pool::AbandonImmediate(cell); });
    }
    UpdatePopup();
}

void TeamInfoPopup::OnWillLeave() {
    TeamPopupHandler::OnWillLeave();
    if (leaderMenu) leaderMenu->GetNode().SetActive(false);
    if (!tableView) return;
    // Clearing the cells while released_ is still connected sends the rows through the release
    // handler to the pool; resetting the subscription first would skip that.
    tableView->ClearAllCells();
    released_.Reset();
    tableView->onGetTotalCellItemCount = {};
    tableView->onGetCellItemSize = {};
    tableView->onGetCellItem = {};
}

host::Node* TeamInfoPopup::GetCell(int index) {
    // An index past the end, possible when the list has shrunk, gives no cell instead of reading
    // outside members.
    if (!tableView || !tableView->content || index >= static_cast<int>(members.size())) return nullptr;
    auto* row =
        foundation::Pool::GetItem<TeamMemberListItem>(TeamMemberListItem::kItem, tableView->content.Get());
    if (!row) return nullptr;
    // A row from the pool may carry a scale from its earlier use.
    row->GetNode().SetLocalScale(glm::vec3(1));
    row->SetData(index, members[static_cast<std::size_t>(index)]);
    return &row->GetNode();
}

void TeamInfoPopup::UpdatePopup() {
    // The empty check matters: a player without a team has an empty TeamId, which would otherwise
    // match an empty teamId and show the member buttons.
    const bool mine = !teamId.empty() && teamId == Controller().MyData().TeamId;
    SetShown(memberBtnGroup, mine);
    SetShown(notMemberBtnGroup, !mine);
    if (!mine && joinBtn) {
        const bool open = Controller().IsOpen();
        joinBtn->GetNode().SetActive(open);
        if (open) {
            const bool pending = Controller().IsPendingTeamId(teamId);
            joinBtn->SetInteractable(!pending);
            SetText(joinBtnTM, pending ? "Pending" : "Join");
        }
    }
    // UpdateTeamInfo only ever turns the edit button on, so it has to be hidden before that call.
    SetShown(editBtn, false);
    UpdateTeamInfo();
}

void TeamInfoPopup::UpdateTeamInfo() {
    if (teamInfoHolder) teamInfoHolder->Setup(teamInfo);
    // Sorted anew before RefreshAll, since the table callbacks take both the row count and the
    // rows from members.
    members = SortedMembers(teamInfo);
    const std::string me = Controller().MyData().UId;
    const auto it = teamInfo.Members.find(me);
    // The rank comes from the record on display, so an outsider, who is not among its members,
    // never gets the edit button.
    if (it != teamInfo.Members.end() && it->second.Rank > MemberRank::Member) SetShown(editBtn, true);
    if (tableView) tableView->RefreshAll(false, 0, 0, 0);
}

void TeamInfoPopup::OnClickJoin() {
    PlayTeamClick();
    ShowingTasks().Start(Join());
}

host::Task<> TeamInfoPopup::Join() {
    if (!Controller().IsMyUserExist()) {
        const ui::HandlerParam named = co_await PopupUtility::ShowAsync(InputNamePopup::kName);
        const auto* name = std::any_cast<std::string>(&named);
        // Closing the name popup without a name gives no string, or a blank one, and abandons the
        // join.
        if (!name || platform::band::IsBlank(*name)) co_return;
    }
    if (CheckTeamChange()) co_await JoinTeam();
}

// Local checks that spare a request bound to fail. They rely on teamInfo as it was fetched, which
// may be out of date, so JoinTeam still handles a full team and a level too low from the server.
bool TeamInfoPopup::CheckTeamChange() {
    if (!Controller().MyData().TeamId.empty()) {
        Toast("You must leave your guild\nbefore joining a new one!");
        return false;
    }
    // With MinLevel 20, a highest cleared index of 18 gives 19 and is turned away, while 19 gives
    // 20 and passes.
    if (PlayerInfo::HighestClearedLevelIndex() + 1 < teamInfo.MinLevel) {
        Toast("Your level is not enough for this guild!");
        return false;
    }
    if (teamInfo.CurrentMemberCount >= teamInfo.MaxMemberCount) {
        Toast("This guild is full");
        return false;
    }
    return true;
}

host::Task<> TeamInfoPopup::JoinTeam() {
    const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
    const DBErrorCode error = (co_await Controller().JoinTeamAsync(teamId, whereOpen)).error;
    switch (error) {
        case DBErrorCode::None:
            CloseWith(JoinType::JOIN);
            break;
        // Arrives as an error code but is a normal outcome: the request now waits for approval, so
        // the popup closes with PENDING instead of reporting a failure.
        case DBErrorCode::PendingJoinRequest:
            CloseWith(JoinType::PENDING);
            break;
        case DBErrorCode::NotExistTeamID:
            Toast(kNetworkUnstableText);
            break;
        case DBErrorCode::TeamIsFull:
            Toast("This guild is full");
            break;
        case DBErrorCode::LevelIsNotEnough:
            Toast("Your level is not enough for this guild!");
            break;
        case DBErrorCode::KickedMemberID:
            // The guild barred me when it kicked me out: the services refuse every request of mine.
            Toast("You were kicked out\nand cannot join again.");
            break;
        default:
            ToastFailure(error);
            LogFailure("JoinTeam", error);
            break;
    }
}

void TeamInfoPopup::OnClickEdit() {
    PlayTeamClick();
    ShowingTasks().Start(Edit());
}

host::Task<> TeamInfoPopup::Edit() {
    const ui::HandlerParam saved = co_await PopupUtility::ShowAsync(TeamEditPopup::kName, teamInfo);
    const bool* ok = std::any_cast<bool>(&saved);
    // Anything but an explicit true means nothing was saved, and the popup stays as it is.
    if (!ok || !*ok) co_return;
    // Takes the controller's own record after the save, without another request.
    teamInfo = Controller().TeamData();
    UpdateTeamInfo();
}

void TeamInfoPopup::OnClickLeave() {
    PlayTeamClick();
    ShowingTasks().Start(Leave());
}

host::Task<> TeamInfoPopup::Leave() {
    const auto answer = TwoButtonAnswer(co_await PopupUtility::ShowAsync(
        CommonTwoButtonPopup::kName,
        CommonTwoButtonPopup::Param{"Are you sure?", "Do you want to\nleave your guild?", "Cancel",
                                    "Leave"}));
    // An empty optional also differs from true, so dismissing the question counts as Cancel.
    if (answer != true) co_return;
    DBErrorCode error;
    {
        const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
        error = (co_await Controller().LeaveTeamAsync()).error;
    }
    if (error == DBErrorCode::None) {
        CloseWith(JoinType::NONE);
        co_return;
    }
    ToastFailure(error);
    LogFailure("Leave", error);
}

CommonTwoButtonPopup::Param TeamInfoPopup::KickQuestion(const std::string& userName) {
    return {"Kick Member?", "Do you want to kick\n" + Highlight(userName) + " out of your\nguild?", "Cancel",
            "Kick!"};
}

CommonTwoButtonPopup::Param TeamInfoPopup::PromoteQuestion(const std::string& userName) {
    // "Yes" takes the place that "Cancel" has in the kick question, so here agreement arrives as
    // false; RunMemberAction allows for this, and swapping the labels would invert the answer.
    return {"Make Co-leader", "Make\n" + Highlight(userName) + " to\nCo-Leader?", "Yes", "No"};
}

CommonTwoButtonPopup::Param TeamInfoPopup::DemoteQuestion(const std::string& userName) {
    return {"Demote Co-leader", "Demote \n" + Highlight(userName) + " from\nCo-Leader?", "Yes", "No"};
}

void TeamInfoPopup::OnClickKick() {
    PlayTeamClick();
    ShowingTasks().Start(RunMemberAction(MemberAction::Kick));
}

void TeamInfoPopup::OnClickMakeCoLeader() {
    PlayTeamClick();
    ShowingTasks().Start(RunMemberAction(MemberAction::Promote));
}

void TeamInfoPopup::OnClickDemoteCoLeader() {
    PlayTeamClick();
    ShowingTasks().Start(RunMemberAction(MemberAction::Demote));
}

host::Task<> TeamInfoPopup::RunMemberAction(MemberAction action) {
    if (!leaderMenu) co_return;
    // A copy, because Data may be overwritten by another Show while the question is open, and the
    // action must hit the member named in it.
    const TeamMember member = leaderMenu->Data;
    leaderMenu->Hide();
    if (platform::band::IsBlank(member.UserId)) co_return;
    const auto question = action == MemberAction::Kick      ? KickQuestion(member.UserName)
                          : action == MemberAction::Promote ? PromoteQuestion(member.UserName)
                                                            : DemoteQuestion(member.UserName);
    const auto answer =
        TwoButtonAnswer(co_await PopupUtility::ShowAsync(CommonTwoButtonPopup::kName, question));
    // The kick is confirmed by its red button, promotion and demotion by their green one.
    if (!answer || *answer != (action == MemberAction::Kick)) co_return;
    DBErrorCode error;
    {
        const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
        // The cases cover the whole enum, so error is set on each path; a new action needs its own
        // case here and its own question above.
        switch (action) {
            case MemberAction::Kick:
                error = (co_await Controller().KickMemberAsync(member.UserId, member.UserName)).error;
                break;
            case MemberAction::Promote:
                error = (co_await Controller().PromoteMemberAsync(member.UserId)).error;
                break;
            case MemberAction::Demote:
                error = (co_await Controller().DemoteMemberAsync(member.UserId)).error;
                break;
        }
    }
    if (error == DBErrorCode::None) {
        co_await UpdateTeamDataAndUpdateUI();
    } else {
        ToastFailure(error);
    }
}

// On failure the old teamInfo and rows stay on screen. A team that no longer exists is logged but
// raises no toast.
host::Task<> TeamInfoPopup::UpdateTeamDataAndUpdateUI() {
    platform::band::DBResult<Team> result;
    {
        const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
        // Forced: the change just made must show, not the record fetched a moment ago.
        result = co_await Controller().GetTeamInfoAsync(teamId, true);
    }
    if (result.Succeeded()) {
        teamInfo = std::move(result.data);
        UpdateTeamInfo();
        co_return;
    }
    LogFailure("UpdateTeamDataAndUpdateUI", result.error);
    if (result.error != DBErrorCode::NotExistTeamID) ToastFailure(result.error);
}

// Presses that allow no action are ignored without a sound: rows of a foreign team, the player's
// own row, and members of equal or higher rank. A co-leader pressing another co-leader therefore
// gets no menu, and a menu that does open can at least offer the kick.
void TeamInfoPopup::OnClickTeamMember(const TeamMember& member, glm::vec3 clickPos) {
    const auto me = Controller().MyData();
    if (me.TeamId != teamId || me.UId == member.UserId) return;
    const MemberRank mine = MyRank();
    if (mine < MemberRank::CoLeader || member.Rank >= mine) return;
    PlayTeamClick();
    if (leaderMenu) leaderMenu->Show(clickPos, member);
}

}  // namespace game::team
