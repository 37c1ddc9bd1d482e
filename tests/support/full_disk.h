#pragma once
// A full disk for as long as it lives: no file of the process grows past `bytes`, so every write
// beyond fails as it would on a full disk (root included, whom a read-only folder does not stop).
// The signal such a write raises is ignored, and the write fails with EFBIG instead.

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace test {

class FullDisk {
  public:
    explicit FullDisk(std::size_t bytes = 512) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit previous_{};
    sighandler_t previousHandler_ = SIG_DFL;
};

}  // namespace test
