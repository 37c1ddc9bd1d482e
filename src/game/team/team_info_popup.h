#pragma once
// One team's details ("TeamInfoPopup"): its summary and members, and what the player may do
// there. An outsider may join (after a name, when the player has none); a member may leave; the
// leader and co-leaders edit the team and, from the menu that opens on a member's row, kick,
// promote or demote. Every change asks first, locks the screen while the server works and says
// why it failed. Opened by team id; the opener's callback hears how it ended (JoinType), or
// nothing when it was simply closed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/team/team_edit.h"
#include "game/team/team_popups.h"
#include "game/team/team_widgets.h"

namespace host::render {
class CanvasGroup;
}

namespace game::team {

enum class JoinType : std::int32_t { NONE = 0, PENDING = 1, JOIN = 2 };

// The member menu: appears at a row, hides by itself after 2 s, on a press elsewhere, or when
// one of its entries is chosen.
class MemberMenu : public host::Component {
  public:
    static constexpr double kShowSeconds = 2.2;

    host::Handle<host::Node> scaleRoot;
    host::Handle<host::Node> kick;
    host::Handle<host::Node> makeCoLeader;
    host::Handle<host::Node> demoteCoLeader;
    host::Handle<host::render::CanvasGroup> canvasGroup;
    host::Handle<host::Node> blocker;  // a clear press-catcher behind the menu
    TeamMember Data;

    void Show(glm::vec3 pos, const TeamMember& data);
    void Hide();
    // Which entries the player's rank allows on `target`.
    void UpdateUI(const TeamMember& target);

  private:
    host::Task<> Appear();
    host::TaskScope showing_{"MemberMenu"};
};

class TeamInfoPopup : public TeamPopupHandler, public ITeamMemberClickListener {
  public:
    static constexpr const char* kName = "TeamInfoPopup";
    static constexpr float kRowWidth = 560;
    static constexpr float kRowHeight = 96;

    struct Param {
        Team teamInfo;
        std::string zone;
    };
    using CloseCallback = std::function<void(std::optional<JoinType>)>;

    host::Handle<TeamInfoHolder> teamInfoHolder;
    host::Handle<ui::TableView> tableView;
    host::Handle<host::Node> notMemberBtnGroup;
    host::Handle<host::Node> memberBtnGroup;
    host::Handle<host::Node> editBtn;
    host::Handle<host::controls::Button> joinBtn;
    host::Handle<host::text::Label> joinBtnTM;
    host::Handle<MemberMenu> leaderMenu;

    std::string teamId;
    std::string whereOpen;
    Team teamInfo;
    std::vector<TeamMember> members;

    // Fetches the team and opens its popup, or says why it could not.
    static void OpenPopup(std::string teamId, std::string whereOpen, CloseCallback onClose = {});
    static host::Task<> OpenPopupAsync(std::string teamId, std::string whereOpen, CloseCallback onClose);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void UpdatePopup();
    void UpdateTeamInfo();

    void OnClickJoin();
    void OnClickEdit();
    void OnClickLeave();
    void OnClickKick();
    void OnClickMakeCoLeader();
    void OnClickDemoteCoLeader();
    void OnClickTeamMember(const TeamMember& member, glm::vec3 clickPos) override;

    // The member actions' questions, with the member's name escaped inside the highlight.
    static CommonTwoButtonPopup::Param KickQuestion(const std::string& userName);
    static CommonTwoButtonPopup::Param PromoteQuestion(const std::string& userName);
    static CommonTwoButtonPopup::Param DemoteQuestion(const std::string& userName);

  private:
    enum class MemberAction { Kick, Promote, Demote };
    host::Task<> Join();
    bool CheckTeamChange();
    host::Task<> JoinTeam();
    host::Task<> Edit();
    host::Task<> Leave();
    host::Task<> RunMemberAction(MemberAction action);
    host::Task<> UpdateTeamDataAndUpdateUI();
    host::Node* GetCell(int index);
    host::Subscription released_;
};

}  // namespace game::team
