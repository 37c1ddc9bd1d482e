// The team chat and the team lists under load, against one services process on loopback.
//
// Chat: N polling clients, each a member of one team and in its room, each sending a line every
// interval. Prints the time from a line's send to its receipt by every other client (median and
// 99th percentile), the lines the services took and delivered a second, and the services'
// resident memory (now and at its peak).
//
// Lists: T teams stored (written straight into the services' database before they start), then
// C clients asking for the team list and for searches as fast as they are answered. Prints the
// reads a second and their median and 99th-percentile latency.
//
//   chat_bench [--clients 50] [--seconds 10] [--interval-ms 200] [--teams 10000] [--readers 8]

#include <fmt/format.h>
#include <httplib.h>
#include <sqlite3.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "local_services/local_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kSocket = "/band/chat/socket/?EIO=4&transport=polling";

// Sorts the caller's vector in place and picks one existing value, rounding the index down without
// interpolation. For 200 values a share of 0.99 gives 0.99 * 199 = 197.01, so index 197; for 4
// values the median is index 1, the lower of the middle two. An empty vector gives 0.
double Percentile(std::vector<double>& values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Finds the field's line in the Linux process status, where a line such as "VmRSS:   20480 kB"
// gives 20480: stol skips the blanks and stops at the unit. Returns 0 when the process or the
// field is not there, so it must be called while the services still run.
long StatusKiB(int pid, const std::string& field) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return 0;
}

struct Account {
    std::string id;
    std::string key;
};

// Asks the services for a fresh account. A request that gets no answer yields empty strings, while
// an answer that is not JSON throws.
Account NewAccount(httplib::Client& client) {
    auto made = client.Post("/orlim/login/CreateId", "", "application/json");
    if (!made) return {};
    const json record = json::parse(made->body);
    return {record["userId"], record["session"]};
}

// The send times of every client's lines, by sender and sequence number.
struct Sent {
    // Guards times, which the speaking threads write and the poll threads read. The outer vector
    // is sized once, before any client opens; the inner ones grow as lines are sent, so they may
    // only be touched under the lock.
    std::mutex mutex;
    std::vector<std::vector<Clock::time_point>> times;
};

// One chat client over long-polling: a poll thread that answers pings and records the lines it
// hears, and sends on a connection of its own.
class PollingClient {
  public:
    PollingClient(int port, int index, Account account, std::string teamId, Sent& sent)
        : index_(index),
          account_(std::move(account)),
          teamId_(std::move(teamId)),
          sent_(sent),
          poll_("127.0.0.1", port),
          post_("127.0.0.1", port) {
        // A poll is held open until the server has something to say, so it gets a longer limit
        // than a post, which should be answered at once.
        poll_.set_read_timeout(60);
        post_.set_read_timeout(30);
    }

    // Does the Engine.IO handshake, joins the Socket.IO namespace, then starts the poll thread and
    // waits up to ten seconds for it to report that the room was entered. The rest of the entry
    // happens in Handle, as replies to the server's events.
    bool Open() {
        auto open = poll_.Get(kSocket);
        if (!open || open->body.empty() || open->body[0] != '0') return false;
        // The open packet is a '0' followed by JSON. Later requests carry its session id, so path_
        // must be complete before the first Post and before the thread starts; it is read without
        // a lock from then on.
        sid_ = json::parse(open->body.substr(1))["sid"];
        path_ = std::string(kSocket) + "&sid=" + sid_;
        if (!Post("40" + json{{"apiKey", account_.key}}.dump())) return false;
        thread_ = std::thread([this] { PollLoop(); });
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!entered_ && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return entered_;
    }

