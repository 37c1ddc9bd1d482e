// The team chat against the standard client library, run under node (scripts/setup installs it).

#include <filesystem>

#include "local_services/services_process.h"
#include "support/npm_peers.h"

namespace {

using nlohmann::json;
using test::ServicesProcess;

const std::filesystem::path kHere = std::filesystem::path(GF_SOURCE_DIR) / "tests" / "local_services";

struct Member {
    std::string id;
    std::string key;
};

Member NewMember(ServicesProcess& services) {
    const json account = services.NewAccount();
    return {account["userId"], account["session"]};
}

std::string CreateTeam(ServicesProcess& services, const Member& leader, const std::string& type) {
    const json body = {{"userName", "Ann"}, {"country", "US"}, {"name", "Chatters"},
                       {"description", ""}, {"type", type},    {"requiredLevel", 0},
                       {"score1", 1},       {"score2", 0},     {"metaData", json::object()}};
    return services.Post("/band/teams/create", body, leader.key).record.value("teamId", "");
}

void Join(ServicesProcess& services, const Member& member, const std::string& teamId) {
    const json body = {{"teamId", teamId}, {"name", "Bob"}, {"score1", 1}, {"score2", 0}};
    ASSERT_EQ(services.Post("/band/teams/members/create", body, member.key).record.value("result", ""),
              "success");
}

void RunScript(const std::string& script, const std::vector<std::string>& arguments) {
    const auto modules = test::NpmModules("socket.io-client");
    if (modules.empty()) return;
    const test::NodeRun run = test::RunNode(modules, kHere / script, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(" passed, 0 failed"), std::string::npos) << run.output;
}

TEST(TeamChat, TheStandardClientSpeaksToTheServicesOverPolling) {
    ServicesProcess services;
    const Member a = NewMember(services), b = NewMember(services), stranger = NewMember(services);
    const std::string teamId = CreateTeam(services, a, "Open");
    Join(services, b, teamId);
    RunScript("chat_conformance.js",
              {services.Process().BaseUrl(), a.key, a.id, b.key, b.id, stranger.key, teamId});
}

TEST(TeamChat, TheServicesHoldTheChatsRulesForStandardClients) {
    // A short heartbeat, so that a revoked session is found out within the script's wait.
    ServicesProcess services(true, {"--chat-ping-ms", "300", "--chat-ping-timeout-ms", "1000"});
    RunScript("chat_rules.js", {services.Process().BaseUrl()});
}

TEST(TeamChat, ALineTheServicesTookOutlivesTheirRestart) {
    ServicesProcess services;
    const Member a = NewMember(services);
    const std::string teamId = CreateTeam(services, a, "Private");
    RunScript("chat_log.js",
              {"say", services.Process().BaseUrl(), a.key, a.id, teamId, "kept across a restart"});
    services.Restart();
    RunScript("chat_log.js",
              {"read", services.Process().BaseUrl(), a.key, a.id, teamId, "kept across a restart"});
}

}  // namespace
