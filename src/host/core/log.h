#pragma once
// The host's own log. The game's logging facade installs a sink that formats and routes these
// lines; until then they go to standard error.

#include <fmt/format.h>

#include <functional>
#include <string_view>

namespace host {

enum class LogLevel { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Assert = 5, Silent = 6 };

using LogSink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

// Replaces the sink and answers the previous one, so that a test can restore it.
LogSink SetLogSink(LogSink sink);
void Log(LogLevel level, std::string_view category, std::string_view message);

template <class... Args>
void LogError(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    Log(LogLevel::Error, category, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarning(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    Log(LogLevel::Warning, category, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogInfo(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    Log(LogLevel::Info, category, fmt::format(format, std::forward<Args>(args)...));
}

// Logs the exception held by `error` (what() of a std::exception, else "unknown error").
void LogException(std::string_view category, std::exception_ptr error);

}  // namespace host
