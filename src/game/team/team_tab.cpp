#include "game/team/team_tab.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/timer_manager.h"
#include "game/economy/popups/popup_parts.h"
#include "game/logs/log_helper.h"
#include "game/team/team_edit.h"
#include "game/team/team_popups.h"
#include "game/team/team_rules.h"
#include "game/team/team_timers.h"
#include "game/team/team_widgets.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "platform/team/team_db_controller.h"
#include "ui/badge/badge.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game::team {

using platform::band::ChatMessage;
using platform::band::ChatType;
using platform::band::TeamDBController;

namespace {

TeamDBController& Controller() {
    return TeamDBController::Instance();
}

constexpr const char* kJoinAGuildText = "Join a guild!";
constexpr const char* kFoundFirstGuildText = "Create a guild!";

// The team tutorial's stored mark (only 1 counts as cleared).
bool IsTeamTutorialClear() {
    return foundation::StoredPreferences().GetInt("team_tutorial_clear", 0) == 1;
}

void SetShownNode(const host::Handle<host::Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}

// Without a guild there is nothing to ask for or answer: the tab's dots of the guild go.
void ClearTeamBadges() {
    auto& badges = ui::BadgeManager::Instance();
    const auto green = ui::BadgeType::GreenDot();
    const auto red = ui::BadgeType::RedDot();
    if (!badges.HasBadge(green, "team/req_heart") && badges.GetLastNodesCount(red, "team/send_heart") == 0 &&
        badges.GetLastNodesCount(green, "team/join_req") == 0)
        return;
    badges.RemoveBadge(green, "team/req_heart");
    badges.ClearAllBadge(red, "team/send_heart");
    badges.ClearAllBadge(green, "team/join_req");
    RedrawTeamBadges();
}

}  // namespace

// ---- views

void TeamUIBase::Deactivate() {
    Abandon();
    GetNode().SetActive(false);
}

void TeamUIBase::Activate() {
    GetNode().SetActive(true);
}

void MyTeamUI::OnEnable() {
    if (teamInfoHolder) teamInfoHolder->Setup(Controller().TeamData());
}

// ---- TeamTopNodeHandler

void TeamTopNodeHandler::Init() {
    if (!listener) listener = FindInAncestors<ITeamTopNodeListener>(GetNode());
}

bool TeamTopNodeHandler::HasTab(int tabIndex) const {
    if (tabIndex >= 0 && tabIndex < static_cast<int>(buttons.size())) return true;
    // The row holds a button for each of the three tabs; any other index is a wiring slip.
    foundation::Debugger::LogAssert(fmt::format("TeamTopNodeHandler :: there is no tab {}", tabIndex));
    return false;
}

void TeamTopNodeHandler::OnClickTab(int tabIndex) {
    if (!HasTab(tabIndex)) return;
    PlayTeamClick();
    SetCurrentTab(static_cast<TabIndex>(tabIndex));
    if (listener) listener->OnClickTab(static_cast<TabIndex>(tabIndex));
}

void TeamTopNodeHandler::SetCurrentTab(TabIndex tabIndex) {
    const int chosen = static_cast<int>(tabIndex);
    if (!HasTab(chosen)) return;
    current_ = tabIndex;
    const auto* on = game::FindSprite("team_top_title_bg");
    const auto* off = game::FindSprite("team_top_title_bg_dimd");
    for (int k = 0; k < static_cast<int>(buttons.size()); ++k) {
        const bool selected = k == chosen;
        if (buttons[k])
            if (auto* image = buttons[k]->GetNode().GetComponent<host::render::UiImage>())
                if (const auto* sprite = selected ? on : off) image->sprite = sprite;
        // The chosen button draws above the others: its canvas sorts on its own, or, in a row
        // without canvases of their own, it is drawn last.
        if (buttonCanvases[k]) buttonCanvases[k]->overrideSorting = selected;
        if (selected && buttons[k] && !buttonCanvases[k]) buttons[k]->GetNode().SetAsLastSibling();
        if (buttonTexts[k]) buttonTexts[k]->Style().colour = selected ? textColor : textDimdColor;
    }
}

