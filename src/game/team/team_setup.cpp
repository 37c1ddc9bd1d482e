/*
 * Ties the team's components, popups and pooled items to the names by which prefabs and pools find
 * them. InstallTeam is the way in: it takes the app's prefab registry, has RegisterTeamComponents
 * fill it group by group, then sets the popups' prefab folder and registers the item pools. A
 * registration gives a component its type name, pairs attribute names with member pointers through
 * Reference, and pairs action names with the methods that a button runs. Those strings are the
 * contract with the prefabs: a C++ member can be renamed freely, but a changed string has to be
 * changed in the prefabs too.
 */
#include "game/team/team_setup.h"

#include "foundation/scene/asset_pool.h"
#include "game/economy/reward_view/gauges.h"
#include "game/team/team_chat.h"
#include "game/team/team_edit.h"
#include "game/team/team_info_popup.h"
#include "game/team/team_list.h"
#include "game/team/team_tab.h"
#include "game/team/team_text.h"
#include "game/team/team_widgets.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game::team {

namespace {

// The folder set for the popups. The pool paths in InstallTeam spell the same folder out, so
// moving the prefabs means changing both.
constexpr const char* kFolder = "team";
constexpr const char* kLog = "Team";

using host::Node;
using host::controls::Button;
using host::controls::TextField;
using host::prefab::Attribute;
using host::prefab::Registry;
using host::render::UiImage;
using host::text::Label;

// Small parts that larger screens and lists build on. In a Reference, the template argument is
// what is looked for, a component type or the bare Node, and it has to agree with the member the
// pointer names.
void RegisterWidgets(Registry& registry) {
    // Shared by MyTeamUI, TeamChatUI and TeamInfoPopup, which each refer to one of these, so a new
    // attribute here becomes available in all three places.
    registry.Add<TeamInfoHolder>("TeamInfoHolder")
        .Reference<UiImage>("badgeImage", &TeamInfoHolder::badgeImage)
        .Reference<Label>("teamNameText", &TeamInfoHolder::teamNameText)
        .Reference<Label>("memberCountText", &TeamInfoHolder::memberCountText)
        .Reference<Label>("descriptionText", &TeamInfoHolder::descriptionText)
        .Reference<Label>("teamScoreText", &TeamInfoHolder::teamScoreText)
        .Reference<Label>("helpCountText", &TeamInfoHolder::helpCountText)
        .Reference<Label>("reqLevelText", &TeamInfoHolder::reqLevelText)
        .Reference<Label>("teamTypeText", &TeamInfoHolder::teamTypeText)
        .Reference<Label>("teamIdText", &TeamInfoHolder::teamIdText)
        .Action("OnClickInfo", [](TeamInfoHolder& c) { c.OnClickInfo(); })
        .Action("OnClickTeamId", [](TeamInfoHolder& c) { c.OnClickTeamId(); });
    // Registered under its own name because TeamMemberListItem refers to it as a component rather
    // than to its label and badges one by one.
    registry.Add<JobPositionTag>("JobPositionTag")
        .Reference<Label>("label", &JobPositionTag::label)
        .Reference<Node>("leaderBadge", &JobPositionTag::leaderBadge)
        .Reference<Node>("coleaderBadge", &JobPositionTag::coleaderBadge);
    // Its instances come from the pool that InstallTeam registers under TeamMemberListItem::kItem.
    // That key is separate from the type name given here.
    registry.Add<TeamMemberListItem>("TeamMemberListItem")
        .Reference<UiImage>("bg", &TeamMemberListItem::bg)
        .Reference<Label>("rank", &TeamMemberListItem::rank)
        .Reference<Label>("memberName", &TeamMemberListItem::memberName)
        .Reference<Label>("helpCount", &TeamMemberListItem::helpCount)
        .Reference<Label>("level", &TeamMemberListItem::level)
        .Reference<JobPositionTag>("jobPositionTag", &TeamMemberListItem::jobPositionTag)
        .Action("OnClick", [](TeamMemberListItem& c) { c.OnClick(); });
    registry.Add<InputFieldChecker>("InputFieldChecker")
        .Reference<TextField>("field", &InputFieldChecker::field);
}

void RegisterScreens(Registry& registry) {
    registry.Add<TeamTab>("TeamTab")
        .Reference<TeamScreens>("tab", &TeamTab::tab)
        .Action("OnClickHowToPlay", [](TeamTab& c) { c.OnClickHowToPlay(); });
    // The join, search and create screens are referenced through TeamUIBase, so this entry does
    // not fix which concrete class a prefab puts in each place.
    registry.Add<TeamScreens>("TeamScreens")
        .Reference<Node>("noConnection", &TeamScreens::noConnection)
        .Reference<Node>("lockUI", &TeamScreens::lockUI)
        .Reference<Node>("unLockUI", &TeamScreens::unLockUI)
        .Reference<Node>("tutorial", &TeamScreens::tutorial)
        .Reference<TeamTopNodeHandler>("topNodeHandler", &TeamScreens::topNodeHandler)
        .Reference<Node>("soloGO", &TeamScreens::soloGO)
        .Reference<TeamUIBase>("joinUI", &TeamScreens::joinUI)
        .Reference<TeamUIBase>("searchUI", &TeamScreens::searchUI)
        .Reference<TeamUIBase>("createUI", &TeamScreens::createUI)
        .Reference<Node>("groupGO", &TeamScreens::groupGO)
        .Action("OnClickJoin", [](TeamScreens& c) { c.OnClickJoin(); });
    // The builder is kept in a variable because fields and actions are added to it in a loop, and
    // the two colours after that.
    auto top = registry.Add<TeamTopNodeHandler>("TeamTopNodeHandler");
    // The position in this array is the tab's index. For k = 1 the loop adds the attribute
    // "searchButton", which fills slot 1 of the handler's arrays, and the action "OnClickTab1",
    // which calls OnClickTab(1). Reordering the names would move the buttons to other slots while
    // the action numbers stayed as they are.
    const char* names[] = {"join", "search", "create"};
    for (int k = 0; k < 3; ++k) {
        top.Field(std::string(names[k]) + "Button", [k](TeamTopNodeHandler& c, const Attribute& a) {
            // The node callback keeps a handle instead of the reference, so a handler that is gone
            // by the time the node is bound is skipped, not written to. The index is captured by
            // value because these lambdas outlive the loop.
            host::Handle<TeamTopNodeHandler> self(&c);
            a.BindNode([self, k](Node& node) {
                if (!self) return;
                // One attribute fills three parallel slots: the button and the canvas come from
                // the named node itself, the label from a search through its children.
                self->buttons[k] = node.GetComponent<Button>();
                self->buttonCanvases[k] = node.GetComponent<host::render::Canvas>();
                self->buttonTexts[k] = node.GetComponentInChildren<Label>();
            });
        });
        top.Action(std::string("OnClickTab") + std::to_string(k),
                   [k](TeamTopNodeHandler& c) { c.OnClickTab(k); });
    }
    // Colours are plain values, so they are read from the attribute on the spot and need no node
    // callback. The spelling "textDimdColor" is part of the attribute's name and must stay the
    // same wherever it is used.
    top.Field("textColor", [](TeamTopNodeHandler& c, const Attribute& a) { c.textColor = a.Colour(); })
        .Field("textDimdColor",
               [](TeamTopNodeHandler& c, const Attribute& a) { c.textDimdColor = a.Colour(); });
    registry.Add<MyTeamUI>("MyTeamUI").Reference<TeamInfoHolder>("teamInfoHolder", &MyTeamUI::teamInfoHolder);

    // One row of a team list, drawn from the pool registered under TeamListItem::kItem. The row
    // carries its own join action, so the tap reaches the item itself and not the screen that
    // holds the table.
    registry.Add<TeamListItem>("TeamListItem")
        .Reference<Label>("memberCount", &TeamListItem::memberCount)
        .Reference<Label>("teamName", &TeamListItem::teamName)
        .Reference<Label>("btnTM", &TeamListItem::btnTM)
        .Reference<UiImage>("teamBadge", &TeamListItem::teamBadge)
        .Reference<UiImage>("btnImage", &TeamListItem::btnImage)
        .Action("OnClickJoin", [](TeamListItem& c) { c.OnClickJoin(); });
    // The empty notice is a node beside the table, and the create action belongs to this screen,
    // separate from TeamCreateUI's action of the same name. Action names are registered per
    // component, so the two do not clash.
    registry.Add<TeamListUI>("TeamListUI")
        .Reference<ui::TableView>("tableView", &TeamListUI::tableView)
        .Reference<Node>("emptyNotice", &TeamListUI::emptyNotice)
        .Action("OnClickCreate", [](TeamListUI& c) { c.OnClickCreate(); });
    // Searching and showing are separate actions with separate methods, so a prefab can wire them
    // to different buttons.
    registry.Add<TeamSearchUI>("TeamSearchUI")
        .Reference<ui::TableView>("tableView", &TeamSearchUI::tableView)
        .Reference<TextField>("searchText", &TeamSearchUI::searchText)
        .Reference<Node>("suggestion", &TeamSearchUI::suggestion)
        .Action("OnClickSearch", [](TeamSearchUI& c) { c.OnClickSearch(); })
        .Action("OnClickShow", [](TeamSearchUI& c) { c.OnClickShow(); });
    // Holds only the form and its button; the input fields themselves are registered on
    // TeamEditHolder.
    registry.Add<TeamCreateUI>("TeamCreateUI")
        .Reference<TeamEditHolder>("teamEditHolder", &TeamCreateUI::teamEditHolder)
        .Reference<Button>("createButton", &TeamCreateUI::createButton)
        .Action("OnClickCreate", [](TeamCreateUI& c) { c.OnClickCreate(); });
    // One form serves both creating and editing: TeamCreateUI and TeamEditPopup each refer to it.
    // The two level actions share one method and differ only in the text they pass, "left" for
    // down and "right" for up, so these words must stay the ones OnClickRequiredLevel expects.
    registry.Add<TeamEditHolder>("TeamEditHolder")
        .Reference<TextField>("teamName", &TeamEditHolder::teamName)
        .Reference<TextField>("teamDesc", &TeamEditHolder::teamDesc)
        .Reference<Label>("nameTextLength", &TeamEditHolder::nameTextLength)
        .Reference<Label>("descTextLength", &TeamEditHolder::descTextLength)
        .Reference<Label>("teamType", &TeamEditHolder::teamType)
        .Reference<Label>("requiredLevelText", &TeamEditHolder::requiredLevelText)
        .Reference<UiImage>("badgeFlag", &TeamEditHolder::badgeFlag)
        .Action("OnClickBadgeBrowse", [](TeamEditHolder& c) { c.OnClickBadgeBrowse(); })
        .Action("OnClickTeamType", [](TeamEditHolder& c) { c.OnClickTeamType(); })
        .Action("OnClickLevelDown", [](TeamEditHolder& c) { c.OnClickRequiredLevel("left"); })
        .Action("OnClickLevelUp", [](TeamEditHolder& c) { c.OnClickRequiredLevel("right"); });
}

// The chat's message views, the row that stands in the list, the countdown text and the chat
// screen itself. The views' prefabs are named in the pool table of InstallTeam, so a new kind of
// message needs an entry in both places.
void RegisterChat(Registry& registry) {
    registry.Add<TeamChatNormal>("TeamChatNormal")
        .Reference<Label>("userName", &TeamChatNormal::userName)
        .Reference<Label>("msg", &TeamChatNormal::msg)
        .Reference<Label>("sendTime", &TeamChatNormal::sendTime);
    registry.Add<TeamChatSystem>("TeamChatSystem")
        .Reference<Label>("title", &TeamChatSystem::title)
        .Reference<Label>("msg", &TeamChatSystem::msg);
    // The active and the disabled send button are two nodes with an action each, so a tap on the
    // disabled one reaches OnClickSendDisabled instead of being lost.
    registry.Add<TeamChatRequestHeart>("TeamChatRequestHeart")
        .Reference<Label>("userName", &TeamChatRequestHeart::userName)
        .Reference<Node>("helpButtonsRoot", &TeamChatRequestHeart::helpButtonsRoot)
        .Reference<Node>("sendBtn", &TeamChatRequestHeart::sendBtn)
        .Reference<Node>("sendBtnDisabled", &TeamChatRequestHeart::sendBtnDisabled)
        .Reference<GaugeWithText>("gauge", &TeamChatRequestHeart::gauge)
        .Action("OnClickSend", [](TeamChatRequestHeart& c) { c.OnClickSend(); })
        .Action("OnClickSendDisabled", [](TeamChatRequestHeart& c) { c.OnClickSendDisabled(); });
    // Accept and decline are actions of the message itself, so the answer is given by the very
    // item that shows the request.
    registry.Add<TeamChatRequestJoin>("TeamChatRequestJoin")
        .Reference<Label>("userName", &TeamChatRequestJoin::userName)
        .Action("OnClickAccept", [](TeamChatRequestJoin& c) { c.OnClickAccept(); })
        .Action("OnClickDecline", [](TeamChatRequestJoin& c) { c.OnClickDecline(); });
    // Has no attributes or actions to bind; registering the name is enough for a prefab to carry
    // the component.
    registry.Add<TeamChatListItem>("TeamChatListItem");
    // The two texts are copied into strings of their own, so the component does not lean on the
    // attribute once the prefab has been read.
    registry.Add<TimerTextUpdater>("TimerTextUpdater")
        .Field("type", [](TimerTextUpdater& c, const Attribute& a) { c.type = std::string(a.Text()); })
        .Field("finishedText",
               [](TimerTextUpdater& c, const Attribute& a) { c.finishedText = std::string(a.Text()); })
        .Reference<Label>("text", &TimerTextUpdater::text);
    // The request button comes as an enabled and a disabled one, with a TimerTextUpdater for the
    // latter. chatNormal is bound as a component while the other three message views are bound as
    // nodes, so the template arguments differ between lines that look alike.
    registry.Add<TeamChatUI>("TeamChatUI")
        .Reference<TeamInfoHolder>("teamInfoHolder", &TeamChatUI::teamInfoHolder)
        .Reference<ui::TableView>("tableView", &TeamChatUI::tableView)
        .Reference<TextField>("chatInputField", &TeamChatUI::chatInputField)
        .Reference<Button>("requestHeartBtn", &TeamChatUI::requestHeartBtn)
        .Reference<Button>("requestHeartDisabledBtn", &TeamChatUI::requestHeartDisabledBtn)
        .Reference<TimerTextUpdater>("disabledTimer", &TeamChatUI::disabledTimer)
        .Reference<TeamChatNormal>("chatNormal", &TeamChatUI::chatNormal)
        .Reference<Node>("chatSystem", &TeamChatUI::chatSystem)
        .Reference<Node>("chatReqHeart", &TeamChatUI::chatReqHeart)
        .Reference<Node>("chatReqJoin", &TeamChatUI::chatReqJoin)
        .Reference<Node>("offlineNotice", &TeamChatUI::offlineNotice)
        .Action("OnClickSendChat", [](TeamChatUI& c) { c.OnClickSendChat(); });
}

// Popups are registered under their kName, the same constant that InstallTeam uses to set their
// prefab folder. A new popup needs an entry in both places.
void RegisterPopups(Registry& registry) {
    // The actions on a member (kick, make and demote co-leader) are registered on the popup, while
    // the menu it refers to as leaderMenu holds the nodes and its own Hide.
    ui::AddPopupType<TeamInfoPopup>(registry, TeamInfoPopup::kName)
        .Reference<TeamInfoHolder>("teamInfoHolder", &TeamInfoPopup::teamInfoHolder)
        .Reference<ui::TableView>("tableView", &TeamInfoPopup::tableView)
        .Reference<Node>("notMemberBtnGroup", &TeamInfoPopup::notMemberBtnGroup)
        .Reference<Node>("memberBtnGroup", &TeamInfoPopup::memberBtnGroup)
        .Reference<Node>("editBtn", &TeamInfoPopup::editBtn)
        .Reference<Button>("joinBtn", &TeamInfoPopup::joinBtn)
        .Reference<Label>("joinBtnTM", &TeamInfoPopup::joinBtnTM)
        .Reference<MemberMenu>("leaderMenu", &TeamInfoPopup::leaderMenu)
        .Action("OnClickJoin", [](TeamInfoPopup& c) { c.OnClickJoin(); })
        .Action("OnClickEdit", [](TeamInfoPopup& c) { c.OnClickEdit(); })
        .Action("OnClickLeave", [](TeamInfoPopup& c) { c.OnClickLeave(); })
        .Action("OnClickKick", [](TeamInfoPopup& c) { c.OnClickKick(); })
        .Action("OnClickMakeCoLeader", [](TeamInfoPopup& c) { c.OnClickMakeCoLeader(); })
        .Action("OnClickDemoteCoLeader", [](TeamInfoPopup& c) { c.OnClickDemoteCoLeader(); });
    // The registered name differs from the C++ type: a prefab has to say "TeamMemberMenu", not
    // "MemberMenu".
    registry.Add<MemberMenu>("TeamMemberMenu")
        .Reference<Node>("scaleRoot", &MemberMenu::scaleRoot)
        .Reference<Node>("kick", &MemberMenu::kick)
        .Reference<Node>("makeCoLeader", &MemberMenu::makeCoLeader)
        .Reference<Node>("demoteCoLeader", &MemberMenu::demoteCoLeader)
        .Reference<host::render::CanvasGroup>("canvasGroup", &MemberMenu::canvasGroup)
        .Reference<Node>("blocker", &MemberMenu::blocker)
        .Action("Hide", [](MemberMenu& c) { c.Hide(); });
    ui::AddPopupType<TeamEditPopup>(registry, TeamEditPopup::kName)
        .Reference<TeamEditHolder>("teamEditHolder", &TeamEditPopup::teamEditHolder)
        .Reference<Button>("saveButton", &TeamEditPopup::saveButton)
        .Action("OnClickSave", [](TeamEditPopup& c) { c.OnClickSave(); });
    // Only the table is bound here; the badge buttons in it have their own pool, registered under
    // SelectBadgePopup::kItem.
    ui::AddPopupType<SelectBadgePopup>(registry, SelectBadgePopup::kName)
        .Reference<ui::TableView>("tableView", &SelectBadgePopup::tableView);
    // The error is bound twice, as a node and as the label with its text, so the whole message can
    // be handled apart from its wording. The quit button is bound as a node, and no action for it
    // is added here.
    ui::AddPopupType<InputNamePopup>(registry, InputNamePopup::kName)
        .Reference<TextField>("inputField", &InputNamePopup::inputField)
        .Reference<Node>("errorMessage", &InputNamePopup::errorMessage)
        .Reference<Label>("errorMessageText", &InputNamePopup::errorMessageText)
        .Reference<Label>("description", &InputNamePopup::description)
        .Reference<Node>("quitButton", &InputNamePopup::quitButton)
        .Action("OnClickOK", [](InputNamePopup& c) { c.OnClickOK(); });
    // Adds nothing to what AddPopupType sets up.
    ui::AddPopupType<HowToPlayTeamPopup>(registry, HowToPlayTeamPopup::kName);
    // Title, message and both button labels are references, so one prefab can serve different
    // questions. Each button has its own action, which is how the popup tells the answers apart.
    ui::AddPopupType<CommonTwoButtonPopup>(registry, CommonTwoButtonPopup::kName)
        .Reference<Label>("title", &CommonTwoButtonPopup::title)
        .Reference<Label>("message", &CommonTwoButtonPopup::message)
        .Reference<Label>("greenBtnTM", &CommonTwoButtonPopup::greenBtnTM)
        .Reference<Label>("redBtnTM", &CommonTwoButtonPopup::redBtnTM)
        .Action("OnClickGreen", [](CommonTwoButtonPopup& c) { c.OnClickGreen(); })
        .Action("OnClickRed", [](CommonTwoButtonPopup& c) { c.OnClickRed(); });
}

}  // namespace

