/*
 * Shows the team's chat in a table view and sends the player's messages, lives requests and join
 * answers through TeamDBController. Chat changes reach TeamChatUI, which filters and sorts them
 * into chatMsgs; the table then asks back for sizes through CellSize and for rows through GetCell.
 * A row borrows a pooled element that fits the message type, and the element returns the height
 * the row takes. Taps go from an element to the nearest IChatItemClickListener among its
 * ancestors. The table's callbacks exist from OnEnable to OnDisable, and refreshes are skipped
 * outside that span. Requests run as tasks that turn error codes into toasts.
 */
#include "game/team/team_chat.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/scene/asset_pool.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/timer_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/reward_view/gauges.h"
#include "game/team/team_popups.h"
#include "game/team/team_text.h"
#include "game/team/team_widgets.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/team/team_db_controller.h"
#include "ui/badge/badge.h"
#include "ui/list/table_view.h"

namespace game::team {

using platform::band::DBErrorCode;
using platform::band::MemberRank;
using platform::band::TeamDBController;

namespace {

TeamDBController& Controller() {
    return TeamDBController::Instance();
}

// The second key is a parent path: the badge of a single request is stored under it as
// "team/send_heart/" plus the message's UId. SendHeart removes one such badge, while losing the
// team clears by the bare path.
constexpr const char* kReqHeartBadge = "team/req_heart";
constexpr const char* kSendHeartBadge = "team/send_heart";

void SetHeight(host::Node& node, float height) {
    node.EnsureRect().sizeDelta.y = height;
}

void ToastCode(DBErrorCode code) {
    Toast(CodeName(code));
}

}  // namespace

// Compares local calendar days, not spans of 24 hours. A message sent at 23:50 reads "23:50" until
// midnight, and at 00:10 it reads "1d ago" although twenty minutes have passed.
std::string ChatTimeText(host::DateTime sendTime, host::DateTime now) {
    const host::DateTime sent = sendTime.ToLocalTime();
    const host::DateTime today = now.ToLocalTime();
    if (sent.Year() == today.Year() && sent.Month() == today.Month() && sent.Day() == today.Day())
        return fmt::format("{:02}:{:02}", sent.Hour(), sent.Minute());
    return fmt::format("{}d ago", (today.Date() - sent.Date()).Days());
}

// Counts UTF-16 units without converting, by looking at the lead bytes of UTF-8 text. An "a" (one
// byte), an "é" (two bytes) and an emoji (four bytes) give 1 + 1 + 2 = 4 units for 7 bytes.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        units += byte >= 0xF0 ? 2 : 1;        // beyond the basic plane: a surrogate pair
    }
    return units;
}

// Returns the longest prefix of whole characters that fits in the given units. Cutting "a" plus an
// emoji to 2 units gives "a": the emoji needs 2 more, which would make 3, and half a surrogate
// pair is not an option.
std::string CutToUtf16(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t need = byte >= 0xF0 ? 2 : 1;
        if (used + need > units) break;
        used += need;
        ++i;
        // Takes the rest of the character along, so that i stands on a lead byte or at the end and
        // the cut below cannot split a sequence.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(text.substr(0, i));
}

// ---- elements

std::string ChatMessageElement::GetSenderName(const ChatMessage& message) {
    // An unknown sender and a member with a blank name both give an empty string, so callers have
    // one case to check.
    const auto& members = Controller().TeamData().Members;
    const auto it = members.find(message.SenderId);
    if (it == members.end() || platform::band::IsBlank(it->second.UserName)) return {};
    return it->second.UserName;
}

// The height for elements whose layout does not depend on the message text; they return it from
// SetDataImpl.
float ChatMessageElement::OwnHeight() const {
    return GetNode().LocalRect().size.y;
}

// Looked up at each tap, because a pooled element can hang under a different parent from one use
// to the next. It may find nothing, so callers check for null.
IChatItemClickListener* ChatMessageElement::Listener() const {
    return FindInAncestors<IChatItemClickListener>(GetNode());
}

float TeamChatNormal::SetDataImpl(const ChatMessage& message) {
    Message = message;
    SetPlayerText(userName, message.Sender);
    SetText(sendTime, ChatTimeText(message.SendTime, TeamClock::NowUtc()));
    return SetMessageTextAndCalculateSize(message.Message);
}

