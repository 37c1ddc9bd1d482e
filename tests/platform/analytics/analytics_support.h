#pragma once
// The analytics pipeline in a test: an app of its own, a sender that records what reaches it,
// and the services' real process whose sinks' files the tests read.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "foundation/diagnostics/debugger.h"
#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/analytics/analytics.h"
#include "platform/core/module.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace test {

// Keeps every event and property it is handed.
class RecordingSender : public platform::analytics::IAnalyticsSender {
  public:
    struct Event {
        std::string name;
        platform::analytics::StringDict parameters;
    };
    explicit RecordingSender(platform::analytics::ANALYTICS_TYPE type) : type_(type) {}
    platform::analytics::ANALYTICS_TYPE AnalyticsType() const override { return type_; }
    std::string GetUserProperty(const std::string& key) override { return properties[key]; }
    void SetUserProperty(const std::string& key, const std::string& value) override {
        properties[key] = value;
    }
    platform::analytics::EventParameters MakeParamsFromValues(
        const std::vector<platform::analytics::ParamValue>& values) const override {
        return platform::analytics::EventParameters::CreateDictFromValues(values);
    }
    void SendLog(const std::string& name, const platform::analytics::EventParameters& parameters) override {
        events.push_back({name, parameters.ToStringDictionary()});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& event : events)
            names.push_back(event.name);
        return names;
    }

    std::vector<Event> events;
    std::map<std::string, std::string> properties;

  private:
    platform::analytics::ANALYTICS_TYPE type_;
};

// The services' process over a data folder of its own, and the lines its sinks kept.
class AnalyticsServices {
  public:
    AnalyticsServices() { Start(); }
    // The first start takes a free port; later ones come back on the same, as a server that was
    // down for a while.
    void Start() {
        std::string error;
        ASSERT_TRUE(
            process_.Launch(GF_SERVICES_PROGRAM, &error, 10,
                            {"--port", std::to_string(port_), "--data-dir", data_.String(), "--developer"}))
            << error;
        port_ = process_.Port();
    }
    void Stop() { process_.Terminate(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The records of a sink ("fastlog", "cloud", "attribution" ...), in the order they came.
    std::vector<nlohmann::json> Records(const std::string& sink) const {
        std::vector<nlohmann::json> records;
        std::ifstream file(data_.Path() / "analytics" / (sink + ".jsonl"));
        for (std::string line; std::getline(file, line);)
            records.push_back(nlohmann::json::parse(line)["record"]);
        return records;
    }
    // Every record's "event" of the in-house sink.
    std::vector<std::string> FastlogEvents() const {
        std::vector<std::string> names;
        for (const auto& record : Records("fastlog"))
            names.push_back(record.value("event", ""));
        return names;
    }
    const TempFolder& Data() const { return data_; }

  private:
    TempFolder data_{"gf-analytics-services"};
    int port_ = 0;
    local_services::ChildProcess process_;
};

// Runs frames (a millisecond of real time each, for the services to answer) while `busy`.
template <class Condition>
bool RunWhile(PlatformApp& app, Condition busy, int limit = 20'000) {
    for (int frame = 0; frame < limit; ++frame) {
        if (!busy()) return true;
        app.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !busy();
}

// What the platform's start-up gives the pipeline: the main thread, the platform context and the
// services' address with a valid server time.
inline std::shared_ptr<platform::PlatformContext> StartPlatform(PlatformApp& app,
                                                                const std::string& servicesUrl) {
    foundation::Debugger::RecordMainThread();
    foundation::ServiceEndpoints::Instance().apiBaseUrl = servicesUrl;
    auto context = std::make_shared<platform::PlatformContext>();
    context->Initialize();
    auto& time = foundation::ServerTime::Instance();
    RunWhile(app, [&] { return !time.IsValidServerTime(); }, 3000);
    return context;
}

}  // namespace test
