// The services under load: N clients against one services process on loopback, each on an
// account of its own, each looping what a device does at start-up: a login, an upload of a
// 50 KiB save as a gzip form, and a read-back of the whole save. All clients start at once, so the
// first second is a burst of N connections. Prints the cycles a second, the median and 99th
// percentile of a cycle, the failed requests counted by their kind (a status other than 200, or
// no answer and why), and the machine's load beside them.
//
//   services_load_bench [--clients 100] [--seconds 10] [--program PATH]

#include <fmt/format.h>
#include <httplib.h>
#include <zlib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "local_services/local_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// A save slice of about 50 KiB: records of numbers that a gzip stream shrinks as it would shrink
// a real save, not to nothing.
std::string Slice(int client) {
    std::mt19937 random(static_cast<unsigned>(client) + 1);
    json records = json::array();
    while (records.dump().size() < 50 * 1024)
        records.push_back({{"level", random() % 1000}, {"stars", random() % 4}, {"score", random()}});
    return json{{"Key", "userglobaldata"}, {"records", records}}.dump();
}

// The form as the game sends it: one gzip stream, made once per client as each device makes its
// own (compressing is the device's work, not the services').
std::string Gzip(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct Samples {
    std::vector<double> cycles;  // milliseconds
    int failures = 0;
    int retries = 0;  // requests sent again on a new connection, as the game's HTTP layer does
    std::map<std::string, int> failuresByKind;  // "status 400", "no answer: Read", ...
};

// A request; a kept connection that the services closed meanwhile is opened again and the
// request sent once more. False when it did not answer 200.
template <class Send>
bool Exchange(Samples& samples, Send send, std::string* body = nullptr) {
    auto answer = send();
    if (!answer && answer.error() == httplib::Error::Read) {
        ++samples.retries;
        answer = send();
    }
    if (!answer || answer->status != 200) {
        ++samples.failures;
        ++samples.failuresByKind[answer ? fmt::format("status {}", answer->status)
                                        : "no answer: " + httplib::to_string(answer.error())];
        return false;
    }
    if (body) *body = answer->body;
    return true;
}

double Percentile(std::vector<double>& values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"The services under load"};
    int clients = 100;
    double seconds = 10;
    std::string program = GF_SERVICES_PROGRAM;
    cli.add_option("--clients", clients, "clients looping at once");
    cli.add_option("--seconds", seconds, "how long they loop");
    cli.add_option("--program", program, "the services' executable");
    CLI11_PARSE(cli, argc, argv);

    const auto folder = std::filesystem::temp_directory_path() / fmt::format("gf-load-bench-{}", ::getpid());
    local_services::ChildProcess services;
    std::string error;
    if (!services.Launch(program, &error, 10, {"--data-dir", folder.string()})) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    struct Account {
        std::string userId, password;
    };
    std::vector<Account> accounts;
    {
        httplib::Client client("127.0.0.1", services.Port());
        for (int i = 0; i < clients; ++i) {
            auto made = client.Post("/orlim/login/CreateId", "", "application/json");
            if (!made || made->status != 200) return 1;
            const json record = json::parse(made->body);
            accounts.push_back({record["userId"], record["password"]});
        }
    }

    const std::string loadBefore = LoadAverage();
    std::vector<Samples> samples(static_cast<std::size_t>(clients));
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::thread> devices;
    for (int i = 0; i < clients; ++i) {
        devices.emplace_back([&, i] {
            const Account& account = accounts[static_cast<std::size_t>(i)];
            const std::string login = json{{"userId", account.userId}, {"password", account.password}}.dump();
            const std::string deviceId = fmt::format("bench-{}_DEVICEID", i);
            const std::string form =
                Gzip("deviceId=" + deviceId + "&maps[userglobaldata]=" + Escape(Slice(i)));
            const std::string ask =
                json{{"deviceId", deviceId}, {"lastUpdatedAt", "NONE"}, {"keyCounts", 1}}.dump();
            Samples& mine = samples[static_cast<std::size_t>(i)];
            httplib::Client client("127.0.0.1", services.Port());
            client.set_read_timeout(30);
            client.set_connection_timeout(30);
            while (!go)
                std::this_thread::yield();
            while (!stop) {
                const auto start = Clock::now();
                std::string body;
                if (!Exchange(
                        mine, [&] { return client.Post("/orlim/login/Login", login, "application/json"); },
                        &body))
                    continue;
                const httplib::Headers key{{"apiKey", json::parse(body).value("session", "")}};
                httplib::Headers gzipped = key;
                gzipped.emplace("Content-Encoding", "gzip");
                if (!Exchange(mine, [&] {
                        return client.Post("/plessary/UpdateData", gzipped, form,
                                           "application/x-www-form-urlencoded");
                    }))
                    continue;
                if (!Exchange(mine, [&] {
                        return client.Post("/plessary/LoadDataIfNotEqual", key, ask, "application/json");
                    }))
                    continue;
                mine.cycles.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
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
        all.cycles.insert(all.cycles.end(), one.cycles.begin(), one.cycles.end());
        all.failures += one.failures;
        all.retries += one.retries;
        for (const auto& [kind, count] : one.failuresByKind)
            all.failuresByKind[kind] += count;
    }
    fmt::print("clients {} over {:.1f} s: {} failed requests, {} sent again on a new connection\n", clients,
               elapsed, all.failures, all.retries);
    for (const auto& [kind, count] : all.failuresByKind)
        fmt::print("  failed: {} x {}\n", count, kind);
    fmt::print("cycles {:8.0f}/s  p50 {:7.2f} ms  p99 {:7.2f} ms\n", all.cycles.size() / elapsed,
               Percentile(all.cycles, 0.5), Percentile(all.cycles, 0.99));
    fmt::print("load average before {}, after {} ({} cores)\n", loadBefore, LoadAverage(),
               std::thread::hardware_concurrency());
    services.Terminate();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return all.failures == 0 ? 0 : 1;
}