// Grows the element with its text and returns the new height. CellSize also calls this on the
// chatNormal template to measure a message, so the size given to the table and the size of the
// drawn row come from the same sum.
float TeamChatNormal::SetMessageTextAndCalculateSize(const std::string& text) {
    // The size is recorded once, at the first call. Later calls must start from it and not from
    // the current rect, which an earlier message may have stretched; otherwise a reused element
    // would keep growing. Zero means not recorded yet.
    if (initialSize == glm::vec2(0)) initialSize = GetNode().LocalRect().size;
    float height = initialSize.y;
    if (msg) {
        // Chat shows exactly what was typed: its label reads no tags.
        msg->Style().richText = false;
        msg->SetText(text);
        const float width = msg->GetNode().LocalRect().size.x;
        const auto& fonts = host::App::Get().Service<host::text::Fonts>().Default();
        const float preferred = host::text::LayoutText(fonts, text, msg->GetStyle(), {width, 0}).size.y;
        // With an initial height of 100 and a text 75 high, the element becomes 100 + 75 - 15 =
        // 160. A text of 15 or less leaves it at 100, since the height does not drop below the
        // initial one.
        height = std::max(initialSize.y, initialSize.y + preferred - 15);
    }
    SetHeight(GetNode(), height);
    return height;
}

float TeamChatSystem::SetDataImpl(const ChatMessage& message) {
    SetText(msg, ChatTimeText(message.SendTime, TeamClock::NowUtc()));
    return SetTitleAndCalculateSize(message.Message);
}

// Like the normal message's sizing, it grows from the size recorded at the first call, and
// CellSize uses it on the chatSystem template as well.
float TeamChatSystem::SetTitleAndCalculateSize(const std::string& text) {
    if (initialSize == glm::vec2(0)) initialSize = GetNode().LocalRect().size;
    float height = initialSize.y;
    if (title) {
        SetPlayerText(title, text);
        // Measured at the label's own size: the strip grows by the lines past the first.
        host::text::TextStyle style = title->GetStyle();
        // With shrinking left on, a long text could be measured at a smaller font and the extra
        // lines would not show in the height.
        style.shrinkToFit = false;
        const float width = title->GetNode().LocalRect().size.x;
        const auto& fonts = host::App::Get().Service<host::text::Fonts>().Default();
        // Measures what the label holds after SetPlayerText, not the raw argument, so the height
        // belongs to the text on screen.
        const float lines = host::text::LayoutText(fonts, title->GetText(), style, {width, 0}).size.y;
        // The height of one line in this style. If it is 24 and the title takes three lines, 72
        // high, a strip of 60 becomes 60 + 48 = 108; a single line adds nothing.
        const float oneLine = host::text::LayoutText(fonts, "A", style, {width, 0}).size.y;
        height = initialSize.y + std::max(0.0f, lines - oneLine);
    }
    SetHeight(GetNode(), height);
    return height;
}

// The player's id among the helpers decides which of the two buttons shows, and the player's own
// request hides their common root. The gauge shows how many helpers have answered out of
// kHelpersToClose.
float TeamChatRequestHeart::SetDataImpl(const ChatMessage& message) {
    Message = message;
    SetPlayerText(userName, message.Sender);
    const std::string me = Controller().MyData().UId;
    const auto& helpers = message.HeartSenderIdList;
    helped = std::find(helpers.begin(), helpers.end(), me) != helpers.end();
    SetShown(helpButtonsRoot, message.SenderId != me);
    SetShown(sendBtn, !helped);
    SetShown(sendBtnDisabled, helped);
    if (gauge) (void)gauge->UpdateGauge(static_cast<int>(helpers.size()), kHelpersToClose, true, 0.5f);
    return OwnHeight();
}

void TeamChatRequestHeart::OnClickSend() {
    PlayTeamClick();
    // Checked again on the tap, so that a request already marked as helped sends nothing whichever
    // button state is on screen.
    if (helped) return;
    const glm::vec3 at = sendBtn ? sendBtn->WorldPosition() : GetNode().WorldPosition();
    if (auto* listener = Listener()) listener->OnClickSendHeart(Message, glm::vec2(at.x, at.y));
}

