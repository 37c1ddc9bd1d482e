#pragma once
// A member's team chat: the messages (a virtualised list), a line to write in, the button that
// asks the team for lives (then cools down for 4 hours), and inside the messages the buttons
// that give a life to a lives request and that let the leader or a co-leader answer a join
// request. It reads and changes the chat only through the team controller; a message sent shows
// when the server echoes it.
//
// - Join requests show only to the leader and co-leaders; messages of no type never show; kinds
//   without an element of their own (kicks, events, gifts) show as system lines.
// - A message is at most 450 characters (UTF-16 units, as the server counts them); a blank one
//   is not sent, one with a bad word is refused. Everything players wrote shows as typed.
// - While the chat socket is down the list keeps what it showed and a notice over the messages
//   says that the chat is reconnecting; a message that could not be sent stays in the line.

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/team/team_tab.h"
#include "game/team/team_timers.h"
#include "platform/team/team_records.h"

namespace host::controls {
class TextField;
}
namespace ui {
class TableView;
}
namespace game {
class GaugeWithText;
}

namespace game::team {

using platform::band::ChatMessage;
using platform::band::ChatType;

class IChatItemClickListener {
  public:
    virtual ~IChatItemClickListener() = default;
    virtual void OnClickSendHeart(const ChatMessage& message, glm::vec2 btnPos) = 0;
    // 1 accepts, 0 declines.
    virtual void OnClickAnswerRequestJoin(const ChatMessage& message, int btnIdx) = 0;
};

// "09:05" on the send's own local day, else "<n>d ago" by calendar days.
std::string ChatTimeText(host::DateTime sendTime, host::DateTime now);
// A text's length as the server counts it: UTF-16 units.
std::size_t Utf16Length(std::string_view text);
// The text cut to at most `units` UTF-16 units, never inside a character.
std::string CutToUtf16(std::string_view text, std::size_t units);

class ChatMessageElement : public host::Component {
  public:
    ChatMessage Message;
    float Height = 0;

    // Shows the message; answers the element's height.
    virtual float SetDataImpl(const ChatMessage& message) = 0;
    float SetData(const ChatMessage& message) { return Height = SetDataImpl(message); }
    static std::string GetSenderName(const ChatMessage& message);

  protected:
    float OwnHeight() const;
    IChatItemClickListener* Listener() const;
};

class TeamChatNormal : public ChatMessageElement {
  public:
    host::Handle<host::text::Label> userName;
    host::Handle<host::text::Label> msg;
    host::Handle<host::text::Label> sendTime;
    glm::vec2 initialSize{0, 0};  // the one-line size, taken at the first measurement

    float SetDataImpl(const ChatMessage& message) override;
    // Puts the text in and answers the height it needs (at least one line's).
    float SetMessageTextAndCalculateSize(const std::string& text);
};

class TeamChatSystem : public ChatMessageElement {
  public:
    host::Handle<host::text::Label> title;
    host::Handle<host::text::Label> msg;
    glm::vec2 initialSize{0, 0};  // the one-line size, taken at the first measurement

    float SetDataImpl(const ChatMessage& message) override;
    // Puts the line in and answers the height it needs: a line naming two long names wraps.
    float SetTitleAndCalculateSize(const std::string& text);
};

class TeamChatRequestHeart : public ChatMessageElement {
  public:
    static constexpr int kHelpersToClose = 5;

    host::Handle<host::text::Label> userName;
    host::Handle<host::Node> helpButtonsRoot;
    host::Handle<host::Node> sendBtn;
    host::Handle<host::Node> sendBtnDisabled;
    host::Handle<GaugeWithText> gauge;
    bool helped = false;

    float SetDataImpl(const ChatMessage& message) override;
    void OnClickSend();
    void OnClickSendDisabled();
};

class TeamChatRequestJoin : public ChatMessageElement {
  public:
    host::Handle<host::text::Label> userName;

    float SetDataImpl(const ChatMessage& message) override;
    void OnClickAccept();
    void OnClickDecline();
};

// One cell of the chat's table: holds the element of its message's kind.
class TeamChatListItem : public host::Component {
  public:
    static constexpr const char* kItem = "Band_TeamChatListItem";

