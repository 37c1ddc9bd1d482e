/*
 * Turns key=value arguments into one shared run state and uses it to drive the solver manager, a
 * text log and a queue of report GETs. Parsing must come first, since it names the log file and
 * starts the clock of the whole run. Starting the solver then starts a second clock, which each
 * finished play reads and restarts. Reports go through one coroutine that sends them in turn, and
 * a counter raised on queueing and lowered after each GET tells the quitting routine when the app
 * may close. Nothing here locks the shared state.
 */
#include "devtools/solver/unattended_run.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "devtools/solver/solver_config.h"
#include "devtools/text_numbers.h"
#include "foundation/config/configuration.h"
#include "foundation/core/task_runner.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/entropy.h"
#include "host/core/http.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/core/module.h"
#include "platform/native/native_interface.h"
#include "platform/request/request.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "EnvironmentArgumentHelper";
constexpr const char* kServicesLogPath = "/log.xlg";

using Clock = std::chrono::steady_clock;

// State of one armed run. executionStart is set once the arguments are parsed and times the whole
// run, while playStart moves on after each play. An empty tempFileName turns logging off, and
// quitting keeps a second stop from starting another quit routine.
struct RunState {
    std::map<std::string, std::string> parameters;
    Clock::time_point executionStart;
    Clock::time_point playStart;
    std::string tempFileName;
    bool quitting = false;
};

RunState& State() {
    static RunState state;
    return state;
}

// Counts reports that are queued or in flight; it drops only after a GET has ended, which is what
// the quit waits for.
int pendingReports = 0;

// Changes only ASCII A to Z, so the result does not depend on the locale and the bytes of UTF-8
// letters stay as they are.
std::string LowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A version 4 id in its 36-character form, from the host's entropy.
std::string NewGuid() {
    std::uint32_t words[4];
    for (auto& word : words)
        word = host::Entropy();
    // The top four bits of the third group become 4, the version; the next line sets the top two
    // bits of the fourth group to binary 10, the variant. The fourth group therefore starts with
    // 8, 9, a or b.
    words[1] = (words[1] & 0xffff0fffu) | 0x00004000u;
    words[2] = (words[2] & 0x3fffffffu) | 0x80000000u;
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:04x}{:08x}", words[0], words[1] >> 16,
                       words[1] & 0xffffu, words[2] >> 16, words[2] & 0xffffu, words[3]);
}

std::string LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("{:%Y-%m-%d %H:%M:%S}", local);
}

double Seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// The fallback goes through text and back, so both cases share one parse. Only a missing key uses
// it: "PlayCount=" stores an empty value, which does not parse and throws.
int IntegerValue(const std::string& key, int fallback) {
    const std::string text = EnvironmentArgumentHelper::Value(key, std::to_string(fallback));
    const auto value = ParseInt(text);
    if (!value) throw std::invalid_argument(fmt::format("{} \"{}\" is not a whole number", key, text));
    return *value;
}

float NumberValue(const std::string& key, float fallback) {
    const std::string text = EnvironmentArgumentHelper::Value(key, fmt::format("{}", fallback));
    const auto value = ParseFloat(text);
    if (!value) throw std::invalid_argument(fmt::format("{} \"{}\" is not a number", key, text));
    return *value;
}

}  // namespace

std::string FormatTimeSpan(std::chrono::nanoseconds span) {
    using namespace std::chrono;
    const bool negative = span.count() < 0;
    if (negative) span = -span;
    const auto ticks = span.count() / 100;  // the form counts in tenths of a microsecond
    // For 90061.25 s, ticks is 900612500000: 90061 whole seconds and a fraction of 2500000. That
    // is one day, then 25 % 24 = 1 hour, 1501 % 60 = 1 minute and 1 second, so the text is
    // 1.01:01:01.2500000.
    const long long totalSeconds = ticks / 10'000'000;
    const long long fraction = ticks % 10'000'000;
    const long long days = totalSeconds / 86400;
    std::string text = negative ? "-" : "";
    if (days > 0) text += fmt::format("{}.", days);
    text += fmt::format("{:02}:{:02}:{:02}", (totalSeconds / 3600) % 24, (totalSeconds / 60) % 60,
                        totalSeconds % 60);
    if (fraction > 0) text += fmt::format(".{:07}", fraction);
    return text;
}

std::string SolverWebRequest::LogUrl() {
    // An empty setting counts as none and also leads to the services' address.
    const auto configured = foundation::Configuration::Instance().Get<std::string>("SolverLogUrl", "");
    if (!configured.empty()) return configured;
    return foundation::ServiceEndpoints::Instance().apiBaseUrl + kServicesLogPath;
}

