// What the services' core holds for every route: the order of an answer's members, slow clients,
// several processes on one data folder, the clock kept in the database, and passwords.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "local_services/services_process.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

std::int64_t WallClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The services' time as its time service tells it, in seconds since 1970.
std::int64_t ServicesTime(int port) {
    httplib::Client client("127.0.0.1", port);
    auto answer = client.Get("/api/time.php");
    if (!answer || answer->body.size() != 14) return 0;
    std::tm utc{};
    strptime(answer->body.c_str(), "%Y%m%d%H%M%S", &utc);
    return timegm(&utc);
}

std::vector<std::string> Arguments(const test::TempFolder& data, bool developer = true) {
    std::vector<std::string> arguments{"--port", "0", "--data-dir", data.String()};
    if (developer) arguments.push_back("--developer");
    return arguments;
}

// A statement's first text column in the services' database, read beside the process.
std::string QueryDatabase(const test::TempFolder& data, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2((data / "services.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

TEST(ServicesCore, AnswersPutResultAndReasonFirst) {
    ServicesProcess services;
    httplib::Client client("127.0.0.1", services.Process().Port());
    auto made = client.Post("/orlim/login/CreateId", "", "application/json");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->body.rfind(R"({"result":"success","reason":"",)", 0), 0u) << made->body;
    auto refused = client.Post("/commondb/Read", "", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->body, R"({"result":"failure","reason":"Invalid authentication credentials"})");
}

// A connection that has sent `bytes` and waits; -1 when it could not be made.
int SendAndWait(int port, const std::string& bytes) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        close(socket);
        return -1;
    }
    return socket;
}

// Whether the services answer `/entry` within a second.
bool AnswersAtOnce(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    client.set_read_timeout(1);
    auto probe = client.Get("/entry");
    return probe && probe->status == 200;
}