void TeamChatRequestHeart::OnClickSendDisabled() {
    PlayTeamClick();
    Toast(kAlreadyHelpedText);
}

float TeamChatRequestJoin::SetDataImpl(const ChatMessage& message) {
    Message = message;
    SetPlayerText(userName, message.Sender);
    return OwnHeight();
}

// The second argument is the answer: TeamChatUI takes 1 as accept and anything else as decline.
void TeamChatRequestJoin::OnClickAccept() {
    if (auto* listener = Listener()) listener->OnClickAnswerRequestJoin(Message, 1);
}

void TeamChatRequestJoin::OnClickDecline() {
    if (auto* listener = Listener()) listener->OnClickAnswerRequestJoin(Message, 0);
}

// ---- list item

std::string TeamChatListItem::ElementItemName(const ChatMessage& message, const std::string& myId) {
    // The names serve as pool items, and SetData compares them to see whether the present element
    // can stay. Normal messages have two, one for the player's own and one for the others'; types
    // without a case of their own use the system strip.
    switch (message.Type) {
        case ChatType::Normal:
            return message.SenderId == myId ? "Band_ChatNormal_Me" : "Band_ChatNormal_Other";
        case ChatType::HeartRequest:
            return "Band_ChatHeartRequest";
        case ChatType::JoinRequest:
            return "Band_ChatJoinRequest";
        default:
            return "Band_ChatSystem";
    }
}

// Reuses the present element when the item name is unchanged and otherwise swaps it. A row that
// showed "Band_ChatSystem" and now gets a lives request first gives the strip back, then takes
// "Band_ChatHeartRequest" from the pool.
void TeamChatListItem::SetData(const ChatMessage& message) {
    const std::string item = ElementItemName(message, Controller().MyData().UId);
    if (currElement && item != elementItem_) {
        foundation::Pool::AbandonImmediate(currElement->GetNode());
        currElement = {};
    }
    if (!currElement) {
        auto* element = foundation::Pool::GetItem<ChatMessageElement>(item, &GetNode());
        // The row then stays without an element and keeps its height; the next SetData tries the
        // pool again.
        if (!element) return;
        host::Node& node = element->GetNode();
        // A pooled node may still carry the scale and position of its last use.
        node.SetLocalScale(glm::vec3(1));
        node.EnsureRect().anchoredPosition = glm::vec2(0);
        currElement = element;
        elementItem_ = item;
    }
    SetHeight(GetNode(), currElement->SetData(message));
}

void TeamChatListItem::Abandon() {
    // The element goes back before the row does, so the row enters the pool empty and its next
    // user does not find an old message in it.
    if (currElement) foundation::Pool::AbandonImmediate(currElement->GetNode());
    currElement = {};
    elementItem_.clear();
    foundation::Pool::AbandonImmediate(GetNode());
}

// ---- TimerTextUpdater

void TimerTextUpdater::Awake() {
    timerType_ = TeamTimerType::FromName(type);
}

// Without a resolved timer type the text still gets the default format.
std::string TimerTextUpdater::GetTimerText(host::DateTime endTime) const {
    const auto format = timerType_ ? timerType_->displayFormat : TimerFormat::Default;
    return FormatSpan(endTime - TeamClock::NowUtc(), format);
}

void TimerTextUpdater::OnTimerUpdate(host::DateTime, host::DateTime end) {
    SetText(text, GetTimerText(end));
}

// Reached from the timer's end event and also from OnEnable when the end has already passed.
// TeamChatUI hangs UpdateRequestHeartButton on the callback, which swaps the waiting button for
// the active one.
void TimerTextUpdater::OnTimerEnd(host::DateTime, host::DateTime) {
    SetTimerFinished();
    if (onTimerEnd) onTimerEnd();
}

void TimerTextUpdater::SetTimerFinished() {
    SetText(text, finishedText);
}

