// Cloud save under load: N simulated devices, each on an account of its own, run against one
// services process on loopback for a while. Every device repeats what a game does: a sync (it
// asks for its save with a mark that is not the newest, so the whole save comes back) and an
// upload of its document as a gzip form. Prints the syncs and uploads a second, their median and
// 99th-percentile latency, and the services' resident memory (now and at its peak).
//
//   cloud_save_bench [--clients 100] [--seconds 10]

#include <fmt/format.h>
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "local_services/local_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

std::string Escape(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// A game document of the size the game writes: a wallet of a dozen items and the features' fields.
std::string Document(int device, int round) {
    json items = json::object();
    for (const char* id : {"coin", "heart", "rocket", "bomb", "spellbook", "fireball", "icearrow",
                           "thunderbolt", "tornado", "doublescore", "bonusmaxheart", "infinite_heart"})
        items[id] = (device * 31 + round) % 5000;
    return json{{"Key", "userglobaldata"},
                {"ConverterKey", "userglobaldata"},
                {"Index", -1},
                {"inventoryItems", items},
                {"lastSynced", 1798500000000 + round},
                {"highestClearedLevelIndex", round % 60},
                {"highestAttemptedLevelIndex", round % 60 + 1},
                {"inboxCount", 3},
                {"infiniteHeartEnd", 0},
                {"bonusMaxHeartEnd", 0},
                {"dailyGiftStackCount", 2},
                {"lastDailyGiftUpdated", 1798400000000},
                {"lastDailyGiftGainedDate", 1798400000000},
                {"winStreakEndTime", 0}}
        .dump();
}

struct Samples {
    std::vector<double> syncs, uploads;  // milliseconds
    int failures = 0;
    int retries = 0;  // requests sent again on a new connection, as the game's HTTP layer does
};

// One request's time in milliseconds. A kept connection that the services closed meanwhile is
// opened again and the request sent once more, inside the time.
template <class Send>
double Timed(httplib::Client& client, Samples& samples, Send send) {
    const auto start = Clock::now();
    auto answer = send();
    if (!answer && answer.error() == httplib::Error::Read) {
        ++samples.retries;
        answer = send();
    }
    if (!answer || answer->status != 200) ++samples.failures;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Percentile(std::vector<double>& values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}

long StatusKiB(int pid, const std::string& field) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Cloud save under load"};
    int clients = 100;
    double seconds = 10;
    cli.add_option("--clients", clients, "simulated devices");
    cli.add_option("--seconds", seconds, "how long they run");
    CLI11_PARSE(cli, argc, argv);

    const auto folder = std::filesystem::temp_directory_path() / fmt::format("gf-cloud-bench-{}", ::getpid());
    local_services::ChildProcess services;
    std::string error;
    if (!services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", folder.string()})) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    // Every device has its account and a first save.
    std::vector<std::string> keys;
    {
        httplib::Client client("127.0.0.1", services.Port());
        for (int i = 0; i < clients; ++i) {
            auto made = client.Post("/orlim/login/CreateId", "", "application/json");
            if (!made) return 1;
            keys.push_back(json::parse(made->body)["session"]);
        }
    }

    std::vector<Samples> samples(static_cast<std::size_t>(clients));
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::thread> devices;
    for (int i = 0; i < clients; ++i) {
        devices.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", services.Port());
            client.set_read_timeout(30);
            client.set_compress(true);
            const httplib::Headers headers{{"apiKey", keys[static_cast<std::size_t>(i)]}};
            const std::string deviceId = fmt::format("bench-{}_DEVICEID", i);
            Samples& mine = samples[static_cast<std::size_t>(i)];
            while (!go)
                std::this_thread::yield();
            for (int round = 0; !stop; ++round) {
                const std::string form =
                    "deviceId=" + deviceId + "&maps[userglobaldata]=" + Escape(Document(i, round));
                mine.uploads.push_back(Timed(client, mine, [&] {
                    return client.Post("/plessary/UpdateData", headers, form,
                                       "application/x-www-form-urlencoded");
                }));
                const std::string ask =
                    json{{"deviceId", deviceId}, {"lastUpdatedAt", "NONE"}, {"keyCounts", 1}}.dump();
                mine.syncs.push_back(Timed(client, mine, [&] {
                    return client.Post("/plessary/LoadDataIfNotEqual", headers, ask, "application/json");
                }));
            }
        });
    }
    const auto began = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& device : devices)
        device.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();

    Samples all;
    for (auto& one : samples) {
        all.syncs.insert(all.syncs.end(), one.syncs.begin(), one.syncs.end());
        all.uploads.insert(all.uploads.end(), one.uploads.begin(), one.uploads.end());
        all.failures += one.failures;
        all.retries += one.retries;
    }
    const long rss = StatusKiB(services.Pid(), "VmRSS"), peak = StatusKiB(services.Pid(), "VmHWM");
    fmt::print("clients {} over {:.1f} s, {} failed requests, {} sent again on a new connection\n", clients,
               elapsed, all.failures, all.retries);
    fmt::print("syncs    {:8.0f}/s  p50 {:7.2f} ms  p99 {:7.2f} ms\n", all.syncs.size() / elapsed,
               Percentile(all.syncs, 0.5), Percentile(all.syncs, 0.99));
    fmt::print("uploads  {:8.0f}/s  p50 {:7.2f} ms  p99 {:7.2f} ms\n", all.uploads.size() / elapsed,
               Percentile(all.uploads, 0.5), Percentile(all.uploads, 0.99));
    fmt::print("services resident {:.1f} MiB, peak {:.1f} MiB\n", rss / 1024.0, peak / 1024.0);
    services.Terminate();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return all.failures == 0 ? 0 : 1;
}
