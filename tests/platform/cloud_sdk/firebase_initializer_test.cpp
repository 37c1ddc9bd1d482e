/*
 * These tests drive the static FirebaseInitializer through a whole start-up: the store type and an
 * SDK are put in place, BeforeSceneLoad arms it, Platform's InitBAAS signal sets the dependency
 * check going, and frames are stepped until FinishedCheckFirebase turns true. Most tests use a
 * scripted SDK that appends each request to a list of texts, so the order and absence of calls can
 * be asserted. A relaunch of the app followed by a new Start gives an unfinished check again,
 * while stored preferences carry over. The last test runs the real services SDK against a child
 * process, where waiting takes real time as well as frames.
 */
#include "platform/cloud_sdk/firebase_initializer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/config/configuration_table.h"
#include "platform/core/platform.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using platform::DependencyStatus;
using platform::FirebaseInitializer;

// An SDK whose check answers as the test says, recording what the start-up asks of it.
class FakeSdk : public platform::ICloudSdk {
  public:
    // The two failing values differ in where the exception surfaces: ThrowsAtStart leaves the call
    // itself before a task exists, while FaultsLater travels inside the task and appears when it
    // is awaited. The initializer has to end the check in both cases.
    enum class Check { Available, Unavailable, ThrowsAtStart, FaultsLater };
    Check check = Check::Available;
    std::vector<std::string> calls;
    int tokenRequests = 0;
    std::string token = "t0k3n";

    host::Task<DependencyStatus> CheckAndFixDependenciesAsync() override {
        // This function has no co_await or co_return, so it is not a coroutine and the exception
        // goes straight to the caller. Moved into Answer, it would be stored in the task and the
        // case would repeat FaultsLater.
        if (check == Check::ThrowsAtStart) throw std::runtime_error("no SDK library");
        return Answer();
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        calls.push_back(fmt::format("collection {}", enabled));
    }
    void SetUserId(const std::string& id) override { calls.push_back("user " + id); }
    void SetUserProperty(const std::string& key, const std::string& value) override {
        calls.push_back("property " + key + "=" + value);
    }
    void SetConsent(const std::map<platform::ConsentType, platform::ConsentStatus>& consent) override {
        // Only the first entry's status is written, so the text speaks for the whole map only when
        // all types share one status. The map must not be empty, because begin() is dereferenced.
        calls.push_back(
            fmt::format("consent {} {}", consent.size(),
                        consent.begin()->second == platform::ConsentStatus::Granted ? "granted" : "denied"));
    }
    void SetTokenRegistrationOnInitEnabled(bool) override { calls.push_back("register at start"); }
    host::Task<std::string> GetTokenAsync() override {
        // The count shows whether the daily hand-over ran: 1 after the first check of a day, 0
        // after a relaunch on the same day.
        ++tokenRequests;
        return host::Task<std::string>::FromResult(token);
    }
    bool IsPermissionGranted(const std::string&) override { return true; }
    void RequestPermission(const std::string&) override {}

  private:
    host::Task<DependencyStatus> Answer() {
        // Suspending first keeps the answer from being ready inside the call, so the caller really
        // has to wait for it. The value of check is read after this frame, except for
        // ThrowsAtStart, which is tested before.
        co_await host::NextFrame();
        if (check == Check::FaultsLater) throw std::runtime_error("the check broke");
        co_return check == Check::Available ? DependencyStatus::Available
                                            : DependencyStatus::UnavailableOther;
    }
};

// Each test begins with a Google store, an available SDK and a check that has not started. As the
// fake looks at its check field only when it is asked, a test may still change that field between
// Start and RunCheck.
class FirebaseInitializerTest : public ::testing::Test {
  protected:
    FirebaseInitializerTest() { Start(); }
    // The table and the SDK are set before BeforeSceneLoad, so the start-up finds both in place.
    // Each call makes a new fake, which means recorded calls and token counts start from nothing
    // again.
    void Start(platform::StoreType store = platform::StoreType::GoogleStore) {
        platform::ConfigurationTable table;
        table.storeType = store;
        app.App().Service<platform::LoadedConfigurationTable>().table = table;
        sdk = host::MakeRef<FakeSdk>();
        FirebaseInitializer::SetSdk(sdk);
        FirebaseInitializer::BeforeSceneLoad();
    }
    // The platform's backend step, then frames until the check has ended; answers the frames.
    int RunCheck() {
        platform::Platform::Instance().InitBAAS.Emit();
        int frames = 0;
        // The limit of 60 frames turns a check that never ends into a failed assertion instead of
        // a hang. The loop can therefore stop unfinished, and callers assert the outcome
        // themselves.
        while (!FirebaseInitializer::FinishedCheckFirebase() && frames < 60) {
            app.Frames(1);
            ++frames;
        }
        return frames;
    }