void TimerTextUpdater::OnEnable() {
    // Covers a type that Awake has not resolved. A name that gives no type, or None, registers no
    // listener, and OnDisable leaves early by the same test.
    if (!timerType_) timerType_ = TeamTimerType::FromName(type);
    if (!timerType_ || *timerType_ == TeamTimerType::None) return;
    auto& timers = foundation::TimerManager::Instance();
    // The listeners hold a handle and test it, so an event that comes after this component is gone
    // does nothing.
    host::Handle<TimerTextUpdater> self(this);
    updateKey_ = timers.AddListener(*timerType_, foundation::TimerEventType::TimerRunning,
                                    [self](host::DateTime start, host::DateTime end) {
                                        if (self) self->OnTimerUpdate(start, end);
                                    });
    endKey_ = timers.AddListener(*timerType_, foundation::TimerEventType::TimerEnd,
                                 [self](host::DateTime start, host::DateTime end) {
                                     if (self) self->OnTimerEnd(start, end);
                                 });
    // The text would otherwise stay stale until the next event, and an end that passed while the
    // component was disabled was not heard by it. An end time equal to now counts as finished.
    const host::DateTime end = timers.GetEndTime(*timerType_);
    if (TeamClock::NowUtc() >= end) {
        OnTimerEnd({}, end);
    } else {
        SetText(text, GetTimerText(end));
    }
}

void TimerTextUpdater::OnDisable() {
    if (!timerType_ || *timerType_ == TeamTimerType::None) return;
    auto& timers = foundation::TimerManager::Instance();
    if (updateKey_ >= 0) timers.RemoveListener(*timerType_, updateKey_);
    if (endKey_ >= 0) timers.RemoveListener(*timerType_, endKey_);
    // -1 stands for no listener, so a second disable removes nothing.
    updateKey_ = endKey_ = -1;
}

// ---- TeamChatUI

bool TeamChatUI::IsFirstJoinRewarded() {
    // A missing key reads as 0 and so as not rewarded.
    return foundation::StoredPreferences().GetInt(kFirstJoinRewardedKey, 0) == 1;
}

void TeamChatUI::SetIsFirstJoinRewarded(bool rewarded) {
    foundation::StoredPreferences().SetInt(kFirstJoinRewardedKey, rewarded ? 1 : 0);
}

// Returns the messages this player may see, in the order given. Entries of type None are dropped,
// and join requests need the rank CoLeader or above in the order of MemberRank; a player who is
// not in the member list is ranked None.
std::vector<ChatMessage> TeamChatUI::CalculateDisplayableChats(const std::vector<ChatMessage>& allChats) {
    const auto& members = Controller().TeamData().Members;
    const auto mine = members.find(Controller().MyData().UId);
    const MemberRank rank = mine == members.end() ? MemberRank::None : mine->second.Rank;
    std::vector<ChatMessage> shown;
    shown.reserve(allChats.size());
    for (const ChatMessage& chat : allChats) {
        if (chat.Type == ChatType::None) continue;
        if (chat.Type == ChatType::JoinRequest && rank < MemberRank::CoLeader) continue;
        shown.push_back(chat);
    }
    return shown;
}

// Replaces chatMsgs as a whole, so row indices from before may mean other messages; both callers
// refresh the table afterwards. The stable sort keeps messages that InServerOrder ranks equal in
// the order they came, so they do not swap places between updates.
void TeamChatUI::Rebuild(const std::vector<ChatMessage>& chats) {
    auto shown = CalculateDisplayableChats(chats);
    std::stable_sort(shown.begin(), shown.end(), ChatMessage::InServerOrder);
    chatMsgs = std::move(shown);
}

// The first fill when the chat is enabled: it redraws at the last message, index 19 of 20, or 0
// when the list is empty. Without a connection the previous list is left alone.
void TeamChatUI::UpdateChat(const std::vector<ChatMessage>& chats) {
    if (!Controller().IsConnected()) return;
    Rebuild(chats);
    const int count = static_cast<int>(chatMsgs->size());
    if (tableView && tableView->onGetCellItem) tableView->RefreshAll(true, std::max(0, count - 1), 0, 0);
}

