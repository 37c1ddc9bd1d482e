/*
 * Holds what the player knows of the own team and keeps it in step with two servers. The team
 * server answers for membership and records; the chat connector reports changes and carries
 * messages. Most changes meet in UpdateMyInfoAsync, which reads the membership, fills band_,
 * teamData_ and the pending list, enters the chat rooms and notifies listeners. The public
 * operations follow one pattern: check connection and team, ask the team server, then adjust local
 * state and tell the chat. Initialize comes first, since it sets band_ and the subscriptions, and
 * Clear undoes it.
 */
#include "platform/team/team_db_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/preferences.h"
#include "host/core/scheduler.h"
#include "platform/analytics/analytics.h"
#include "platform/team/chat_server_connector.h"
#include "platform/team/team_server_connector.h"

namespace platform::band {
namespace {

using foundation::Debugger;
using Clock = std::chrono::steady_clock;

// The destructor body runs before the Ref is released, so the tasks are closed while the
// controller is certain to exist.
struct TeamControllerHolder {
    host::Ref<TeamDBController> controller = host::MakeRef<TeamDBController>();
    // A waiting routine keeps the controller alive, so the app's end closes them for it to go.
    ~TeamControllerHolder() { controller->CloseTasks(); }
};

// A team with its three collections present and nothing else: what no team reads as.
Team EmptyTeam() {
    return Team{};
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::ranges::find(list, item) != list.end();
}

NorvTeamServerConnector& Server() {
    return NorvTeamServerConnector::Instance();
}

}  // namespace

// The text goes out as "v1" of the team log, so a changed spelling starts a new value in the
// statistics.
std::string_view ToString(TeamLogAction action) noexcept {
    switch (action) {
        case TeamLogAction::Join:
            return "Join";
        case TeamLogAction::Leave:
            return "Leave";
        case TeamLogAction::Decline:
            return "Decline";
        case TeamLogAction::Kick:
            return "Kick";
        case TeamLogAction::Promote:
            return "Promote";
        case TeamLogAction::Edit:
            return "Edit";
        case TeamLogAction::Create:
            return "Create";
        case TeamLogAction::Chat:
            return "Chat";
        case TeamLogAction::Ask_Lives:
            return "Ask_Lives";
        case TeamLogAction::Help:
            return "Help";
        case TeamLogAction::Team_reward:
            return "Team_reward";
    }
    // For a number that matches no enumerator; the enumerators have all returned above.
    return "Join";
}

// Packs four facts into "v4". A record with a count of 3, members at levels 10, 20 and 30, a
// minimum level of 5 and open entry gives "3/60/5/Open". The count is the record's own field, the
// level sum comes from the Members map.
StringMap TeamLogHelper::MakeTeamLogParams(TeamLogAction action, const Team& team,
                                           const std::string& lastLevel, const std::string& actionFrom) {
    const int levels = std::accumulate(team.Members.begin(), team.Members.end(), 0,
                                       [](int sum, const auto& member) { return sum + member.second.Level; });
    return {
        {"v1", std::string(ToString(action))},
        {"v2", team.Name},
        {"v3", team.UId},
        {"v4", fmt::format("{}/{}/{}/{}", team.CurrentMemberCount, levels, team.MinLevel,
                           team.IsClosed ? "Closed" : "Open")},
        {"v5", lastLevel},
        {"v6", actionFrom},
    };
}

// Describes the team as it is passed in, so callers must log before the record is emptied. The
// last stage name is read at the moment of sending.
void TeamLogHelper::SendTeamLog(TeamLogAction action, const Team& team, const std::string& actionFrom) {
    const auto params =
        MakeTeamLogParams(action, team, foundation::Profile::Instance().LastStageName(), actionFrom);
    analytics::StringDict dict(params.begin(), params.end());
    analytics::AnalyticsHelper::LogEvent(kEventName, analytics::ANALYTICS_TYPE::FIREBASE, dict);
}

TeamDBController& TeamDBController::Instance() {
    return *host::App::Get().Service<TeamControllerHolder>().controller;
}

// The list's expiry starts at the present moment, so the first GetTeamListAsync sees no time
// remaining and asks the server instead of handing out the empty cache.
TeamDBController::TeamDBController()
    : OnMyChatValueChanged(host::MakeRef<ThrottleAction<std::vector<ChatMessage>>>(kNotificationDelay)),
      OnMyDataValueChanged(host::MakeRef<ThrottleAction<User, Team>>(kNotificationDelay)),
      OnConnectionChanged(host::MakeRef<ThrottleAction<bool>>(kNotificationDelay)),
      teamListCachingExpiredTime_(Clock::now()) {}

TeamDBController::~TeamDBController() = default;

// Cancels the throttled notifications as well, since a delayed one could otherwise still fire
// after the routines have ended.
void TeamDBController::CloseTasks() noexcept {
    tasks_.Close();
    OnMyChatValueChanged->Cancel();
    OnMyDataValueChanged->Cancel();
    OnConnectionChanged->Cancel();
}

NorvChatServerConnector& TeamDBController::Chat() const {
    return NorvChatServerConnector::Instance();
}

// --- state

bool TeamDBController::IsOpen() const {
    return band_ && band_->IsOpen();
}

bool TeamDBController::IsSocketConnected() const {
    return Chat().Connected();
}

// Without a band this is a default User with an empty UId, which OnMyDataChanged refuses to pass
// on.
User TeamDBController::MyData() const {
    return band_ ? band_->GetUserData() : User{};
}

// Takes both halves: Initialize has run here, and the Band reports itself ready. It can therefore
// still be false right after Initialize.
bool TeamDBController::Initialized() const {
    return localInitialized_ && Band::IsReady();
}

// Without a band each call makes a fresh one, which spares callers a null test; what they write to
// it is kept nowhere.
host::Ref<Band> TeamDBController::GetBand() const {
    return band_ ? band_ : host::MakeRef<Band>();
}

bool TeamDBController::IsMyUserExist() const {
    return band_ && !IsBlank(MyData().Name);
}

bool TeamDBController::IsPendingTeamId(const std::string& teamId) const {
    return Contains(pendingTeamIdList_, teamId);
}

// Gives a copy of the first life request by this user in list order. When there is none the
// message is empty, and callers tell by its empty UId.
ChatMessage TeamDBController::GetHeartMessage(const std::string& userId) const {
    for (const auto& chat : chats_)
        if (chat.Type == ChatType::HeartRequest && chat.SenderId == userId) return chat;
    return {};
}

// --- life cycle

void TeamDBController::Initialize(host::Ref<Band> band) {
    // A second call changes nothing, not even the band. Clear has to run before other settings can
    // be taken.
    if (localInitialized_) return;
    if (!band) {
        Debugger::LogAssert("TeamDBController :: Initialize : band is null");
        // Init with a null band logs and throws std::invalid_argument. It is swallowed here, so
        // the caller is left with a controller that is simply not initialized.
        try {
            Chat().Init(band);
        } catch (const std::exception&) {
        }
        return;
    }
    band_ = std::move(band);
    // Both connectors get the band before their signals are listened to, because the handlers
    // below read band_ and send through them.
    Server().Init(band_);
    Chat().Init(band_);
    auto& network = foundation::GlobalNetworkChecker::Instance();
    network.SetCheckerWithEngineDefault(5, 2.0f, 600.0f);

    // The lambdas hold a bare `this`. Collecting the connections in subscriptions_ lets Clear cut
    // them together; one connected outside it would outlive Clear and double on the next
    // Initialize.
    auto& chat = Chat();
    subscriptions_ +=
        chat.OnlineHeartReceived.Connect([this](const HeartData& heart) { OnOnlineHeartReceived(heart); });
    subscriptions_ += chat.OfflineHeartReceived.Connect(
        [this](const std::vector<HeartData>& hearts) { OnOfflineHeartReceived(hearts); });
    subscriptions_ += chat.KickedRequested.Connect([this](const std::string& id) { OnKickedRequested(id); });
    subscriptions_ += chat.TeamInvited.Connect([this](const std::string& id) { OnTeamInvited(id); });
    subscriptions_ += chat.JoinRefused.Connect([this](const std::string& id) { OnJoinRefused(id); });
    subscriptions_ +=
        chat.ChatMessageAdded.Connect([this](const ChatMessage& message) { OnChatMessageAdded(message); });
    subscriptions_ +=
        chat.ChatMessageDeleted.Connect([this](const std::string& id) { OnChatMessageRemoved(id); });
    subscriptions_ += chat.ChatMessageListUpdated.Connect(
        [this](const std::vector<ChatMessage>& messages) { OnChatMessageListUpdated(messages); });
    subscriptions_ +=
        chat.HeartCountRaised.Connect([this](const std::string& requester, const std::string& giver) {
            OnHeartCountRaised(requester, giver);
        });
    subscriptions_ +=
        chat.SocketStatusChanged.Connect([this](SocketStatusEvent value) { OnSocketStatusChanged(value); });
    network_ = network.OnNetworkStateChanged([this](bool reachable) { NetworkStateChanged(reachable); });
    foundation::ApplicationEventHelper::Instance().AddListener(*this);
    // Set last, so Initialized() cannot turn true while the subscriptions are still incomplete.
    localInitialized_ = true;
}

// band_ is kept, so GetBand and MyData still answer, while Initialized() turns false.
void TeamDBController::Clear() {
    if (!localInitialized_) return;
    network_.Reset();
    subscriptions_.Clear();
    // Runs as a task: Clear returns without waiting for its result.
    tasks_.Start(Chat().DisconnectAsync());
    foundation::ApplicationEventHelper::Instance().RemoveListener(*this);
    isConnected_ = false;
    chats_.clear();
    teamData_ = Team{};
    localInitialized_ = false;
}

// The flag changes at once, while listeners hear through the throttle and may be told a little
// later.
void TeamDBController::NetworkStateChanged(bool reachable) {
    isConnected_ = reachable;
    OnConnectionChanged->ThrottleInvoke(reachable);
}

void TeamDBController::OnSocketStatusChanged(SocketStatusEvent value) {
    Debugger::Verbose(fmt::format("TeamDBController :: OnSocketStatusChanged : {}", ToString(value)));
    switch (value) {
        case SocketStatusEvent::Connected:
            // The socket is connected but not yet identified at this point. The send may be
            // started anyway, because the connector holds it until the identification is through.
            if (band_ && band_->EnableHeartSystem())
                tasks_.Start(Chat().CheckHeartMessageAsync(Band::MyUserId()));
            ConnectChatRoom();
            OnSocketConnectedAction.Emit();
            break;
        case SocketStatusEvent::Disconnected:
            // Empties the list of entered rooms too. Otherwise the next Connected would find them
            // listed and EnterTeamChatAsync would skip the entry that the new connection needs.
            Chat().ClearAllCache();
            OnSocketDisconnectedAction.Emit();
            break;
        // The work of a new connection is done under Connected, which the connector raises for a
        // reconnection as well.
        case SocketStatusEvent::Reconnected:
            break;
    }
}

// One after the other, so the log is not asked for before the entry has ended, well or not.
// `force` goes to both steps: it passes over the list of entered rooms in the first and the mark
// of a received log in the second. The id is a copy, since the task outlives its caller.
host::Task<> TeamDBController::EnterRoomThenLog(std::string teamId, bool force, bool requestLog) {
    (void)co_await Chat().EnterTeamChatAsync(teamId, force);
    if (requestLog) (void)co_await Chat().RequestAllChatLogAsync(teamId, force);
}

void TeamDBController::ConnectChatRoom(bool forceMine) {
    for (const auto& id : pendingTeamIdList_)
        tasks_.Start(EnterRoomThenLog(id, false, false));
    if (!band_ || band_->MyTeamId.empty()) return;
    tasks_.Start(EnterRoomThenLog(band_->MyTeamId, forceMine, !TestOption.hasChatRequestTrouble));
}

// Forces both steps, so the log is requested even though one has already arrived.
void TeamDBController::RequestAllChatLog() {
    if (!band_ || band_->MyTeamId.empty()) return;
    tasks_.Start(EnterRoomThenLog(band_->MyTeamId, true, true));
}

// Needs band_ to be set, which holds for its caller UpdateMyInfoAsync once Initialized() has
// passed. It tells no listener; the caller notifies when the rest is settled.
void TeamDBController::ClearTeamState() {
    pendingTeamIdList_.clear();
    Chat().ClearTeamChatCache();
    band_->MyTeamId.clear();
    band_->MyTeamName.clear();
    teamData_ = EmptyTeam();
    chats_.clear();
}

// Brings the local state in line with the server's view of my membership. It may run several times
// at once, since chat events and operations start it on their own, so answers are ordered by the
// number drawn before the first wait.
host::Task<> TeamDBController::UpdateMyInfoAsync() {
    if (!IsConnected() || !Initialized()) co_return;
    // Reads 1 and 2 are under way: if 2 answers first, myInfoTold_ becomes 2 and 1 is dropped as
    // older. If 1 answers first it is applied, and 2 then replaces it.
    const std::uint64_t read = ++myInfoReads_;
    const auto mine =
        co_await Server().GetMyTeamMemberInfoAsync(Band::SessionKey(), MyTeamMemberReadRequest{});
    // A later read has told its answer already: this one is older news.
    if (read < myInfoTold_) co_return;
    if (mine.error != DBErrorCode::None && mine.error != DBErrorCode::NotExistUserID) {
        Debugger::Warning("TeamDBController :: UpdateMyInfoAsync : membership not read, " + mine.ToString());
    } else {
        myInfoTold_ = read;
    }
    if (mine.error == DBErrorCode::NotExistUserID) {
        // The server knows no membership of mine: I have no team and ask none.
        ClearTeamState();
    } else if (mine.error != DBErrorCode::None) {
        // A read that failed says nothing of my membership: what I had stays.
    } else {
        const TeamMember& member = mine.data;
        // Copied for a waiting applicant as well as for a member, so band_->Rank tells the two
        // apart afterwards.
        band_->Rank = member.Rank;
        band_->SetMyUserName(member.UserName);
        band_->Level = member.Level;
        band_->Crown = member.Crown;
        band_->HelpCount = member.HelpCount;
        // Leans on the order of the enum: the ranks inside a team must be Member or higher, and
        // Awaiting must stay below it, or its branch is not reached.
        if (member.Rank >= MemberRank::Member) {
            // Accepted where I waited: the room I entered then told me only of my answer.
            const bool wasWaiting = Contains(pendingTeamIdList_, member.TeamId);
            // Cleared after wasWaiting was taken from it. A membership ends the waiting at the
            // other teams too.
            pendingTeamIdList_.clear();
            // Set before the next wait, so chat that arrives while the record is being read
            // already counts as my team's.
            band_->MyTeamId = member.TeamId;
            const auto team =
                co_await Server().GetTeamInfoAsync(Band::SessionKey(), TeamReadInfoRequest{member.TeamId});
            // Tested again after the second wait: a newer read may have finished in the meantime,
            // and this older record must not overwrite what it stored.
            if (read < myInfoTold_) co_return;
            // When this read fails, the earlier record stays and the room is entered all the same,
            // since that needs the id alone.
            if (team.Succeeded()) {
                teamData_ = team.data;
                band_->MyTeamName = team.data.Name;
            }
            ConnectChatRoom(wasWaiting);
        } else if (member.Rank == MemberRank::Awaiting) {
            // The server's list replaces mine, so a team that refused me drops out here.
            pendingTeamIdList_ = member.PendingTeamList;
            band_->MyTeamId.clear();
            band_->MyTeamName.clear();
            teamData_ = EmptyTeam();
            chats_.clear();
            ConnectChatRoom();  // the rooms of the teams I asked, where the answer comes
        }
    }
    // Runs after the branches above, because SettleCreate looks at HasTeam() and teamData_ as they
    // have just been filled.
    if (CreatePending()) SettleCreate(mine.error, mine.data.Rank);
    // Reached after a failed read as well; listeners then get the state that was kept.
    OnMyDataChanged();
}

// The mark lives in the stored preferences and not in a field, so it outlasts a kill of the app. A
// missing key reads as 0, which means not pending.
bool TeamDBController::CreatePending() {
    return foundation::StoredPreferences().GetInt(kCreatePendingKey, 0) == 1;
}

// Removing the key and storing 1 are the two states. The save makes the mark survive from here on,
// unless the caller holds saves to join it with other writes.
void TeamDBController::SetCreatePending(bool pending) {
    auto& prefs = foundation::StoredPreferences();
    if (pending)
        prefs.SetInt(kCreatePendingKey, 1);
    else
        prefs.DeleteKey(kCreatePendingKey);
    prefs.Save();
}

// Decides a team creation whose outcome was open. Leader with a team: log it, run the price hook,
// remove the mark. Another rank, or no membership: remove the mark without a price. Another error:
// keep the mark for the next read.
void TeamDBController::SettleCreate(DBErrorCode read, MemberRank rank) {
    const bool leading = read == DBErrorCode::None && rank == MemberRank::Leader && HasTeam();
    if (!leading && read != DBErrorCode::None && read != DBErrorCode::NotExistUserID)
        return;  // the read said nothing of my membership: the next one settles it
    // The team's price, its log and the mark's going reach the disk in one write.
    const auto charge = foundation::StoredPreferences().HoldSaves();
    if (leading) {
        TeamLogHelper::SendTeamLog(TeamLogAction::Create, teamData_);
        band_->AfterCreateMyTeam(teamData_);
    }
    // Removed after the hook has run and inside the same held write, so a later read finds no mark
    // and does not run the price hook a second time.
    SetCreatePending(false);
}

// Notifies at once instead of through the throttle that the chat uses. It passes copies of my data
// together with the team record, so both should be up to date before the call.
void TeamDBController::OnMyDataChanged() {
    const User me = MyData();
    if (me.UId.empty()) {
        Debugger::LogAssert("TeamDBController :: OnMyDataChanged MyData.UId can't be null");
        return;
    }
    Debugger::Verbose("TeamDBController :: OnMyDataChanged userId: " + me.UId + ", teamId: " + me.TeamId);
    OnMyDataValueChanged->InvokeImmediately(me, teamData_);
}

// --- chat server events

void TeamDBController::OnChatMessageAdded(const ChatMessage& chatMessage) {
    if (chatMessage.UId.empty()) {
        Debugger::LogAssert("TeamDBController :: OnChatMessageAdded chatMessage.UId can't be null");
        return;
    }
    Debugger::Verbose("TeamDBController :: OnChatMessageAdded message: " + chatMessage.Message);
    // Appended before the notification, which is given the whole list and not just the new
    // message.
    chats_.push_back(chatMessage);
    OnMyChatValueChanged->ThrottleInvoke(chats_);
    // A system message with a subtype tells of a change in the membership, such as Join, Leave or
    // Kicked. Ordinary chat and notices without a subtype cost no read.
    if (chatMessage.Type == ChatType::System && chatMessage.SubType != ChatSubType::None && band_ &&
        chatMessage.TeamId == band_->MyTeamId)
        tasks_.Start(RefreshTeamDataAsync(chatMessage.TeamId));
}

// My team's record read again after the chat told of a change of its members. A record that
// arrives once I am no longer in that team (kicked, left meanwhile) is dropped.
host::Task<> TeamDBController::RefreshTeamDataAsync(std::string teamId) {
    const auto team = co_await Server().GetTeamInfoAsync(Band::SessionKey(), TeamReadInfoRequest{teamId});
    // The second wait-sensitive test is my own id in the record: the server may have removed me
    // while my local team id still stands.
    if (!team.Succeeded() || !band_ || band_->MyTeamId != teamId ||
        !team.data.Members.contains(Band::MyUserId()))
        co_return;
    teamData_ = team.data;
    band_->MyTeamName = team.data.Name;
    // Picks up a rank of mine that somebody else has changed, so the next requests are made with
    // the present one.
    if (const auto mine = teamData_.Members.find(Band::MyUserId()); mine != teamData_.Members.end())
        band_->Rank = mine->second.Rank;
    OnMyDataChanged();
}

void TeamDBController::OnChatMessageListUpdated(const std::vector<ChatMessage>& chatMessages) {
    Debugger::Verbose(
        fmt::format("TeamDBController :: OnChatMessageListUpdated count: {}", chatMessages.size()));
    // OnHeartCountRaised passes chats_ itself after changing it in place; the address test spares
    // copying the list onto itself.
    if (&chatMessages != &chats_) chats_ = chatMessages;
    OnMyChatValueChanged->ThrottleInvoke(chats_);
}

void TeamDBController::OnChatMessageRemoved(const std::string& chatId) {
    if (chatId.empty()) {
        Debugger::LogAssert("TeamDBController :: OnChatMessageRemoved : chatId can't be null or empty");
        return;
    }
    // The count goes into the log alone. Listeners are notified even when no message had this id.
    const auto removed = std::erase_if(chats_, [&](const ChatMessage& chat) { return chat.UId == chatId; });
    Debugger::Verbose(
        fmt::format("TeamDBController :: OnChatMessageRemoved chatId: {}, removeCount:{}", chatId, removed));
    OnMyChatValueChanged->ThrottleInvoke(chats_);
}

void TeamDBController::OnOnlineHeartReceived(const HeartData& heartData) {
    if (heartData.senderName.empty()) {
        Debugger::LogAssert("TeamDBController :: OnOnlineHeartReceived : senderName can't be null or empty");
        return;
    }
    Debugger::Verbose("TeamDBController :: OnOnlineHeartReceived senderName: " + heartData.senderName);
    // What the hooks grant and mark reaches the disk in one write.
    const auto grant = foundation::StoredPreferences().HoldSaves();
    // Both forms of the hook run for one life, first with the name, then with the full record. A
    // Band that grants the life must do so in just one of them.
    band_->AfterReceiveHeart(heartData.senderName);
    band_->AfterReceiveHeart(Heart{heartData._id, heartData.userId, heartData.senderName});
}

void TeamDBController::OnOfflineHeartReceived(const std::vector<HeartData>& heartDataList) {
    Debugger::Verbose(
        fmt::format("TeamDBController :: OnHeartReceived Received heart count: {}", heartDataList.size()));
    // The services hand kept lives over until they hear the receipt, which a lost connection or
    // a kill may swallow: a life already taken is known by its id and not taken twice. Each life
    // and the mark of its id reach the disk in one write, so a kill keeps both or neither.
    auto taken = TakenHeartIds();
    // Read once and carried through the loop, so an id that appears twice in the same delivery is
    // caught the second time as well.
    for (const auto& heart : heartDataList) {
        // A life without an id cannot be recognised again, so it is granted each time it is
        // delivered.
        if (!heart._id.empty() && Contains(taken, heart._id)) continue;
        // Declared inside the loop, so the held write ends with each life. One guard around the
        // loop would make a kill lose the marks and grants of the whole delivery together.
        const auto grant = foundation::StoredPreferences().HoldSaves();
        if (!heart._id.empty()) {
            taken.push_back(heart._id);
            // Drops the oldest id when the list grows past its limit. With a limit of three and a,
            // b, c stored, taking d leaves b, c, d.
            if (taken.size() > kTakenHeartsKept) taken.erase(taken.begin());
            StoreTakenHeartIds(taken);
        }
        band_->AfterReceiveHeart(heart.senderName);
        band_->AfterReceiveHeart(Heart{heart._id, heart.userId, heart.senderName});
    }
    // Started after the loop, so the receipt cannot overtake the lives it confirms. Should it get
    // lost, the next delivery is met by the stored ids.
    tasks_.Start(Chat().HeartMessageReceiveOk(Band::MyUserId()));
}

// Nothing stored, or text that does not parse, reads as no ids; entries that are not strings are
// skipped.
std::vector<std::string> TeamDBController::TakenHeartIds() const {
    std::vector<std::string> ids;
    const auto stored = host::json::Parse(foundation::StoredPreferences().GetString(kTakenHeartsKey, "[]"));
    if (stored)
        for (const auto& id : stored.value.Items())
            if (id.IsString()) ids.push_back(id.AsString());
    return ids;
}

// Keeps the order of the list, since OnOfflineHeartReceived takes the front as the oldest.
void TeamDBController::StoreTakenHeartIds(const std::vector<std::string>& ids) {
    auto list = host::json::Value::MakeArray();
    for (const auto& id : ids)
        list.PushBack(host::json::Value(id));
    auto& prefs = foundation::StoredPreferences();
    prefs.SetString(kTakenHeartsKey, host::json::Dump(list));
    prefs.Save();
}

// Counts a giver on the listed request and, for a gift of mine, releases the wait in
// SendHeartAsync. True means that the list was changed.
bool TeamDBController::OnHeartCountRaised(const std::string& requestUserId, const std::string& senderUserId) {
    if (requestUserId.empty()) {
        Debugger::LogAssert("TeamDBController :: OnHeartCountRaised : requestUserId is null or empty");
        return false;
    }
    if (senderUserId.empty()) {
        Debugger::LogAssert("TeamDBController :: OnHeartCountRaised : senderUserId is null or empty");
        return false;
    }
    Debugger::Verbose("TeamDBController :: OnHeartCountRaised requestUserId:" + requestUserId +
                      ", senderUserId: " + senderUserId);
    if (senderUserId == Band::MyUserId()) {
        Debugger::Verbose("TeamDBController :: OnHeartCountRaised : My heart raise request");
        // Noted before the request is looked up: the confirmation holds even when the request is
        // no longer in my list.
        confirmedGifts_.insert(requestUserId);
    }
    const auto request = std::ranges::find_if(chats_, [&](const ChatMessage& chat) {
        return chat.SenderId == requestUserId && chat.Type == ChatType::HeartRequest;
    });
    if (request == chats_.end()) return false;
    // Each giver counts once, however often the server repeats it.
    if (Contains(request->HeartSenderIdList, senderUserId)) return false;
    request->HeartSenderIdList.push_back(senderUserId);
    // The request goes when enough different givers are recorded. With a limit of three, two
    // givers leave it listed and the third removes it. The iterator is invalid after the erase, so
    // it must not be used below.
    if (request->HeartSenderIdList.size() >= kHeartGiversToClose) chats_.erase(request);
    // Passing chats_ itself skips the copy and goes straight to the notification.
    OnChatMessageListUpdated(chats_);
    return true;
}

void TeamDBController::OnKickedRequested(const std::string& kickedUserId) {
    if (kickedUserId.empty()) {
        Debugger::LogAssert("TeamDBController :: OnKickedRequested : kickedUserId is null or empty");
        return;
    }
    Debugger::Verbose("TeamDBController :: OnKickedRequested kickedUserId: " + kickedUserId);
    // Started before the membership read, which may empty MyTeamId; the id is copied into the task
    // here.
    tasks_.Start(Chat().LeaveTeamChatAsync(band_->MyTeamId));
    tasks_.Start(UpdateMyInfoAsync());
}

void TeamDBController::OnJoinRefused(const std::string& teamId) {
    Debugger::Verbose("TeamDBController :: OnJoinRefused teamId: " + teamId);
    if (IsPendingTeamId(teamId)) tasks_.Start(UpdateMyInfoAsync());
}

void TeamDBController::OnTeamInvited(const std::string& teamId) {
    if (teamId.empty()) {
        Debugger::LogAssert("TeamDBController :: OnTeamInvited : teamId can't be null or empty");
        return;
    }
    Debugger::Verbose("TeamDBController :: OnTeamInvited teamId: " + teamId);
    tasks_.Start(UpdateMyInfoAsync());
}

// --- teams and memberships

std::vector<Team> TeamDBController::WithoutBarred(std::vector<Team> teams) const {
    // Leaves out teams whose black list names me. It works on a copy of the list, so a cached list
    // keeps those teams.
    const std::string me = Band::MyUserId();
    std::erase_if(teams, [&](const Team& team) { return Contains(team.BlackList, me); });
    return teams;
}

host::Task<DBResult<TeamList>> TeamDBController::GetTeamListAsync(std::string country, int maxCount,
                                                                  bool forceUpdate) {
    if (!IsTeamDBValid()) co_return DBResult<TeamList>(DBErrorCode::NoInternetConnection, TeamList{});
    // Steady clock, so a change of the device's time neither stretches nor cuts the cache. With a
    // span of 60 s, a list read at 100 s is reused at 130 s with 30 s remaining; at 160 s nothing
    // remains and the server is asked.
    const auto remaining = teamListCachingExpiredTime_ - Clock::now();
    DBResult<TeamList> result;
    if (!forceUpdate && remaining > Clock::duration::zero()) {
        Debugger::Verbose(
            fmt::format("TeamDBController :: GetTeamListAsync :: return cached results, Caching will expire "
                        "after {} sec..",
                        std::chrono::duration_cast<std::chrono::seconds>(remaining).count()));
        result = DBResult<TeamList>(cachedTeamList_);
    } else {
        // An empty country stands for the band's locale. The second field is the name searched
        // for, which stays empty for the plain list.
        TeamListRequest request{country.empty() ? band_->CurrentLocale() : country, ""};
        result = co_await Server().GetTeamListAsync(Band::SessionKey(), std::move(request), maxCount);
        // A failed read touches neither the cached list nor its expiry, and the error goes to the
        // caller.
        if (result.Succeeded()) {
            const auto span = band_->TeamListCachingTimeSpan();
            Debugger::Verbose(fmt::format(
                "TeamDBController :: GetTeamListAsync :: update cache, Caching will expire after {} sec..",
                std::chrono::duration_cast<std::chrono::seconds>(span).count()));
            teamListCachingExpiredTime_ = Clock::now() + span;
            cachedTeamList_ = result.data;
        }
    }
    // Filtered after caching and on both paths, so the present user id and the black lists in the
    // record decide at every call.
    result.data.Teams = WithoutBarred(std::move(result.data.Teams));
    co_return result;
}

host::Task<DBResult<TeamList>> TeamDBController::SearchTeamAsync(std::string teamName, std::string country,
                                                                 int maxCount) {
    if (!IsTeamDBValid()) co_return DBResult<TeamList>(DBErrorCode::NoInternetConnection, TeamList{});
    TeamListRequest request{country.empty() ? band_->CurrentLocale() : country, teamName};
    auto result = co_await Server().GetTeamListAsync(Band::SessionKey(), std::move(request), maxCount);
    // Search results bypass the list cache in both directions: they neither come from it nor
    // replace it. The server's error is kept beside the filtered list.
    co_return DBResult<TeamList>(result.error, TeamList(WithoutBarred(std::move(result.data.Teams))));
}

host::Task<DBResult<Team>> TeamDBController::GetTeamInfoAsync(std::string teamId, bool forceUpdate) {
    if (!IsTeamDBValid()) co_return DBResult<Team>(DBErrorCode::NoInternetConnection, Team{});
    if (teamId.empty())
        Debugger::LogAssert("TeamDBController :: GetTeamInfoAsync :: teamId is null or empty");
    // This iterator is used up to the return below and not after the wait, during which another
    // call may change the map; the new record is stored by key instead.
    const auto cached = cachedTeamInfo_.find(teamId);
    if (!forceUpdate && cached != cachedTeamInfo_.end()) {
        const auto remaining = cached->second.expires - Clock::now();
        if (remaining > Clock::duration::zero()) {
            Debugger::Verbose(
                fmt::format("TeamDBController :: GetTeamInfoAsync :: return cached results, Caching will "
                            "expire after {} sec..",
                            std::chrono::duration_cast<std::chrono::seconds>(remaining).count()));
            // Served without a request while time remains. An expired entry falls through to the
            // server and stays in the map until a read succeeds.
            co_return DBResult<Team>(cached->second.team);
        }
    }
    auto result = co_await Server().GetTeamInfoAsync(Band::SessionKey(), TeamReadInfoRequest{teamId});
    if (result.Succeeded()) {
        const auto span = band_->TeamInfoCachingTimeSpan();
        Debugger::Verbose(fmt::format(
            "TeamDBController :: GetTeamInfoAsync :: update cache, Caching will expire after {} sec..",
            std::chrono::duration_cast<std::chrono::seconds>(span).count()));
        // Expired records go as new ones come, so the cache holds only what was read lately.
        const auto now = Clock::now();
        std::erase_if(cachedTeamInfo_, [&](const auto& entry) { return entry.second.expires <= now; });
        // Replaces an entry of the same team that was still valid, as happens with forceUpdate,
        // and so starts its span anew.
        cachedTeamInfo_.insert_or_assign(teamId, CachedTeam{result.data, now + span});
    }
    co_return result;
}

host::Task<DBResult<Team>> TeamDBController::CreateMyTeamAsync(std::string teamName, std::string teamDesc,
                                                               int badgeIndex, int minLevel, bool isClosed) {
    if (!IsTeamDBValid()) co_return DBResult<Team>(DBErrorCode::NoInternetConnection, Team{});
    if (HasTeam()) co_return DBResult<Team>(DBErrorCode::AlreadyHasJoinedTeam, Team{});
    auto metaData = band_->GetTeamMetaData(std::to_string(badgeIndex));
    // Stored before the request goes out. If the app is killed after the server made the team but
    // before the answer came, the next membership read still finds the mark and settles the price.
    SetCreatePending(true);
    const auto created = co_await Server().CreateTeamAsync(
        Band::SessionKey(),
        TeamCreateRequest(*band_, teamName, teamDesc, isClosed, minLevel, std::move(metaData)));
    if (!created.Succeeded()) {
        // A refusal made nothing; without an answer the server may have made it, and the next
        // membership read tells.
        if (created.error != DBErrorCode::UnknownError) SetCreatePending(false);
        co_return DBResult<Team>(created.error, Team{});
    }
    // The read finds me leading the new team and takes its price (SettleCreate).
    co_await UpdateMyInfoAsync();
    // Read after UpdateMyInfoAsync, which fills in MyTeamId and teamData_; the notice below goes
    // to that team, and the record is what the caller gets.
    const std::string myName = band_->MyUserName();
    // The notice runs as a task, so the caller does not wait for the chat, and its failure does
    // not undo the creation.
    tasks_.Start(Chat().SendChatAsync(band_->MyTeamId, Band::MyUserId(), myName, ChatType::System,
                                      band_->GetMemberJoinedSystemMessage(myName), ChatSubType::Join));
    co_return DBResult<Team>(teamData_);
}

// The room is entered first because the leader's answer comes back through it. The request is
// posted even if the entry did not succeed. Both arguments are copies, as the task goes on after
// JoinTeamAsync has returned.
host::Task<> TeamDBController::PostJoinRequest(std::string teamId, std::string message) {
    (void)co_await Chat().EnterTeamChatAsync(teamId, false);
    (void)co_await Chat().SendChatAsync(teamId, Band::MyUserId(), band_->MyUserName(), ChatType::JoinRequest,
                                        message, ChatSubType::None);
}

// One request with two good outcomes: an open team makes me a member at once, a closed one puts me
// on the waiting list. The rank read back from the server tells which.
host::Task<DBResult<>> TeamDBController::JoinTeamAsync(std::string teamId, std::string enteredFrom) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    if (HasTeam()) co_return DBErrorCode::AlreadyHasJoinedTeam;
    if (teamId.empty()) Debugger::LogAssert("TeamDBController :: JoinTeamAsync :: teamId is null or empty");
    const auto joined =
        co_await Server().CreateTeamMemberAsync(Band::SessionKey(), TeamMemberCreateRequest(*band_, teamId));
    if (!joined.Succeeded()) co_return joined;
    // Asked directly and not through UpdateMyInfoAsync, since the rank decides here between
    // posting a request and announcing a new member.
    const auto mine =
        co_await Server().GetMyTeamMemberInfoAsync(Band::SessionKey(), MyTeamMemberReadRequest{});
    if (!mine.Succeeded()) co_return DBResult<>(mine.error);
    const std::string myName = band_->MyUserName();
    switch (mine.data.Rank) {
        case MemberRank::Awaiting:
            tasks_.Start(PostJoinRequest(teamId, band_->GetJoinRequestSystemMessage(myName)));
            // Added locally so that IsPendingTeamId is true at once and a quick refusal is not
            // ignored by OnJoinRefused. The test avoids a second entry when the team is asked
            // again.
            if (!Contains(pendingTeamIdList_, teamId)) pendingTeamIdList_.push_back(teamId);
            // Not a failure: the request was taken and waits for an answer. Callers have to treat
            // this code apart from the errors.
            co_return DBErrorCode::PendingJoinRequest;
        case MemberRank::None:
            Debugger::LogAssert("TeamDBController :: JoinTeamAsync : Unknown rank");
            co_return DBErrorCode::UnknownError;
        default:
            break;
    }
    // Has to finish before the lines below, which take the team id for the notice and the record
    // for the log from what it stored.
    co_await UpdateMyInfoAsync();
    tasks_.Start(Chat().SendChatAsync(band_->MyTeamId, Band::MyUserId(), myName, ChatType::System,
                                      band_->GetMemberJoinedSystemMessage(myName), ChatSubType::Join));
    TeamLogHelper::SendTeamLog(TeamLogAction::Join, teamData_, enteredFrom);
    co_return DBErrorCode::None;
}

