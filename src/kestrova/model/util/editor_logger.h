#pragma once
// The engine's diagnostic switch. Code asks the matching switch before it builds a message; in
// the game the writers discard what they are given, so only the switches are live. A board asks
// its own (BoardServices::logger); code with no board at hand, as the level readers, asks the
// start-up setting through the static Enable... functions.

#include <cstdint>
#include <string_view>

namespace kestrova {

class EditorLogger {
  public:
    enum class LogType : std::int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

    LogType filter = LogType::Warning;

    bool LogEnabled() const { return filter == LogType::Log; }
    bool WarningEnabled() const { return filter == LogType::Warning || filter == LogType::Log; }
    bool ErrorEnabled() const { return filter != LogType::Exception; }

    static bool EnableLog() { return EditorLogger{}.LogEnabled(); }
    static bool EnableLogWarning() { return EditorLogger{}.WarningEnabled(); }
    static bool EnableLogError() { return EditorLogger{}.ErrorEnabled(); }

    static void Log(std::string_view) {}
    static void LogWarning(std::string_view) {}
    static void LogError(std::string_view) {}
};

}  // namespace kestrova