// ---- TeamScreens

void TeamScreens::Init(const host::Ref<platform::band::Band>& band) {
    foundation::TimerManager::Instance().Initialize(&TeamTimerSource::Shared());
    Controller().Initialize(band);
    KeepMyLevel();
    if (topNodeHandler) topNodeHandler->Init();
    ActiveOneOfLockUIAndUnlockUI(!Controller().IsOpen());
    OnChangeDBConnection(foundation::GlobalNetworkChecker::Instance().IsReachable());
    Tasks().Start(ConnectSocket());
}

host::Task<> TeamScreens::ConnectSocket() {
    const ANRLoggingTimeTracker::Scope tracker("TeamDBController.Instance.ManuallyConnectSocketAsync");
    (void)co_await Controller().ManuallyConnectSocketAsync();
}

void TeamScreens::OnEnable() {
    notifications_.Add(Controller().OnConnectionChanged->AddListener(
        [this](bool connected) { OnChangeDBConnection(connected); }));
    notifications_.Add(Controller().OnMyChatValueChanged->AddListener(
        [this](const std::vector<ChatMessage>& chats) { UpdateChat(chats); }));
    notifications_.Add(Controller().OnMyDataValueChanged->AddListener(
        [this](const platform::band::User& user, const platform::band::Team& team) {
            OnChangeMyData(user, team);
        }));
}

void TeamScreens::OnDisable() {
    notifications_.Clear();
}

void TeamScreens::ActiveOneOfLockUIAndUnlockUI(bool isLock) {
    SetShownNode(lockUI, isLock);
    SetShownNode(unLockUI, !isLock);
    SetShownNode(tutorial, !isLock && !IsTeamTutorialClear());
}

void TeamScreens::OnChangeDBConnection(bool connected) {
    foundation::Debugger::Verbose(
        fmt::format("team db debug TeamSceneHandler::OnChangeDBConnection {}", connected));
    if (!Controller().IsOpen()) return;
    SetShownNode(noConnection, !connected);
    SetShownNode(unLockUI, connected);
    SetShownNode(tutorial, !IsTeamTutorialClear());
    if (connected) Refresh();
}

void TeamScreens::Refresh() {
    Tasks().Start(Controller().UpdateMyInfoAsync());
}

// The team server knows my level only from what the game sends it: a won level's, and what my
// membership keeps. Until this run has won one, and where my team keeps less, the level my
// progress has reached stands for it, so that a guild I found or ask to join sees the level I am
// at, and my guild mates see it too.
void TeamScreens::KeepMyLevel() {
    auto& controller = Controller();
    if (!controller.IsOpen()) return;
    const int reached = BandCustom::ReachedLevel();
    const auto band = controller.GetBand();
    if (band->Level >= reached) return;
    band->Level = reached;
    if (controller.HasTeam()) UpdateScore(reached);
}

namespace {

host::Task<> SendScore(int level, int crown) {
    (void)co_await Controller().UpdateMyScoreAsync(level, crown);
}

}  // namespace

void TeamScreens::UpdateScore(int level, int crown) {
    TeamTasks().Start(SendScore(level, crown));
}

void TeamScreens::OnChangeMyData(const platform::band::User&, const platform::band::Team&) {
    const bool open = Controller().IsOpen();
    ActiveOneOfLockUIAndUnlockUI(!open);
    if (!open) return;
    KeepMyLevel();
    const bool hasTeam = Controller().HasTeam();
    // Only a player who just left or lost a team (or sees the views for the first time) is taken
    // to the team list: my data also changes while the player is creating a team (the name asked
    // for first is stored), and that must not pull the create view away mid-way.
    const bool landed = !hasTeam && (!shownOnce_ || hadTeam_);
    shownOnce_ = true;
    hadTeam_ = hasTeam;
    SetShownNode(soloGO, !hasTeam);
    SetShownNode(groupGO, hasTeam);
    if (!hasTeam) ClearTeamBadges();
    if (!landed) {
        // A request answered or withdrawn shows on the rows at once.
        if (TeamUIBase* shown = hasTeam ? nullptr : ViewOf(CurrentTabIndex)) shown->RefreshRows();
        return;
    }
    OnClickTab(TabIndex::Join);
    if (topNodeHandler) topNodeHandler->SetCurrentTab(TabIndex::Join);
}

