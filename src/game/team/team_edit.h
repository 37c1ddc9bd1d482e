#pragma once
// The small team popups and the team form they share.
//
// - TeamEditHolder edits a team record in memory: name, description, badge, open or closed, and
//   the required level (steps of 50, never below 0, never above the player's own level). The
//   create view and TeamEditPopup hold one.
// - TeamEditPopup saves the player's own team: the badge, description, closed flag and required
//   level are sent (the name is not), and only when one of them changed. It closes with true once
//   saved, with nothing when there was nothing to send.
// - SelectBadgePopup closes with the chosen badge index (an int).
// - InputNamePopup asks for the team user name and stores it before it closes with it (a
//   std::string); when the name could not be kept it says so and stays open.
// - CommonTwoButtonPopup closes with false for the green button and true for the red one.
// Every one closes with nothing on a tap outside or the back key.

#include <map>
#include <optional>
#include <string>

#include "game/team/team_popups.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/team/team_records.h"

namespace host::controls {
class Button;
class TextField;
}  // namespace host::controls
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace ui {
class TableView;
}

namespace game::team {

class ITeamEditListener {
  public:
    virtual ~ITeamEditListener() = default;
    virtual void OnChangedTeamName(const std::string& name) = 0;
    virtual void OnChangedDescription(const std::string& description) = 0;
};

class TeamEditHolder : public host::Component {
  public:
    static constexpr int kRequiredLevelStep = 50;

    host::Handle<host::controls::TextField> teamName;
    host::Handle<host::controls::TextField> teamDesc;
    host::Handle<host::text::Label> nameTextLength;
    host::Handle<host::text::Label> descTextLength;
    host::Handle<host::text::Label> teamType;
    host::Handle<host::text::Label> requiredLevelText;
    host::Handle<host::render::UiImage> badgeFlag;
    platform::band::Team teamData;
    ITeamEditListener* listener = nullptr;  // the screen that holds this form

    void Setup(const platform::band::Team& team, ITeamEditListener* editListener);
    void Setup(ITeamEditListener* editListener);
    // Required level 0, both texts emptied, open; the badge stays.
    void UpdateInfoToDefault();

    void OnChangedTeamName(const std::string& text);
    void OnChangedDescription(const std::string& text);
    void OnClickBadgeBrowse();
    void OnClickTeamType();
    // "left" lowers the required level, anything else raises it.
    void OnClickRequiredLevel(const std::string& direction);
    void UpdateBadgeImage();
    void UpdateTeamTypeText();
    void UpdateReqLevelText();

  protected:
    void Start() override;

  private:
    host::Task<> BrowseBadge();
    void Bind();
    host::Subscriptions fields_;
};

class TeamEditPopup : public TeamPopupHandler, public ITeamEditListener {
  public:
    static constexpr const char* kName = "TeamEditPopup";

    host::Handle<TeamEditHolder> teamEditHolder;
    host::Handle<host::controls::Button> saveButton;

    std::string ClassName() const override { return kName; }
    // A team record to edit; anything else edits my own team.
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickSave();
    host::Task<> EditTeam(platform::band::Team team);

    void OnChangedTeamName(const std::string& name) override;
    void OnChangedDescription(const std::string&) override {}
};

class SelectBadgePopup : public TeamPopupHandler {
  public:
    static constexpr const char* kName = "SelectBadgePopup";
    static constexpr const char* kItem = "Band_BadgeSelectButton";
    static constexpr const char* kBadgeNode = "Badge";  // the cell's child that shows its badge
    static constexpr int TotalBadgeCount = 93;
    static constexpr float kCellSize = 91;  // five a row inside the panel's frame

    host::Handle<ui::TableView> tableView;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnClickBadge(int index);

  private:
    host::Node* GetCell(int index);
    host::Subscription released_;
    std::map<const host::Node*, host::Subscription> cellClicks_;  // the live cells' presses
};

class InputNamePopup : public TeamPopupHandler {
  public:
    static constexpr const char* kName = "InputNamePopup";
    enum class ValidateResult { OK = 0, BadWord = 1, Occupied = 2, TooShort = 3 };

    host::Handle<host::controls::TextField> inputField;
    host::Handle<host::Node> errorMessage;
    host::Handle<host::text::Label> errorMessageText;
    host::Handle<host::text::Label> description;
    host::Handle<host::Node> quitButton;
    bool isForce = false;

    std::string ClassName() const override { return kName; }
    // A bool: forced (no way out but a name); a string: the name to start from.
    void OnWillEnter(const ui::HandlerParam& param) override;
    bool CanEscape() const override { return !isForce && TeamPopupHandler::CanEscape(); }
    static ValidateResult ValidateName(const std::string& value);
    void OnInputFieldChanged();
    void OnClickOK();

  protected:
    void Start() override;

  private:
    host::Task<> StoreAndClose(std::string name);
    host::Subscription changes_;
    bool storing_ = false;
};

class CommonTwoButtonPopup : public TeamPopupHandler {
  public:
    static constexpr const char* kName = "CommonTwoButtonPopup";
    struct Param {
        std::string title;
        std::string message;
        std::string greenButtonText;
        std::string redButtonText;
    };

    host::Handle<host::text::Label> title;
    host::Handle<host::text::Label> message;
    host::Handle<host::text::Label> greenBtnTM;
    host::Handle<host::text::Label> redBtnTM;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickGreen();
    void OnClickRed();
};

// How guilds work: three pictures and a close.
class HowToPlayTeamPopup : public TeamPopupHandler {
  public:
    static constexpr const char* kName = "HowToPlayTeamPopup";
    std::string ClassName() const override { return kName; }
};

// The answer of a two-button question: true red, false green, none for a close without a choice.
std::optional<bool> TwoButtonAnswer(const ui::HandlerParam& result);

}  // namespace game::team