host::Task<DBResult<>> TeamDBController::EditTeamAsync(int badgeIndex, std::string description, bool isClosed,
                                                       int minLevel) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    if (!HasTeam()) co_return DBErrorCode::UserNotJoinTeam;
    StringMap metaData{{"badgeIndex", std::to_string(badgeIndex)}};
    const auto edited = co_await Server().UpdateTeamAsync(
        Band::SessionKey(), TeamUpdateRequest(*band_, description, isClosed, minLevel, std::move(metaData)));
    if (!edited.Succeeded()) co_return edited;
    // The accepted values are copied into the local record instead of reading the team again. On a
    // failure the record is left as it was.
    teamData_.BadgeIndex = badgeIndex;
    teamData_.Description = description;
    teamData_.IsClosed = isClosed;
    teamData_.MinLevel = minLevel;
    TeamLogHelper::SendTeamLog(TeamLogAction::Edit, teamData_);
    OnMyDataChanged();  // my team's summary shows the new badge
    co_return DBErrorCode::None;
}

host::Task<DBResult<>> TeamDBController::LeaveTeamAsync() {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    if (!HasTeam()) co_return DBErrorCode::UserNotJoinTeam;
    const auto left =
        co_await Server().DeleteTeamMemberAsync(Band::SessionKey(), TeamMemberDeleteRequest(*band_, false));
    if (!left.Succeeded()) co_return left;
    // Taken before UpdateMyInfoAsync, which empties both the id and the record once the server no
    // longer knows my membership.
    const std::string teamId = band_->MyTeamId;
    const std::string myName = band_->MyUserName();
    if (const auto request = GetHeartMessage(Band::MyUserId()); !request.UId.empty())
        (void)co_await Chat().DeleteChatAsync(teamId, request.UId);
    tasks_.Start(PostThenLeave(teamId, myName, band_->GetMemberLeftSystemMessage(myName)));
    // Logged before the membership read, because the log describes teamData_ and would otherwise
    // show an empty team.
    TeamLogHelper::SendTeamLog(TeamLogAction::Leave, teamData_);
    co_await UpdateMyInfoAsync();
    co_return DBErrorCode::None;
}