TeamUIBase* TeamScreens::ViewOf(TabIndex index) const {
    switch (index) {
        case TabIndex::Join:
            return joinUI.Get();
        case TabIndex::Search:
            return searchUI.Get();
        case TabIndex::Create:
            return createUI.Get();
    }
    return nullptr;
}

void TeamScreens::OnClickTab(TabIndex tabIndex) {
    TeamUIBase* current = ViewOf(CurrentTabIndex);
    if (tabIndex != CurrentTabIndex) {
        if (current) current->Deactivate();
        CurrentTabIndex = tabIndex;
        if (TeamUIBase* next = ViewOf(tabIndex)) next->Activate();
    } else if (current) {
        current->Redraw();
    }
}

void TeamScreens::OnClickJoin() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    SetShownNode(tutorial, false);
    if (noGuildsYet_ && topNodeHandler) topNodeHandler->OnClickTab(static_cast<int>(TabIndex::Create));
}

void TeamScreens::SetNoGuildsYet(bool none) {
    noGuildsYet_ = none;
    // The nudge may stand in the tutorial by now, away from this tab: it is found by its handle.
    if (!tutorial) return;
    if (auto* label = tutorial->GetComponentInChildren<host::text::Label>(true))
        label->SetText(none ? kFoundFirstGuildText : kJoinAGuildText);
}

void TeamScreens::UpdateChat(const std::vector<ChatMessage>& chats) {
    auto& controller = Controller();
    if (!controller.IsConnected() || !controller.IsOpen()) return;
    const std::string me = controller.MyData().UId;
    const auto& members = controller.TeamData().Members;
    const auto mine = members.find(me);
    if (mine == members.end()) return;
    const auto rank = mine->second.Rank;
    auto& badges = ui::BadgeManager::Instance();
    for (const ChatMessage& chat : chats) {
        const auto& helpers = chat.HeartSenderIdList;
        if (chat.Type == ChatType::HeartRequest && chat.SenderId != me &&
            std::find(helpers.begin(), helpers.end(), me) == helpers.end()) {
            const std::string path = "team/send_heart/" + chat.UId;
            if (!badges.HasBadge(ui::BadgeType::RedDot(), path))
                badges.AddBadge(ui::BadgeType::RedDot(), path);
        } else if (rank == platform::band::MemberRank::Leader && chat.Type == ChatType::JoinRequest) {
            const std::string path = "team/join_req/" + chat.UId;
            if (!badges.HasBadge(ui::BadgeType::GreenDot(), path))
                badges.AddBadge(ui::BadgeType::GreenDot(), path);
        }
    }
    if (!foundation::TimerManager::Instance().IsRunning(TeamTimerType::TeamRequestHeartCooltime) &&
        controller.GetBand()->EnableHeartSystem())
        badges.AddBadge(ui::BadgeType::GreenDot(), "team/req_heart");
    RedrawTeamBadges();
}

// ---- the main page's tab

ui::TabType TeamTab::GetTabType() const {
    // The main page's type of value 3; tab types compare by value.
    return ui::TabType(3, "Team");
}

void TeamTab::Initialize(ui::TabSwiper& parentTabSwiper) {
    ui::Tab::Initialize(parentTabSwiper);
    bandCustom = host::MakeRef<BandCustom>();
    if (tab) tab->Init(bandCustom);
}

void TeamTab::Refresh() {
    if (tab) tab->Refresh();
}

void TeamTab::OnWillLoad() {
    ui::Tab::OnWillLoad();
    if (tab) tab->Refresh();
}

void TeamTab::OnClickHowToPlay() {
    PlayTeamClick();
    PopupUtility::Show(HowToPlayTeamPopup::kName);
}

}  // namespace game::team
