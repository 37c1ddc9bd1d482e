#pragma once
// The services as the game meets them: the real process on a free port over a data folder of
// its own, and a client that posts records to its routes.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "local_services/local_services.h"
#include "support/temp_folder.h"

namespace test {

// The control center's key and IV, as the game's settings hold them.
inline constexpr const char* kRequestKey = "GlimmerfallCtrl1";
inline constexpr const char* kRequestIv = "GlimmerfallIv016";

struct Answer {
    int status = 0;  // 0: no answer at all
    nlohmann::json record;
};

class ServicesProcess {
  public:
    // `extra` arguments follow the standard ones (a short chat heartbeat, say).
    explicit ServicesProcess(bool developer = true, std::vector<std::string> extra = {})
        : developer_(developer), extra_(std::move(extra)) {
        Start();
    }

    void Start() {
        std::vector<std::string> arguments{"--port",        "0",         "--data-dir",   data_.String(),
                                           "--request-key", kRequestKey, "--request-iv", kRequestIv};
        arguments.insert(arguments.end(), extra_.begin(), extra_.end());
        if (developer_) arguments.push_back("--developer");
        std::string error;
        ASSERT_TRUE(process_.Launch(GF_SERVICES_PROGRAM, &error, 10, arguments)) << error;
    }
    void Restart() {
        process_.Terminate();
        Start();
    }
    bool Alive() {
        httplib::Client client("127.0.0.1", process_.Port());
        auto answer = client.Get("/api/time.php");
        return answer && answer->status == 200;
    }
    local_services::ChildProcess& Process() { return process_; }
    const TempFolder& Data() const { return data_; }

    // Posts `body` as it stands (a record's dump, or any bytes) with the given headers.
    Answer PostRaw(const std::string& path, const std::string& body, httplib::Headers headers = {},
                   bool gzip = false) {
        httplib::Client client("127.0.0.1", process_.Port());
        client.set_read_timeout(10);
        client.set_compress(gzip);
        std::string type = "application/json";
        if (const auto given = headers.find("Content-Type"); given != headers.end()) {
            type = given->second;
            headers.erase(given);
        }
        auto answer = client.Post(path.c_str(), headers, body, type);
        if (!answer) return {};
        return {answer->status, nlohmann::json::parse(answer->body, nullptr, false)};
    }
    Answer Post(const std::string& path, const nlohmann::json& record = nullptr,
                const std::string& apiKey = "") {
        httplib::Headers headers;
        if (!apiKey.empty()) headers.emplace("apiKey", apiKey);
        return PostRaw(path, record.is_null() ? std::string() : record.dump(), headers);
    }

    // A fresh account: its "userId", "password" and "session".
    nlohmann::json NewAccount() {
        Answer made = Post("/orlim/login/CreateId");
        EXPECT_EQ(made.status, 200);
        EXPECT_EQ(made.record.value("result", ""), "success");
        return made.record;
    }
    // A person signed in to a provider's sign-in: their "socialId", "token" and "displayName".
    nlohmann::json SignIn(const std::string& provider, const std::string& name) {
        Answer signedIn = Post("/signin/SignIn", {{"provider", provider}, {"name", name}});
        EXPECT_EQ(signedIn.status, 200) << signedIn.record.dump();
        return signedIn.record;
    }
    std::string PostGift(const std::string& userId, const std::string& itemId, int count) {
        Answer posted = Post("/developer/PostGift", {{"userId", userId},
                                                     {"type", "inventory"},
                                                     {"itemId", itemId},
                                                     {"itemName", itemId},
                                                     {"itemCount", count}});
        EXPECT_EQ(posted.status, 200) << posted.record.dump();
        return posted.record.value("_id", "");
    }

    Answer Get(const std::string& pathAndQuery, const std::string& apiKey = "", std::string* raw = nullptr) {
        httplib::Client client("127.0.0.1", process_.Port());
        client.set_read_timeout(10);
        httplib::Headers headers;
        if (!apiKey.empty()) headers.emplace("apiKey", apiKey);
        auto answer = client.Get(pathAndQuery.c_str(), headers);
        if (!answer) return {};
        if (raw) *raw = answer->body;
        return {answer->status, nlohmann::json::parse(answer->body, nullptr, false)};
    }

  private:
    bool developer_;
    std::vector<std::string> extra_;
    TempFolder data_{"gf-services"};
    local_services::ChildProcess process_;
};

}  // namespace test