// Gets id, name and text as arguments: band_ may already have lost the team by the time the task
// comes to its sends.
host::Task<> TeamDBController::PostThenLeave(std::string teamId, std::string myName, std::string message) {
    // The goodbye goes out while I am still in the room, so the others see it.
    (void)co_await Chat().SendChatAsync(teamId, Band::MyUserId(), myName, ChatType::System, message,
                                        ChatSubType::Leave);
    (void)co_await Chat().LeaveTeamChatAsync(teamId);
}

host::Task<DBResult<>> TeamDBController::PromoteMemberAsync(std::string memberId) {
    if (memberId.empty())
        Debugger::LogAssert("TeamDBController :: PromoteMemberAsync :: memberId is null or empty");
    const auto changed = co_await ChangeMemberRankAsync(memberId, MemberRank::CoLeader);
    // A promotion is logged when the server took it; a failed one returns its error without a log.
    if (changed.Succeeded()) TeamLogHelper::SendTeamLog(TeamLogAction::Promote, teamData_);
    co_return changed;
}

host::Task<DBResult<>> TeamDBController::DemoteMemberAsync(std::string memberId) {
    if (memberId.empty())
        Debugger::LogAssert("TeamDBController :: DemoteMemberAsync :: memberId is null or empty");
    co_return co_await ChangeMemberRankAsync(memberId, MemberRank::Member);
}

