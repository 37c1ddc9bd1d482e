/*
 * Follows accounts through provider sign-in, sign-out, the link check at start-up and deletion,
 * with several devices taking turns on one services process. NewDevice gives a fresh install that
 * gets its own account, while Relaunch keeps the data folder, and the tests rest on that
 * difference. The prompt's answer, the resolver's choice and the installed bridges steer the next
 * call, so they are set before it. Outcomes are read from the returned result, the events, the
 * helper's state and the services themselves.
 */
#include <stdexcept>

#include "foundation/storage/player_prefs.h"
#include "platform/accounts/google_login_bridge.h"
#include "platform/accounts/orlim_backend.h"
#include "platform/accounts/protected_store.h"
#include "platform/startup/delayed_quit.h"
#include "social_devices.h"

namespace {

using namespace social_test;
using SocialLoginTest = SocialDevices;

using platform::orlim::GoogleLoginBridge;
using platform::orlim::LoginBridge;
using platform::orlim::LoginState;

// A provider whose client misbehaves: never ready, or throwing where it answers its id.
class BrokenBridge : public LoginBridge {
  public:
    enum class Fault { NeverReady, ThrowsOnId };
    explicit BrokenBridge(Fault fault) : fault_(fault) {}
    const std::string& BridgeName() const override { return name_; }
    // Only NeverReady answers false here; a bridge that throws is ready, so a login gets as far as
    // asking it for the id.
    bool IsReady() const override { return fault_ != Fault::NeverReady; }
    bool IsCurrentPlatformSupported() const override { return true; }
    // It takes the place of the game's Google bridge, so the tests add it only after a relaunch
    // that installs no bridges.
    LoginBridgeType Type() const override { return LoginBridgeType::GOOGLE; }
    std::optional<std::string> UniqueId() override {
        // The exception leaves through the call itself, and a start that meets it still has to end
        // in Success.
        if (fault_ == Fault::ThrowsOnId) throw std::runtime_error("the provider's client is gone");
        return "someone";
    }
    std::optional<std::string> SocialToken() override { return "t"; }
    void Login(std::function<void(bool)> callback) override { callback(true); }
    // Counted so that a test can show the bridge was not asked to sign out.
    void Logout() override { ++logouts; }
    void Reset() override {}
    int logouts = 0;

  protected:
    void SetBridgeName(std::string name) override { name_ = std::move(name); }

  private:
    Fault fault_;
    std::string name_ = "BROKEN";
};

TEST_F(SocialLoginTest, ASignInLinksTheAccountAndBringsASecondDeviceToIt) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    const std::string firstAccount = Helper().UserId().value_or("");
    // The event and the returned result are two separate ways to hear the outcome, and both are
    // checked.
    std::optional<std::pair<LoginResult, LoginBridgeType>> event;
    auto heard =
        Helper().OnCompleteSocialLogin.Connect([&](LoginResult r, LoginBridgeType t) { event = {r, t}; });
    EXPECT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)), LoginResult::Success);
    EXPECT_EQ(event, std::pair(LoginResult::Success, LoginBridgeType::GOOGLE));
    EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::GOOGLE);
    EXPECT_FALSE(Helper().IsReadyToSocialLogin());
    // Nobody else holds this identity yet, so linking it leaves the device on its account.
    EXPECT_EQ(Helper().UserId(), firstAccount);
    // The provider's record is kept sealed.
    const std::string stored = foundation::StoredPreferences().GetString(GoogleLoginBridge::kInfoKey);
    EXPECT_EQ(stored.rfind(platform::ProtectedStore::kSealedPrefix, 0), 0u);

    // The next start checks the link and keeps it.
    Relaunch();
    // Set to NONE first, so that GOOGLE can only have come from the event.
    LoginBridgeType type = LoginBridgeType::NONE;
    ASSERT_EQ(StartLogin(&type), LoginResult::Success);
    EXPECT_EQ(type, LoginBridgeType::GOOGLE);
    EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::GOOGLE);
    // The one prompt belongs to the first sign-in; the start after the relaunch asked for no name.
    EXPECT_EQ(prompts, 1);

    // Another device signs in as the same person (in another case) and chooses that account.
    NewDevice();
    // The prompt reads name at the moment it is asked, so this steers the coming sign-in. "ADA"
    // and "Ada" lead to one person, as the account offered to the resolver shows.
    name = "ADA";
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    const std::string secondAccount = Helper().UserId().value_or("");
    // The second device must have an account of its own, or there would be no duplicate to
    // resolve.
    ASSERT_NE(secondAccount, firstAccount);
    std::vector<std::pair<bool, ResolveDuplicateLoginResult>> resolutions;
    auto resolved = Helper().OnCompleteResolveDuplicateLogin.Connect(
        [&](bool ok, ResolveDuplicateLoginResult r) { resolutions.emplace_back(ok, r); });
    // The person is already linked to the first account, so the resolver is asked. It answers
    // SelectServer, its default, and ProcessAfterResolve answers true, so the device moves to the
    // first account and the event is raised once.
    EXPECT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)),
              LoginResult::SuccessWithResolveDuplicateLogin);
    EXPECT_EQ(resolver->askedServerUserId, firstAccount);
    EXPECT_EQ(resolutions, (std::vector{std::pair(true, ResolveDuplicateLoginResult::SelectServer)}));
    EXPECT_EQ(Helper().CurrentState(), LoginState::Connected);
    EXPECT_EQ(Helper().UserId(), firstAccount);
    EXPECT_EQ(Helper().SessionKey(), Helper().ServerSessionKey());
    // Equal keys alone would not show that the key is valid, so it is used on the services.
    EXPECT_TRUE(SessionWorks());
    // And stays that account from then on.
    Relaunch();
    // The move has to be in the stored login info: after a relaunch, a change held only in memory
    // would be gone.
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    EXPECT_EQ(Helper().UserId(), firstAccount);
}

