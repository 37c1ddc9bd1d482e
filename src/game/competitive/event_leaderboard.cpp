/*
 * Drives a group ranking from fetch to tap. Refreshing the root makes the handler empty the table,
 * report loading and start a coroutine that fetches the group; the answer fills the table, and the
 * pinned copies of the player's row are placed last. State changes and row taps travel the other
 * way, up the node tree to an ancestor with the listener interface, so rows and handler must sit
 * below the root. Init has to set the user before Refresh, or the list goes straight to
 * disconnected. Team tracking runs apart from this, on one state object kept by the app.
 */
#include "game/competitive/event_leaderboard.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "game/economy/popups/popup_parts.h"
#include "game/logs/log_helper.h"
#include "game/seams/team_screens.h"
#include "host/core/app.h"
#include "host/scene/node.h"
#include "platform/team/team_db_controller.h"
#include "ui/list/table_view.h"
#include "ui/ranking/hover_bubble.h"
#include "ui/ranking/ranking_helpers.h"

namespace game {

namespace {

using foundation::Debugger;
using host::Node;
using ui::ranking::Extensions;

// Kept as an app service, so the static TeamDelegate functions share one last known id, signal and
// subscription. The id starts as a placeholder, so the first real team id counts as a change.
struct TeamDelegateState {
    std::string beforeTeamId = TeamDelegate::kBeforeTeamId;
    host::Signal<const std::string&> onChangeTeam;
    host::Subscription listening;

