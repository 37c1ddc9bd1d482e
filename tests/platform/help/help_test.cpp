/*
 * Runs the help desk client against a real services process and checks what arrives there. The
 * fixture launches the process on a temporary data folder, points the API address at it and
 * finishes login before a test body runs, because the tests need a user id. The code under test
 * moves only as app frames run, so waits are bounded frame loops and results are read back through
 * the services' developer endpoints. The tests cover details and tokens given before the manager
 * is initialized, filtering of pushes by origin, and the unread count's path from the services to
 * an opened conversation.
 */
#include "platform/help/help.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/config/profile.h"
#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/core/platform.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using platform::Help;
using platform::HelpShiftManager;

// The help desk against the services' real process, for a signed-in device.
class HelpDeskTest : public ::testing::Test {
  protected:
    // The address has to be set before Init, since login talks to the services. Waiting for login
    // here lets the tests dereference UserId(). Checks are EXPECT because a fatal gtest assertion
    // cannot be used in a constructor.
    HelpDeskTest() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        foundation::Profile::Instance().SetDevice(platform::NativeInterface::ProfileDevice());
        platform::orlim::OrlimHelper::Instance().Init();
        RunWhile([] { return !platform::orlim::OrlimHelper::Instance().IsInitFinished(); });
    }
    // Runs at most 3000 frames and then returns without failing, so callers have to check the
    // awaited state themselves. The condition is copied, so a counter held in a mutable lambda
    // starts fresh with each call.
    template <class Condition>
    void RunWhile(Condition busy) {
        for (int frame = 0; frame < 3000 && busy(); ++frame) {
            app.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Gives a null value when the request gets no answer. Indexing null JSON by key yields null
    // with size 0, so callers treat a failed request as no records yet.
    nlohmann::json Records() {
        httplib::Client client(services.BaseUrl());
        const nlohmann::json body = {{"userId", *platform::orlim::OrlimHelper::Instance().UserId()}};
        auto answer = client.Post("/developer/HelpdeskRecords", body.dump(), "application/json");
        return answer ? nlohmann::json::parse(answer->body) : nlohmann::json();
    }
    // Runs frames until the services hold `count` records.
    nlohmann::json WaitForRecords(std::size_t count) {
        nlohmann::json records = Records();
        for (int round = 0; round < 100 && records["records"].size() < count; ++round) {
            // The condition is true for n = 1 to 19 and false at 20, so 19 frames pass between two
            // queries.
            RunWhile([n = 0]() mutable { return ++n < 20; });
            records = Records();
        }
        return records;
    }

    // Members are built in this order and destroyed in reverse: the folder exists before the
    // services use it and outlives both them and the app.
    test::TempFolder data{"gf-services"};
    local_services::ChildProcess services;
    test::PlatformApp app;
};

TEST_F(HelpDeskTest, DetailsAndTokensWaitForTheContextAndGoWithEveryOpening) {
    auto manager = std::make_shared<HelpShiftManager>();
    // Nothing is initialized yet, so the detail and the token must be held back rather than
    // applied or lost. The empty metadata below shows the holding, and the later checks show that
    // both were kept.
    Help::SetCustomMetaData("tibbet_pu", "false");
    platform::FirebaseInitializer::OnTokenReceived().Emit("early-token");
    EXPECT_TRUE(manager->CustomMetaData().empty());

    // The failed login is also announced before Initialize, yet its user id must be among the
    // details afterwards.
    platform::orlim::OrlimHelper::Instance().OnCompleteInit.Emit(platform::orlim::LoginResult::NorvLoginFail,
                                                                 platform::orlim::LoginBridgeType::NONE);
    manager->Initialize();
    EXPECT_EQ(manager->CustomMetaData().at("tibbet_pu"), "false");
    EXPECT_EQ(manager->CustomMetaData().at("orlim_fail_user_id"),
              *platform::orlim::OrlimHelper::Instance().UserId());
    test::LogCapture log;
    Help::SetCustomMetaData("tibbet_pu", "true");  // recorded at once now, as an edit
    EXPECT_EQ(manager->CustomMetaData().at("tibbet_pu"), "true");
    EXPECT_TRUE(log.Contains("edit tibbet_pu's Value -> true"));

    platform::Platform::SetTotalPurchaseCount(3);
    // The second opening is the one examined, at index 1, which shows that the details are sent
    // again and not used up by the first.
    Help::ShowHelp();
    Help::ShowHelp();
    nlohmann::json records = WaitForRecords(2);
    ASSERT_EQ(records["records"].size(), 2u) << records.dump();
    const auto& detail = records["records"][1]["detail"];
    EXPECT_EQ(records["records"][1]["kind"], "faq");
    // The count was set as a number but arrives as text, as the detail values checked here do.
    EXPECT_EQ(detail["purchase_count"], "3");
    EXPECT_EQ(detail["vid"], foundation::Profile::Instance().VID());
    EXPECT_TRUE(detail.contains("agreed_ad_targeting_time"));
    EXPECT_EQ(detail["tibbet_pu"], "true");
    EXPECT_EQ(records["token"], "early-token");

    // Only the help desk's own pushes go to it.
    platform::FirebaseMessageArgs other;
    // This push is emitted before the help desk's own, so if it were passed on it would be
    // expected at index 2, where the thread of the other one is checked.
    other.Data = {{"origin", "game"}, {"k", "v"}};
    platform::FirebaseInitializer::OnMessageReceived().Emit(other);
    platform::FirebaseMessageArgs own;
    own.Data = {{"origin", "helpshift"}, {"thread", "7"}};
    platform::FirebaseInitializer::OnMessageReceived().Emit(own);
    records = WaitForRecords(3);
    ASSERT_EQ(records["records"].size(), 3u);
    EXPECT_EQ(records["records"][2]["detail"]["thread"], "7");
    platform::FirebaseInitializer::OnTokenReceived().Emit("later-token");
    // A new token is not awaited by record count, so the stored token itself is polled. An
    // unanswered request compares unequal and simply keeps the loop going.
    RunWhile([&] { return Records()["token"] != "later-token"; });
    EXPECT_EQ(Records()["token"], "later-token");
}

TEST_F(HelpDeskTest, TheUnreadCountComesFromTheServicesAndTheConversationReadsIt) {
    httplib::Client client(services.BaseUrl());
    const nlohmann::json body = {{"userId", *platform::orlim::OrlimHelper::Instance().UserId()}};
    // The reply is stored before the manager exists, so the count of 1 has to be fetched from the
    // services. The assertion holds once any response arrives, whatever its status.
    ASSERT_TRUE(client.Post("/developer/PostSupportReply", body.dump(), "application/json"));
    auto manager = std::make_shared<HelpShiftManager>();
    manager->Initialize();
    RunWhile([&] { return manager->UnreadMessageCount() == "0"; });
    EXPECT_EQ(manager->UnreadMessageCount(), "1");
    Help::ShowContact();
    // Opening the conversation is what marks the reply as read; the count then falls back to 0
    // within the following frames.
    RunWhile([&] { return manager->UnreadMessageCount() != "0"; });
    EXPECT_EQ(manager->UnreadMessageCount(), "0");
    EXPECT_EQ(WaitForRecords(1)["records"][0]["kind"], "contact");
}

}  // namespace