    // Sends one line whose text is "index:sequence", such as "3:17", which is all a receiver needs
    // to look up when it was sent. Each client has one speaking thread, so sequence numbers rise
    // by one.
    void Say(int sequence) {
        const json event = json::array({"chat",
                                        {{"teamId", teamId_},
                                         {"type", "n"},
                                         {"subType", ""},
                                         {"userId", account_.id},
                                         {"userName", "bench"},
                                         {"message", fmt::format("{}:{}", index_, sequence)}}});
        {
            // The time is stored before the line goes out, since another client may hear it before
            // Post returns. The lock is dropped before the request, so a slow send does not hold
            // up the receivers.
            std::lock_guard lock(sent_.mutex);
            auto& mine = sent_.times[static_cast<std::size_t>(index_)];
            if (mine.size() <= static_cast<std::size_t>(sequence))
                mine.resize(static_cast<std::size_t>(sequence) + 1);
            mine[static_cast<std::size_t>(sequence)] = Clock::now();
        }
        if (!Post("42" + event.dump())) ++failures;
    }

    // The flag is set first, so the loop ends as soon as its poll returns, and the close packet
    // gives a held poll a reason to return. After the join no thread writes latencies, so the
    // caller can read them without a lock.
    void Stop() {
        stopping_ = true;
        Post("1");
        if (thread_.joinable()) thread_.join();
    }

    std::vector<double> latencies;  // milliseconds, of the lines others sent
    // Counts only the lines that Say could not send; failed pongs and room requests are not
    // included.
    std::atomic<int> failures{0};

  private:
    bool Post(const std::string& body) {
        // Pongs and room requests come from the poll thread and lines from the speaking thread, so
        // the two take turns on the one posting connection.
        std::lock_guard lock(postMutex_);
        auto answer = post_.Post(path_.c_str(), body, "text/plain;charset=UTF-8");
        return answer && answer->status == 200;
    }

    // Runs on the client's own thread until it is told to stop or a poll fails, after which the
    // client hears no more lines.
    void PollLoop() {
        while (!stopping_) {
            auto answer = poll_.Get(path_.c_str());
            if (!answer || answer->status != 200) return;
            std::size_t start = 0;
            const std::string& body = answer->body;
            // One answer can carry several packets parted by the 0x1e character. With no separator
            // left, find gives npos and the minimum turns it into the body's size, so the last
            // packet is handled and start then passes the end. "2\x1e42[...]" is handled as "2"
            // and then "42[...]". An empty body yields one empty packet, which matches no branch.
            while (start <= body.size()) {
                const std::size_t end = std::min(body.find('\x1e', start), body.size());
                Handle(body.substr(start, end - start));
                start = end + 1;
            }
        }
    }

    void Handle(const std::string& packet) {
        // Taken before parsing and locking, so this client's own work on the packet does not count
        // as delivery time.
        const auto now = Clock::now();
        // A ping must be answered with a pong, or the server takes the client for dead and closes
        // the session.
        if (packet == "2") {
            Post("3");
        } else if (packet == "1") {
            stopping_ = true;
        } else if (packet.rfind("42", 0) == 0) {
            // Parsing without exceptions gives a discarded value for bad text, which is not an
            // array and so is dropped by the next line.
            const json event = json::parse(packet.substr(2), nullptr, false);
            if (!event.is_array() || event.size() < 2) return;
            const std::string name = event[0];
            // Entering the room takes three steps: the server asks who this is, the client answers
            // and asks to enter, and the result sets entered_, which Open is waiting for.
            if (name == "requestInfo") {
                Post("42" + json::array({"responseInfo", {{"userId", account_.id}}}).dump());
                Post("42" +
                     json::array({"enterTeamChat",
                                  {{"teamId", teamId_}, {"userId", account_.id}, {"userName", "bench"}}})
                         .dump());
            } else if (name == "enterTeamResult") {
                entered_ = event[1].value("result", false);
            } else if (name == "chat") {
                const std::string text = event[1].value("context", "");
                int sender = 0, sequence = 0;
                // Lines that are not in the bench's own format are ignored, and so is the client's
                // own line, which comes back to it but is not a delivery to someone else.
                if (std::sscanf(text.c_str(), "%d:%d", &sender, &sequence) != 2 || sender == index_) return;
                std::lock_guard lock(sent_.mutex);
                const auto& times = sent_.times[static_cast<std::size_t>(sender)];
                if (static_cast<std::size_t>(sequence) < times.size())
                    latencies.push_back(std::chrono::duration<double, std::milli>(
                                            now - times[static_cast<std::size_t>(sequence)])
                                            .count());
            }
        }
    }

