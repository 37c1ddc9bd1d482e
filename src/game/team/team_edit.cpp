/*
 * Carries out the forms and popups behind editing a team, picking a badge, naming the player and
 * answering a two-button question. The form's field handlers write what is typed straight into its
 * team record and pass it on to a listener, and the save step reads that same record. Popups hand
 * their answers back through CloseWith as a loosely typed value, so a reader has to ask for
 * exactly the type that was put in. Calls that reach the server run as tasks under a loading lock,
 * which is let go before the result is acted on.
 */
#include "game/team/team_edit.h"

#include <fmt/format.h>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/popups/popup_parts.h"
#include "game/seams/team_screens.h"
#include "game/team/team_chat.h"
#include "game/team/team_text.h"
#include "game/team/team_widgets.h"
#include "host/controls/selectable.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/team/team_db_controller.h"
#include "ui/list/table_view.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game::team {

using platform::band::DBErrorCode;
using platform::band::TeamDBController;

namespace {

TeamDBController& Controller() {
    return TeamDBController::Instance();
}

// Builds the counter beside a field, such as "5/20" for five typed units and a limit of 20.
// Without a field the limit reads 0.
std::string LengthText(const std::string& text, const host::Handle<host::controls::TextField>& field) {
    return fmt::format("{}/{}", Utf16Length(text), field ? field->characterLimit : 0);
}

}  // namespace

// The pointer form of any_cast gives null instead of throwing when the value is empty or of
// another type, which is how a close without a choice stays distinct from the green button's
// false.
std::optional<bool> TwoButtonAnswer(const ui::HandlerParam& result) {
    if (const bool* red = std::any_cast<bool>(&result)) return *red;
    return std::nullopt;
}

// ---- TeamEditHolder

void TeamEditHolder::Start() {
    Bind();
}

void TeamEditHolder::Bind() {
    // Both Start and Setup call this, in whichever order they come; the count keeps the second
    // call from connecting the handlers again, which would run them twice for each change.
    if (fields_.Count() > 0) return;
    if (teamName)
        fields_.Add(
            teamName->onValueChanged.Connect([this](const std::string& text) { OnChangedTeamName(text); }));
    if (teamDesc)
        fields_.Add(teamDesc->onValueChanged.Connect(
            [this](const std::string& text) { OnChangedDescription(text); }));
}

void TeamEditHolder::Setup(const platform::band::Team& team, ITeamEditListener* editListener) {
    teamData = team;
    Setup(editListener);
}

// The listener is set before the texts go in, so it hears the starting name and description as
// well. The handlers are called directly after SetText, so counters and listener are brought up to
// date without relying on the field to signal.
void TeamEditHolder::Setup(ITeamEditListener* editListener) {
    Bind();
    listener = editListener;
    // Copies, because the change handlers write to teamData while these texts are still being
    // passed around.
    const std::string name = teamData.Name;
    const std::string desc = teamData.Description;
    if (teamName) teamName->SetText(name);
    OnChangedTeamName(name);
    if (teamDesc) teamDesc->SetText(desc);
    OnChangedDescription(desc);
    UpdateBadgeImage();
    UpdateTeamTypeText();
    UpdateReqLevelText();
}

// Goes through the same change handlers as typing does, so the record, the counters and the
// listener all see the emptied texts.
void TeamEditHolder::UpdateInfoToDefault() {
    teamData.MinLevel = 0;
    if (teamName) teamName->SetText({});
    OnChangedTeamName({});
    if (teamDesc) teamDesc->SetText({});
    OnChangedDescription({});
    teamData.IsClosed = false;
    UpdateTeamTypeText();
    UpdateReqLevelText();
}

void TeamEditHolder::OnChangedTeamName(const std::string& text) {
    teamData.Name = text;
    SetText(nameTextLength, LengthText(text, teamName));
    if (listener) listener->OnChangedTeamName(text);
}