// The device that keeps its own account when the other account cannot be taken on, and the link
// that moves to it when the player chooses so.
TEST_F(SocialLoginTest, TheResolversChoiceDecidesWhichAccountTheDeviceKeeps) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    // The first device links the person, so each device below that signs in under the same name
    // meets a duplicate.
    ASSERT_EQ(Await(Helper().SocialLogin(LoginBridgeType::FACEBOOK)), LoginResult::Success);

    struct Case {
        const char* why;
        ResolveDuplicateLoginResult choice;
        bool processAnswer;
        LoginResult expected;
        bool keepsOwnAccount;
    };
    // The first row leaves the link where it was, so the second row's new device meets the same
    // conflict.
    const std::vector<Case> cases = {
        {"taking the other account fails to finish", ResolveDuplicateLoginResult::SelectServer, false,
         LoginResult::NorvLoginFail, true},
        {"the device keeps its account and takes the link", ResolveDuplicateLoginResult::SelectClient, true,
         LoginResult::SuccessWithResolveDuplicateLogin, true},
    };
    for (const Case& c : cases) {
        // The rows share their assertions; the trace adds the row's text to a failure message.
        SCOPED_TRACE(c.why);
        NewDevice();
        ASSERT_EQ(StartLogin(), LoginResult::Success);
        const std::string own = Helper().UserId().value_or("");
        const std::string ownKey = Helper().SessionKey();
        // The resolver outlives the devices and NewDevice does not reset it, so both of its
        // answers are set in each round.
        resolver->choice = c.choice;
        resolver->processAnswer = c.processAnswer;
        // In the first row the resolver picks the server's account, the device runs on that
        // account's key while ProcessAfterResolve works, the answer is false, and the login ends
        // in NorvLoginFail with the device back on its own key.
        EXPECT_EQ(Await(Helper().SocialLogin(LoginBridgeType::FACEBOOK)), c.expected);
        EXPECT_EQ(Helper().CurrentState(), LoginState::Connected);
        EXPECT_EQ(Helper().UserId(), own);
        // The very same key is expected, so the device returns to its old session and not to a new
        // one.
        EXPECT_EQ(Helper().SessionKey(), ownKey);
        EXPECT_TRUE(SessionWorks());
        if (c.choice == ResolveDuplicateLoginResult::SelectServer) {
            // While finishing, the device ran as the other account; it is back on its own.
            EXPECT_NE(resolver->keyWhileProcessing, ownKey);
            EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::NONE);
            // The short stay on the other account must not remain in the stored login info, which
            // the next start reads.
            Relaunch();
            ASSERT_EQ(StartLogin(), LoginResult::Success);
            EXPECT_EQ(Helper().UserId(), own);
        } else {
            EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::FACEBOOK);
            // A third device signing in as the person now reaches this device's account.
            NewDevice();
            ASSERT_EQ(StartLogin(), LoginResult::Success);
            // processAnswer is still true from this row, so the third device can finish its move
            // to the linked account.
            resolver->choice = ResolveDuplicateLoginResult::SelectServer;
            ASSERT_EQ(Await(Helper().SocialLogin(LoginBridgeType::FACEBOOK)),
                      LoginResult::SuccessWithResolveDuplicateLogin);
            // own belongs to the second device: SelectClient moved the link there from the first
            // device's account.
            EXPECT_EQ(Helper().UserId(), own);
        }
    }
}