// Handles changes while the chat is open. The size is read before Rebuild replaces the list: going
// from 20 to 21 messages moves the list to index 20, while a change inside a message, such as a
// new helper, redraws the rows without moving it.
void TeamChatUI::UpdateChatMove(const std::vector<ChatMessage>& chats) {
    if (!Controller().IsConnected()) return;
    const std::size_t before = chatMsgs ? chatMsgs->size() : 0;
    Rebuild(chats);
    if (!tableView || !tableView->onGetCellItem) return;
    tableView->RefreshAll(false, 0, 0, 0);
    if (chatMsgs->size() != before && !chatMsgs->empty())
        tableView->FocusItem(static_cast<int>(chatMsgs->size()) - 1, 1.0f, 0.5f);
}

// Gives the table a row's size before the row exists. Variable heights are measured by writing the
// message into the template nodes, so those templates change their text and height here. An index
// past the end, or a missing chatNormal template, gets the system strip's size, and a missing node
// counts as 640 by 100.
glm::vec2 TeamChatUI::CellSize(int index) {
    const auto sizeOf = [](const host::Handle<host::Node>& node) {
        return node ? node->LocalRect().size : glm::vec2(640, 100);
    };
    if (!chatMsgs || index >= static_cast<int>(chatMsgs->size())) return sizeOf(chatSystem);
    const ChatMessage& chat = (*chatMsgs)[static_cast<std::size_t>(index)];
    switch (chat.Type) {
        case ChatType::Normal:
            if (!chatNormal) return sizeOf(chatSystem);
            return {chatNormal->GetNode().LocalRect().size.x,
                    chatNormal->SetMessageTextAndCalculateSize(chat.Message)};
        case ChatType::HeartRequest:
            return sizeOf(chatReqHeart);
        case ChatType::JoinRequest:
            return sizeOf(chatReqJoin);
        default:
            if (auto* system = chatSystem ? chatSystem->GetComponent<TeamChatSystem>() : nullptr)
                return {chatSystem->LocalRect().size.x, system->SetTitleAndCalculateSize(chat.Message)};
            return sizeOf(chatSystem);
    }
}

// Takes a row from the pool and fills it before handing it over, so its height is already set.
// Null means there is no row to show: no table content, no messages yet, an index past the end or
// a pool without the item.
host::Node* TeamChatUI::GetCell(int index) {
    if (!tableView || !tableView->content || !chatMsgs || index >= static_cast<int>(chatMsgs->size()))
        return nullptr;
    auto* item =
        foundation::Pool::GetItem<TeamChatListItem>(TeamChatListItem::kItem, tableView->content.Get());
    if (!item) return nullptr;
    item->GetNode().SetLocalScale(glm::vec3(1));
    item->SetData((*chatMsgs)[static_cast<std::size_t>(index)]);
    return &item->GetNode();
}

void TeamChatUI::Start() {
    // The summary above the chat is the member view's own; the chat keeps it up to date.
    if (!teamInfoHolder)
        if (host::Node* parent = GetNode().Parent())
            teamInfoHolder = parent->GetComponentInChildren<TeamInfoHolder>(true);
    // The connections in bindings_ last until OnDestroy, unlike those in notifications_, which are
    // dropped at each disable.
    if (requestHeartBtn) bindings_.Add(requestHeartBtn->onClick.Connect([this] { OnClickRequestHeart(); }));
    if (requestHeartDisabledBtn)
        bindings_.Add(requestHeartDisabledBtn->onClick.Connect([this] { OnClickDisabledAskLives(); }));
    if (chatInputField) {
        bindings_.Add(
            chatInputField->onValueChanged.Connect([this](const std::string& text) { OnChatTyping(text); }));
        bindings_.Add(
            chatInputField->onEndEdit.Connect([this](const std::string& text) { OnChatFinished(text); }));
    }
    // The callback captures this object, so OnDestroy empties it again in case the timer text
    // outlives the chat.
    if (disabledTimer) disabledTimer->onTimerEnd = [this] { UpdateRequestHeartButton(); };
    bindings_.Add(
        InboxSystem::OnSavedHeartCountChanged().Connect([this](int) { SetRequestHeartBtnImage(); }));
    UpdateRequestHeartButton();
}

void TeamChatUI::OnDestroy() {
    bindings_.Clear();
    if (disabledTimer) disabledTimer->onTimerEnd = {};
}