    test::PlatformApp app;
    host::Ref<FakeSdk> sdk;
};

// Whatever way the check goes, it has to finish, and the calls queued before it either run or
// never reach the SDK.
TEST_F(FirebaseInitializerTest, EveryCheckEndsAndDecidesWhatWasQueued) {
    struct Case {
        FakeSdk::Check check;
        platform::StoreType store;
        bool ready;
    };
    // Being ready takes both an available SDK and a store: the last row has an available SDK but
    // StoreType::None and still ends not ready. The Amazon row fails because of its fault, so it
    // says nothing about that store itself.
    const Case cases[] = {
        {FakeSdk::Check::Available, platform::StoreType::GoogleStore, true},
        {FakeSdk::Check::Unavailable, platform::StoreType::GoogleStore, false},
        {FakeSdk::Check::ThrowsAtStart, platform::StoreType::GoogleStore, false},
        {FakeSdk::Check::FaultsLater, platform::StoreType::AmazonStore, false},
        {FakeSdk::Check::Available, platform::StoreType::AppleStore, true},
        {FakeSdk::Check::Available, platform::StoreType::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("check {} store {}", static_cast<int>(c.check), static_cast<int>(c.store)));
        // The relaunch must come before Start, since the previous row left the check finished and
        // the assertion below expects it unfinished.
        app.Relaunch();
        Start(c.store);
        sdk->check = c.check;
        // The lambda is queued before the property on purpose, so that the order asserted further
        // down cannot come from plain first-in, first-out handling.
        FirebaseInitializer::InvokeWithInitSafety([this] { sdk->calls.push_back("queued call"); });
        FirebaseInitializer::SetUserPropertyWithInitSafety("level", "12");
        EXPECT_FALSE(FirebaseInitializer::FinishedCheckFirebase());

        const int frames = RunCheck();
        ASSERT_TRUE(FirebaseInitializer::FinishedCheckFirebase());
        // The fake answers one frame after it is asked, or at once when it throws, so the count is
        // held to a range above the fixed delay and not to one number.
        EXPECT_GE(frames, FirebaseInitializer::kDelayFrames);
        EXPECT_LE(frames, FirebaseInitializer::kDelayFrames + 2);
        EXPECT_EQ(FirebaseInitializer::CheckAndFixedFirebase(), c.ready);
        // Both iterators are used up before "later call" is pushed, because push_back may
        // invalidate iterators into the vector.
        const auto property = std::find(sdk->calls.begin(), sdk->calls.end(), "property level=12");
        const auto queued = std::find(sdk->calls.begin(), sdk->calls.end(), "queued call");
        if (c.ready) {
            // The property queued later still comes before the other queued calls.
            ASSERT_NE(property, sdk->calls.end());
            EXPECT_LT(property, queued);
            // Once the check is over, calls run at once.
            FirebaseInitializer::InvokeWithInitSafety([this] { sdk->calls.push_back("later call"); });
            EXPECT_EQ(sdk->calls.back(), "later call");
        } else {
            EXPECT_EQ(property, sdk->calls.end());
            EXPECT_EQ(queued, sdk->calls.end());
            FirebaseInitializer::InvokeWithInitSafety([this] { sdk->calls.push_back("later call"); });
            // Once a check has failed, a new call is not run either. The test for an empty list
            // comes first because back() on an empty vector is undefined.
            EXPECT_TRUE(sdk->calls.empty() || sdk->calls.back() != "later call");
        }
    }
}

