// The in-house log's queue against the services' real process, on an app with a virtual clock:
//
// - sending: 1,000 events logged in one frame, then frames until the services have taken them
//   all; the CPU time of the logging and of every frame after it, the main thread's and the whole
//   game's (median, 99th percentile, most), and the frames and seconds it took;
// - a day offline: the services down while a day's play is logged (by default 40 levels, each
//   with its start and end records, five currency records, its action-event values and a
//   session end every ten levels); the queue's rows and its size on disk (database and log).
//
// Nothing is asserted.
//
//   build/release/analytics_bench [--events 1000] [--levels 40]

#include <fmt/format.h>
#include <time.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/diagnostics/debugger.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "local_services/local_services.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/pemmick_sender.h"
#include "platform/core/module.h"

namespace {

namespace fs = std::filesystem;
using platform::analytics::AnalyticsHelper;
using platform::analytics::AnalyticsPemmickSender;
using platform::analytics::ParamValue;

double CpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
// The main thread's time, which the frame waits for.
double ThreadCpuMs() {
    return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}
// The whole game's, any helper thread of the network or the database included (the services run
// in a process of their own).
double ProcessCpuMs() {
    return CpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// A level's records as the game logs them: the stage's start and end, the result with its
// fifteen values, five currency records and the action events' values.
void LogLevel(int level) {
    const std::string stage =
        fmt::format("000_NORMAL/000_NORMAL/{}@glimmerfall&0f8fad5b-d9cb-469f-a165-70867728950e", level);
    AnalyticsHelper::LogEvent("connection_step", {ParamValue("Enter_level_" + std::to_string(level)),
                                                  ParamValue("120"), ParamValue("3")});
    AnalyticsHelper::LogEvent(fmt::format("level{}_enter", level), std::vector<ParamValue>{});
    std::vector<ParamValue> clear = {
        "1",      "93.52", stage, "3_2", "",       "25_5_27_3",   "RED_30_0/YELLOW_30_0/GREEN_30_0/BLUE_30_0",
        "1",      "",      "-1",  "1",   "Normal", "rocket/bomb", "coin_1840/heart_4",
        "Dovurid"};
    AnalyticsHelper::LogEvent("Clearinfo", clear);
    for (int i = 0; i < 5; ++i)
        AnalyticsHelper::LogEvent(
            "Ombrick", {ParamValue("6fa459ea-ee8a-3ca4-894e-db77e160355e"), ParamValue(i ? "Earn" : "Use"),
                        ParamValue("playscene"), ParamValue(stage), ParamValue("coin"), ParamValue("30"),
                        ParamValue("0.30"), ParamValue("1870"), ParamValue("0")});
    AnalyticsHelper::LogEvent("AEO_LEVEL", platform::analytics::Mask(5), {ParamValue(std::int64_t{level})});
    AnalyticsHelper::LogEvent("AEO_GETC", platform::analytics::Mask(5),
                              {ParamValue(std::int64_t{level * 30})});
    AnalyticsHelper::LogEvent("BonusTime", {ParamValue(4.5f)});
}

struct Run {
    fs::path data;
    fs::path services;
    local_services::ChildProcess process;
    std::unique_ptr<host::App> app;
    std::shared_ptr<platform::PlatformContext> context;
    AnalyticsPemmickSender* sender = nullptr;

    Run() {
        data = fs::temp_directory_path() / fmt::format("gf-analytics-bench-{}", ::getpid());
        services = data / "services";
        fs::remove_all(data);
        fs::create_directories(services);
        StartServices();
        host::AppOptions options;
        options.dataDir = data.string();
        options.virtualClock = true;
        app = std::make_unique<host::App>(options);
        foundation::Debugger::RecordMainThread();
        foundation::Debugger::SetCurrentLogLevel(host::LogLevel::Warning);
        foundation::ServiceEndpoints::Instance().apiBaseUrl = process.BaseUrl();
        context = std::make_shared<platform::PlatformContext>();
        context->Initialize();
        auto& time = foundation::ServerTime::Instance();
        Frames([&] { return !time.IsValidServerTime(); }, 3000);
        auto owned = std::make_shared<AnalyticsPemmickSender>();
        sender = owned.get();
        AnalyticsHelper::AddSender(owned);
    }
    ~Run() {
        sender = nullptr;
        app.reset();
        process.Terminate();
        std::error_code error;
        fs::remove_all(data, error);
    }
    void StartServices(int port = 0) {
        std::string error;
        if (!process.Launch(GF_SERVICES_PROGRAM, &error, 10,
                            {"--port", std::to_string(port), "--data-dir", services.string()}))
            throw std::runtime_error(error);
    }
    template <class Busy>
    int Frames(Busy busy, int limit, std::vector<double>* cpu = nullptr,
               std::vector<double>* wholeGame = nullptr) {
        int frames = 0;
        for (; frames < limit && busy(); ++frames) {
            const double before = ThreadCpuMs();
            const double processBefore = ProcessCpuMs();
            app->RunFrame();
            if (cpu) cpu->push_back(ThreadCpuMs() - before);
            if (wholeGame) wholeGame->push_back(ProcessCpuMs() - processBefore);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return frames;
    }
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"The in-house log's queue: frames while sending, and its size after a day offline"};
    int events = 1000;
    int levels = 40;
    cli.add_option("--events", events, "events logged at once for the sending run");
    cli.add_option("--levels", levels, "levels played in the day offline");
    CLI11_PARSE(cli, argc, argv);

    {
        Run run;
        const double before = ThreadCpuMs();
        for (int i = 0; i < events; ++i)
            AnalyticsHelper::LogEvent(
                "bench_event", {ParamValue(std::int64_t{i}), ParamValue("a text value"), ParamValue(0.5f)});
        const double logging = ThreadCpuMs() - before;
        std::vector<double> cpu, game;
        const auto started = std::chrono::steady_clock::now();
        const int frames =
            run.Frames([&] { return run.sender->Database().Count() > 0; }, 200'000, &cpu, &game);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        fmt::print("sending {} events: logging them took {:.1f} ms CPU ({:.3f} ms each)\n", events, logging,
                   logging / events);
        fmt::print("  {} frames ({:.1f} s of game time, {:.1f} s real) until all were taken\n", frames,
                   frames / 60.0, seconds);
        const auto most = [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        };
        // Records go out in a pass a second, so most frames send nothing: the mean over the
        // whole send is the cost a frame while the queue drains, the top percentile a pass.
        const auto mean = [](const std::vector<double>& v) {
            double total = 0;
            for (const double ms : v)
                total += ms;
            return v.empty() ? 0.0 : total / static_cast<double>(v.size());
        };
        for (const auto& [what, v] : {std::pair{"main thread", &cpu}, std::pair{"whole game", &game}})
            fmt::print(
                "  CPU per frame, {}: mean {:.3f} ms, median {:.3f} ms, 99th percentile {:.3f} ms, "
                "most {:.3f} ms\n",
                what, mean(*v), Percentile(*v, 0.5), Percentile(*v, 0.99), most(*v));
    }
    {
        Run run;
        run.process.Terminate();
        int records = 0;
        for (int level = 1; level <= levels; ++level) {
            LogLevel(level);
            if (level % 10 == 0) {
                run.app->SetPaused(true);
                run.app->SetPaused(false);
            }
            run.Frames([] { return true; }, 120);
        }
        records = run.sender->Database().Count();
        const fs::path db = run.sender->LogDatabasePath();
        const auto bytes = SizeOf(db) + SizeOf(db.string() + "-wal");
        fmt::print(
            "a day offline ({} levels): {} records queued, {} KiB on disk ({} bytes a record; database {} "
            "KiB, log {} KiB)\n",
            levels, records, bytes / 1024, records ? bytes / static_cast<std::uintmax_t>(records) : 0,
            SizeOf(db) / 1024, SizeOf(db.string() + "-wal") / 1024);
    }
    return 0;
}
