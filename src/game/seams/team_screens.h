#pragma once
// Where other features open the team feature's screens: the rows of the ranking lists open a
// team's details from their team bubble. The team feature fills it at start-up; empty, the
// bubble's tap opens nothing (teams switched off).
//
// `openTeamInfo(teamId, whereOpened, onClose)` shows that team's details; `onClose` gets how the
// player answered on joining (`TeamJoinAnswer`). `goToTeamTab` moves the main page to its team
// tab when the main page is the current page (the main page fills it). `renamePlayer()` opens
// the player-name popup, holding the current name when the player has one (the settings' "Change
// name", shown only while it is filled).
//
// `renamed` is walked by the player-name popup once a new name is kept: each feature that shows
// the player's name to others sends it on (the events resubmit their score, so their groups show
// it). Its steps start their work and return at once.

#include <functional>
#include <string>

#include "game/seams/seam.h"
#include "host/core/app.h"

namespace game {

enum class TeamJoinAnswer { None = 0, Pending = 1, Join = 2 };

// One feature's answer to a new player name.
struct RenameStep {
    std::string feature;
    int order = 0;
    std::function<void()> tell;
};

struct TeamScreensSeam {
    std::function<void(const std::string& teamId, const std::string& whereOpened,
                       std::function<void(TeamJoinAnswer)> onClose)>
        openTeamInfo;
    std::function<void()> goToTeamTab;
    std::function<void()> renamePlayer;
    Seam<RenameStep> renamed;

    static TeamScreensSeam& Get() { return host::App::Get().Service<TeamScreensSeam>(); }

    // Opens the details and, when the player joined from them, the team tab.
    static void ShowTeamInfo(const std::string& teamId, const std::string& whereOpened) {
        TeamScreensSeam& seam = Get();
        if (!seam.openTeamInfo) return;
        seam.openTeamInfo(teamId, whereOpened, [](TeamJoinAnswer answer) {
            if (answer != TeamJoinAnswer::Join) return;
            if (auto& goToTab = Get().goToTeamTab) goToTab();
        });
    }
};

}  // namespace game
