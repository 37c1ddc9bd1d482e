#pragma once
// Runs a closing action when a piece of work ends, whatever the outcome: `start` runs at once,
// `end` at each Dispose and, unless disposed already, when the guard goes out of scope.

#include <functional>
#include <utility>

namespace platform {

class DisposeGuard {
  public:
    DisposeGuard(const std::function<void()>& start, std::function<void()> end) : end_(std::move(end)) {
        if (start) start();
    }
    DisposeGuard(const DisposeGuard&) = delete;
    DisposeGuard& operator=(const DisposeGuard&) = delete;
    ~DisposeGuard() {
        if (!disposed_) Dispose();
    }

    // Runs `end` again on every call.
    void Dispose() {
        disposed_ = true;
        if (end_) end_();
    }

  private:
    std::function<void()> end_;
    bool disposed_ = false;
};

}  // namespace platform