// Shared by promoting and demoting. The server decides, and the local rank follows its acceptance.
host::Task<DBResult<>> TeamDBController::ChangeMemberRankAsync(std::string memberId, MemberRank rank) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    const auto changed = co_await Server().UpdateTeamMemberRankAsync(
        Band::SessionKey(), TeamMemberRankUpdateRequest(*band_, memberId, rank));
    if (!changed.Succeeded()) co_return changed;
    // A member missing from the local record is no error: the server has made the change, and the
    // next read of the team brings it.
    if (auto member = teamData_.Members.find(memberId); member != teamData_.Members.end())
        member->second.Rank = rank;
    co_return DBErrorCode::None;
}

host::Task<DBResult<>> TeamDBController::KickMemberAsync(std::string memberId, std::string memberName) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    if (memberId.empty())
        Debugger::LogAssert("TeamDBController :: KickMemberAsync :: memberId is null or empty");
    if (memberName.empty())
        Debugger::LogAssert("TeamDBController :: KickMemberAsync :: memberName is null or empty");
    const auto kicked = co_await Server().DeleteTeamMemberAsync(
        Band::SessionKey(), TeamMemberDeleteRequest(*band_, memberId, true));
    // The chat hears of the kick after the team server has ended the membership. That way a kicked
    // player who reads the membership on the event finds it gone.
    if (!kicked.Succeeded()) co_return kicked;
    const std::string teamId = band_->MyTeamId;
    tasks_.Start(Chat().KickAsync(teamId, memberId));
    // The open life request of the kicked member goes as well, so nobody gives to a player outside
    // the team.
    if (const auto request = GetHeartMessage(memberId); !request.UId.empty())
        tasks_.Start(Chat().DeleteChatAsync(teamId, request.UId));
    const std::string myName = band_->MyUserName();
    // The Kicked subtype makes the devices in the room that receive this notice read the team
    // again, through OnChatMessageAdded.
    tasks_.Start(Chat().SendChatAsync(teamId, Band::MyUserId(), myName, ChatType::System,
                                      band_->GetMemberKickedOutSystemMessage(memberName, myName),
                                      ChatSubType::Kicked));
    // Erased before the log, so the level sum in "v4" no longer counts this member.
    teamData_.Members.erase(memberId);
    TeamLogHelper::SendTeamLog(TeamLogAction::Kick, teamData_, memberId);
    co_return DBErrorCode::None;
}