    host::Handle<ChatMessageElement> currElement;

    void SetData(const ChatMessage& message);
    // The element, then the cell, back to their pools.
    void Abandon();
    // The pooled element for a message.
    static std::string ElementItemName(const ChatMessage& message, const std::string& myId);

  private:
    std::string elementItem_;
};

// A countdown text bound to a named team timer; "Finished!" at its end.
class TimerTextUpdater : public host::Component {
  public:
    std::string type;  // a team timer type's name
    host::Handle<host::text::Label> text;
    std::string finishedText = "Finished!";
    std::function<void()> onTimerEnd;

    std::string GetTimerText(host::DateTime endTime) const;
    void OnTimerUpdate(host::DateTime start, host::DateTime end);
    void OnTimerEnd(host::DateTime start, host::DateTime end);
    void SetTimerFinished();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    const TeamTimerType* timerType_ = nullptr;
    int updateKey_ = -1;
    int endKey_ = -1;
};

class TeamChatUI : public TeamUIBase, public IChatItemClickListener {
  public:
    static constexpr int RequestHeartCoolTime = 240;  // minutes
    static constexpr std::size_t MaxChatTextLength = 450;
    static constexpr const char* kFirstJoinRewardedKey = "IS_FIRST_JOIN_REWARDED";

    host::Handle<TeamInfoHolder> teamInfoHolder;
    host::Handle<ui::TableView> tableView;
    host::Handle<host::controls::TextField> chatInputField;
    host::Handle<host::controls::Button> requestHeartBtn;
    host::Handle<host::controls::Button> requestHeartDisabledBtn;
    host::Handle<TimerTextUpdater> disabledTimer;
    host::Handle<TeamChatNormal> chatNormal;  // hidden: measures normal messages
    host::Handle<host::Node> chatSystem;
    host::Handle<host::Node> chatReqHeart;
    host::Handle<host::Node> chatReqJoin;
    host::Handle<host::Node> offlineNotice;  // shown while the chat socket is down
    std::optional<std::vector<ChatMessage>> chatMsgs;

    static bool IsFirstJoinRewarded();
    static void SetIsFirstJoinRewarded(bool rewarded);

    // The messages to show, in the order given.
    static std::vector<ChatMessage> CalculateDisplayableChats(const std::vector<ChatMessage>& allChats);
    void UpdateChat(const std::vector<ChatMessage>& chats);
    // Keeps the place in the list; a new message scrolls to the last row.
    void UpdateChatMove(const std::vector<ChatMessage>& chats);
    void OnMyDataChanged(const platform::band::User& user, const platform::band::Team& team);

    void UpdateRequestHeartButton();
    void UpdateOfflineNotice();
    void SetRequestHeartBtnImage();
    void OnClickRequestHeart();
    void OnClickDisabledAskLives();
    void OnClickSendChat();
    void OnChatStart();
    void OnChatTyping(const std::string& text);
    void OnChatFinished(const std::string& text);

    void OnClickSendHeart(const ChatMessage& message, glm::vec2 btnPos) override;
    void OnClickAnswerRequestJoin(const ChatMessage& message, int btnIdx) override;
    void Abandon() override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Rebuild(const std::vector<ChatMessage>& chats);
    glm::vec2 CellSize(int index);
    host::Node* GetCell(int index);
    host::Task<> RequestHeart();
    host::Task<> SendMessage(std::string text);
    host::Task<> SendHeart(ChatMessage message);
    host::Task<> AnswerJoin(ChatMessage message, bool accept);
    // Lifts the list's lower edge above the offline notice, or puts it back.
    void MakeRoomForOfflineNotice(bool room);

    host::Subscriptions bindings_;       // the view's own controls, for its life
    host::Subscriptions notifications_;  // the controller's, while shown
    host::Subscription released_;
    float offlineRoom_ = 0;  // how far the list's lower edge stands raised for the offline notice
};

}  // namespace game::team
