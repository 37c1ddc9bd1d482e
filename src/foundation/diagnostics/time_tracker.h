#pragma once
// Measures one process in named check points and formats the record for the log. The clock is
// the host's monotonic one unless a test gives its own (seconds).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

class TimeTracker {
  public:
    struct TimeTrace {
        std::int64_t totalTime;    // ms since the start
        std::int64_t elapsedTime;  // ms since the previous check point
        std::string message;
    };
    using Clock = std::function<double()>;

    explicit TimeTracker(std::string name, Clock clock = {});
    virtual ~TimeTracker() = default;

    std::string name;

    std::size_t Count() const noexcept { return traces_.size(); }
    std::int64_t LastElapsedTime() const noexcept { return traces_.empty() ? 0 : traces_.back().elapsedTime; }
    std::int64_t TotalElapsedTime() const;
    const std::vector<TimeTrace>& TimeTraces() const noexcept { return traces_; }

    void CheckPoint(std::string message);
    void Stop();
    void Restart();

    virtual std::string ExportDebugLog() const;
    // The elapsed times of the check points after the start, in batches of at most 15; a tracker
    // with no check point gives one empty batch.
    std::vector<std::vector<std::int64_t>> ExportImpalaLog() const;
    // Empties the record, the start entry too; the stopwatch keeps running.
    virtual void Dispose();

  private:
    double Now() const;

    Clock clock_;
    double started_ = 0;
    std::optional<double> stoppedAt_;
    std::vector<TimeTrace> traces_;
};

// Reports itself when disposed or destroyed: on the console in developer mode, else at Verbose.
class AutoTimeTracker : public TimeTracker {
  public:
    using TimeTracker::TimeTracker;
    ~AutoTimeTracker() override;
    void Dispose() override;

  private:
    bool disposed_ = false;
};

class TimeTrackerHolder {
  public:
    // A tracker named `name` (or `key`), replacing any earlier one under the key.
    TimeTracker& StartTimeCheck(const std::string& key, std::optional<std::string> name = {},
                                TimeTracker::Clock clock = {});
    TimeTracker* CheckTime(const std::string& key, std::string endTaskName);
    TimeTracker* GetTimeTracker(const std::string& key);
    TimeTracker* Stop(const std::string& key);
    TimeTracker* Restart(const std::string& key);
    // Stops it, takes it out and logs its report at Verbose.
    std::unique_ptr<TimeTracker> EndTimeTracking(const std::string& key);
    void Clear();

  private:
    std::map<std::string, std::unique_ptr<TimeTracker>> trackers_;
};

}  // namespace foundation