host::Task<DBResult<>> TeamDBController::UploadMyTeamMemberMetaDataAsync() {
    // Two tests where other operations make one: the caller learns whether the connection or the
    // initialisation is lacking.
    if (!IsConnected()) co_return DBErrorCode::NoInternetConnection;
    if (!Initialized()) co_return DBErrorCode::NotInitialized;
    if (band_->MyTeamId.empty()) co_return DBErrorCode::UserNotJoinTeam;
    co_return co_await Server().UpdateTeamMemberMetaDataAsync(
        Band::SessionKey(), TeamMemberMetaDataUpdateRequest(
                                *band_, band_->GetTeamMemberMetaData(std::to_string(band_->HelpCount))));
}

host::Task<DBResult<>> TeamDBController::UpdateMyScoreAsync(int score1, int score2) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    // A negative second score means unchanged. With a Crown of 7, a call with 42 and -1 stores and
    // sends 42 and 7.
    if (score2 < 0) score2 = band_->Crown;
    // Stored before the team test, so a player without a team keeps the new scores too;
    // UserNotJoinTeam then says that nothing was sent, not that the scores were refused.
    band_->Level = score1;
    band_->Crown = score2;
    if (!HasTeam()) co_return DBErrorCode::UserNotJoinTeam;
    co_return co_await Server().UpdateTeamMemberScoreAsync(
        Band::SessionKey(), TeamMemberScoreUpdateRequest(*band_, score1, score2));
}

