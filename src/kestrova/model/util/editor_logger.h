#pragma once
// The engine's diagnostic switch. Code asks the matching Enable... before it builds a message; in
// the game the writers discard what they are given, so only the switches are live.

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

    // The app's switch (an app service), or the start-up setting when no app is running.
    static const EditorLogger& Current();
    static bool EnableLog() { return Current().LogEnabled(); }
    static bool EnableLogWarning() { return Current().WarningEnabled(); }
    static bool EnableLogError() { return Current().ErrorEnabled(); }

    static void Log(std::string_view) {}
    static void LogWarning(std::string_view) {}
    static void LogError(std::string_view) {}
};

}  // namespace kestrova