std::string SolverWebRequest::BuildUrl(const DefaultSolverWebRequestParameter& parameter) {
    using platform::UrlEscape;
    std::string url = LogUrl();
    // The query always starts here, so a configured address must not bring a query of its own.
    url += "?AppId=" + UrlEscape(platform::PlatformContext::AppID());
    url += "&AppVersion=" + UrlEscape(platform::NativeInterface::GetBundleVersion());
    url += "&RunGroup=" + UrlEscape(parameter.RunGroup);
    url += fmt::format("&LevelIndex={}", parameter.LevelIndex);
    url += "&ExecutionTime=" + UrlEscape(FormatTimeSpan(parameter.ExecutionTime));
    url += "&EndResult=" + UrlEscape(parameter.EndResult);
    url += fmt::format("&InitialMoveCount={}&UsedMoveCount={}", parameter.InitialMoveCount,
                       parameter.UsedMoveCount);
    // Extra values are numbered from 1: two entries become v1 and v2. Without Values, as in the
    // total report, no such field is added.
    if (parameter.Values) {
        for (std::size_t i = 0; i < parameter.Values->size(); ++i)
            url += fmt::format("&v{}={}", i + 1, UrlEscape((*parameter.Values)[i]));
    }
    return url;
}

namespace {

std::deque<std::string> queuedReports;
bool sending = false;

// The queued GETs one after another, so that the reports of a process arrive in the order of its
// plays; whatever a GET's end, the next one follows.
host::Task<> SendQueuedReports() {
    sending = true;
    while (!queuedReports.empty()) {
        host::HttpRequest request;
        request.url = queuedReports.front();
        request.timeoutSeconds = platform::Request::QL_REQUEST_TIMEOUT;
        request.connectTimeoutSeconds = platform::Request::QL_REQUEST_TIMEOUT;
        // Without a session key the header is left out instead of being sent empty.
        if (const auto& key = platform::orlim::OrlimHelper::Instance().SessionKey(); !key.empty())
            request.headers.emplace_back("apiKey", key);
        try {
            const host::HttpResponse response =
                co_await host::App::Get().Service<host::HttpClient>().Send(std::move(request));
            // An answer that is not Ok is only logged; the report then leaves the queue like the
            // others and is not sent again.
            if (!response.Ok()) host::LogWarning(kCategory, "a report was not taken: {}", response.errorText);
        } catch (...) {
            // An exception ends this routine, so the shared state is put back first. With sending
            // left true, no later SendLog would start a routine, and with pendingReports left
            // above zero the quit would keep waiting. Reports still queued are dropped.
            queuedReports.clear();
            pendingReports = 0;
            sending = false;
            throw;
        }
        queuedReports.pop_front();
        --pendingReports;
    }
    sending = false;
}

host::Task<> QuitOnceReported() {
    co_await host::WaitUntil([] { return pendingReports <= 0; });
    host::App::Get().Quit();
}

}  // namespace

void SolverWebRequest::SendLog(const DefaultSolverWebRequestParameter& parameter) {
    // Queued and counted before the routine starts, so its loop finds the entry and a quit that
    // follows sees it. If a routine is already sending, its loop picks the entry up, which keeps
    // the GETs from overlapping.
    queuedReports.push_back(BuildUrl(parameter));
    ++pendingReports;
    if (!sending) foundation::TaskRunner::Instance().StartRoutine(SendQueuedReports());
}

int SolverWebRequest::PendingCount() {
    return pendingReports;
}

bool EnvironmentArgumentHelper::ParseArguments(const std::vector<std::string>& arguments) {
    auto& state = State();
    for (const auto& argument : arguments) {
        const auto equals = argument.find('=');
        // Only an argument with exactly one '=' counts; a bare word and "a=b=c" are skipped.
        if (equals == std::string::npos || argument.find('=', equals + 1) != std::string::npos) continue;
        // The key is lowered here and again in Value, which is what makes lookups ignore case; the
        // value keeps its own. A key given twice keeps the later value.
        state.parameters[LowerCase(argument.substr(0, equals))] = argument.substr(equals + 1);
    }
    if (HasArgument()) InitializeAutoStartSolver();
    return HasArgument();
}

bool EnvironmentArgumentHelper::HasArgument() {
    return !State().parameters.empty();
}

std::string EnvironmentArgumentHelper::ExtraParameter() {
    return Value("ExtraParameter", "");
}

std::string EnvironmentArgumentHelper::Value(const std::string& key, const std::string& fallback) {
    const auto& parameters = State().parameters;
    const auto found = parameters.find(LowerCase(key));
    return found == parameters.end() ? fallback : found->second;
}

