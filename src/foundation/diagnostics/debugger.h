#pragma once
// The game's logging facade. Every line passes one level filter, carries a thread mark ("M|<frame>|"
// on the main thread, "T<id>|" elsewhere), goes to a writer (the console unless replaced) and, when
// below the level, is forwarded to the crash reporter as a breadcrumb instead. Lines the console
// shows come back through its notification and are forwarded too, so an error reaches the reporter
// once the console has shown it. The facade is the sink of host::Log: host code and game code end
// up in the same place, and a test's LogCapture sees both.

#include <fmt/format.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/log.h"
#include "host/core/signal.h"

namespace host {
class App;
}

namespace foundation {

using LogLevel = host::LogLevel;

// The console's kinds of message.
enum class ConsoleType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
enum class StackTraceMode { None = 0, ScriptOnly = 1, Full = 2 };

LogLevel FromLogType(ConsoleType type) noexcept;
ConsoleType ToLogType(LogLevel level) noexcept;
// "V", "D", "I", "W", "E", "A", "S".
std::string_view ToPrefix(LogLevel level) noexcept;

// The result of an operation that can fail without throwing.
struct ErrorReason {
    bool isOk = true;
    std::string reason;

    static ErrorReason Ok() { return {true, {}}; }
    static ErrorReason Fail(std::string reason) { return {false, std::move(reason)}; }
};

// Set by the platform at start-up; while it answers true nothing is forwarded (the player has not
// agreed yet to what the crash reporter collects).
class IDebuggerInitializer {
  public:
    virtual ~IDebuggerInitializer() = default;
    virtual bool IsDebuggerBlocked() = 0;
};

class IDebuggerWriter {
  public:
    virtual ~IDebuggerWriter() = default;
    virtual void Log(LogLevel level, std::string_view message) = 0;
    virtual void SetStackTraceLogType(LogLevel level, StackTraceMode mode) = 0;
};

// The default writer: standard error. The errors and assertions it shows (every line in developer
// mode) are echoed to the facade's console notification; warnings are printed, never echoed.
class ConsoleLogWriter : public IDebuggerWriter {
  public:
    void Log(LogLevel level, std::string_view message) override;
    void SetStackTraceLogType(LogLevel level, StackTraceMode mode) override;
    // Every message while the developer mode is on, else only warnings, errors and assertions.
    void ShowAll(bool all) noexcept { showAll_ = all; }

  private:
    std::atomic<bool> showAll_ = true;
    std::atomic<StackTraceMode> modes_[5] = {};
};

class Debugger {
  public:
    static constexpr std::string_view kAssertPrefix = "[ASSERT]_";
    // Stored-preference key reserved for a future list of allowed categories.
    static constexpr std::string_view kAllowedCategoriesKey = "DEBUGGER_ALLOWED_CATEGORIES";

    // Makes the facade the sink of host::Log and answers the previous sink.
    static host::LogSink Install();
    // Records the main thread at the before-splash stage of `app` and installs the sink.
    static void Attach(host::App& app);
    // Back to the state of first use: console writer, level Verbose, no initializer, no
    // forwarding listeners, no category set, main thread unknown.
    static void Reset();

    // Stores the initializer and runs Initialize.
    static void SetInitializer(std::shared_ptr<IDebuggerInitializer> initializer);
    static void Initialize();
    static void InitializeLogLevel();
    static void SetWriter(std::shared_ptr<IDebuggerWriter> writer);
    static ConsoleLogWriter* Console();  // the console writer, when it is the writer

    static bool EnableLocalLog();
    // Verbose when on, Info when off.
    static void SetEnableLocalLog(bool enable);
    static LogLevel CurrentLogLevel();
    static void SetCurrentLogLevel(LogLevel level);

    static void RecordMainThread();
    static bool IsMainThread();
    static std::string GetLogPrefix();

    // No category is allowed yet: the set is empty once initialised.
    static bool IsAllowedCategory(std::string_view category);
    static void LogWithCategory(std::string_view category, LogLevel level, std::string_view message);

    static void Log(LogLevel level, std::string_view message);
    static void Verbose(std::string_view message) { Log(LogLevel::Verbose, message); }
    static void Debug(std::string_view message) { Log(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Log(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Log(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Log(LogLevel::Error, message); }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void Log(LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
        Log(level, std::string_view(fmt::format(format, std::forward<Args>(args)...)));
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Log(LogLevel::Info, format, std::forward<Args>(args)...);
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Log(LogLevel::Warning, format, std::forward<Args>(args)...);
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Log(LogLevel::Error, format, std::forward<Args>(args)...);
    }

    // Logged, never fatal: a false condition writes and forwards "[ASSERT]_" + the message with
    // blanks as "_" + a line break + the call stack.
    static void Assert(bool condition, std::string_view message = "");
    static void LogAssert(std::string_view message);

    // Forwarding to the crash reporter; listeners may be called on any thread.
    using ForwardListener = std::function<void(LogLevel, std::string_view)>;
    static host::Subscription OnSendAllowedLog(ForwardListener listener);
    static void InvokeSendAllowedLog(LogLevel level, std::string_view message);
    // The console's notification of a line it has shown.
    static void OnConsoleMessage(std::string_view text, ConsoleType type);

    // The call stack as text, one frame a line, without its first `skipLines` lines.
    static std::string BuildStackTrace(int skipLines);
    static void SetStackTraceLogType(LogLevel level, StackTraceMode mode);

    // What host::Log calls.
    static void HostSink(LogLevel level, std::string_view category, std::string_view message);
};

// Prefix and postfix that WrapLog puts around a line, for a stretch of related lines.
struct GlobalLogWrapper {
    std::string prefix;
    std::string postfix;
    void Reset() {
        prefix.clear();
        postfix.clear();
    }
};
// prefix + text + postfix of the app's GlobalLogWrapper; clears both when `clearFixes`.
std::string WrapLog(std::string_view text, bool clearFixes = false);

}  // namespace foundation