// One token path is followed from the SDK to the listeners, the stored device token and the log,
// and then the start is repeated on the same day.
TEST_F(FirebaseInitializerTest, ATokenIsHandedOnNeverLoggedAndTheDailyHandOverWaitsADay) {
    std::vector<std::string> heard;
    // The listener is connected before the check runs, because the first token is handed over
    // right after it ends.
    const auto listening =
        FirebaseInitializer::OnTokenReceived().Connect([&](const std::string& t) { heard.push_back(t); });
    test::LogCapture log;
    RunCheck();
    ASSERT_TRUE(FirebaseInitializer::CheckAndFixedFirebase());
    app.Frames(2);
    // The check registered the device and handed over today's token.
    EXPECT_NE(std::find(sdk->calls.begin(), sdk->calls.end(), "register at start"), sdk->calls.end());
    EXPECT_EQ(sdk->tokenRequests, 1);
    ASSERT_EQ(heard, std::vector<std::string>{"t0k3n"});

    // These stand for tokens the SDK renews by itself. With the one from the check the listener
    // has heard three, and the last one becomes the device token. Both share the ending
    // "token-of-this-device", so a single search finds either in the log.
    sdk->tokenReceived.Emit("fresh-token-of-this-device");
    sdk->tokenReceived.Emit("another-token-of-this-device");
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(FirebaseInitializer::FirebaseDeviceToken(), "another-token-of-this-device");
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.message.find("token-of-this-device"), std::string::npos) << line.message;
    EXPECT_FALSE(log.Contains("t0k3n"));

    // Later the same day the hand-over does nothing; registration is asked only once per install.
    app.Relaunch();
    // The fake is new, so zero requests and no registration text can only come from what the
    // earlier run left stored, not from counters carried over.
    Start();
    RunCheck();
    app.Frames(2);
    EXPECT_EQ(sdk->tokenRequests, 0);
    EXPECT_EQ(std::find(sdk->calls.begin(), sdk->calls.end(), "register at start"), sdk->calls.end());
}

// Consent does not depend on the SDK being usable: it waits for the check to end and is then
// applied even when the answer was Unavailable.
TEST_F(FirebaseInitializerTest, AConsentGivenBeforeTheCheckIsAppliedWhenItEndsEvenFailed) {
    sdk->check = FakeSdk::Check::Unavailable;
    FirebaseInitializer::OnChangeConsent(platform::UmpStatusType::Agreed);
    FirebaseInitializer::OnChangeConsent(platform::UmpStatusType::Obtained);  // changes nothing
    app.Frames(3);
    EXPECT_TRUE(sdk->calls.empty());
    RunCheck();
    app.Frames(2);
    // Comparing the whole list also shows that consent was sent once and that a failed check
    // neither registers the device nor sets anything else. The text means a map of four entries
    // whose first is Granted.
    EXPECT_EQ(sdk->calls, std::vector<std::string>{"consent 4 granted"});
    FirebaseInitializer::OnChangeConsent(platform::UmpStatusType::Rejected);
    app.Frames(1);
    EXPECT_EQ(sdk->calls.back(), "consent 4 denied");
}

// Messages are passed in directly, without BeforeSceneLoad or a check, so this covers only the
// conversion from the SDK's message to the listeners' arguments.
TEST(FirebaseMessages, PushesReachTheListenersAsMessageArguments) {
    test::PlatformApp app;
    auto sdk = host::MakeRef<FakeSdk>();
    FirebaseInitializer::SetSdk(sdk);
    platform::Platform::Instance().AutoPushPermission = true;
    std::vector<platform::FirebaseMessageArgs> heard;
    const auto listening = FirebaseInitializer::OnMessageReceived().Connect(
        [&](const platform::FirebaseMessageArgs& args) { heard.push_back(args); });
    // Each message lacks one half: the first has no notification, the second no data. The absent
    // half arrives as empty text or an empty map, so listeners need not test for null.
    FirebaseInitializer::OnFIRMessageReceived(
        {std::map<std::string, std::string>{{"idx", "7"}}, std::nullopt});
    FirebaseInitializer::OnFIRMessageReceived(
        {std::nullopt, platform::CloudMessage::Notification{"Hi", "There"}});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].Data.at("idx"), "7");
    EXPECT_TRUE(heard[0].NotificationTitle.empty());
    EXPECT_EQ(heard[1].NotificationBody, "There");
    EXPECT_TRUE(heard[1].Data.empty());
}

// Parts are 64 characters long and the remainder is always appended, even when empty: 152 gives
// 64, 64 and 24, 128 gives 64, 64 and "", and an empty text gives one empty part. The number of
// parts is thus length / 64 + 1.
TEST(FirebaseSplit, PartsAreWholeSlicesAndWhatIsLeft) {
    const std::string token152(152, 'x');
    const auto parts = FirebaseInitializer::SplitStrByPartLen(token152);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2].size(), 24u);
    const auto even = FirebaseInitializer::SplitStrByPartLen(std::string(128, 'y'));
    EXPECT_EQ(even, (std::vector<std::string>{std::string(64, 'y'), std::string(64, 'y'), ""}));
    EXPECT_EQ(FirebaseInitializer::SplitStrByPartLen(""), std::vector<std::string>{""});
}