void TeamEditHolder::OnChangedDescription(const std::string& text) {
    teamData.Description = text;
    SetText(descTextLength, LengthText(text, teamDesc));
    if (listener) listener->OnChangedDescription(text);
}

void TeamEditHolder::UpdateBadgeImage() {
    SetSprite(badgeFlag, FindSprite(Controller().GetTeamBadgeSpriteKey(teamData.BadgeIndex)));
}

void TeamEditHolder::UpdateTeamTypeText() {
    SetText(teamType, teamData.IsClosed ? "Closed" : "Open");
}

void TeamEditHolder::UpdateReqLevelText() {
    SetText(requiredLevelText, fmt::format("{}", teamData.MinLevel));
}

void TeamEditHolder::OnClickBadgeBrowse() {
    PlayTeamClick();
    StartRoutine(BrowseBadge());
}

host::Task<> TeamEditHolder::BrowseBadge() {
    const ui::HandlerParam result = co_await PopupUtility::ShowAsync(SelectBadgePopup::kName);
    // Tests the pointer, not the number, so badge 0 counts as a choice; a close without one leaves
    // the badge as it was.
    if (const int* index = std::any_cast<int>(&result)) {
        teamData.BadgeIndex = *index;
        UpdateBadgeImage();
    }
}

void TeamEditHolder::OnClickTeamType() {
    PlayTeamClick();
    teamData.IsClosed = !teamData.IsClosed;
    UpdateTeamTypeText();
}

// For a player at level 120, raising from 50 gives 100 and is taken; raising again asks for 150,
// which is refused with a message, and the level stays at 100.
void TeamEditHolder::OnClickRequiredLevel(const std::string& direction) {
    PlayTeamClick();
    if (direction == "left") {
        // The floor matters for a level below one step: 30 goes to 0, not to -20.
        teamData.MinLevel = std::max(0, teamData.MinLevel - kRequiredLevelStep);
    } else {
        const int raised = teamData.MinLevel + kRequiredLevelStep;
        if (Controller().MyData().Level >= raised) {
            teamData.MinLevel = raised;
        } else {
            Toast(fmt::format("You have to reach level {}\nto increase required level limit.", raised));
        }
    }
    UpdateReqLevelText();
}

// ---- TeamEditPopup

void TeamEditPopup::OnWillEnter(const ui::HandlerParam& param) {
    TeamPopupHandler::OnWillEnter(param);
    if (!teamEditHolder) return;
    const auto* team = std::any_cast<platform::band::Team>(&param);
    // The record goes in before Setup, which fills the form from it.
    teamEditHolder->teamData = team ? *team : Controller().TeamData();
    teamEditHolder->Setup(this);
    // A guild keeps the name it was founded with: an edit sends none, so the field takes no typing
    // that would seem saved.
    if (teamEditHolder->teamName) teamEditHolder->teamName->SetInteractable(false);
}

// Needs at least three UTF-16 units: "Al" disables the button, "Ali" enables it. Setup triggers
// this too, so the button is right as soon as the popup opens.
void TeamEditPopup::OnChangedTeamName(const std::string& name) {
    if (saveButton) saveButton->SetInteractable(Utf16Length(name) > 2);
}

void TeamEditPopup::OnClickSave() {
    PlayTeamClick();
    if (teamEditHolder) ShowingTasks().Start(EditTeam(teamEditHolder->teamData));
}

