/*
 * Runs the views of a player without a team: the list, the search and the create form. List and
 * search share TeamTableView, which feeds its table from teams; a load replaces that vector and
 * then calls RefreshRows. A press on a row climbs from TeamListItem to the view above it, which
 * opens the team's popup and redraws the rows when that closes. The create form passes its checks
 * in order before the server is asked, and is reset only after success.
 */
#include "game/team/team_list.h"

#include <fmt/format.h>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/utility/random.h"
#include "game/economy/popups/popup_parts.h"
#include "game/logs/log_helper.h"
#include "game/team/team_chat.h"
#include "game/team/team_info_popup.h"
#include "game/team/team_text.h"
#include "game/team/team_widgets.h"
#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "platform/team/team_db_controller.h"
#include "ui/list/table_view.h"

namespace game::team {

using platform::band::DBErrorCode;
using platform::band::Team;
using platform::band::TeamDBController;

namespace {

// Create, end and remove calls find the same log process by this key, so all of them must use it.
constexpr const char* kCreateZone = "teamscene_create";
constexpr int kListCount = 100;

TeamDBController& Controller() {
    return TeamDBController::Instance();
}

}  // namespace

// ---- TeamListItem

void TeamListItem::SetData(const Team& teamInfo) {
    SetPlayerText(teamName, teamInfo.Name);
    SetSprite(teamBadge, FindSprite(Controller().GetTeamBadgeSpriteKey(teamInfo.BadgeIndex)));
    SetText(memberCount, fmt::format("{}/{}", teamInfo.CurrentMemberCount, teamInfo.MaxMemberCount));
    teamId = teamInfo.UId;
    // Pending only changes the look; the button still reacts, and the view that receives the press
    // decides what happens.
    const bool pending = Controller().IsPendingTeamId(teamId);
    SetSprite(btnImage, FindSprite(pending ? "bt_team_gray" : "bt_team_green"));
    SetText(btnTM, pending ? "Pending" : "Join");
}

void TeamListItem::OnClickJoin() {
    PlayTeamClick();
    // The row does not join by itself: it hands its id to the nearest ancestor that listens. With
    // none above it, the press only makes its sound.
    if (auto* listener = FindInAncestors<ITeamButtonListener>(GetNode())) listener->OnClickTeamButton(teamId);
}

// ---- the table both lists share

void TeamTableView::OnEnable() {
    if (!tableView) return;
    // Zero rows until teams holds a value, so the table can be refreshed before the first answer.
    tableView->onGetTotalCellItemCount = [this] { return teams ? static_cast<int>(teams->size()) : 0; };
    tableView->onGetCellItemSize = [](int) { return glm::vec2(kRowWidth, kRowHeight); };
    tableView->onGetCellItem = [this](int index) { return GetCell(index); };
    // Rows leaving the table go back to the pool, from which GetCell takes them.
    released_ = tableView->onReleaseCellItem.Connect(
        [](host::Node& cell) { foundation::Pool::AbandonImmediate(cell); });
}

void TeamTableView::OnDisable() {
    released_.Reset();
    if (!tableView) return;
    tableView->onGetTotalCellItemCount = {};
    tableView->onGetCellItemSize = {};
    tableView->onGetCellItem = {};
}

host::Node* TeamTableView::GetCell(int index) {
    if (!tableView || !tableView->content || !teams || index >= static_cast<int>(teams->size()))
        return nullptr;
    auto* row = foundation::Pool::GetItem<TeamListItem>(TeamListItem::kItem, tableView->content.Get());
    if (!row) return nullptr;
    row->GetNode().SetLocalScale(glm::vec3(1));
    row->SetData((*teams)[static_cast<std::size_t>(index)]);
    return &row->GetNode();
}

void TeamTableView::RefreshRows() {
    // The callbacks are empty while the view is disabled, so a refresh arriving then is dropped;
    // the new teams are kept for a later one.
    if (tableView && tableView->onGetCellItem) tableView->RefreshAll(false, 0, 0, 0);
}

// Shows the kept rows first, so the view is not blank during the wait and the request. The
// answer's teams then replace the old ones even on failure, which is why the caller needs the
// returned flag to tell an empty list from a failed one.
host::Task<bool> TeamTableView::UpdateList() {
    if (teams) RefreshRows();
    if (!Controller().IsTeamDBValid()) co_await host::WaitUntil([] { return Controller().IsTeamDBValid(); });
    auto result = co_await Controller().GetTeamListAsync({}, kListCount, false);
    teams = std::move(result.data.Teams);
    RefreshRows();
    co_return result.Succeeded();
}

void TeamTableView::OpenTeam(const std::string& teamId, const char* whereOpen) {
    // The popup can outlive this view, hence the handle.
    host::Handle<TeamTableView> self(this);
    TeamInfoPopup::OpenPopup(teamId, whereOpen, [self](std::optional<JoinType> result) {
        // The rows are redrawn because the visit may have changed which teams are pending, and
        // SetData reads that state anew.
        if (self && self->IsActiveAndEnabled()) self->RefreshRows();
        // The toast stands outside the check above, so it appears even when the view is gone.
        if (result == JoinType::PENDING) Toast(kPendingText);
    });
}

// ---- TeamListUI

void TeamListUI::OnEnable() {
    // The base must set the table callbacks first, since Load may refresh the kept rows straight
    // away.
    TeamTableView::OnEnable();
    Tasks().Start(Load());
}

host::Task<> TeamListUI::Load() {
    // A failed answer lists nothing either, but says nothing of the guilds there are.
    const bool answered = co_await UpdateList();
    const bool noneYet = answered && teams && teams->empty();
    SetShown(emptyNotice, noneYet);
    auto* screens = FindInAncestors<TeamScreens>(GetNode());
    if (!screens) co_return;
    screens->SetNoGuildsYet(noneYet);
    // While the tutorial's nudge offers to found the first guild, the notice does not offer it twice.
    if (emptyNotice)
        if (host::Node* create = emptyNotice->FindChild("Create"))
            create->SetActive(!screens->TutorialNudgeShown());
}

void TeamListUI::Redraw() {
    // Activating the node can run OnEnable, which starts a Load of its own. Closing the tasks
    // after that leaves one load running instead of two.
    if (!GetNode().IsActiveSelf()) GetNode().SetActive(true);
    Tasks().Close();
    Tasks().Start(Load());
}

void TeamListUI::OnClickCreate() {
    if (auto* screens = FindInAncestors<TeamScreens>(GetNode()); screens && screens->topNodeHandler)
        screens->topNodeHandler->OnClickTab(static_cast<int>(TabIndex::Create));
}

// Drops the cells but keeps teams, so the next load can show the old rows at once; the search's
// Abandon empties both.
void TeamListUI::Abandon() {
    Tasks().Close();
    if (tableView) tableView->ClearAllCells();
}

void TeamListUI::OnClickTeamButton(const std::string& teamId) {
    if (Controller().IsPendingTeamId(teamId)) {
        Toast(kPendingText);
        return;
    }
    OpenTeam(teamId, "ByTeams");
}

// ---- TeamSearchUI

void TeamSearchUI::OnEnable() {
    TeamTableView::OnEnable();
    // From here on teams holds a value, so ShowSuggestion treats "not searched yet" like an empty
    // result.
    if (!teams) teams.emplace();
    if (!Controller().IsConnected()) return;
    if (teams->empty()) RefreshRows();
    ShowSuggestion();
}

void TeamSearchUI::ShowSuggestion() {
    SetShown(suggestion, teams && teams->empty());
}

void TeamSearchUI::OnClickSearch() {
    PlayTeamClick();
    const std::string text = searchText ? searchText->Text() : std::string();
    // Counts UTF-16 units, not bytes: "été" counts 3 and passes, though it takes 5 bytes in UTF-8,
    // while "ab" counts 2 and is refused.
    if (Utf16Length(text) < kMinSearchLength) {
        Toast("At least 3 characters needed!");
        return;
    }
    Tasks().Start(Search(text));
}

host::Task<> TeamSearchUI::Search(std::string text) {
    platform::band::DBResult<platform::band::TeamList> result;
    {
        // Unlike the list load, a search locks the screen until its answer is in; the block ends
        // before the rows are redrawn.
        const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
        result = co_await Controller().SearchTeamAsync(text, {}, kListCount);
    }
    teams = std::move(result.data.Teams);
    RefreshRows();
    ShowSuggestion();
    if (teams->empty()) Toast("No Results!");
}

void TeamSearchUI::OnClickShow() {
    PlayTeamClick();
    // No screen lock covers this load, so a second press can come while it runs; the earlier task
    // is dropped before the new one starts.
    Tasks().Close();
    Tasks().Start(Show());
}

host::Task<> TeamSearchUI::Show() {
    co_await UpdateList();
    ShowSuggestion();
}

void TeamSearchUI::Redraw() {
    Abandon();
}

void TeamSearchUI::Abandon() {
    teams.emplace();
    if (tableView) tableView->ClearAllCells();
}

void TeamSearchUI::OnClickTeamButton(const std::string& teamId) {
    // No pending check as in TeamListUI: the popup opens anyway and shows its own disabled
    // "Pending" button.
    OpenTeam(teamId, "BySearch");
}

// ---- TeamCreateUI

void TeamCreateUI::Start() {
    // Picked once, ahead of the first Setup in Redraw, so later redraws do not change the badge
    // under the player.
    if (teamEditHolder)
        teamEditHolder->teamData.BadgeIndex = foundation::SharedRandom().Next(kRandomBadgeCount);
    Redraw();
}

void TeamCreateUI::Redraw() {
    if (teamEditHolder) teamEditHolder->Setup(this);
    if (createButton) createButton->SetInteractable(true);
}

void TeamCreateUI::OnEnable() {
    LogHelper::CreateChanceLoggerIfNotExist(kCreateZone, common_log::How::ICON_TOUCH);
}

void TeamCreateUI::OnDisable() {
    LogHelper::RemoveChanceProcessIfExist(kCreateZone);
}

void TeamCreateUI::OnClickCreate() {
    PlayTeamClick();
    // Not this view's own scope: the new team's arrival switches the tab to the member views,
    // which hides this one, and the create must still run to its end, where the price is taken.
    TeamTasks().Start(Create());
}

host::Task<> TeamCreateUI::Create() {
    if (!teamEditHolder) co_return;
    // Creates the log process again if the one from OnEnable has ended since; with one in place it
    // changes nothing.
    LogHelper::CreateChanceLoggerIfNotExist(kCreateZone, common_log::How::ICON_TOUCH);
    LogHelper::ChanceClassification(kCreateZone, common_log::Classification::USECOIN, "create");
    const std::string name = teamEditHolder->teamData.Name;
    if (Utf16Length(name) < 3) {
        Toast("Guild name should be at least three characters!");
        co_return;
    }
    std::string failMessage;
    // Comes before the name prompt, so a player who cannot create a team is not asked for a name
    // first. A blank reason stops the create without a toast.
    if (!Controller().GetBand()->BeforeCreateMyTeam(failMessage)) {
        if (!platform::band::IsBlank(failMessage)) Toast(failMessage);
        co_return;
    }
    if (!Controller().IsMyUserExist()) {
        const ui::HandlerParam named = co_await PopupUtility::ShowAsync(InputNamePopup::kName);
        const auto* userName = std::any_cast<std::string>(&named);
        // The form is checked again because it may have been destroyed while the name popup was
        // open.
        if (!userName || userName->empty() || !teamEditHolder) co_return;
    }
    co_await CreateTeam(teamEditHolder->teamData);
}

// Takes the team by value, so later edits in the form cannot change what is checked and sent while
// this coroutine is suspended.
host::Task<> TeamCreateUI::CreateTeam(Team team) {
    if (BadWordFilter::IsContainBadWord(team.Name)) {
        Toast("Invalid name. Please type another one.");
        co_return;
    }
    if (BadWordFilter::IsContainBadWord(team.Description)) {
        Toast("Invalid description. Please type another one.");
        co_return;
    }
    DBErrorCode error;
    {
        const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
        error = (co_await Controller().CreateMyTeamAsync(team.Name, team.Description, team.BadgeIndex,
                                                         team.MinLevel, team.IsClosed))
                    .error;
    }
    if (error == DBErrorCode::None) {
        LogHelper::EndChanceProcessIfExist(kCreateZone, "success");
        // Only success empties the form and deactivates the view; after a failure the entries
        // stay, so the player can correct them and try again.
        if (teamEditHolder) teamEditHolder->UpdateInfoToDefault();
        Deactivate();
    } else {
        ToastFailure(error);
    }
}

}  // namespace game::team
