#pragma once
// The host's own log. The game's logging facade installs a sink that formats and routes these
// lines; until then they go to standard error.

#include <fmt/format.h>

#include <functional>
#include <string_view>

namespace host {

enum class LogLevel { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Assert = 5, Silent = 6 };

using LogSink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

// Replaces the sink and answers the previous one, so that a test can restore it. `lowest` is the
// least level the sink takes: lines below it never reach it. A sink restored this way takes every
// level again, which costs only the formatting of lines it drops.
LogSink SetLogSink(LogSink sink, LogLevel lowest = LogLevel::Verbose);
// Whether a line of this level would be handed on: to the sink from its lowest level up, or with
// no sink to standard error from Info up. A caller that builds its line by hand asks first; the
// Log... forms below ask for it.
bool LogWanted(LogLevel level) noexcept;
void Log(LogLevel level, std::string_view category, std::string_view message);

// Formats and logs the line, or does neither when nothing would take it.
template <class... Args>
void LogAt(LogLevel level, std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    if (LogWanted(level)) Log(level, category, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogError(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    LogAt(LogLevel::Error, category, format, std::forward<Args>(args)...);
}
template <class... Args>
void LogWarning(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    LogAt(LogLevel::Warning, category, format, std::forward<Args>(args)...);
}
template <class... Args>
void LogInfo(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    LogAt(LogLevel::Info, category, format, std::forward<Args>(args)...);
}
template <class... Args>
void LogVerbose(std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    LogAt(LogLevel::Verbose, category, format, std::forward<Args>(args)...);
}

// Logs the exception held by `error` (what() of a std::exception, else "unknown error").
void LogException(std::string_view category, std::exception_ptr error);

}  // namespace host
