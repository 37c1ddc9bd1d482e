#pragma once
// The main thread's CPU time, whole and frame by frame, for the benchmarks that time screens.

#include <time.h>

#include <vector>

#include "host/core/app.h"

namespace test {

inline double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The main thread's CPU time of each frame the app runs while this lives, from its input slot to
// its end (the software rasteriser's own threads are not counted).
class FrameTimes {
  public:
    explicit FrameTimes(host::App& app)
        : start_(app.OnFrame(
              host::FrameSlot::Input, [this] { begun_ = ThreadCpuMs(); }, -1000000)),
          end_(app.OnFrame(
              host::FrameSlot::EndOfFrame, [this] { frames.push_back(ThreadCpuMs() - begun_); }, 1000000)) {}
    std::vector<double> frames;

  private:
    double begun_ = 0;
    host::Subscription start_, end_;
};

}  // namespace test
