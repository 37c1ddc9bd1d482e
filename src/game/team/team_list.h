#pragma once
// A player's views without a team: the recommended teams, the search by name and the form that
// creates a team. A row opens the team's details, from which the player asks to join.
//
// - The list shows what it had while it loads again, and reloads through the controller's
//   5-second list cache, so switching views back and forth does not ask the server each time.
//   When the server answers that no team exists yet, the list says so and offers the create view.
// - The search wants 3 characters or more; switching away or pressing its tab again empties it.
// - A create checks the name (3 characters or more), then the coins, then asks for a team user
//   name when the player has none; the server creates the team and only then is the price taken.

#include <optional>
#include <string>
#include <vector>

#include "game/team/team_edit.h"
#include "game/team/team_tab.h"
#include "platform/team/team_records.h"

namespace game::team {

class ITeamButtonListener {
  public:
    virtual ~ITeamButtonListener() = default;
    virtual void OnClickTeamButton(const std::string& teamId) = 0;
};

inline constexpr const char* kPendingText = "Your request is pending for arrival";

// One team of a list ("Band_TeamListItem").
class TeamListItem : public host::Component {
  public:
    static constexpr const char* kItem = "Band_TeamListItem";

    host::Handle<host::text::Label> memberCount;
    host::Handle<host::text::Label> teamName;
    host::Handle<host::text::Label> btnTM;
    host::Handle<host::render::UiImage> teamBadge;
    host::Handle<host::render::UiImage> btnImage;
    std::string teamId;

    void SetData(const platform::band::Team& teamInfo);
    // The row's button, or a press anywhere on the row.
    void OnClickJoin();
};

// What the list and the search share: a table of teams and the rows' presses.
class TeamTableView : public TeamUIBase, public ITeamButtonListener {
  public:
    static constexpr float kRowWidth = 640;
    static constexpr float kRowHeight = 120;

    host::Handle<ui::TableView> tableView;
    std::optional<std::vector<platform::band::Team>> teams;  // none until the first answer

    void RefreshRows() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // The list update: the kept rows at once, then the list once the controller is ready. Answers
    // whether the server gave the list.
    host::Task<bool> UpdateList();
    void OpenTeam(const std::string& teamId, const char* whereOpen);

  private:
    host::Node* GetCell(int index);
    host::Subscription released_;
};

class TeamListUI : public TeamTableView {
  public:
    host::Handle<host::Node> emptyNotice;  // shown when the server lists no team at all

    void Redraw() override;
    void Abandon() override;
    void OnClickTeamButton(const std::string& teamId) override;
    // The empty list's offer: the create view, as its tab would open it.
    void OnClickCreate();

  protected:
    void OnEnable() override;

  private:
    host::Task<> Load();
};

class TeamSearchUI : public TeamTableView {
  public:
    static constexpr std::size_t kMinSearchLength = 3;

    host::Handle<host::controls::TextField> searchText;
    host::Handle<host::Node> suggestion;  // shown when a list came back empty

    void Redraw() override;
    void Abandon() override;
    void OnClickSearch();
    void OnClickShow();
    void OnClickTeamButton(const std::string& teamId) override;

  protected:
    void OnEnable() override;

  private:
    host::Task<> Search(std::string text);
    host::Task<> Show();
    void ShowSuggestion();
};

class TeamCreateUI : public TeamUIBase, public ITeamEditListener {
  public:
    static constexpr int kRandomBadgeCount = 45;

    host::Handle<TeamEditHolder> teamEditHolder;
    host::Handle<host::controls::Button> createButton;

    void Redraw() override;
    void Abandon() override {}
    void OnClickCreate();
    void OnChangedTeamName(const std::string&) override {}
    void OnChangedDescription(const std::string&) override {}

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> Create();
    host::Task<> CreateTeam(platform::band::Team team);
};

}  // namespace game::team