TEST_F(SocialLoginTest, SigningOutKeepsTheLinkForTheNextSignIn) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    ASSERT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)), LoginResult::Success);
    // The downcast relies on this device having the game's bridges; a BrokenBridge reports the
    // same type but is another class.
    auto* bridge = static_cast<GoogleLoginBridge*>(Helper().GetLoginBridge(LoginBridgeType::GOOGLE));
    // The id and token are copied now, because the sign-out removes the record and the token is
    // still needed to show that it has ended.
    const std::string socialId = bridge->Info()->id;
    const std::string token = bridge->Info()->idToken;
    int logouts = 0;
    auto heard = Helper().OnCompleteSocialLogout.Connect([&] { ++logouts; });
    Await(Helper().SocialLogout());
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::NONE);
    EXPECT_FALSE(foundation::StoredPreferences().HasKey(GoogleLoginBridge::kInfoKey));
    // The provider's token is ended on the service.
    RunWhile([&] {
        // SocialLogout may be done before the service has ended the token, so the same question is
        // repeated until it is refused with 403. The inner Await runs frames of its own.
        return Await(
                   platform::orlim::Backend::GetSocialId(Helper().SessionKey(), {"GOOGLE", socialId, token}))
                   .status != 403;
    });
    // RunWhile also returns at its frame limit without a word, so the refusal is checked once
    // more.
    EXPECT_EQ(Await(platform::orlim::Backend::GetSocialId(Helper().SessionKey(), {"GOOGLE", socialId, token}))
                  .status,
              403);

    // Signing in again asks the provider again and finds the device's own account.
    EXPECT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)), LoginResult::Success);
    // One prompt for the first sign-in and one for this, since the sign-out removed the stored
    // record.
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::GOOGLE);
}

TEST_F(SocialLoginTest, ASignInThatCannotHappenSaysWhy) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    // Failed attempts raise the event too, so the list collects one entry for each attempt, in
    // order.
    std::vector<std::pair<LoginResult, LoginBridgeType>> events;
    auto heard = Helper().OnCompleteSocialLogin.Connect(
        [&](LoginResult r, LoginBridgeType t) { events.emplace_back(r, t); });
    // No provider of that type on this device.
    EXPECT_EQ(Await(Helper().SocialLogin(LoginBridgeType::APPLE)), LoginResult::NotSupportedSocial);
    EXPECT_FALSE(Helper().IsCurrentPlatformSupported(LoginBridgeType::APPLE));
    // The player closes the prompt.
    name.reset();
    // An empty name makes the prompt answer nothing, and the provider's own sign-in fails.
    EXPECT_EQ(Await(Helper().SocialLogin(LoginBridgeType::FACEBOOK)), LoginResult::NativeLoginFail);
    // The services cannot be reached: the provider stays signed in, nothing is linked.
    name = "Ada";
    EXPECT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)), LoginResult::Success);
    Await(Helper().SocialLogout());
    // Nothing after this can use the services, so this case comes last in the test.
    services.Terminate();
    // The outcome is NativeLoginFail, the same as for a closed prompt, and not NorvLoginFail.
    EXPECT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)), LoginResult::NativeLoginFail);
    EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::NONE);
    // Four sign-ins give four entries; the sign-out between them adds none.
    EXPECT_EQ(events, (std::vector<std::pair<LoginResult, LoginBridgeType>>{
                          {LoginResult::NotSupportedSocial, LoginBridgeType::APPLE},
                          {LoginResult::NativeLoginFail, LoginBridgeType::FACEBOOK},
                          {LoginResult::Success, LoginBridgeType::GOOGLE},
                          {LoginResult::NativeLoginFail, LoginBridgeType::GOOGLE}}));
}

