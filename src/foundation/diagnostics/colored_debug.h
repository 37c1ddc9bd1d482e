#pragma once
// Console lines for diagnostics of the board, event popups and the solver, optionally after a
// prefix line that makes them easy to find. The colour names a tint for consoles that show one.

#include <string>
#include <string_view>

namespace foundation {

enum class DebugColor { Cyan = 0, Lime = 1, Yellow = 2, White = 3, Orange = 4, Purple = 5, Red = 6 };

struct ColoredDebug {
    static constexpr const char* kEnablePrefixKey = "ColoredDebug_EnablePrefix";
    static constexpr const char* kPrefixKey = "ColoredDebug_Prefix";

    static bool EnablePrefix();
    static void SetEnablePrefix(bool enable);
    static std::string Prefix();
    static void SetPrefix(const std::string& prefix);

    // Throws std::out_of_range for a colour outside the table, before anything is written.
    static void Log(std::string_view message, DebugColor color = DebugColor::Cyan);
    static void Log(std::string_view message, std::string_view htmlColorCode);
    static std::string_view GetHtmlColorCode(DebugColor color);
};

}  // namespace foundation