host::Task<DBResult<>> TeamDBController::ChangeNameAsync(std::string userName) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    if (userName.empty())
        Debugger::LogAssert("TeamDBController :: ChangeNameAsync :: userName is null or empty");
    // The same order as with the scores: the name is set and listeners are told first, so a player
    // without a team is renamed locally even though the result is UserNotJoinTeam.
    band_->SetMyUserName(userName);
    OnMyDataChanged();
    if (!HasTeam()) co_return DBErrorCode::UserNotJoinTeam;
    co_return co_await Server().UpdateTeamMemberScoreAsync(Band::SessionKey(),
                                                           TeamMemberScoreUpdateRequest(*band_, userName));
}

void TeamDBController::SendLogForTeamRewardAction(const std::string& teamRewardEvent) {
    TeamLogHelper::SendTeamLog(TeamLogAction::Team_reward, teamData_, teamRewardEvent);
}

// --- chat, lives and join requests

host::Task<bool> TeamDBController::ManuallyConnectSocketAsync() {
    // Checked before the initialisation test; a second call does not wait for the first one's
    // result but is turned down.
    if (socketConnecting_) {
        Debugger::Warning("TeamDBController :: ManuallyConnectSocketAsync rejected, already called");
        co_return false;
    }
    if (!Initialized()) {
        Debugger::Warning("TeamDBController :: ManuallyConnectSocketAsync rejected, Initialized false");
        co_return false;
    }
    Debugger::Verbose("TeamDBController :: ManuallyConnectSocketAsync connecting...");
    socketConnecting_ = true;
    // Resets the flag on the way out, also when the waiting routine is destroyed; otherwise later
    // connects would be rejected as already called.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{socketConnecting_};
    const bool connected = co_await Chat().ConnectAsync();
    Debugger::Verbose(
        fmt::format("TeamDBController :: ManuallyConnectSocketAsync connecting result:{}", connected));
    co_return connected;
}

