/*
 * Runs the crash reporting path end to end, from a forwarded log line or an unhandled task error
 * to the entries a real local services process has stored for this device. Reports are made while
 * the cloud SDK is still waiting, then the SDK is let go and the entries are polled for. The order
 * of the steps matters, because the entries are checked by position.
 */
#include "platform/crash/crash_reports.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/config/profile.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/unobserved_error.h"
#include "local_services/local_services.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/config/configuration_table.h"
#include "platform/core/platform.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace {

// Waiting one frame first makes the error escape from a task the app is running, not from the call
// that starts it.
host::Task<> Fails(bool baseType) {
    co_await host::NextFrame();
    if (baseType) throw std::exception();
    throw std::runtime_error("a derived error");
}

// What a device's crash reporter sends, read back from the services' real process.
TEST(CrashReports, WaitForTheCloudSdkAndArriveInOrder) {
    // Declared before the process, so it is destroyed after it and the data folder outlives its
    // user.
    test::TempFolder data("gf-services");
    local_services::ChildProcess services;
    std::string error;
    ASSERT_TRUE(
        services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
        << error;
    test::PlatformApp app;
    foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
    platform::ConfigurationTable table;
    table.storeType = platform::StoreType::GoogleStore;
    app.App().Service<platform::LoadedConfigurationTable>().table = table;
    foundation::Profile::Instance().SetDevice(platform::NativeInterface::ProfileDevice());
    foundation::Debugger::SetInitializer(std::make_shared<platform::DebuggerInitializer>());
    const std::string device = foundation::Profile::Instance().VID();
    ASSERT_FALSE(device.empty());

    platform::FirebaseInitializer::BeforeSceneLoad();
    platform::CrashlyticsInitializer::BeforeSceneLoad();
    // Forwarded before the SDK is ready, one of them from another thread.
    foundation::Debugger::InvokeSendAllowedLog(host::LogLevel::Assert, "an assertion");
    // Joined at once, so the error line always follows the assertion and the order of the entries
    // is fixed.
    std::thread([] {
        foundation::Debugger::InvokeSendAllowedLog(host::LogLevel::Error, "an error line");
    }).join();
    app.Frames(2);
    // The base type goes first and the derived one second; the check on the last entry tells them
    // apart by their text.
    host::App::Get().Tasks().Start(Fails(true));
    host::App::Get().Tasks().Start(Fails(false));
    app.Frames(2);

    // Emitted only after all the reports above were made, so they have to be held until the SDK is
    // ready.
    platform::Platform::Instance().InitBAAS.Emit();
    httplib::Client client(services.BaseUrl());
    nlohmann::json entries;
    // Frames must keep running for the reports to go out. The services are asked on every 50th
    // frame, at most 60 times; a request that fails leaves the entries as they were, and a null
    // JSON value has size 0, so the loop goes on.
    for (int frame = 0; frame < 3000 && entries.size() < 6; ++frame) {
        app.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (frame % 50 == 0) {
            auto answer = client.Post("/developer/CrashEntries", nlohmann::json{{"deviceId", device}}.dump(),
                                      "application/json");
            if (answer) entries = nlohmann::json::parse(answer->body)["entries"];
        }
    }
    ASSERT_TRUE(platform::FirebaseInitializer::CheckAndFixedFirebase());
    // Six entries: the user, two keys, the assertion, the error line and one unhandled error.
    ASSERT_EQ(entries.size(), 6u) << entries.dump();
    EXPECT_EQ(entries[0]["kind"], "user");
    EXPECT_EQ(entries[0]["text"], device);
    EXPECT_EQ(entries[1]["name"], "it");
    // The time is sent in escaped form, with %20 for the space before GMT.
    EXPECT_TRUE(entries[1]["text"].get<std::string>().ends_with("%20GMT"));
    EXPECT_EQ(entries[2]["name"], "iv");
    // Compared as a whole object, so an additional member or a stack that is not empty would fail
    // too.
    EXPECT_EQ(entries[3],
              nlohmann::json(
                  {{"kind", "nonfatal"}, {"name", "Exception"}, {"text", "an assertion"}, {"stack", ""}}));
    EXPECT_EQ(entries[4]["kind"], "log");
    EXPECT_NE(entries[4]["text"].get<std::string>().find("an error line"), std::string::npos);
    // The unhandled error of the base type is reported; the derived one only logged.
    EXPECT_EQ(entries[5]["kind"], "nonfatal");
    EXPECT_EQ(entries[5]["text"], std::exception().what());
    // Both hooks are static and would outlive this app, so they are cleared for the tests that run
    // after it in the same process.
    foundation::Debugger::SetInitializer(nullptr);
    host::SetUnobservedErrorHandler({});
}

}  // namespace