    static TeamDelegateState& Get() { return host::App::Get().Service<TeamDelegateState>(); }
};

}  // namespace

// ---- VardaRushItem

void VardaRushItem::OnPointerClick(host::input::PointerEvent&) {
    PlayClickSound();
    auto* listener = Extensions::GetComponentInParentRecursive<IVardaRushItemClickListener>(GetNode());
    if (!listener) return;
    // The own row is tested first, so it scrolls even when the player has a team. Another player's
    // row without a team makes the sound and nothing more.
    if (IsMyItem()) {
        listener->OnClickMyVardaRushItem(Data, MyPosition());
    } else if (HasTeam()) {
        listener->OnClickVardaRushItem(Data, MyPosition());
    }
}

// ---- VardaRushItemCreator

void VardaRushItemCreator::Destroy(Node& row) {
    foundation::Pool::AbandonImmediate(row);
}

// ---- VardaRushTableView

std::string VardaRushTableView::Name() const {
    return GetNode().name;
}

void VardaRushTableView::SetActiveObject(bool active) {
    GetNode().SetActive(active);
}

host::Node* VardaRushTableView::MakeRow(Node& content, int index) {
    VardaRushItem* row = ItemCreator().Create(content, itemDatas[static_cast<std::size_t>(index)]);
    return row ? &row->GetNode() : nullptr;
}

void VardaRushTableView::FocusOnTop() {
    if (itemDatas.empty()) return;
    if (ui::TableView* table = tableView.Get()) table->FocusItem(0, 0, 0);
}

void VardaRushTableView::ScrollToItem(int index) {
    if (ui::TableView* table = tableView.Get()) table->FocusItem(index, 0, 0.5f);
}

// The data goes first, so RowCount() is already zero when the cells are cleared.
void VardaRushTableView::Abandon() {
    itemDatas = dummyEmptyDatas;
    if (ui::TableView* table = tableView.Get()) table->ClearAllCells();
    PrepareMyItem();
}

// Asking for a pinned row creates it if it does not exist yet, so this also builds both copies,
// hidden, before there is data for them.
void VardaRushTableView::PrepareMyItem() {
    if (VardaRushItem* top = MyItemTop()) top->GetNode().SetActive(false);
    if (VardaRushItem* bottom = MyItemBottom()) bottom->GetNode().SetActive(false);
}

void VardaRushTableView::UpdateMyItem() {
    VardaRushItem* top = MyItemTop();
    VardaRushItem* bottom = MyItemBottom();
    if (!HasRank()) {
        if (top) top->GetNode().SetActive(false);
        if (bottom) bottom->GetNode().SetActive(false);
        return;
    }
    const VardaItemRef mine = MyItemData();
    if (top) top->SetData(mine);
    if (bottom) bottom->SetData(mine);
    CheckAndActiveMyItem();
}

// Shows a pinned copy when the real row has left the view on that side. With zero offsets,
// viewLower 200, viewHeight 800 and rowHeight 100, a rowLower of 150 shows the bottom copy, 950
// shows the top one (above 900), and 500 hides both. When there is no data or no place for the
// row, both copies stay as they were.
void VardaRushTableView::CheckAndActiveMyItem() {
    const VardaItemRef mine = MyItemData();
    if (itemDatas.empty() || !mine) return;
    // Ranks count from one and rows from zero: rank 8 is row 7.
    const std::optional<RowPlace> place = PlaceOf(mine->Rank() - 1);
    if (!place) return;
    const float viewLower = place->viewLower - pinnedBottomOffset;
    if (VardaRushItem* bottom = MyItemBottom()) bottom->GetNode().SetActive(place->rowLower < viewLower);
    if (VardaRushItem* top = MyItemTop())
        top->GetNode().SetActive(place->rowLower >
                                 viewLower + place->viewHeight - place->rowHeight + pinnedTopOffset);
}

VardaRushItem* VardaRushTableView::MyItemTop() {
    if (VardaRushItem* row = myItemTop_.Get()) return row;
    return MakePinned(myItemsTopRoot.Get(), true);
}

VardaRushItem* VardaRushTableView::MyItemBottom() {
    if (VardaRushItem* row = myItemBottom_.Get()) return row;
    return MakePinned(myItemsBottomRoot.Get(), false);
}

// The pinned rows hang from the top edge or stand on the bottom edge of their parents.
VardaRushItem* VardaRushTableView::MakePinned(Node* parent, bool top) {
    if (!parent) return nullptr;
    // Created without data; UpdateMyItem fills it later.
    VardaRushItem* row = ItemCreator().Create(*parent, nullptr);
    if (!row) return nullptr;
    Node& node = row->GetNode();
    host::RectTransform& rect = node.EnsureRect();
    rect.pivot = {0.5f, 0.5f};
    rect.anchorMin = rect.anchorMax = {0.5f, top ? 1.0f : 0.0f};
    // Half the height, measured from the middle pivot, sets the row flush with the edge: a row 120
    // high gets -60 at the top and 60 at the bottom.
    rect.anchoredPosition = {0, top ? -rect.sizeDelta.y / 2 : rect.sizeDelta.y / 2};
    myListItemRect = &node;
    (top ? myItemTop_ : myItemBottom_) = row;
    return row;
}

// ---- VardaRushHandler

void VardaRushHandler::SetState(VardaRushState state) {
    if (state == state_) return;
    // Stored before the listener is told, so a listener that reads State() gets the new value.
    state_ = state;
    // Searched until one is found, then kept, so the handler must stay under that same ancestor.
    if (!stateListener_)
        stateListener_ = Extensions::GetComponentInParentRecursive<IVardaRushStateListener>(GetNode());
    if (stateListener_) stateListener_->OnChangeRushState(state);
}

void VardaRushHandler::Abandon() {
    SetState(VardaRushState::None);
    fetches_.Close();
}

void VardaRushHandler::Redraw() {
    Debugger::Verbose("------ VardaRushHandler :: Redraw");
    // The old fetch is dropped before the table is emptied, so a late answer cannot refill it.
    fetches_.Close();
    if (VardaRushTableView* table = tableView.Get()) table->Abandon();
    if (!vardaUser) {
        SetState(VardaRushState::Disconnected);
        return;
    }
    SetState(VardaRushState::Loading);
    fetches_.Start(UpdateList(tableView));
}

void VardaRushHandler::ScrollToItem(int index) {
    if (VardaRushTableView* table = tableView.Get()) table->ScrollToItem(index);
}

host::Task<> VardaRushHandler::UpdateList(host::Handle<VardaRushTableView> target) {
    Debugger::Verbose("------ VardaRushHandler :: UpdateList");
    if (VardaRushTableView* table = target.Get()) table->PrepareMyItem();
    // A local reference keeps this fetch on the user it began with, even if Init sets another
    // during the wait.
    host::Ref<platform::varda::IVardaUser> user = vardaUser;
    ANRLoggingTimeTracker& tracker = ANRLoggingTimeTracker::Get(kTrackerName);
    std::optional<platform::varda::LeaderboardData> result;
    try {
        result = co_await platform::varda::VardaHelper::Instance().GetLeaderboardData(*user);
    } catch (...) {
        tracker.Dispose();
        throw;
    }
    tracker.Dispose();
    // Looked up again after the wait, because the table may have gone in the meantime.
    VardaRushTableView* table = target.Get();
    if (result) {
        Debugger::Verbose("------------ VardaRushHanlder :: State is Connected");
        itemDatas = result->itemDatas;
        if (table) {
            table->SetActiveObject(true);
            table->SetItemDatas(itemDatas);
        }
        SetState(VardaRushState::Connected);
    } else {
        Debugger::Verbose("------------ VardaRushHanlder :: State is Disconnected");
        SetState(VardaRushState::Disconnected);
    }
    // Rows come before the pinned copies, whose visibility depends on where the real row lies.
    // After a failed fetch the table is still empty from Redraw, so this draws no rows.
    if (table) {
        table->RefreshAll();
        table->UpdateMyItem();
    }
}

// ---- VardaRushRoot

void VardaRushRoot::Init(platform::varda::IVardaUser* user) {
    if (VardaRushStateIndicator* indicator = stateIndicator.Get()) indicator->Init();
    if (VardaRushHandler* handler = vardaRush.Get())
        handler->Init(host::Ref<platform::varda::IVardaUser>(user));
}

void VardaRushRoot::Refresh() {
    if (VardaRushHandler* handler = vardaRush.Get()) {
        // Abandon resets the state to None, so the Redraw after it reports Loading again even if
        // the list was already loading; SetState would otherwise swallow the repeat.
        handler->Abandon();
        handler->Redraw();
    }
}

void VardaRushRoot::Abandon() {
    if (VardaRushHandler* handler = vardaRush.Get()) handler->Abandon();
}

void VardaRushRoot::OnClickVardaRushItem(const VardaItemRef& data, glm::vec2 position) {
    if (!data) return;
    const std::optional<platform::TeamInfo> team = data->GetTeamInfo();
    if (!team || team->teamId.empty()) return;
    if (auto* badge = teamBubbleBadge.Get())
        badge->sprite = TeamDelegate::GetTeamBadgeSprite(team->TeamBadge());
    // The team id travels as the bubble's data and comes back in OnClickShowTeamBubble when the
    // bubble is tapped.
    if (ui::ranking::HoverBubble* bubble = showTeamBubble.Get())
        bubble->ShowWithData({position.x, position.y, 0}, team->teamId);
}

void VardaRushRoot::OnClickMyVardaRushItem(const VardaItemRef& data, glm::vec2) {
    if (!data) return;
    if (VardaRushHandler* handler = vardaRush.Get()) handler->ScrollToItem(data->Rank() - 1);
}

void VardaRushRoot::OnChangeRushState(VardaRushState state) {
    if (VardaRushStateIndicator* indicator = stateIndicator.Get()) indicator->ChangeState(state);
    if (StateChanged.HasListeners()) StateChanged.Emit(state);
}

void VardaRushRoot::OnClickShowTeamBubble(const std::any& data) {
    // The pointer form of any_cast gives null for another type instead of throwing; the id is then
    // empty.
    const auto* teamId = std::any_cast<std::string>(&data);
    TeamDelegate::ShowTeamInfoPopup(teamId ? *teamId : std::string());
}

void VardaRushRoot::OnEnable() {
    if (ui::ranking::HoverBubble* bubble = showTeamBubble.Get())
        bubbleClicked_ =
            bubble->OnClickBubble.Connect([this](const std::any& data) { OnClickShowTeamBubble(data); });
}

void VardaRushRoot::OnDisable() {
    // The callback captures this root, so it is disconnected whenever the root is disabled.
    bubbleClicked_.Reset();
}

// ---- TeamDelegate

void TeamDelegate::Init() {
    TeamDelegateState& state = TeamDelegateState::Get();
    // A second call changes nothing while the first subscription stands.
    if (state.listening.IsConnected()) return;
    state.listening = platform::band::TeamDBController::Instance().OnMyDataValueChanged->AddListener(
        [](const platform::band::User& user, const platform::band::Team& team) {
            OnChangeMyTeamData(user, team);
        });
}

void TeamDelegate::OnChangeMyTeamData(const platform::band::User&, const platform::band::Team& team) {
    TeamDelegateState& state = TeamDelegateState::Get();
    if (team.UId == state.beforeTeamId) return;
    // Stored before the signal, so listeners calling BeforeTeamId() already get the new id. News
    // of teams a, a, b emits for the first a and for b.
    state.beforeTeamId = team.UId;
    if (state.onChangeTeam.HasListeners()) state.onChangeTeam.Emit(state.beforeTeamId);
}

std::string TeamDelegate::MyTeamId() {
    std::string teamId = platform::band::TeamDBController::Instance().MyData().TeamId;
    // Reading the id also records it, so later news of the same team emits nothing. The raw id is
    // stored, even when empty; the placeholder goes to the caller alone.
    TeamDelegateState::Get().beforeTeamId = teamId;
    return teamId.empty() ? std::string(kNoTeamId) : teamId;
}

const std::string& TeamDelegate::BeforeTeamId() {
    return TeamDelegateState::Get().beforeTeamId;
}

host::Signal<const std::string&>& TeamDelegate::OnChangeTeam() {
    return TeamDelegateState::Get().onChangeTeam;
}

std::string TeamDelegate::TeamBadgeSpriteName(int badgeIndex) {
    // Index 0 gives 01, 9 gives 10, and 99 gives 100, since the width is a minimum.
    return fmt::format("img_teamBadge_{:02}", badgeIndex + 1);
}

const host::render::Sprite* TeamDelegate::GetTeamBadgeSprite(int badgeIndex) {
    return FindSprite(TeamBadgeSpriteName(badgeIndex));
}

void TeamDelegate::ShowTeamInfoPopup(const std::string& teamId) {
    TeamScreensSeam::ShowTeamInfo(teamId, VardaRushRoot::kWhereOpened);
}

}  // namespace game
