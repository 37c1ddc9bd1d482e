/*
 * Keeps a list of timed entries, filled by check points against a start moment, and turns it into
 * report text or batches of numbers. Times come from the given clock or the host's, and Stop
 * freezes them until Restart. The holder finds trackers by key and answers null for an unknown
 * one; the automatic tracker adds a last entry, reports and empties itself on disposal.
 */
#include "foundation/diagnostics/time_tracker.h"

#include <cmath>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/colored_debug.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"

namespace foundation {

TimeTracker::TimeTracker(std::string name, Clock clock) : name(std::move(name)), clock_(std::move(clock)) {
    started_ = Now();
    traces_.reserve(15);
    // The start entry holds index 0, which is why the exports below begin at 1.
    traces_.push_back({0, 0, "Start"});
}

double TimeTracker::Now() const {
    return clock_ ? clock_() : host::MonotonicSeconds();
}

std::int64_t TimeTracker::TotalElapsedTime() const {
    const double now = stoppedAt_ ? *stoppedAt_ : Now();
    // The small addend keeps floor from losing a millisecond to rounding: 0.3 - 0.1 seconds gives
    // 199.99999999999997 ms, which would become 199 and now becomes 200.
    return static_cast<std::int64_t>(std::floor((now - started_) * 1000.0 + 1e-6));
}

void TimeTracker::CheckPoint(std::string message) {
    const auto now = TotalElapsedTime();
    const auto previous = traces_.empty() ? 0 : traces_.back().totalTime;
    traces_.push_back({now, now - previous, std::move(message)});
}

void TimeTracker::Stop() {
    // A second Stop keeps the first moment, so EndTimeTracking does not lengthen a tracker that
    // was stopped earlier.
    if (!stoppedAt_) stoppedAt_ = Now();
}

void TimeTracker::Restart() {
    stoppedAt_.reset();
    started_ = Now();
}

std::string TimeTracker::ExportDebugLog() const {
    std::string text = "TimeTracker_" + name + "\n";
    for (std::size_t i = 1; i < traces_.size(); ++i) {
        text += fmt::format(" {} ", traces_[i].elapsedTime);
        text += i + 1 == traces_.size() || i % 10 == 0 ? "\n" : "|";
    }
    text += "\n[Detailed]";
    for (std::size_t i = 1; i < traces_.size(); ++i)
        text += fmt::format("\n[{}] {}: {}ms", i, traces_[i].message, traces_[i].elapsedTime);
    return text;
}

std::vector<std::vector<std::int64_t>> TimeTracker::ExportImpalaLog() const {
    std::vector<std::vector<std::int64_t>> batches(1);
    for (std::size_t i = 1; i < traces_.size(); ++i) {
        // A new batch opens only when a value needs it: 15 values give one batch, 31 give 15, 15
        // and 1.
        if (batches.back().size() == 15) batches.emplace_back();
        batches.back().push_back(traces_[i].elapsedTime);
    }
    return batches;
}

void TimeTracker::Dispose() {
    traces_.clear();
}

AutoTimeTracker::~AutoTimeTracker() {
    if (!disposed_) AutoTimeTracker::Dispose();
}

void AutoTimeTracker::Dispose() {
    disposed_ = true;
    // The closing entry has to come before the export, and the export before the base Dispose,
    // which clears the entries.
    CheckPoint(name + " :: End Process");
    auto* profile = host::App::Exists() ? host::App::Get().FindService<Profile>() : nullptr;
    if (profile && profile->IsEnableCheat()) {
        ColoredDebug::Log(ExportDebugLog(), DebugColor::Cyan);
    } else {
        Debugger::Verbose(ExportDebugLog());
    }
    TimeTracker::Dispose();
}

TimeTracker& TimeTrackerHolder::StartTimeCheck(const std::string& key, std::optional<std::string> name,
                                               TimeTracker::Clock clock) {
    auto& slot = trackers_[key];
    // Assigning destroys an earlier tracker under this key, so references to it end here.
    slot = std::make_unique<TimeTracker>(name ? std::move(*name) : key, std::move(clock));
    return *slot;
}

TimeTracker* TimeTrackerHolder::CheckTime(const std::string& key, std::string endTaskName) {
    auto* tracker = GetTimeTracker(key);
    if (tracker) tracker->CheckPoint(std::move(endTaskName));
    return tracker;
}

TimeTracker* TimeTrackerHolder::GetTimeTracker(const std::string& key) {
    const auto it = trackers_.find(key);
    return it == trackers_.end() ? nullptr : it->second.get();
}

TimeTracker* TimeTrackerHolder::Stop(const std::string& key) {
    auto* tracker = GetTimeTracker(key);
    if (tracker) tracker->Stop();
    return tracker;
}

TimeTracker* TimeTrackerHolder::Restart(const std::string& key) {
    auto* tracker = GetTimeTracker(key);
    if (tracker) tracker->Restart();
    return tracker;
}

std::unique_ptr<TimeTracker> TimeTrackerHolder::EndTimeTracking(const std::string& key) {
    const auto it = trackers_.find(key);
    if (it == trackers_.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the tracker the caller receives.
    auto tracker = std::move(it->second);
    trackers_.erase(it);
    tracker->Stop();
    Debugger::Verbose(tracker->ExportDebugLog());
    return tracker;
}

void TimeTrackerHolder::Clear() {
    for (auto& [key, tracker] : trackers_)
        tracker->Dispose();
    trackers_.clear();
}

}  // namespace foundation
