/*
 * Exercises the static FBHelper calls against a running services process, while the fixture's
 * device runs frames so that callbacks can arrive. Requests go through Ask, which turns a callback
 * into an optional result. The other people, their friendships and the requests they receive are
 * set up and read back through plain HTTP posts. What one FBHelper call leaves behind is seen by
 * the next, so within the first test the order of login, profile and friend requests matters.
 */
#include <gtest/gtest.h>

#include "platform/accounts/social_graph.h"
#include "social_devices.h"

namespace {

using namespace social_test;
using platform::orlim::FB_ERROR_TYPE;
using platform::orlim::FBHelper;
using platform::orlim::FBUser;

// Ask builds it from all three callback arguments at once, so the defaults never show in a result.
struct Heard {
    bool ok = false;
    FB_ERROR_TYPE type = FB_ERROR_TYPE::UNKNOWN;
    std::string error;
};

// The graph of the player's friends through the Facebook sign-in, on the real services.
class FBHelperTest : public SocialDevices {
  protected:
    // Runs one request and answers what its callback heard (none: it never called).
    template <class Start>
    std::optional<Heard> Ask(Start start) {
        // Empty means not called yet. A request that answers at once fills it inside start, and
        // RunWhile then runs no frame.
        std::optional<Heard> heard;
        start([&](bool ok, FB_ERROR_TYPE type, const std::string& error) { heard = Heard{ok, type, error}; });
        // RunWhile gives up after 20,000 frames with 300 microseconds of sleep after each, so at
        // least 6 seconds, and the result is then still empty.
        RunWhile([&] { return !heard; });
        return heard;
    }
    // A person signed in to the provider, with their token.
    nlohmann::json Person(const std::string& who) {
        return Post("/signin/SignIn", {{"provider", "FACEBOOK"}, {"name", who}});
    }
    // The fixture's Post sends no key; this one adds the apiKey header, so the services act for
    // the account that owns the session. No answer gives a null value and an unreadable body a
    // discarded one, without an exception.
    nlohmann::json PostKeyed(const std::string& path, const nlohmann::json& body, const std::string& key) {
        httplib::Client client(services.BaseUrl());
        auto answer = client.Post(path.c_str(), {{"apiKey", key}}, body.dump(), "application/json");
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    }
    // Keeps the list's order, so the comparisons check order as well as content.
    static std::vector<std::string> Names(const std::vector<FBUser>& users) {
        std::vector<std::string> names;
        for (const auto& user : users)
            names.push_back(user.Name);
        return names;
    }
};

TEST_F(FBHelperTest, ThePlayersFriendsInvitationsAndPresentsGoThroughTheGraph) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    const auto before = Ask([](auto callback) { FBHelper::RequestFriends(callback); });
    // The refusal has to be reported through the callback, not dropped, and this is settled before
    // the type is read.
    ASSERT_TRUE(before);
    EXPECT_EQ(before->type, FB_ERROR_TYPE::NOT_LOGINED);

    ASSERT_EQ(Ask([](auto callback) { FBHelper::Login(callback); })->type, FB_ERROR_TYPE::NONE);
    ASSERT_EQ(Ask([](auto callback) { FBHelper::RequestProfile(callback); })->type, FB_ERROR_TYPE::NONE);
    ASSERT_TRUE(FBHelper::Me());
    // "Ada" is the fixture's default prompt answer.
    EXPECT_EQ(FBHelper::Me()->Name, "Ada");