// Takes the team by value: the task keeps its own copy across the wait, whatever happens to the
// form's record meanwhile.
host::Task<> TeamEditPopup::EditTeam(platform::band::Team team) {
    if (BadWordFilter::IsContainBadWord(team.Name)) {
        Toast("Invalid name. Please type another one.");
        co_return;
    }
    if (BadWordFilter::IsContainBadWord(team.Description)) {
        Toast("Invalid description. Please type another one.");
        co_return;
    }
    const auto& current = Controller().TeamData();
    // Compares just the four values that are sent; the name is left out because a difference there
    // would give the request nothing to change.
    if (team.BadgeIndex == current.BadgeIndex && team.Description == current.Description &&
        team.IsClosed == current.IsClosed && team.MinLevel == current.MinLevel) {
        CloseWith({});
        co_return;
    }
    // Declared outside the block so that the result outlives the lock, which ends with the block,
    // before the popup closes or shows the failure.
    DBErrorCode error;
    {
        const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
        const auto result = co_await Controller().EditTeamAsync(team.BadgeIndex, team.Description,
                                                                team.IsClosed, team.MinLevel);
        error = result.error;
    }
    if (error == DBErrorCode::None) {
        CloseWith(true);
    } else {
        ToastFailure(error);
    }
}

// ---- SelectBadgePopup

void SelectBadgePopup::OnWillEnter(const ui::HandlerParam& param) {
    TeamPopupHandler::OnWillEnter(param);
    if (!tableView) return;
    tableView->onGetTotalCellItemCount = [] { return TotalBadgeCount; };
    tableView->onGetCellItemSize = [](int) { return glm::vec2(kCellSize, kCellSize); };
    tableView->onGetCellItem = [this](int index) { return GetCell(index); };
    // Drops the press subscription before the node returns to the pool; otherwise a reused node
    // could still answer with its former badge index.
    released_ = tableView->onReleaseCellItem.Connect([this](host::Node& cell) {
        cellClicks_.erase(&cell);
        foundation::Pool::AbandonImmediate(cell);
    });
    // Comes last, once the callbacks the table draws its cells from are in place.
    tableView->RefreshAll(false, 0, 0, 0);
}

void SelectBadgePopup::OnWillLeave() {
    TeamPopupHandler::OnWillLeave();
    if (!tableView) return;
    // Runs while the release handler is still connected, so cells let go here can go back to their
    // pool through it. Only then are the remaining subscriptions dropped.
    tableView->ClearAllCells();
    cellClicks_.clear();
    released_.Reset();
    // These callbacks belong to the popup's time on screen, and one captures this; emptying them
    // keeps the table from calling into the popup after it has left.
    tableView->onGetTotalCellItemCount = {};
    tableView->onGetCellItemSize = {};
    tableView->onGetCellItem = {};
}

// The cell index is used directly as the badge index, both for the picture and for the value the
// popup closes with, so cells can't be reordered or filtered without adding a mapping.
host::Node* SelectBadgePopup::GetCell(int index) {
    if (!tableView || !tableView->content) return nullptr;
    host::Lease<foundation::Recycler> item = foundation::Pool::GetItem(kItem, tableView->content.Get());
    if (!item) return nullptr;
    host::Node& node = item->GetNode();
    node.SetLocalScale(glm::vec3(1));
    // The cell's own image only takes the press; the badge is drawn by its child.
    if (host::Node* badge = node.FindChild(kBadgeNode))
        if (auto* image = badge->GetComponent<host::render::UiImage>())
            image->sprite = FindSprite(Controller().GetTeamBadgeSpriteKey(index));
    // Keyed by node, so binding a node again replaces its earlier subscription instead of adding a
    // second one.
    if (auto* button = node.GetComponent<host::controls::Button>())
        cellClicks_.insert_or_assign(&node, button->onClick.Connect([this, index] { OnClickBadge(index); }));
    return &node;
}

void SelectBadgePopup::OnClickBadge(int index) {
    PlayTeamClick();
    CloseWith(index);
}

// ---- InputNamePopup

void InputNamePopup::Start() {
    TeamPopupHandler::Start();
    if (inputField)
        changes_ = inputField->onValueChanged.Connect([this](const std::string&) { OnInputFieldChanged(); });
}

