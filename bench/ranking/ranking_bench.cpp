// The ranking service under load: P players, each on an account and device of their own, join
// the star rush's top tier (groups of 20), so 1,000 players fill 50 groups. C clients then share
// the players and repeat what a game does after a cleared level: a Submit of the player's whole
// score, then a GetMyGroup of the group's leaderboard. Prints each route's rate and its median
// and 99th-percentile latency.
//
//   ranking_bench [--players 1000] [--clients 100] [--seconds 10]

#include <fmt/format.h>
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "local_services/local_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// The key is the account's session and travels as the apiKey header, while the device goes in the
// body. The score is a running total kept on this side, and Submit always sends the whole of it.
struct Player {
    std::string key;
    std::string device;
    int score = 0;
};

// Each client thread fills one of its own, so recording takes no lock; main merges them after the
// threads are joined.
struct Samples {
    std::vector<double> submits, groups;  // milliseconds
    int failures = 0;
};

// Sorts the caller's vector in place, so the samples lose their order in time. The index is share
// times the last index, rounded down: 100 samples at 0.99 give 98.01, so index 98, the second
// slowest. No samples give 0.
double Percentile(std::vector<double>& values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// One request's time in milliseconds; a kept connection the services closed is opened again
// and the request sent once more, inside the time, as the game's HTTP layer does.
double Timed(httplib::Client& client, Samples& samples, const std::string& path, const Player& player,
             const json& body) {
    // Headers and body text are made before the clock starts, so building the JSON is not counted
    // as latency.
    const httplib::Headers headers{{"apiKey", player.key}};
    const std::string text = body.dump();
    const auto start = Clock::now();
    auto answer = client.Post(path, headers, text, "application/json");
    // Only a read error earns the second try; any other error counts as a failure at once.
    // Repeating a Submit adds nothing, since it carries the total and not the gain.
    if (!answer && answer.error() == httplib::Error::Read)
        answer = client.Post(path, headers, text, "application/json");
    if (!answer || answer->status != 200 ||
        json::parse(answer->body, nullptr, false).value("result", "") != "success")
        ++samples.failures;
    // A failed request returns its time as well, so failures are part of the rates and percentiles
    // printed at the end.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"The ranking service under load"};
    int players = 1000, clients = 100;
    double seconds = 10;
    cli.add_option("--players", players, "simulated players");
    cli.add_option("--clients", clients, "clients sharing them");
    cli.add_option("--seconds", seconds, "how long they run");
    CLI11_PARSE(cli, argc, argv);

    // The process id in the name keeps the data of two runs at the same time apart.
    const auto folder =
        std::filesystem::temp_directory_path() / fmt::format("gf-ranking-bench-{}", ::getpid());
    local_services::ChildProcess services;
    std::string error;
    if (!services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", folder.string()})) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    std::vector<Player> roster(static_cast<std::size_t>(players));
    std::string rankingId;
    std::set<std::string> groups;
    {
        // Accounts are made and joined one after another on a single connection, all before the
        // client threads exist, so none of this is in the measured time.
        httplib::Client client("127.0.0.1", services.Port());
        for (int i = 0; i < players; ++i) {
            Player& player = roster[static_cast<std::size_t>(i)];
            auto made = client.Post("/orlim/login/CreateId", "", "application/json");
            if (!made || made->status != 200) {
                fmt::print(stderr, "cannot make an account\n");
                return 1;
            }
            player.key = json::parse(made->body)["session"].get<std::string>();
            player.device = fmt::format("bench-{}_DEVICEID", i);
            const httplib::Headers headers{{"apiKey", player.key}};
            // Asked with the first player's key and then reused for the others, so all players
            // join the same season.
            if (rankingId.empty()) {
                auto offered = client.Post("/varda/GetRankings", headers, "", "application/json");
                if (!offered || offered->status != 200) {
                    fmt::print(stderr, "no seasons on offer\n");
                    return 1;
                }
                const json answer = json::parse(offered->body);
                for (const json& season : answer["rankings"])
                    if (season["rankingType"] == "rush") rankingId = season["rankingId"].get<std::string>();
            }
            const json join = {{"deviceId", player.device},
                               {"rankingId", rankingId},
                               {"tier", "3"},
                               {"name", fmt::format("Player {}", i)}};
            auto joined = client.Post("/varda/Register", headers, join.dump(), "application/json");
            if (!joined || joined->status != 200) {
                fmt::print(stderr, "cannot join the star rush: {}\n", joined ? joined->body : "no answer");
                return 1;
            }
            // A set, so players who land in the same group count once: 1,000 players in full
            // groups of 20 leave 50 ids.
            groups.insert(json::parse(joined->body)["group"]["_id"].get<std::string>());
        }
    }

    // Sized in full before any thread starts and never resized, because each thread keeps a
    // reference to its element.
    std::vector<Samples> samples(static_cast<std::size_t>(clients));
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // The index is captured by value, since the loop changes c while earlier threads are
        // already running.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", services.Port());
            client.set_read_timeout(30);
            Samples& mine = samples[static_cast<std::size_t>(c)];
            // Threads started early wait here, so the load begins with all clients at once and not
            // while threads are still being created.
            while (!go)
                std::this_thread::yield();
            // Steps by the number of clients. With 1,000 players and 100 clients, client 7 takes
            // players 7, 107 and so on to 907, then 1007 % 1000 brings it back to 7: ten players
            // of its own, whose scores no other thread touches.
            for (std::size_t at = static_cast<std::size_t>(c); !stop;
                 at += static_cast<std::size_t>(clients)) {
                Player& player = roster[at % roster.size()];
                player.score += 3;
                mine.submits.push_back(Timed(client, mine, "/varda/Submit", player,
                                             {{"deviceId", player.device},
                                              {"rankingId", rankingId},
                                              {"name", "Player"},
                                              {"score", player.score}}));
                // Sent only after the Submit has been answered or has failed, so one client never
                // has two requests under way.
                mine.groups.push_back(Timed(client, mine, "/varda/GetMyGroup", player,
                                            {{"deviceId", player.device}, {"rankingId", rankingId}}));
            }
        });
    }
    const auto began = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& thread : threads)
        thread.join();
    // Read after the joins, because a client finishes its round after stop is set. Those late
    // requests are in the samples, so the rates are divided by the time they really took, a little
    // over --seconds.
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();

    Samples all;
    for (auto& one : samples) {
        all.submits.insert(all.submits.end(), one.submits.begin(), one.submits.end());
        all.groups.insert(all.groups.end(), one.groups.begin(), one.groups.end());
        all.failures += one.failures;
    }
    fmt::print("{} players in {} groups, {} clients over {:.1f} s, {} failed requests\n", players,
               groups.size(), clients, elapsed, all.failures);
    fmt::print("Submit      {:8.0f}/s  p50 {:7.2f} ms  p99 {:7.2f} ms\n", all.submits.size() / elapsed,
               Percentile(all.submits, 0.5), Percentile(all.submits, 0.99));
    fmt::print("GetMyGroup  {:8.0f}/s  p50 {:7.2f} ms  p99 {:7.2f} ms\n", all.groups.size() / elapsed,
               Percentile(all.groups, 0.5), Percentile(all.groups, 0.99));
    // The services are stopped before their data folder is removed. The error code overload keeps
    // a failed removal from throwing, and the exit code depends on failed requests alone.
    services.Terminate();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return all.failures == 0 ? 0 : 1;
}