    // Bob plays (his id is linked to an account), Cleo does not yet.
    const auto bob = Person("Bob");
    // Cleo's id is linked to no account, which later puts her, and not Bob, among the invitable
    // friends.
    Person("Cleo");
    for (const char* friendName : {"Bob", "Cleo"})
        Post("/developer/AddFriends", {{"provider", "FACEBOOK"}, {"name", "Ada"}, {"friend", friendName}});
    // An account made by a direct post turns Bob into a player without a second device.
    const auto account = Post("/orlim/login/CreateId", nlohmann::json::object());
    PostKeyed("/orlim/social/LinkSocialId",
              {{"socialType", "FACEBOOK"},
               {"socialId", bob["socialId"]},
               {"socialToken", bob["token"]},
               {"previousId", ""}},
              account["session"]);
    ASSERT_EQ(Ask([](auto callback) { FBHelper::RequestFriends(callback); })->type, FB_ERROR_TYPE::NONE);
    EXPECT_EQ(Names(FBHelper::Friends()), (std::vector<std::string>{"Bob", "Cleo"}));
    ASSERT_EQ(Ask([](auto callback) { FBHelper::RequestInvitableFriends(callback); })->type,
              FB_ERROR_TYPE::NONE);
    EXPECT_EQ(Names(FBHelper::InvitableFriends()), (std::vector<std::string>{"Cleo"}));
    // The account's friend list of the linked provider is the same graph.
    EXPECT_EQ(Await(Helper().GetFriends()), std::vector<std::string>{});
    // FBHelper's own login did not give the account a provider, so its friend list was still
    // empty; SocialLogin does, and both friends are then counted.
    ASSERT_EQ(Await(Helper().SocialLogin(LoginBridgeType::FACEBOOK)), LoginResult::Success);
    EXPECT_EQ(Await(Helper().GetFriends()).size(), 2u);

    // A present reaches a friend; a request to somebody else is refused.
    const std::string bobId = bob["socialId"];
    const auto present = Ask([&](auto callback) { FBHelper::SendPresent({bobId}, callback); });
    EXPECT_TRUE(present->ok) << present->error;
    // Dora has signed in to the provider but was never added as a friend of Ada.
    const auto stranger = Person("Dora");
    const auto refused =
        Ask([&](auto callback) { FBHelper::SendAppInvitations({stranger["socialId"]}, callback); });
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->type, FB_ERROR_TYPE::UNKNOWN);
    const auto received = Post("/signin/graph/AppRequests", {{"token", bob["token"]}});
    ASSERT_EQ(received["data"].size(), 1u);
    EXPECT_EQ(received["data"][0]["from"]["name"], "Ada");
    // The data field is JSON text inside JSON, so it is taken as a string and parsed a second
    // time.
    EXPECT_EQ(nlohmann::json::parse(received["data"][0]["data"].get<std::string>())["item"], "Bomb");

    // Signing out of the graph forgets the player; signing in again needs no prompt.
    FBHelper::Logout();
    EXPECT_FALSE(FBHelper::IsLoggedIn());
    EXPECT_FALSE(FBHelper::Me());
    // Counted after the sign-out, so that an unchanged number shows the next login asked for no
    // name.
    const int asked = prompts;
    EXPECT_EQ(Ask([](auto callback) { FBHelper::Login(callback); })->type, FB_ERROR_TYPE::NONE);
    EXPECT_EQ(prompts, asked);
}

TEST_F(FBHelperTest, APictureLoadedOnceServesEveryoneOfThatId) {
    FBUser first{"p-1", "Ada", "", std::nullopt};
    std::optional<bool> loaded;
    first.RequestPicture([&](bool ok) { loaded = ok; });
    RunWhile([&] { return !loaded; });
    EXPECT_EQ(loaded, false);  // nothing to download
    // The picture is stored under the id "p-1". The user made next is a separate object with that
    // id, so its picture can only come from the cache.
    FBHelper::CachePicture(first, host::render::Image(2, 2));
    FBUser again{"p-1", "Ada", "", std::nullopt};
    loaded.reset();
    again.RequestPicture([&](bool ok) { loaded = ok; });
    // No frames are run here: the callback has to come during RequestPicture itself, or loaded
    // would still be empty.
    EXPECT_EQ(loaded, true);
    ASSERT_TRUE(again.Picture);
    EXPECT_EQ(again.Picture->width, 2);
}

}  // namespace