void InputNamePopup::OnWillEnter(const ui::HandlerParam& param) {
    TeamPopupHandler::OnWillEnter(param);
    if (const bool* force = std::any_cast<bool>(&param)) isForce = *force;
    // Matches a std::string only: a bare literal stored as const char* would not be recognised,
    // and the popup would open as if for a first name.
    const auto* name = std::any_cast<std::string>(&param);
    const bool rename = name && !name->empty();
    if (inputField) inputField->SetText(rename ? *name : std::string());
    SetText(description, rename ? "Enter new name:" : "Please type your name\nto join a Guild");
    SetShown(quitButton, !isForce);
    storing_ = false;
    // Validates the starting text at once, so an empty field shows the length error from the start
    // and the OK button has a state to go by.
    OnInputFieldChanged();
}

// Bad words are tested first, so a short one is reported as bad and not as too short.
InputNamePopup::ValidateResult InputNamePopup::ValidateName(const std::string& value) {
    if (BadWordFilter::IsContainBadWord(value)) return ValidateResult::BadWord;
    // Characters as the services count them, not bytes: two Hangul syllables are two.
    if (Utf16Length(value) < 3) return ValidateResult::TooShort;
    return ValidateResult::OK;
}

void InputNamePopup::OnInputFieldChanged() {
    const ValidateResult result = ValidateName(inputField ? inputField->Text() : std::string());
    SetShown(errorMessage, result != ValidateResult::OK);
    if (result != ValidateResult::OK)
        SetText(errorMessageText, result == ValidateResult::TooShort
                                      ? "At least 3 characters needed!"
                                      : "Invalid name. Please type another one.");
}

// Ignores presses while a name is being stored. Otherwise the error node's visibility, kept
// current by OnInputFieldChanged, decides: while it shows, its text is repeated as a toast and
// nothing is sent.
void InputNamePopup::OnClickOK() {
    ui::SimpleSound::Instance().Play("btn_click", false, 0.02f, 1, 1);
    ui::HapticHelper::PlayButton();
    if (storing_) return;
    if (IsShown(errorMessage)) {
        Toast(errorMessageText ? errorMessageText->GetText() : std::string());
        return;
    }
    ShowingTasks().Start(StoreAndClose(inputField ? inputField->Text() : std::string()));
}

host::Task<> InputNamePopup::StoreAndClose(std::string name) {
    storing_ = true;
    // Clears the flag through a destructor, so each way out of the task, the early return after a
    // failure included, lets the OK button work again.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } const done{storing_};
    DBErrorCode error;
    {
        const auto lock = foundation::ScreenMultiLock::Hold(true, kLoadingText);
        error = (co_await Controller().ChangeNameAsync(name)).error;
    }
    // Without a team the name is kept on this device only, which is all a player without a team
    // needs; otherwise the team's server must have taken it.
    const bool kept = error == DBErrorCode::None || error == DBErrorCode::UserNotJoinTeam;
    if (!kept) {
        ToastFailure(error);
        co_return;
    }
    // Told only once the name is kept, and before the popup closes, so these steps have run by the
    // time CloseWith hands the name back.
    for (const RenameStep& step : TeamScreensSeam::Get().renamed.Entries())
        if (step.tell) step.tell();
    CloseWith(name);
}

// ---- CommonTwoButtonPopup

void CommonTwoButtonPopup::OnWillEnter(const ui::HandlerParam& param) {
    TeamPopupHandler::OnWillEnter(param);
    const auto* texts = std::any_cast<Param>(&param);
    if (!texts) return;
    SetText(title, texts->title);
    SetText(message, texts->message);
    SetText(greenBtnTM, texts->greenButtonText);
    SetText(redBtnTM, texts->redButtonText);
}

// The false here and the true for red are the values TwoButtonAnswer reads; swapping them would
// turn every answer round.
void CommonTwoButtonPopup::OnClickGreen() {
    PlayTeamClick();
    CloseWith(false);
}

void CommonTwoButtonPopup::OnClickRed() {
    PlayTeamClick();
    CloseWith(true);
}

}  // namespace game::team