host::Task<bool> TeamDBController::ManuallyDisconnectSocketAsync() {
    if (socketConnecting_) Debugger::Verbose("TeamDBController :: ManuallyDisconnectSocketAsync");
    co_return false;
}

host::Task<DBResult<>> TeamDBController::SendNormalChatMessageAsync(std::string message) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    if (!HasTeam()) co_return DBErrorCode::UserNotJoinTeam;
    // Sends alone: the message is not put into chats_ here, which grows through OnChatMessageAdded
    // when the server passes a message on.
    const bool sent = co_await Chat().SendChatAsync(band_->MyTeamId, Band::MyUserId(), band_->MyUserName(),
                                                    ChatType::Normal, message, ChatSubType::None);
    if (!sent) co_return DBErrorCode::TransactionFail;
    TeamLogHelper::SendTeamLog(TeamLogAction::Chat, teamData_);
    co_return DBErrorCode::None;
}

host::Task<DBResult<>> TeamDBController::SendChatMessageAsync(std::string teamId, std::string userId,
                                                              std::string userName, ChatType chatType,
                                                              std::string message, ChatSubType chatSubType) {
    // Needs no team of mine, since the caller names the team and the sender.
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    const bool sent = co_await Chat().SendChatAsync(teamId, userId, userName, chatType, message, chatSubType);
    co_return sent ? DBErrorCode::None : DBErrorCode::TransactionFail;
}

host::Task<DBResult<>> TeamDBController::DeleteChatMessageAsync(std::string teamId, std::string chatId) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    // The list is left alone; the message goes when the delete event reaches OnChatMessageRemoved.
    const bool sent = co_await Chat().DeleteChatAsync(teamId, chatId);
    co_return sent ? DBErrorCode::None : DBErrorCode::TransactionFail;
}

host::Task<DBResult<>> TeamDBController::RequestHeartAsync() {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    if (!HasTeam()) co_return DBErrorCode::UserNotJoinTeam;
    const std::string me = Band::MyUserId();
    // An earlier request of mine is withdrawn before the new one is posted, so the team does not
    // see two from one player, and GetHeartMessage does not keep finding the old one.
    if (const auto older = GetHeartMessage(me); !older.UId.empty())
        tasks_.Start(Chat().DeleteChatAsync(band_->MyTeamId, older.UId));
    const std::string myName = band_->MyUserName();
    const bool posted = co_await Chat().RequestHeartAsync(band_->MyTeamId, me, myName, ChatType::HeartRequest,
                                                          band_->GetHeartRequestSystemMessage(myName));
    // Nothing was posted: the chat view must not start its cool-down.
    if (!posted) co_return DBErrorCode::TransactionFail;
    TeamLogHelper::SendTeamLog(TeamLogAction::Ask_Lives, teamData_);
    // The hook follows the successful post, so a request that did not go out leaves the Band's own
    // state as it was.
    band_->AfterRequestHeart();
    co_return DBErrorCode::None;
}

