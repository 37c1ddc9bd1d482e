#pragma once
// Named durations of the start-up steps, kept for a loading report: a step starts once and ends
// once a run.

#include <string>
#include <utility>
#include <vector>

namespace platform::analytics {

class LoadingTimeRecorder {
  public:
    static void StartRecord(const std::string& name);
    static void EndRecord(const std::string& name);
    static const std::vector<std::pair<std::string, float>>& LoadingTimes();
    // "name:seconds" of each step in order.
    static std::vector<std::string> GetLogs();
    // "BootTime", then the steps in records of at most ten.
    static void SendLog();
};

}  // namespace platform::analytics