// A start whose link cannot be checked drops the link and ends connected on the device's own
// account, whatever the fault; so does a sign-out, which never waits without end.
TEST_F(SocialLoginTest, AStartWhoseLinkCannotBeCheckedEndsOnTheDevicesOwnAccount) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    const std::string own = Helper().UserId().value_or("");
    ASSERT_EQ(Await(Helper().SocialLogin(LoginBridgeType::GOOGLE)), LoginResult::Success);

    enum class Fault { NoBridge, NeverReady, ThrowsOnId, TokenEnded };
    // One device goes through the faults in turn on the same data folder, so own stays the
    // expected account throughout.
    for (const Fault fault : {Fault::NoBridge, Fault::NeverReady, Fault::ThrowsOnId, Fault::TokenEnded}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // Each round ends with the link dropped, so the stored type is written back before the
        // relaunch for the next start to find.
        foundation::StoredPreferences().SetInt(OrlimHelper::kLoggedInTypeKey,
                                               static_cast<int>(LoginBridgeType::GOOGLE));
        // Only the ended token needs the game's bridge; the other faults start with no bridges, so
        // that there is none at all or just the broken one.
        const bool gameBridges = fault == Fault::TokenEnded;
        Relaunch(gameBridges);
        // A broken bridge is added between the relaunch and the login, so that it is in place when
        // the start checks the link.
        if (fault == Fault::NeverReady)
            Helper().AddLoginBridge(host::MakeRef<BrokenBridge>(BrokenBridge::Fault::NeverReady));
        if (fault == Fault::ThrowsOnId)
            Helper().AddLoginBridge(host::MakeRef<BrokenBridge>(BrokenBridge::Fault::ThrowsOnId));
        // 61 * 24 * 3600 is 5,270,400 seconds, or 61 days. The clock is not set back, so this
        // fault comes last in the list.
        if (fault == Fault::TokenEnded) {
            // A month and a half more than the token lives.
            Post("/developer/AdvanceClock", {{"seconds", 61 * 24 * 3600}});
        }
        // Starts as GOOGLE, so that NONE can only have come from the event.
        LoginBridgeType type = LoginBridgeType::GOOGLE;
        // Losing the link does not make the login fail: the result is Success and only the type
        // tells of the loss.
        ASSERT_EQ(StartLogin(&type), LoginResult::Success);
        EXPECT_EQ(type, LoginBridgeType::NONE);
        EXPECT_EQ(Helper().CurrentState(), LoginState::Connected);
        EXPECT_EQ(Helper().UserId(), own);
        EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::NONE);
        auto ready = Helper().WaitReady();
        device->Frames(2);
        EXPECT_TRUE(ready.IsDone() && ready.Result());
        // Checked for this fault alone, because in the other rounds the game's bridge, whose
        // record this is, is not installed.
        if (fault == Fault::TokenEnded)
            EXPECT_FALSE(foundation::StoredPreferences().HasKey(GoogleLoginBridge::kInfoKey));
    }

    // A sign-out through a bridge that never gets ready ends too, without asking it.
    Relaunch(false);
    auto broken = host::MakeRef<BrokenBridge>(BrokenBridge::Fault::NeverReady);
    // Taken before the reference is moved into the helper, so that the count can be read after the
    // sign-out.
    BrokenBridge* bridge = broken.Get();
    Helper().AddLoginBridge(std::move(broken));
    // No login has run since the relaunch; the stored type alone gives the sign-out a provider to
    // leave.
    foundation::StoredPreferences().SetInt(OrlimHelper::kLoggedInTypeKey,
                                           static_cast<int>(LoginBridgeType::GOOGLE));
    int logouts = 0;
    auto heard = Helper().OnCompleteSocialLogout.Connect([&] { ++logouts; });
    Await(Helper().SocialLogout());
    EXPECT_EQ(logouts, 1);
    // The event was raised and the type is cleared, though the bridge's Logout was never called.
    EXPECT_EQ(bridge->logouts, 0);
    EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::NONE);
}

TEST_F(SocialLoginTest, DeletingTheAccountRemovesItOnTheServices) {
    // Before any login the deletion ends with a reason of its own instead of waiting for a
    // session.
    EXPECT_EQ(Await(Helper().DeleteUser()).reason, "Not Logined");
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    ASSERT_EQ(Await(Helper().SocialLogin(LoginBridgeType::FACEBOOK)), LoginResult::Success);
    // The player closes the provider's prompt at the deletion's sign-in: nothing is deleted.
    Helper().GetLoginBridge(LoginBridgeType::FACEBOOK)->Reset();
    // With no name the prompt answers nothing, so DeleteUser stops at the provider's sign-in,
    // before it reaches the account.
    name.reset();
    const auto refused = Await(Helper().DeleteUser());
    EXPECT_FALSE(refused.isOk);
    EXPECT_EQ(refused.reason, "Login Failed");
    // The refused deletion has to leave the session usable, which also shows that the account
    // still exists.
    EXPECT_TRUE(SessionWorks());

    name = "Ada";
    const auto deleted = Await(Helper().DeleteUser());
    EXPECT_TRUE(deleted.isOk) << deleted.reason;
    // SessionWorks is true only for status 200, so both a refusal and a missing answer count as
    // false.
    EXPECT_FALSE(SessionWorks());
    // The next start hears that the account is gone.
    Relaunch();
    // The login ends without its event, as the app goes on to quit.
    EXPECT_EQ(StartLogin(), std::nullopt);
    RunWhile([] { return !platform::DelayedQuitHelper::IsShuttingDown(); });
    EXPECT_TRUE(platform::DelayedQuitHelper::IsShuttingDown());
}

}  // namespace
