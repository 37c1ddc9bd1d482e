#pragma once
// "LeaderboardPopup": the leaderboard's three rankings (players, teams, friends), each worldwide
// or for the player's country, under one `LeaderboardRoot`.
//
// - The group and sub-group buttons (`LeaderboardGroupButtonHandler`) tell the root, which
//   abandons what is shown when the choice changes and has the handler redraw it. The choice
//   stays for the next opening.
// - `LeaderboardHandler` loads one ranking at a time into one of two tables. A ranking that will
//   come from the network shows an empty table with the loading indicator meanwhile; one the
//   service holds fresh is filled behind the shown table and swapped in at once. A new redraw or
//   leaving the popup drops a load under way.
// - A tap on a row of another player's team, or of another team, shows the team bubble there,
//   with that team's badge; a tap on the bubble opens that team's details.
//
// Components report upward to the first listener among their ancestors, never by reference.

#include <any>
#include <map>
#include <optional>
#include <vector>

#include "game/leaderboard/leaderboard_data.h"
#include "game/leaderboard/leaderboard_table.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"
#include "ui/ranking/ranking_helpers.h"
#include "ui/ranking/ranking_list.h"

namespace host::controls {
class Button;
}
namespace ui::ranking {
class HoverBubble;
}

namespace game::leaderboard {

using LeaderboardState = ui::ranking::RankingState;

class GroupButton;
class SubGroupButton;

class ILeaderboardGroupButtonListener {
  public:
    virtual ~ILeaderboardGroupButtonListener() = default;
    virtual void OnClickGroupButton(GroupButton& button) = 0;
    virtual void OnClickSubGroupButton(SubGroupButton& button) = 0;
};

class ILeaderboardStateListener {
  public:
    virtual ~ILeaderboardStateListener() = default;
    virtual void OnChangeLeaderboardState(LeaderboardState state) = 0;
};

class GroupButton : public host::Component {
  public:
    Group groupType = Group::Players;
    std::vector<SubGroup> supportSubGroupTypes;
    SubGroup defaultSubGroupType = SubGroup::Global;
    host::Handle<host::Node> activatedImage;
    host::Handle<host::Node> deactivatedImage;
    void Toggle(bool on);
};

class SubGroupButton : public host::Component {
  public:
    SubGroup subGroupType = SubGroup::Global;
    host::Handle<host::Node> activatedImage;
    host::Handle<host::Node> deactivatedImage;
    void Toggle(bool on);
};

class LeaderboardGroupButtonHandler : public host::Component {
  public:
    std::map<Group, host::Handle<GroupButton>> groupBtns;
    std::map<SubGroup, host::Handle<SubGroupButton>> subGroupBtns;
    host::Handle<GroupButton> currentGroupBtn;
    host::Handle<SubGroupButton> currentSubGroupBtn;

    // Once: binds the buttons under it (sub-group buttons under its parent), hides the groups not
    // offered and turns on the starting choice.
    void Init(Group group, SubGroup subGroup, const std::vector<Group>& supportGroupTypes);
    void OnClickGroupBtn(GroupButton& button);
    void OnClickSubGroupBtn(SubGroupButton& button);
    void RedrawSubGroupButtons(Group group);
    void RedrawToggles(Group group, SubGroup subGroup);

  private:
    ILeaderboardGroupButtonListener* listener_ = nullptr;
    host::Subscriptions clicks_;
};

using LeaderboardStateIndicator = ui::ranking::RankingStateIndicator;

class LeaderboardHandlerBase : public host::Component {
  public:
    virtual void Activate() { GetNode().SetActive(true); }
    virtual void Deactivate() {
        Abandon();
        GetNode().SetActive(false);
    }
    virtual void Redraw(Group, SubGroup) {}
    virtual void Abandon() = 0;
};

class LeaderboardHandler : public LeaderboardHandlerBase {
  public:
    static constexpr const char* kTrackerName = "LeaderboardDataHelper.GetLeaderboardData";

    host::Handle<LeaderboardTableView> firstTable;
    host::Handle<LeaderboardTableView> secondTable;
    ui::ranking::DoubleBufferingObject<LeaderboardTableView> bufferObject;
    Group groupType = Group::Players;
    SubGroup subGroupType = SubGroup::Global;
    std::optional<std::vector<LeaderboardRow>> itemDatas;

    void Redraw(Group group, SubGroup subGroup) override;
    void Abandon() override;
    LeaderboardState State() const noexcept { return state_; }
    void SetState(LeaderboardState state);
    LeaderboardTableView* FrontTable() const { return bufferObject.FrontBuffer(); }

  protected:
    void Start() override { MakeBuffers(); }
    void OnDisable() override { loads_.Close(); }
    void OnDropped() override { loads_.Close(); }

  private:
    void MakeBuffers();
    host::Task<> UpdateList(host::Handle<LeaderboardTableView> target, bool swapAfter, Group group,
                            SubGroup subGroup);
    ILeaderboardStateListener* stateListener_ = nullptr;
    LeaderboardState state_ = LeaderboardState::None;
    bool buffered_ = false;
    host::TaskScope loads_{"LeaderboardHandler"};
};

class LeaderboardRoot : public host::Component,
                        public ILeaderboardGroupButtonListener,
                        public ILeaderboardItemClickListener,
                        public ILeaderboardStateListener {
  public:
    static constexpr const char* kBubbleSound = "band_button_click";

    host::Handle<LeaderboardGroupButtonHandler> groupBtnHandler;
    host::Handle<ui::ranking::HoverBubble> showTeamBubble;
    host::Handle<host::render::UiImage> teamBubbleBadge;  // drawn with the tapped row's team badge
    host::Handle<LeaderboardHandler> leaderboard;
    host::Handle<LeaderboardStateIndicator> stateIndicator;
    std::vector<Group> supportGroupTypes{Group::Players, Group::Team};
    Group currentGroup = Group::Players;
    SubGroup currentSubGroup = SubGroup::Global;

    void Init();
    void Refresh();
    void Abandon();
    void ChangeLeaderboard(Group group, SubGroup subGroup);

    void OnClickGroupButton(GroupButton& button) override;
    void OnClickSubGroupButton(SubGroupButton& button) override;
    void OnClickLeaderboardItem(const LeaderboardRow& data, glm::vec2 position) override;
    void OnChangeLeaderboardState(LeaderboardState state) override;
    void OnClickShowTeamBubble(const std::any& data);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Subscription bubbleClicked_;
};

class LeaderboardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "LeaderboardPopup";
    host::Handle<LeaderboardRoot> root;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;

  protected:
    void Start() override;

  private:
    bool initialized_ = false;
};

}  // namespace game::leaderboard