// Needs only a registry and not the app, so the component types can be registered without touching
// popup folders or pools.
void RegisterTeamComponents(Registry& registry) {
    RegisterWidgets(registry);
    RegisterScreens(registry);
    RegisterChat(registry);
    RegisterPopups(registry);
}

// Has to run before the first team popup is opened, because opening one builds it from a prefab
// that uses the names registered here.
void InstallTeam(host::App& app) {
    RegisterTeamComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // The list names the same six popups as RegisterPopups. One left out here would be registered
    // as a type but never get the team folder.
    for (const char* popup : {TeamInfoPopup::kName, TeamEditPopup::kName, SelectBadgePopup::kName,
                              InputNamePopup::kName, CommonTwoButtonPopup::kName, HowToPlayTeamPopup::kName})
        ui::SetPopupPrefabFolder(popup, kFolder);
    // Each row pairs the key by which an item is asked for with the prefab that makes it. The
    // first four keys are constants of their classes, so a change there carries over by itself.
    // The five chat keys are written out as text and must match the text used where the chat asks
    // for them. The paths include the folder, unlike the popups, whose folder is set apart from
    // their name.
    const std::pair<const char*, const char*> pools[] = {
        {TeamListItem::kItem, "team/team_list_item"},
        {TeamMemberListItem::kItem, "team/team_member_list_item"},
        {SelectBadgePopup::kItem, "team/badge_select_button"},
        {TeamChatListItem::kItem, "team/chat_list_item"},
        {"Band_ChatNormal_Me", "team/chat_normal_me"},
        {"Band_ChatNormal_Other", "team/chat_normal_other"},
        {"Band_ChatSystem", "team/chat_system"},
        {"Band_ChatHeartRequest", "team/chat_heart_request"},
        {"Band_ChatJoinRequest", "team/chat_join_request"},
    };
    for (const auto& [item, prefab] : pools)
        foundation::Pool::RegisterPrefabPool(item, prefab, kLog);
}

}  // namespace game::team
