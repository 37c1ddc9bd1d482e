/*
 * Fetches the player's social profile, friends and presents through the sign-in service, sends
 * invitations and presents, and keeps what it read in memory for the run. A data request of
 * FBHelper passes Guard and then starts a coroutine among the application's tasks. That coroutine
 * awaits a SocialGraph call, lets Answered deal with a failure, stores the data in the shared
 * GraphState and only then calls back. The getters merely show that state, so a caller reads them
 * once its callback has reported success.
 */
#include "platform/accounts/social_graph.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "host/core/app.h"
#include "host/core/http.h"
#include "platform/accounts/facebook_login_bridge.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/accounts/social_sign_in.h"
#include "platform/startup/director.h"

namespace platform::orlim {
namespace {

using foundation::Debugger;

// The graph reads share one body, the token alone, and differ only in path and answer type.
template <class T>
host::Task<BackendAnswer<T>> Ask(const char* path, std::string token) {
    return SignInServiceClient().Post<T>(path, foundation::ToJson(TokenParam{std::move(token)}));
}

// What the graph keeps of the player for the run.
struct GraphState {
    std::optional<FBUser> me;
    std::vector<FBUser> friends;
    std::vector<FBUser> invitable;
    std::vector<GraphRequest> presents;
    // Keyed by user ID, so a person who appears in several lists shares one picture.
    std::map<std::string, host::render::Image> pictures;
    // Lets IsLoggedIn answer false while the bridge still holds its login info.
    bool loggedOut = false;
};
GraphState& State() {
    return host::App::Get().Service<GraphState>();
}

// Null when no bridge is registered for the provider or the registered one is of another class, so
// callers check it before use.
FacebookLoginBridge* Bridge() {
    return dynamic_cast<FacebookLoginBridge*>(
        OrlimHelper::Instance().GetLoginBridge(LoginBridgeType::FACEBOOK));
}

void Report(const FBCallback& callback, bool ok, FB_ERROR_TYPE type, const std::string& error = {}) {
    if (callback) callback(ok, type, error);
}

// The request may run: the network is there and the player is signed in. Otherwise the caller
// hears why.
bool Guard(const FBCallback& callback) {
    if (!FBHelper::IsNetworkConnected()) {
        // Offline, the flag tells whether the player is signed in, not whether the request ran. A
        // signed-in player gets true with NOT_REACHABLE, so a caller has to look at the type too.
        Report(callback, FBHelper::IsLoggedIn(), FB_ERROR_TYPE::NOT_REACHABLE);
        return false;
    }
    if (!FBHelper::IsLoggedIn()) {
        Report(callback, false, FB_ERROR_TYPE::NOT_LOGINED);
        return false;
    }
    return true;
}

std::string Token() {
    auto* bridge = Bridge();
    return bridge ? bridge->SocialToken().value_or("") : std::string();
}

// Failure comes in two kinds: no record at all, described by the transport failure, or a record
// whose result is not "success", described by its own reason. Either way the callback has been
// called when this returns false, so the caller must just return and not report again.
template <class T>
bool Answered(const BackendAnswer<T>& answer, const FBCallback& callback) {
    if (answer && answer.record->result == "success") return true;
    const std::string error = answer ? answer.record->reason : std::string(ToString(answer.failure));
    Debugger::Warning("FBHelper :: " + error);
    Report(callback, false, FB_ERROR_TYPE::UNKNOWN, error);
    return false;
}

std::vector<FBUser> Users(const std::vector<GraphPerson>& people) {
    std::vector<FBUser> users;
    for (const auto& person : people)
        users.push_back(FBUser::From(person));
    return users;
}

host::Task<> SignIn(FBCallback callback) {
    auto* bridge = Bridge();
    if (!bridge) co_return;
    foundation::ScreenLock::Lock(true, "Signing...");
    host::CompletionSource<bool> done;
    // The bridge answers through a callback; the completion source turns that answer into
    // something this coroutine can await.
    bridge->Login([done](bool ok) mutable { done.TrySetResult(ok); });
    const bool signedIn = co_await done.GetTask();
    // Unlocking comes before the result is looked at, so a refused sign-in does not leave the
    // screen locked.
    foundation::ScreenLock::Unlock();
    // A sign-in the player closed tells nobody.
    if (!signedIn) co_return;
    // Cleared before the report, so that a callback which starts a request at once gets past
    // Guard.
    State().loggedOut = false;
    Report(callback, true, FB_ERROR_TYPE::NONE);
}

host::Task<> Profile(FBCallback callback) {
    const auto answer = co_await SocialGraph::Me(Token());
    if (!Answered(answer, callback)) co_return;
    // The answer is reshaped into a GraphPerson so that the player's own profile gets the same
    // conversion and checks as a friend's.
    State().me = FBUser::From({answer.record->id, answer.record->name, answer.record->picture});
    Report(callback, true, FB_ERROR_TYPE::NONE);
}

host::Task<> People(bool invitable, FBCallback callback) {
    // Both reads answer with the same record type, so the flag only picks the call here and the
    // list to fill below.
    const auto answer =
        co_await (invitable ? SocialGraph::InvitableFriends(Token()) : SocialGraph::Friends(Token()));
    // A failed answer leaves the earlier list in place.
    if (!Answered(answer, callback)) co_return;
    (invitable ? State().invitable : State().friends) = Users(answer.record->data);
    Report(callback, true, FB_ERROR_TYPE::NONE);
}

host::Task<> AskPresents(FBCallback callback) {
    const auto answer = co_await SocialGraph::AppRequests(Token());
    if (!Answered(answer, callback)) co_return;
    Debugger::Verbose("FBHelper :: RequestPresents : " + foundation::ToJson(*answer.record));
    State().presents = answer.record->data;
    Report(callback, true, FB_ERROR_TYPE::NONE);
}

host::Task<> Send(SendAppRequestParam param, FBCallback callback) {
    const auto answer = co_await SocialGraph::SendAppRequest(std::move(param));
    if (!Answered(answer, callback)) co_return;
    Debugger::Verbose("FBHelper :: AppRequest : " + foundation::ToJson(*answer.record));
    Report(callback, true, FB_ERROR_TYPE::NONE);
}

// Takes the user by value because the coroutine can outlive the caller's object. The picture
// therefore goes into the shared cache and not into the object that asked, which copies it from
// there at its next RequestPicture. A missing address, a failed response and bytes that do not
// decode as PNG all report false.
host::Task<> Download(FBUser user, std::function<void(bool)> callback) {
    bool loaded = false;
    if (!user.PictureURL.empty()) {
        host::HttpRequest request;
        request.url = user.PictureURL;
        request.timeoutSeconds = 15;
        const host::HttpResponse response =
            co_await host::App::Get().Service<host::HttpClient>().Send(request);
        if (response.Ok()) {
            if (auto picture = host::render::Image::DecodePng(response.body)) {
                FBHelper::CachePicture(user, std::move(*picture));
                loaded = true;
            }
        }
    }
    if (callback) callback(loaded);
}

}  // namespace

host::Task<BackendAnswer<GraphMeResponse>> SocialGraph::Me(std::string token) {
    return Ask<GraphMeResponse>("/graph/Me", std::move(token));
}
host::Task<BackendAnswer<GraphPeopleResponse>> SocialGraph::Friends(std::string token) {
    return Ask<GraphPeopleResponse>("/graph/Friends", std::move(token));
}
host::Task<BackendAnswer<GraphPeopleResponse>> SocialGraph::InvitableFriends(std::string token) {
    return Ask<GraphPeopleResponse>("/graph/InvitableFriends", std::move(token));
}
host::Task<BackendAnswer<GraphRequestsResponse>> SocialGraph::AppRequests(std::string token) {
    return Ask<GraphRequestsResponse>("/graph/AppRequests", std::move(token));
}
host::Task<BackendAnswer<SendAppRequestResponse>> SocialGraph::SendAppRequest(SendAppRequestParam param) {
    return SignInServiceClient().Post<SendAppRequestResponse>("/graph/SendAppRequest",
                                                              foundation::ToJson(param));
}

FBUser FBUser::From(const GraphPerson& person) {
    if (person.id.empty()) Debugger::LogAssert("FBUser Initialize : ID is missing");
    if (person.name.empty()) Debugger::LogAssert("FBUser Initialize : Name is missing");
    return {person.id, person.name, person.picture.data.url, std::nullopt};
}

std::string FBUser::ToString() const {
    return fmt::format("ID : {}, Name : {}, PictureURL : {}", ID, Name, PictureURL);
}

// Looks in the object first, then in the run's cache, and downloads last. If two objects carry the
// ID "7" and the first has finished its download, the second finds the picture under "7" and sends
// no request. When the picture is at hand, the callback runs before this method returns.
void FBUser::RequestPicture(std::function<void(bool)> callback) {
    if (!Picture) {
        if (const auto* cached = FBHelper::GetPicture(*this)) Picture = *cached;
    }
    if (Picture) {
        if (callback) callback(true);
        return;
    }
    host::App::Get().Tasks().Start(Download(*this, std::move(callback)));
}

bool FBHelper::IsNetworkConnected() {
    return Director::IsNetworkOK();
}

bool FBHelper::IsLoggedIn() {
    auto* bridge = Bridge();
    // Signed in means that the bridge holds its info and no Logout has come since the last
    // completed SignIn.
    return bridge && bridge->Info() && !State().loggedOut;
}

void FBHelper::Login(FBCallback callback) {
    if (!IsNetworkConnected()) {
        Report(callback, IsLoggedIn(), FB_ERROR_TYPE::NOT_REACHABLE);
        return;
    }
    if (IsLoggedIn()) {
        Report(callback, true, FB_ERROR_TYPE::NONE);
        return;
    }
    host::App::Get().Tasks().Start(SignIn(std::move(callback)));
}

// Only marks the player as signed out for this helper and forgets the profile; the bridge and the
// account's link are not touched.
void FBHelper::Logout() {
    auto& state = State();
    state.loggedOut = true;
    state.me.reset();
}

void FBHelper::RequestProfile(FBCallback callback) {
    // Guard has to run before the callback is moved into the task, since it calls the callback
    // itself when it refuses. The other requests keep the same order.
    if (Guard(callback)) host::App::Get().Tasks().Start(Profile(std::move(callback)));
}
void FBHelper::RequestFriends(FBCallback callback) {
    if (Guard(callback)) host::App::Get().Tasks().Start(People(false, std::move(callback)));
}
void FBHelper::RequestInvitableFriends(FBCallback callback) {
    if (Guard(callback)) host::App::Get().Tasks().Start(People(true, std::move(callback)));
}
void FBHelper::RequestPresents(FBCallback callback) {
    if (Guard(callback)) host::App::Get().Tasks().Start(AskPresents(std::move(callback)));
}
void FBHelper::SendAppInvitations(std::vector<std::string> to, FBCallback callback) {
    if (!Guard(callback)) return;
    // The values fill SendAppRequestParam by position, so their order must follow its fields. An
    // invitation leaves the data empty, where SendPresent puts its JSON.
    host::App::Get().Tasks().Start(
        Send({Token(), std::move(to), kInvitationMessage, "", kRequestTitle}, std::move(callback)));
}
void FBHelper::SendPresent(std::vector<std::string> to, FBCallback callback) {
    if (!Guard(callback)) return;
    const std::string data = R"({"type":"request","item":"Bomb"})";
    host::App::Get().Tasks().Start(
        Send({Token(), std::move(to), kPresentMessage, data, kRequestTitle}, std::move(callback)));
}

// The reference shows the live state: a later RequestProfile or Logout changes what it holds.
const std::optional<FBUser>& FBHelper::Me() {
    return State().me;
}
const std::vector<FBUser>& FBHelper::Friends() {
    return State().friends;
}
const std::vector<FBUser>& FBHelper::InvitableFriends() {
    return State().invitable;
}
const std::vector<GraphRequest>& FBHelper::Presents() {
    return State().presents;
}
// The pointer leads into the map and stays valid when pictures of other users are added; a new
// picture for the same ID changes the image it points to.
const host::render::Image* FBHelper::GetPicture(const FBUser& user) {
    const auto& pictures = State().pictures;
    const auto found = pictures.find(user.ID);
    return found == pictures.end() ? nullptr : &found->second;
}
void FBHelper::CachePicture(const FBUser& user, host::render::Image picture) {
    State().pictures.insert_or_assign(user.ID, std::move(picture));
}

}  // namespace platform::orlim