// Delivery is not enough for a gift: the helper is rewarded after the server's raise event names
// me as giver for this requester. The routine sends, waits for OnHeartCountRaised to note that,
// and treats silence as a failure.
host::Task<DBResult<>> TeamDBController::SendHeartAsync(ChatMessage heartMessage) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    if (!HasTeam()) co_return DBErrorCode::UserNotJoinTeam;
    const std::string me = Band::MyUserId();
    const std::string requester = heartMessage.SenderId;
    // My own request, one that lists me (as tapped or as it stands now), or a gift of mine to it
    // still on its way: nothing more to give.
    const auto current = GetHeartMessage(requester);
    if (requester == me || Contains(heartMessage.HeartSenderIdList, me) ||
        Contains(current.HeartSenderIdList, me) || giftsUnderWay_.contains(requester))
        co_return DBErrorCode::AlreadySendHeart;

    // Marks the gift until this routine ends, which keeps a second tap during the wait from
    // sending another one.
    giftsUnderWay_.insert(requester);
    // Holds its own copy of the requester and removes the mark on each way out, including
    // destruction during a wait. A mark left behind would block gifts to this player for good.
    struct UnderWay {
        std::set<std::string>& gifts;
        std::string requester;
        ~UnderWay() { gifts.erase(requester); }
    } underWay{giftsUnderWay_, requester};
    // Cleared before the send, so that a confirmation that comes quickly is not missed.
    confirmedGifts_.erase(requester);
    if (!co_await Chat().SendHeartAsync(band_->MyTeamId, requester)) co_return DBErrorCode::TransactionFail;

    auto& scheduler = host::App::Get().GetScheduler();
    // Measured in Time().time, whereas the connector's waits use unscaledTime, so a changed time
    // scale stretches or shortens this one.
    const double deadline = scheduler.Time().time + kHeartConfirmSeconds;
    co_await host::WaitUntil(
        [&] { return confirmedGifts_.contains(requester) || scheduler.Time().time >= deadline; });
    // The erase both tests and consumes: it gives 1 when the confirmation is there and 0 when the
    // deadline ended the wait. A confirmation seen in the very frame of the deadline still counts.
    if (!confirmedGifts_.erase(requester)) {
        // Unconfirmed is not given: the room is entered again and its log read anew, so the
        // request shows what the server counted.
        Debugger::Warning("TeamDBController :: SendHeartAsync : TimeoutException");
        tasks_.Start(EnterRoomThenLog(band_->MyTeamId, true, true));
        co_return DBErrorCode::TransactionFail;
    }
    // Raised before the request is built, so the upload carries the new number: from 4 it becomes
    // 5 and "5" is sent.
    band_->HelpCount += 1;
    // Not awaited: the gift is already confirmed, and a failed upload must not turn it into an
    // error for the player.
    tasks_.Start(DiscardResult(Server().UpdateTeamMemberMetaDataAsync(
        Band::SessionKey(), TeamMemberMetaDataUpdateRequest(
                                *band_, band_->GetTeamMemberMetaData(std::to_string(band_->HelpCount))))));
    // The helper's reward and its logs reach the disk in one write.
    const auto grant = foundation::StoredPreferences().HoldSaves();
    TeamLogHelper::SendTeamLog(TeamLogAction::Help, teamData_);
    band_->AfterSendHeart();
    co_return DBErrorCode::None;
}

// Waits for the request to end and drops its result, for work whose failure has no one to tell.
host::Task<> TeamDBController::DiscardResult(host::Task<DBResult<>> task) {
    (void)co_await std::move(task);
}

host::Task<DBResult<>> TeamDBController::AcceptJoinRequestAsync(ChatMessage chatMessage) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    // The team server goes first. The messages below are sent after it has made the applicant a
    // member, so the membership read they trigger on the other device finds the new rank.
    const auto accepted = co_await Server().UpdateTeamMemberRankAsync(
        Band::SessionKey(), TeamMemberRankUpdateRequest(*band_, chatMessage.SenderId, MemberRank::Member));
    const std::string teamId = band_->MyTeamId;
    auto& chat = Chat();
    // Four sends, awaited in turn so that they leave in this order: the answer, the removal of the
    // request, the notice under the applicant's name, then the one under mine. The third is what
    // the applicant's OnChat recognises as the acceptance. A send that fails does not stop the
    // next.
    if (accepted.Succeeded()) {
        const std::string myName = band_->MyUserName();
        (void)co_await chat.ResponsePrivateTeamEnterAsync(teamId, chatMessage.SenderId, true);
        (void)co_await chat.DeleteChatAsync(teamId, chatMessage.UId);
        (void)co_await chat.SendChatAsync(teamId, chatMessage.SenderId, chatMessage.Sender, ChatType::System,
                                          band_->GetMemberAcceptedSystemMessage(chatMessage.Sender, myName),
                                          ChatSubType::AcceptJoin);
        (void)co_await chat.SendChatAsync(teamId, Band::MyUserId(), myName, ChatType::System,
                                          band_->GetMemberJoinedSystemMessage(chatMessage.Sender),
                                          ChatSubType::Join);
        co_return DBErrorCode::None;
    }
    // The applicant is gone or has joined another team, so the request cannot be met any more: it
    // is refused and taken out of the chat. Other errors leave it in place for another try.
    if (accepted.error == DBErrorCode::NotExistUserID ||
        accepted.error == DBErrorCode::AlreadyHasJoinedTeam) {
        (void)co_await chat.ResponsePrivateTeamEnterAsync(teamId, chatMessage.SenderId, false);
        (void)co_await chat.DeleteChatAsync(teamId, chatMessage.UId);
    }
    co_return accepted;
}

host::Task<DBResult<>> TeamDBController::DeclineJoinRequestAsync(ChatMessage chatMessage) {
    if (!IsTeamDBValid()) co_return DBErrorCode::NoInternetConnection;
    // Read before the wait, so the refusal and the deletion go to the team of this request even if
    // my own team changes meanwhile.
    const std::string teamId = band_->MyTeamId;
    const auto refused = co_await Server().RefuseJoinAsync(Band::SessionKey(),
                                                           RefuseJoinRequest{chatMessage.SenderId, teamId});
    // Started after the team server has answered. On the applicant's side it arrives as
    // JoinRefused, which leads to a new membership read.
    tasks_.Start(Chat().ResponsePrivateTeamEnterAsync(teamId, chatMessage.SenderId, false));
    tasks_.Start(Chat().DeleteChatAsync(teamId, chatMessage.UId));
    TeamLogHelper::SendTeamLog(TeamLogAction::Decline, teamData_);
    // The caller gets the team server's answer; the chat sends run on as tasks and do not affect
    // it.
    co_return refused;
}

}  // namespace platform::band
