#pragma once
// Collects the lines logged while it lives, so that a test can require "no logged error".

#include <string>
#include <vector>

#include "host/core/log.h"

namespace test {

struct LoggedLine {
    host::LogLevel level;
    std::string category;
    std::string message;
};

class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedLine>& Lines() const { return lines_; }
    // Lines at error level or above.
    std::vector<LoggedLine> Errors() const;
    bool Contains(const std::string& text) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<LoggedLine> lines_;
    host::LogSink previous_;
};

}  // namespace test
