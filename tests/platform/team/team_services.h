#pragma once
// Teams against the services' real process: the app's player (A) through the team controller,
// and other players as peers who speak to the same services directly, over the team routes and
// over our chat socket client with keys of their own.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/socket_io/socket_client.h"
#include "platform/support/platform_app.h"
#include "platform/team/chat_server_connector.h"
#include "platform/team/team_db_controller.h"
#include "support/temp_folder.h"

namespace team_test {

using nlohmann::json;
using platform::band::TeamDBController;

// The game's settings as a test sees them: open, and every hook counted.
class TestBand : public platform::band::Band {
  public:
    bool IsOpen() const override { return true; }
    bool EnableHeartSystem() const override { return heartSystem; }
    void AfterCreateMyTeam(const platform::band::Team& team) override { created.push_back(team.UId); }
    void AfterReceiveHeart(const std::string& senderName) override { heartsFrom.push_back(senderName); }
    void AfterReceiveHeart(const platform::band::Heart& heart) override { hearts.push_back(heart); }
    void AfterSendHeart() override { ++heartsSent; }
    void AfterRequestHeart() override { ++heartsAsked; }

    bool heartSystem = true;
    std::vector<std::string> created;
    std::vector<std::string> heartsFrom;
    std::vector<platform::band::Heart> hearts;
    int heartsSent = 0;
    int heartsAsked = 0;
};

// Another player: an account of their own, the team routes, and a chat socket.
class Peer {
    std::string baseUrl_;

  public:
    Peer(std::string baseUrl, std::string peerName)
        : baseUrl_(std::move(baseUrl)), name(std::move(peerName)) {
        const auto made = Call("/orlim/login/CreateId", json::object(), false);
        userId = made.value("userId", "");
        key = made.value("session", "");
        EXPECT_FALSE(userId.empty() || key.empty()) << made.dump();
    }
    ~Peer() {
        if (socket) socket->Close();
    }

    // A team route; the answer's body (null when there was none).
    json Call(const std::string& path, const json& body, bool keyed = true) const {
        httplib::Client client(baseUrl_);
        httplib::Headers headers;
        if (keyed) headers.emplace("apiKey", key);
        auto answer = client.Post(path, headers, body.dump(), "application/json");
        return answer ? json::parse(answer->body, nullptr, false) : json();
    }
    json Team(const std::string& path, json body) const { return Call("/band/teams" + path, body); }
    std::string CreateTeam(const std::string& teamName, bool closed, int requiredLevel = 0) {
        return Team("/create", {{"userName", name},
                                {"country", "US"},
                                {"name", teamName},
                                {"description", "a team of " + name},
                                {"type", closed ? "Private" : "Open"},
                                {"requiredLevel", requiredLevel},
                                {"score1", std::max(3, requiredLevel)},
                                {"score2", 0},
                                {"metaData", {{"badgeIndex", "2"}}}})
            .value("teamId", "");
    }
    json Join(const std::string& teamId) const {
        return Team("/members/create", {{"teamId", teamId}, {"name", name}, {"score1", 3}, {"score2", 0}});
    }
    json Membership() const { return Team("/members/read", json::object()); }

    // Connects the chat socket and answers the services' identification.
    void Connect() {
        platform::socket_io::ClientOptions options;
        options.url = baseUrl_ + "/band/chat/socket/";
        auto auth = host::json::Value::MakeObject();
        auth.Insert("apiKey", key);
        options.auth = auth;
        socket = host::MakeRef<platform::socket_io::SocketClient>(options);
        // Each connection is identified anew.
        reconnected = socket->onConnect.Connect([this](const std::string&) { identified.reset(); });
        socket->On("requestInfo",
                   [this](const host::json::Value&, const platform::socket_io::SocketClient::Answer&) {
                       auto info = host::json::Value::MakeObject();
                       info.Insert("userId", userId);
                       identified = socket->Emit("responseInfo", info);
                   });
        for (const char* event :
             {"chat", "chatlog", "deleteChat", "kick", "heartReceive", "raiseHeartCount", "heartMessage",
              "joinPrivateTeamResult", "enterTeamResult", "leaveTeamResult"}) {
            socket->On(event, [this, event](const host::json::Value& args,
                                            const platform::socket_io::SocketClient::Answer&) {
                heard.push_back({event, json::parse(host::json::Dump(args[0]))});
            });
        }
        socket->Open();
    }
    bool Identified() { return identified && identified->IsDone() && identified->Result(); }
    // Sends a chat event as this player.
    void Emit(const std::string& event, const json& payload) {
        sends.push_back(socket->Emit(event, host::json::ParseOrThrow(payload.dump())));
    }
    // Asks this player's team for lives.
    void AskForLives(const std::string& teamId) {
        Emit("requestHeart", {{"teamId", teamId},
                              {"type", "h"},
                              {"requestUserId", userId},
                              {"requestUserName", name},
                              {"message", name + " asking for lives!"}});
    }
    void EnterRoom(const std::string& teamId) {
        Emit("enterTeamChat", {{"teamId", teamId}, {"userId", userId}, {"userName", name}});
    }
    void Say(const std::string& teamId, const std::string& text, const std::string& type = "n",
             const std::string& subType = "") {
        Emit("chat", {{"teamId", teamId},
                      {"type", type},
                      {"subType", subType},
                      {"userId", userId},
                      {"userName", name},
                      {"message", text}});
    }
    // The events of that name heard so far.
    std::vector<json> Heard(const std::string& event) const {
        std::vector<json> found;
        for (const auto& [heardEvent, payload] : heard)
            if (heardEvent == event) found.push_back(payload);
        return found;
    }

