#include "game/team/team_registration.h"

#include "foundation/storage/player_prefs.h"
#include "game/logs/log_helper.h"
#include "game/seams/cloud_save.h"
#include "game/seams/inbox.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "game/seams/team_screens.h"
#include "game/team/team_chat.h"
#include "game/team/team_edit.h"
#include "game/team/team_info_popup.h"
#include "game/team/team_popups.h"
#include "game/team/team_rules.h"
#include "game/team/team_setup.h"
#include "game/team/team_tab.h"
#include "host/core/app.h"
#include "platform/team/band.h"
#include "platform/team/team_db_controller.h"
#include "ui/badge/badge.h"

namespace game {

namespace {

constexpr const char* kFeature = "team";

// The team tutorial's stored mark (only 1 counts as cleared).
bool IsTeamTutorialClear() {
    return foundation::StoredPreferences().GetInt("team_tutorial_clear", 0) == 1;
}

bool TabBadgeShows() {
    auto& badges = ui::BadgeManager::Instance();
    return badges.GetLastNodesCount(ui::BadgeType::RedDot(), "team/send_heart") > 0 ||
           badges.GetLastNodesCount(ui::BadgeType::GreenDot(), "team/join_req") > 0 ||
           badges.HasBadge(ui::BadgeType::GreenDot(), "team/req_heart");
}

// A won level's number goes to the team service first of the services told of it, as both
// scores; its answer is not used.
host::Task<> SendWonLevel(int reachedLevel) {
    const ANRLoggingTimeTracker::Scope tracker("TeamDBController.Instance.UpdateMyScoreAsync");
    (void)co_await platform::band::TeamDBController::Instance().UpdateMyScoreAsync(reachedLevel,
                                                                                   reachedLevel);
}

}  // namespace

void RegisterTeam(host::App& app) {
    team::InstallTeam(app);

    auto& page = app.Service<MainPageSeam>();
    page.tabs.Add({.feature = kFeature,
                   .order = 100,
                   .tab = "Team",
                   .prefab = "team/team_tab",
                   .button = "team/team_tab_button"});
    page.tabBadges.Add({.feature = kFeature, .order = 100, .tab = "Team", .shows = &TabBadgeShows});
    // The player's team state is read again on the way through the transit page (the page goes
    // before the answer comes, so the team's own scope runs it).
    page.transit.Add({.feature = kFeature, .order = 100, .start = [] {
                          team::TeamTasks().Start(
                              platform::band::TeamDBController::Instance().UpdateMyInfoAsync());
                      }});
    // Between the win streak's tutorial and the season pass's.
    page.tutorials.Add(
        {.feature = kFeature,
         .order = 350,
         .due =
             [] { return platform::band::TeamDBController::Instance().IsOpen() && !IsTeamTutorialClear(); },
         .popup = "TeamTutorialPopup"});

    // Other features' team bubbles open a team's details here.
    app.Service<TeamScreensSeam>().openTeamInfo = [](const std::string& teamId,
                                                     const std::string& whereOpened,
                                                     std::function<void(TeamJoinAnswer)> onClose) {
        team::TeamInfoPopup::OpenPopup(teamId, whereOpened, [onClose](std::optional<team::JoinType> result) {
            if (!onClose) return;
            onClose(!result ? TeamJoinAnswer::None : static_cast<TeamJoinAnswer>(static_cast<int>(*result)));
        });
    };

    // An empty inbox asks the team for lives, or offers to find a team.
    app.Service<InboxSeam>().inTeam = [] { return platform::band::TeamDBController::Instance().HasTeam(); };

    app.Service<TeamScreensSeam>().renamePlayer = [] {
        auto& teams = platform::band::TeamDBController::Instance();
        if (teams.IsMyUserExist())
            team::PopupUtility::Show(team::InputNamePopup::kName, teams.MyData().Name);
        else
            team::PopupUtility::Show(team::InputNamePopup::kName);
    };

    app.Service<LevelEndSeam>().reported.Add({.feature = kFeature, .order = 100, .run = &SendWonLevel});

    app.Service<CloudSaveSeam>().slices.Add({
        .feature = kFeature,
        .order = 1450,
        .write =
            [](UserGlobalData& data) {
                const std::string name = team::BandCustom::MyUserNameCached();
                data.myUserName = name.empty() ? std::nullopt : std::optional<std::string>(name);
                data.isFirstJoinRewarded = team::TeamChatUI::IsFirstJoinRewarded();
            },
        .apply =
            [](const UserGlobalData& data) {
                if (data.myUserName && !platform::band::IsBlank(*data.myUserName))
                    team::BandCustom::SetMyUserNameCached(*data.myUserName);
                team::TeamChatUI::SetIsFirstJoinRewarded(data.isFirstJoinRewarded);
            },
    });
}

}  // namespace game
