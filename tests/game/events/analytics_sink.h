#pragma once
// The services' real process for a whole-game test, and the in-house records its analytics sink
// keeps, read back by event name.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "foundation/time/server_time.h"
#include "host/core/date_time.h"
#include "local_services/local_services.h"
#include "support/ranking_services.h"
#include "support/temp_folder.h"

namespace events_test {

class AnalyticsSink {
  public:
    AnalyticsSink() {
        std::string error;
        EXPECT_TRUE(
            services_.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data_.String(), "--developer"}))
            << error;
    }
    // For the game's start-up: its services are these.
    std::function<void()> Endpoint() {
        return [this] { foundation::ServiceEndpoints::Instance().apiBaseUrl = services_.BaseUrl(); };
    }
    // Moves the services' clock on to `day`, which must not be behind it: the trusted time the
    // game reads from them is then the test's day too.
    void AdvanceClockTo(host::DateTime day) {
        const std::int64_t seconds =
            (day.Ticks() - host::DateTime::kUnixEpochTicks) / host::TimeSpan::kTicksPerSecond;
        const std::int64_t now = test::AdvanceServicesClock(services_.Port(), 0);
        ASSERT_GE(seconds, now) << "the services' clock only runs forward";
        test::AdvanceServicesClock(services_.Port(), seconds - now);
    }
    // The values of every record of the event kept so far, in order.
    std::vector<std::vector<std::string>> Values(const std::string& event) const {
        std::vector<std::vector<std::string>> found;
        std::ifstream file(data_.Path() / "analytics" / "fastlog.jsonl");
        for (std::string line; std::getline(file, line);) {
            const auto record = nlohmann::json::parse(line)["record"];
            if (record.value("event", "") != event) continue;
            std::vector<std::string> values;
            for (int i = 1; record.contains("v" + std::to_string(i)); ++i)
                values.push_back(record["v" + std::to_string(i)]);
            found.push_back(values);
        }
        return found;
    }
    // Runs frames (a moment of real time each, for the services) until count records came.
    template <class Frame>
    bool WaitFor(const std::string& event, std::size_t count, Frame frame) const {
        for (int i = 0; i < 2400; ++i) {
            if (Values(event).size() >= count) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Values(event).size() >= count;
    }

  private:
    test::TempFolder data_{"gf-event-logs"};
    local_services::ChildProcess services_;
};

}  // namespace events_test
