#pragma once
// The run's log file: every line the facade writes goes to a file, and the console in front of it
// keeps to its own filter (warnings and errors on the terminal, everything in developer mode).
//
// - The file is started afresh at each launch; the previous run's is kept beside it with
//   ".previous" appended, so that a crash can still be read after the next start.
// - A file that cannot be opened leaves the console alone: the game runs on without its log.
// - Lines are flushed as written, so a run that ends abruptly keeps everything up to its end.
// - Each line carries the seconds since the file was opened, so that the log shows where the
//   time of a start or a level's end goes.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "foundation/diagnostics/debugger.h"

namespace foundation {

class LogFileWriter : public ConsoleLogWriter {
  public:
    explicit LogFileWriter(const std::filesystem::path& path);
    ~LogFileWriter() override;
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    void Log(LogLevel level, std::string_view message) override;
    bool IsOpen() const noexcept { return file_ != nullptr; }

    // Makes a writer for "<folder>/glimmerfall.log" the facade's writer, showing every line on
    // the console when `showAll`, and answers it.
    static std::shared_ptr<LogFileWriter> Install(const std::filesystem::path& folder, bool showAll);

  private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
};

}  // namespace foundation