// The desktop's SDK against the services' real process: the check, the device's token once the
// account is signed in, and a push the operator posts arriving as a message.
TEST(ServicesCloudSdk, ChecksRegistersTheDeviceAndDeliversPushes) {
    // Declared before the process, the folder is destroyed after it, so the services do not lose
    // their data directory while running.
    test::TempFolder data("gf-services");
    local_services::ChildProcess services;
    std::string error;
    ASSERT_TRUE(
        services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
        << error;
    httplib::Client operatorClient(services.BaseUrl());
    ASSERT_TRUE(
        operatorClient.Post("/developer/SetRemoteConfig", R"({"values":{"hint":"on"}})", "application/json"));

    test::PlatformApp app;
    foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
    platform::ConfigurationTable table;
    table.storeType = platform::StoreType::GoogleStore;
    app.App().Service<platform::LoadedConfigurationTable>().table = table;
    // Used for both launches: the address and table are set again before the account helper
    // starts, because signing in needs to know where the services are.
    const auto start = [&] {
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        app.App().Service<platform::LoadedConfigurationTable>().table = table;
        foundation::Profile::Instance().SetDevice(platform::NativeInterface::ProfileDevice());
        platform::orlim::OrlimHelper::Instance().Init();
    };
    // The services answer in their own process, so the 1 ms sleep gives them real time between
    // frames. After 5000 frames it gives up silently, and the assertions after each call tell
    // whether the condition was met.
    const auto run = [&](auto done) {
        for (int frame = 0; frame < 5000 && !done(); ++frame) {
            app.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    start();
    FirebaseInitializer::BeforeSceneLoad();
    std::vector<std::string> tokens;
    std::vector<platform::FirebaseMessageArgs> messages;
    const auto onToken =
        FirebaseInitializer::OnTokenReceived().Connect([&](const std::string& t) { tokens.push_back(t); });
    const auto onMessage = FirebaseInitializer::OnMessageReceived().Connect(
        [&](const platform::FirebaseMessageArgs& m) { messages.push_back(m); });
    platform::Platform::Instance().InitBAAS.Emit();
    run([] { return FirebaseInitializer::FinishedCheckFirebase(); });
    ASSERT_TRUE(FirebaseInitializer::CheckAndFixedFirebase());
    // The cast is unchecked and holds only while Sdk() is a ServicesCloudSdk, so this test must
    // not call SetSdk.
    auto& sdk = static_cast<platform::ServicesCloudSdk&>(FirebaseInitializer::Sdk());
    EXPECT_EQ(sdk.RemoteConfig().at("hint"), "on");
    // The end of the check does not promise a token, which needs the signed-in account, hence a
    // second wait. It also makes the user id below available to dereference.
    run([&] { return !FirebaseInitializer::FirebaseDeviceToken().empty(); });
    ASSERT_EQ(sdk.Token().size(), 64u);
    EXPECT_EQ(FirebaseInitializer::FirebaseDeviceToken(), sdk.Token());

    const std::string userId = *platform::orlim::OrlimHelper::Instance().UserId();
    const nlohmann::json push = {
        {"userId", userId}, {"title", "Gift"}, {"body", "Coins"}, {"data", {{"idx", "p-1"}}}};
    ASSERT_EQ(operatorClient.Post("/developer/PostPush", push.dump(), "application/json")->status, 200);
    platform::Platform::Instance().InvokeOnEnterFromApplicationPause();  // coming back asks at once
    run([&] { return !messages.empty(); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Data.at("idx"), "p-1");
    EXPECT_EQ(messages[0].NotificationTitle, "Gift");

    // The next start registers again by itself and gets the same token.
    const std::string first = sdk.Token();
    // The token was copied into a string first, and the SDK is fetched anew after the relaunch
    // instead of going on with the old reference.
    app.Relaunch();
    start();
    auto& again = static_cast<platform::ServicesCloudSdk&>(FirebaseInitializer::Sdk());
    run([&] { return !again.Token().empty(); });
    EXPECT_EQ(again.Token(), first);
}

}  // namespace