// The table's callbacks must be set before UpdateChat, which skips the redraw while onGetCellItem
// is empty. The controller's events are connected after that first fill, so later changes come
// through UpdateChatMove.
void TeamChatUI::OnEnable() {
    if (tableView) {
        tableView->onGetTotalCellItemCount = [this] {
            return chatMsgs ? static_cast<int>(chatMsgs->size()) : 0;
        };
        tableView->onGetCellItemSize = [this](int index) { return CellSize(index); };
        tableView->onGetCellItem = [this](int index) { return GetCell(index); };
        // A cell the table lets go returns to the pool together with its element.
        released_ = tableView->onReleaseCellItem.Connect([](host::Node& cell) {
            if (auto* item = cell.GetComponent<TeamChatListItem>()) item->Abandon();
        });
    }
    UpdateChat(Controller().Chats());
    notifications_.Add(Controller().OnMyChatValueChanged->AddListener(
        [this](const std::vector<ChatMessage>& chats) { UpdateChatMove(chats); }));
    notifications_.Add(Controller().OnMyDataValueChanged->AddListener(
        [this](const platform::band::User& user, const platform::band::Team& team) {
            OnMyDataChanged(user, team);
        }));
    notifications_.Add(Controller().OnSocketConnectedAction.Connect([this] { UpdateOfflineNotice(); }));
    notifications_.Add(Controller().OnSocketDisconnectedAction.Connect([this] { UpdateOfflineNotice(); }));
    UpdateOfflineNotice();
    UpdateRequestHeartButton();
    // Stored at each enabling, so IsFirstJoinRewarded reads true from the first time the chat is
    // shown.
    SetIsFirstJoinRewarded(true);
}

void TeamChatUI::UpdateOfflineNotice() {
    const bool offline = !Controller().IsSocketConnected();
    SetShown(offlineNotice, offline);
    MakeRoomForOfflineNotice(offline);
}

// Lifts the list's lower edge above the offline notice, or puts it back. Take a list at y 300, 600
// high, pivot 0.5, so its bottom is 0, and a notice whose top is at 50. The raise is 50 + 6 = 56:
// the height becomes 544 and y becomes 328, so the bottom stands at 56 and the top stays at 600.
void TeamChatUI::MakeRoomForOfflineNotice(bool room) {
    if (!tableView || !offlineNotice) return;
    auto& list = tableView->GetNode().EnsureRect();
    const auto& notice = offlineNotice->EnsureRect();
    // Both stand on the card's lower edge: the list's edge goes up to just above the notice's
    // top, its upper edge stays where it is.
    constexpr float kGap = 6;
    // Taking off the room already given yields the bottom the list has without any raise. Without
    // that, a second call with the notice still showing would measure from the raised edge.
    const float listBottom = list.anchoredPosition.y - list.sizeDelta.y * list.pivot.y - offlineRoom_;
    const float noticeTop = notice.anchoredPosition.y + notice.sizeDelta.y * (1 - notice.pivot.y);
    const float raise = room ? std::max(0.0f, noticeTop + kGap - listBottom) : 0.0f;
    // Repeated socket events with the same outcome stop here, before the list is redrawn and
    // moved.
    if (raise == offlineRoom_) return;
    const float change = raise - offlineRoom_;
    list.sizeDelta.y -= change;
    // Shrinking the height moves both edges around the pivot; this shift cancels the movement of
    // the upper one.
    list.anchoredPosition.y += change * list.pivot.y;
    offlineRoom_ = raise;
    // The newest message stays in sight above the notice.
    if (chatMsgs && tableView->onGetCellItem) {
        tableView->RefreshAll(false, 0, 0, 0);
        if (!chatMsgs->empty()) tableView->FocusItem(static_cast<int>(chatMsgs->size()) - 1, 1.0f, 0);
    }
}