    std::string userId;
    std::string key;
    std::string name;
    host::Ref<platform::socket_io::SocketClient> socket;
    std::optional<host::Task<bool>> identified;
    host::Subscription reconnected;
    std::vector<host::Task<bool>> sends;
    std::vector<std::pair<std::string, json>> heard;
};

// Frames at about the real rate, so that the time-outs of the chat keep their meaning; `frame`
// runs one frame of whichever app the test drives.
class RealTimeFrames {
  public:
    explicit RealTimeFrames(std::function<void()> frame) : frame_(std::move(frame)) {}

    bool RunUntil(const std::function<bool()>& done, double realSeconds = 15) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(realSeconds))
                return false;
            frame_();
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        }
        return true;
    }
    void RunFor(double realSeconds) {
        RunUntil([] { return false; }, realSeconds);
    }
    // The task's result once it has ended (a default one, and a failure, when it never did).
    template <class T>
    T Await(host::Task<T> task) {
        EXPECT_TRUE(RunUntil([&] { return task.IsDone(); }));
        return task.IsDone() ? task.Result() : T{};
    }
    void Await(host::Task<> task) {
        EXPECT_TRUE(RunUntil([&] { return task.IsDone(); }));
    }

  private:
    std::function<void()> frame_;
};

class TeamServicesTest : public ::testing::Test, protected RealTimeFrames {
  protected:
    TeamServicesTest() : RealTimeFrames([this] { device->Frames(1); }) {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        port = services.Port();
        StartApp();
    }
    ~TeamServicesTest() override {
        peers.clear();
        device.reset();
    }

    // The app's player logged in, the team controller initialised and the network seen.
    void StartApp() {
        device.emplace();
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        auto& account = platform::orlim::OrlimHelper::Instance();
        account.Init();
        RunUntil([&] { return account.IsInitFinished(); });
        ASSERT_TRUE(account.IsReady());
        band = host::MakeRef<TestBand>();
        band->SetMyUserName("Ada");
        Controller().Initialize(band);
        ASSERT_TRUE(RunUntil([&] { return Controller().IsTeamDBValid(); }));
    }
    // Stops the services; `Restart` brings them back on the same port and data.
    void StopServices() { services.Terminate(); }
    void RestartServices() {
        std::string error;
        ASSERT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                            {"--data-dir", data.String(), "--developer", "--port", std::to_string(port)}))
            << error;
    }

    TeamDBController& Controller() { return TeamDBController::Instance(); }
    std::string MyId() { return *platform::orlim::OrlimHelper::Instance().UserId(); }
    Peer& AddPeer(const std::string& name) { return peers.emplace_back(services.BaseUrl(), name); }
    bool ConnectPeer(Peer& peer) {
        peer.Connect();
        return RunUntil([&] { return peer.Identified(); });
    }

    // A's team, made through the controller with the socket connected.
    std::string CreateTeam(const std::string& name = "Glade", bool closed = false) {
        EXPECT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
        const auto created = Await(Controller().CreateMyTeamAsync(name, "our team", 3, 0, closed));
        EXPECT_EQ(created.error, platform::band::DBErrorCode::None);
        return created.data.UId;
    }
    // The messages of A's chat whose text is `text`.
    std::size_t ChatsSaying(const std::string& text) {
        std::size_t count = 0;
        for (const auto& chat : Controller().Chats())
            count += chat.Message == text;
        return count;
    }

    test::TempFolder data{"gf-teams"};
    local_services::ChildProcess services;
    int port = 0;
    std::optional<test::PlatformApp> device;
    host::Ref<TestBand> band;
    std::list<Peer> peers;
};

}  // namespace team_test
