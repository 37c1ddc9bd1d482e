/*
 * Measures named spans of game time and reports them as analytics events. Starting a name stores
 * the current time under it, and ending it turns that into a duration in an ordered list, where
 * the first duration for a name wins. Both live in one RecorderState taken from the app's
 * services, so all the static methods share it. Sending formats the list through GetLogs, logs it
 * in batches and empties it.
 */
#include "platform/analytics/loading_time.h"

#include <algorithm>
#include <map>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/text_format.h"
#include "platform/analytics/analytics.h"

namespace platform::analytics {

using foundation::Debugger;

namespace {

// A name sits in startTimes while its step is open; loadingTimes holds the finished steps in the
// order they ended, which is the order of the report.
struct RecorderState {
    std::vector<std::pair<std::string, float>> loadingTimes;
    std::map<std::string, double> startTimes;
};

RecorderState& Recorder() {
    return host::App::Get().Service<RecorderState>();
}

double GameTime() {
    return host::App::Get().Time().time;
}

}  // namespace

void LoadingTimeRecorder::StartRecord(const std::string& name) {
    auto& recorder = Recorder();
    if (recorder.startTimes.count(name)) {
        Debugger::Warning("key " + name + " is already registered. Please call EndRecord(" + name + ")!");
        return;
    }
    recorder.startTimes[name] = GameTime();
}

void LoadingTimeRecorder::EndRecord(const std::string& name) {
    auto& recorder = Recorder();
    const auto found = recorder.startTimes.find(name);
    if (found == recorder.startTimes.end()) {
        Debugger::Warning("key " + name + " is not registered. Please call StartRecord(" + name + ")!");
        return;
    }
    const double started = found->second;
    // The start is removed before the duplicate check, so a name whose second duration is refused
    // is not left open and can be started again without a warning.
    recorder.startTimes.erase(found);
    const bool added = std::any_of(recorder.loadingTimes.begin(), recorder.loadingTimes.end(),
                                   [&](const auto& entry) { return entry.first == name; });
    if (added) {
        Debugger::Warning("key " + name + " is already added! " + name + " is ignored.");
        return;
    }
    recorder.loadingTimes.emplace_back(name, static_cast<float>(GameTime() - started));
}

const std::vector<std::pair<std::string, float>>& LoadingTimeRecorder::LoadingTimes() {
    return Recorder().loadingTimes;
}

std::vector<std::string> LoadingTimeRecorder::GetLogs() {
    std::vector<std::string> logs;
    for (const auto& [name, seconds] : Recorder().loadingTimes)
        logs.push_back(name + ":" + host::FormatArg(seconds).Format(""));
    return logs;
}

void LoadingTimeRecorder::SendLog() {
    AnalyticsHelper::LogEvent(
        "BootTime",
        {ParamValue(host::FormatArg(static_cast<float>(host::App::Get().Time().realTime)).Format(""))});
    const auto logs = GetLogs();
    std::vector<ParamValue> batch;
    // A batch goes out when it holds ten entries or when the last entry is reached: 23 steps give
    // batches of 10, 10 and 3. With no steps the loop does not run and no "Loading" event is
    // logged.
    for (std::size_t i = 0; i < logs.size(); ++i) {
        batch.emplace_back(logs[i]);
        if (batch.size() == 10 || i + 1 == logs.size()) {
            AnalyticsHelper::LogEvent("Loading", std::move(batch));
            // A moved-from vector has an unspecified content, so it is cleared before it is filled
            // again.
            batch.clear();
        }
    }
    // Only finished steps are dropped. A step still open keeps its start time and, once ended,
    // lands in the next report.
    Recorder().loadingTimes.clear();
}

}  // namespace platform::analytics