// A handful of clients that send half a request and wait hold a handful of workers: everyone
// else is still answered at once.
TEST(ServicesCore, SlowClientsDoNotHoldUpOthers) {
    ServicesProcess services;
    std::vector<int> sockets;
    for (int i = 0; i < 40; ++i) {
        sockets.push_back(SendAndWait(services.Process().Port(),
                                      "POST /orlim/login/Login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-"));
        ASSERT_GE(sockets.back(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(AnswersAtOnce(services.Process().Port())) << "a waiting client held every worker";
    for (const int socket : sockets)
        close(socket);
}

// Clients that keep a request coming a byte at a time, more of them than there are workers: each
// is let go once its header is late or its body falls behind, and then everyone is served.
TEST(ServicesCore, RequestsThatTrickleInAreDroppedAndHoldUpNobody) {
    struct Trickle {
        const char* what;
        std::string start;
    };
    const Trickle trickles[] = {
        {"a header", "POST /orlim/login/CreateId HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "},
        {"a body",
         "POST /orlim/login/Login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Content-Length: 100000\r\n\r\n"},
    };
    ServicesProcess services;
    const int port = services.Process().Port();
    for (const Trickle& trickle : trickles) {
        SCOPED_TRACE(trickle.what);
        std::vector<int> sockets;
        for (int i = 0; i < 300; ++i) {
            sockets.push_back(SendAndWait(port, trickle.start));
            ASSERT_GE(sockets.back(), 0);
        }
        // A byte from each every 400 ms, well within the time-out of one read, until the services
        // have let each go: closed it, or answered it (a late body is answered 400).
        const auto letGo = [](int socket) {
            char byte = 0;
            return !(recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
                     (errno == EAGAIN || errno == EWOULDBLOCK));
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!std::all_of(sockets.begin(), sockets.end(), letGo) &&
               std::chrono::steady_clock::now() < until) {
            for (const int socket : sockets)
                send(socket, " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        EXPECT_TRUE(std::all_of(sockets.begin(), sockets.end(), letGo)) << "trickling clients were kept";
        EXPECT_TRUE(AnswersAtOnce(port)) << "trickling clients held every worker";
        for (const int socket : sockets)
            close(socket);
    }
}

// A header of many short lines, each within the bound of a line, is refused past its bound as a
// whole rather than read into memory to its end.
TEST(ServicesCore, AHeaderOfManyLinesIsRefusedPastItsBound) {
    ServicesProcess services;
    const int socket = SendAndWait(services.Process().Port(), "GET /entry HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    ASSERT_GE(socket, 0);
    timeval wait{5, 0};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "X-Many: " + std::string(40, 'h') + "\r\n";
    for (std::size_t sent = 0; sent < (10u << 20); sent += lines.size())
        if (send(socket, lines.data(), lines.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(lines.size()))
            break;
    send(socket, "\r\n", 2, MSG_NOSIGNAL);
    char answer[16] = {};
    const auto got = recv(socket, answer, sizeof answer - 1, 0);
    EXPECT_NE(std::string(answer, got > 0 ? static_cast<std::size_t>(got) : 0).rfind("HTTP/1.1 200", 0), 0u)
        << "10 MiB of header lines were read and answered";
    close(socket);
    EXPECT_TRUE(AnswersAtOnce(services.Process().Port()));
}

// Logging in needs no key, and every login makes a session: an account keeps its newest 16, the
// oldest end as revoked ones do, and the rows stop growing.
TEST(ServicesCore, AnAccountKeepsItsNewestSessions) {
    ServicesProcess services;
    const json account = services.NewAccount();
    const json login = {{"userId", account["userId"]}, {"password", account["password"]}};
    std::vector<std::string> keys{account["session"]};
    for (int i = 0; i < 40; ++i)
        keys.push_back(services.Post("/orlim/login/Login", login).record.value("session", ""));
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(services.Post("/commondb/Read", nullptr, keys[i]).status, i + 16 < keys.size() ? 401 : 200)
            << "session " << i;
    services.Process().Terminate();
    EXPECT_EQ(QueryDatabase(services.Data(), "SELECT COUNT(*) FROM sessions"), "16");
}

// Requests sent one right behind the other on a connection are each answered, in order.
TEST(ServicesCore, RequestsSentBackToBackAreEachAnswered) {
    ServicesProcess services;
    const std::string request = "GET /entry HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const int socket =
        SendAndWait(services.Process().Port(), request + request +
                                                   "GET /api/time.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                   "Connection: close\r\n\r\n");
    ASSERT_GE(socket, 0);
    timeval wait{5, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answers;
    char buffer[4096];
    for (ssize_t got; (got = recv(socket, buffer, sizeof buffer, 0)) > 0;)
        answers.append(buffer, static_cast<std::size_t>(got));
    close(socket);
    int answered = 0;
    for (std::size_t at = 0; (at = answers.find("HTTP/1.1 200", at)) != std::string::npos; ++at)
        ++answered;
    EXPECT_EQ(answered, 3) << answers;
}

// The team chat's polls wait for what is sent to them, each holding a worker, and anyone may open
// a chat session: many waiting polls still leave the other routes their workers, and a poll past
// the bound is answered at once.
TEST(ServicesCore, ManyWaitingChatPollsDoNotHoldUpOthers) {
    ServicesProcess services;
    const int port = services.Process().Port();
    httplib::Client client("127.0.0.1", port);
    const auto handshake = [&] {
        auto open = client.Get("/band/chat/socket/?EIO=4&transport=polling");
        return open && open->status == 200 ? json::parse(open->body.substr(1)).value("sid", "") : "";
    };
    std::vector<int> polls;
    for (int i = 0; i < 300; ++i) {
        const std::string sid = handshake();
        ASSERT_FALSE(sid.empty());
        polls.push_back(SendAndWait(port, "GET /band/chat/socket/?EIO=4&transport=polling&sid=" + sid +
                                              " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        ASSERT_GE(polls.back(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(AnswersAtOnce(port)) << "waiting chat polls held every worker";
    client.set_read_timeout(1);
    const std::string sid = handshake();
    auto poll = client.Get("/band/chat/socket/?EIO=4&transport=polling&sid=" + sid);
    ASSERT_TRUE(poll) << "a poll past the bound waited";
    EXPECT_EQ(poll->body, "6");
    for (const int socket : polls)
        close(socket);
}

// Two processes started at the same moment on an empty folder make one schema between them, and
// both serve from it.
TEST(ServicesCore, TwoProcessesStartedTogetherOnAnEmptyFolderBothServe) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        test::TempFolder data("gf-services-pair");
        local_services::ChildProcess first, second;
        std::string firstError, secondError;
        bool firstUp = false, secondUp = false;
        std::thread starter(
            [&] { firstUp = first.Launch(GF_SERVICES_PROGRAM, &firstError, 10, Arguments(data)); });
        secondUp = second.Launch(GF_SERVICES_PROGRAM, &secondError, 10, Arguments(data));
        starter.join();
        ASSERT_TRUE(firstUp) << firstError;
        ASSERT_TRUE(secondUp) << secondError;
        // An account made through one logs in through the other.
        httplib::Client a("127.0.0.1", first.Port()), b("127.0.0.1", second.Port());
        auto made = a.Post("/orlim/login/CreateId", "", "application/json");
        ASSERT_TRUE(made);
        const json account = json::parse(made->body);
        auto login = b.Post("/orlim/login/Login",
                            json{{"userId", account["userId"]}, {"password", account["password"]}}.dump(),
                            "application/json");
        ASSERT_TRUE(login);
        EXPECT_EQ(json::parse(login->body)["result"], "success");
    }
}

TEST(ServicesCore, TheMovedClockHoldsAcrossARestartAndIsSharedByProcessesOnOneFolder) {
    ServicesProcess services;
    ASSERT_EQ(services.Post("/developer/AdvanceClock", {{"seconds", 3 * 86400}}).status, 200);
    services.Restart();
    EXPECT_NEAR(static_cast<double>(ServicesTime(services.Process().Port()) - WallClock()), 3 * 86400.0, 5.0);

    local_services::ChildProcess other;
    std::string error;
    ASSERT_TRUE(other.Launch(GF_SERVICES_PROGRAM, &error, 10, Arguments(services.Data()))) << error;
    EXPECT_NEAR(static_cast<double>(ServicesTime(other.Port()) - WallClock()), 3 * 86400.0, 5.0);
    httplib::Client client("127.0.0.1", other.Port());
    ASSERT_TRUE(client.Post("/developer/AdvanceClock", json{{"seconds", 86400}}.dump(), "application/json"));
    EXPECT_NEAR(static_cast<double>(ServicesTime(services.Process().Port()) - WallClock()), 4 * 86400.0, 5.0);
}

// The write-ahead log is copied back into the database file as the writes go on, so it is reused
// from its start and does not grow with every write the services ever took.
TEST(ServicesCore, TheLogIsCopiedBackAsWritesGoOn) {
    ServicesProcess services;
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i) {
        writers.emplace_back([&] {
            const json account = services.NewAccount();
            const std::string branch = "user_root/" + account["userId"].get<std::string>() + "/save";
            for (int round = 0; round < 24; ++round) {
                const json value = {{"round", round},
                                    {"filler", std::string(60 << 10, static_cast<char>('a' + round % 26))}};
                services.Post("/realtime/Set", {{"path", branch}, {"json", value.dump()}},
                              account["session"]);
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    // Some 11 MiB went through the log.
    const auto log = std::filesystem::file_size(services.Data() / "services.sqlite-wal");
    EXPECT_LT(log, 8u << 20) << log;
}

std::string Hex(const unsigned char* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += fmt::format("{:02x}", data[i]);
    return text;
}

// New passwords are kept as one digest; a database of an older version keeps salted PBKDF2
// hashes, which still open their accounts and take the new form at their next login.
TEST(ServicesCore, AnOlderSlowPasswordHashStillLogsInAndIsReplacedByTheDigest) {
    ServicesProcess services;
    const json account = services.NewAccount();
    const std::string password = account["password"];
    const std::string credential = password.substr(0, password.find('.'));
    const std::string secret = password.substr(password.find('.') + 1);
    const std::string select =
        "SELECT password_hash FROM credentials WHERE credential_id = '" + credential + "'";
    unsigned char digest[32];
    EVP_Digest(secret.data(), secret.size(), digest, nullptr, EVP_sha256(), nullptr);
    EXPECT_EQ(QueryDatabase(services.Data(), select), "sha256$" + Hex(digest, sizeof digest));

    // The older form, as the earlier services wrote it.
    const std::string salt = "00112233445566778899aabbccddeeff";
    unsigned char hash[32];
    PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      1000, EVP_sha256(), sizeof hash, hash);
    const std::string slow = "pbkdf2-sha256$1000$" + salt + "$" + Hex(hash, sizeof hash);
    services.Process().Terminate();
    QueryDatabase(services.Data(), "UPDATE credentials SET password_hash = '" + slow +
                                       "' WHERE credential_id = '" + credential + "'");
    ASSERT_EQ(QueryDatabase(services.Data(), select), slow);
    services.Start();

    const json wrong = {{"userId", account["userId"]}, {"password", credential + ".0"}};
    EXPECT_EQ(services.Post("/orlim/login/Login", wrong).status, 403);
    EXPECT_EQ(QueryDatabase(services.Data(), select), slow);
    const json login = {{"userId", account["userId"]}, {"password", password}};
    Answer first = services.Post("/orlim/login/Login", login);
    ASSERT_EQ(first.record["result"], "success");
    EXPECT_EQ(services.Post("/commondb/Read", nullptr, first.record["session"]).status, 200);
    EXPECT_EQ(QueryDatabase(services.Data(), select), "sha256$" + Hex(digest, sizeof digest));
    EXPECT_EQ(services.Post("/orlim/login/Login", login).record["result"], "success");
}

}  // namespace