    int index_;
    Account account_;
    std::string teamId_;
    Sent& sent_;
    httplib::Client poll_, post_;
    std::mutex postMutex_;
    std::string sid_, path_;
    std::thread thread_;
    std::atomic<bool> entered_{false}, stopping_{false};
};

int RunChat(int clients, double seconds, int intervalMs) {
    // The process id keeps two benches running at once out of each other's data.
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("gf-chat-bench-{}", ::getpid());
    local_services::ChildProcess services;
    std::string error;
    if (!services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", folder.string()})) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    httplib::Client rest("127.0.0.1", services.Port());
    std::vector<Account> accounts;
    for (int i = 0; i < clients; ++i)
        accounts.push_back(NewAccount(rest));
    // The first account creates the team and so is already a member; the loop below adds the
    // others, starting at 1.
    const httplib::Headers leader{{"apiKey", accounts[0].key}};
    const json created = json::parse(rest.Post("/band/teams/create", leader,
                                               json{{"userName", "bench"},
                                                    {"country", "US"},
                                                    {"name", "Bench Room"},
                                                    {"description", ""},
                                                    {"type", "Open"},
                                                    {"requiredLevel", 0},
                                                    {"score1", 1},
                                                    {"score2", 0},
                                                    {"metaData", json::object()}}
                                                   .dump(),
                                               "application/json")
                                         ->body);
    const std::string teamId = created.value("teamId", "");
    for (int i = 1; i < clients; ++i) {
        const auto joined =
            rest.Post("/band/teams/members/create", {{"apiKey", accounts[static_cast<std::size_t>(i)].key}},
                      json{{"teamId", teamId}, {"name", "bench"}, {"score1", 1}, {"score2", 0}}.dump(),
                      "application/json");
        if (!joined || json::parse(joined->body).value("result", "") != "success") {
            fmt::print(stderr, "member {} could not join\n", i);
            return 1;
        }
    }

    Sent sent;
    // Must happen before any client opens, because Handle indexes this by sender without growing
    // it.
    sent.times.resize(static_cast<std::size_t>(clients));
    // Held by pointer because a client cannot be moved: its poll thread captures this, and it owns
    // a mutex and atomics.
    std::vector<std::unique_ptr<PollingClient>> room;
    for (int i = 0; i < clients; ++i) {
        room.push_back(std::make_unique<PollingClient>(services.Port(), i,
                                                       accounts[static_cast<std::size_t>(i)], teamId, sent));
        if (!room.back()->Open()) {
            fmt::print(stderr, "client {} could not enter the room\n", i);
            return 1;
        }
    }

    // Each client speaks every interval, the clients spread evenly over it.
    std::atomic<int> lines{0};
    std::vector<std::thread> speakers;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    for (int i = 0; i < clients; ++i) {
        speakers.emplace_back([&, i] {
            // Spreads the first lines over one interval: with 50 clients and 200 ms, client 1
            // starts at 4 ms and client 49 at 196 ms. Multiplying before dividing matters, since
            // an interval shorter than the client count would otherwise divide down to zero.
            auto next = start + std::chrono::milliseconds(intervalMs) * i / clients;
            for (int sequence = 0; Clock::now() < end; ++sequence) {
                std::this_thread::sleep_until(next);
                room[static_cast<std::size_t>(i)]->Say(sequence);
                ++lines;
                // Steps from the planned time, not from now. After a slow send sleep_until returns
                // at once, so the client catches up and the load stays at the asked rate where it
                // can.
                next += std::chrono::milliseconds(intervalMs);
            }
        });
    }
    for (auto& speaker : speakers)
        speaker.join();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the last lines arrive
    // Takes off the second spent waiting for the last lines, so the rates cover only the time in
    // which clients were speaking.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count() - 1;
    // Read while the clients are still connected, so the figure includes what the services hold
    // for their sessions.
    const long rss = StatusKiB(services.Pid(), "VmRSS"), peak = StatusKiB(services.Pid(), "VmHWM");
    std::vector<double> all;
    int failures = 0;
    for (auto& client : room) {
        client->Stop();
        all.insert(all.end(), client->latencies.begin(), client->latencies.end());
        failures += client->failures;
    }
    // Each line should reach everyone but its sender: 2500 lines among 50 clients make 2500 * 49 =
    // 122500 deliveries.
    const double expected = static_cast<double>(lines) * (clients - 1);
    fmt::print("chat: {} polling clients in one room, a line each every {} ms, {:.1f} s\n", clients,
               intervalMs, elapsed);
    fmt::print("  lines taken {:.0f}/s, delivered {:.0f}/s ({:.0f} of {:.0f} deliveries, {} failed sends)\n",
               lines / elapsed, static_cast<double>(all.size()) / elapsed, static_cast<double>(all.size()),
               expected, failures);
    fmt::print("  send to receipt: median {:.2f} ms, p99 {:.2f} ms\n", Percentile(all, 0.5),
               Percentile(all, 0.99));
    fmt::print("  services resident {} MiB (peak {} MiB)\n", rss / 1024, peak / 1024);
    // The process ends before its data folder is removed, so it is not writing there during the
    // removal.
    services.Terminate();
    std::filesystem::remove_all(folder);
    return 0;
}

// Writes `teams` teams of 1 to 49 members straight into the services' database.
bool SeedTeams(const std::filesystem::path& database, int teams) {
    sqlite3* db = nullptr;
    if (sqlite3_open(database.string().c_str(), &db) != SQLITE_OK) return false;
    // One transaction for all the rows; otherwise SQLite would commit each insert by itself, which
    // is far slower with thousands of teams.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *team = nullptr, *member = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO teams (team_id, name, name_folded, country, description, type, required_level, "
        "meta, created, updated, member_count, member_ids, score) VALUES (?, ?, ?, ?, '', ?, 0, '{}', ?, ?, "
        "?, ?, ?)",
        -1, &team, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO team_members (team_id, user_id, member_id, name, rank, score1, score2, meta, "
        "joined, created, updated) VALUES (?, ?, ?, 'member', ?, 1, 0, '{}', 0, 0, 0)",
        -1, &member, nullptr);
    const char* countries[] = {"US", "KR", "DE", "FR", "BR", "JP"};
    const char* words[] = {"Fox", "Tile", "Star", "Moon", "Gem", "Rush", "Clear", "Blast"};
    for (int i = 0; i < teams; ++i) {
        const std::string id = fmt::format("team{:06}", i);
        // The two words and the number vary the names so that searches match different amounts:
        // team 12 is "Gem Tile 12". The folded copy is the same text in lower case.
        const std::string name = fmt::format("{} {} {}", words[i % 8], words[(i / 8) % 8], i);
        std::string folded = name;
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // These strings die with the loop's pass, so SQLite is told to copy them. The literals
        // below live as long as the program and are bound without a copy.
        sqlite3_bind_text(team, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(team, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(team, 3, folded.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(team, 4, countries[i % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(team, 5, i % 3 == 0 ? "Private" : "Open", -1, SQLITE_STATIC);
        sqlite3_bind_int64(team, 6, i);
        sqlite3_bind_int64(team, 7, i);
        // Sizes run from 1 to 49 and start again: team 48 has 49 members and team 49 has one. The
        // count, the id list and the member rows all come from this number and must agree.
        const int size = 1 + i % 49;
        json ids = json::array();
        for (int m = 0; m < size; ++m)
            ids.push_back(fmt::format("user{:06}_{:02}", i, m));
        const std::string idsText = ids.dump();
        sqlite3_bind_int64(team, 8, size);
        sqlite3_bind_text(team, 9, idsText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(team, 10, size);
        sqlite3_step(team);
        // A statement must be reset before it can be bound and stepped again. Old bindings survive
        // a reset, but each pass binds all the parameters anew.
        sqlite3_reset(team);
        for (int m = 0; m < size; ++m) {
            const std::string user = fmt::format("user{:06}_{:02}", i, m);
            sqlite3_bind_text(member, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(member, 2, user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(member, 3, user.c_str(), -1, SQLITE_TRANSIENT);
            // Member 0 leads, so each team has exactly one leader, even a team of one.
            sqlite3_bind_text(member, 4, m == 0 ? "Leader" : "Member", -1, SQLITE_STATIC);
            sqlite3_step(member);
            sqlite3_reset(member);
        }
    }
    sqlite3_finalize(team);
    sqlite3_finalize(member);
    // The result rests on the commit, and it is taken after both statements are finalized.
    const bool done = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

int RunLists(int teams, int readers, double seconds) {
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("gf-teams-bench-{}", ::getpid());
    std::string error;
    {
        // A first start makes the schema.
        local_services::ChildProcess first;
        if (!first.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", folder.string()})) {
            fmt::print(stderr, "{}\n", error);
            return 1;
        }
    }
    if (!SeedTeams(folder / "services.sqlite", teams)) {
        fmt::print(stderr, "the teams could not be written\n");
        return 1;
    }
    local_services::ChildProcess services;
    if (!services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", folder.string()})) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    httplib::Client rest("127.0.0.1", services.Port());
    std::vector<Account> accounts;
    for (int i = 0; i < readers; ++i)
        accounts.push_back(NewAccount(rest));

    // Two passes over the same data and accounts: first the plain list, with an empty search text,
    // then the searches.
    for (const bool search : {false, true}) {
        // One vector for each reader, so the threads record their times without a lock; they are
        // merged only after the join.
        std::vector<std::vector<double>> times(static_cast<std::size_t>(readers));
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (int i = 0; i < readers; ++i) {
            threads.emplace_back([&, i] {
                // Each reader has its own connection, so the requests reach the services side by
                // side instead of queuing in one client.
                httplib::Client client("127.0.0.1", services.Port());
                client.set_read_timeout(30);
                const httplib::Headers headers{{"apiKey", accounts[static_cast<std::size_t>(i)].key}};
                const char* searches[] = {"fox", "moon star", "gem 12", "rush", "blast tile 7"};
                // Sends the next request as soon as the last is answered, so the rate shows what
                // the services can bear with this many readers. The end is checked only between
                // requests, so one already under way is finished and counted.
                for (int round = 0; Clock::now() < end; ++round) {
                    const json body = {{"country", "KR"}, {"search", search ? searches[round % 5] : ""}};
                    const auto start = Clock::now();
                    auto answer = client.Post("/band/teams/list", headers, body.dump(), "application/json");
                    if (!answer || answer->status != 200) ++failures;
                    times[static_cast<std::size_t>(i)].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        std::vector<double> all;
        for (auto& mine : times)
            all.insert(all.end(), mine.begin(), mine.end());
        fmt::print(
            "{} with {} teams stored, {} readers: {:.0f} reads/s, median {:.2f} ms, p99 {:.2f} ms, {} "
            "failed\n",
            search ? "team search" : "team list", teams, readers, static_cast<double>(all.size()) / seconds,
            Percentile(all, 0.5), Percentile(all, 0.99), failures.load());
    }
    services.Terminate();
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"The team chat and the team lists under load"};
    int clients = 50, intervalMs = 200, teams = 10'000, readers = 8;
    double seconds = 10;
    // At least two clients, since with a single one there is nobody to receive a line and no
    // latency to measure.
    cli.add_option("--clients", clients, "polling clients in the room")->check(CLI::Range(2, 50));
    cli.add_option("--seconds", seconds, "how long each part runs");
    cli.add_option("--interval-ms", intervalMs, "how often each client sends a line")
        ->check(CLI::Range(1, 60'000));
    cli.add_option("--teams", teams, "teams stored for the list and search reads")
        ->check(CLI::Range(1, 1'000'000));
    cli.add_option("--readers", readers, "clients reading the lists")->check(CLI::Range(1, 64));
    CLI11_PARSE(cli, argc, argv);
    // The parts run one after the other, each with its own services process and data folder, so
    // neither loads the other. If the chat part fails, its code is returned and the lists are not
    // run.
    if (const int failed = RunChat(clients, seconds, intervalMs)) return failed;
    return RunLists(teams, readers, seconds);
}