// Needs the parsed parameters, because the run group names the folder. The log name must be set
// before the first Log call, which writes nothing without one.
void EnvironmentArgumentHelper::InitializeAutoStartSolver() {
    auto& state = State();
    state.executionStart = Clock::now();
    state.playStart = state.executionStart;
    const std::filesystem::path folder = RunGroup();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        host::LogError(kCategory, "the log folder \"{}\" cannot be made: {}", folder.string(),
                       error.message());
    // A new id for each arming gives runs of the same group separate log files.
    state.tempFileName = (folder / (NewGuid() + ".txt")).string();
    Log(fmt::format("StartApplication: {}", LocalNow()));
    for (const auto& [key, value] : state.parameters)
        Log("Parameter: " + key + ": " + value);
}

void EnvironmentArgumentHelper::StartSolver(host::Ref<IBaseSheetData> sheetHeader,
                                            host::Ref<ISolverHandler> solverHandler, double timeScale) {
    auto& state = State();
    state.playStart = Clock::now();
    // PlayCount and MoveMultiplier are parsed while the setting is built, so a bad one throws
    // before the solver's configuration or the time scale is touched.
    const SolverSetting setting(RunGroup(), Value("Levels", "1"), false, 0, false,
                                IntegerValue("PlayCount", 1), NumberValue("MoveMultiplier", 3));
    // Nobody watches: every play runs headless, and the seed is the run's.
    SolverConfigHelper::SetWithView(false);
    SolverConfigHelper::SetSeed(IntegerValue("Seed", 0));
    host::App::Get().GetScheduler().SetTimeScale(timeScale);
    auto& manager = SolverManager::Instance();
    manager.SetSolverHandler(std::move(solverHandler), std::move(sheetHeader));
    manager.StartSolver(setting);
}

// Measures the time since the previous play was reported, or since StartSolver for the first one.
// The clock restarts last, so building and queueing the report is charged to no play.
void EnvironmentArgumentHelper::OnEndGame(host::Ref<IBaseSheetData> result) {
    auto& state = State();
    const auto played = Clock::now() - state.playStart;
    DefaultSolverWebRequestParameter parameter;
    parameter.RunGroup = RunGroup();
    parameter.LevelIndex = result->LevelIndex();
    parameter.EndResult = result->EndResult();
    parameter.InitialMoveCount = result->InitialMoveCount();
    parameter.UsedMoveCount = result->UsedMoveCount();
    parameter.ExecutionTime = std::chrono::duration_cast<std::chrono::nanoseconds>(played);
    parameter.Values = result->GetValue();
    SolverWebRequest::SendLog(parameter);
    Log(fmt::format("OnEndGame: {}", Seconds(played)));
    state.playStart = Clock::now();
}

// Reports the run as a row of its own: level 0, result TOTAL and move counts left at 0. The time
// counts from parsing the arguments, so it includes whatever happened before the first play. The
// report is queued before the quit begins, so the quit waits for it too.
void EnvironmentArgumentHelper::OnStopSolver() {
    auto& state = State();
    const auto executed = Clock::now() - state.executionStart;
    DefaultSolverWebRequestParameter parameter;
    parameter.RunGroup = RunGroup();
    parameter.LevelIndex = 0;
    parameter.ExecutionTime = std::chrono::duration_cast<std::chrono::nanoseconds>(executed);
    parameter.EndResult = "TOTAL";
    SolverWebRequest::SendLog(parameter);
    Log(fmt::format("OnEndSolver: {}", Seconds(executed)));
    QuitApplication();
}

void EnvironmentArgumentHelper::QuitApplication() {
    auto& state = State();
    if (state.quitting) return;
    state.quitting = true;
    // The reports are not waited for, but they must leave: the app quits once each was answered
    // or failed (the request's own time-out bounds that).
    foundation::TaskRunner::Instance().StartRoutine(QuitOnceReported());
}

void EnvironmentArgumentHelper::Log(const std::string& text) {
    const auto& name = State().tempFileName;
    if (name.empty()) return;
    // Opened for appending and closed again on each call, so earlier lines stay and no file is
    // held open between plays.
    std::ofstream file(name, std::ios::app);
    file << text << "\n";
    if (!file) host::LogError(kCategory, "the log file \"{}\" cannot be written", name);
}

const std::string& EnvironmentArgumentHelper::LogFileName() {
    return State().tempFileName;
}

void EnvironmentArgumentHelper::Reset() {
    State() = RunState{};
    pendingReports = 0;
    queuedReports.clear();
    sending = false;
}

}  // namespace devtools