// The order matters: first the controller's events stop, then the cells are cleared while the
// table can still call back and the release handler is connected, so that rows find their way to
// the pool. After that the callbacks, which capture this object, are dropped.
void TeamChatUI::OnDisable() {
    notifications_.Clear();
    if (tableView) {
        tableView->ClearAllCells();
        tableView->onGetTotalCellItemCount = {};
        tableView->onGetCellItemSize = {};
        tableView->onGetCellItem = {};
    }
    released_.Reset();
    // The next enabling fills the list anew; if there is no connection then, the chat is empty
    // instead of showing old messages.
    if (chatMsgs) chatMsgs->clear();
    if (teamInfoHolder) teamInfoHolder->Setup(Controller().TeamData());
}

void TeamChatUI::Abandon() {
    if (tableView) tableView->ClearAllCells();
}

// The summary is redrawn first, with or without a team. Once the player has no team, the badges
// for asking and for giving lives go too, since both belong to the team's chat.
void TeamChatUI::OnMyDataChanged(const platform::band::User&, const platform::band::Team& team) {
    if (teamInfoHolder) teamInfoHolder->Setup(team);
    if (Controller().HasTeam()) return;
    auto& badges = ui::BadgeManager::Instance();
    badges.RemoveBadge(ui::BadgeType::GreenDot(), kReqHeartBadge);
    badges.ClearAllBadge(ui::BadgeType::RedDot(), kSendHeartBadge);
    RedrawTeamBadges();
}

// ---- lives requests

void TeamChatUI::UpdateRequestHeartButton() {
    // The cooldown timer alone decides which of the two buttons is active. It is read anew at
    // start, at each enabling, at the timer's end and after a request.
    const bool running =
        foundation::TimerManager::Instance().IsRunning(TeamTimerType::TeamRequestHeartCooltime);
    SetRequestHeartBtnImage();
    if (requestHeartBtn) requestHeartBtn->GetNode().SetActive(!running);
    if (requestHeartDisabledBtn) requestHeartDisabledBtn->GetNode().SetActive(running);
}

// Shows whether lives can be asked for at present. It runs again when the count of saved hearts
// changes, and a sprite that is not found leaves the old picture in place.
void TeamChatUI::SetRequestHeartBtnImage() {
    if (!requestHeartBtn) return;
    if (auto* image = requestHeartBtn->GetNode().GetComponent<host::render::UiImage>())
        if (const auto* sprite =
                FindSprite(Controller().GetBand()->EnableHeartSystem() ? "btn_green" : "btn_gray"))
            image->sprite = sprite;
}

void TeamChatUI::OnClickRequestHeart() {
    PlayTeamClick();
    std::string failMessage;
    // Asked before anything is sent. A refusal without a text ends the tap silently.
    if (!Controller().GetBand()->BeforeRequestHeart(failMessage)) {
        if (!failMessage.empty()) Toast(failMessage);
        return;
    }
    Tasks().Start(RequestHeart());
}

// The cooldown starts after a success alone, so a failed request leaves the button ready for
// another try. The button is refreshed on every outcome, after the timer has been added.
host::Task<> TeamChatUI::RequestHeart() {
    const DBErrorCode error = (co_await Controller().RequestHeartAsync()).error;
    if (error == DBErrorCode::None) {
        foundation::TimerManager::Instance().AddTimer(TeamTimerType::TeamRequestHeartCooltime,
                                                      static_cast<double>(RequestHeartCoolTime));
        auto& badges = ui::BadgeManager::Instance();
        badges.RemoveBadge(ui::BadgeType::GreenDot(), kReqHeartBadge);
        RedrawTeamBadges();
    } else if (error == DBErrorCode::TransactionFail) {
        Toast(kNetworkUnstableText);
    } else if (IsDeveloperMode()) {
        ToastCode(error);
    }
    UpdateRequestHeartButton();
}

void TeamChatUI::OnClickDisabledAskLives() {
    Toast("You have to wait until\nyou can request lives.");
}

void TeamChatUI::OnClickSendHeart(const ChatMessage& message, glm::vec2) {
    PlayTeamClick();
    Tasks().Start(SendHeart(message));
}

