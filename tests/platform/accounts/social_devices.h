#pragma once
// Devices of one player against the services' real process: each a fresh install on a data folder
// of its own, one running at a time, with the game's social bridges, a name prompt that answers
// what the test says, and a duplicate-login resolver that chooses as told.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/accounts/login_bridges.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/accounts/social_sign_in.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace social_test {

using platform::orlim::IDuplicateLoginResolver;
using platform::orlim::LoginBridgeType;
using platform::orlim::LoginResult;
using platform::orlim::OrlimHelper;
using platform::orlim::ResolveDuplicateLoginResult;

// The prompt's answer, as the player types it (none: the prompt was closed).
inline host::Task<std::optional<std::string>> Typed(std::optional<std::string> name) {
    co_return name;
}

// Answers the duplicate login as the test says and records what it was asked.
class ChoosingResolver : public IDuplicateLoginResolver {
  public:
    ResolveDuplicateLoginResult choice = ResolveDuplicateLoginResult::SelectServer;
    bool processAnswer = true;
    std::string askedServerUserId;
    std::string keyWhileProcessing;
    int executeOrder() const override { return 0; }
    bool IsReadyToResolve() override { return true; }
    host::Task<ResolveDuplicateLoginResult> Execute(std::string, std::string, std::string serverUserId,
                                                    std::string) override {
        askedServerUserId = serverUserId;
        co_return choice;
    }
    host::Task<bool> ProcessAfterResolve(ResolveDuplicateLoginResult) override {
        keyWhileProcessing = OrlimHelper::Instance().SessionKey();
        co_return processAnswer;
    }
};

// Devices signing in to social accounts against the services' real process. One device runs at a
// time, each on its own data folder; the services outlive them.
class SocialDevices : public ::testing::Test {
  protected:
    SocialDevices() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        NewDevice();
    }
    // A fresh install on a folder of its own, with the game's bridges and the test's prompt.
    void NewDevice(bool bridges = true) {
        device.reset();
        device.emplace();
        Prepare(bridges);
    }
    void Relaunch(bool bridges = true) {
        device->Relaunch();
        Prepare(bridges);
    }
    void Prepare(bool bridges) {
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        if (bridges) platform::orlim::InstallLoginBridges();
        Helper().SetDuplicateLoginResolver(resolver);
        platform::orlim::SocialSignInHooks::Instance().askName = [this](LoginBridgeType) {
            ++prompts;
            return Typed(name);
        };
    }
    std::optional<LoginResult> StartLogin(LoginBridgeType* type = nullptr) {
        std::optional<LoginResult> result;
        auto done = Helper().OnCompleteInit.Connect([&](LoginResult r, LoginBridgeType t) {
            result = r;
            if (type) *type = t;
        });
        Helper().Init();
        RunWhile([&] { return !Helper().IsInitFinished() && !host::App::Get().IsQuitting(); });
        return result;
    }
    template <class T>
    T Await(host::Task<T> task) {
        RunWhile([&] { return !task.IsDone(); });
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }
    void Await(host::Task<> task) {
        RunWhile([&] { return !task.IsDone(); });
        EXPECT_TRUE(task.IsDone());
    }
    template <class Condition>
    void RunWhile(Condition busy) {
        for (int frame = 0; frame < 20'000 && busy(); ++frame) {
            device->Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    OrlimHelper& Helper() { return OrlimHelper::Instance(); }
    nlohmann::json Post(const std::string& path, const nlohmann::json& body) {
        httplib::Client client(services.BaseUrl());
        auto answer = client.Post(path.c_str(), body.dump(), "application/json");
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    }
    // Whether the session key reaches the services as that account.
    bool SessionWorks() {
        httplib::Client client(services.BaseUrl());
        auto answer =
            client.Post("/commondb/Read", {{"apiKey", Helper().SessionKey()}}, "", "application/json");
        return answer && answer->status == 200;
    }

    test::TempFolder data{"gf-social"};
    local_services::ChildProcess services;
    std::optional<test::PlatformApp> device;
    host::Ref<ChoosingResolver> resolver = host::MakeRef<ChoosingResolver>();
    std::optional<std::string> name = "Ada";
    int prompts = 0;
};

}  // namespace social_test
