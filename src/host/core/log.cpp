/*
 * Passes each log line at or above a lowest level to the installed sink, or prints it to standard
 * error when there is none. The level is an atomic that is read without locking, while the sink is
 * swapped and copied under one mutex. Exceptions are logged by the same path, as errors.
 */
#include "host/core/log.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>

namespace host {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

// The least level handed on, kept beside the sink so that asking needs no lock.
std::atomic<LogLevel>& Lowest() {
    static std::atomic<LogLevel> lowest{LogLevel::Info};
    return lowest;
}

constexpr std::string_view LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Verbose:
            return "verbose";
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Assert:
            return "assert";
        case LogLevel::Silent:
            return "silent";
    }
    return "?";
}

}  // namespace

LogSink SetLogSink(LogSink sink, LogLevel lowest) {
    std::lock_guard lock(SinkMutex());
    // An empty sink puts the level back to Info whatever `lowest` says, so standard error gets no
    // verbose or debug lines.
    Lowest().store(sink ? lowest : LogLevel::Info, std::memory_order_relaxed);
    return std::exchange(Sink(), std::move(sink));
}

bool LogWanted(LogLevel level) noexcept {
    return level >= Lowest().load(std::memory_order_relaxed);
}

void Log(LogLevel level, std::string_view category, std::string_view message) {
    if (!LogWanted(level)) return;
    LogSink sink;
    {
        std::lock_guard lock(SinkMutex());
        // Copied so that the call below runs unlocked: a sink may itself log or replace the sink
        // without deadlock. A replaced sink can therefore still receive a line already under way.
        sink = Sink();
    }
    if (sink) {
        sink(level, category, message);
        return;
    }
    if (level < LogLevel::Info) return;  // the sink went while this line was on its way
    fmt::print(stderr, "[{}] {}: {}\n", LevelName(level), category, message);
}

void LogException(std::string_view category, std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log(LogLevel::Error, category, e.what());
    } catch (...) {
        Log(LogLevel::Error, category, "unknown error");
    }
}

}  // namespace host
