#pragma once
// Fills a running services process with leaderboard rows: `players` accounts, each uploading its
// level (player i at level i + 1, so the best stand last made). The best players form `teams`
// teams (team t with badge t), each of a leader and `membersEach` members. Header-only, for the
// leaderboard's tests and its benchmark.

#include <fmt/format.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace leaderboard_test {

struct SeededTeam {
    std::string teamId;
    std::string name;
    int badge = 0;
    int members = 0;
};

struct Seeded {
    std::vector<std::string> keys;  // the players' session keys, player i at i
    std::vector<SeededTeam> teams;  // in the order made: the best players' team last
    std::string error;
};

inline Seeded SeedLeaderboard(int port, int players, int teams, int membersEach) {
    using nlohmann::json;
    Seeded seeded;
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30);
    auto post = [&](const std::string& key, const std::string& path, const json& body) -> json {
        const httplib::Headers headers{{"apiKey", key}};
        auto answer = client.Post(path, headers, body.dump(), "application/json");
        if (!answer || answer->status != 200) {
            seeded.error = fmt::format("{}: {}", path, answer ? answer->body : "no answer");
            return json();
        }
        return json::parse(answer->body, nullptr, false);
    };
    for (int i = 0; i < players && seeded.error.empty(); ++i) {
        auto made = client.Post("/orlim/login/CreateId", "", "application/json");
        if (!made || made->status != 200) {
            seeded.error = "cannot make an account";
            break;
        }
        const json account = json::parse(made->body);
        seeded.keys.push_back(account["session"].get<std::string>());
        const std::string& key = seeded.keys.back();
        const std::string name = fmt::format("Player{:04}", i);
        const int level = i + 1;
        const int stride = membersEach + 1;
        const int fromTop = players - 1 - i;
        if (fromTop < teams * stride) {
            const int team = fromTop / stride;
            if (fromTop % stride == stride - 1 || i == 0) {
                const std::string teamName = fmt::format("Moonlit {:02}", team + 1);
                const json created = post(key, "/band/teams/create",
                                          {{"userName", name},
                                           {"country", "US"},
                                           {"name", teamName},
                                           {"description", "We clear every night"},
                                           {"type", "Open"},
                                           {"requiredLevel", 0},
                                           {"score1", level},
                                           {"score2", level},
                                           {"metaData", {{"badgeIndex", std::to_string(team % 10)}}}});
                if (!created.contains("teamId")) break;
                seeded.teams.push_back({created["teamId"].get<std::string>(), teamName, team % 10, 1});
            } else {
                SeededTeam& joined = seeded.teams.back();
                post(key, "/band/teams/members/create",
                     {{"teamId", joined.teamId}, {"name", name}, {"score1", level}, {"score2", level}});
                ++joined.members;
            }
        }
        post(key, "/quorrel/players/update",
             {{"userId", account["userId"]},
              {"name", name},
              {"score1", level},
              {"score2", level},
              {"country", "US"},
              {"metaData", nullptr}});
    }
    return seeded;
}

}  // namespace leaderboard_test
