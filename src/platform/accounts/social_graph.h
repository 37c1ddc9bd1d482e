#pragma once
// The provider's graph of people as the sign-in service keeps it: the signed-in person, their
// friends (those who do not play yet, to invite), and the requests friends send each other
// (invitations and presents). Every call names the person by the token of their sign-in.
//
// `FBHelper` is the game's way to these: it signs in to the Facebook sign-in (the account's
// bridge, whose record it shares), keeps the player, the friends and their pictures, and answers
// every request through a callback (success, `FB_ERROR_TYPE`, error text).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/json.h"
#include "host/core/task.h"
#include "host/render/image.h"
#include "platform/backend/backend_request.h"

namespace platform::orlim {

struct GraphPicture {
    struct Data {
        std::string url;
        template <class V>
        void Fields(V& v) {
            v("url", url);
        }
    };
    Data data;
    template <class V>
    void Fields(V& v) {
        v("data", data);
    }
};
struct GraphPerson {
    std::string id;
    std::string name;
    GraphPicture picture;
    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("name", name);
        v("picture", picture);
    }
};
struct GraphPeopleResponse : BackendResult {
    std::vector<GraphPerson> data;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("data", data);
    }
};
struct GraphMeResponse : BackendResult {
    std::string id;
    std::string name;
    GraphPicture picture;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("id", id);
        v("name", name);
        v("picture", picture);
    }
};
struct GraphRequest {
    std::string id;
    GraphPerson from;
    std::string message;
    std::string data;
    std::string title;
    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("from", from);
        v("message", message);
        v("data", data);
        v("title", title);
    }
};
struct GraphRequestsResponse : BackendResult {
    std::vector<GraphRequest> data;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("data", data);
    }
};
struct SendAppRequestParam {
    std::string token;
    std::vector<std::string> to;
    std::string message;
    std::string data;
    std::string title;
    template <class V>
    void Fields(V& v) {
        v("token", token);
        v("to", to);
        v("message", message);
        v("data", data);
        v("title", title);
    }
};
struct SendAppRequestResponse : BackendResult {
    std::vector<std::string> request;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("request", request);
    }
};

class SocialGraph {
  public:
    static host::Task<BackendAnswer<GraphMeResponse>> Me(std::string token);
    static host::Task<BackendAnswer<GraphPeopleResponse>> Friends(std::string token);
    static host::Task<BackendAnswer<GraphPeopleResponse>> InvitableFriends(std::string token);
    static host::Task<BackendAnswer<GraphRequestsResponse>> AppRequests(std::string token);
    static host::Task<BackendAnswer<SendAppRequestResponse>> SendAppRequest(SendAppRequestParam param);
};

// One person of the graph.
struct FBUser {
    std::string ID;
    std::string Name;
    std::string PictureURL;
    std::optional<host::render::Image> Picture;

    static FBUser From(const GraphPerson& person);
    // "ID : {0}, Name : {1}, PictureURL : {2}".
    std::string ToString() const;
    // Takes the cached picture, else downloads it; the callback (optional) hears whether there is
    // one.
    void RequestPicture(std::function<void(bool)> callback = {});
};

enum class FB_ERROR_TYPE { NONE = 0, NOT_REACHABLE = 1, NOT_LOGINED = 2, UNKNOWN = 3 };
using FBCallback = std::function<void(bool, FB_ERROR_TYPE, const std::string&)>;

class FBHelper {
  public:
    // The invitation's words.
    static constexpr const char* kInvitationMessage = "Come and clear the tiles with me!";
    static constexpr const char* kRequestTitle = "Glimmerfall";
    static constexpr const char* kPresentMessage = "You've got present !";

    static bool IsNetworkConnected();
    // Signed in: the Facebook sign-in holds a record and no `Logout` came since.
    static bool IsLoggedIn();

    static void Login(FBCallback callback);
    static void Logout();
    static void RequestProfile(FBCallback callback);
    static void RequestFriends(FBCallback callback);
    static void RequestInvitableFriends(FBCallback callback);
    static void RequestPresents(FBCallback callback);
    static void SendAppInvitations(std::vector<std::string> to, FBCallback callback);
    static void SendPresent(std::vector<std::string> to, FBCallback callback);

    static const std::optional<FBUser>& Me();
    static const std::vector<FBUser>& Friends();
    static const std::vector<FBUser>& InvitableFriends();
    // The requests friends sent the player, from the last `RequestPresents`.
    static const std::vector<GraphRequest>& Presents();
    static const host::render::Image* GetPicture(const FBUser& user);
    static void CachePicture(const FBUser& user, host::render::Image picture);
};

}  // namespace platform::orlim