// The message is taken by value: the task goes on after the tap has returned, and the row's own
// copy changes when the pooled element gets another message.
host::Task<> TeamChatUI::SendHeart(ChatMessage message) {
    const DBErrorCode error = (co_await Controller().SendHeartAsync(message)).error;
    if (error == DBErrorCode::None) {
        auto& badges = ui::BadgeManager::Instance();
        badges.RemoveBadge(ui::BadgeType::RedDot(), std::string(kSendHeartBadge) + "/" + message.UId);
        RedrawTeamBadges();
    } else if (error == DBErrorCode::TransactionFail) {
        Toast(kNetworkUnstableText);
    } else if (error == DBErrorCode::AlreadySendHeart) {
        // A second tap while the first gift was on its way: the gift counts once.
        Toast(kAlreadyHelpedText);
    } else if (IsDeveloperMode()) {
        ToastCode(error);
    }
}

// ---- join requests

void TeamChatUI::OnClickAnswerRequestJoin(const ChatMessage& message, int btnIdx) {
    PlayTeamClick();
    Tasks().Start(AnswerJoin(message, btnIdx == 1));
}

// The messages about a full guild and a user who already joined belong to accepting; a decline
// with those codes falls through. Developer mode is tested before TransactionFail here, so a
// developer sees the code where a player reads the network text.
host::Task<> TeamChatUI::AnswerJoin(ChatMessage message, bool accept) {
    const DBErrorCode error = accept ? (co_await Controller().AcceptJoinRequestAsync(message)).error
                                     : (co_await Controller().DeclineJoinRequestAsync(message)).error;
    if (error == DBErrorCode::None) co_return;
    if (accept && error == DBErrorCode::TeamIsFull) {
        Toast("This guild is full");
    } else if (accept && error == DBErrorCode::AlreadyHasJoinedTeam) {
        Toast("This user already joined another team.");
    } else if (IsDeveloperMode()) {
        ToastCode(error);
    } else if (error == DBErrorCode::TransactionFail) {
        Toast(kNetworkUnstableText);
    }
}

// ---- writing

void TeamChatUI::OnClickSendChat() {
    PlayTeamClick();
    if (!chatInputField) return;
    // Ending the edit sends what was typed; a line put back after a failed send waits in the
    // field without an edit, and goes as it stands.
    if (chatInputField->IsFocused())
        chatInputField->Blur();
    else
        OnChatFinished(chatInputField->Text());
}

void TeamChatUI::OnChatStart() {
    PlayTeamClick();
}

void TeamChatUI::OnChatTyping(const std::string& text) {
    // Reaching the limit already shows the toast, but the text is cut only beyond it. With a limit
    // of 450, 449 letters plus an emoji make 451 units; the cut drops the whole emoji and leaves
    // 449. Should SetText report that change, the shorter text returns here at once.
    if (Utf16Length(text) < MaxChatTextLength) return;
    Toast("The maximum number of characters is 450!", 150);
    // The field counts bytes; the limit is the server's, in UTF-16 units.
    if (Utf16Length(text) > MaxChatTextLength && chatInputField)
        chatInputField->SetText(CutToUtf16(text, MaxChatTextLength));
}

void TeamChatUI::OnChatFinished(const std::string& typed) {
    // The field's own text wins over the argument, since OnChatTyping may have cut it.
    const std::string text = chatInputField ? chatInputField->Text() : typed;
    // Emptied before the checks and the sending, so a second end of the same edit finds a blank
    // line and sends nothing. A message refused for its words is therefore gone from the field,
    // while a failed send is put back by SendMessage.
    if (chatInputField) chatInputField->SetText({});
    if (platform::band::IsBlank(text)) return;
    if (BadWordFilter::IsContainBadWord(text)) {
        Toast("Your message is inappropriate!");
        return;
    }
    Tasks().Start(SendMessage(text));
}

// Holds its own copy of the text across the wait, because the field has been emptied by then and
// this copy is what a failure restores.
host::Task<> TeamChatUI::SendMessage(std::string text) {
    const DBErrorCode error = (co_await Controller().SendNormalChatMessageAsync(text)).error;
    if (error == DBErrorCode::None) co_return;
    // Not sent: what was typed goes back into the line, unless something new was begun there.
    if (chatInputField && chatInputField->Text().empty()) chatInputField->SetText(text);
    if (IsDeveloperMode()) {
        ToastCode(error);
    } else if (error == DBErrorCode::TransactionFail) {
        Toast(kNetworkUnstableText);
    }
}

}  // namespace game::team
